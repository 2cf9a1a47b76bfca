// Collision events, the contact side, the physical response and the
// collision test at a place, on solid rectangle actors whose overlaps are
// worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "actors/ActorNameRegistry.h"
#include "actors/Collisions.h"
#include "actors/Tile.h"
#include "foundation/GameStreamReader.h"
#include "sprite/KrImage.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrSprite.h"
#include "sprite/KrSpriteResource.h"
#include "tests/actors/ActorSpriteSupport.h"
#include "tests/actors/ExecutorTestFixture.h"
#include "tests/fixture/ActorVisualWriter.h"
#include "tests/fixture/GameStreamWriter.h"
#include "tests/fixture/SpriteRecordWriter.h"

namespace {

class CollisionTest : public ExecutorTestFixture {
 protected:
  void SetUp() override {
    ExecutorTestFixture::SetUp();
    ClearCollisionPairs();
    controller->gameMode = 1;
  }
  void TearDown() override {
    controller->gameMode = 0;
    ClearCollisionPairs();
    ExecutorTestFixture::TearDown();
  }

  // A running solid square at (x, y), its Action made of the records.
  Actor* Square(const char* name, double x, double y, int size, std::vector<fixture::Bytes> records = {}) {
    if (!records.empty()) MakeAction(name, std::move(records));
    Actor* actor = Running(name, kActorFilledRect);
    actor->GetAction(true);
    actor->SetImageSize(size, size);
    actor->SetPosition(x, y, false);
    actor->SavePositionVars();
    if (!records.empty() || actor->GetAction()->HasCollision(true)) controller->AddCollisionActor(actor);
    return actor;
  }

  static fixture::Bytes CollisionRecord(const char* other, uint8_t side, bool once, const char* script) {
    return fixture::ActionRecordBuilder(kActionScriptEditor, kEventCollision)
        .Collision(other, side, once)
        .ScriptName(script)
        .Data();
  }
  static fixture::Bytes FinishRecord(const char* other, const char* script) {
    return fixture::ActionRecordBuilder(kActionScriptEditor, kEventCollisionFinish)
        .EventName(other)
        .ScriptName(script)
        .Data();
  }

  // One collision step as the frame runs it: markers first, then the tests.
  void CollisionStep() {
    controller->DeliverActorMessages();
    tree->Recompute();
    controller->CheckCollisions();
  }

  int Count(const char* script) const { return static_cast<int>(TimesOf(script).size()); }
};

uint32_t OpaqueGreen(int, int) { return 0xff00ff00u; }

// A "floor" sprite actor whose own animation ("none") has no pixels,
// carrying a layer of opaque 16 x 16 tiles (hot spot at the top left):
// whatever collides with it collides with a tile or with nothing.
class TileCollisionTest : public CollisionTest {
 protected:
  enum { kTile = 16 };

  void SetUp() override {
    CollisionTest::SetUp();
    ASSERT_TRUE(RegisterFloorSprite());
  }

  bool RegisterFloorSprite() {
    bool read = VaultSpriteRecord(stage, fixture::FloorSprite(kTile, OpaqueGreen)) != nullptr;
    SetStreamStringPrefixed(true);
    return read;
  }

  // The floor at (x, y) with a tile at each place (relative to the floor),
  // its Action made of the records.
  Actor* Floor(double x, double y, const std::vector<std::pair<int, int> >& tiles,
               std::vector<fixture::Bytes> records = {}) {
    if (!records.empty()) MakeAction("floor", std::move(records));
    Actor* floor = Running("floor", kActorSprite);
    floor->GetAction(true);
    EXPECT_TRUE(ShowOwnAnimation(floor, "none"));  // its node, for the layer to hang under
    floor->SetPosition(x, y, false);
    fixture::TileLayerSpec layer;
    layer.animationName = "grass";
    layer.animationNames = {"grass"};
    uint32_t key = 1;
    for (const auto& place : tiles) layer.tiles.push_back({key++, 0, 0, place.first, place.second});
    fixture::Bytes record = fixture::TileLayerRecordOf(layer, fixture::GameStrings{48, 0});
    SetGameFileVersion(48);
    floor->tile = new Tile(floor);
    tvkRWops* stream = tvkRWFromConstMem(record.data(), int(record.size()));
    GameStreamReader in(stream);
    EXPECT_TRUE(floor->tile->Load(in));
    tvkRWclose(stream);
    floor->SavePositionVars();
    if (floor->GetAction()->HasCollision(true)) controller->AddCollisionActor(floor);
    tree->Recompute();
    return floor;
  }

