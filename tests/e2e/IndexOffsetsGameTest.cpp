// Games whose action, path or script index files a record at an offset the
// data cannot hold: 2^31 - 1 (past the data), 2^31 and 2^32 - 1 (no
// position a stream can stand at). Asked for on every frame, the record is
// left out, said once by its name, and the game plays on, whatever the
// offset: never read from wherever the stream happens to stand.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "platform/tvkLog.h"
#include "tests/e2e/BoxRunningEveryFrame.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/RecordsAskedForEveryFrame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/IndexOffsetGame.h"
#include "tests/fixture/PathMoversGame.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

using e2e::BallTableAskedForEveryFrame;
using e2e::BoxRunningEveryFrame;
using e2e::ComesAndGoes;
using e2e::PathAskedForEveryFrame;
using e2e::ScriptAskedForEveryFrame;

constexpr int kFrames = 30;

struct Kind {
  const char* what;
  fixture::GameSpec (*spec)();
  const char* index;
  const char* name;
  const char* tag;
};

const Kind kKinds[] = {
    {"an action table", BallTableAskedForEveryFrame, "action index", "ball", "ACTION"},
    {"a path", PathAskedForEveryFrame, "path index", "path1", "LOAD"},
    {"a script", ScriptAskedForEveryFrame, "script index", "far", "SCRIPT"},
};

const uint32_t kOffsets[] = {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};

TEST(IndexOffsetsGame, ARecordOutsideTheDataIsLeftOutAndSaidOnceByNameAsTheGamePlaysOn) {
  int number = 0;
  for (const Kind& kind : kKinds) {
    for (uint32_t offset : kOffsets) {
      SCOPED_TRACE(std::string(kind.what) + " at " + std::to_string(offset));
      bool found = false;
      fixture::GameFileWriter game =
          fixture::MinimalGameWithIndexOffsets(kind.spec(), {{kind.index, kind.name, offset}}, &found);
      ASSERT_TRUE(found);
      std::string path = e2e::WriteGame(game, "index-offsets-" + std::to_string(number++));
      tvkLogCapture log;
      harness::RunResult run = e2e::PlayGame(path, kFrames, {kFrames});
      ASSERT_NO_FATAL_FAILURE(e2e::ExpectPlayedThrough(run, kFrames));
      std::string warnings;
      int lines = 0, naming = 0;
      const std::string quoted = std::string("\"") + kind.name + "\"";
      for (const tvkLogEntry& entry : log.Entries()) {
        if (entry.level > TVK_LOG_WARNING) continue;
        ++lines;
        naming += entry.tag == kind.tag && entry.text.find(quoted) != std::string::npos;
        warnings += entry.tag + ": " + entry.text + "\n";
      }
      EXPECT_EQ(lines, 1) << warnings;
      EXPECT_EQ(naming, 1) << warnings;
      // The box plays on where it stands: nothing moved it.
      e2e::Area box = e2e::AreaOf(run.screens[kFrames], e2e::kRed);
      EXPECT_EQ(box.xmin, 10);
      EXPECT_EQ(box.ymin, 20);
      EXPECT_EQ(box.pixels, 30 * 40);
    }
  }
}

}  // namespace
