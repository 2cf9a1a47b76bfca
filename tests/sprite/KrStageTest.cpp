// KrStage on real headless SDL screens (dummy video driver) at 16 and 32
// bits and on software surfaces: exact pixels after a draw, what is shown,
// window set-up, and the property that an incremental redraw leaves the same
// screen as a full redraw of the same tree.
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "sprite/GraphicsHooks.h"
#include "sprite/KrImNode.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"
#include "tests/sprite/SceneTestNodes.h"

namespace {

const KrColor kBlack = KrColor::Make(0, 0, 0);
const KrColor kRed = KrColor::Make(255, 0, 0);
const KrColor kWhite = KrColor::Make(255, 255, 255);
const KrColor kYellow = KrColor::Make(255, 255, 0);
const KrColor kBlue = KrColor::Make(0, 0, 255);

// Counts what the stage asks of the platform hooks. A windowed flush asks
// WantsVerticalBlankWait once before SDL_UpdateRects, so it counts flushes.
struct HookLog {
  // Each flush asks WantsVerticalBlankWait once, so this counts how many flushes there were.
  int flushes = 0;
  int glViews = 0;
  int glWidth = 0, glHeight = 0;
  float glRed = -1, glGreen = -1, glBlue = -1;
  int clears = 0, quads = 0, clipOn = 0, clipOff = 0, waits = 0;
  // This is what WantsVerticalBlankWait returns. A test sets it to make the windowed flush call
  // WaitForVerticalBlank.
  bool wantWait = false;
  // This holds the arguments of the last DrawQuad call, in the order left, top, right, bottom.
  std::vector<int> quad;
};
// The hook lambdas capture nothing, so they reach the log only through this global.
HookLog hookLog;

// The log is reset before the hooks are installed, so each test counts from zero. Hooks left unset
// in h keep the default behaviour, as the HandheldHooks test shows.
void InstallCountingHooks() {
  hookLog = HookLog();
  GraphicsHooks h = {};
  h.WantsVerticalBlankWait = [] {
    ++hookLog.flushes;
    return hookLog.wantWait;
  };
  h.WaitForVerticalBlank = [] { ++hookLog.waits; };
  h.SetUpOpenGLView = [](int w, int hh, float r, float g, float b) {
    ++hookLog.glViews;
    hookLog.glWidth = w;
    hookLog.glHeight = hh;
    hookLog.glRed = r;
    hookLog.glGreen = g;
    hookLog.glBlue = b;
  };
  h.ClearBuffers = [] { ++hookLog.clears; };
  h.DrawQuad = [](int l, int t, int r, int b) {
    ++hookLog.quads;
    hookLog.quad = {l, t, r, b};
  };
  h.EnableClipPlanes = [](int, int, int, int) { ++hookLog.clipOn; };
  h.DisableClipPlanes = [] { ++hookLog.clipOff; };
  SetGraphicsHooks(h);
}

class KrStageScreenTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    // The parameter is the depth in bits (16 or 32), and the next assert fails if the driver gave
    // another depth.
    screen = SDL_SetVideoMode(320, 240, GetParam(), SDL_SWSURFACE);
    ASSERT_TRUE(screen) << SDL_GetError();
    ASSERT_EQ(GetParam(), screen->format->BitsPerPixel);
    InstallCountingHooks();
    // The hooks are installed before the stage is built, so any calls made while the stage is
    // constructed are counted too.
    stage = new KrStage(screen);
    tree = stage->Tree();
  }
  void TearDown() override {
    delete stage;
    // The default hooks are restored so that later tests do not call into a log they did not
    // reset.
    SetGraphicsHooks(DefaultGraphicsHooks());
    SDL_Quit();
  }

  TestBlock* AddBlock(KrImNode* parent, int x, int y, int w, int h,
                      KrColor a, KrColor b, int depth = 0) {
    TestBlock* t = new TestBlock(w, h, a, b);
    t->SetPosition(FixedPoint(x), FixedPoint(y));
    t->SetDepth(depth);
    tree->Insert(parent, t);
    return t;
  }

  // The expected stripe pattern of a block over a plain background.
  void ExpectBlock(int x0, int y0, int w, int h, KrColor a, KrColor b) {
    // The stripes follow the column parity relative to x0: even offsets are colour a and odd
    // offsets are colour b. For x0=10 and w=6, columns 10, 12 and 14 are a, and 11, 13 and 15 are
    // b.
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        ASSERT_EQ(Mapped(screen, ((x - x0) & 1) ? b : a), Rgb(screen, x, y))
            << "at " << x << "," << y;
  }

  SDL_Surface* screen = 0;
  KrStage* stage = 0;
  KrNodeTree* tree = 0;
};

