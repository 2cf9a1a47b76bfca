// The drawing operations of canvas actors, checked pixel by pixel against
// patterns worked out by hand and against an independent model of the pen
// (a set of cells built from the ring rule rather than the walk).
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>

#include "actors/CanvasDrawing.h"
#include "actors/SlowCanvas.h"
#include "actors/stCanvasPen.h"
#include "sprite/KrCanvasResource.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "tests/actors/ActorTestFixture.h"
#include "tests/fixture/ActorVisualWriter.h"
#include "tests/fixture/GameStreamWriter.h"

namespace {

typedef std::set<std::pair<int, int> > Cells;

class CanvasDrawing : public ActorTestFixture {
 protected:
  Actor* Board(int width, int height) {
    return Make("board", kActorCanvas, nullptr, -1, false, width, height);
  }
  static uint32_t At(Actor* board, int x, int y) {
    KrCanvasResource* r = board->GetCanvasResource();
    return r->Bitmap().Pixels()[y * r->Width() + x].ToU32();
  }
  // The cells that differ from the fill word 0x01000000 of a new canvas.
  static Cells Drawn(Actor* board) {
    Cells cells;
    KrCanvasResource* r = board->GetCanvasResource();
    for (int y = 0; y < r->Height(); ++y)
      for (int x = 0; x < r->Width(); ++x)
        if (At(board, x, y) != 0x01000000u) cells.insert({x, y});
    return cells;
  }
  // The pen cells of a size at (x, y) on an unbounded canvas: the start,
  // then ring k's column x + k from row Y(k-1) to Y(k) and its bottom row
  // Y(k) from column x to x + k.
  static Cells PenModel(int x, int y, int size) {
    int rings = size == 1 ? 0 : size >= 13 ? 5 : size >= 8 ? 4 : size >= 4 ? 3 : size >= 3 ? 2 : 1;
    Cells cells = {{x, y}};
    int top = y;
    for (int k = 1; k <= rings; ++k) {
      int bottom = top + k;
      for (int row = top; row <= bottom; ++row) cells.insert({x + k, row});
      for (int column = x; column <= x + k; ++column) cells.insert({column, bottom});
      top = bottom;
    }
    return cells;
  }
  static Cells Within(const Cells& cells, int width, int height) {
    Cells out;
    for (const auto& c : cells)
      if (c.first >= 0 && c.first < width && c.second >= 0 && c.second < height) out.insert(c);
    return out;
  }
};

TEST_F(CanvasDrawing, PenSizesOneTwoAndThreeWriteTheirStaircases) {
  struct Case {
    int size;
    Cells cells;
  } cases[] = {
      {1, {{5, 5}}},
      {2, {{5, 5}, {6, 5}, {6, 6}, {5, 6}}},
      {3, {{5, 5}, {6, 5}, {6, 6}, {5, 6}, {7, 6}, {7, 7}, {7, 8}, {6, 8}, {5, 8}}},
  };
  for (const Case& c : cases) {
    Actor* board = Board(20, 20);
    board->CanvasSetPen(255, 0, 0, 0.0, c.size);
    board->CanvasPutPixel(5, 5);
    EXPECT_EQ(Drawn(board), c.cells) << "size " << c.size;
    EXPECT_EQ(At(board, 5, 5), 0xffff0000u);
    delete board;
  }
}

TEST_F(CanvasDrawing, EveryPenSizeMatchesTheRingModel) {
  for (int size = 1; size <= 15; ++size) {
    Actor* board = Board(40, 40);
    board->CanvasSetPen(0, 0, 255, 0.0, size);
    board->CanvasPutPixel(3, 2);
    EXPECT_EQ(Drawn(board), PenModel(3, 2, size)) << "size " << size;
    delete board;
  }
}

TEST_F(CanvasDrawing, ANewPenWritesZeroWithTheSizeTwoPattern) {
  Actor* board = Board(10, 10);
  board->CanvasPutPixel(2, 3);
  EXPECT_EQ(Drawn(board), PenModel(2, 3, 2));
  EXPECT_EQ(At(board, 2, 3), 0u);
}

TEST_F(CanvasDrawing, SetPenClampsSizeColourAndTransparency) {
  struct Case {
    int r, g, b;
    double transparency;
    int size;
    uint8_t red, green, blue, alpha;
    int penSize;
  } cases[] = {
      {10, 20, 30, 0.0, 0, 10, 20, 30, 255, 1},     {-5, 300, 255, -1.0, -7, 0, 255, 255, 255, 1},
      {1, 2, 3, 2.0, 20, 1, 2, 3, 0, 15},           {1, 2, 3, 0.5, 15, 1, 2, 3, 127, 15},
      {1, 2, 3, 1.0, 1, 1, 2, 3, 0, 1},
  };
  Actor* board = Board(4, 4);
  board->CanvasMoveTo(7, 9);
  for (const Case& c : cases) {
    board->CanvasSetPen(c.r, c.g, c.b, c.transparency, c.size);
    ASSERT_TRUE(board->canvasPen);
    EXPECT_EQ(board->canvasPen->red, c.red);
    EXPECT_EQ(board->canvasPen->green, c.green);
    EXPECT_EQ(board->canvasPen->blue, c.blue);
    EXPECT_EQ(board->canvasPen->alpha, c.alpha);
    EXPECT_EQ(board->canvasPen->size, c.penSize);
  }
  // The position is the pen's own business.
  EXPECT_EQ(board->canvasPen->x, 7);
  EXPECT_EQ(board->canvasPen->y, 9);
}

TEST_F(CanvasDrawing, PenPointsNearTheEdgesStopWhereTheWalkLeaves) {
  Actor* board = Board(10, 10);
  board->CanvasSetPen(255, 255, 255, 0.0, 2);
  board->CanvasPutPixel(9, 4);  // the first step right leaves the canvas
  EXPECT_EQ(Drawn(board), Cells({{9, 4}}));
  board->CanvasErase(0, 0, 0, 0.0);
  board->CanvasSetPen(255, 255, 255, 0.0, 3);
  board->CanvasPutPixel(4, 8);  // ring 1 fits, ring 2 runs off the bottom after (6, 9)
  Cells expected = {{4, 8}, {5, 8}, {5, 9}, {4, 9}, {6, 9}};
  Cells drawn;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      if (At(board, x, y) != 0xff000000u) drawn.insert({x, y});
  EXPECT_EQ(drawn, expected);
}

TEST_F(CanvasDrawing, PointsOutsideTheCanvasWriteNothing) {
  Actor* board = Board(10, 10);
  board->CanvasSetPen(255, 255, 255, 0.0, 15);
  const int points[][2] = {{-1, 0}, {0, -1}, {10, 0}, {0, 10}, {INT_MIN, INT_MIN}, {INT_MAX, 3}};
  for (const auto& p : points) board->CanvasPutPixel(p[0], p[1]);
  EXPECT_TRUE(Drawn(board).empty());
}

TEST_F(CanvasDrawing, LinesAreClippedAtEveryEdge) {
  // From (x1, y1) (the lineto point) to (x2, y2) (the pen position) on a
  // 20 x 10 canvas with pen size 1; expected cells worked by hand.
  struct Case {
    int x1, y1, x2, y2;
    Cells cells;
  } cases[] = {
      {10, 3, -10, 3, {}},             // left edge
      {-10, 3, 200, 3, {}},            // left and right
      {4, -50, 4, 50, {}},             // top and bottom
      {-5, -5, 5, 5, {}},              // top-left corner: (0, 0) to (5, 5)
      {25, 2, 15, 2, {}},              // right edge
      {INT_MIN, 5, INT_MAX, 5, {}},    // huge ends
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {}},
      {-100, -100, -1, -1, {}},        // wholly outside
  };
  for (int x = 0; x <= 10; ++x) cases[0].cells.insert({x, 3});
  for (int x = 0; x < 20; ++x) cases[1].cells.insert({x, 3});
  for (int y = 0; y < 10; ++y) cases[2].cells.insert({4, y});
  for (int i = 0; i <= 5; ++i) cases[3].cells.insert({i, i});
  for (int x = 15; x < 20; ++x) cases[4].cells.insert({x, 2});
  for (int x = 0; x < 20; ++x) cases[5].cells.insert({x, 5});
  for (int i = 0; i < 10; ++i) cases[6].cells.insert({i, i});
  for (const Case& c : cases) {
    Actor* board = Board(20, 10);
    board->CanvasSetPen(0, 255, 0, 0.0, 1);
    board->CanvasMoveTo(c.x2, c.y2);
    board->CanvasLineTo(c.x1, c.y1);
    EXPECT_EQ(Drawn(board), c.cells) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    EXPECT_EQ(board->canvasPen->x, c.x1);
    EXPECT_EQ(board->canvasPen->y, c.y1);
    delete board;
  }
}

