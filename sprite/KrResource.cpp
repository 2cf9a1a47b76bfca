// KrResource: names, ids and the process-wide kind names.
#include "sprite/KrResource.h"

KrResource::KrResource() : id(0) {}

KrResource::~KrResource() {}

void KrResource::SetNameAndId(const tvkString& newName, uint32_t newId) {
  name = newName.GetFileName();
  id = newId;
}

const tvkString& KrResource::NameOfKind(int kind) {
  // Made on first use and kept until exit; indexed by kind id.
  static const tvkString names[] = {
      tvkString(), tvkString(),          tvkString("Sprite"), tvkString(),
      tvkString("Canvas"), tvkString("Font"), tvkString("Box"), tvkString("TextData"),
      tvkString("BinaryData")};
  const int count = static_cast<int>(sizeof(names) / sizeof(names[0]));
  return kind >= 0 && kind < count ? names[kind] : names[0];
}
