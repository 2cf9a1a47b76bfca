// Tile layers read from fixture records and drawn through the real stage on
// the dummy video driver: the cached bounds with the origin, hidden tiles,
// copies that show the same pixels, previews and their editing state, and records
// whose counts the bytes cannot hold.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <set>
#include <string>
#include <vector>

#include "actors/ActorEdit.h"
#include "actors/Axis.h"
#include "actors/Tile.h"
#include "actors/TileElement.h"
#include "foundation/GameStreamReader.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "game/GameControl.h"
#include "platform/tvkLog.h"
#include "sprite/KrImage.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrSprite.h"
#include "sprite/KrSpriteResource.h"
#include "sprite/KrStage.h"
#include "tests/actors/ActorSpriteSupport.h"
#include "tests/fixture/ActorVisualWriter.h"
#include "tests/fixture/GameStreamWriter.h"
#include "tests/fixture/SpriteRecordWriter.h"

namespace {

const int kScreenWidth = 160, kScreenHeight = 120;
const uint32_t kGreen = 0x00ff00, kBlue = 0x0000ff, kRed = 0xff0000;

uint32_t Green(int, int) { return 0xff000000u | kGreen; }
uint32_t Blue(int, int) { return 0xff000000u | kBlue; }
uint32_t Red(int, int) { return 0xff000000u | kRed; }

class TileLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, 32, SDL_SWSURFACE);
    ASSERT_TRUE(screen);
    SDL_FillRect(screen, nullptr, 0);
    stage = new KrStage(screen);
    controller = new GameControl;
    controller->CreateAxis();
    ASSERT_TRUE(VaultFloorSprite());
    SetGameFileVersion(48);
    SetStreamStringPrefixed(true);
    SetStringsScrambled(true);
  }
  void TearDown() override {
    for (auto it = made.rbegin(); it != made.rend(); ++it) delete *it;
    Actor* axis = controller->axis;
    controller->axis = nullptr;
    delete axis;
    controller->DeliverActorMessages();
    delete controller;
    delete stage;
    Actor::RemoveAllCloneCounters();
    ActorDepthCounter = 0;
    SetGameFileVersion(0);
    SetStreamStringPrefixed(false);
    SetStringsScrambled(false);
    SDL_Quit();
  }
  // "floor": "grass" with a green and a blue frame, "rock" with a red
  // one, all 16 x 16 with the hot spot at the top left.
  bool VaultFloorSprite() {
    fixture::SpriteSpec spec;
    spec.name = "floor";
    spec.id = 1;
    fixture::ActionSpec grass;
    grass.name = "grass";
    grass.id = 1;
    grass.frames = {fixture::SolidFrame(16, 16, Green), fixture::SolidFrame(16, 16, Blue)};
    fixture::ActionSpec rock;
    rock.name = "rock";
    rock.id = 2;
    rock.frames = {fixture::SolidFrame(16, 16, Red)};
    spec.actions = {grass, rock};
    return VaultSpriteRecord(stage, spec) != nullptr;
  }
  // A game-data sprite actor "floor" with its top left at a screen point.
  Actor* Floor(int screenX, int screenY) {
    Actor* floor = new ActorEdit(tvkString("floor"), nullptr, false, kActorSprite, 0, 0);
    floor->SetPosition(screenX - kScreenWidth / 2, screenY - kScreenHeight / 2, false);
    made.push_back(floor);
    return floor;
  }
  static fixture::Bytes Record(const fixture::TileLayerSpec& layer) {
    return fixture::TileLayerRecordOf(layer, fixture::GameStrings{48, 0});
  }
  // Gives the actor a layer read from the record; the reader's verdict.
  bool Load(Actor* actor, const fixture::TileLayerSpec& layer, std::string* failure = nullptr) {
    fixture::Bytes bytes = Record(layer);
    actor->tile = new Tile(actor);
    tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
    GameStreamReader in(stream);
    bool ok = actor->tile->Load(in);
    EXPECT_EQ(tvkRWtell(stream), ok ? long(bytes.size()) : tvkRWtell(stream));
    if (failure) *failure = in.Failure();
    tvkRWclose(stream);
    return ok;
  }
  static fixture::TileLayerSpec TwoTiles() {
    fixture::TileLayerSpec layer;
    layer.animationName = "grass";
    layer.animationNames = {"grass", "rock"};
    layer.tiles = {{0x00010001, 0, 0, 10, 10}, {0x00010004, 1, 0, 40, 10}};
    return layer;
  }
  uint32_t Pixel(int x, int y) {
    return static_cast<uint32_t*>(screen->pixels)[y * (screen->pitch / 4) + x] & 0xffffff;
  }
  // The 16 x 16 block at (x, y) is all colour.
  void ExpectTileAt(int x, int y, uint32_t colour) {
    for (int dy = 0; dy < 16; ++dy)
      for (int dx = 0; dx < 16; ++dx)
        ASSERT_EQ(Pixel(x + dx, y + dy), colour) << "at " << x + dx << ", " << y + dy;
  }
  int CountLit() {
    int lit = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) lit += Pixel(x, y) != 0;
    return lit;
  }

  SDL_Surface* screen = nullptr;
  KrStage* stage = nullptr;
  GameControl* controller = nullptr;
  std::vector<Actor*> made;
};

