// Sprite resources for actor tests: written by the fixture writer, read
// back by the engine and held by the stage's vault under the actor's name.
#ifndef TVK_TESTS_ACTORS_ACTORSPRITESUPPORT_H
#define TVK_TESTS_ACTORS_ACTORSPRITESUPPORT_H

#include <string>
#include <vector>

#include "actors/Actor.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrSpriteResource.h"
#include "sprite/KrStage.h"
#include "tests/fixture/ByteWriter.h"
#include "tests/fixture/SpriteRecordWriter.h"

// The sprite written as a resource record of a version-5 resource file,
// read back by the engine and registered with the stage's vault; the
// resource read, or nullptr when the record did not read (nothing is
// registered then). Leaves resource reading at version 0 and stream strings
// without a length prefix.
inline KrResource* VaultSpriteRecord(KrStage* stage, const fixture::SpriteSpec& spec) {
  SetResourceFileVersion(5);
  SetStreamStringPrefixed(false);
  fixture::ByteWriter writer;
  fixture::WriteSpriteRecord(writer, spec, 5, false);
  fixture::Bytes bytes = writer.Data();
  tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
  KrResource* read = KrSpriteResource::ReadRecord(0, stream);
  tvkRWclose(stream);
  SetResourceFileVersion(0);
  if (read) stage->Vault()->Register(read);
  return read;
}

// A sprite resource named name with one action "stand" of solid frames of
// the given sizes in colour argb, held by the vault. Every frame has the
// given offset.
inline KrSpriteResource* VaultSprite(KrStage* stage, const char* name,
                                     const std::vector<std::pair<int, int> >& frameSizes,
                                     uint32_t (*colour)(int, int), int32_t offsetX = 0, int32_t offsetY = 0) {
  fixture::SpriteSpec spec;
  spec.name = name;
  spec.id = 1;
  fixture::ActionSpec action;
  action.name = "stand";
  action.id = 1;
  for (const auto& size : frameSizes) {
    action.frames.push_back(fixture::SolidFrame(size.first, size.second, colour));
    action.frames.back().offsetX = offsetX;
    action.frames.back().offsetY = offsetY;
  }
  spec.actions.push_back(action);
  KrResource* read = VaultSpriteRecord(stage, spec);
  return read ? read->AsSprite() : nullptr;
}

// The animation of the actor's sprite resource entered in the actor's own
// table, as its record would enter it, and shown (the first animation makes
// the actor's sprite). False when the actor takes no animation.
inline bool ShowOwnAnimation(Actor* actor, const char* name) {
  tvkString animation(name);
  return actor->AddAnimation(animation, tvkString(), 0, 0, 0, 0, 0, false) &&
         actor->SetAnimation(animation, false);
}

#endif