  // Pixels an actor's image shares with the tiles of a layer.
  int TileOverlap(Actor* actor, Actor* layerOwner) {
    tree->Recompute();
    GlGrowArray<KrImage*> hits;
    return tree->CollideWithChildren(actor->GetImage(), layerOwner->tile->LayerNode(), &hits, 0);
  }
};

TEST(CollisionSides, AnglesFallOnTheSidesTheirRangesGive) {
  struct Case {
    double angle;
    int side;
    bool matches;
  } cases[] = {
      {45, 1, false},  {45, 3, true},   {90, 1, true},    {135, 1, true},  {136, 4, true},
      {-135, 4, true}, {-134, 2, true}, {-45, 2, true},   {-44, 3, true},  {180, 6, true},
      {0, 6, true},    {90, 5, true},   {-90, 5, true},   {0, 5, false},   {10, 7, false},
      {10, 0, true},   {-1, 0, true},   {100, -1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CollisionSideMatches(c.angle, c.side), c.matches) << c.angle << " side " << c.side;
}

TEST_F(CollisionTest, OncePerContactRunsOnceWhilePlainRecordsRunEveryFrameAndFinishRunsOnceAtParting) {
  Square("a", 0, 0, 20, {CollisionRecord("b", 0, true, "once"), FinishRecord("b", "finish")});
  MakeAction("a2", {});
  Actor* b = Square("b", 15, 0, 20);
  Actor* c = Square("c", 0, 100, 20, {CollisionRecord("b", 0, false, "plain")});
  c->SetPosition(15, 5, false);
  CollisionStep();  // frame 1: a and c touch b
  CollisionStep();  // frame 2: still touching
  EXPECT_EQ(Count("once"), 1);
  EXPECT_EQ(Count("plain"), 2);
  EXPECT_EQ(Count("finish"), 0);
  b->SetPosition(100, 100, false);
  CollisionStep();
  CollisionStep();
  EXPECT_EQ(Count("finish"), 1);
  EXPECT_EQ(Count("once"), 1);
  b->SetPosition(15, 0, false);  // a new contact runs the once record again
  CollisionStep();
  EXPECT_EQ(Count("once"), 2);
}

// Pairs p.i / q.i of 20 x 20 squares, each pair overlapping by 10 pixels,
// the pairs 40 pixels apart in rows of five; p collides with "q" and q with
// "p". Each frame has one Collision event per actor (2 x 40), and only the
// pairs whose images can touch are tested: a test of every p against every
// q and back is 2 x 40 x 40 = 3,200 pairs a frame.
TEST_F(CollisionTest, OnlyPairsWhoseImagesCanTouchAreTestedAndEveryEventStays) {
  constexpr int kPairs = 40;
  MakeAction("p", {CollisionRecord("q", 0, false, "p hits"), FinishRecord("q", "p parts")});
  MakeAction("q", {CollisionRecord("p", 0, false, "q hits")});
  std::vector<Actor*> ps, qs;
  for (int i = 0; i < kPairs; ++i) {
    double x = 40 * (i % 5), y = 40 * (i / 5);
    ps.push_back(Square("p", x, y, 20));
    qs.push_back(Square("q", x + 10, y, 20));
  }
  std::vector<std::pair<Actor*, Actor*> > hits;
  auto note = [&hits] { hits.emplace_back(Action::GetEventActor(), Action::GetCollideActor()); };
  Scripts()["p hits"] = note;
  Scripts()["q hits"] = note;
  CollisionStep();  // the markers make the actors active
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    hits.clear();
    uint64_t before = CollisionPairTests();
    CollisionStep();
    uint64_t tested = CollisionPairTests() - before;
    ASSERT_EQ(hits.size(), size_t(2 * kPairs));
    for (const auto& hit : hits) {
      auto p = std::find(ps.begin(), ps.end(), hit.first);
      auto q = std::find(qs.begin(), qs.end(), hit.first);
      if (p != ps.end()) {
        EXPECT_EQ(hit.second, qs[size_t(p - ps.begin())]);
      } else {
        ASSERT_NE(q, qs.end());
        EXPECT_EQ(hit.second, ps[size_t(q - qs.begin())]);
      }
    }
    EXPECT_LE(tested, uint64_t(4 * 2 * kPairs)) << "pairs tested: " << tested;
  }
  // Pairs that part get their Collision Finish however far apart they end.
  ps[3]->SetPosition(1000, 1000, false);
  ps[17]->SetPosition(-1000, 50, false);
  CollisionStep();
  EXPECT_EQ(Count("p parts"), 2);
}

// One p among twenty q, tested in the order of q's list: the contacts come
// in that order; a q that p's event moves onto p, later in the list, is met
// in the same frame, and one that the event moves off p before its turn is
// found apart there (its contact of the last frame ends).
TEST_F(CollisionTest, TheTestedPairsComeInListOrderAsEventsMoveActors) {
  MakeAction("p", {CollisionRecord("q", 0, false, "p hits"), FinishRecord("q", "p parts")});
  Square("p", 100, 100, 30);
  std::vector<Actor*> qs;
  for (int i = 0; i < 20; ++i) qs.push_back(Square("q", 20 * (i % 10), 200 + 20 * (i / 10), 16));
  for (int i : {3, 11, 17}) qs[size_t(i)]->SetPosition(100 + i, 110, false);
  auto numberOf = [&qs](Actor* q) { return std::to_string(std::find(qs.begin(), qs.end(), q) - qs.begin()); };
  std::vector<std::string> seen;
  bool moveOnHit = false;
  Scripts()["p hits"] = [&] {
    Actor* q = Action::GetCollideActor();
    seen.push_back("hit " + numberOf(q));
    if (moveOnHit && q == qs[3]) {
      qs[15]->SetPosition(110, 100, false);  // onto p, after q.11 in the list
      qs[11]->SetPosition(300, 300, false);  // off p, before its turn
    }
  };
  Scripts()["p parts"] = [&] { seen.push_back("part " + numberOf(Action::GetCollideActor())); };
  CollisionStep();  // frame 1
  EXPECT_EQ(seen, (std::vector<std::string>{"hit 3", "hit 11", "hit 17"}));
  seen.clear();
  moveOnHit = true;
  CollisionStep();  // frame 2
  EXPECT_EQ(seen, (std::vector<std::string>{"hit 3", "part 11", "hit 15", "hit 17"}));
}

// The pairs of the test above, but every actor a name of its own with a
// Collision "Any Actor" record: the same one event per actor, with its
// partner, and again only the pairs whose images can touch are tested (a
// test of every actor against every other is 80 x 80 = 6,400 pairs a frame).
// A q moved onto p0 by p0's event is met in the same frame when the table
// walks its name after q0's (where the walk stands), as a walk of every
// actor meets it, and not otherwise.
TEST_F(CollisionTest, AnyActorRecordsTestOnlyPairsWhoseImagesCanTouch) {
  constexpr int kPairs = 40;
  std::vector<Actor*> ps, qs;
  for (int i = 0; i < kPairs; ++i) {
    double x = 40 * (i % 5), y = 40 * (i / 5);
    std::string p = "p" + std::to_string(i), q = "q" + std::to_string(i);
    ps.push_back(Square(p.c_str(), x, y, 20, {CollisionRecord("Any Actor", 0, false, "hits")}));
    qs.push_back(Square(q.c_str(), x + 10, y, 20, {CollisionRecord("Any Actor", 0, false, "hits")}));
  }
  std::vector<std::pair<Actor*, Actor*> > hits;
  bool moveOnHit = false;
  Scripts()["hits"] = [&] {
    hits.emplace_back(Action::GetEventActor(), Action::GetCollideActor());
    if (moveOnHit && Action::GetEventActor() == ps[0] && Action::GetCollideActor() == qs[0])
      qs[39]->SetPosition(5, 5, false);  // onto p0
  };
  auto partnerOf = [&](Actor* actor) -> Actor* {
    for (int i = 0; i < kPairs; ++i) {
      if (actor == ps[size_t(i)]) return qs[size_t(i)];
      if (actor == qs[size_t(i)]) return ps[size_t(i)];
    }
    return nullptr;
  };
  CollisionStep();  // the markers make the actors active
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    hits.clear();
    uint64_t before = CollisionPairTests();
    CollisionStep();
    uint64_t tested = CollisionPairTests() - before;
    ASSERT_EQ(hits.size(), size_t(2 * kPairs));
    for (const auto& hit : hits) EXPECT_EQ(hit.second, partnerOf(hit.first));
    EXPECT_LE(tested, uint64_t(4 * 2 * kPairs)) << "pairs tested: " << tested;
  }
  moveOnHit = true;
  hits.clear();
  CollisionStep();
  auto p0Hits = [&](Actor* other) {
    return std::count(hits.begin(), hits.end(), std::make_pair(ps[0], other));
  };
  std::vector<std::string> walked;
  GlMapIterator<tvkString, GlSList<Actor*>, GlStringHash> names(ActiveActorsByName());
  for (names.Begin(); !names.Done(); names.Next()) walked.push_back(tvkString(names.Key()).GetCharBuf());
  auto at = [&walked](const char* name) { return std::find(walked.begin(), walked.end(), name) - walked.begin(); };
  EXPECT_EQ(p0Hits(qs[0]), 1);
  EXPECT_EQ(p0Hits(qs[39]), at("q39") > at("q0") ? 1 : 0);
}