TEST_F(TileLayer, BoundsIncludeTheOrigin) {
  Actor* floor = Floor(0, 0);
  ASSERT_TRUE(Load(floor, TwoTiles()));
  Tile* tile = floor->tile;
  EXPECT_EQ(tile->GetTileCount(), 2);
  // Tiles at (10, 10) and (40, 10), 16 x 16: x from the origin 0 to 55,
  // y from 0 to 25.
  EXPECT_EQ(tile->GetWidth(), 56);
  EXPECT_EQ(tile->GetHeight(), 26);
  EXPECT_EQ(tile->GetTotal(), 2 * 16 * 16);
  EXPECT_EQ(floor->GetWidth(), 56);
  EXPECT_EQ(floor->GetHeight(), 26);
  EXPECT_EQ(floor->GetArea(), 512);
  EXPECT_EQ(tile->GetAnimationName(1), tvkString("rock"));
  EXPECT_EQ(tile->GetAnimationName(99), tvkString(""));
  // The size stays cached when a tile moves later.
  GlMapIterator<unsigned int, TileElement*, GlNumberHash<unsigned int> > it(tile->Tiles());
  it.Begin();
  it.Value()->Sprite()->SetPosition(FixedPoint(90), FixedPoint(90), -1);
  EXPECT_EQ(tile->GetWidth(), 56);
}

TEST_F(TileLayer, AHiddenSingleTileLeavesOnlyTheOrigin) {
  Actor* floor = Floor(0, 0);
  fixture::TileLayerSpec layer = TwoTiles();
  layer.tiles.resize(1);
  floor->tile = new Tile(floor);
  fixture::Bytes bytes = Record(layer);
  // Hidden before its size is first asked for.
  tvkRWops* stream = tvkRWFromConstMem(bytes.data(), int(bytes.size()));
  ASSERT_TRUE(floor->tile->Load(stream));
  tvkRWclose(stream);
  GlMapIterator<unsigned int, TileElement*, GlNumberHash<unsigned int> > it(floor->tile->Tiles());
  it.Begin();
  it.Value()->Sprite()->SetVisible(0, -1);
  EXPECT_EQ(floor->tile->GetWidth(), 1);
  EXPECT_EQ(floor->tile->GetHeight(), 1);
  EXPECT_EQ(floor->tile->GetTotal(), 0);
}

TEST_F(TileLayer, TilesAreDrawnWithTheirAnimationsAndFrames) {
  Actor* floor = Floor(20, 30);
  fixture::TileLayerSpec layer = TwoTiles();
  layer.tiles.push_back({7, 0, 1, 70, 10});  // grass frame 1: blue
  ASSERT_TRUE(Load(floor, layer));
  stage->Draw();
  ExpectTileAt(30, 40, kGreen);
  ExpectTileAt(60, 40, kRed);
  ExpectTileAt(90, 40, kBlue);
  EXPECT_EQ(CountLit(), 3 * 256);
}

