// `div` and `ldiv` in a game: registered but not declared, so a game
// declares them in its global code as <stdlib.h> does and calls them as C
// does. The quotient is truncated toward zero, and a negative quotient with
// a positive remainder takes one more and gives the denominator back:
//   div(7, 2):   3 rem 1
//   div(-9, 4):  -2 rem -1   (C's)
//   ldiv(9, -4): 9 / -4 = -2 rem 1, then -1 rem 1 - (-4) = 5   (C: -2, 1)
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "game/GameControl.h"
#include "game/stVarInfo.h"
#include "tests/e2e/BoxRunningOnCreate.h"
#include "tests/e2e/PlayWrittenGame.h"
#include "tests/e2e/ScreenColours.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/harness/HeadlessGame.h"

namespace {

const char* const kDeclarations =
    "typedef struct { int quot; int rem; } div_t;\n"
    "div_t div(int numer, int denom);\n"
    "typedef struct { long quot; long rem; } ldiv_t;\n"
    "ldiv_t ldiv(long numer, long denom);\n";

const char* const kScript =
    "div_t a = div(7, 2); div_t b = div(-9, 4); ldiv_t c = ldiv(9L, -4L);\n"
    "res[0] = a.quot; res[1] = a.rem; res[2] = b.quot; res[3] = b.rem; res[4] = c.quot; res[5] = "
    "c.rem;";

fixture::GameSpec DividingGame() {
  fixture::GameSpec spec = e2e::BoxRunningOnCreate(kScript, "onCreate");
  fixture::VariableSpec results;
  results.name = "res";
  results.type = kIntegerVariable;
  results.count = 6;
  results.size = 4 * 6;
  results.group = "g";
  spec.variables = {results};
  spec.globalCodes.push_back({"library", kDeclarations, {}});
  return spec;
}

void ReadResults(int, void* context) {
  std::vector<int32_t>* cells = static_cast<std::vector<int32_t>*>(context);
  const stVarInfo* variable = TheGameControl()->variables.Find(tvkString("res"));
  if (!variable || !variable->Value()) return;
  cells->assign(variable->size / 4, 0);
  memcpy(cells->data(), variable->Value(), cells->size() * 4);
}

TEST(DivInAGame, DeclaredInTheGlobalCodeDivAndLdivReturnTheirPairs) {
  std::vector<int32_t> cells;
  harness::RunResult run = e2e::PlayGame(e2e::WriteGame(DividingGame(), "div-in-a-game"), 4, {}, {},
                                         ReadResults, &cells);
  ASSERT_TRUE(run.opened) << run.output;
  EXPECT_EQ(cells, (std::vector<int32_t>{3, 1, -2, -1, -1, 5}));
}

}  // namespace