TEST_P(KrStageScreenTest, DrawPaintsExactPixelsOverTheFill) {
  AddBlock(0, 10, 20, 6, 4, kRed, kYellow);
  GlGrowArray<KrBounds> shown;
  stage->Draw(true, &shown);
  ExpectBlock(10, 20, 6, 4, kRed, kYellow);
  // These three probes sit just left of, just right of (16 is past 10..15) and just below (24 is
  // past 20..23) the block, and they must still show the black fill.
  EXPECT_EQ(Mapped(screen, kBlack), Rgb(screen, 9, 20));
  EXPECT_EQ(Mapped(screen, kBlack), Rgb(screen, 16, 20));
  EXPECT_EQ(Mapped(screen, kBlack), Rgb(screen, 10, 24));
  // The first frame shows the whole window queued by Init.
  ASSERT_EQ(1, shown.Count());
  // KrBounds is inclusive, so a 320×240 window runs from 0,0 to 319,239.
  EXPECT_EQ(KrBounds(0, 0, 319, 239), shown[0]);
  EXPECT_EQ(1, hookLog.flushes);
}

TEST_P(KrStageScreenTest, FrameWithoutDirtyRectanglesPaintsAndFlushesNothing) {
  TestBlock* b = AddBlock(0, 0, 0, 4, 4, kRed, kRed);
  stage->Draw();
  ASSERT_EQ(1, hookLog.flushes);
  // The second Draw has nothing dirty, so the block's drawCalls count must not change.
  int drawsBefore = b->drawCalls;
  // A pixel changed behind the engine's back stays as it is.
  SetRawPixel(screen, 100, 100, Mapped(screen, kWhite));
  SetRawPixel(screen, 1, 1, Mapped(screen, kWhite));

  GlGrowArray<KrBounds> shown;
  // The list is filled beforehand to show that Draw empties it rather than adding to it.
  shown.PushBack(KrBounds(1, 1, 2, 2));
  stage->Draw(true, &shown);
  EXPECT_EQ(0, shown.Count());
  EXPECT_EQ(1, hookLog.flushes);
  EXPECT_EQ(drawsBefore, b->drawCalls);
  // Both raw pixels survive, so a frame with no dirty rectangles neither repaints nor flushes.
  EXPECT_EQ(Mapped(screen, kWhite), Rgb(screen, 100, 100));
  EXPECT_EQ(Mapped(screen, kWhite), Rgb(screen, 1, 1));
}

TEST_P(KrStageScreenTest, MovingABlockRepaintsOnlyItsOldAndNewArea) {
  TestBlock* b = AddBlock(0, 10, 10, 4, 4, kRed, kRed);
  stage->Draw();
  SetRawPixel(screen, 200, 200, Mapped(screen, kWhite));  // outside both areas
  b->SetPosition(FixedPoint(30), FixedPoint(12));
  GlGrowArray<KrBounds> shown;
  stage->Draw(true, &shown);
  ASSERT_EQ(2, shown.Count());
  // The old area (4×4 at 10,10 gives 10..13) comes first, then the new one at 30,12 (30..33,
  // 12..15), and each is flushed in a separate frame.
  EXPECT_EQ(KrBounds(10, 10, 13, 13), shown[0]);
  EXPECT_EQ(KrBounds(30, 12, 33, 15), shown[1]);
  EXPECT_EQ(Mapped(screen, kBlack), Rgb(screen, 10, 10));
  ExpectBlock(30, 12, 4, 4, kRed, kRed);
  // The white pixel lies outside both rectangles, so it survives only if nothing else was
  // repainted.
  EXPECT_EQ(Mapped(screen, kWhite), Rgb(screen, 200, 200));
  EXPECT_EQ(2, hookLog.flushes);
}

