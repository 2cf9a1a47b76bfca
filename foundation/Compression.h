// Expansion of the compressed blocks of game and resource files. Three block
// formats, chosen by the version of the game file being played: an adaptive
// bitwise arithmetic coder (game files up to version 18), LZO1X (version 19)
// and UCL NRV2B (later versions, and always for callers that do not ask for
// the version rule, such as run-length frame bodies).
//
// Build one on the stack for each block or file to expand.
#ifndef TVK_FOUNDATION_COMPRESSION_H
#define TVK_FOUNDATION_COMPRESSION_H

#include <cstdint>

#include "foundation/CodeBitStream.h"
#include "foundation/DataBitStream.h"

struct tvkRWops;

class Compression {
 public:
  // No block of the game data expands beyond this; larger sizes read off a
  // file are refused rather than handed to the allocator.
  static const uint32_t kMaxExpandedSize = 64u << 20;
  // The limit in force (kMaxExpandedSize unless lowered). Fuzz targets lower
  // it per input: a damaged arithmetic block declaring a large size is
  // decoded in full from garbage, which costs seconds at the top size.
  static uint32_t MaxExpandedSize();
  static void SetMaxExpandedSize(uint32_t bytes);
  // Number of contexts of the arithmetic coder's binary context tree.
  static const int kContextCount = 255;

  Compression();
  virtual ~Compression();

  // Expands srcSize bytes of src into dstSize bytes of dst; never writes
  // past dstSize. A block that expands to fewer bytes than dstSize is not a
  // failure: the bytes produced are kept, the rest of dst is zeroed and a
  // warning is logged. False (with a warning) for dstSize 0 or above the
  // limit, when UCL is unusable, when UCL reports any error, or when LZO
  // reports a damaged block (input or look-behind overrun, or another
  // error; an output that fills dst or input left over is accepted). The
  // arithmetic path never fails otherwise.
  bool Decompress(const unsigned char* src, uint32_t srcSize, unsigned char* dst, uint32_t dstSize,
                  bool byGameVersion);
  // True when the last Decompress expanded to fewer bytes than asked (the
  // warning said so): a reader that says each damaged record once treats
  // the record as damaged.
  bool ExpandedShort() const { return expandedShort_; }
  // Reads a block of storedSize bytes from stream and expands it (UCL) into
  // fullSize bytes of dst. False when storedSize >= fullSize (the block is
  // stored raw: the caller reads fullSize bytes itself), when the stream
  // holds fewer than storedSize bytes, or when the block is corrupt.
  bool ReadBlock(tvkRWops* stream, uint32_t storedSize, unsigned char* dst, uint32_t fullSize);

  // The arithmetic decoder. DecodeBlock expands the code stream into the data
  // stream opened by DecodeArithmetic and returns the number of bytes it
  // stored there.
  uint32_t DecodeBlock();
  void StartDecoding();
  int DecodeBit(uint32_t count, uint32_t total);
  int ReadCodeBit();

 private:
  struct stContext {
    uint32_t count;
    uint32_t total;
  };

  // Each returns false for a refused block, else stores the number of bytes
  // produced in *produced.
  bool DecodeArithmetic(const unsigned char* src, uint32_t srcSize, unsigned char* dst,
                        uint32_t dstSize, uint32_t* produced);
  static bool DecompressLzo(const unsigned char* src, uint32_t srcSize, unsigned char* dst,
                            uint32_t dstSize, uint32_t* produced);
  static bool DecompressUcl(const unsigned char* src, uint32_t srcSize, unsigned char* dst,
                            uint32_t dstSize, uint32_t* produced);
  void ResetContexts();

  int contextIndex_ = 0;
  CodeBitStream codeIn_;
  DataBitStream dataOut_;
  int endState_ = 0;
  uint32_t invert_ = 0;
  uint32_t endOfInput_ = 0;
  uint32_t half_ = 0;
  uint64_t code_ = 0;
  uint64_t low_ = 0;
  uint64_t high_ = 0;
  // The data stream's count before the block.
  uint32_t bytesBefore_ = 0;
  bool expandedShort_ = false;
  stContext contexts_[kContextCount];
};

#endif
