// KrInputRouter with probe widgets on a headless stage: focus order and Tab,
// accelerators, the key walk up parent widgets, hover and capture, the shared
// button flag, clicks outside every widget, and widgets that are destroyed,
// also while an event is being routed.
#include "sprite/KrInputRouter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sprite/KrWidget.h"
#include "tests/sprite/SceneTestNodes.h"
#include "tests/sprite/WidgetTestSupport.h"

using namespace wtest;

namespace {

typedef std::vector<std::string> Log;

// Records every notice as "name:what"; a 10 x 10 block child makes it
// hittable at its position.
class Probe : public KrWidget {
 public:
  Probe(const std::string& n, Log* l, bool focusable = true)
      : KrWidget(KrWidgetStyle()), name(n), log(l), focusable(focusable) {}

  bool CanTakeFocus() override { return focusable; }
  bool IsGroupMember() override { return group; }
  bool IsTextInput() override { return textInput; }
  void OnFocus(bool gained) override {
    Note(gained ? "focus+" : "focus-");
  }
  bool OnKey(const SDL_Event* ev) override {
    Note((ev->type == SDL_KEYDOWN ? "key" : "keyup") +
         std::to_string(ev->key.keysym.sym));
    if (onKey) return onKey();
    return handlesKeys;
  }
  void OnAccelerator(bool down, uint32_t mods, int key) override {
    Note(std::string(down ? "acc+" : "acc-") + std::to_string(key));
  }
  void OnMouseOver(bool buttonDown, bool entered) override {
    Note(std::string(entered ? "enter" : "leave") + (buttonDown ? "*" : ""));
    if (onOver) onOver(entered);
  }
  void OnMouseMove(bool buttonDown, int x, int y) override {
    Note("move" + std::to_string(x) + "," + std::to_string(y));
  }
  void OnMouseButton(int kind, int x, int y) override {
    Note("button" + std::to_string(kind) + "@" + std::to_string(x) + "," +
         std::to_string(y));
  }
  void OnGroupSelect(bool selected) override {
    Note(selected ? "selected" : "unselected");
  }

  void Note(const std::string& what) { log->push_back(name + ":" + what); }

  std::string name;
  Log* log;
  bool focusable;
  bool handlesKeys = true;
  bool group = false;
  bool textInput = false;
  std::function<bool()> onKey;
  std::function<void(bool)> onOver;
};

class RouterTest : public WidgetScreenTest {
 protected:
  // A probe at (x, y) with its hit block, in the tree, registered.
  Probe* Add(const std::string& name, int x, int y, KrImNode* parent = 0,
             bool focusable = true) {
    Probe* p = new Probe(name, &log, focusable);
    p->SetPosition(FixedPoint(x), FixedPoint(y));
    tree->Insert(parent, p);
    KrColor c = KrColor::Make(200, 10, 10);
    tree->Insert(p, new TestBlock(10, 10, c, c));
    router()->AddWidget(p);
    return p;
  }
  KrInputRouter* router() { return KrInputRouter::Instance(); }
  Log Take() {
    Log out;
    out.swap(log);
    return out;
  }

