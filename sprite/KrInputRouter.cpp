/*
 * Routes each SDL event to widgets through a single router created on first use. HandleEvent sends
 * each event type to a key, motion or button handler. routingDepth counts nested routing, so a
 * widget destroyed by a notice (ForgetWidget) is recorded in destroyedWhileRouting and skipped
 * through Gone until the outermost routing ends. The focus is an index into focusList, moved by
 * ChangeFocus, which tells the old and the new widget. focusChanged outlives the Tab or
 * accelerator event that set it, so the next click does not clear the new focus. mouseWidget is
 * the widget under the pointer, or the one that keeps the pointer while a button is held.
 */
#include "sprite/KrInputRouter.h"

#include "foundation/FixedPoint.h"
#include "sprite/KrImage.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"
#include "sprite/KrWidget.h"

namespace {

// Set by Instance and cleared by the destructor; Existing never creates it.
KrInputRouter* instance = 0;

const int kLeftButton = 1;
const int kRightButton = 3;
// Either Shift key counts.
const uint32_t kShiftBits = KMOD_LSHIFT | KMOD_RSHIFT;
// Hit-test flag: a box counts as hit over its whole area (a widget's plate
// may be nearly transparent).
const int kWholeBoxHits = 1;

}  // namespace

KrInputRouter* KrInputRouter::Instance() {
  if (!instance) instance = new KrInputRouter();
  return instance;
}

KrInputRouter* KrInputRouter::Existing() { return instance; }

KrInputRouter::KrInputRouter()
    : focusIndex(-1),
      mouseWidget(0),
      buttonDown(0),
      focusChanged(0),
      routingDepth(0) {
  SDL_EnableUNICODE(1);
}

KrInputRouter::~KrInputRouter() {
  // Only the current instance clears the pointer, so deleting some other router leaves it in
  // place.
  if (instance == this) instance = 0;
}

void KrInputRouter::AddWidget(KrWidget* w) {
  if (!w) return;
  // One widget may enter several lists at once.
  if (w->CanTakeFocus()) focusList.PushBack(w);
  if (w->IsTextInput()) textInputList.PushBack(w);
  if (w->IsGroupMember()) groupList.PushBack(w);
}

void KrInputRouter::AddAccelerator(uint32_t modifiers, int key, KrWidget* w) {
  if (!w) return;
  stAccelerator a = {modifiers, key, w};
  // Duplicates are not checked, so the same triple may be entered twice.
  accelerators.PushBack(a);
}

// Every entry goes, not just the first: nothing stops a widget from being
// entered twice, and a destroyed widget must not stay behind.
void KrInputRouter::RemoveWidget(KrWidget* w) {
  if (!w) return;
  if (FocusedWidget() == w) focusIndex = -1;
  // Repeats until Remove returns false, taking out every copy.
  while (focusList.Remove(w)) {
  }
  while (textInputList.Remove(w)) {
  }
  while (groupList.Remove(w)) {
  }
  // The index advances only when nothing was removed, because RemoveAt shifts the later entries
  // down.
  for (int i = 0; i < accelerators.Count();) {
    if (accelerators[i].widget == w)
      accelerators.RemoveAt(i);
    else
      ++i;
  }
  if (mouseWidget == w) mouseWidget = 0;
}

void KrInputRouter::ForgetWidget(KrWidget* w) {
  RemoveWidget(w);
  // Recorded only during routing; the list is cleared once the outermost routing ends.
  if (routingDepth > 0) destroyedWhileRouting.PushBack(w);
}

bool KrInputRouter::Gone(const KrWidget* w) const {
  for (int i = 0; i < destroyedWhileRouting.Count(); ++i)
    if (destroyedWhileRouting[i] == w) return true;
  return false;
}

bool KrInputRouter::Holds(const KrWidget* w) const {
  // Find takes the list's element type, a non-const KrWidget*.
  KrWidget* key = const_cast<KrWidget*>(w);
  if (focusList.Find(key) >= 0 || textInputList.Find(key) >= 0 ||
      groupList.Find(key) >= 0 || mouseWidget == w)
    return true;
  for (int i = 0; i < accelerators.Count(); ++i)
    if (accelerators[i].widget == w) return true;
  return false;
}

KrWidget* KrInputRouter::FocusedWidget() const {
  // An index of -1, or one left past the end by removals, gives null.
  if (focusIndex < 0 || focusIndex >= focusList.Count()) return 0;
  return focusList[focusIndex];
}

