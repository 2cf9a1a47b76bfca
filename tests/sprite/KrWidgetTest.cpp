// KrWidget listeners and parent walk, the shade colours and tints, and the
// bevelled frame drawn in and out on a headless screen.
#include "sprite/KrWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sprite/KrBevelElement.h"
#include "sprite/KrBox.h"
#include "sprite/KrWidgetStyle.h"
#include "tests/sprite/WidgetTestSupport.h"

using namespace wtest;

namespace {

// A listener that logs "name:kind" into the shared log, keeps the data and pointer-sized values of
// its last report, and runs its optional action during its own turn. That action is how the tests
// change the list mid-report.
struct Recorder : IKrWidgetListener {
  std::string name;
  std::vector<std::string>* log;
  std::function<void()> action;
  int lastData = -1;
  intptr_t lastP3 = 0;
  Recorder(const std::string& n, std::vector<std::string>* l)
      : name(n), log(l) {}
  bool OnWidgetEvent(KrWidget*, int kind, int data, intptr_t p3, int, int)
      override {
    log->push_back(name + ":" + std::to_string(kind));
    lastData = data;
    lastP3 = p3;
    if (action) action();
    return true;
  }
};

// Listener a detaches c before c's turn comes, so c is never told. After the report the list
// shrinks to a and b in attach order, which shows the loop skips and then removes the detached
// entry.
TEST(KrWidgetListeners, DetachDuringReportSkipsLaterListenerAndCompacts) {
  std::vector<std::string> log;
  KrWidget w{KrWidgetStyle()};
  Recorder a("a", &log), b("b", &log), c("c", &log);
  w.AttachListener(&a);
  w.AttachListener(&b);
  w.AttachListener(&c);
  w.AttachListener(&b);  // a second attach keeps one entry
  EXPECT_EQ(w.ListenerCount(), 3);
  a.action = [&] { w.DetachListener(&c); };
  w.FireEvent(7, 0, 0, 0, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a:7", "b:7"}));
  ASSERT_EQ(w.ListenerCount(), 2);
  EXPECT_EQ(w.ListenerAt(0), &a);
  EXPECT_EQ(w.ListenerAt(1), &b);
}

// A listener attached during a report is appended to the list and reached by the same loop. So
// late is told event 1 straight after a.
TEST(KrWidgetListeners, AttachDuringReportIsToldInTheSameReport) {
  std::vector<std::string> log;
  KrWidget w{KrWidgetStyle()};
  Recorder a("a", &log), late("late", &log);
  w.AttachListener(&a);
  a.action = [&] { w.AttachListener(&late); };
  w.FireEvent(1, 0, 0, 0, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1", "late:1"}));
}

// Detaching a listener whose turn is already over only nulls its slot. The count stays 2 and slot
// 0 reads null until the next report compacts the list to b alone. Detaching an absent listener
// then returns -1.
TEST(KrWidgetListeners, NulledAfterItsTurnStaysUntilTheNextReport) {
  std::vector<std::string> log;
  KrWidget w{KrWidgetStyle()};
  Recorder a("a", &log), b("b", &log);
  w.AttachListener(&a);
  w.AttachListener(&b);
  b.action = [&] { w.DetachListener(&a); };
  w.FireEvent(2, 0, 0, 0, 0);
  EXPECT_EQ(w.ListenerCount(), 2);  // a's entry nulled after its turn
  EXPECT_EQ(w.ListenerAt(0), nullptr);
  b.action = nullptr;
  w.FireEvent(3, 0, 0, 0, 0);
  EXPECT_EQ(w.ListenerCount(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"a:2", "b:2", "b:3"}));
  EXPECT_EQ(w.DetachListener(&a), -1);
}

// FireEventMarked passes data 1 to the marked listener (b) and 0 to every other one. The second
// argument reaches each listener as p3.
TEST(KrWidgetListeners, MarkedReportAndPointerSizedThirdValue) {
  std::vector<std::string> log;
  KrWidget w{KrWidgetStyle()};
  Recorder a("a", &log), b("b", &log);
  w.AttachListener(&a);
  w.AttachListener(&b);
  w.FireEventMarked(9, intptr_t(&log), 0, 0, &b);
  EXPECT_EQ(a.lastData, 0);
  EXPECT_EQ(b.lastData, 1);
  // An address survives the trip whole on a 64-bit build.
  EXPECT_EQ(reinterpret_cast<std::vector<std::string>*>(b.lastP3), &log);
}

// ParentWidget climbs past the plain KrImNode between inner and outer. It returns null for outer,
// whose only parent is the tree root.
TEST(KrWidgetTree, ParentWidgetSkipsPlainNodesAndIsNullWithoutOne) {
  KrWidget* outer = new KrWidget(KrWidgetStyle());
  KrImNode* plain = new KrImNode();
  KrWidget* inner = new KrWidget(KrWidgetStyle());
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Surface* s = SDL_SetVideoMode(16, 16, 32, SDL_SWSURFACE);
  ASSERT_TRUE(s);
  KrStage* stage = new KrStage(s);
  stage->Tree()->Insert(0, outer);
  stage->Tree()->Insert(outer, plain);
  stage->Tree()->Insert(plain, inner);
  EXPECT_EQ(inner->ParentWidget(), outer);
  EXPECT_EQ(outer->ParentWidget(), nullptr);
  EXPECT_EQ(outer->AsWidget(), outer);
  EXPECT_EQ(plain->AsWidget(), nullptr);
  delete stage;
  SDL_Quit();
}

// Each case gives red, green and blue different inputs (x, x/2 and 255-x) so one colour checks all
// three channels against the same formula. For example, 170 gives 195*170/256 = 129 dark and 60 +
// 129 = 189 light. Alpha 77 must pass through unchanged.
TEST(KrShades, LighterAndDarkerColoursByHand) {
  const struct {
    uint8_t in;
    uint8_t lighter, darker;
  } cases[] = {
      // 60 + 195x/256 and 195x/256, truncated.
      {0, 60, 0}, {255, 254, 194}, {170, 189, 129}, {1, 60, 0}, {100, 136, 76},
  };
  for (const auto& c : cases) {
    KrColor colour;
    colour.Set(c.in, uint8_t(c.in / 2), uint8_t(255 - c.in), 77);
    KrColor light = KrLighterColor(colour);
    KrColor dark = KrDarkerColor(colour);
    EXPECT_EQ(light.red, c.lighter) << int(c.in);
    EXPECT_EQ(dark.red, c.darker) << int(c.in);
    EXPECT_EQ(light.green, 60 + 195 * (c.in / 2) / 256);
    EXPECT_EQ(dark.blue, 195 * (255 - c.in) / 256);
    EXPECT_EQ(light.alpha, 77);
    EXPECT_EQ(dark.alpha, 77);
  }
}

// The lightening tint multiplies by 195 and adds 60, and the darkening tint multiplies by 195 and
// adds 0. These match the hand-computed shades above.
TEST(KrShades, TintsAndStyleDefaults) {
  KrTint light = KrLighteningTint();
  EXPECT_EQ(light.multiply.red, 195);
  EXPECT_EQ(light.add.green, 60);
  EXPECT_EQ(light.Alpha(), 255);
  EXPECT_TRUE(light.HasColor());
  KrTint dark = KrDarkeningTint();
  EXPECT_EQ(dark.multiply.blue, 195);
  EXPECT_EQ(dark.add.blue, 0);
  KrTint half;
  half.SetAlpha(128);
  half.Darken(60);
  EXPECT_EQ(half.Alpha(), 128);  // alpha untouched
  EXPECT_TRUE(half.HasAlpha());

  // A default style is opaque grey 170 with a white highlight and an identity tint. So its darker
  // style tint is just the darkening tint.
  KrWidgetStyle style;
  EXPECT_EQ(style.baseColor.ToU32(), 0xFFAAAAAAu);
  EXPECT_EQ(style.highlightColor.ToU32(), 0xFFFFFFFFu);
  EXPECT_TRUE(style.tint.IsIdentity());
  EXPECT_EQ(style.font, nullptr);
  EXPECT_TRUE(KrStyleTint(style) == style.tint);
  EXPECT_TRUE(KrDarkerStyleTint(style) == KrDarkeningTint());
}

class BevelTest : public WidgetScreenTest {};

// The bevel is 12x7 under a parent at (20,10), so its edges are rows 10 and 16 and columns 20 and
// 31. The expected shades are those of base grey 170. Drawn in, the top and left are dark; drawn
// out, the shades swap. The vertical edges are filled last in both pictures, so they own the
// corner pixels.
TEST_F(BevelTest, DrawnInAndOutWithDocumentedShades) {
  KrImNode* parent = new KrImNode();
  parent->SetPosition(FixedPoint(20), FixedPoint(10));
  tree->Insert(0, parent);
  KrColor base;
  base.Set(170, 170, 170, 255);
  int owner = 0;
  KrBevelElement bevel(12, 7, &base, &owner);
  bevel.AddToTree(stage, parent);
  EXPECT_EQ(bevel.HorizontalDarkBox()->UserData(), &owner);
  EXPECT_EQ(bevel.VerticalLightBox()->UserData(), &owner);
  const uint32_t kLight = 0xBDBDBD;  // 189
  const uint32_t kDark = 0x818181;   // 129

  bevel.DrawIn();
  Draw();
  Picture in = Blank();
  in.Fill(20, 10, 12, 1, kDark);    // top
  in.Fill(20, 16, 12, 1, kLight);   // bottom
  in.Fill(20, 10, 1, 7, kDark);     // left
  in.Fill(31, 10, 1, 7, kLight);    // right
  EXPECT_EQ(Differences(screen, in), "");

  bevel.DrawOut();
  Draw();
  Picture out = Blank();
  out.Fill(20, 16, 12, 1, kDark);   // bottom
  out.Fill(20, 10, 12, 1, kLight);  // top
  out.Fill(31, 10, 1, 7, kDark);    // right
  out.Fill(20, 10, 1, 7, kLight);   // left
  EXPECT_EQ(Differences(screen, out), "");
  tree->Destroy(parent);  // the boxes go before their resources
}

}  // namespace

namespace {

// A hook answer that refuses every actor. It replaces only one slot of an otherwise empty table.
bool Refuses(void*) { return false; }

// ScopedWidgetHooks installs the table with its empty slots filled by the default answers. When it
// leaves scope, the table in force before it answers again.
TEST(KrWidgetHooksTable, DefaultsAreTheAnswersWithoutAController) {
  KrWidgetHooks d = DefaultWidgetHooks();
  int actor = 0;
  EXPECT_TRUE(d.ActorAcceptsInput(&actor));  // no modal actor
  EXPECT_FALSE(d.InGameMode());
  EXPECT_FALSE(d.IsStandalone());
  EXPECT_FALSE(d.TextAutoIndentEnabled());
  {
    KrWidgetHooks partial = {};
    partial.ActorAcceptsInput = &Refuses;
    ScopedWidgetHooks scoped(partial);
    EXPECT_FALSE(CurrentWidgetHooks().ActorAcceptsInput(&actor));
    // Slots left empty answer as the defaults do.
    ASSERT_TRUE(CurrentWidgetHooks().InGameMode);
    EXPECT_FALSE(CurrentWidgetHooks().InGameMode());
    ASSERT_TRUE(CurrentWidgetHooks().Ticks);
  }
  EXPECT_TRUE(CurrentWidgetHooks().ActorAcceptsInput(&actor));
}

// The existing router is deleted first so Instance builds a fresh one. Unicode is turned off
// beforehand so that the query with -1, which changes nothing, proves Instance turned it on. A new
// router has no focus (-1) and no mouse widget.
TEST(KrInputRouterLife, MadeOnFirstUseWithUnicodeKeysAndForgottenWhenDeleted) {
  delete KrInputRouter::Existing();
  EXPECT_EQ(KrInputRouter::Existing(), nullptr);
  SDL_EnableUNICODE(0);
  KrInputRouter* r = KrInputRouter::Instance();
  EXPECT_EQ(KrInputRouter::Existing(), r);
  EXPECT_EQ(SDL_EnableUNICODE(-1), 1);
  EXPECT_EQ(r->FocusIndex(), -1);
  EXPECT_EQ(r->MouseWidget(), nullptr);
  delete r;
  EXPECT_EQ(KrInputRouter::Existing(), nullptr);
}

}  // namespace
