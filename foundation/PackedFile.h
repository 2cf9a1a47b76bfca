// Size-framed files: LE32 full size, LE32 stored size, then the bytes,
// UCL-compressed when stored < full. Loaded whole into memory, or written
// from another file without compressing.
#ifndef TVK_FOUNDATION_PACKEDFILE_H
#define TVK_FOUNDATION_PACKEDFILE_H

#include <cstdint>

struct tvkRWops;

class PackedFile {
 public:
  // Loads a size-framed file into a new MemAlloc buffer; null when the file
  // cannot be opened or is damaged.
  static unsigned char* DecompressFile(const char* path, uint32_t* outSize);
  // Copies a file into the size framing without compressing it; size + 8, or
  // 0 when a file cannot be opened.
  static int StoreFile(const char* sourcePath, const char* destinationPath);
  static int StoreFileToStream(const char* sourcePath, tvkRWops* stream);
};

#endif
