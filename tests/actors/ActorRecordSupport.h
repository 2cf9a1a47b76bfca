// Actor records for actor tests: written by the fixture writer for a game
// file version and read by the engine with the reading settings the game
// loader leaves for that version.
#ifndef TVK_TESTS_ACTORS_ACTORRECORDSUPPORT_H
#define TVK_TESTS_ACTORS_ACTORRECORDSUPPORT_H

#include <cstdint>

#include "actors/Actor.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "tests/fixture/GameStreamWriter.h"

// The settings the game loader leaves for a game file of the version.
inline void UseGameFileVersion(uint32_t version) {
  SetResourceFileVersion(0);
  SetGameFileVersion(version);
  SetStreamStringPrefixed(version >= 15);
  SetStringsScrambled(version >= 16);
}

inline fixture::Bytes ActorRecordBytes(const fixture::ActorRecordSpec& spec, uint32_t version) {
  fixture::ByteWriter out;
  fixture::WriteActorRecord(out, spec, fixture::GameStrings{version, 0});
  return out.Data();
}

// Reads the record's bytes as the actor loader does; consumed gets the
// bytes read.
inline Actor* ReadActorRecord(const fixture::Bytes& data, uint32_t version, bool reuseView = false,
                              long* consumed = nullptr) {
  UseGameFileVersion(version);
  tvkRWops* stream = tvkRWFromConstMem(data.data(), int(data.size()));
  Actor* actor = Actor::LoadActor(stream, reuseView, version);
  if (consumed) *consumed = tvkRWtell(stream);
  tvkRWclose(stream);
  return actor;
}

#endif
