// Loading fixture game streams into a controller with a stage and an Axis:
// the bytes stay alive as long as the controller keeps the stream.
#ifndef TVK_TESTS_GAME_GAMESTREAMTESTSUPPORT_H
#define TVK_TESTS_GAME_GAMESTREAMTESTSUPPORT_H

#include <memory>
#include <string>

#include "actors/Action.h"
#include "actors/AnimationDefinitions.h"
#include "actors/RegionLoad.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "game/PendingScriptTexts.h"
#include "tests/actors/ActorTestFixture.h"
#include "tests/fixture/GameStreamWriter.h"

class GameStreamFixture : public ActorTestFixture {
 protected:
  void SetUp() override {
    ActorTestFixture::SetUp();
    SetResourceFileVersion(0);
    SetGameFileVersion(0);
  }

  void TearDown() override {
    if (controller->InGameMode()) controller->SetGameMode(false);
    RegionLoad::DetachAll();
    RegionLoad::DeleteAll();
    CloseStream();
    controller->gameStream = nullptr;
    ActorTestFixture::TearDown();
    DeleteUnusedActions();
    AnimationDefinitions().Clear();
    ThePendingScriptTexts().Clear();
    SetGameFileVersion(0);
    SetStreamStringPrefixed(true);
    SetStringsScrambled(true);
  }

  // Event tables that old games read at once stay filed by name for the
  // whole process; no test may leave them to the next.
  static void DeleteUnusedActions() {
    for (bool again = true; again;) {
      again = false;
      GlMapIterator<tvkString, Action*, GlStringHash> it(Action::GetActionMap());
      for (it.Begin(); !it.Done(); it.Next()) {
        if (it.Value()->GetReferenceCount() != 0) continue;
        delete it.Value();  // leaves the map, may release its parent
        again = true;
        break;
      }
    }
  }

  void CloseStream() {
    if (stream) tvkRWclose(stream);
    stream = nullptr;
  }

  // Loads bytes as a plain stream placed at base 0; the stream stays open.
  bool Load(const fixture::Bytes& data, bool appending = false) {
    // The controller forgets the stream closed here, as the load-game
    // event does before another load.
    if (controller->gameStream == stream) controller->gameStream = nullptr;
    CloseStream();
    bytes = data;
    stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
    return controller->LoadGame(stream, appending, 0);
  }
  bool Load(const fixture::GameSpec& game, bool appending = false) {
    return Load(fixture::WriteGameStream(game), appending);
  }

  std::string SdlError() const { return SDL_GetError(); }

  fixture::Bytes bytes;
  tvkRWops* stream = nullptr;
};

#endif
