// Damaged game streams: cut at every byte up to the records, or with counts
// that the data cannot hold. Each is refused with a message naming the cut
// field; none is loaded as garbage.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/GameStreamTestSupport.h"

namespace {

using fixture::GameSpec;
using fixture::GameStreamLayout;

// The field the byte at position lies in.
std::string FieldAt(const GameStreamLayout& layout, size_t position) {
  std::string field = layout.fields.front();
  for (size_t i = 0; i < layout.boundaries.size(); ++i)
    if (layout.boundaries[i] <= position) field = layout.fields[i];
  return field;
}

size_t RecordsStart(const GameStreamLayout& layout, size_t size) {
  for (size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i] == "records") return layout.boundaries[i];
  return size;
}

class TruncatedGame : public GameStreamFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(TruncatedGame, EveryCutIsRefusedNamingItsField) {
  uint32_t version = GetParam();
  GameSpec game = fixture::SmallGame(version);
  game.properties.keyMap = {{SDLK_a, SDLK_b}};
  game.declarations = {"int shared;"};
  GameStreamLayout layout;
  fixture::Bytes whole = fixture::WriteGameStream(game, &layout);
  size_t end = RecordsStart(layout, whole.size());
  ASSERT_TRUE(Load(whole)) << SdlError();
  controller->ClearGame();
  DeleteAllActors();
  controller->CreateAxis();
  root = controller->axis;
  int live = Actor::LiveCount();
  for (size_t cut = 0; cut < end; ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(end));
    controller->gameStream = nullptr;  // the earlier game's stream is closed by Load
    EXPECT_FALSE(Load(fixture::Bytes(whole.begin(), whole.begin() + long(cut))));
    std::string message = SdlError();
    EXPECT_NE(message.find("damaged"), std::string::npos) << message;
    EXPECT_NE(message.find(FieldAt(layout, cut)), std::string::npos)
        << message << " / expected field: " << FieldAt(layout, cut);
    EXPECT_EQ(controller->gameStream, nullptr);
    EXPECT_EQ(Actor::LiveCount(), live);  // a refused game leaves no actors
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, TruncatedGame, ::testing::Values(8u, 14u, 20u, 48u));

// Counts read off the file are checked against the bytes left before
// anything is made for them.
TEST_F(GameStreamFixture, ImpossibleCountsAreRefusedBeforeAllocating) {
  GameSpec game = fixture::SmallGame(48);
  GameStreamLayout layout;
  fixture::Bytes whole = fixture::WriteGameStream(game, &layout);
  struct Case {
    const char* field;
    int width;  // bytes of the count
  } cases[] = {{"action index", 4}, {"path index", 4}, {"script index", 4}, {"actor table", 4},
               {"actor variable list", 2}, {"region list", 4}, {"variable list", 2}, {"timer list", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    size_t at = 0;
    for (size_t i = 0; i < layout.fields.size(); ++i)
      if (layout.fields[i] == c.field) at = layout.boundaries[i];
    ASSERT_NE(at, 0u);
    fixture::Bytes damaged = whole;
    for (int b = 0; b < c.width; ++b) damaged[at + b] = 0xFF;
    EXPECT_FALSE(Load(damaged));
    EXPECT_NE(SdlError().find(c.field), std::string::npos) << SdlError();
  }
}

}  // namespace