TEST_F(CanvasDrawing, LineStepsFollowBresenhamWithThePenAtEveryStep) {
  Actor* board = Board(30, 30);
  board->CanvasSetPen(0, 0, 255, 0.0, 2);
  board->CanvasMoveTo(10, 4);
  board->CanvasLineTo(2, 1);  // from (2, 1) to (10, 4): x steps, d = ay - ax/2
  // Oracle: the same steps worked out independently in floating point
  // (a half rounds up, as d >= 0 steps), each with a pen.
  Cells expected;
  for (int x = 2; x <= 10; ++x) {
    double exact = 1 + (x - 2) * 3.0 / 8.0;
    int y = int(exact + 0.5);
    for (const auto& c : PenModel(x, y, 2)) expected.insert(c);
  }
  EXPECT_EQ(Drawn(board), expected);
}

TEST_F(CanvasDrawing, LineToBeforeMoveToStartsAtTheOriginAndToItselfIsOnePoint) {
  Actor* board = Board(10, 10);
  board->CanvasSetPen(1, 1, 1, 0.0, 1);
  board->CanvasLineTo(3, 0);
  EXPECT_EQ(Drawn(board), Cells({{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
  board->CanvasErase(0, 0, 0, 1.0);
  board->CanvasSetPen(1, 1, 1, 0.0, 3);
  board->CanvasLineTo(3, 0);  // the pen is at (3, 0) already
  Cells drawn;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      if (At(board, x, y) != 0u) drawn.insert({x, y});
  EXPECT_EQ(drawn, PenModel(3, 0, 3));
}

TEST_F(CanvasDrawing, EraseFillsWithItsOwnAlphaAndLeavesThePen) {
  Actor* board = Board(7, 3);
  board->CanvasSetPen(1, 2, 3, 0.25, 9);
  board->CanvasMoveTo(4, 5);
  board->CanvasErase(255, 0, 0, 0.5);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(At(board, x, y), 0x7fff0000u);
  EXPECT_EQ(board->canvasPen->red, 1);
  EXPECT_EQ(board->canvasPen->alpha, 191);
  EXPECT_EQ(board->canvasPen->size, 9);
  EXPECT_EQ(board->canvasPen->x, 4);
}

TEST_F(CanvasDrawing, SaveDrawRestoreGivesTheSavedPixels) {
  Actor* board = Board(6, 6);
  board->CanvasErase(0, 128, 0, 0.0);
  board->CanvasSetPen(9, 9, 9, 0.0, 1);
  board->CanvasPutPixel(1, 1);
  board->CanvasSave();
  board->CanvasLineTo(5, 5);
  board->CanvasErase(255, 255, 255, 0.0);
  board->CanvasRestore();
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(At(board, x, y), x == 1 && y == 1 ? 0xff090909u : 0xff008000u) << x << "," << y;
  // The copy was used up: a second restore keeps what is there.
  board->CanvasErase(1, 1, 1, 0.0);
  board->CanvasRestore();
  EXPECT_EQ(At(board, 1, 1), 0xff010101u);
}

TEST_F(CanvasDrawing, OtherKindsIgnoreCanvasOperationsAndGetNoPen) {
  const int kinds[] = {kActorSprite, kActorEditorCanvas, kActorView, kActorRegionRect, kActorFilledRect};
  for (int kind : kinds) {
    Actor* actor = Make("other", kind);
    actor->CanvasSetPen(1, 1, 1, 0, 3);
    actor->CanvasMoveTo(1, 1);
    actor->CanvasLineTo(2, 2);
    actor->CanvasPutPixel(1, 1);
    actor->CanvasErase(1, 1, 1, 0);
    actor->CanvasSave();
    actor->CanvasRestore();
    EXPECT_EQ(actor->canvasPen, nullptr) << "kind " << kind;
    delete actor;
  }
}

// Huge and negative arguments through the line functions: with a recording
// writer, no pixel lands outside the rectangle.
TEST(CanvasLineFunctions, ClipLineKeepsEndsInsideForExtremeCoordinates) {
  CanvasClip clip = {0, 0, 50, 30};
  const int values[] = {INT_MIN, INT_MIN + 1, -70000, -1, 0, 17, 49, 50, 51, 70000, INT_MAX};
  for (int a : values)
    for (int b : values)
      for (int c : values) {
        int x1 = a, y1 = b, x2 = c, y2 = a ^ c;
        if (!ClipLine(&x1, &y1, &x2, &y2, clip)) continue;
        ASSERT_TRUE(x1 >= 0 && x1 <= 50 && x2 >= 0 && x2 <= 50) << a << " " << b << " " << c;
        ASSERT_TRUE(y1 >= 0 && y1 <= 30 && y2 >= 0 && y2 <= 30) << a << " " << b << " " << c;
      }
}

}  // namespace

namespace {

// Through the real stage on the dummy video driver: the canvas's alpha
// byte is blended over what lies beneath.
TEST(CanvasOnStage, TranslucentCanvasPixelsAreBlended) {
  ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
  SDL_Surface* screen = SDL_SetVideoMode(64, 48, 32, SDL_SWSURFACE);
  ASSERT_TRUE(screen);
  SDL_FillRect(screen, nullptr, 0);
  KrStage* stage = new KrStage(screen);
  GameControl* controller = new GameControl;
  controller->CreateAxis();
  Actor* board = new Actor(tvkString("board"), nullptr, kActorCanvas, 4, 4, false, nullptr, false, -1);
  board->SetPosition(10 - 32, 10 - 24, false);  // top left at screen (10, 10)
  board->CanvasErase(255, 0, 0, 0.5);            // red at alpha 127
  board->CanvasSetPen(0, 0, 255, 0.0, 1);
  board->CanvasPutPixel(0, 0);                   // one opaque blue pixel
  stage->Draw();
  auto pixel = [&](int x, int y) {
    return static_cast<uint32_t*>(screen->pixels)[y * (screen->pitch / 4) + x] & 0xffffff;
  };
  EXPECT_EQ(pixel(10, 10), 0x0000ffu);
  // 255 over black at 127 / 255: about half, never full or none.
  for (int y = 10; y < 14; ++y)
    for (int x = 10; x < 14; ++x) {
      if (x == 10 && y == 10) continue;
      uint32_t red = pixel(x, y) >> 16;
      EXPECT_GE(red, 125u);
      EXPECT_LE(red, 128u);
      EXPECT_EQ(pixel(x, y) & 0xffff, 0u);
    }
  EXPECT_EQ(pixel(9, 10), 0u);
  EXPECT_EQ(pixel(14, 13), 0u);
  delete board;
  Actor* axis = controller->axis;
  controller->axis = nullptr;
  delete axis;
  controller->DeliverActorMessages();
  delete controller;
  delete stage;
  Actor::RemoveAllCloneCounters();
  ActorDepthCounter = 0;
  SDL_Quit();
}

}  // namespace

namespace {

// A canvas actor read from its record gets the record's pixels, and draws
// on them.
TEST_F(CanvasDrawing, ACanvasRecordBringsItsPixels) {
  const std::vector<uint32_t> words = {0xff102030u, 0x80405060u, 0x00000000u,
                                       0xffffffffu, 0x01020304u, 0x7f7f7f7fu};
  fixture::ActorRecordSpec spec;
  spec.name = "slate";
  spec.kind = kActorCanvas;
  spec.width = 3;
  spec.height = 2;
  spec.canvasPixels = fixture::CanvasPixelsRecord(3, 2, words);
  SetGameFileVersion(48);
  SetStreamStringPrefixed(true);
  SetStringsScrambled(true);
  fixture::ByteWriter out;
  fixture::WriteActorRecord(out, spec, fixture::GameStrings{48, 0});
  tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
  Actor* slate = Actor::LoadActor(stream, false, 48);
  tvkRWclose(stream);
  SetGameFileVersion(0);
  SetStreamStringPrefixed(false);
  SetStringsScrambled(false);
  ASSERT_NE(slate, nullptr);
  ASSERT_EQ(slate->GetCanvasResource()->Width(), 3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At(slate, i % 3, i / 3), words[i]) << i;
  slate->CanvasSetPen(0, 0, 0, 0.0, 1);
  slate->CanvasPutPixel(2, 1);
  EXPECT_EQ(At(slate, 2, 1), 0xff000000u);
  EXPECT_EQ(At(slate, 1, 1), 0x01020304u);
}

}  // namespace
