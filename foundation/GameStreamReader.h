// GameStreamReader: reads the fields of a game stream one by one and stops
// at the first one that is not all there. Every count read off the file is
// checked against the bytes still left before anything is made for it, so
// a damaged count cannot make the player allocate without bound. The first
// failure is kept as a message naming the field ("the game data ends inside
// the timer list"), logged once; later reads do nothing and give zeros.
//
// Main thread; one reader per load.
#ifndef TVK_FOUNDATION_GAMESTREAMREADER_H
#define TVK_FOUNDATION_GAMESTREAMREADER_H

#include <cstdint>
#include <string>

#include "foundation/tvkString.h"

struct tvkRWops;

class GameStreamReader {
 public:
  explicit GameStreamReader(tvkRWops* stream);

  tvkRWops* Stream() const { return stream; }
  bool Ok() const { return failure.empty(); }
  const std::string& Failure() const { return failure; }

  uint8_t U8(const char* field);
  uint16_t LE16(const char* field);
  uint32_t LE32(const char* field);
  // A string in the stream's string form (zero-terminated or stored).
  tvkString StreamString(const char* field);
  // A string in the stored form (always length-prefixed).
  tvkString StoredString(const char* field);
  // Skips bytes, failing when fewer are left.
  void Skip(int bytes, const char* field);
  // A count of items that take at least minItemBytes each: refused when the
  // bytes left cannot hold that many.
  uint32_t Count16(const char* field, uint32_t minItemBytes);
  uint32_t Count32(const char* field, uint32_t minItemBytes);

  // Marks the load failed with a message (the first one wins). Also used
  // when a record reader of another part reports a short record.
  void Fail(const std::string& message);
  void FailCut(const char* field);

  // Bytes between the position and the end; -1 when unknown.
  int64_t BytesLeft() const;

 private:
  uint32_t CheckCount(uint32_t count, const char* field, uint32_t minItemBytes);

  tvkRWops* stream;
  std::string failure;
};

#endif