TEST_P(KrStageScreenTest, InitWithFillShowsTheWholeScreenOnce) {
  KrBounds whole(0, 0, 319, 239);
  stage->Draw();
  AddBlock(0, 5, 5, 2, 2, kRed, kRed);
  // The arguments are the screen, one window, its bounds and the fill colour. The tree stays, so
  // the block added after the first Draw is painted by the next Draw.
  stage->Init(screen, 1, &whole, &kBlue);
  // Init filled the whole screen with the colour at once.
  EXPECT_EQ(Mapped(screen, kBlue), Rgb(screen, 300, 200));
  GlGrowArray<KrBounds> shown;
  stage->Draw(true, &shown);
  ASSERT_EQ(1, shown.Count());
  EXPECT_EQ(whole, shown[0]);
  // Painting used the window fill (black), not the background colour.
  EXPECT_EQ(Mapped(screen, kBlack), Rgb(screen, 300, 200));
  ExpectBlock(5, 5, 2, 2, kRed, kRed);
  // The colour given to Init is still reported as the background colour even though painting used
  // black.
  EXPECT_EQ(kBlue, stage->BackgroundColor());
}

TEST_P(KrStageScreenTest, NoFillColourLeavesTrails) {
  TestBlock* b = AddBlock(0, 10, 10, 4, 4, kRed, kRed);
  stage->Draw();
  // A null colour turns the fill off for window 0 and queues the whole window again, as the next
  // Draw shows.
  stage->SetBackgroundColor(0);
  EXPECT_FALSE(stage->FillEnabled(0));
  GlGrowArray<KrBounds> shown;
  stage->Draw(true, &shown);  // the whole window was queued again
  ASSERT_EQ(1, shown.Count());
  EXPECT_EQ(KrBounds(0, 0, 319, 239), shown[0]);
  b->SetPosition(FixedPoint(12), FixedPoint(10));
  stage->Draw();
  // Nothing clears the vacated column when the block moves two pixels right, so its old red pixels
  // remain.
  EXPECT_EQ(Mapped(screen, kRed), Rgb(screen, 10, 10));  // the trail
  ExpectBlock(12, 10, 4, 4, kRed, kRed);

  stage->SetBackgroundColor(&kWhite);
  EXPECT_TRUE(stage->FillEnabled(0));
  stage->Draw();
  // This Draw has no move, yet the trail pixel turns white, so setting a colour again leads the
  // next Draw to repaint that area.
  EXPECT_EQ(Mapped(screen, kWhite), Rgb(screen, 10, 10));
}

TEST_P(KrStageScreenTest, InitAfterModeChangeKeepsNodesAndQueuesTheWindow) {
  TestBlock* b = AddBlock(0, 20, 20, 3, 3, kYellow, kYellow);
  b->Rename(tvkString("keep"));
  stage->Draw();
  // A new video mode gives a new screen surface, which is handed to Init below with no fill
  // colour.
  screen = SDL_SetVideoMode(320, 240, GetParam(), SDL_SWSURFACE);
  ASSERT_TRUE(screen);
  KrBounds whole(0, 0, 319, 239);
  stage->Init(screen, 1, &whole, 0);
  EXPECT_EQ(tree, stage->Tree());
  EXPECT_EQ(b, tree->NodeByName(tvkString("keep")));
  // Init queues exactly the whole window in redraw list 0. The tree and the node found by name
  // stay as they were.
  ASSERT_EQ(1, stage->RedrawList(0).Count());
  EXPECT_EQ(whole, stage->RedrawList(0).Rect(0));
  stage->Draw();
  ExpectBlock(20, 20, 3, 3, kYellow, kYellow);
}

TEST_P(KrStageScreenTest, DescribeNamesVersionDepthAndMode) {
  tvkString text;
  stage->Describe(text);
  // The depth in the text comes from the parameter, and "bbp" is matched as it stands.
  std::string expected = "v2.1.5 " + std::to_string(GetParam()) +
                         "bbp Fullscreen=0 Linux Software render";
  EXPECT_STREQ(expected.c_str(), text.GetCharBuf());
}

TEST_P(KrStageScreenTest, TintedBlocksBlendOverTheFill) {
  TestBlock* b = AddBlock(0, 40, 40, 2, 1, kWhite, kWhite);
  KrTint half;
  half.SetAlpha(128);
  b->SetTint(half);
  stage->SetBackgroundColor(&kBlue);
  stage->Draw();
  // Alpha NoAlpha blend of white over blue with weight 128, per channel
  // (u x 127 + v x 128) >> 8.
  KrColor expected = KrColor::Make((255 * 128) >> 8, (255 * 128) >> 8,
                                   (255 * 127 + 255 * 128) >> 8);
  uint32_t got = Rgb(screen, 40, 40);
  Uint8 r, g, bl;
  SDL_GetRGB(got, screen->format, &r, &g, &bl);
  Uint8 er, eg, eb;
  // Both colours pass through the surface format before they are compared, so bits lost at 16 bits
  // do not cause a mismatch.
  SDL_GetRGB(Mapped(screen, expected), screen->format, &er, &eg, &eb);
  EXPECT_EQ(er, r);
  EXPECT_EQ(eg, g);
  EXPECT_EQ(eb, bl);
}

