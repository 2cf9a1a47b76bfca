// Plays a small fixture game (a view, a key-driven actor on a path, a wall
// it collides with) for a few frames under a fuzzed input script: keys,
// mouse buttons, motion, focus, resume and quit. The run must end (no crash,
// no hang), and once every key is released and the focus is back, no key
// may still count as held.

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "foundation/LibraryAllocators.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScratchFolder.h"
#include "game/GameControl.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/harness/HeadlessGame.h"

namespace {

constexpr int kFrames = 24;
const int kKeys[] = {'a', 'p', 'x', 27, 273, 274, 13, 32};

fixture::ActorRecordSpec Box(const std::string& name, int x, int y) {
  fixture::ActorRecordSpec box;
  box.name = name;
  box.kind = 1;
  box.width = 8;
  box.height = 8;
  box.originX = x;
  box.originY = y;
  fixture::Bytes pixels(8 * 8 * 4, 0xFF);
  box.canvasPixels = fixture::BitmapRecord(0, 8, 8, pixels, fixture::Codec::kLzo, true);
  return box;
}

const std::string& GamePath() {
  static std::string path;
  if (!path.empty()) return path;
  fixture::GameSpec spec;
  fixture::ActorRecordSpec view;
  view.name = "view";
  view.kind = 3;
  view.width = 320;
  view.height = 240;
  spec.actors = {view, Box("ship", 20, 20), Box("wall", 40, 20)};
  fixture::RegionSpec region;
  region.x = -50;
  region.y = -50;
  region.width = 420;
  region.height = 340;
  region.names = {"ship.0", "wall.0"};
  spec.regions.push_back(region);
  fixture::PathSpec line;
  line.name = "line";
  line.keys = {fixture::PathKeySpec{0, 0, 0, 0, 0, 0, 0}, fixture::PathKeySpec{40, 10, 0, 0, 0, 1, 20}};
  spec.paths.push_back(line);
  fixture::ActionTable table;
  table.name = "ship";
  table.records.push_back(fixture::ActionRecordBuilder(kActionChangePath, kEventKeyDown)
                              .Key('p')
                              .Target("Event Actor")
                              .TextAt(72, "line", 32)
                              .LE16At(104, 0)
                              .Data());
  table.records.push_back(fixture::ActionRecordBuilder(kActionPhysicalResponse, kEventCollision)
                              .Collision("wall", 0, false)
                              .Data());
  spec.actions.push_back(table);
  fixture::GameFileWriter game;
  game.Game(spec);
  // In a folder of this run's own, so that no game file is left behind.
  const std::string& folder = fuzz::ScratchFolder::Path("tvk_fuzz_played_game_");
  if (folder.empty()) return path;
  path = folder + "/game.dat";
  game.WriteTo(path);
  return path;
}

bool keysHeldAtEnd = false;

void CheckHeldKeys(int frame, void*) {
  if (frame == kFrames) keysHeldAtEnd = TheGameControl()->keysDown.numItems != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool bound = BindLibraryAllocators() >= 0;
  (void)bound;
  fuzz::Reader in{data, size};
  harness::RunOptions options;
  options.gameFile = GamePath();
  options.frames = kFrames;
  options.maxStepsPerFrame = 40;
  options.afterFrame = CheckHeldKeys;
  int frame = 0;
  std::vector<int> pressed;
  while (in.size && options.input.size() < 64) {
    frame += int(in.take(1) % 3);
    if (frame >= kFrames - 3) break;
    uint32_t kind = in.take(1) % 8;
    int a = int(in.take(1)), b = int(in.take(1));
    switch (kind) {
      case 0:
      case 1: {
        int key = kKeys[a % 8];
        options.input.push_back(harness::KeyAt(frame, kind == 0, key));
        if (kind == 0) pressed.push_back(key);
        break;
      }
      case 2: options.input.push_back(harness::ButtonAt(frame, b & 1, a, b, 1 + b % 3)); break;
      case 3: options.input.push_back(harness::MotionAt(frame, a, b)); break;
      case 4: options.input.push_back(harness::FocusAt(frame, a & 1)); break;
      case 5: options.input.push_back(harness::ResumeAt(frame)); break;
      case 6: if ((a & 15) == 0) options.input.push_back(harness::QuitAt(frame)); break;
      default: break;
    }
  }
  // The focus comes back and every key goes up before the last frames.
  options.input.push_back(harness::FocusAt(kFrames - 3, true));
  for (int key : pressed) options.input.push_back(harness::KeyAt(kFrames - 3, false, key));
  keysHeldAtEnd = false;
  harness::RunResult result = harness::RunHeadless(options);
  fuzz::check(result.opened);
  if (!result.ended && result.framesRun == kFrames) fuzz::check(!keysHeldAtEnd);
  return 0;
}