TEST_F(CollisionTest, SideRecordsRunOnlyForTheSideTheOtherActorIsOn) {
  Square("a", 0, 0, 20, {CollisionRecord("b", 1, false, "top"), CollisionRecord("b", 3, false, "left")});
  Actor* b = Square("b", 0, 18, 20);  // straight below a: angle 90
  CollisionStep();
  EXPECT_EQ(Count("top"), 1);
  EXPECT_EQ(Count("left"), 0);
  b->SetPosition(18, 0, false);  // straight to its right: angle 0
  CollisionStep();
  EXPECT_EQ(Count("top"), 1);
  EXPECT_EQ(Count("left"), 1);
}

TEST_F(CollisionTest, ContactDirectionPointsFromTheEventActorToTheOther) {
  Actor* a = Square("a", 0, 0, 20);
  Actor* b = Square("b", 18, 0, 20);
  tree->Recompute();
  EXPECT_NEAR(FindCollisionNormal(a, b, MOVE_BOTH_ACTORS, true), 0.0, 1e-9);
  EXPECT_NEAR(FindCollisionNormal(b, a, MOVE_BOTH_ACTORS, true), 3.141592653589793, 1e-9);
  b->SetPosition(0, 18, false);
  tree->Recompute();
  EXPECT_NEAR(FindCollisionNormal(a, b, MOVE_BOTH_ACTORS, true), 3.141592653589793 / 2, 1e-9);
  // Asking for the angle only leaves both where they were.
  EXPECT_EQ(a->Vars()->x, 0);
  EXPECT_EQ(b->Vars()->y, 18);
}

