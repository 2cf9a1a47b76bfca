// A name longer than any the game's data or the file system can hold names
// nothing: the builtins that take one refuse it after reading that many
// characters, however long it runs on, and answer as they do for no name. A name of 64 MB then costs what a name just over the limit
// costs.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "actors/stActorVars.h"
#include "foundation/StoredString.h"
#include "platform/tvkLog.h"
#include "tests/actors/ExecutorTestFixture.h"
#include "tests/script/BuiltinCallSupport.h"

namespace {

// Longest names, from what holds them: game data stores a name with a 16-bit
// count, a clone's name adds a dot and an index of up to 11 characters
// ("-2147483648"), and a path holds PATH_MAX bytes with its terminator.
const uint32_t kLongestStoredName = 0xFFFF + 1 + 11;
const uint32_t kLongestPath = PATH_MAX - 1;
const uint32_t kHugeName = 64u << 20;

enum class Answer { kInt, kActorPointer };

// One builtin given `name` as its argument `index`, the rest as a script
// would give them.
struct NameCase {
  const char* builtin;
  int index;
  uint32_t longest;
  Answer answer;
  std::function<std::vector<val_t>(BuiltinCaller&)> arguments;
};

std::vector<NameCase> Cases() {
  auto text = [](const char* s) { return [=](BuiltinCaller& c) { return c.Text(s); }; };
  auto args = [](std::vector<std::function<val_t(BuiltinCaller&)> > makers) {
    return [=](BuiltinCaller& c) {
      std::vector<val_t> cells;
      for (auto& make : makers) cells.push_back(make(c));
      return cells;
    };
  };
  auto number = [](int32_t n) { return [=](BuiltinCaller&) { return ArgInt(n); }; };
  auto real = [](double d) { return [=](BuiltinCaller&) { return ArgDouble(d); }; };
  auto none = [](BuiltinCaller&) { return ArgNull(); };
  const uint32_t game = kLongestStoredName;
  return {
      {"ChangeAnimation", 0, game, Answer::kInt, args({text("hero"), text("stand"), number(4)})},
      {"ChangeAnimation", 1, game, Answer::kInt, args({text("hero"), text("stand"), number(4)})},
      {"DestroyActor", 0, game, Answer::kInt, args({text("hero")})},
      {"ActorCount", 0, game, Answer::kInt, args({text("hero")})},
      {"CollisionFree", 0, game, Answer::kInt, args({text("hero"), number(10), number(10)})},
      {"SendActivationEvent", 0, game, Answer::kInt, args({text("hero.0")})},
      {"CreateTimer", 1, game, Answer::kInt, args({text("hero"), text("tick"), number(100)})},
      {"PlaySound", 0, game, Answer::kInt, args({text("boom.wav"), real(1), number(0)})},
      {"PlayMusic", 0, game, Answer::kInt, args({text("tune.ogg"), real(1), number(0)})},
      {"getclone", 0, game, Answer::kActorPointer, args({text("hero.0")})},
      {"getAllActorsInCollision", 0, game, Answer::kActorPointer, args({text("hero.0"), none})},
      {"LoadGame", 0, kLongestPath, Answer::kInt, args({text("next.game")})},
      {"saveVars", 0, kLongestPath, Answer::kInt, args({text("save.dat"), text("grp")})},
      {"saveVars", 1, game, Answer::kInt, args({text("save.dat"), text("grp")})},
      {"loadVars", 0, kLongestPath, Answer::kInt, args({text("save.dat"), text("grp")})},
  };
}

double ThreadCpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class NameLengthTest : public ExecutorTestFixture {
 protected:
  void SetUp() override {
    ExecutorTestFixture::SetUp();
    controller->gameMode = 1;
    hero_ = ActorWithAction("hero");
  }
  void TearDown() override {
    controller->gameMode = 0;
    ExecutorTestFixture::TearDown();
  }

  // A name of `length` letters in script memory.
  val_t LongName(uint32_t length) {
    ptr_t area = caller.Area(length + 1);
    memset(BuiltinCaller::Native(area, length + 1), 'n', length);
    return ArgPointer(area);
  }
  val_t CallWith(const NameCase& c, const val_t& name) {
    std::vector<val_t> cells = c.arguments(caller);
    cells[size_t(c.index)] = name;
    val_t result = {};
    AsEventOf(hero_, nullptr, [&] { result = caller.Call(c.builtin, cells); });
    return result;
  }
  // The answer's meaning: an int, or whether the pointer is null or names
  // an actor's block (and which actor).
  static std::string Meaning(const NameCase& c, const val_t& result) {
    if (c.answer == Answer::kInt) return std::to_string(result.ival);
    if (result.p.p == 0) return "null";
    stActorVars* block = stActorVars::At(result.p.p);
    return block ? std::string("block of ") + block->name : "a pointer to no block";
  }
  // The least processor time of a few rounds of calls with the name.
  double LeastCallSeconds(const NameCase& c, const val_t& name) {
    double least = 1e9;
    for (int round = 0; round < 5; ++round) {
      double start = ThreadCpuSeconds();
      for (int call = 0; call < 4; ++call) CallWith(c, name);
      least = std::min(least, ThreadCpuSeconds() - start);
    }
    return least;
  }

  BuiltinCaller caller;
  Actor* hero_ = nullptr;
};

// The answer to no name at all (a null pointer) is the builtin's failure.
TEST_F(NameLengthTest, ANameLongerThanAnyThatCanBeIsRefusedAsNoName) {
  val_t huge = LongName(kHugeName);
  for (const NameCase& c : Cases()) {
    SCOPED_TRACE(std::string(c.builtin) + " argument " + std::to_string(c.index + 1));
    std::string failure = Meaning(c, CallWith(c, ArgNull()));
    tvkLogCapture log;
    EXPECT_EQ(failure, Meaning(c, CallWith(c, LongName(c.longest + 1))));
    EXPECT_TRUE(log.Contains("SCRIPT", "names nothing"));
    EXPECT_EQ(failure, Meaning(c, CallWith(c, huge)));
    // The longest name that can be is looked for (LoadGame would ask for a
    // load of it).
    if (std::string(c.builtin) == "LoadGame") continue;
    log.Clear();
    CallWith(c, LongName(c.longest));
    EXPECT_FALSE(log.Contains("SCRIPT", "names nothing"));
  }
}

// Like with like: the same builtin, refused for a name of 64 MB and for one
// just over the limit. Read whole, the 64 MB name cost at least a thousand
// times more (1.5 s and up for four calls); refused at the limit both cost
// the same, microseconds. The 0.1 s of slack stays far from both, so that
// a busy machine's stray interruptions of a sanitized call do not count.
TEST_F(NameLengthTest, AHugeNameCostsNoMoreThanOneJustOverTheLimit) {
  val_t huge = LongName(kHugeName);
  for (const NameCase& c : Cases()) {
    SCOPED_TRACE(std::string(c.builtin) + " argument " + std::to_string(c.index + 1));
    val_t justOver = LongName(c.longest + 1);
    double justOverSeconds = LeastCallSeconds(c, justOver);
    double hugeSeconds = LeastCallSeconds(c, huge);
    EXPECT_LT(hugeSeconds, 10 * justOverSeconds + 0.1)
        << "64 MB: " << hugeSeconds << " s, just over the limit: " << justOverSeconds << " s";
  }
}

}  // namespace
