// KrResourceVault: the resource-file reader and the resource registry.
#include "sprite/KrResourceVault.h"

#include <SDL/SDL.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "foundation/Compression.h"
#include "foundation/LoadStop.h"
#include "foundation/MemoryPolicy.h"
#include "foundation/ReadingSettings.h"
#include "foundation/StreamRead.h"
#include "foundation/StreamString.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrResource.h"
#include "sprite/KrResourceFactory.h"
#include "platform/tvkLog.h"

const char* const KrResourceVault::kIndexedMagic = "TVKI";
const char* const KrResourceVault::kPlainMagic = "TVKR";
const char* const KrResourceVault::kCurrentVersion = "2.1.5";

namespace {

// A refused resource file ends the game that holds it, and the player shows
// why: the reason is left in SDL's error text for that message, and the log
// only records it (below the default level). Returns false.
bool RefuseFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool RefuseFile(const char* format, ...) {
  char reason[160];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(reason, sizeof reason, format, arguments);
  va_end(arguments);
  tvkLog(TVK_LOG_INFO, "VAULT", "resource file refused: %s", reason);
  SDL_SetError("%s", reason);
  return false;
}

// Smallest index entry: an empty name (one zero byte, or a two-byte count)
// and its u32 position.
const int64_t kSmallestIndexEntry = 5;

struct stVersionEffect {
  const char* text;
  bool prefixed;
  bool scrambled;
  uint32_t number;
};

// What each known version string switches for everything read after it.
const stVersionEffect kKnownVersions[] = {
    {"2.0.2", false, false, 0}, {"2.0.4", false, false, 0}, {"2.1.1", true, true, 0},
    {"2.1.2", true, true, 2},   {"2.1.3", true, true, 3},   {"2.1.4", true, true, 4},
    {"2.1.5", true, true, 5},
};

// Every other version text: prefixed strings, not scrambled, number 0.
stVersionEffect EffectOf(const tvkString& version) {
  for (const stVersionEffect& known : kKnownVersions) {
    if (version == known.text) return known;
  }
  stVersionEffect other = {"", true, false, 0};
  return other;
}

// Puts the resource-file version number of a record's own file in force for
// the scope and the previous number back at its end. A record is laid out
// (frame headers, glyph codes) by its own file, whatever file was read
// since; the string form, the scrambling and the game-file version stay as
// the last loader left them, since files were written for that reading
// order.
class ResourceVersionScope {
 public:
  explicit ResourceVersionScope(uint32_t resourceVersion) : saved_(GetResourceFileVersion()) {
    SetResourceFileVersion(resourceVersion);
  }
  ~ResourceVersionScope() { SetResourceFileVersion(saved_); }

 private:
  uint32_t saved_;
};

bool SeekTo(tvkRWops* stream, uint32_t position) {
  if (position > 0x7fffffffu) return false;
  return tvkRWseek(stream, int(position), SEEK_SET) == int(position);
}

}  // namespace

stResourceInfoHash::stResourceInfoHash(const stResourceInfo& key) : hashValue(0) {
  int count = key.name.length < 32 ? key.name.length : 32;
  for (int i = 0; i < count; ++i) hashValue = (hashValue << 1) | key.name.GetCharAt(i);
  hashValue ^= static_cast<uint32_t>(key.kind);
}

KrResourceVault::KrResourceVault()
    : index(64, 60), refused(16, 60), readRecords(64, 60), heldStream(0), resources(64, 60), reverse(64, 60) {
  SetResourceFileVersion(0);
}

KrResourceVault::~KrResourceVault() {
  // Every held resource is in the reverse map, also one whose resource-map
  // entry a later registration under the same key replaced.
  KrResource** held = 0;
  int count = reverse.numItems;
  if (count > 0) {
    held = static_cast<KrResource**>(MemAlloc(sizeof(KrResource*) * size_t(count)));
    int n = 0;
    GlMapIterator<KrResource*, tvkString, GlPointerHash<KrResource*> > it(reverse);
    for (it.Begin(); !it.Done() && n < count; it.Next()) held[n++] = it.Key();
    resources.Clear();
    reverse.Clear();
    for (int i = 0; i < n; ++i) delete held[i];
    MemFree(held);
  }
  resources.Clear();
  reverse.Clear();
  ForgetHeldStream();
}

void KrResourceVault::ForgetHeldStream() {
  if (heldStream) tvkRWclose(heldStream);
  heldStream = 0;
  index.Clear();
  refused.Clear();
  readRecords.Clear();
}

