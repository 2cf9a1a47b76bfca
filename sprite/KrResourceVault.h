// KrResourceVault: every resource of the running game under its name and
// kind, and the reader of the resource file at the start of the game data.
//
// An indexed ("TVKI") file is read header and index first; the vault then
// holds the stream open and reads a record only when a resource of that name
// is first asked for. The index is read with the settings the file's version
// sets; a record read later uses the string form, scrambling and game-file
// version in force at the time of the read (the game loader sets them after
// the vault), but the resource-file version number of its own file, so that
// a resource file loaded later does not change how its frames and fonts are
// laid out. The stream position and the process-wide number are restored
// afterwards, so that a resource loaded in the middle of another reader
// leaves that reader undisturbed.
//
// Resources registered with, or loaded by, the vault belong to it.
#ifndef TVK_SPRITE_KRRESOURCEVAULT_H
#define TVK_SPRITE_KRRESOURCEVAULT_H

#include <stdint.h>

#include "foundation/FixedPoint.h"
#include "foundation/GlMap.h"
#include "foundation/GlPointerHash.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"

class KrResource;
class KrSpriteResource;
class KrCanvasResource;
class KrFontResource;
class KrTextDataResource;
class KrBinaryDataResource;
class LoadStop;
struct tvkRWops;

// Key of the resource map: a name and a kind (-1 in a default key).
struct stResourceInfo {
  stResourceInfo() : kind(-1) {}
  stResourceInfo(const tvkString& resourceName, int32_t resourceKind)
      : name(resourceName), kind(resourceKind) {}

  bool operator==(const stResourceInfo& other) const {
    return kind == other.kind && name == other.name;
  }

  tvkString name;
  int32_t kind;
};

// (h << 1) | character over the first 32 characters of the name, then XOR
// the kind.
class stResourceInfoHash {
 public:
  explicit stResourceInfoHash(const stResourceInfo& key);
  // The hash above keeps only the last characters of long names: a game
  // with thousands of actor names would find its resources by long walks.
  static uint32_t IndexHash(const stResourceInfo& key) {
    return GlStringHash::IndexHash(key.name) * 31u + static_cast<uint32_t>(key.kind);
  }
  uint32_t hashValue;
};

class KrResourceVault {
 public:
  typedef GlMap<stResourceInfo, KrResource*, stResourceInfoHash> ResourceMap;
  typedef GlMap<tvkString, unsigned int, GlStringHash> IndexMap;

  // The magics and the version a caller may require.
  static const char* const kIndexedMagic;   // "TVKI"
  static const char* const kPlainMagic;     // "TVKR"
  static const char* const kCurrentVersion;  // "2.1.5"

  KrResourceVault();
  // Deletes every held resource and closes the held stream.
  virtual ~KrResourceVault();

  KrResourceVault(const KrResourceVault&) = delete;
  KrResourceVault& operator=(const KrResourceVault&) = delete;

  // Calls PrepareScale on every held resource.
  virtual void PrepareScale(FixedPoint xScale, FixedPoint yScale);
  // Calls DropScaleCache on every held resource.
  virtual void DropScaleCaches();

  // Reads a resource-file header (and, for "TVKI", the index) from stream.
  // An indexed file's stream is then held (owned) by the vault and left at
  // the file's continue position. False for a null stream, another magic, a
  // refused version or a truncated header or index; the stream is then not
  // held (the caller keeps it), and SDL's error text says why, for the
  // message its caller shows (the log records it as information). A stop
  // (may be null) asked between index entries and saying stop leaves the
  // index empty, said once, and the file loaded all the same (at its
  // continue position): the player is about to quit (see LoadStop.h).
  bool LoadFile(tvkRWops* stream, bool requireCurrentVersion, LoadStop* stop = nullptr);
  // LoadFile over a memory stream on the bytes (which must outlive the vault
  // when the file is indexed).
  bool LoadFromMemory(const void* data, int size);
  // LoadFile over the file at path (embedded files are found too).
  bool LoadFromPath(const char* path, bool requireCurrentVersion);
  // The player writes no resource files: always false, nothing is touched.
  bool SaveFile(const char* path);

  // Reads the record of an index entry and holds the new resource. Null when
  // no stream is held, the name is not indexed, the record yields no
  // resource or is malformed; such a record is remembered and not read (nor
  // reported) again until the next file is loaded. When the record
  // duplicates a resource already held under its (name, kind), the held one
  // is returned. A record already read is not read again while the
  // resource it yielded is held: that resource is returned.
  KrResource* LoadByName(const tvkString& name);
  // Replaces name by its file part, then returns the resource held under
  // (name, kind), else LoadByName(name) (whose kind is not compared).
  KrResource* Lookup(int kind, tvkString& name);

  KrSpriteResource* GetSprite(const tvkString& name);
  KrResource* GetKind3(const tvkString& name);
  KrCanvasResource* GetCanvas(const tvkString& name);
  KrFontResource* GetFont(const tvkString& name);
  KrTextDataResource* GetTextData(const tvkString& name);
  KrBinaryDataResource* GetBinaryData(const tvkString& name);

  // Holds a resource made at run time under (its name, its kind); an entry
  // under the same key is overwritten (its object is not deleted).
  void Register(KrResource* resource);
  // Removes and deletes a held resource; one not held is left alone.
  void Unregister(KrResource* resource);
  bool Contains(KrResource* resource) const;

  ResourceMap& GetResourceMap() { return resources; }
  int ResourceCount() const;

  // The stream of the indexed file, null when none is held. Deferred frame
  // bodies are read from it later.
  tvkRWops* HeldStream() const { return heldStream; }
  // Number of names in the index, and the index itself (name -> record
  // position).
  int IndexCount() const;
  const IndexMap& GetIndex() const { return index; }

 private:
  void ForgetHeldStream();
  bool ReadHeader(tvkRWops* stream, bool requireCurrentVersion, bool* indexed);
  bool ReadIndex(tvkRWops* stream, LoadStop* stop);
  KrResource* ReadRecord(const tvkString& name, uint32_t position);
  KrResource* ReadRecordBody(const tvkString& name, uint32_t type, uint32_t storedSize,
                             uint32_t size);
  KrResource* Hold(KrResource* resource);
  KrResource* HeldFromRecord(const tvkString& indexName) const;

  IndexMap index;
  // Index entries whose record yielded no resource (name -> position).
  IndexMap refused;
  // Index entries read, with the key of the resource each yielded. The
  // resource map holds a resource under the name its body gives, which
  // need not be the index name it is asked by (a font record "font" whose
  // body names the font "letters"); without this, every such request would
  // read the record again.
  GlMap<tvkString, stResourceInfo, GlStringHash> readRecords;
  tvkRWops* heldStream;
  ResourceMap resources;
  GlMap<KrResource*, tvkString, GlPointerHash<KrResource*> > reverse;
  // The resource-file version number of the held file, which its records
  // are laid out by.
  uint32_t fileResourceVersion = 0;
};

#endif