// An event actor moving right at 4 pixels per frame meets a resting actor of
// its size straight to its right: equal masses swap their velocities along
// the contact direction (0 degrees), so E stops and K moves on at 4.
TEST_F(CollisionTest, ElasticResponseSwapsVelocitiesOfEqualMassesAndSeparatesThem) {
  Actor* e = Square("e", 0, 0, 20);
  Actor* k = Square("k", 18, 0, 20);
  e->Vars()->xvelocity = 4;
  tree->Recompute();
  int result = 0;
  AsEventOf(e, k, [&] { result = ExecPhysicalResponse(MOVE_BOTH_ACTORS, USE_SPECIFIED_MASS, 1, 1, 1, 1); });
  EXPECT_EQ(result, 1);
  EXPECT_NEAR(e->Vars()->xvelocity, 0, 1e-9);
  EXPECT_NEAR(e->Vars()->yvelocity, 0, 1e-9);
  EXPECT_NEAR(k->Vars()->xvelocity, 4, 1e-9);
  EXPECT_NEAR(k->Vars()->yvelocity, 0, 1e-9);
  // Separated by equal half-pixel steps in opposite directions until apart.
  tree->Recompute();
  EXPECT_EQ(e->GetImage()->CollisionCount(k->GetImage(), 0), 0);
  EXPECT_LT(e->Vars()->x, 0);
  EXPECT_NEAR(e->Vars()->x + k->Vars()->x, 18, 1e-9);
}