TEST_F(TileLayer, ACopyShowsTheSamePixels) {
  Actor* floor = Floor(10, 10);
  fixture::TileLayerSpec layer = TwoTiles();
  layer.tiles.push_back({7, 0, 1, 70, 10});
  ASSERT_TRUE(Load(floor, layer));
  Actor* copy = Floor(10, 60);
  Tile::CopyLayer(floor, copy);
  ASSERT_NE(copy->tile, nullptr);
  EXPECT_NE(copy->tile->LayerNode(), floor->tile->LayerNode());
  EXPECT_EQ(copy->tile->GetTileCount(), 3);
  EXPECT_EQ(copy->GetWidth(), floor->GetWidth());
  stage->Draw();
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      ASSERT_EQ(Pixel(x, y + 50), Pixel(x, y)) << x << ", " << y;
  EXPECT_EQ(CountLit(), 6 * 256);
  // The copy's previews exist but are hidden.
  ASSERT_TRUE(copy->tile->PreviewsCreated());
  EXPECT_FALSE(copy->tile->IsEditing());
  for (int i = 0; i < Tile::kPreviewCount; ++i)
    EXPECT_EQ(copy->tile->Preview(i)->Sprite()->Visible(), 0) << i;
}

// Names are copied under their own indices, so a tile whose index lies far
// into a long name list still shows what its original shows.
TEST_F(TileLayer, ACopyKeepsEachTilesAnimationInALongNameList) {
  Actor* floor = Floor(10, 10);
  fixture::TileLayerSpec layer;
  layer.animationName = "grass";
  for (int i = 0; i < 70; ++i) layer.animationNames.push_back("unused" + std::to_string(i));
  layer.animationNames[0] = "grass";
  layer.animationNames[65] = "rock";
  layer.tiles = {{1, 65, 0, 0, 0}, {2, 0, 0, 20, 0}};
  ASSERT_TRUE(Load(floor, layer));
  Actor* copy = Floor(10, 60);
  Tile::CopyLayer(floor, copy);
  for (int i = 0; i < 70; ++i)
    EXPECT_EQ(copy->tile->GetAnimationName(i), floor->tile->GetAnimationName(i)) << i;
  EXPECT_EQ(copy->tile->AnimationNameCount(), 70u);
  stage->Draw();
  ExpectTileAt(10, 10, kRed);
  ExpectTileAt(10, 60, kRed);
  ExpectTileAt(30, 60, kGreen);
}

TEST_F(TileLayer, PreviewsFollowTheEditingState) {
  Actor* floor = Floor(0, 0);
  ASSERT_TRUE(Load(floor, TwoTiles()));
  Tile* tile = floor->tile;
  tile->SetPreviewAnimation(tvkString("grass"));
  ASSERT_TRUE(tile->PreviewsCreated());
  for (int i = 0; i < Tile::kPreviewCount; ++i) {
    EXPECT_EQ(tile->Preview(i)->Frame(), i);
    EXPECT_EQ(tile->Preview(i)->animationIndex, 0);
    EXPECT_EQ(tile->Preview(i)->Sprite()->Depth(), 60000);
    EXPECT_EQ(tile->Preview(i)->Sprite()->Visible(), 1);
  }
  tile->SetPreviewAnimation(tvkString("lava"));  // not named: the name count
  EXPECT_EQ(tile->Preview(0)->animationIndex, 2);
  tile->SetPreviewDimmed(false);
  EXPECT_EQ(tile->PreviewShade(), 200);
  tile->SetPreviewDimmed(true);
  EXPECT_EQ(tile->PreviewShade(), 255);
  tvkString before = floor->currentAnimation;
  tile->SetEditing(false);
  for (int i = 0; i < Tile::kPreviewCount; ++i) EXPECT_EQ(tile->Preview(i)->Sprite()->Visible(), 0);
  EXPECT_EQ(floor->currentAnimation, before);  // a layer with tiles keeps the owner's
}