// After any sequence of moves, depth changes, visibility and tint changes,
// the incremental redraw must leave exactly the screen that a full redraw of
// the same tree gives.
TEST_P(KrStageScreenTest, IncrementalRedrawEqualsFullRedraw) {
  const KrColor palette[] = {kRed, kWhite, kYellow, kBlue,
                             KrColor::Make(10, 200, 90),
                             KrColor::Make(130, 40, 250)};
  // The seed differs by depth, so the 16-bit and 32-bit runs take different but repeatable paths.
  std::mt19937 rng(1234 + GetParam());
  auto pick = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };

  // Slot 0 is the tree's default parent. Each new group hangs under an earlier slot, so groups can
  // nest.
  std::vector<KrImNode*> groups = {tree->DefaultParent()};
  for (int i = 0; i < 3; ++i) {
    KrImNode* g = new KrImNode();
    g->SetPosition(FixedPoint(pick(-20, 100)), FixedPoint(pick(-20, 80)));
    tree->Insert(groups[pick(0, int(groups.size()) - 1)], g);
    groups.push_back(g);
  }
  std::vector<TestBlock*> blocks;
  for (int i = 0; i < 24; ++i) {
    // Positions from -30 to 330 and -30 to 250 put some blocks partly or wholly off screen, which
    // tests clipping.
    blocks.push_back(AddBlock(groups[pick(0, 3)], pick(-30, 330),
                              pick(-30, 250), pick(1, 60), pick(1, 50),
                              palette[pick(0, 5)], palette[pick(0, 5)],
                              pick(0, 5)));
  }
  stage->Draw();

  for (int frame = 0; frame < 60; ++frame) {
    int changes = pick(1, 6);
    for (int c = 0; c < changes; ++c) {
      int kind = pick(0, 6);
      // One change in five targets a group, and only groups 1 to 3 are picked, so the default
      // parent itself is never changed.
      KrImNode* target = pick(0, 4) == 0
                             ? static_cast<KrImNode*>(groups[pick(1, 3)])
                             : blocks[pick(0, int(blocks.size()) - 1)];
      switch (kind) {
        case 0:
        case 1:
          target->SetPosition(FixedPoint::FromRaw(pick(-40 * 2048, 340 * 2048)),
                              FixedPoint::FromRaw(pick(-40 * 2048, 260 * 2048)));
          break;
        case 2:
          target->SetDepth(pick(0, 5));
          break;
        case 3:
          target->SetVisible(target->Visible() ? 0 : 1);
          break;
        case 4: {
          KrTint t;
          // Two times in three the tint gets random values. Otherwise a default-constructed tint
          // is applied.
          if (pick(0, 2) > 0)
            t.Set(pick(0, 255), pick(0, 60), pick(0, 255), pick(0, 60),
                  pick(0, 255), pick(0, 60), pick(0, 255));
          target->SetTint(t);
          break;
        }
        case 5:
          target->SetScale(FixedPoint::FromRaw(pick(1024, 4096)),
                           FixedPoint::FromRaw(pick(1024, 4096)));
          break;
        case 6: {
          // Reparent a block under a group, when that makes no cycle.
          KrImNode* g = groups[pick(0, 3)];
          tree->MoveUnder(g, blocks[pick(0, int(blocks.size()) - 1)]);
          break;
        }
      }
    }
    stage->Draw();
    // Each snapshot is taken from the screen right after its Draw.
    std::vector<uint32_t> incremental = Snapshot(screen);
    // Queuing the whole screen and drawing again gives the full redraw of the same tree for
    // comparison.
    stage->InvalidateRect(stage->ScreenBounds(), 0);
    stage->Draw();
    std::vector<uint32_t> full = Snapshot(screen);
    ASSERT_EQ(full.size(), incremental.size());
    size_t firstDiff = 0;
    // The scan stops at the first differing entry, and its index is turned into x and y assuming
    // one entry per pixel in rows of 320.
    while (firstDiff < full.size() && full[firstDiff] == incremental[firstDiff])
      ++firstDiff;
    ASSERT_EQ(full.size(), firstDiff)
        << "frame " << frame << ": pixel (" << firstDiff % 320 << ","
        << firstDiff / 320 << ") differs after the incremental redraw";
  }
}

