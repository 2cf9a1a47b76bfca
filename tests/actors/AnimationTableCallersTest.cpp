// The operations that switch an actor to an animation find it in the
// actor's own table, filled from its record (and the built-in "icon" and
// "text"): the record's current animation, a tile layer's "text" and the
// way back when the layer goes, a text shown and taken away, Create Actor,
// and play and editing copies. An animation that only the sprite resource
// holds never enters the table on the way.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "actors/ActionExecutors.h"
#include "actors/ActorEdit.h"
#include "actors/AnimationDefinitions.h"
#include "actors/Text.h"
#include "sprite/KrAction.h"
#include "sprite/KrSprite.h"
#include "tests/actors/ActorRecordSupport.h"
#include "tests/actors/ActorSpriteSupport.h"
#include "tests/actors/ExecutorTestFixture.h"
#include "tests/actors/TextTestSupport.h"

namespace {

uint32_t Grey(int, int) { return 0xFF808080u; }

// "hero"'s sprite: animations "a", "b", "c" and "d", one frame each.
fixture::SpriteSpec HeroSprite() {
  fixture::SpriteSpec sprite;
  sprite.name = "hero";
  sprite.id = 1;
  const char* names[] = {"a", "b", "c", "d"};
  for (int i = 0; i < 4; ++i) {
    fixture::ActionSpec action;
    action.name = names[i];
    action.id = uint32_t(i + 1);
    action.frames = {fixture::SolidFrame(4 + 2 * i, 4, Grey)};
    sprite.actions.push_back(action);
  }
  return sprite;
}

// "hero"'s record names "a", "b" and "c" by key and shows "c"; "d" is the
// sprite's alone. With a tile layer, one tile of "a".
fixture::ActorRecordSpec HeroRecord(bool tiled) {
  fixture::ActorRecordSpec hero;
  hero.name = "hero";
  hero.animations = {fixture::KeyEntry("a"), fixture::KeyEntry("b"), fixture::KeyEntry("c")};
  hero.currentAnimation = "c";
  hero.hasTile = tiled;
  hero.tile.animationName = "a";
  hero.tile.animationNames = {"a"};
  hero.tile.tiles = {fixture::TileSpec{1, 0, 0, 10, 10}};
  return hero;
}

Text* TextOn(Actor* actor) {
  return actor->CreateText(tvkString("hi"), 0, 0, 3, 255, 255, 255, tvkString(ttest::kFontName), 32,
                           94, false, false, false, false, 0, 0, 0);
}

std::string TextOf(tvkString text) { return text.GetCharBuf(); }

struct Caller {
  const char* name;
  bool tiled;  // the record carries its tile layer
  // What the caller does to the loaded "hero"; the actor it switched.
  std::function<Actor*(Actor* hero)> run;
  // Where the table and the Parts' rules put the actor: the entry shown and
  // its animation index (-1 for the built-in entries).
  const char* shown;
  int index;
};

void PrintTo(const Caller& c, std::ostream* out) { *out << c.name; }

const Caller kCallers[] = {
    {"the_records_current_animation", false, [](Actor* hero) { return hero; }, "c", 2},
    {"a_tile_layer_shows_text", true, [](Actor* hero) { return hero; }, "text", -1},
    {"removing_the_tile_layer_shows_the_first_own_animation", true,
     [](Actor* hero) {
       hero->RemoveTile();
       return hero;
     },
     "a", 0},
    {"a_text_shown", false,
     [](Actor* hero) {
       hero->SetText(TextOn(hero));
       return hero->text ? hero : nullptr;
     },
     "text", -1},
    {"the_text_taken_away_shows_the_first_own_animation", false,
     [](Actor* hero) {
       hero->SetText(TextOn(hero));
       hero->SetText(nullptr);
       return hero;
     },
     "a", 0},
    {"create_actor_of_an_animation_of_the_record", false,
     [](Actor*) { return ExecCreateActor("hero", "b", "", "", 0, 0, 1); }, "b", 1},
    // The template has no "d" of its own: the new actor shows "text".
    {"create_actor_of_an_animation_only_the_sprite_has", false,
     [](Actor*) { return ExecCreateActor("hero", "d", "", "", 0, 0, 1); }, "text", -1},
    {"a_play_copy", false, [](Actor* hero) { return hero->CreateClone(false); }, "c", 2},
    {"an_editing_copy", false,
     [](Actor* hero) -> Actor* { return ActorEdit::CreateEditingCopy(hero); }, "c", 2},
};

class AnimationTableCallers : public ExecutorTestFixture,
                              public ::testing::WithParamInterface<Caller> {
 protected:
  void SetUp() override {
    ExecutorTestFixture::SetUp();
    ASSERT_NE(VaultSpriteRecord(stage, HeroSprite()), nullptr);
    font = ttest::HoldFont(stage);
    ASSERT_NE(font, nullptr);
    for (const char* name : {"a", "b", "c"}) {
      AnimationDefinitions().Add(
          tvkString(name),
          KrAction(tvkString(name), tvkString((std::string(name) + ".bmp").c_str()), 1, 1, 0, 0,
                   0));
    }
  }
  void TearDown() override {
    DeleteAllActors();
    ttest::ReleaseFont(font);
    AnimationDefinitions().Clear();
    ExecutorTestFixture::TearDown();
  }

  KrFontResource* font = nullptr;
};

TEST_P(AnimationTableCallers, ShowAnAnimationOfTheActorsOwnTable) {
  const Caller& c = GetParam();
  const uint32_t version = 48;
  Actor* hero = ReadActorRecord(ActorRecordBytes(HeroRecord(c.tiled), version), version);
  ASSERT_NE(hero, nullptr);
  Actor* switched = c.run(hero);
  ASSERT_NE(switched, nullptr);
  EXPECT_EQ(TextOf(switched->currentAnimation), c.shown);
  ASSERT_NE(switched->GetSprite(), nullptr);
  ASSERT_NE(switched->GetSprite()->GetAction(), nullptr);
  EXPECT_EQ(TextOf(switched->GetSprite()->GetAction()->Name()), c.shown);
  EXPECT_EQ(switched->Vars()->animindex, c.index);
  EXPECT_EQ(switched->GetAnimationCount(), 3);
  EXPECT_FALSE(switched->HasAnimation(tvkString("d")));
  EXPECT_EQ(switched->GetAnimationIndex(tvkString("d")), -1);
}

INSTANTIATE_TEST_SUITE_P(Callers, AnimationTableCallers, ::testing::ValuesIn(kCallers),
                         [](const ::testing::TestParamInfo<Caller>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