// Masses 1 and 3, E at 8 px/frame into a resting K: k = 2 (0 - 8) / 4 = -4,
// vE' = 8 - 4 * 3 = -4, vK' = 0 + 4 * 1 = 4; then multipliers 0.5 and 2.
TEST_F(CollisionTest, ElasticResponseWeighsMassesAndAppliesMultipliers) {
  Actor* e = Square("e", 0, 0, 20);
  Actor* k = Square("k", 18, 0, 20);
  e->Vars()->xvelocity = 8;
  tree->Recompute();
  AsEventOf(e, k, [&] { ExecPhysicalResponse(MOVE_BOTH_ACTORS, USE_SPECIFIED_MASS, 1, 3, 0.5, 2); });
  EXPECT_NEAR(e->Vars()->xvelocity, -2, 1e-9);
  EXPECT_NEAR(k->Vars()->xvelocity, 8, 1e-9);
}

// A 20-pixel actor may not leave with more than 14 pixels per frame (0.7 of
// its width): 30 is scaled down to 14, which is not above 0.7 h, so the
// square's length limit leaves it.
TEST_F(CollisionTest, NewVelocitiesAreLimitedToAShareOfTheActorSize) {
  Actor* e = Square("e", 0, 0, 20);
  Actor* k = Square("k", 18, 0, 20);
  ASSERT_EQ(k->GetWidth(), 20);
  e->Vars()->xvelocity = 30;
  tree->Recompute();
  AsEventOf(e, k, [&] { ExecPhysicalResponse(MOVE_BOTH_ACTORS, USE_SPECIFIED_MASS, 1, 1, 1, 1); });
  EXPECT_NEAR(k->Vars()->xvelocity, 14, 1e-9);
  EXPECT_NEAR(k->Vars()->yvelocity, 0, 1e-9);
}

// A diagonal contact of square actors: corners overlapping 2 x 2 give probe
// counts 6 - 2 on both axes, so the contact lies at 45 degrees. E moving at
// (14, 14) hands K all of it along n: vK' = (14, 14), within both axis
// limits (14) but 14 * sqrt(2) long, above 0.7 h: cut to (9.8, 9.8). E does
// not move, so its velocity stays.
TEST_F(CollisionTest, NearlySquareActorsHaveTheirSpeedCutOnceMore) {
  Actor* e = Square("e", 0, 0, 20);
  Actor* k = Square("k", 18, 18, 20);
  e->Vars()->xvelocity = 14;
  e->Vars()->yvelocity = 14;
  tree->Recompute();
  AsEventOf(e, k, [&] { ExecPhysicalResponse(MOVE_COLLIDE_ACTOR_ONLY, USE_SPECIFIED_MASS, 1, 1, 1, 1); });
  EXPECT_NEAR(k->Vars()->xvelocity, 9.8, 1e-9);
  EXPECT_NEAR(k->Vars()->yvelocity, 9.8, 1e-9);
  EXPECT_EQ(e->Vars()->xvelocity, 14);
  EXPECT_EQ(e->Vars()->x, 0);
}

