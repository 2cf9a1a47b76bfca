// The game builtins on actors: every builtin that names an actor, on a
// running actor, on one that was destroyed and on one that never existed;
// the Actor-returning builtins and what a pointer they hand out reads once
// its actor is gone; the key, animation and game-control builtins in and
// out of game mode.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "actors/ActionExecutors.h"
#include "actors/Collisions.h"
#include "actors/stActorVars.h"
#include "game/KeyCodes.h"
#include "script/ActorVariables.h"
#include "script/BuiltinUrl.h"
#include "script/CreatedActorObserverHooks.h"
#include "script/ScriptEngine.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrSpriteResource.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "sprite/KrImage.h"
#include "tests/actors/ActorSpriteSupport.h"
#include "tests/actors/ExecutorTestFixture.h"
#include "tests/script/BuiltinCallSupport.h"

namespace {

// kForward is passed as the animation direction argument. kEventKeyDown is passed as the event
// argument and is also the event-mask bit that the effect checks test.
constexpr int kForward = 4;
constexpr int kEventKeyDown = 256;

class GameBuiltinsActorTest : public ExecutorTestFixture {
 protected:
  void SetUp() override {
    ExecutorTestFixture::SetUp();
    // Game mode is on in every test here, because outside it the action builtins do nothing; one
    // test turns it off on purpose.
    controller->gameMode = 1;
    CreatedActorObserverHooks hooks = {};
    // Every actor that a builtin hands to a script is recorded in Noted. This lets a test count
    // which actors were listed and which were not.
    hooks.actorListed = [](Actor* actor) { Noted().push_back(actor); };
    bridgeHooks_ = new ScopedCreatedActorObserverHooks(hooks);
    // Noted is cleared after the hooks are installed, because the static vector outlives each
    // test.
    Noted().clear();
  }
  void TearDown() override {
    delete bridgeHooks_;
    controller->gameMode = 0;
    ExecutorTestFixture::TearDown();
  }
  // As a script run binds them: a collide actor's block is the run's
  // collide block.
  void AsEventOf(Actor* eventActor, Actor* collideActor, const std::function<void()>& body) {
    // The collide block is set only when a collide actor is given, and the earlier block is
    // restored after the body runs. With no collide actor, the current collide block is left as it
    // was.
    script_addr_t saved = CurrentCollideBlock();
    if (collideActor) SetCurrentCollideBlock(collideActor->VarsAddress());
    ExecutorTestFixture::AsEventOf(eventActor, collideActor, body);
    SetCurrentCollideBlock(saved);
  }
  static std::vector<Actor*>& Noted() {
    static std::vector<Actor*> noted;
    return noted;
  }

  // The block a returned Actor pointer covers, when it covers one.
  static stActorVars* BlockOf(const ptr_t& pointer) {
    // Null is returned unless the pointer starts at its area's start and spans exactly one actor
    // block. With 496-byte blocks, this means p == sp and ep - p == 496.
    if (pointer.p == 0 || pointer.sp != pointer.p ||
        pointer.ep - pointer.p != uint32_t(stActorVars::BlockSize()))
      return nullptr;
    return stActorVars::At(pointer.p);
  }
  static bool IsInvalidActorBlock(const ptr_t& pointer) {
    stActorVars* block = BlockOf(pointer);
    // A block reads as the invalid actor when both its name is "invalid actor" and its cloneindex
    // is -1.
    return block && std::string(block->name) == "invalid actor" && block->cloneindex == -1;
  }