void KrInputRouter::ChangeFocus(int i) {
  int n = focusList.Count();
  // Wraps only once, which is enough for the callers: Tab passes at most n, and Shift-Tab passes
  // at most 2n-2. With n 3 and index 2, Tab gives 3, which wraps to 0, and Shift-Tab gives 4,
  // which wraps to 1.
  if (i >= n) i -= n;
  if (n < 1) {
    focusIndex = -1;
    return;
  }
  // Focusing the current entry again tells nobody and leaves focusChanged unchanged.
  if (i == focusIndex) return;
  if (KrWidget* old = FocusedWidget()) old->OnFocus(false);
  // The old widget's notice may have changed the list.
  if (i >= 0 && i < focusList.Count() && !Gone(focusList[i]))
    focusList[i]->OnFocus(true);
  // The flag and the index are set even when the new widget was gone and went untold.
  focusChanged = 1;
  focusIndex = i;
}

bool KrInputRouter::SetFocus(KrWidget* w) {
  int index = w ? focusList.Find(w) : -1;
  // A widget outside the focus list, or null, changes nothing.
  if (index < 0) return false;
  ChangeFocus(index);
  return true;
}

void KrInputRouter::SelectInGroup(KrWidget* w) {
  if (!w || !w->IsGroupMember()) return;
  const int group = w->GroupId();
  // Raising the depth lets a member destroyed by an OnGroupSelect notice be recorded and skipped
  // for the rest of the loop.
  ++routingDepth;
  for (int i = 0; i < groupList.Count(); ++i) {
    KrWidget* member = groupList[i];
    if (!Gone(member) && member->GroupId() == group)
      member->OnGroupSelect(member == w);
  }
  EndRouting();
}

void KrInputRouter::EndRouting() {
  // Only the outermost routing clears the list, so nested routing still skips widgets destroyed
  // earlier in the event.
  if (--routingDepth == 0) destroyedWhileRouting.Clear();
}

void KrInputRouter::HandleEvent(const SDL_Event* ev, KrStage* stage) {
  if (!ev) return;
  ++routingDepth;
  bool returnedEarly = false;
  switch (ev->type) {
    case SDL_KEYDOWN:
      HandleKeyDown(ev, &returnedEarly);
      break;
    case SDL_KEYUP:
      HandleKeyUp(ev, &returnedEarly);
      break;
    case SDL_MOUSEMOTION:
      HandleMotion(ev, stage);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      HandleButton(ev, stage);
      break;
    default:
      break;
  }
  // A Tab or an accelerator leaves the flag set, so that a click right
  // after a Tab does not take the new focus away.
  if (!returnedEarly) focusChanged = 0;
  EndRouting();
}

int KrInputRouter::MatchingAccelerator(int key, uint32_t modifiers) const {
  KrWidget* focused = FocusedWidget();
  if (!focused) return -1;
  for (int i = 0; i < accelerators.Count(); ++i) {
    const stAccelerator& a = accelerators[i];
    // Any shared modifier bit matches, so an accelerator with modifiers 0 never matches. Only
    // accelerators of the focused widget are considered.
    if (a.key == key && (a.modifiers & modifiers) != 0 && a.widget == focused)
      return i;
  }
  return -1;
}

void KrInputRouter::HandleKeyDown(const SDL_Event* ev, bool* returnedEarly) {
  // Without a focus, key presses are ignored entirely, Tab and accelerators included.
  if (focusIndex < 0) return;
  const int n = focusList.Count();
  const int key = ev->key.keysym.sym;
  const uint32_t modifiers = uint32_t(ev->key.keysym.mod);
  // With a single focusable widget, Tab is offered as an ordinary key.
  if (key == SDLK_TAB && n > 1) {
    ChangeFocus((modifiers & kShiftBits) ? focusIndex + n - 1
                                         : focusIndex + 1);
    *returnedEarly = true;
    return;
  }
  int a = MatchingAccelerator(key, modifiers);
  if (a >= 0) {
    // Copied before the call, because the notice may remove the accelerator and shift the array.
    const stAccelerator hit = accelerators[a];
    hit.widget->OnAccelerator(true, hit.modifiers, hit.key);
    *returnedEarly = true;
    return;
  }
  OfferKey(ev);
}

void KrInputRouter::HandleKeyUp(const SDL_Event* ev, bool* returnedEarly) {
  const int key = ev->key.keysym.sym;
  int a = MatchingAccelerator(key, uint32_t(ev->key.keysym.mod));
  if (a >= 0) {
    const stAccelerator hit = accelerators[a];
    hit.widget->OnAccelerator(false, hit.modifiers, hit.key);
    *returnedEarly = true;
    return;
  }
  // Only a widget that has the focus hears a Shift release: clamping an
  // index of -1 would hand the focus, unannounced, to the first widget.
  if ((key == SDLK_RSHIFT || key == SDLK_LSHIFT) && focusIndex >= 0)
    OfferKey(ev);
}