bool KrResourceVault::LoadFile(tvkRWops* stream, bool requireCurrentVersion, LoadStop* stop) {
  // The held stream handed in again is read again, not closed under the
  // caller.
  if (stream && stream == heldStream) heldStream = 0;
  ForgetHeldStream();
  if (!stream) return false;
  bool indexed = false;
  if (!ReadHeader(stream, requireCurrentVersion, &indexed)) return false;
  if (!indexed) return true;
  if (!ReadIndex(stream, stop)) {
    index.Clear();
    return false;
  }
  heldStream = stream;
  return true;
}

bool KrResourceVault::ReadHeader(tvkRWops* stream, bool requireCurrentVersion, bool* indexed) {
  char magic[4];
  if (!StreamReadExact(stream, magic, 4, 1)) {
    return RefuseFile("they end inside their magic");
  }
  if (memcmp(magic, kIndexedMagic, 4) == 0) {
    *indexed = true;
  } else if (memcmp(magic, kPlainMagic, 4) == 0) {
    *indexed = false;
  } else {
    return RefuseFile("their magic %02x %02x %02x %02x is not TVKI or TVKR",
                      (unsigned char)magic[0], (unsigned char)magic[1], (unsigned char)magic[2],
                      (unsigned char)magic[3]);
  }

  // The version string is zero-terminated whatever the version.
  SetStreamStringPrefixed(false);
  tvkString version;
  bool versionRead = ReadStreamString(stream, version);
  SetResourceFileVersion(0);
  if (!versionRead) {
    return RefuseFile("they end inside their version string");
  }
  if (requireCurrentVersion && !(version == kCurrentVersion)) {
    return RefuseFile("version \"%s\" refused: version %s required", version.GetCharBuf(),
                      kCurrentVersion);
  }

  stVersionEffect effect = EffectOf(version);
  SetStreamStringPrefixed(effect.prefixed);
  SetStringsScrambled(effect.scrambled);
  SetResourceFileVersion(effect.number);
  fileResourceVersion = effect.number;

  uint32_t reserved = 0;
  for (int i = 0; i < 3; ++i) {
    if (!StreamReadLE32(stream, &reserved)) {
      return RefuseFile("they end inside their header");
    }
  }
  return true;
}

bool KrResourceVault::ReadIndex(tvkRWops* stream, LoadStop* stop) {
  uint32_t continuePosition = 0;
  uint32_t entryCount = 0;
  if (!StreamReadLE32(stream, &continuePosition) || !StreamReadLE32(stream, &entryCount)) {
    return RefuseFile("they end inside their index head");
  }
  int64_t left = StreamBytesLeft(stream);
  if (left < 0 || int64_t(entryCount) > left / kSmallestIndexEntry) {
    return RefuseFile("%u index entries cannot fit their %lld bytes", entryCount,
                      static_cast<long long>(left));
  }

  for (uint32_t i = 0; i < entryCount; ++i) {
    if (stop && stop->Requested()) {
      tvkLog(TVK_LOG_INFO, "VAULT", "resource index not read: the load was stopped at entry %u of %u", i + 1,
             entryCount);
      index.Clear();
      break;
    }
    tvkString entryName;
    uint32_t position = 0;
    if (!ReadStreamString(stream, entryName) || !StreamReadLE32(stream, &position) ||
        !index.Add(entryName, position)) {
      return RefuseFile("index entry %u of %u is cut off", i + 1, entryCount);
    }
  }
  if (!SeekTo(stream, continuePosition)) {
    return RefuseFile("their continue position %u is outside them", continuePosition);
  }
  return true;
}

bool KrResourceVault::LoadFromMemory(const void* data, int size) {
  if (!data || size < 0) return false;
  tvkRWops* stream = tvkRWFromConstMem(data, size);
  if (!stream) return false;
  bool loaded = LoadFile(stream, false);
  if (stream != heldStream) tvkRWclose(stream);
  return loaded;
}

bool KrResourceVault::LoadFromPath(const char* path, bool requireCurrentVersion) {
  if (!path) return false;
  tvkRWops* stream = tvkRWFromFile(path, "rb");
  if (!stream) return false;
  bool loaded = LoadFile(stream, requireCurrentVersion);
  if (stream != heldStream) tvkRWclose(stream);
  return loaded;
}

bool KrResourceVault::SaveFile(const char*) {
  // Opening the path for writing would empty an existing file and then
  // report failure; the player writes no resource files, so nothing is
  // opened.
  return false;
}