  // The caller member outlives TearDown, so its texts and areas are freed only after the fixture
  // has torn down.
  BuiltinCaller caller;
  ScopedCreatedActorObserverHooks* bridgeHooks_ = nullptr;
};

// One builtin that names its actor in its first argument (or, for
// SendActivationEvent, by clone name), with what it must do to a running
// actor of that name.
struct ActorCase {
  const char* builtin;
  // The arguments are built from the caller on every use, because each Text call allocates a fresh
  // area.
  std::function<std::vector<val_t>(BuiltinCaller&, const std::string& name)> arguments;
  // When effectSeen is set, it checks the actor named in the call for the change the builtin
  // should make.
  std::function<bool(Actor*)> effectSeen;  // null: the result alone tells
};

// The holder is passed by address so that the ChangeParent check reads *parent when it runs, not
// when the lambdas are made.
std::vector<ActorCase> ActorCases(Actor** parent) {
  auto text = [](BuiltinCaller& c, const std::string& s) { return c.Text(s); };
  return {
      {"ChangeTransparency",
       [=](BuiltinCaller& c, const std::string& n) {
         return std::vector<val_t>{text(c, n), ArgDouble(0.5)};
       },
       [](Actor* a) { return std::abs(a->GetTransparency() - 0.5) < 0.01; }},
      {"CollisionState",
       [=](BuiltinCaller& c, const std::string& n) {
         return std::vector<val_t>{text(c, n), ArgInt(0)};
       },
       [](Actor* a) { return a->collisionEnabled == 0; }},
      {"VisibilityState",
       [=](BuiltinCaller& c, const std::string& n) {
         return std::vector<val_t>{text(c, n), ArgInt(0)};
       },
       [](Actor* a) { return !a->IsImageVisible(); }},
      {"EventDisable",
       [=](BuiltinCaller& c, const std::string& n) {
         return std::vector<val_t>{text(c, n), ArgInt(kEventKeyDown)};
       },
       [](Actor* a) { return (a->GetEventMask() & kEventKeyDown) == 0; }},
      {"EventEnable",
       [=](BuiltinCaller& c, const std::string& n) {
         return std::vector<val_t>{text(c, n), ArgInt(kEventKeyDown)};
       },
       [](Actor* a) { return (a->GetEventMask() & kEventKeyDown) != 0; }},
      {"DestroyActor",
       [=](BuiltinCaller& c, const std::string& n) { return std::vector<val_t>{text(c, n)}; },
       [](Actor* a) { return a->IsDestroyRequested(); }},
      {"ChangeParent",
       [=](BuiltinCaller& c, const std::string& n) {
         // The second text names the new parent. The effect check expects the parent to be the
         // actor that *parent points to.
         return std::vector<val_t>{text(c, n), text(c, "holder")};
       },
       [=](Actor* a) { return a->GetParent() == *parent; }},
      {"MoveTo",
       [=](BuiltinCaller& c, const std::string& n) {
         // The target is x 100 and y 50 at speed 5, and the last text is empty. The effect check
         // expects the actor to be moving toward exactly that point.
         return std::vector<val_t>{text(c, n), ArgDouble(100), ArgDouble(50), ArgDouble(5),
                                   text(c, "")};
       },
       [](Actor* a) { return a->moving && a->targetX == 100 && a->targetY == 50; }},
      {"ChangeAnimationDirection",
       [=](BuiltinCaller& c, const std::string& n) {
         return std::vector<val_t>{text(c, n), ArgInt(kForward)};
       },
       nullptr},
      {"ChangeZDepth",
       [=](BuiltinCaller& c, const std::string& n) {
         return std::vector<val_t>{text(c, n), ArgDouble(0.25)};
       },
       nullptr},
      {"FollowMouse",
       [=](BuiltinCaller& c, const std::string& n) {
         return std::vector<val_t>{text(c, n), ArgInt(1)};
       },
       nullptr},
      {"CreateTimer",
       [=](BuiltinCaller& c, const std::string& n) {
         return std::vector<val_t>{text(c, n), text(c, "tick"), ArgInt(100)};
       },
       nullptr},
      {"ToAnteriorPosition",
       [=](BuiltinCaller& c, const std::string& n) { return std::vector<val_t>{text(c, n)}; },
       nullptr},
      {"ActorCount",
       [=](BuiltinCaller& c, const std::string& n) { return std::vector<val_t>{text(c, n)}; },
       nullptr},
      {"ChangeAnimation",
       [=](BuiltinCaller& c, const std::string& n) {
         return std::vector<val_t>{text(c, n), text(c, "walk"), ArgInt(kForward)};
       },
       nullptr},
      {"ChangePath",
       [=](BuiltinCaller& c, const std::string& n) {
         return std::vector<val_t>{text(c, n), text(c, "nowhere"), ArgInt(0)};
       },
       nullptr},
      {"ChangeCursor",
       [=](BuiltinCaller& c, const std::string& n) {
         return std::vector<val_t>{text(c, n), text(c, "pointer"), ArgInt(1), ArgInt(1), ArgInt(0),
                                   ArgInt(0)};
       },
       nullptr},
      {"SendActivationEvent",
       [=](BuiltinCaller& c, const std::string& n) {
         // This builtin names its actor by clone name, so "hero" becomes "hero.0".
         return std::vector<val_t>{text(c, n + ".0")};
       },
       nullptr},
  };
}

TEST_F(GameBuiltinsActorTest, EveryActorBuiltinOnARunningADestroyedAndAMissingActor) {
  Actor* holder = ActorWithAction("holder");
  for (const ActorCase& c : ActorCases(&holder)) {
    SCOPED_TRACE(c.builtin);
    // A fresh hero is made for each case, because some builtins, such as DestroyActor, change the
    // actor for good.
    Actor* hero = ActorWithAction("hero");
    std::string heroName = "hero";
    int result = 0;
    // The arguments are built inside the event, so each call gets its own texts.
    AsEventOf(holder, nullptr, [&] { result = caller.Int(c.builtin, c.arguments(caller, heroName)); });
    EXPECT_EQ(1, result);
    if (c.effectSeen) {
      EXPECT_TRUE(c.effectSeen(hero));
    }
    // The hero is moved back under the root before it is deleted, so the holder does not keep a
    // child that is being removed.
    if (hero->GetParent() == holder) hero->SetParent(root);
    delete hero;

    // The name's last actor is gone: nothing is found, nothing happens.
    AsEventOf(holder, nullptr, [&] { result = caller.Int(c.builtin, c.arguments(caller, heroName)); });
    EXPECT_EQ(0, result);
    AsEventOf(holder, nullptr, [&] { result = caller.Int(c.builtin, c.arguments(caller, "nobody")); });
    EXPECT_EQ(0, result);
    // A null name reaches the executor as null.
    std::vector<val_t> nullName = c.arguments(caller, heroName);
    nullName[0] = ArgNull();
    AsEventOf(holder, nullptr, [&] { result = caller.Int(c.builtin, nullName); });
    EXPECT_EQ(0, result);
  }
}

TEST_F(GameBuiltinsActorTest, OutsideGameModeTheActionBuiltinsAnswerZeroAndChangeNothing) {
  Actor* hero = ActorWithAction("hero");
  controller->gameMode = 0;
  for (const ActorCase& c : ActorCases(&hero)) {
    // EventEnable is skipped because its effect, the bit being set, already holds on a fresh
    // actor, so the "not seen" check would fail.
    if (std::string(c.builtin) == "EventEnable") continue;  // already enabled
    EXPECT_EQ(0, caller.Int(c.builtin, c.arguments(caller, "hero"))) << c.builtin;
    if (c.effectSeen) {
      EXPECT_FALSE(c.effectSeen(hero)) << c.builtin;
    }
  }
  EXPECT_EQ(-1, caller.Int("getAnimIndex", {caller.Text("stand")}));
  EXPECT_EQ(0, caller.Int("ChangeAnimation", {caller.Text("hero"), caller.Text("stand"),
                                              ArgInt(kForward)}));
  // Outside game mode, these pointer-returning builtins answer a null pointer rather than an empty
  // area.
  EXPECT_EQ(0u, caller.Pointer("getclone", {caller.Text("hero")}).p);
  EXPECT_EQ(0u, caller.Pointer("GetKeyState", {}).p);
  EXPECT_EQ(0u, caller.Pointer("getKeyText", {ArgInt(97)}).p);
  // Pausing works in and out of game mode.
  caller.Int("PauseGameOn", {});
  EXPECT_TRUE(controller->paused);
  caller.Int("PauseGameOff", {});
  EXPECT_FALSE(controller->paused);
}

TEST_F(GameBuiltinsActorTest, GetCloneHandsOutTheActorsFilledBlockAndListsTheActor) {
  Actor* hero = ActorWithAction("hero");
  // The position 12, 34 set here is read back below as the block's x and y, which shows the block
  // is filled when it is handed out.
  hero->SetPosition(12, 34, false);
  Actor* other = ActorWithAction("other");
  ptr_t pointer = {};
  AsEventOf(other, nullptr, [&] { pointer = caller.Pointer("getclone", {caller.Text("hero")}); });
  ASSERT_EQ(hero->VarsAddress(), pointer.p);
  stActorVars* block = BlockOf(pointer);
  ASSERT_TRUE(block);
  EXPECT_STREQ("hero", block->name);
  EXPECT_EQ(12, block->x);
  EXPECT_EQ(34, block->y);
  ASSERT_EQ(1u, Noted().size());
  // The actor was listed exactly once, through the hook installed in SetUp.
  EXPECT_EQ(hero, Noted()[0]);
  // By clone name too.
  AsEventOf(other, nullptr, [&] { pointer = caller.Pointer("getclone", {caller.Text("hero.0")}); });
  EXPECT_EQ(hero->VarsAddress(), pointer.p);
}

TEST_F(GameBuiltinsActorTest, WithoutAnActorTheActorBuiltinsAnswerTheInvalidActorBlock) {
  Actor* hero = ActorWithAction("hero");
  Actor* gone = ActorWithAction("gone");
  delete gone;
  // The three special names are resolved to no actor here, even though hero is the event actor.
  // Each of them answers the invalid block, just like the deleted actor and the unknown name.
  for (const char* name : {"gone", "nobody", "Event Actor", "Collide Actor", "Parent Actor"}) {
    ptr_t pointer = {};
    AsEventOf(hero, nullptr, [&] { pointer = caller.Pointer("getclone", {caller.Text(name)}); });
    EXPECT_TRUE(IsInvalidActorBlock(pointer)) << name;
  }
  ptr_t pointer = {};
  AsEventOf(hero, nullptr, [&] { pointer = caller.Pointer("getclone", {ArgNull()}); });
  EXPECT_TRUE(IsInvalidActorBlock(pointer));
  AsEventOf(hero, nullptr, [&] {
    pointer = caller.Pointer("CreateActor", {caller.Text("nobody"), caller.Text("stand"),
                                             caller.Text(""), caller.Text(""), ArgInt(0), ArgInt(0),
                                             ArgInt(1)});
  });
  EXPECT_TRUE(IsInvalidActorBlock(pointer));
  // Far outside every image.
  AsEventOf(hero, nullptr, [&] { pointer = caller.Pointer("getactor", {ArgInt(-5000), ArgInt(-5000)}); });
  EXPECT_TRUE(IsInvalidActorBlock(pointer));
  // No invalid-block answer lists an actor.
  EXPECT_TRUE(Noted().empty());
}

TEST_F(GameBuiltinsActorTest, APointerThatOutlivesItsActorReadsAsTheInvalidActor) {
  Actor* hero = ActorWithAction("hero");
  Actor* keeper = ActorWithAction("keeper");
  ptr_t pointer = {};
  AsEventOf(keeper, nullptr, [&] { pointer = caller.Pointer("getclone", {caller.Text("hero")}); });
  ASSERT_EQ(hero->VarsAddress(), pointer.p);
  // Keeper's previous block is taken while keeper is still alive, to check below that a block
  // never handed out is freed.
  script_addr_t neverHandedOut = keeper->PreviousVarsAddress();
  int retiredBefore = stActorVars::RetiredBlockCount();
  delete hero;
  // The block is still the script's memory, and reads as no actor.
  EXPECT_TRUE(script_memory().is_block(pointer.p));
  EXPECT_TRUE(IsInvalidActorBlock(pointer));
  EXPECT_EQ(0, BlockOf(pointer)->x);
  EXPECT_EQ(retiredBefore + 1, stActorVars::RetiredBlockCount());
  // Blocks no script was given are freed as before.
  delete keeper;
  // Deleting keeper frees its block, because no script was given it. The retired count does not
  // change.
  EXPECT_FALSE(script_memory().is_block(neverHandedOut));
  EXPECT_EQ(retiredBefore + 1, stActorVars::RetiredBlockCount());
  // Once the game is cleared no script can hold it any more.
  stActorVars::ReleaseRetiredBlocks();
  EXPECT_FALSE(script_memory().is_block(pointer.p));
  EXPECT_EQ(0, stActorVars::RetiredBlockCount());
}

// Actors made and destroyed all along, each handed to a script: the blocks
// kept as invalid actors stop growing once they fill their bound, the
// newest still reading as the invalid actor.
TEST_F(GameBuiltinsActorTest, RetiredBlocksAreBoundedTheOldestFreedFirst) {
  // Earlier retired blocks are released first, so the count starts from zero.
  stActorVars::ReleaseRetiredBlocks();
  ASSERT_EQ(496, stActorVars::BlockSize());
  Actor* keeper = ActorWithAction("keeper");
  // Blocks of 496 bytes (a multiple of 16: no rounding) within 1 MiB.
  const int kept = (1 << 20) / 496;
  std::vector<ptr_t> pointers;
  uint64_t inUseWhenFull = 0;
  // Only one text is made, because a new text per call would allocate script memory and break the
  // bytes_in_use comparison below.
  val_t heroName = caller.Text("hero");  // one text for every call
  for (int i = 0; i < 2 * kept; ++i) {
    Actor* hero = ActorWithAction("hero");
    ptr_t pointer = {};
    AsEventOf(keeper, nullptr, [&] { pointer = caller.Pointer("getclone", {heroName}); });
    ASSERT_EQ(hero->VarsAddress(), pointer.p);
    pointers.push_back(pointer);
    delete hero;
    // After the first 2114 retirements the bound is full, and the bytes in use are recorded at
    // that point.
    if (i + 1 == kept) {
      EXPECT_EQ(kept, stActorVars::RetiredBlockCount());
      inUseWhenFull = script_memory().bytes_in_use();
    }
  }
  EXPECT_EQ(kept, stActorVars::RetiredBlockCount());
  // After 4228 retirements both the count and the bytes in use are unchanged. Each retirement past
  // the bound must therefore have freed an older block.
  EXPECT_EQ(inUseWhenFull, script_memory().bytes_in_use());
  // Only the newest 2114 pointers are checked, because the older ones point at blocks that have
  // already been freed.
  for (size_t i = pointers.size() - size_t(kept); i < pointers.size(); ++i)
    ASSERT_TRUE(IsInvalidActorBlock(pointers[i])) << i;
  delete keeper;
  stActorVars::ReleaseRetiredBlocks();
}

TEST_F(GameBuiltinsActorTest, AHandedOutBlockThatGrowsMovesAndLeavesAnInvalidActorBehind) {
  Actor* hero = ActorWithAction("hero");
  Actor* keeper = ActorWithAction("keeper");
  ptr_t pointer = {};
  AsEventOf(keeper, nullptr, [&] { pointer = caller.Pointer("getclone", {caller.Text("hero")}); });
  ASSERT_EQ(hero->VarsAddress(), pointer.p);
  int size = stActorVars::BlockSize();
  // Growing the blocks moves the hero to a new address. The old, handed-out block stays allocated
  // and reads as the invalid actor, while the hero's new block keeps its name.
  ASSERT_TRUE(hero->ResizeVariableBlocks(size + 64));
  EXPECT_NE(pointer.p, hero->VarsAddress());
  EXPECT_STREQ("hero", hero->Vars()->name);
  EXPECT_TRUE(script_memory().is_block(pointer.p));
  EXPECT_STREQ("invalid actor", stActorVars::At(pointer.p)->name);
  // The hero's blocks and the shared size are set back, and the retired blocks are released, so
  // later tests see 496-byte blocks.
  ASSERT_TRUE(hero->ResizeVariableBlocks(size));
  stActorVars::SetBlockSize(size);
  stActorVars::ReleaseRetiredBlocks();
}

TEST_F(GameBuiltinsActorTest, CreateActorAnswersTheNewActorsBlock) {
  Actor* templateActor = Make("bullet");
  // The template is marked as loaded, given its action and indexed as inactive, which is what lets
  // CreateActor find "bullet" by name.
  templateActor->loadedActor = 1;
  templateActor->GetAction(true);
  controller->IndexInactiveActor(templateActor);
  Actor* gun = ActorWithAction("gun");
  gun->SetPosition(40, 30, false);
  ptr_t pointer = {};
  AsEventOf(gun, nullptr, [&] {
    pointer = caller.Pointer("CreateActor", {caller.Text("bullet"), caller.Text("stand"),
                                             caller.Text(""), caller.Text(""), ArgInt(5),
                                             ArgInt(6), ArgInt(1)});
  });
  stActorVars* block = BlockOf(pointer);
  ASSERT_TRUE(block);
  EXPECT_STREQ("bullet", block->name);
  // The new block holds the given 5 and 6, not the gun's position of 40, 30.
  EXPECT_EQ(5, block->x);
  EXPECT_EQ(6, block->y);
  ASSERT_EQ(1u, Noted().size());
  EXPECT_EQ(Noted()[0]->VarsAddress(), pointer.p);
  // The listed actor is the one whose block was answered, and it is already running.
  EXPECT_TRUE(Noted()[0]->IsRunning());
}

TEST_F(GameBuiltinsActorTest, GetActorFindsTheFrontMostActorAtAPoint) {
  Actor* back = ActorWithAction("back");
  back->SetPosition(100, 100, false);
  Actor* front = ActorWithAction("front");
  front->SetPosition(100, 100, false);
  // Both actors stand at 100, 100. Front gets the larger depth, and Recompute makes the tree
  // reflect the new depths before the lookup.
  front->GetImage()->SetDepth(10);
  back->GetImage()->SetDepth(1);
  tree->Recompute();
  ptr_t pointer = {};
  // The point 105, 103 lies inside both images, so the front-most actor must win.
  AsEventOf(back, nullptr, [&] { pointer = caller.Pointer("getactor", {ArgInt(105), ArgInt(103)}); });
  EXPECT_EQ(front->VarsAddress(), pointer.p);
}

TEST_F(GameBuiltinsActorTest, CollidingActorsComeAsCopiesAndTheCountIsWritten) {
  // 20 x 20 squares: the rock and the ghost overlap the hero, the far one
  // does not; the ghost takes no part in collisions.
  auto square = [&](const char* name, double x, double y) {
    Actor* actor = ActorWithAction(name);
    actor->SetImageSize(20, 20);
    actor->SetPosition(x, y, false);
    return actor;
  };
  // With 20 by 20 squares, the hero covers 50 to 70 on x, so rock at 55, 52 overlaps it. The ghost
  // overlaps too, but has collisions disabled.
  Actor* hero = square("hero", 50, 50);
  Actor* touching = square("rock", 55, 52);
  Actor* ghost = square("ghost", 52, 50);
  ghost->collisionEnabled = 0;
  Actor* far = square("far", 200, 200);
  tree->Recompute();
  ptr_t count = caller.Area(4);
  ptr_t pointer = {};
  AsEventOf(hero, nullptr, [&] {
    pointer = caller.Pointer("getAllActorsInCollision", {caller.Text("Event Actor"), ArgPointer(count)});
  });
  int32_t n = -1;
  memcpy(&n, BuiltinCaller::Native(count, 4), 4);
  // The count written through the area is 1, so the ghost is not counted.
  ASSERT_EQ(1, n);
  ASSERT_NE(0u, pointer.p);
  EXPECT_EQ(uint32_t(stActorVars::BlockSize()), pointer.ep - pointer.sp);
  // The result spans one block but sits at another address than the rock's own block, so it is a
  // copy that carries the rock's name.
  EXPECT_NE(touching->VarsAddress(), pointer.p);  // a copy
  EXPECT_STREQ("rock", stActorVars::At(pointer.p)->name);

  // Nothing touches the far actor; a plain actor name names nothing.
  n = -1;
  // -1 is written back first, so that reading 0 afterwards shows the builtin wrote the count
  // itself.
  memcpy(BuiltinCaller::Native(count, 4), &n, 4);
  AsEventOf(far, nullptr, [&] {
    pointer = caller.Pointer("getAllActorsInCollision", {caller.Text("Event Actor"), ArgPointer(count)});
  });
  memcpy(&n, BuiltinCaller::Native(count, 4), 4);
  EXPECT_EQ(0, n);
  EXPECT_EQ(0u, pointer.p);
  AsEventOf(hero, nullptr, [&] {
    // The plain actor name gives a null pointer. Only the clone name "rock.0" finds the rock, and
    // its colliding actor is the hero.
    pointer = caller.Pointer("getAllActorsInCollision", {caller.Text("rock"), ArgPointer(count)});
  });
  EXPECT_EQ(0u, pointer.p);
  AsEventOf(hero, nullptr, [&] {
    pointer = caller.Pointer("getAllActorsInCollision", {caller.Text("rock.0"), ArgPointer(count)});
  });
  memcpy(&n, BuiltinCaller::Native(count, 4), 4);
  EXPECT_EQ(1, n);
  EXPECT_STREQ("hero", stActorVars::At(pointer.p)->name);
}

TEST_F(GameBuiltinsActorTest, MoveToOnTheCollideActorSharesTheVelocitiesWithItsBlock) {
  Actor* hero = ActorWithAction("hero");
  Actor* rock = ActorWithAction("rock");
  hero->Vars()->xvelocity = 3;
  hero->Vars()->yvelocity = -4;
  rock->Vars()->xvelocity = 0;
  rock->Vars()->yvelocity = 0;
  // The rock is bound as the collide actor, so "Collide Actor" names it. After MoveTo, its block
  // holds the hero's velocities of 3 and -4.
  AsEventOf(hero, rock, [&] {
    caller.Int("MoveTo", {caller.Text("Collide Actor"), ArgDouble(10), ArgDouble(10), ArgDouble(1),
                          caller.Text("")});
  });
  EXPECT_EQ(3, rock->Vars()->xvelocity);
  EXPECT_EQ(-4, rock->Vars()->yvelocity);
}

TEST_F(GameBuiltinsActorTest, AnimationNamesAndIndexesOfTheEventActor) {
  Actor* hero = ActorWithAction("hero");
  ptr_t pointer = {};
  int index = 0;
  AsEventOf(hero, nullptr, [&] {
    // An out-of-range index answers an empty name rather than a null pointer, and an unknown
    // animation name answers -1.
    pointer = caller.Pointer("getAnimName", {ArgInt(-1)});
    index = caller.Int("getAnimIndex", {caller.Text("nothing-like-it")});
  });
  EXPECT_EQ("", BuiltinCaller::TextAt(pointer));
  EXPECT_EQ(-1, index);
  // Without an event actor: an empty name and -1.
  pointer = caller.Pointer("getAnimName", {ArgInt(0)});
  EXPECT_EQ("", BuiltinCaller::TextAt(pointer));
  EXPECT_EQ(-1, caller.Int("getAnimIndex", {caller.Text("stand")}));
}

TEST_F(GameBuiltinsActorTest, KeyNamesAreUpperCaseAndNegativeKeysNameKeyZero) {
  ptr_t pointer = caller.Pointer("getKeyText", {ArgInt(97)});
  std::string expected = tvkGetKeyName(97);
  for (char& c : expected) c = char(toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(expected, BuiltinCaller::TextAt(pointer));
  // The answered area is exactly the name plus its terminator.
  EXPECT_EQ(pointer.ep, pointer.p + expected.size() + 1);
  // A negative key code answers the name of key 0.
  pointer = caller.Pointer("getKeyText", {ArgInt(-5)});
  std::string zero = tvkGetKeyName(0);
  for (char& c : zero) c = char(toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(zero, BuiltinCaller::TextAt(pointer));
}

TEST_F(GameBuiltinsActorTest, KeyStateIsACopyOfFourHundredAndFortyBytes) {
  int count = 0;
  uint8_t* state = tvkGetKeyState(&count);
  // The engine's key state has 439 entries, while the copy handed out spans 440 bytes, the last
  // one 0.
  ASSERT_EQ(439, count);
  // The key is set before the call and cleared after it, so a 1 in the copy shows the state was
  // copied at the moment of the call.
  state[97] = 1;
  ptr_t pointer = caller.Pointer("GetKeyState", {});
  state[97] = 0;
  ASSERT_EQ(440u, pointer.ep - pointer.sp);
  const unsigned char* copy = BuiltinCaller::Native(pointer, 440);
  EXPECT_EQ(1, copy[97]);
  EXPECT_EQ(0, copy[439]);
  EXPECT_EQ(0, copy[98]);
}

TEST_F(GameBuiltinsActorTest, RemapKeyReachesTheScriptKeyMapOnlyForKeyCodes) {
  caller.Int("remapKey", {ArgInt(97), ArgInt(98)});
  EXPECT_EQ(static_cast<SDLKey>(98), controller->MapScriptKey(static_cast<SDLKey>(97)));
  // The key codes -3 and 100000 are both ignored, so the mapping of 97 to 98 set above still
  // holds.
  caller.Int("remapKey", {ArgInt(-3), ArgInt(98)});
  caller.Int("remapKey", {ArgInt(97), ArgInt(100000)});
  EXPECT_EQ(static_cast<SDLKey>(98), controller->MapScriptKey(static_cast<SDLKey>(97)));
  // getLastKey answers the controller's last key as it stands.
  controller->lastKey = 275;
  EXPECT_EQ(275, caller.Int("getLastKey", {}));
}

TEST_F(GameBuiltinsActorTest, OwnerAndHardwareIdAreEmptyTextsAndTimeIsTheLocalTime) {
  for (const char* name : {"getOwner", "getHardwareID"}) {
    ptr_t pointer = caller.Pointer(name, {});
    EXPECT_EQ("", BuiltinCaller::TextAt(pointer)) << name;
  }
  time_t before = time(nullptr);
  ptr_t pointer = caller.Pointer("getTime", {});
  time_t after = time(nullptr);
  // getTime answers 36 bytes, that is nine 32-bit fields.
  ASSERT_EQ(36u, pointer.ep - pointer.sp);
  int32_t fields[9];
  memcpy(fields, BuiltinCaller::Native(pointer, 36), 36);
  // The ninth field is the time in seconds, which must fall between the readings taken before and
  // after the call.
  uint32_t secUtc = uint32_t(fields[8]);
  EXPECT_GE(secUtc, uint32_t(before));
  EXPECT_LE(secUtc, uint32_t(after));
  time_t at = time_t(secUtc);
  struct tm local = {};
  localtime_r(&at, &local);
  EXPECT_EQ(local.tm_sec, fields[0]);
  EXPECT_EQ(local.tm_min, fields[1]);
  EXPECT_EQ(local.tm_hour, fields[2]);
  EXPECT_EQ(local.tm_mday, fields[3]);
  // The month is counted from 1 and the year in full: tm_mon + 1 and tm_year + 1900.
  EXPECT_EQ(local.tm_mon + 1, fields[4]);
  EXPECT_EQ(local.tm_year + 1900, fields[5]);
  EXPECT_EQ(local.tm_wday, fields[6]);
  EXPECT_EQ(local.tm_yday, fields[7]);
}

}  // namespace

namespace {

TEST_F(GameBuiltinsActorTest, TheEnginesInvalidActorBlockKeepsReadingSoAfterItMoves) {
  // The engine is initialised so that it has its own invalid-actor block. getclone of an unknown
  // name answers exactly that block.
  InitScriptEngine();
  Actor* hero = ActorWithAction("hero");
  ptr_t pointer = {};
  AsEventOf(hero, nullptr, [&] { pointer = caller.Pointer("getclone", {caller.Text("nobody")}); });
  ASSERT_EQ(InvalidActorBlock(), pointer.p);
  // A script writes through it; the next look-up still says invalid actor
  // by cloneindex, and the game's block size grows.
  stActorVars::At(pointer.p)->x = 99;
  ResizeSharedActorBlocks(stActorVars::kBuiltInSize + 64);
  EXPECT_NE(InvalidActorBlock(), pointer.p);
  EXPECT_TRUE(script_memory().is_block(pointer.p));
  EXPECT_STREQ("invalid actor", stActorVars::At(pointer.p)->name);
  EXPECT_EQ(-1, stActorVars::At(pointer.p)->cloneindex);
  EXPECT_EQ(0, stActorVars::At(pointer.p)->x);
  // The built-in size is restored and the retired blocks are released for the tests that follow.
  ResizeSharedActorBlocks(stActorVars::kBuiltInSize);
  stActorVars::ReleaseRetiredBlocks();
}

}  // namespace

namespace {

// The canvas builtins draw on the event actor when it is a canvas; without
// an event actor, or on another kind of actor, they draw nothing anywhere.
TEST_F(GameBuiltinsActorTest, CanvasBuiltinsDrawOnlyOnACanvasEventActor) {
  // The board is a 20 by 20 canvas actor and is activated before drawing. The plain actor is a
  // non-canvas event actor for comparison.
  Actor* board = Make("board", kActorCanvas, nullptr, -1, false, 20, 20);
  board->Activate();
  Actor* plain = ActorWithAction("plain");
  KrCanvasResource* canvas = board->GetCanvasResource();
  ASSERT_TRUE(canvas);
  auto pixel = [&](int x, int y) { return canvas->Bitmap().Pixels()[y * canvas->Width() + x].ToU32(); };
  uint32_t blank = pixel(5, 5);
  // The pen is set to red, pixel 5, 5 is drawn, and a line runs from 0, 10 to 9, 10, so pixel 4,
  // 10 lies on it.
  auto draw = [&] {
    caller.Int("setpen", {ArgInt(255), ArgInt(0), ArgInt(0), ArgDouble(0), ArgInt(1)});
    caller.Int("putpixel", {ArgInt(5), ArgInt(5)});
    caller.Int("moveto", {ArgInt(0), ArgInt(10)});
    caller.Int("lineto", {ArgInt(9), ArgInt(10)});
  };
  draw();  // no event actor
  AsEventOf(plain, nullptr, draw);
  EXPECT_EQ(blank, pixel(5, 5));
  EXPECT_EQ(blank, pixel(4, 10));
  AsEventOf(board, nullptr, draw);
  // Only with the canvas as event actor do both pixels turn red.
  EXPECT_EQ(0xFFFF0000u, pixel(5, 5));
  EXPECT_EQ(0xFFFF0000u, pixel(4, 10));
  // erase fills the whole canvas with the given colour, here blue, so even the far corner 19, 19
  // changes.
  AsEventOf(board, nullptr, [&] { caller.Int("erase", {ArgInt(0), ArgInt(0), ArgInt(255), ArgDouble(0)}); });
  EXPECT_EQ(0xFF0000FFu, pixel(5, 5));
  EXPECT_EQ(0xFF0000FFu, pixel(19, 19));
}

TEST_F(GameBuiltinsActorTest, ScreenAndActorPointsConvertOnlyWithAnEventActor) {
  Actor* hero = ActorWithAction("hero");
  hero->SetPosition(30, 40, false);
  tree->Recompute();
  ptr_t x = caller.Area(4), y = caller.Area(4);
  auto set = [&](int32_t vx, int32_t vy) {
    memcpy(BuiltinCaller::Native(x, 4), &vx, 4);
    memcpy(BuiltinCaller::Native(y, 4), &vy, 4);
  };
  auto get = [&](int32_t* vx, int32_t* vy) {
    memcpy(vx, BuiltinCaller::Native(x, 4), 4);
    memcpy(vy, BuiltinCaller::Native(y, 4), 4);
  };
  set(100, 100);
  // With no event actor, the values are left at 100, 100.
  caller.Int("screen_to_actor", {ArgPointer(x), ArgPointer(y)});  // no event actor
  int32_t vx, vy;
  get(&vx, &vy);
  EXPECT_EQ(100, vx);
  EXPECT_EQ(100, vy);
  // There and back again through the actor's coordinates.
  AsEventOf(hero, nullptr, [&] { caller.Int("screen_to_actor", {ArgPointer(x), ArgPointer(y)}); });
  get(&vx, &vy);
  // Converting into the actor's coordinates and back again must return exactly the starting point.
  EXPECT_FALSE(vx == 100 && vy == 100);
  AsEventOf(hero, nullptr, [&] { caller.Int("actor_to_screen", {ArgPointer(x), ArgPointer(y)}); });
  get(&vx, &vy);
  EXPECT_EQ(100, vx);
  EXPECT_EQ(100, vy);
}

}  // namespace

namespace {

// Every pixel is the same solid green, whatever the coordinates.
uint32_t Green(int, int) { return 0xFF00FF00u; }

// A sprite resource of the name with one solid frame per action.
void VaultSpriteWithActions(KrStage* stage, const char* name,
                            const std::vector<std::string>& actions) {
  fixture::SpriteSpec spec;
  spec.name = name;
  spec.id = 1;
  uint32_t id = 1;
  for (const std::string& actionName : actions) {
    fixture::ActionSpec action;
    action.name = actionName;
    // Action ids are numbered from 1 in the order the actions are given.
    action.id = id++;
    action.frames.push_back(fixture::SolidFrame(4, 4, Green));
    spec.actions.push_back(action);
  }
  ASSERT_TRUE(VaultSpriteRecord(stage, spec));
}

TEST_F(GameBuiltinsActorTest, AnimationIndexesSkipTheTwoBuiltInEntriesAndNamesAreCutTo32) {
  // The name is 39 characters long, so cutting it to 32 drops seven of them.
  const std::string longName = "a_walk_cycle_whose_name_is_forty_chars_";  // 39 characters
  ASSERT_GT(longName.size(), 32u);
  VaultSpriteWithActions(stage, "hero", {"stand", longName});
  Actor* hero = Running("hero", kActorSprite);
  // "icon" and "text" are added first, so they take the two leading entries. getAnimIndex skips
  // them: "stand" is index 0, the long name is index 1, and "icon" itself answers -1.
  for (const char* builtIn : {"icon", "text"})
    hero->AddAnimation(tvkString(builtIn), tvkString(), 0, 0, 0, 0, 0, false);
  hero->AddAnimation(tvkString("stand"), tvkString(), 0, 0, 0, 0, 0, false);
  hero->AddAnimation(tvkString(longName.c_str()), tvkString(), 0, 0, 0, 0, 0, false);
  int standIndex = -5, longIndex = -5, iconIndex = -5;
  ptr_t first = {}, second = {}, past = {}, negative = {};
  std::string firstName, secondName;
  AsEventOf(hero, nullptr, [&] {
    standIndex = caller.Int("getAnimIndex", {caller.Text("stand")});
    longIndex = caller.Int("getAnimIndex", {caller.Text(longName)});
    iconIndex = caller.Int("getAnimIndex", {caller.Text("icon")});
    first = caller.Pointer("getAnimName", {ArgInt(0)});
    firstName = BuiltinCaller::TextAt(first);
    second = caller.Pointer("getAnimName", {ArgInt(1)});
    secondName = BuiltinCaller::TextAt(second);
    past = caller.Pointer("getAnimName", {ArgInt(2)});
    negative = caller.Pointer("getAnimName", {ArgInt(-1)});
  });
  EXPECT_EQ(0, standIndex);
  EXPECT_EQ(1, longIndex);
  EXPECT_EQ(-1, iconIndex);
  EXPECT_EQ("stand", firstName);
  EXPECT_EQ(longName.substr(0, 32), secondName);
  // The answered area holds the 32 kept characters and a terminator, which makes 33 bytes.
  EXPECT_EQ(second.p + 33, second.ep);
  // Index 2 is past the last animation, and -1 is negative; both answer an empty name.
  EXPECT_EQ("", BuiltinCaller::TextAt(past));
  EXPECT_EQ("", BuiltinCaller::TextAt(negative));
}

}  // namespace

namespace {

TEST(BuiltinUrl, AnAddressWithoutASchemeGetsHttp) {
  const struct {
    const char* given;
    const char* opened;
  } cases[] = {
      {"example.org/page", "http://example.org/page"},
      {"http://example.org", "http://example.org"},
      {"HTTP://EXAMPLE.ORG", "HTTP://EXAMPLE.ORG"},
      {"FTP://files.example.org", "FTP://files.example.org"},
      {"ftp:/broken", "http://ftp:/broken"},
      {"https://example.org", "https://example.org"},
      {"mailto:someone", "http://mailto:someone"},
      {"", "http://"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.opened, AddressWithScheme(c.given)) << c.given;
}

}  // namespace

namespace {

TEST_F(GameBuiltinsActorTest, ClearingTheGameFreesTheRetiredBlocks) {
  Actor* hero = ActorWithAction("hero");
  Actor* keeper = ActorWithAction("keeper");
  ptr_t pointer = {};
  AsEventOf(keeper, nullptr, [&] { pointer = caller.Pointer("getclone", {caller.Text("hero")}); });
  ASSERT_EQ(hero->VarsAddress(), pointer.p);
  delete hero;
  ASSERT_TRUE(script_memory().is_block(pointer.p));
  // Clearing the game outside game mode frees every retired block and brings the count back to 0.
  controller->gameMode = 0;
  controller->ClearGame();
  EXPECT_FALSE(script_memory().is_block(pointer.p));
  EXPECT_EQ(0, stActorVars::RetiredBlockCount());
}

}  // namespace
