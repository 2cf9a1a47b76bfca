// The coded side of an arithmetic-coded block, read least significant bit
// first. Each stored byte s stands for the coded byte v = (s + carry + 1) mod
// 256, the carry chaining through the block; the last 1 bit of the block (the
// highest set bit of its final byte) ends it.
#ifndef TVK_FOUNDATION_CODEBITSTREAM_H
#define TVK_FOUNDATION_CODEBITSTREAM_H

#include <cstdint>

class CodeBitStream {
 public:
  CodeBitStream();

  // Closes the stream; the count of bytes written survives.
  void Reset();
  // Opens the stream for reading over length bytes of data.
  void OpenMemory(const unsigned char* data, uint32_t length);
  // Next stored byte 0..255, or -1 at the end of the buffer.
  int ReadByte();
  // 0 or 1; -1 for the terminating bit (the stream closes); -2 when closed.
  int ReadBit();

 private:
  static const int kModeReading = 1;
  static const int kModeReset = 105;

  int mode_ = kModeReset;
  int carry_ = 0;
  int nextByte_ = 0;
  int currentByte_ = 0;
  int mask_ = 128;
  const unsigned char* source_ = nullptr;
  uint32_t length_ = 0;
  uint32_t position_ = 0;
};

#endif
