// The plain side of an arithmetic-coded block, written most significant bit
// first into a bounded memory buffer. The data ends with a 1 bit after which
// its byte is zero; a lone end byte 0x80 is dropped when a zero byte was seen
// since the last byte that was neither 0 nor 0x80.
#ifndef TVK_FOUNDATION_DATABITSTREAM_H
#define TVK_FOUNDATION_DATABITSTREAM_H

#include <cstdint>

class DataBitStream {
 public:
  static const int kOutputFull = -3;
  static const int kEndBit = -1;
  static const int kFlush = -2;

  DataBitStream();

  // Closes the stream; the count of bytes written survives.
  void Reset();
  // Opens the stream for writing at most length bytes into data.
  void OpenMemory(unsigned char* data, uint32_t length);
  // Stores a byte unless the buffer is full; true when it just became full.
  bool WriteByte(int byte);
  // v = 0 or 1: a data bit (kOutputFull when the byte it completed filled the
  // buffer, else 0); kEndBit: the end bit and a flush; kFlush: flush; -2 when
  // closed.
  int WriteBit(int v);

  uint32_t BytesWritten() const { return bytesWritten_; }

 private:
  static const int kModeWriting = 2;
  static const int kModeReset = 105;

  int mode_ = kModeReset;
  bool zeroSeen_ = false;
  bool zeroThen80_ = false;
  int currentByte_ = 0;
  int mask_ = 0;
  unsigned char* sink_ = nullptr;
  uint32_t length_ = 0;
  uint32_t position_ = 0;
  uint32_t bytesWritten_ = 0;
};

#endif
