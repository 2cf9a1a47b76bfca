// KrBinaryDataResource: a block of raw bytes carried by the resource file
// (record type 8), such as files packed into it, or loaded from a file under
// a name.
#ifndef TVK_SPRITE_KRBINARYDATARESOURCE_H
#define TVK_SPRITE_KRBINARYDATARESOURCE_H

#include <stdint.h>

#include "foundation/tvkString.h"
#include "sprite/KrResource.h"

struct tvkRWops;

class KrBinaryDataResource : public KrResource {
 public:
  // No data, size 0, id 0.
  explicit KrBinaryDataResource(const tvkString& name);
  ~KrBinaryDataResource() override;

  // A resource from a record body: name (stream string), id (u32), byte
  // count (u32) and the bytes. Null when the stream ends inside the record;
  // a count larger than the bytes left in the stream is refused before
  // anything is allocated. A count of 0 still gives the resource a (empty)
  // data block, so that it counts as loaded.
  static KrResource* ReadRecord(uint32_t size, tvkRWops* stream);

  int KindId() const override { return kBinaryData; }
  const tvkString& KindName() const override { return NameOfKind(kBinaryData); }
  KrBinaryDataResource* AsBinaryData() override { return this; }

  // Only while the resource has no data: loads the whole file at path
  // through the stream layer (embedded files are found). False when the
  // resource already has data or the file cannot be opened or read.
  bool LoadFile(const char* path);

  const unsigned char* Data() const { return data; }
  uint32_t Size() const { return size; }

 private:
  KrBinaryDataResource() : data(0), size(0) {}
  // Allocates count bytes (at least one, so that data is never null once
  // loaded) and reads them; false, nothing kept, on a short read.
  bool ReadBytes(tvkRWops* stream, uint32_t count);

  unsigned char* data;
  uint32_t size;
};

#endif