TEST_F(TileLayer, CountsTheRecordCannotHoldAreRefused) {
  struct Case {
    int64_t names, tiles;
  } cases[] = {{1000000, -1}, {-1, 0x7fffffff}, {-1, 3}};
  for (const Case& c : cases) {
    Actor* floor = Floor(0, 0);
    fixture::TileLayerSpec layer = TwoTiles();
    layer.nameCountOverride = c.names;
    layer.tileCountOverride = c.tiles;
    tvkLogCapture log;
    std::string failure;
    EXPECT_FALSE(Load(floor, layer, &failure));
    EXPECT_NE(failure.find("tile layer"), std::string::npos) << failure;
    EXPECT_LE(floor->tile->GetTileCount(), 2);
  }
}

// Counts at and past what the stream can hold (2^31 - 1, 2^31, 2^32 - 1
// names or tiles), and the record cut at every byte: each is damaged game
// data, said by the layer's field, and no tile is made beyond those the
// bytes hold whole.
TEST_F(TileLayer, CountsAtTheLimitsAndEveryCutOfTheRecordAreDamage) {
  struct Case {
    std::string what;
    int64_t names, tiles;
    size_t cut;  // bytes of the record kept; 0: all
  };
  std::vector<Case> cases;
  for (uint32_t count : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    cases.push_back({"names " + std::to_string(count), count, -1, 0});
    cases.push_back({"tiles " + std::to_string(count), -1, count, 0});
  }
  const fixture::Bytes whole = Record(TwoTiles());
  for (size_t kept = 1; kept < whole.size(); ++kept) cases.push_back({"cut to " + std::to_string(kept), -1, -1, kept});
  cases.push_back({"cut to 0", -1, -1, 0});
  cases.back().cut = size_t(-1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Actor* floor = Floor(0, 0);
    fixture::TileLayerSpec layer = TwoTiles();
    layer.nameCountOverride = c.names;
    layer.tileCountOverride = c.tiles;
    fixture::Bytes bytes = Record(layer);
    if (c.cut == size_t(-1)) bytes.clear();
    else if (c.cut) bytes.resize(c.cut);
    floor->tile = new Tile(floor);
    tvkRWops* stream = tvkRWFromConstMem(bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                                         int(bytes.size()));
    GameStreamReader in(stream);
    EXPECT_FALSE(floor->tile->Load(in));
    EXPECT_NE(in.Failure().find("damaged"), std::string::npos) << in.Failure();
    EXPECT_NE(in.Failure().find("tile layer"), std::string::npos) << in.Failure();
    EXPECT_LE(floor->tile->GetTileCount(), 2);
    tvkRWclose(stream);
  }
}

TEST_F(TileLayer, RemovingTheLayerBringsTheIconBack) {
  Actor* floor = Floor(0, 0);
  ASSERT_TRUE(Load(floor, TwoTiles()));
  EXPECT_EQ(floor->currentAnimation, tvkString("text"));
  KrSprite* node = floor->tile->LayerNode();
  int layerId = node->Id();
  // Ids come from a counter: each node registered under its own.
  EXPECT_EQ(stage->Tree()->NodeById(layerId), node);
  std::set<int> ids = {layerId};
  GlMapIterator<unsigned int, TileElement*, GlNumberHash<unsigned int> > it(floor->tile->Tiles());
  for (it.Begin(); !it.Done(); it.Next()) {
    KrSprite* sprite = it.Value()->Sprite();
    EXPECT_TRUE(ids.insert(sprite->Id()).second);
    EXPECT_EQ(stage->Tree()->NodeById(sprite->Id()), sprite);
  }
  floor->RemoveTile();
  EXPECT_EQ(floor->tile, nullptr);
  EXPECT_EQ(stage->Tree()->NodeById(layerId), nullptr);
  EXPECT_EQ(floor->currentAnimation, tvkString("icon"));
}

}  // namespace
