// Reader of the coded side of arithmetic-coded blocks (see CodeBitStream.h).
#include "foundation/CodeBitStream.h"

CodeBitStream::CodeBitStream() { Reset(); }

void CodeBitStream::Reset() {
  mode_ = kModeReset;
  carry_ = 0;
  nextByte_ = 0;
  currentByte_ = 0;
  mask_ = 128;
  source_ = nullptr;
  length_ = 0;
  position_ = 0;
}

void CodeBitStream::OpenMemory(const unsigned char* data, uint32_t length) {
  Reset();
  source_ = data;
  length_ = data ? length : 0;
  position_ = 0;
  mode_ = kModeReading;
  nextByte_ = ReadByte();
}

int CodeBitStream::ReadByte() {
  if (!source_ || position_ >= length_) return -1;
  return source_[position_++];
}

int CodeBitStream::ReadBit() {
  if (!source_) return -2;
  mask_ <<= 1;
  if (mask_ == 256) {
    // Past the end of the buffer the coded bytes read as the carry alone.
    currentByte_ = nextByte_;
    mask_ = 1;
    nextByte_ = ReadByte();
    int value = currentByte_ + carry_ + 1;
    if (value >= 256) {
      currentByte_ = value - 256;
      carry_ = 1;
    } else {
      currentByte_ = value;
      carry_ = 0;
    }
    if (nextByte_ == -1 && carry_ == 1) {
      // The writer drops a final stored 255 carried into; it stands for one
      // more byte.
      carry_ = 0;
      nextByte_ = 0;
    }
  }
  if ((currentByte_ & mask_) == 0) return 0;
  currentByte_ ^= mask_;
  if (nextByte_ != -1 || currentByte_ != 0) return 1;
  Reset();
  return -1;
}
