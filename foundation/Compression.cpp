// Block expansion (see Compression.h). The arithmetic coder's intervals are
// 62-bit: every value stays below 2^62, the halves split at 2^61 and the
// quarters at 2^60 and 3 x 2^60.
#include "foundation/Compression.h"

#include <lzo/lzo1x.h>
#include <ucl/ucl.h>

#include <cstdint>
#include <cstring>

#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StreamRead.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"

namespace {

const uint64_t kHalf = uint64_t(1) << 61;
const uint64_t kQuarter = uint64_t(1) << 60;
const uint64_t kTop = (uint64_t(1) << 62) - 1;
const int kCodeBits = 62;

const uint32_t kLastArithmeticVersion = 18;
const uint32_t kLzoVersion = 19;

bool uclUsable = false;
bool lzoUsable = false;
// Process-wide limit shared by every instance; Decompress refuses larger dstSize and ReadBlock
// larger storedSize.
uint32_t maxExpandedSize = Compression::kMaxExpandedSize;

// Process-wide flags shared by every Compression; only a successful init sets them, so a failed
// ucl_init or lzo_init is tried again by the next constructor or the next LZO block.
const char* CodecName(bool byGameVersion) {
  if (!byGameVersion) return "UCL";
  uint32_t version = GetGameFileVersion();
  if (version <= kLastArithmeticVersion) return "arithmetic";
  return version == kLzoVersion ? "LZO" : "UCL";
}

// LZO codes that mean the block is damaged. An output that filled the
// destination (output overrun) or input left over still gave usable bytes.
bool LzoBlockDamaged(int result) {
  return result != LZO_E_OK && result != LZO_E_OUTPUT_OVERRUN && result != LZO_E_INPUT_NOT_CONSUMED;
}

// Owns a MemAlloc buffer for a scope.
class ScopedBuffer {
 public:
  // A size of 0 still allocates one byte, so a null get() means the allocation failed rather than
  // an empty block.
  explicit ScopedBuffer(size_t size) : data_(static_cast<unsigned char*>(MemAlloc(size ? size : 1))) {}
  ~ScopedBuffer() { MemFree(data_); }
  ScopedBuffer(const ScopedBuffer&) = delete;
  ScopedBuffer& operator=(const ScopedBuffer&) = delete;
  unsigned char* get() const { return data_; }

 private:
  unsigned char* data_;
};

}  // namespace

Compression::Compression() {
  ResetContexts();
  if (!uclUsable) uclUsable = ucl_init() == UCL_E_OK;
}

Compression::~Compression() {}

void Compression::ResetContexts() {
  // Each context starts at count 1 of total 2, an even guess; DecodeBlock adds 1 to count for each
  // 1 bit and 1 to total for each bit, so after three 1s and one 0 the context holds 4 of 6.
  for (stContext& context : contexts_) context = {1, 2};
  contextIndex_ = 0;
}

uint32_t Compression::MaxExpandedSize() { return maxExpandedSize; }

void Compression::SetMaxExpandedSize(uint32_t bytes) {
  // Can only lower the limit: asking for 1 GiB leaves 64 MiB in force.
  maxExpandedSize = bytes < kMaxExpandedSize ? bytes : kMaxExpandedSize;
}

bool Compression::Decompress(const unsigned char* src, uint32_t srcSize, unsigned char* dst,
                             uint32_t dstSize, bool byGameVersion) {
  const char* codec = CodecName(byGameVersion);
  expandedShort_ = false;
  // A null src with srcSize 0 passes here; the arithmetic path then reads an empty code stream,
  // while LZO and UCL refuse a null src.
  if (!dst || dstSize == 0 || (!src && srcSize) || dstSize > maxExpandedSize) {
    tvkLog(TVK_LOG_WARNING, "BLOCK", "%s block of %u bytes refused: expanded size %u out of range",
           codec, srcSize, dstSize);
    return false;
  }
  uint32_t produced = 0;
  bool expanded;
  if (byGameVersion && GetGameFileVersion() <= kLastArithmeticVersion) {
    expanded = DecodeArithmetic(src, srcSize, dst, dstSize, &produced);
  } else if (byGameVersion && GetGameFileVersion() == kLzoVersion) {
    expanded = DecompressLzo(src, srcSize, dst, dstSize, &produced);
  } else {
    expanded = DecompressUcl(src, srcSize, dst, dstSize, &produced);
  }
  if (!expanded) return false;
  if (produced < dstSize) {
    // The format's readers load such a record: what the block held is kept
    // and the rest reads as zeros rather than as stale memory.
    memset(dst + produced, 0, dstSize - produced);
    expandedShort_ = true;
    tvkLog(TVK_LOG_WARNING, "BLOCK", "%s block of %u bytes expanded to %u of the %u bytes declared",
           codec, srcSize, produced, dstSize);
  }
  return true;
}