KrResource* KrResourceVault::LoadByName(const tvkString& name) {
  if (!heldStream) return 0;
  unsigned int* position = index.Find(name);
  if (!position) return 0;
  // A record that yielded no resource is not read again: a game that asks
  // for it every frame hears of it once.
  if (refused.Find(name)) return 0;
  if (KrResource* held = HeldFromRecord(name)) return held;
  tvkLogGameDataScope readOnce;  // so each refused record is named, however many
  KrResource* resource = ReadRecord(name, *position);
  if (!resource) {
    refused.Add(name, *position);
  } else {
    readRecords.Add(name, stResourceInfo(resource->Name(), resource->KindId()));
  }
  return resource;
}

KrResource* KrResourceVault::HeldFromRecord(const tvkString& indexName) const {
  // Looked up by its key rather than kept as a pointer: a resource
  // unregistered since (and deleted) is not handed out, its record is read
  // again; one registered over it under the same key is what a new read
  // would have given too.
  const stResourceInfo* key = readRecords.Find(indexName);
  if (!key) return 0;
  KrResource** held = resources.Find(*key);
  return held ? *held : 0;
}

KrResource* KrResourceVault::ReadRecord(const tvkString& name, uint32_t position) {
  ResourceVersionScope settings(fileResourceVersion);
  tvkString printable(name);  // a narrow copy of a wide name for the log
  const char* text = printable.GetCharBuf();
  int remembered = tvkRWtell(heldStream);
  if (remembered < 0) return 0;

  KrResource* resource = 0;
  uint32_t type = 0, storedSize = 0, size = 0;
  if (!SeekTo(heldStream, position) || !StreamReadLE32(heldStream, &type) ||
      !StreamReadLE32(heldStream, &storedSize) || !StreamReadLE32(heldStream, &size)) {
    tvkLog(TVK_LOG_WARNING, "VAULT", "record \"%s\" refused: its head at %u is outside the file",
           text, position);
  } else if (!KrResourceFactory::GetReader(type)) {
    // Type 1 marks a record that yields no resource by design.
    tvkLog(type == 1 ? TVK_LOG_INFO : TVK_LOG_WARNING, "VAULT",
           "record \"%s\" of type %u yields no resource", text, type);
  } else {
    resource = ReadRecordBody(name, type, storedSize, size);
  }
  // Whatever happened, the reader that was using the stream finds it where
  // it left it.
  tvkRWseek(heldStream, remembered, SEEK_SET);
  return resource ? Hold(resource) : 0;
}

KrResource* KrResourceVault::ReadRecordBody(const tvkString& name, uint32_t type,
                                            uint32_t storedSize, uint32_t size) {
  tvkString printable(name);  // a narrow copy of a wide name for the log
  const char* text = printable.GetCharBuf();
  KrResourceFactory* factory = KrResourceFactory::Instance();
  if (storedSize == size) {
    // A body read straight from the file is bounded by nothing but the
    // file: a damaged one runs on into the records after it, and may make
    // a resource of their bytes (under a name of their bytes). A reader
    // that leaves its record's declared size has read someone else's.
    const int bodyStart = tvkRWtell(heldStream);
    KrResource* made = factory->Create(type, size, heldStream);
    delete factory;
    const int bodyEnd = tvkRWtell(heldStream);
    if (!made) {
      tvkLog(TVK_LOG_WARNING, "VAULT", "record \"%s\" of type %u refused: damaged body", text, type);
    } else if (bodyStart < 0 || bodyEnd < bodyStart || int64_t(bodyEnd) - bodyStart > int64_t(size)) {
      tvkLog(TVK_LOG_WARNING, "VAULT", "record \"%s\" of type %u refused: its body runs past its %u bytes",
             text, type, size);
      delete made;
      made = 0;
    }
    return made;
  }

  // Both sizes are bounded before anything is allocated: the stored bytes by
  // what the stream holds, the expanded ones by the largest block the game
  // data has.
  int64_t left = StreamBytesLeft(heldStream);
  if (left < 0 || int64_t(storedSize) > left || size == 0 || size > Compression::MaxExpandedSize()) {
    delete factory;
    tvkLog(TVK_LOG_WARNING, "VAULT", "record \"%s\" refused: sizes %u/%u do not fit the file",
           text, storedSize, size);
    return 0;
  }
  unsigned char* expanded = static_cast<unsigned char*>(MemAlloc(size));
  unsigned char* stored = static_cast<unsigned char*>(MemAlloc(storedSize ? storedSize : 1));
  KrResource* made = 0;
  bool decompressed = false;
  if (expanded && stored && (storedSize == 0 || StreamReadExact(heldStream, stored, int(storedSize), 1))) {
    Compression compression;
    decompressed = compression.Decompress(stored, storedSize, expanded, size, true);
    if (decompressed) {
      MemFree(stored);
      stored = 0;
      tvkRWops* body = tvkRWFromConstMem(expanded, int(size));
      if (body) {
        made = factory->Create(type, size, body);
        tvkRWclose(body);
      }
    }
  }
  MemFree(stored);
  MemFree(expanded);
  delete factory;
  if (!decompressed) {
    tvkLog(TVK_LOG_WARNING, "VAULT", "record \"%s\" refused: its block does not expand", text);
  } else if (!made) {
    tvkLog(TVK_LOG_WARNING, "VAULT", "record \"%s\" of type %u refused: damaged body", text, type);
  }
  return made;
}

