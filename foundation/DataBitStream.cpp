// Writer of the plain side of arithmetic-coded blocks (see DataBitStream.h).
#include "foundation/DataBitStream.h"

// Reset leaves bytesWritten_ alone, so it is zeroed only here and the count survives later Resets.
DataBitStream::DataBitStream() {
  Reset();
  bytesWritten_ = 0;
}

void DataBitStream::Reset() {
  mode_ = kModeReset;
  zeroSeen_ = false;
  zeroThen80_ = false;
  currentByte_ = 0;
  mask_ = 0;
  sink_ = nullptr;
  length_ = 0;
  position_ = 0;
}

void DataBitStream::OpenMemory(unsigned char* data, uint32_t length) {
  Reset();
  sink_ = data;
  length_ = data ? length : 0;
  mode_ = kModeWriting;
}

bool DataBitStream::WriteByte(int byte) {
  if (!sink_ || position_ >= length_) return false;
  sink_[position_++] = static_cast<unsigned char>(byte);
  ++bytesWritten_;
  return position_ == length_;
}

int DataBitStream::WriteBit(int v) {
  if (!sink_) return -2;
  if (v == kEndBit) {
    WriteBit(1);
    WriteBit(kFlush);
    return kEndBit;
  }
  if (v == kFlush) {
    // A pending 0x80 is the end bit alone in a fresh byte; it is written only when no zero byte,
    // or zero then 0x80, was seen.
    if (currentByte_ == 0x80) {
      if (!zeroSeen_ && !zeroThen80_) WriteByte(currentByte_);
      Reset();
      return kFlush;
    }
    if (currentByte_ == 0) {
      Reset();
      return kFlush;
    }
  }
  int oldMask = mask_;
  // A mask of 0 or 1 starts a new byte at 128, otherwise it halves, so bits fill 128, 64, ... 1.
  mask_ = oldMask < 2 ? 128 : oldMask >> 1;
  if (v > 0) currentByte_ ^= mask_;
  // Data bits return here until the eighth (mask 1) completes the byte.
  if (v >= 0 && mask_ != 1) return 0;
  if (currentByte_ == 0) {
    zeroSeen_ = true;
  } else if (currentByte_ == 0x80) {
    if (zeroSeen_) zeroThen80_ = true;
  } else {
    zeroSeen_ = false;
    zeroThen80_ = false;
  }
  if (v >= 0) {
    bool full = WriteByte(currentByte_);
    currentByte_ = 0;
    return full ? kOutputFull : 0;
  }
  // A flush writes the partial byte with its unfilled bits zero (bits 1,0,1 then the end bit give
  // 0xB0); Reset then closes the stream, so WriteBit returns -2 until OpenMemory.
  WriteByte(currentByte_);
  Reset();
  return kFlush;
}
