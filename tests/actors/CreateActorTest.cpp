// Create Actor: relative and absolute positions, parents (special ones
// included), paths, the copied appearance and text, the Create Actor event
// and its creator, the refusals, the self-kind guard and the bound on
// actors whose Create Actor events create each other.
#include <gtest/gtest.h>

#include "actors/ActionExecutors.h"
#include "actors/Path.h"
#include "actors/Text.h"
#include "platform/tvkLog.h"
#include "sprite/KrImage.h"
#include "tests/actors/ActorSpriteSupport.h"
#include "tests/actors/ExecutorTestFixture.h"
#include "tests/actors/TextTestSupport.h"

namespace {

// Exercises the Create Actor executor through a fixture that turns named actors into templates and
// fires ExecCreateActor as if inside an event of a "gun" actor. Each test registers templates
// first, because creation looks a template up by name and refuses when none matches. It then
// places the gun, calls CreateAsEventOf (or AsEventOf directly when a collide actor is needed) and
// inspects the returned actor, the live actor count, the recorded script runs or the captured log.
// Scripts bound to Create Actor events run during the creation call itself, which is how the
// nesting tests observe inner requests.
uint32_t Red(int, int) { return 0xFFFF0000u; }

// Shared fixture; each helper builds on ExecutorTestFixture's Make, ActorWithAction and AsEventOf.
class CreateActorTest : public ExecutorTestFixture {
 protected:
  // A loaded, not running actor that serves as the template of its name.
  Actor* Template(const char* name, int kind = kActorFilledRect, Actor* parent = nullptr) {
    // The template is made loaded and indexed as inactive, so it can be found by name while it is
    // not itself running.
    Actor* actor = Make(name, kind, parent);
    actor->loadedActor = 1;
    actor->GetAction(true);
    controller->IndexInactiveActor(actor);
    return actor;
  }
  // Event actor whose position is the origin for relative creation.
  Actor* Gun(double x, double y) {
    Actor* gun = ActorWithAction("gun");
    gun->SetPosition(x, y, false);
    return gun;
  }
  // Runs one creation request with the given actor as event actor and no collide actor; returns
  // nullptr when the request is refused.
  Actor* CreateAsEventOf(Actor* eventActor, const char* name, const char* parent, const char* path,
                         int x, int y, bool absolute, const char* animation = "stand") {
    Actor* created = nullptr;
    AsEventOf(eventActor, nullptr, [&] {
      created = ExecCreateActor(name, animation, parent, path, x, y, absolute ? 1 : 0);
    });
    return created;
  }
  // Checks whether the controller still treats the actor as valid, so a template can be shown to
  // survive creation.
  static bool IsLiveIn(GameControl* controller, Actor* actor) { return controller->IsValidActor(actor); }
};

TEST_F(CreateActorTest, RelativeToTheEventActorAbsoluteOrInsideAParent) {
  Actor* templateActor = Template("bullet");
  Actor* gun = Gun(40, 30);
  // Relative offsets add to the gun's place: (40, 30) plus (10, 0) gives (50, 30), which also
  // becomes the origin.
  Actor* relative = CreateAsEventOf(gun, "bullet", "", "", 10, 0, false);
  ASSERT_NE(relative, nullptr);
  EXPECT_NE(relative, templateActor);
  EXPECT_TRUE(relative->IsRunning());
  EXPECT_EQ(relative->GetParent(), root);
  EXPECT_DOUBLE_EQ(relative->Vars()->x, 50);
  EXPECT_DOUBLE_EQ(relative->Vars()->y, 30);
  EXPECT_EQ(relative->originX, 50);
  EXPECT_EQ(relative->originY, 30);

  // Absolute coordinates ignore the gun's place entirely.
  Actor* absolute = CreateAsEventOf(gun, "bullet", "", "", 5, 6, true);
  ASSERT_NE(absolute, nullptr);
  EXPECT_DOUBLE_EQ(absolute->Vars()->x, 5);
  EXPECT_DOUBLE_EQ(absolute->Vars()->y, 6);

  // With the gun as parent the offset (3, 4) is kept as is, relative to the parent rather than
  // added to the gun's world place.
  Actor* inside = CreateAsEventOf(gun, "bullet", "gun", "", 3, 4, false);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->GetParent(), gun);
  EXPECT_DOUBLE_EQ(inside->Vars()->x, 3);
  EXPECT_DOUBLE_EQ(inside->Vars()->y, 4);
  // Clone indexes follow on from the name's counter.
  EXPECT_NE(relative->GetCloneIndex(), absolute->GetCloneIndex());
  EXPECT_NE(absolute->GetCloneIndex(), inside->GetCloneIndex());
  // The event actor that made the request is recorded as creator.
  EXPECT_EQ(relative->GetCreator(), gun);
}