bool Compression::DecodeArithmetic(const unsigned char* src, uint32_t srcSize, unsigned char* dst,
                                   uint32_t dstSize, uint32_t* produced) {
  codeIn_.OpenMemory(src, srcSize);
  dataOut_.OpenMemory(dst, dstSize);
  // The data stream's count is recorded so DecodeBlock can return only the bytes of this block.
  bytesBefore_ = dataOut_.BytesWritten();
  uint32_t written = DecodeBlock();
  *produced = written < dstSize ? written : dstSize;
  return true;
}

bool Compression::DecompressLzo(const unsigned char* src, uint32_t srcSize, unsigned char* dst,
                                uint32_t dstSize, uint32_t* produced) {
  if (!lzoUsable) lzoUsable = lzo_init() == LZO_E_OK;
  if (!lzoUsable || !src) {
    tvkLog(TVK_LOG_WARNING, "BLOCK", "LZO block of %u bytes refused: LZO is not usable", srcSize);
    return false;
  }
  // On entry length is dst's capacity; on return it is the number of bytes written, which is
  // clamped below.
  lzo_uint length = dstSize;
  int result = lzo1x_decompress_safe(src, srcSize, dst, &length, nullptr);
  if (LzoBlockDamaged(result)) {
    tvkLog(TVK_LOG_WARNING, "BLOCK", "LZO block of %u bytes refused: damaged (code %d)", srcSize,
           result);
    return false;
  }
  *produced = length < dstSize ? uint32_t(length) : dstSize;
  return true;
}

bool Compression::DecompressUcl(const unsigned char* src, uint32_t srcSize, unsigned char* dst,
                                uint32_t dstSize, uint32_t* produced) {
  if (!uclUsable || !src) {
    tvkLog(TVK_LOG_WARNING, "BLOCK", "UCL block of %u bytes refused: UCL is not usable", srcSize);
    return false;
  }
  ucl_uint length = dstSize;
  int result = ucl_nrv2b_decompress_safe_8(src, srcSize, dst, &length, nullptr);
  if (result != UCL_E_OK) {
    tvkLog(TVK_LOG_WARNING, "BLOCK", "UCL block of %u bytes refused: damaged (code %d)", srcSize,
           result);
    return false;
  }
  *produced = length < dstSize ? uint32_t(length) : dstSize;
  return true;
}

// A closed stream (-2) reads as 0 and the terminating bit (-1) as 1; both set endOfInput_, so
// every code bit after the block's end is 0.
int Compression::ReadCodeBit() {
  int bit = codeIn_.ReadBit();
  if (bit >= 0) return bit;
  endOfInput_ = 1;
  return bit == -1 ? 1 : 0;
}

void Compression::StartDecoding() {
  code_ = 0;
  endOfInput_ = 0;
  half_ = 1;
  // The first bit read becomes bit 61, so a block holding only the terminating bit yields code_ ==
  // kHalf.
  for (int i = 0; i < kCodeBits; ++i) code_ = 2 * code_ + uint64_t(ReadCodeBit());
}

