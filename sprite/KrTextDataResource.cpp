// KrTextDataResource: text records and text files.
#include "sprite/KrTextDataResource.h"

#include <stdio.h>

#include "foundation/StreamRead.h"
#include "sprite/KrRecordString.h"

KrTextDataResource::KrTextDataResource(const tvkString& resourceName) {
  SetNameAndId(resourceName, 0);
}

KrTextDataResource::~KrTextDataResource() {}

// The resource is allocated only after the name and id are read, so an early failure leaves
// nothing to free. A failure on the text deletes it.
KrResource* KrTextDataResource::ReadRecord(uint32_t, tvkRWops* stream) {
  tvkString recordName;
  uint32_t recordId = 0;
  if (!ReadRecordString(stream, recordName)) return 0;
  if (!StreamReadLE32(stream, &recordId)) return 0;
  KrTextDataResource* resource = new KrTextDataResource();
  resource->SetNameAndId(recordName, recordId);
  if (!ReadRecordString(stream, resource->text)) {
    delete resource;
    return 0;
  }
  return resource;
}

bool KrTextDataResource::LoadTextFile(const char* path) {
  text.Clear();
  // A null path fails like a file that cannot be opened, and the text was already cleared.
  FILE* file = path ? fopen(path, "r") : 0;
  if (!file) return false;
  char piece[1024];
  while (fgets(piece, sizeof(piece), file)) text.Append(piece);
  fclose(file);
  return true;
}

void KrTextDataResource::GetLines(GlGrowArray<tvkString>& lines) const {
  // Example: "a\n\nb" gives "a", "" and "b", while "a\n" gives only "a".
  int start = 0;
  for (int i = 0; i < text.length; ++i) {
    if (text.GetCharAt(i) != 10) continue;
    // SubString reads a count of 0 as "to the end": an empty line is built.
    lines.PushBack(i > start ? text.SubString(start, i - start) : tvkString(""));
    start = i + 1;
  }
  if (start < text.length) lines.PushBack(text.SubString(start, text.length - start));
}