KrResource* KrResourceVault::Hold(KrResource* resource) {
  stResourceInfo key(resource->Name(), resource->KindId());
  KrResource** existing = resources.Find(key);
  if (existing && *existing) {
    // The copy just read duplicates a held resource: the held one stays the
    // one every user sees.
    delete resource;
    return *existing;
  }
  resources.Add(key, resource);
  reverse.Add(resource, resource->Name());
  return resource;
}

KrResource* KrResourceVault::Lookup(int kind, tvkString& name) {
  name = name.GetFileName();
  KrResource** held = resources.Find(stResourceInfo(name, kind));
  if (held && *held) return *held;
  return LoadByName(name);
}

namespace {

// The resource of that kind and name (found or loaded) as its own class, or
// null; the caller's name is left as it was.
template <typename Resource>
Resource* LookupAs(KrResourceVault* vault, int kind, const tvkString& name,
                   Resource* (KrResource::*as)()) {
  tvkString copy(name);
  KrResource* found = vault->Lookup(kind, copy);
  return found ? (found->*as)() : 0;
}

}  // namespace

KrSpriteResource* KrResourceVault::GetSprite(const tvkString& name) {
  return LookupAs(this, KrResource::kSprite, name, &KrResource::AsSprite);
}

KrResource* KrResourceVault::GetKind3(const tvkString& name) {
  return LookupAs(this, KrResource::kKind3, name, &KrResource::AsKind3);
}

KrCanvasResource* KrResourceVault::GetCanvas(const tvkString& name) {
  return LookupAs(this, KrResource::kCanvas, name, &KrResource::AsCanvas);
}

KrFontResource* KrResourceVault::GetFont(const tvkString& name) {
  return LookupAs(this, KrResource::kFont, name, &KrResource::AsFont);
}

KrTextDataResource* KrResourceVault::GetTextData(const tvkString& name) {
  return LookupAs(this, KrResource::kTextData, name, &KrResource::AsTextData);
}

KrBinaryDataResource* KrResourceVault::GetBinaryData(const tvkString& name) {
  return LookupAs(this, KrResource::kBinaryData, name, &KrResource::AsBinaryData);
}

void KrResourceVault::Register(KrResource* resource) {
  if (!resource) return;
  resources.Add(stResourceInfo(resource->Name(), resource->KindId()), resource);
  reverse.Add(resource, resource->Name());
}

void KrResourceVault::Unregister(KrResource* resource) {
  tvkString* registeredName = resource ? reverse.Find(resource) : 0;
  if (!registeredName) return;
  stResourceInfo key(*registeredName, resource->KindId());
  // A later registration under the same key may have taken the entry over:
  // only this resource's own entry goes.
  KrResource** entry = resources.Find(key);
  if (entry && *entry == resource) resources.Remove(key);
  reverse.Remove(resource);
  delete resource;
}

bool KrResourceVault::Contains(KrResource* resource) const {
  return resource && reverse.Find(resource) != 0;
}

int KrResourceVault::ResourceCount() const { return resources.numItems; }

int KrResourceVault::IndexCount() const { return index.numItems; }

void KrResourceVault::PrepareScale(FixedPoint xScale, FixedPoint yScale) {
  GlMapIterator<KrResource*, tvkString, GlPointerHash<KrResource*> > it(reverse);
  for (it.Begin(); !it.Done(); it.Next()) it.Key()->PrepareScale(xScale, yScale);
}

void KrResourceVault::DropScaleCaches() {
  GlMapIterator<KrResource*, tvkString, GlPointerHash<KrResource*> > it(reverse);
  for (it.Begin(); !it.Done(); it.Next()) it.Key()->DropScaleCache();
}