  Log log;
};

TEST_F(RouterTest, TabAndShiftTabWalkTheFocusListBothWays) {
  Probe* a = Add("a", 0, 0);
  Add("b", 20, 0);
  Probe* c = Add("c", 40, 0);
  EXPECT_TRUE(router()->SetFocus(a));
  EXPECT_EQ(Take(), (Log{"a:focus+"}));
  const struct {
    int mod;
    Log expected;
    int index;
  } steps[] = {
      {0, {"a:focus-", "b:focus+"}, 1},
      {0, {"b:focus-", "c:focus+"}, 2},
      {0, {"c:focus-", "a:focus+"}, 0},          // last wraps to first
      {KMOD_LSHIFT, {"a:focus-", "c:focus+"}, 2},  // first back to last
      {KMOD_RSHIFT, {"c:focus-", "b:focus+"}, 1},
  };
  for (const auto& s : steps) {
    Send(KeyDown(SDLK_TAB, s.mod));
    EXPECT_EQ(Take(), s.expected);
    EXPECT_EQ(router()->FocusIndex(), s.index);
  }
  EXPECT_FALSE(router()->SetFocus(nullptr));
  EXPECT_EQ(router()->FocusedWidget()->AsWidget(), router()->FocusList()[1]);
  (void)c;
}

TEST_F(RouterTest, KeysReachNoWidgetWithoutFocusAndTabIsAKeyForALoneWidget) {
  Probe* a = Add("a", 0, 0);
  Send(KeyDown(SDLK_TAB));
  Send(KeyDown('x'));
  EXPECT_EQ(Take(), Log{});
  router()->SetFocus(a);
  Take();
  Send(KeyDown(SDLK_TAB));
  EXPECT_EQ(Take(), (Log{"a:key9"}));
}

TEST_F(RouterTest, AcceleratorFiresOnlyForTheFocusedWidgetAndSwallowsTheKey) {
  Probe* a = Add("a", 0, 0);
  Probe* b = Add("b", 20, 0);
  a->AddAccelerator(KMOD_LCTRL | KMOD_RCTRL, 'q');
  router()->SetFocus(b);
  Take();
  Send(KeyDown('q', KMOD_LCTRL));
  EXPECT_EQ(Take(), (Log{"b:key113"}));  // not a's: b has the focus
  router()->SetFocus(a);
  Take();
  Send(KeyDown('q', KMOD_RCTRL));
  Send(KeyUp('q', KMOD_RCTRL));
  Send(KeyDown('q'));                    // no shared modifier bit
  EXPECT_EQ(Take(), (Log{"a:acc+113", "a:acc-113", "a:key113"}));
}

TEST_F(RouterTest, KeyReleasesReachOnlyAcceleratorsAndShiftKeys) {
  Probe* a = Add("a", 0, 0);
  Send(KeyUp(SDLK_LSHIFT));  // nobody has the focus: nobody hears it
  EXPECT_EQ(router()->FocusIndex(), -1);
  router()->SetFocus(a);
  Take();
  Send(KeyUp('x'));
  Send(KeyUp(SDLK_LSHIFT));
  Send(KeyUp(SDLK_RSHIFT));
  EXPECT_EQ(Take(), (Log{"a:keyup304", "a:keyup303"}));
}

TEST_F(RouterTest, UnhandledKeyClimbsToParentWidgetsUntilOneTakesIt) {
  Probe* top = Add("top", 0, 0, 0, false);
  KrImNode* plain = new KrImNode();
  tree->Insert(top, plain);
  Probe* middle = Add("middle", 0, 0, plain, false);
  Probe* leaf = Add("leaf", 0, 0, middle);
  leaf->handlesKeys = false;
  middle->handlesKeys = false;
  router()->SetFocus(leaf);
  Take();
  Send(KeyDown('k'));
  EXPECT_EQ(Take(), (Log{"leaf:key107", "middle:key107", "top:key107"}));
  middle->handlesKeys = true;
  Send(KeyDown('k'));
  EXPECT_EQ(Take(), (Log{"leaf:key107", "middle:key107"}));
}

TEST_F(RouterTest, HoverLeaveEnterMoveInOrderAndCaptureWhileHeld) {
  Add("a", 0, 0);
  Add("b", 20, 0);
  Draw();  // bounds for the hit test
  Send(Motion(3, 4));
  Send(Motion(25, 2));   // straight from a onto b
  Send(Motion(60, 40));  // onto nothing
  EXPECT_EQ(Take(), (Log{"a:enter", "a:move3,4", "a:leave", "b:enter",
                         "b:move5,2", "b:leave"}));
  Send(Motion(2, 2));
  Send(Button(1, true, 2, 2));
  Send(Motion(23, 1));  // over b, but a holds the pointer
  Send(Motion(70, 50));
  Send(Button(1, false, 70, 50));
  EXPECT_EQ(Take(), (Log{"a:enter", "a:move2,2", "a:button1@2,2", "a:move23,1",
                         "a:move70,50", "a:button0@70,50"}));
  Send(Motion(71, 50));  // released: the hit test decides again
  EXPECT_EQ(Take(), (Log{"a:leave"}));
}

TEST_F(RouterTest, LeftAndRightButtonsShareOneFlag) {
  Add("a", 0, 0);
  Draw();
  Send(Motion(1, 1));
  Take();
  Send(Button(3, true, 1, 1));
  Send(Button(1, true, 1, 1));   // right still held: no left notice
  Send(Button(3, false, 1, 1));
  Send(Button(2, true, 1, 1));   // middle button: nothing
  EXPECT_EQ(Take(), (Log{"a:button3@1,1", "a:button2@1,1"}));
  EXPECT_FALSE(router()->ButtonDown());
}

TEST_F(RouterTest, ClickOnEmptySpaceTakesFocusExceptRightAfterAFocusChange) {
  Probe* a = Add("a", 0, 0);
  Add("b", 20, 0);
  Draw();
  router()->SetFocus(a);  // outside the routing: the flag stays set
  Take();
  Send(Button(1, true, 80, 50));
  EXPECT_EQ(router()->FocusIndex(), 0);  // just given: it stays
  // The release is a click outside too, and the flag was cleared when the
  // press finished its routing.
  Send(Button(1, false, 80, 50));
  EXPECT_EQ(Take(), (Log{"a:focus-"}));
  EXPECT_EQ(router()->FocusIndex(), -1);
  router()->SetFocus(a);
  Send(Motion(80, 50));  // routing ends: the flag is cleared
  Send(KeyDown(SDLK_TAB));
  Take();
  Send(Button(1, true, 80, 50));  // right after a Tab: the focus stays
  EXPECT_EQ(router()->FocusIndex(), 1);
  EXPECT_EQ(Take(), Log{});
}

TEST_F(RouterTest, RemovingAWidgetDropsAllItsEntriesAndKeepsTheIndexNumber) {
  Probe* a = Add("a", 0, 0);
  Probe* b = Add("b", 20, 0);
  Probe* c = Add("c", 40, 0);
  b->AddAccelerator(KMOD_LCTRL, 'a');
  b->AddAccelerator(KMOD_LCTRL, 'b');
  a->AddAccelerator(KMOD_LCTRL, 'c');
  router()->SetFocus(b);
  Take();
  router()->RemoveWidget(b);
  EXPECT_EQ(router()->FocusIndex(), -1);  // b had it, untold
  EXPECT_EQ(router()->Accelerators().Count(), 1);
  EXPECT_FALSE(router()->Holds(b));
  router()->SetFocus(c);
  Take();
  router()->RemoveWidget(a);  // an earlier entry leaves: index 1 stays
  EXPECT_EQ(router()->FocusIndex(), 1);
  Send(KeyDown('z'));         // clamped to the last entry, c
  EXPECT_EQ(Take(), (Log{"c:key122"}));
  EXPECT_EQ(router()->FocusIndex(), 0);
}

TEST_F(RouterTest, GroupSelectTellsEveryMemberOfTheSameGroup) {
  Probe* a = Add("a", 0, 0, 0, false);
  a->group = true;
  Probe* b = Add("b", 20, 0, 0, false);
  b->group = true;
  Probe* c = Add("c", 40, 0, 0, false);
  c->group = true;
  c->SetGroupId(5);
  router()->RemoveWidget(a);
  router()->RemoveWidget(b);
  router()->RemoveWidget(c);
  router()->AddWidget(a);
  router()->AddWidget(b);
  router()->AddWidget(c);
  router()->SelectInGroup(b);
  EXPECT_EQ(Take(), (Log{"a:unselected", "b:selected"}));
}

TEST_F(RouterTest, DestroyedWidgetsLeaveTheRouterInEveryCase) {
  Probe* a = Add("a", 0, 0);
  Probe* b = Add("b", 20, 0);
  router()->AddWidget(a);  // twice: both entries must go
  a->AddAccelerator(KMOD_LCTRL, 'x');
  Draw();
  Send(Motion(2, 2));
  Send(Button(1, true, 2, 2));  // a captures the pointer
  router()->SetFocus(a);
  tree->Destroy(a);
  for (int i = 0; i < router()->FocusList().Count(); ++i)
    EXPECT_NE(router()->FocusList()[i], static_cast<KrWidget*>(a));
  EXPECT_EQ(router()->MouseWidget(), nullptr);
  EXPECT_EQ(router()->Accelerators().Count(), 0);
  EXPECT_EQ(router()->FocusIndex(), -1);
  Send(Motion(5, 5));  // the pointer was captured by the destroyed widget
  Send(Button(1, false, 5, 5));
  Send(KeyDown('x', KMOD_LCTRL));
  EXPECT_TRUE(router()->Holds(b));
}

TEST_F(RouterTest, WidgetDestroyedWhileItsKeyIsRoutedEndsTheWalk) {
  Probe* parent = Add("parent", 0, 0, 0, false);
  Probe* leaf = Add("leaf", 0, 0, parent);
  router()->SetFocus(leaf);
  Take();
  // The leaf's own handler destroys the leaf and its parent, then declines
  // the key: the walk must not go on to the (destroyed) parent.
  leaf->onKey = [&] {
    tree->Destroy(parent);
    return false;
  };
  Send(KeyDown('d'));
  EXPECT_EQ(Take(), (Log{"leaf:key100"}));
  EXPECT_EQ(router()->FocusList().Count(), 0);
}

TEST_F(RouterTest, WidgetDestroyedByALeaveNoticeIsNotEntered) {
  Probe* a = Add("a", 0, 0);
  Probe* b = Add("b", 20, 0);
  Draw();
  Send(Motion(1, 1));
  a->onOver = [&](bool entered) {
    if (!entered) tree->Destroy(b);
  };
  Take();
  Send(Motion(21, 1));
  EXPECT_EQ(Take(), (Log{"a:leave"}));
  EXPECT_EQ(router()->MouseWidget(), nullptr);
}

}  // namespace