TEST_F(CreateActorTest, SpecialParents) {
  // The template's own parent is what "Parent Actor" resolves to below.
  Actor* holder = Running("holder");
  Template("bullet", kActorFilledRect, holder);
  Actor* gun = Gun(0, 0);
  Actor* other = Running("other");
  EXPECT_EQ(CreateAsEventOf(gun, "bullet", "Parent Actor", "", 0, 0, false)->GetParent(), holder);
  EXPECT_EQ(CreateAsEventOf(gun, "bullet", "Event Actor", "", 0, 0, false)->GetParent(), gun);
  Actor* collided = nullptr;
  // The second actor passed to AsEventOf is the collide actor that "Collide Actor" names;
  // animation "x" is accepted because a filled-rect template has no sprite to check against.
  AsEventOf(gun, other, [&] { collided = ExecCreateActor("bullet", "x", "Collide Actor", "", 0, 0, 0); });
  ASSERT_NE(collided, nullptr);
  EXPECT_EQ(collided->GetParent(), other);
  // A parent name that finds no actor: no parent.
  EXPECT_EQ(CreateAsEventOf(gun, "bullet", "nobody", "", 0, 0, false)->GetParent(), root);
}

TEST_F(CreateActorTest, WithAPathOnBothAxesFromItsPlace) {
  // The path must be registered in the controller under the name passed as the path argument.
  Path* path = new Path(tvkString("zigzag"), 2, 10);
  controller->paths.Add(tvkString("zigzag"), path);
  Template("bullet");
  Actor* gun = Gun(0, 0);
  Actor* created = CreateAsEventOf(gun, "bullet", "", "zigzag", 7, 8, true);
  ASSERT_NE(created, nullptr);
  // One named path drives both axes.
  EXPECT_EQ(created->xPath, path);
  EXPECT_EQ(created->yPath, path);
  // With a path the origin is the absolute creation point, (7, 8).
  EXPECT_EQ(created->originX, 7);
  EXPECT_EQ(created->originY, 8);
  // An unknown path name is not a refusal; the actor is created without a path.
  Actor* pathless = CreateAsEventOf(gun, "bullet", "", "unknown", 0, 0, true);
  ASSERT_NE(pathless, nullptr);
  EXPECT_EQ(pathless->xPath, nullptr);
}

