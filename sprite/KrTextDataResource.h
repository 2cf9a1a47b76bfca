// KrTextDataResource: a text carried by the resource file (record type 7) or
// loaded from a file on disk under a name.
#ifndef TVK_SPRITE_KRTEXTDATARESOURCE_H
#define TVK_SPRITE_KRTEXTDATARESOURCE_H

#include <stdint.h>

#include "foundation/GlGrowArray.h"
#include "foundation/tvkString.h"
#include "sprite/KrResource.h"

struct tvkRWops;

class KrTextDataResource : public KrResource {
 public:
  // Empty text, id 0.
  explicit KrTextDataResource(const tvkString& name);
  ~KrTextDataResource() override;

  // A resource from a record body: name (stream string), id (u32), text
  // (stream string). Null when the stream ends inside the record. size is
  // not needed: the body says how long it is.
  static KrResource* ReadRecord(uint32_t size, tvkRWops* stream);

  int KindId() const override { return kTextData; }
  const tvkString& KindName() const override { return NameOfKind(kTextData); }
  KrTextDataResource* AsTextData() override { return this; }

  // Replaces the text with the file at path, read directly from disk (files
  // embedded in the game data are not found). False, text empty, when the
  // file cannot be opened.
  bool LoadTextFile(const char* path);
  // Appends the lines of the text: cut at each newline (dropped), every piece
  // before a newline kept even when empty, the last piece only when it is
  // not empty. A carriage return stays part of its line.
  void GetLines(GlGrowArray<tvkString>& lines) const;

  const tvkString& Text() const { return text; }
  tvkString& Text() { return text; }

 private:
  KrTextDataResource() {}

  tvkString text;
};

#endif