// The parameter names make the cases read "16bit" and "32bit".
INSTANTIATE_TEST_SUITE_P(Depths, KrStageScreenTest, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "bit";
                         });

class KrStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    InstallCountingHooks();
  }
  void TearDown() override {
    SetGraphicsHooks(DefaultGraphicsHooks());
    SDL_Quit();
  }
};

TEST_F(KrStageTest, WindowAtCountsEdgesAsInside) {
  SDL_Surface* s = MakeSoftwareSurface(50, 40, 32);
  // The window is inclusive: columns 10 to 19 and rows 5 to 14.
  KrBounds window(10, 5, 19, 14);
  KrStage stage(s, &window, 0);
  // Edge and interior points give window 0. A point one step past any edge, or a negative point,
  // gives -1.
  struct Case { int x, y, expected; } cases[] = {
      {10, 5, 0}, {19, 14, 0}, {15, 10, 0}, {9, 5, -1},
      {20, 10, -1}, {15, 4, -1}, {15, 15, -1}, {-1, -1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, stage.WindowAt(c.x, c.y)) << c.x << "," << c.y;
  SDL_FreeSurface(s);
}

TEST_F(KrStageTest, WindowLargerThanTheScreenIsClipped) {
  SDL_Surface* s = MakeSoftwareSurface(50, 40, 16);
  KrBounds window(-10, -10, 500, 500);
  KrStage stage(s, 1, &window, 0);
  // Both the window bounds and the queued redraw rectangle are cut down to the 50×40 surface.
  EXPECT_EQ(KrBounds(0, 0, 49, 39), stage.WindowBounds(0));
  EXPECT_EQ(KrBounds(0, 0, 49, 39), stage.RedrawList(0).Rect(0));
  SDL_FreeSurface(s);
}

TEST_F(KrStageTest, RootSitsAtTheWindowCorner) {
  SDL_Surface* s = MakeSoftwareSurface(60, 40, 32);
  KrBounds window(20, 10, 59, 39);
  KrStage stage(s, &window, 0);
  TestBlock* b = new TestBlock(2, 2, kRed, kRed);
  b->SetPosition(FixedPoint(1), FixedPoint(1));
  stage.Tree()->Insert(0, b);
  stage.Draw();
  // The block's position is relative to the window corner 20,10, so a 2×2 block at 1,1 covers
  // 21..22 by 11..12.
  EXPECT_EQ(KrBounds(21, 11, 22, 12), b->Bounds());
  EXPECT_EQ(Mapped(s, kRed), Rgb(s, 21, 11));
  SDL_FreeSurface(s);
}

TEST_F(KrStageTest, EnginePointerFollowsTheScreenFormOnly) {
  SDL_Surface* s = MakeSoftwareSurface(16, 16, 32);
  // The engine pointer is cleared first, so state left by earlier tests cannot satisfy the first
  // check.
  KrStage::SetEngine(0);
  KrBounds window(0, 0, 15, 15);
  {
    KrStage other(s, &window, 0);
    // The form that takes a window does not register an engine.
    EXPECT_EQ(nullptr, KrStage::Engine());
  }
  {
    KrStage main(s);
    // The form that takes only the screen registers itself, and a later stage of the window form
    // leaves it in place.
    EXPECT_EQ(&main, KrStage::Engine());
    KrStage other(s, 1, &window, &kRed);
    EXPECT_EQ(&main, KrStage::Engine());
  }
  // A deleted engine leaves no dangling engine pointer behind.
  EXPECT_EQ(nullptr, KrStage::Engine());
  SDL_FreeSurface(s);
}

TEST_F(KrStageTest, WindowedFlushWaitsOnlyWhenThePlatformAsks) {
  SDL_Surface* s = MakeSoftwareSurface(16, 16, 32);
  KrStage stage(s);
  stage.Draw();
  // The first frame flushes once, and with wantWait false it does not wait.
  EXPECT_EQ(1, hookLog.flushes);
  EXPECT_EQ(0, hookLog.waits);
  hookLog.wantWait = true;
  // Without this invalidation the frame would have nothing dirty and would neither flush nor ask
  // to wait.
  stage.InvalidateRect(KrBounds(0, 0, 3, 3));
  stage.Draw();
  EXPECT_EQ(2, hookLog.flushes);
  EXPECT_EQ(1, hookLog.waits);
  SDL_FreeSurface(s);
}

TEST_F(KrStageTest, FullScreenFlipsWithoutAskingToWait) {
  SDL_Surface* s = MakeSoftwareSurface(16, 16, 32);
  // Setting the flag by hand makes the software surface count as full screen.
  s->flags |= SDL_FULLSCREEN;
  KrStage stage(s);
  hookLog.wantWait = true;
  GlGrowArray<KrBounds> shown;
  stage.Draw(true, &shown);
  EXPECT_EQ(1, shown.Count());
  // One rectangle is shown, yet WantsVerticalBlankWait is never asked, so the full-screen path
  // does not use the windowed flush.
  EXPECT_EQ(0, hookLog.flushes);
  EXPECT_EQ(0, hookLog.waits);
  tvkString text;
  stage.Describe(text);
  EXPECT_STREQ("v2.1.5 32bbp Fullscreen=1 Linux Software render",
               text.GetCharBuf());
  s->flags &= ~SDL_FULLSCREEN;
  SDL_FreeSurface(s);
}

TEST_F(KrStageTest, HandheldHooksDoNothingAndAreAlwaysCallable) {
  SetGraphicsHooks(DefaultGraphicsHooks());
  const GraphicsHooks& h = CurrentGraphicsHooks();
  // The default hooks accept neutral arguments and do nothing, and they never ask for a wait.
  EXPECT_FALSE(h.WantsVerticalBlankWait());
  h.SetUpOpenGLView(1, 1, 0, 0, 0);
  h.ClearBuffers();
  h.UnbindTexture();
  h.SetColor(0, 0, 0, 0);
  h.DrawQuad(0, 0, 1, 1);
  h.EnableClipPlanes(0, 0, 1, 1);
  h.DisableClipPlanes();
  h.WaitForVerticalBlank();
  h.DrawPoint(0, 0, 1, 1, 1, 1);
  int texture = 0;
  void* slot = &texture;
  // The release hook sets the slot to null and also accepts a null slot pointer.
  h.ReleaseTextureSlot(&slot);
  EXPECT_EQ(nullptr, slot);
  h.ReleaseTextureSlot(0);
  // A partial table keeps the handheld behaviour for what it leaves out.
  GraphicsHooks partial = {};
  partial.ClearBuffers = [] { ++hookLog.clears; };
  SetGraphicsHooks(partial);
  CurrentGraphicsHooks().ClearBuffers();
  EXPECT_EQ(1, hookLog.clears);
  EXPECT_FALSE(CurrentGraphicsHooks().WantsVerticalBlankWait());
}

// On a surface opened for OpenGL the stage draws through the platform's
// OpenGL calls instead of painting pixels.
TEST_F(KrStageTest, OpenGLTargetDrawsThroughTheHooks) {
  ASSERT_TRUE(SDL_SetVideoMode(32, 32, 32, SDL_SWSURFACE));
  SDL_Surface* s = MakeSoftwareSurface(40, 30, 32);
  s->flags |= SDL_OPENGL;
  KrBounds window(0, 0, 39, 29);
  // On a surface flagged for OpenGL, building the stage sets up the view once with the surface
  // size and the fill colour as floats, so red gives 1.0 and 0.0.
  KrStage stage(s, 1, &window, &kRed);
  EXPECT_EQ(1, hookLog.glViews);
  EXPECT_EQ(40, hookLog.glWidth);
  EXPECT_EQ(30, hookLog.glHeight);
  EXPECT_FLOAT_EQ(1.0f, hookLog.glRed);
  EXPECT_FLOAT_EQ(0.0f, hookLog.glGreen);
  // No software fill on an OpenGL target.
  EXPECT_EQ(0u, Rgb(s, 5, 5));

  TestBlock* b = new TestBlock(2, 2, kWhite, kWhite);
  stage.Tree()->Insert(0, b);
  stage.Draw();
  // One Draw clears the buffers once and draws one quad for the block.
  EXPECT_EQ(1, hookLog.clears);
  EXPECT_EQ(1, hookLog.quads);
  // The quad's right and bottom are 40 and 30, one past the inclusive window 39,29.
  EXPECT_EQ((std::vector<int>{0, 0, 40, 30}), hookLog.quad);
  EXPECT_EQ(0, hookLog.clipOn);  // the window is the whole screen
  EXPECT_EQ(1, b->drawCalls);
  // The redraw list is empty after the OpenGL Draw.
  EXPECT_EQ(0, stage.RedrawList(0).Count());
  s->flags &= ~SDL_OPENGL;
  SDL_FreeSurface(s);
}

}  // namespace