TEST_F(CreateActorTest, CopiesAppearanceTextAndRunsTheCreateEventWithItsCreator) {
  // The template's action has a Create Actor event whose script "born" should run once per
  // creation.
  MakeAction("bullet", {fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor)
                            .ScriptName("born")
                            .Data()});
  Actor* templateActor = Template("bullet");
  templateActor->depth = 12345;
  templateActor->transparency = 0.25;
  // The packed colour is expected to come back split into channels: 0x10, 0x20 and 0x30.
  templateActor->color = 0x102030;
  KrFontResource* font = ttest::HoldFont(stage);
  ASSERT_TRUE(font);
  templateActor->SetText(templateActor->CreateText(tvkString("hi"), 0, 0, 3, 255, 255, 255,
                                                   tvkString(ttest::kFontName), 32, 94, false,
                                                   false, false, false, 0, 0, 0));
  ASSERT_NE(templateActor->text, nullptr);
  templateActor->textDigits = 3;
  Actor* gun = Gun(0, 0);
  Actor* created = CreateAsEventOf(gun, "bullet", "", "", 0, 0, true);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->GetAction(), templateActor->GetAction());
  EXPECT_EQ(created->GetImage()->Depth(), 12345);
  EXPECT_NEAR(created->GetTransparency(), 0.25, 0.01);
  EXPECT_DOUBLE_EQ(created->Vars()->r, 0x10);
  EXPECT_DOUBLE_EQ(created->Vars()->g, 0x20);
  EXPECT_DOUBLE_EQ(created->Vars()->b, 0x30);
  ASSERT_NE(created->text, nullptr);
  // The text is copied rather than shared: a distinct Text object with the same string, digits and
  // font name.
  EXPECT_NE(created->text, templateActor->text);
  EXPECT_EQ(std::string(created->GetText().GetCharBuf()), "hi");
  EXPECT_EQ(created->textDigits, 3);
  ASSERT_EQ(TimesOf("born").size(), 1u);
  // The Create Actor event runs with the new actor, not the gun, as its event actor.
  EXPECT_EQ(Ran().back().eventActor, created);
  EXPECT_EQ(std::string(created->creatorCloneName.GetCharBuf()), CloneNameOf(gun));
  EXPECT_EQ(created->text->FontName(), templateActor->text->FontName());
  ttest::ReleaseFont(font);  // the Texts hold it until their actors go
}

TEST_F(CreateActorTest, RefusalsMakeNoActor) {
  Actor* gun = Gun(0, 0);
  int before = Actor::LiveCount();
  // Each null string argument is refused before any lookup.
  EXPECT_EQ(ExecCreateActor(nullptr, "a", "", "", 0, 0, 0), nullptr);
  EXPECT_EQ(ExecCreateActor("bullet", nullptr, "", "", 0, 0, 0), nullptr);
  EXPECT_EQ(ExecCreateActor("bullet", "a", nullptr, "", 0, 0, 0), nullptr);
  EXPECT_EQ(ExecCreateActor("bullet", "a", "", nullptr, 0, 0, 0), nullptr);
  // A name with no template is refused.
  EXPECT_EQ(CreateAsEventOf(gun, "nothing", "", "", 0, 0, false), nullptr);
  Actor* doomed = Template("doomed");
  // A template already marked for destruction cannot be copied.
  doomed->destroyRequested = 1;
  EXPECT_EQ(CreateAsEventOf(gun, "doomed", "", "", 0, 0, false), nullptr);
  // A sprite template must have the animation asked for.
  ASSERT_NE(VaultSprite(stage, "ship", {{4, 4}}, Red), nullptr);
  Actor* shipTemplate = Template("ship", kActorSprite);
  shipTemplate->AddAnimation(tvkString("stand"), tvkString(), 0, 0, 0, 0, 0, false);
  before = Actor::LiveCount();
  // Asking for an animation the sprite template lacks is refused and leaves the live count
  // unchanged.
  EXPECT_EQ(CreateAsEventOf(gun, "ship", "", "", 0, 0, false, "fly"), nullptr);
  EXPECT_EQ(Actor::LiveCount(), before);
  Actor* ship = CreateAsEventOf(gun, "ship", "", "", 0, 0, false, "stand");
  ASSERT_NE(ship, nullptr);
  ASSERT_NE(ship->GetSprite(), nullptr);
  EXPECT_EQ(std::string(ship->currentAnimation.GetCharBuf()), "stand");
}

TEST_F(CreateActorTest, ATemplateWithoutSpriteTakesAnyAnimationName) {
  // Without a sprite there is no animation list, so any animation name is accepted.
  Template("box");
  Actor* gun = Gun(0, 0);
  EXPECT_NE(CreateAsEventOf(gun, "box", "", "", 0, 0, false, "whatever"), nullptr);
}