void KrInputRouter::OfferKey(const SDL_Event* ev) {
  const int n = focusList.Count();
  if (n == 0) return;
  // Clamps a stale index into the list and keeps the clamped value as the focus.
  if (focusIndex < 0) focusIndex = 0;
  if (focusIndex >= n) focusIndex = n - 1;
  KrWidget* w = focusList[focusIndex];
  // Climbs the parent widgets until one consumes the key. A widget destroyed by its own notice
  // stops the climb before its ParentWidget is read.
  while (w && !Gone(w)) {
    if (w->OnKey(ev) || Gone(w)) return;
    w = w->ParentWidget();
  }
}

void KrInputRouter::ToLocal(KrWidget* w, int x, int y, int window, int* lx,
                            int* ly) {
  FixedPoint local[2];
  // HitTestPoint leaves -1 when it found no window; that case uses window 0.
  w->ScreenToLocal(x, y, local, window < 0 ? 0 : window);
  *lx = local[0].ToIntRounded();
  *ly = local[1].ToIntRounded();
}

KrWidget* KrInputRouter::PointerCandidate(int x, int y, KrStage* stage,
                                          int* lx, int* ly) {
  if (!stage || !stage->Tree()) return 0;
  GlGrowArray<KrImage*> hits;
  int window = -1;
  stage->Tree()->HitTestPoint(x, y, kWholeBoxHits, &hits, &window);
  for (int i = 0; i < hits.Count(); ++i) {
    if (!hits[i]) continue;
    // Starts from the hit image's parent, so the image itself is never taken as the widget. The
    // first hit with a widget ancestor wins, and its nearest widget ancestor is chosen.
    for (KrImNode* n = hits[i]->Parent(); n; n = n->Parent()) {
      if (KrWidget* w = n->AsWidget()) {
        ToLocal(w, x, y, window, lx, ly);
        return w;
      }
    }
  }
  return 0;
}

void KrInputRouter::HandleMotion(const SDL_Event* ev, KrStage* stage) {
  const int x = ev->motion.x;
  const int y = ev->motion.y;
  const bool down = buttonDown != 0;
  int lx = 0, ly = 0;
  KrWidget* candidate = 0;
  // While a button is held, the pressed widget keeps the pointer even when it is elsewhere on
  // screen.
  if (down && mouseWidget) {
    // The pressed widget keeps the pointer until the button goes up.
    candidate = mouseWidget;
    ToLocal(candidate, x, y, stage ? stage->WindowAt(x, y) : 0, &lx, &ly);
  } else {
    candidate = PointerCandidate(x, y, stage, &lx, &ly);
  }
  // When the pointer is over no widget, the previous widget gets a leave notice and the pointer
  // widget is cleared.
  if (!candidate) {
    KrWidget* old = mouseWidget;
    mouseWidget = 0;
    if (old) old->OnMouseOver(down, false);
    return;
  }
  if (mouseWidget != candidate) {
    KrWidget* old = mouseWidget;
    mouseWidget = candidate;
    // The previous widget hears that it was left before the new one hears that it was entered.
    if (old) old->OnMouseOver(down, false);
    // The leave notice may have destroyed the widget entered.
    if (Gone(candidate)) {
      if (mouseWidget == candidate) mouseWidget = 0;
      return;
    }
    candidate->OnMouseOver(down, true);
  }
  // The move notice goes to the current pointer widget unless a notice destroyed it.
  if (mouseWidget && !Gone(mouseWidget))
    mouseWidget->OnMouseMove(down, lx, ly);
}

void KrInputRouter::HandleButton(const SDL_Event* ev, KrStage* stage) {
  const int button = ev->button.button;
  // Any other button is ignored and leaves buttonDown untouched.
  if (button != kLeftButton && button != kRightButton) return;
  const bool pressed = ev->button.state != 0;
  // One flag for both buttons: a second button while one is held is not
  // reported.
  if (pressed == (buttonDown != 0)) return;
  buttonDown = pressed ? 1 : 0;
  const int x = ev->button.x;
  const int y = ev->button.y;
  // The button goes to the widget set by the last motion event, so a click with no motion before
  // it reaches no widget.
  if (mouseWidget) {
    int lx = 0, ly = 0;
    ToLocal(mouseWidget, x, y, stage ? stage->WindowAt(x, y) : 0, &lx, &ly);
    int kind = button == kLeftButton
                   ? (pressed ? KrWidget::kLeftDown : KrWidget::kLeftUp)
                   : (pressed ? KrWidget::kRightDown : KrWidget::kRightUp);
    mouseWidget->OnMouseButton(kind, lx, ly);
    return;
  }
  // A right click outside every widget does nothing.
  if (button != kLeftButton) return;
  // A left click outside every widget takes the focus away, unless the
  // focus was just given (by a Tab, or from outside the routing).
  KrWidget* focused = FocusedWidget();
  if (focused && !focusChanged) {
    // The index is cleared before the notice, so the widget already counts as unfocused when
    // OnFocus runs.
    focusIndex = -1;
    focused->OnFocus(false);
  }
}
