// Expansion of the compressed blocks of game and resource files. Three block
// formats, chosen by the version of the game file being played: an adaptive
// bitwise arithmetic coder (game files up to version 18), LZO1X (version 19)
// and UCL NRV2B (later versions, and always for callers that do not ask for
// the version rule, such as run-length frame bodies).
//
// Build one on the stack for each block or file to expand.
#pragma once

#include <cstdint>

#include "foundation/CodeBitStream.h"
#include "foundation/DataBitStream.h"

struct tvkRWops;

class Compression {
 public:
  // No block of the game data expands beyond this; larger sizes read off a
  // file are refused rather than handed to the allocator.
  static const uint32_t kMaxExpandedSize = 64u << 20;
  // Number of contexts of the arithmetic coder's binary context tree.
  static const int kContextCount = 255;

  Compression();
  virtual ~Compression();

  // Expands srcSize bytes of src into exactly dstSize bytes of dst. True only
  // when the block was well formed and filled dst exactly; a decoder given
  // dstSize 0 returns false at once.
  bool Decompress(const unsigned char* src, uint32_t srcSize, unsigned char* dst, uint32_t dstSize,
                  bool byGameVersion);
  // Reads a block of storedSize bytes from stream and expands it (UCL) into
  // fullSize bytes of dst. False when storedSize >= fullSize (the block is
  // stored raw: the caller reads fullSize bytes itself), when the stream
  // holds fewer than storedSize bytes, or when the block is corrupt.
  bool ReadBlock(tvkRWops* stream, uint32_t storedSize, unsigned char* dst, uint32_t fullSize);
  // Loads a size-framed file (LE32 full size, LE32 stored size, the bytes,
  // UCL-compressed when stored < full) into a new MemAlloc buffer; null when
  // the file cannot be opened or is damaged.
  static unsigned char* DecompressFile(const char* path, uint32_t* outSize);
  // Copies a file into the size framing without compressing it; size + 8, or
  // 0 when a file cannot be opened.
  static int StoreFile(const char* sourcePath, const char* destinationPath);
  static int StoreFileToStream(const char* sourcePath, tvkRWops* stream);

  // The arithmetic decoder. DecodeBlock expands the code stream into the data
  // stream opened by DecodeArithmetic; true when it filled the data buffer.
  bool DecodeBlock();
  void StartDecoding();
  int DecodeBit(uint32_t count, uint32_t total);
  int ReadCodeBit();

 private:
  struct stContext {
    uint32_t count;
    uint32_t total;
  };

  bool DecodeArithmetic(const unsigned char* src, uint32_t srcSize, unsigned char* dst,
                        uint32_t dstSize);
  static bool DecompressLzo(const unsigned char* src, uint32_t srcSize, unsigned char* dst,
                            uint32_t dstSize);
  static bool DecompressUcl(const unsigned char* src, uint32_t srcSize, unsigned char* dst,
                            uint32_t dstSize);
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
  // Bytes the open data stream must receive, and its count before the block.
  uint32_t expectedBytes_ = 0;
  uint32_t bytesBefore_ = 0;
  stContext contexts_[kContextCount];
};