TEST_F(CollisionTest, RefusedParametersChangeNothing) {
  Actor* e = Square("e", 0, 0, 20);
  Actor* k = Square("k", 18, 0, 20);
  e->Vars()->xvelocity = 4;
  tree->Recompute();
  struct Case {
    int move, massType;
    double m1, m2;
  } cases[] = {{2, 5, 1, 1}, {2, 4, 0, 1}, {2, 4, 1, -1}, {3, 4, 1, 1}, {-1, 3, 1, 1}, {2, 4, NAN, 1}};
  for (const Case& c : cases) {
    int result = -1;
    AsEventOf(e, k, [&] { result = ExecPhysicalResponse(c.move, c.massType, c.m1, c.m2, 1, 1); });
    EXPECT_EQ(result, 0) << c.move << " " << c.massType << " " << c.m1 << " " << c.m2;
  }
  EXPECT_EQ(e->Vars()->xvelocity, 4);
  EXPECT_EQ(e->Vars()->x, 0);
  EXPECT_EQ(k->Vars()->x, 18);
  int result = -1;
  AsEventOf(e, nullptr, [&] { result = ExecPhysicalResponse(2, 4, 1, 1, 1, 1); });
  EXPECT_EQ(result, 0);
}

// An actor without an image area has no calculated mass: the response is
// refused instead of dividing by zero and leaving NaN velocities behind.
TEST_F(CollisionTest, ZeroAreaActorsGetNoCalculatedMassResponse) {
  Actor* e = Square("e", 0, 0, 20);
  Actor* ghost = Running("ghost", kActorSprite);
  ASSERT_EQ(ghost->GetArea(), 0);
  e->Vars()->xvelocity = 4;
  int result = -1;
  AsEventOf(e, ghost, [&] { result = ExecPhysicalResponse(MOVE_BOTH_ACTORS, USE_CALCULATED_MASS, 1, 1, 1, 1); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(e->Vars()->xvelocity, 4);
  EXPECT_TRUE(std::isfinite(ghost->Vars()->x) && std::isfinite(ghost->Vars()->xvelocity));
}

TEST_F(CollisionTest, CollisionFreeAnswersForNamesAndPlaces) {
  Actor* a = Square("a", 0, 0, 20);
  Square("wall", 100, 0, 20);
  tree->Recompute();
  EXPECT_EQ(ExecCollisionFree("nobody", 0, 0), 1);
  EXPECT_EQ(ExecCollisionFree("", 0, 0), 0);
  EXPECT_EQ(ExecCollisionFree("a", 50, 50), 1);
  EXPECT_EQ(ExecCollisionFree("a", 90, 5), 0);
  EXPECT_EQ(ExecCollisionFree("a.0", 90, 5), 0);
  EXPECT_EQ(ExecCollisionFree("a.7", 90, 5), 1);  // no such clone
  // The test put the image back.
  EXPECT_EQ(a->GetImageX(), 0);
  int withoutCollide = -1;
  AsEventOf(a, nullptr, [&] { withoutCollide = ExecCollisionFree("Collide Actor", 50, 50); });
  EXPECT_EQ(withoutCollide, 0);
  int eventActorFree = -1;
  AsEventOf(a, nullptr, [&] { eventActorFree = ExecCollisionFree("Event Actor", 95, 0); });
  EXPECT_EQ(eventActorFree, 0);
}

TEST_F(CollisionTest, AFoundPairIsReportedToTheOtherSideWithoutAPixelTest) {
  Actor* a = Square("a", 0, 0, 20, {CollisionRecord("b", 0, false, "a hits")});
  Actor* b = Square("b", 15, 0, 20, {CollisionRecord("a", 0, false, "b hits")});
  controller->DeliverActorMessages();
  tree->Recompute();
  controller->registry.ClearCollisionPairs();
  // a finds b; then b moves away before its own test in the same frame.
  a->GetAction()->CheckAllCollisions(a);
  b->GetImage()->SetPosition(FixedPoint(200), FixedPoint(200), 0);
  b->GetImage()->CalcComposite(0);
  b->GetAction()->CheckAllCollisions(b);
  EXPECT_EQ(Count("a hits"), 1);
  EXPECT_EQ(Count("b hits"), 1);
}

// The pairs in contact are ordered: a's contact with b and b's with a are
// two entries, each ended by its own side's test.
TEST_F(CollisionTest, PairsInContactAreKeptPerSide) {
  Actor* a = Square("a", 0, 0, 20, {FinishRecord("b", "a done")});
  Actor* b = Square("b", 15, 0, 20, {FinishRecord("a", "b done")});
  stActorsInCollision ab{a, b}, ba{b, a};
  CollisionPairs().Add(ab, 0);
  CollisionPairs().Add(ba, 0);
  EXPECT_EQ(CollisionPairs().numItems, 2);
  EndCollisionContact(a, b);
  EXPECT_EQ(Count("a done"), 1);
  EXPECT_EQ(Count("b done"), 0);
  EXPECT_TRUE(CollisionPairs().Find(ba));
  // A deleted actor leaves no pair behind.
  delete b;
  EXPECT_EQ(CollisionPairs().numItems, 0);
}

// The floor stands at (100, 100) with one tile at (20, 0): the tile covers
// x 120..135 and y 100..115, while the layer's bounds reach back to the
// floor's origin. A 20 x 20 square collides where it covers a tile pixel,
// whichever of the two carries the Collision record, and nowhere else: the
// floor tests "m", "s" tests the floor; both squares stand at each place.
TEST_F(TileCollisionTest, ACollisionIsATileOfEitherActorsLayerUnderTheOtherImage) {
  Floor(100, 100, {{20, 0}}, {CollisionRecord("m", 0, false, "floor hits m")});
  Actor* m = Square("m", 0, 0, 20);
  Actor* s = Square("s", 0, 0, 20, {CollisionRecord("floor", 0, false, "s hits floor")});
  struct Case {
    const char* where;
    double x, y;
    bool collides;
  } cases[] = {
      {"over the tile", 122, 102, true},
      {"on the tile's left column", 101, 98, true},
      {"on the tile's bottom row", 118, 115, true},
      {"inside the layer's bounds, beside the tile", 100, 100, false},
      {"just left of the tile", 100, 90, false},
      {"just below the tile", 118, 116, false},
      {"far away", 250, 200, false},
  };
  for (const Case& c : cases) {
    int floorBefore = Count("floor hits m"), squareBefore = Count("s hits floor");
    m->SetPosition(c.x, c.y, false);
    s->SetPosition(c.x, c.y, false);
    CollisionStep();
    EXPECT_EQ(Count("floor hits m") - floorBefore, c.collides ? 1 : 0) << c.where << ": the layer's owner testing";
    EXPECT_EQ(Count("s hits floor") - squareBefore, c.collides ? 1 : 0) << c.where << ": the square testing";
  }
}

// Sides against a tile, the angle worked out from the probes by hand. A
// solid box against a sprite counts whole mask words of the rows it
// shares, so the probes tell rows apart and columns only when one side
// leaves the tile altogether.
// - Coming down onto the tile's top rows (square at y 82..101, tile from
//   100): one pixel down shares 3 rows, up 1, sideways 2 either way: the
//   tile lies below, 90 degrees, the tile's top side.
// - Coming right onto its left columns (x 102..121): every probe shares all
//   16 rows, so the square backs off along its motion to 101, where a pixel
//   left clears the tile and a pixel right does not: 0 degrees, its left
//   side.
TEST_F(TileCollisionTest, SidesPointFromTheEventActorTowardTheOtherAcrossATile) {
  Floor(100, 100, {{20, 0}});
  Actor* m = Square("m", 118, 78, 20, {CollisionRecord("floor", 1, false, "top"), CollisionRecord("floor", 3, false, "left"),
                                       CollisionRecord("floor", 2, false, "bottom")});
  m->SetPosition(118, 82, false);
  CollisionStep();
  EXPECT_EQ(Count("top"), 1);
  EXPECT_EQ(Count("left"), 0);
  EXPECT_EQ(Count("bottom"), 0);
  m->SetPosition(98, 98, false);
  m->SavePositionVars();
  m->SetPosition(102, 98, false);
  CollisionStep();
  EXPECT_EQ(Count("top"), 1);
  EXPECT_EQ(Count("left"), 1);
  EXPECT_EQ(Count("bottom"), 0);
}

// With the layer's owner as the event actor the angle points from the tile
// to the square: over the tile's bottom rows (y 114..133) the square shares
// 1 row a pixel lower and 3 a pixel higher, so it lies at 90 degrees and
// its top side was touched.
TEST_F(TileCollisionTest, TheLayersOwnerFindsTheSideOfTheActorOnItsTile) {
  Floor(100, 100, {{20, 0}}, {CollisionRecord("m", 1, false, "top"), CollisionRecord("m", 2, false, "bottom")});
  Square("m", 118, 114, 20);
  CollisionStep();
  EXPECT_EQ(Count("top"), 1);
  EXPECT_EQ(Count("bottom"), 0);
}

// The square (20 x 20 at x 102, moving right at 4 pixels per frame) has run
// 2 columns into the tile. Every probe there shares all 16 rows; backed off
// one pixel along its motion (to 101), a pixel left clears the tile and a
// pixel right does not: angle 0. It alone moves back in half-pixel steps;
// a position shows at (v * 2048 + 64) >> 11, so 101.5 and 101 still cover
// column 120 and 100.5 (shown at 100, covering up to 119) is apart. Equal
// masses along n = (1, 0): k = 2 (0 - 4) / 2 = -4, its velocity 4 - 4 = 0.
TEST_F(TileCollisionTest, APhysicalResponsePushesTheActorOffTheTile) {
  Actor* floor = Floor(100, 100, {{20, 0}});
  Actor* e = Square("m", 102, 98, 20);
  e->Vars()->xvelocity = 4;
  tree->Recompute();
  ASSERT_GT(TileOverlap(e, floor), 0);
  int result = 0;
  AsEventOf(e, floor, [&] { result = ExecPhysicalResponse(MOVE_EVENT_ACTOR_ONLY, USE_SPECIFIED_MASS, 1, 1, 1, 1); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(e->Vars()->x, 100.5);
  EXPECT_EQ(e->Vars()->y, 98);
  EXPECT_EQ(TileOverlap(e, floor), 0);
  EXPECT_NEAR(e->Vars()->xvelocity, 0, 1e-9);
  EXPECT_EQ(floor->Vars()->x, 100);
}

// A place is not free when the actor's image would cover a tile of another
// actor's layer there, or when the layer's owner moved there would bring a
// tile over another actor's image.
TEST_F(TileCollisionTest, CollisionFreeSeesTiles) {
  Actor* floor = Floor(100, 100, {{20, 0}});
  Square("m", 10, 10, 20);
  Square("post", 50, 150, 20);
  tree->Recompute();
  struct Case {
    const char* name;
    int x, y;
    int free;
  } cases[] = {
      {"m", 122, 102, 0},   // over the tile
      {"m", 135, 115, 0},   // on its bottom right pixel
      {"m", 136, 115, 1},   // right of it
      {"m", 100, 100, 1},   // beside it, inside the layer's bounds
      {"m", 101, 100, 0},   // on its left column
      {"m", 10, 10, 1},
      {"floor", 30, 145, 0},  // the tile (50..65) lands on the post (50..69, 150..169)
      {"floor", 50, 145, 1},  // the tile beside it, the floor's own image (no pixels) on it
      {"floor", 15, 135, 0},  // the tile's corner pixel on the post's
      {"floor", 14, 135, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExecCollisionFree(c.name, c.x, c.y), c.free) << c.name << " at " << c.x << ", " << c.y;
    tree->Recompute();
  }
  EXPECT_EQ(floor->GetImageX(), 100);
}

}  // namespace
