/*
 * Wraps a stream so that each read of a byte, a little-endian 16- or 32-bit value, a string or a
 * count either succeeds or records a single failure message naming the field. Once a failure is
 * recorded, every later read returns zero or an empty string without touching the stream. Counts
 * are checked against the bytes left before they are returned.
 */
#include "foundation/GameStreamReader.h"

#include "foundation/GameDataFailure.h"
#include "foundation/StoredString.h"
#include "foundation/StreamRead.h"
#include "foundation/StreamString.h"
#include "platform/tvkLog.h"

GameStreamReader::GameStreamReader(tvkRWops* source) : stream(source) {}

void GameStreamReader::Fail(const std::string& message) {
  // Only the first failure is kept, logged and noted, so the message names the field where reading
  // first stopped.
  if (!failure.empty()) return;
  failure = message;
  // The player ends the game with this reason and shows it; the log line
  // would only repeat it.
  tvkLog(TVK_LOG_INFO, "LOAD", "%s", failure.c_str());
  NoteGameDataDamage(failure.c_str());
}

void GameStreamReader::FailCut(const char* field) {
  Fail(std::string("The game data is damaged: it ends inside the ") + field + ".");
}

// Without a stream, 0 bytes are left, so CheckCount refuses any nonzero count of nonzero-sized
// items.
int64_t GameStreamReader::BytesLeft() const { return stream ? StreamBytesLeft(stream) : 0; }

uint8_t GameStreamReader::U8(const char* field) {
  uint8_t value = 0;
  if (Ok() && !StreamReadExact(stream, &value, 1, 1)) FailCut(field);
  // Ok() is checked again because FailCut may have just cleared it; a failed read then gives 0,
  // not a partial value.
  return Ok() ? value : 0;
}

uint16_t GameStreamReader::LE16(const char* field) {
  uint16_t value = 0;
  if (Ok() && !StreamReadLE16(stream, &value)) FailCut(field);
  return Ok() ? value : 0;
}

uint32_t GameStreamReader::LE32(const char* field) {
  uint32_t value = 0;
  if (Ok() && !StreamReadLE32(stream, &value)) FailCut(field);
  return Ok() ? value : 0;
}

tvkString GameStreamReader::StreamString(const char* field) {
  tvkString text;
  if (Ok() && !ReadStreamString(stream, text)) FailCut(field);
  return Ok() ? text : tvkString();
}

tvkString GameStreamReader::StoredString(const char* field) {
  tvkString text;
  if (Ok() && !ReadStoredString(text, stream, false)) FailCut(field);
  return Ok() ? text : tvkString();
}

void GameStreamReader::Skip(int bytes, const char* field) {
  // Bytes are read one at a time so a short stream fails naming the field; a bytes value of 0 or
  // less skips nothing.
  for (int i = 0; i < bytes && Ok(); ++i) U8(field);
}

namespace {

// Field names are noun phrases; a plural one ("actor animations") ends in s.
const char* ClaimFor(const std::string& field) {
  // "actor animations" gives "claim"; "timer list" gives "claims".
  return !field.empty() && field.back() == 's' ? "claim" : "claims";
}

}  // namespace

uint32_t GameStreamReader::CheckCount(uint32_t count, const char* field, uint32_t minItemBytes) {
  if (!Ok()) return 0;
  int64_t left = BytesLeft();
  // A BytesLeft of -1 skips the check. For example, count 100 with minItemBytes 8 and 500 bytes
  // left fails, since 800 > 500.
  if (left >= 0 && uint64_t(count) * minItemBytes > uint64_t(left)) {
    Fail(std::string("The game data is damaged: the ") + field + " " + ClaimFor(field) + " " +
         std::to_string(count) + " entries, more than the data left holds.");
    return 0;
  }
  return count;
}

uint32_t GameStreamReader::Count16(const char* field, uint32_t minItemBytes) {
  uint16_t count = LE16(field);
  return CheckCount(count, field, minItemBytes);
}

uint32_t GameStreamReader::Count32(const char* field, uint32_t minItemBytes) {
  uint32_t count = LE32(field);
  return CheckCount(count, field, minItemBytes);
}
