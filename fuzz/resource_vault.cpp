// Fuzz target: resource files. Input: byte 0 picks the game-file version in
// force when records are read (and so the decompressor) and the string form
// and scrambling the game loader left in force for them; the rest is opened
// as a resource file and the first indexed names are loaded, each once (a
// failed record is read again on every request, so asking again only
// repeats the work), then found again through the typed getters; the frames
// of every sprite and font that loads (deferred bodies read from the held
// stream) are drawn. Nothing may crash, leak, move the held stream, draw
// outside the clip or ask the allocator for more than the input can back.
#include <cstddef>
#include <cstdint>

#include "foundation/Compression.h"
#include "foundation/GlMap.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "foundation/tvkString.h"
#include "fuzz/FrameExercise.h"
#include "sprite/KrFontResource.h"
#include "sprite/KrResource.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrSpriteResource.h"

namespace {

// Draws the first frames of a sprite (or font) record that loaded.
void DrawWhatLoaded(KrResource* resource, const uint8_t* steer, tvkRWops* held) {
  KrSpriteResource* sprite = resource->AsSprite();
  if (!sprite) return;
  for (int a = 0; a < sprite->GetActionCount() && a < 3; ++a) {
    fuzz::ExerciseAction(sprite->GetActionAt(a), steer, held);
  }
  if (KrFontResource* font = resource->AsFont()) {
    font->TextWidth("Hi \xe9");
    font->GetLineHeight();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = fuzz::QuietWarnings();
  (void)quiet;
  if (size < 1) return 0;
  static const bool registered = KrSpriteResource::RegisterReader() && KrFontResource::RegisterReader();
  (void)registered;
  static const uint32_t gameVersions[] = {0, 18, 19, 48};
  SetGameFileVersion(0);
  SetResourceFileVersion(0);
  SetStringsScrambled(false);
  SetStreamStringPrefixed(false);

  KrResourceVault vault;
  if (!vault.LoadFromMemory(data + 1, int(size - 1))) return 0;
  SetGameFileVersion(gameVersions[data[0] & 3]);
  // The settings a game stream read after the vault leaves in force: the
  // records read on demand below are read with them.
  SetStreamStringPrefixed((data[0] & 4) != 0);
  SetStringsScrambled((data[0] & 8) != 0);

  // Compressed records may expand to 64 MB, which the bitwise decoder needs
  // seconds for under the sanitizers; the fuzzer would only find ever more
  // index entries naming one such record. Records expanding past the budget
  // are left out here (unit tests cover the size limit).
  const int kMaxNames = 16;
  const uint32_t kExpandBudget = 1u << 20;
  // Frame bodies and other blocks inside records are capped too.
  Compression::SetMaxExpandedSize(kExpandBudget);
  const uint8_t steer[4] = {data[0], uint8_t(data[0] * 7), 0x1B, uint8_t(0x09 ^ (size & 0xC0))};
  uint32_t expanded = 0;
  int names = 0;
  GlMapIterator<tvkString, unsigned int, GlStringHash> it(vault.GetIndex());
  for (it.Begin(); !it.Done() && names < kMaxNames; it.Next(), ++names) {
    uint32_t position = it.Value();
    if (size_t(position) + 12 <= size - 1) {
      const uint8_t* header = data + 1 + position;
      uint32_t stored = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 |
                        uint32_t(header[7]) << 24;
      uint32_t full = uint32_t(header[8]) | uint32_t(header[9]) << 8 | uint32_t(header[10]) << 16 |
                      uint32_t(header[11]) << 24;
      if (stored != full) {
        if (full > kExpandBudget - expanded) continue;
        expanded += full;
      }
    }
    tvkRWops* stream = vault.HeldStream();
    int before = tvkRWtell(stream);
    KrResource* resource = vault.LoadByName(it.Key());
    if (tvkRWtell(stream) != before) __builtin_trap();
    if (!resource) continue;
    if (!vault.Contains(resource)) __builtin_trap();
    // Found again under its own name (a name like b/c, kept from a\b/c,
    // is looked up by its file part and so is not).
    tvkString name(resource->Name());
    if (name == name.GetFileName() && vault.Lookup(resource->KindId(), name) != resource) {
      __builtin_trap();
    }
    vault.GetTextData(resource->Name());
    vault.GetBinaryData(resource->Name());
    vault.GetSprite(resource->Name());
    vault.GetFont(resource->Name());
    DrawWhatLoaded(resource, steer, stream);
    if (tvkRWtell(stream) != before) __builtin_trap();
  }
  SetGameFileVersion(0);
  return 0;
}