// The top count*step values of the interval decode as 1, the rest as 0: with range 100, count 1
// and total 4, step is 25 and only code_ >= high_ - 25 gives a 1, so a 1 has about count/total of
// the interval.
int Compression::DecodeBit(uint32_t count, uint32_t total) {
  uint64_t range = high_ - low_ + 1;
  uint64_t step = range / total;
  uint64_t split = high_ - uint64_t(count) * step;
  int symbol;
  if (code_ < split) {
    high_ = split - 1;
    symbol = 0;
  } else {
    low_ = split;
    symbol = 1;
  }
  // Set before renormalizing: whether the narrowed interval lies wholly in one half; the end tests
  // in DecodeBlock read it.
  half_ = (high_ < kHalf) || (low_ >= kHalf);
  bool shifted = false;
  for (;;) {
    // An interval in the upper half drops by kHalf and one inside the middle quarters drops by
    // kQuarter; either way, and straight away for one in the lower half, it then doubles and pulls
    // in one code bit. The loop stops when the interval straddles 2^61 without fitting in the
    // middle quarters.
    if (high_ >= kHalf) {
      if (low_ >= kHalf) {
        low_ -= kHalf;
        high_ -= kHalf;
        code_ -= kHalf;
        endState_ = 0;
      } else if (low_ >= kQuarter && high_ < 3 * kQuarter) {
        low_ -= kQuarter;
        high_ -= kQuarter;
        code_ -= kQuarter;
        endState_ = 0;
      } else {
        break;
      }
    }
    low_ = 2 * low_;
    high_ = 2 * high_ + 1;
    code_ = 2 * code_ + uint64_t(ReadCodeBit());
    shifted = true;
  }
  if (half_) {
    // When the interval is in one half: a nonzero low_ clears endState_, a zero low_ makes it 1 if
    // it was 0 and 2 otherwise; DecodeBlock's end test looks for 1.
    endState_ = low_ != 0 ? 0 : (endState_ != 0 ? 2 : 1);
  } else if (shifted) {
    endState_ = 0;
  }
  return symbol;
}

uint32_t Compression::DecodeBlock() {
  ResetContexts();
  StartDecoding();
  // A code of just the terminating bit is an empty block: the loop is skipped and only the end bit
  // is written.
  if (!(half_ && endOfInput_ && code_ == kHalf)) {
    // When the first code bit is 0 the code moves into the upper half and every data bit is
    // flipped on output, so decoding proceeds as if the block began with a 1.
    invert_ = code_ < kHalf;
    if (invert_) code_ += kHalf;
    contexts_[0] = {2, 3};
    high_ = kTop;
    low_ = kHalf - 1;
    contextIndex_ = 2;
    endState_ = 1;
    // The first data bit is written before any is decoded, and it equals the block's first code
    // bit (1 flipped by invert_).
    int y = 1;
    for (;;) {
      if (endOfInput_ && half_ &&
          ((code_ == 0 && endState_ == 1) || (code_ != 0 && code_ == kHalf))) {
        break;
      }
      int written = dataOut_.WriteBit(y ^ int(invert_));
      if (written == DataBitStream::kOutputFull || written == DataBitStream::kFlush) break;
      stContext& context = contexts_[contextIndex_];
      y = DecodeBit(context.count, context.total);
      if (y == 1) ++context.count;
      ++context.total;
      // Contexts form a binary tree: from index i a bit equal to invert_ goes to 2i+1, the other
      // to 2i+2 (from 2: 5 or 6). Past index 254 the walk restarts at 0, whose counts were primed
      // to 2 of 3.
      contextIndex_ = 2 * contextIndex_ + (y == int(invert_) ? 1 : 2);
      if (contextIndex_ > kContextCount - 1) contextIndex_ = 0;
    }
  }
  // The end bit is written on every path, the empty block included.
  dataOut_.WriteBit(DataBitStream::kEndBit);
  return dataOut_.BytesWritten() - bytesBefore_;
}

bool Compression::ReadBlock(tvkRWops* stream, uint32_t storedSize, unsigned char* dst,
                            uint32_t fullSize) {
  // A block stored raw (storedSize >= fullSize) is left unread for the caller.
  if (storedSize >= fullSize || !stream || !dst) return false;
  int64_t left = StreamBytesLeft(stream);
  // A stream of unknown length (left < 0) is not refused for that, but storedSize is still capped
  // by the expansion limit before it is allocated.
  if ((left >= 0 && int64_t(storedSize) > left) || storedSize > maxExpandedSize) {
    tvkLog(TVK_LOG_WARNING, "BLOCK", "block of %u stored bytes refused: the stream holds %lld",
           storedSize, static_cast<long long>(left));
    return false;
  }
  ScopedBuffer stored(storedSize);
  if (!stored.get() || (storedSize && !StreamReadExact(stream, stored.get(), int(storedSize), 1))) {
    tvkLog(TVK_LOG_WARNING, "BLOCK", "block of %u stored bytes refused: cannot be read", storedSize);
    return false;
  }
  // ReadBlock always expands with UCL, whatever the game file's version.
  return Decompress(stored.get(), storedSize, dst, fullSize, false);
}