TEST_F(CreateActorTest, ACreateEventCannotCreateItsOwnKind) {
  // The "again" script runs inside the new bullet's Create Actor event and tries to create another
  // bullet.
  MakeAction("bullet", {fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor)
                            .ScriptName("again")
                            .Data()});
  Template("bullet");
  Actor* gun = Gun(0, 0);
  std::vector<Actor*> inner;
  Scripts()["again"] = [&] { inner.push_back(ExecCreateActor("bullet", "a", "", "", 0, 0, 0)); };
  Actor* created = CreateAsEventOf(gun, "bullet", "", "", 0, 0, false);
  ASSERT_NE(created, nullptr);
  ASSERT_EQ(inner.size(), 1u);
  // The inner request returns nullptr because it is made from within the Create Actor event of the
  // same kind.
  EXPECT_EQ(inner[0], nullptr);
  // Outside its Create Actor event the same request creates one.
  Actor* second = nullptr;
  // The same actor as event actor outside its creation event is not blocked.
  AsEventOf(created, nullptr, [&] { second = ExecCreateActor("bullet", "a", "", "", 0, 0, 0); });
  EXPECT_NE(second, nullptr);
}

TEST_F(CreateActorTest, ActorsCreatingEachOtherStopAtTheDepthLimitWithAWarning) {
  // ping's Create Actor event creates a pong and pong's creates a ping, so every creation nests
  // another until the bound stops it.
  MakeAction("ping", {fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor)
                          .ScriptName("makePong")
                          .Data()});
  MakeAction("pong", {fixture::ActionRecordBuilder(kActionScriptEditor, kEventCreateActor)
                          .ScriptName("makePing")
                          .Data()});
  Template("ping");
  Template("pong");
  Scripts()["makePong"] = [] { ExecCreateActor("pong", "a", "", "", 0, 0, 0); };
  Scripts()["makePing"] = [] { ExecCreateActor("ping", "a", "", "", 0, 0, 0); };
  Actor* gun = Gun(0, 0);
  int before = Actor::LiveCount();
  tvkLogCapture log;
  Actor* first = CreateAsEventOf(gun, "ping", "", "", 0, 0, false);
  EXPECT_NE(first, nullptr);
  // The chain started by one request yields 32 live actors in all, the first included, before
  // nesting stops.
  EXPECT_EQ(Actor::LiveCount() - before, 32);
  // Hitting the bound logs exactly one warning under the ACTOR tag, naming one of the two kinds.
  EXPECT_EQ(log.Count(TVK_LOG_WARNING, "ACTOR"), 1u);
  EXPECT_TRUE(log.Contains("ACTOR", "\"ping\"") || log.Contains("ACTOR", "\"pong\""));
  // The bound is on the nesting, not on the total: more can be created.
  EXPECT_NE(CreateAsEventOf(gun, "ping", "", "", 0, 0, false), nullptr);
}

TEST_F(CreateActorTest, AStandaloneGameCopiesALoadedTemplate) {
  // Standalone mode takes a different creation path, copying the loaded template; the actor state
  // for "bullet" is registered alongside it.
  controller->standalone = 1;
  Actor* templateActor = Template("bullet");
  stActorState state;
  state.offset = 16;
  controller->actorStates.Add(tvkString("bullet"), state);
  Actor* gun = Gun(0, 0);
  Actor* created = CreateAsEventOf(gun, "bullet", "", "", 1, 2, true);
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->IsRunning());
  EXPECT_DOUBLE_EQ(created->Vars()->x, 1);
  // The template survives the copy, so the name's list holds the template and the new actor.
  EXPECT_TRUE(IsLiveIn(controller, templateActor));
  EXPECT_EQ(ListOf("bullet").size(), 2u);
  controller->standalone = 0;
}

}  // namespace
