// KrInputRouter: the widgets' event manager, one per process. It keeps the
// widgets that can take the keyboard focus (in Tab order), the focused one,
// the keyboard accelerators, the widget under the pointer and the mouse
// button state, and turns every SDL event the controller hands it into
// notices for the widgets: keys for the focused widget (and up its parent
// widgets), Tab and Shift-Tab into focus changes, accelerator keys into
// accelerator notices, pointer motion and buttons into hover, move and
// button notices. It never consumes an event.
//
// The lists hold pointers only; widgets belong to the image tree. A widget
// being destroyed leaves every list (KrWidget's destructor), and one
// destroyed while an event is being routed is never called again for that
// event.
#ifndef TVK_SPRITE_KRINPUTROUTER_H
#define TVK_SPRITE_KRINPUTROUTER_H

#include <SDL/SDL.h>
#include <stdint.h>

#include "foundation/GlGrowArray.h"

class KrStage;
class KrWidget;

struct stAccelerator {
  uint32_t modifiers;  // SDL key-modifier bits; any one of them matches
  int key;             // SDL key symbol
  KrWidget* widget;    // not owned
  bool operator==(const stAccelerator& o) const {
    return modifiers == o.modifiers && key == o.key && widget == o.widget;
  }
};

class KrInputRouter {
 public:
  // The router, made on the first call.
  static KrInputRouter* Instance();
  // The router when it was made, else null.
  static KrInputRouter* Existing();

  // No focus, no pointer widget, empty lists; turns SDL's Unicode
  // translation on so that key events carry the typed character.
  KrInputRouter();
  // The player never deletes the router; tests may, to start afresh.
  ~KrInputRouter();

  KrInputRouter(const KrInputRouter&) = delete;
  KrInputRouter& operator=(const KrInputRouter&) = delete;

  // Enters w into the focus, text-input and group lists it qualifies for.
  void AddWidget(KrWidget* w);
  void AddAccelerator(uint32_t modifiers, int key, KrWidget* w);
  // Takes w out of every list, its accelerators and the pointer capture;
  // the focus goes away (untold) when w had it. A focus index past an
  // earlier removed entry is not renumbered.
  void RemoveWidget(KrWidget* w);
  // RemoveWidget for a widget being destroyed: also no further notice of
  // the event being routed reaches it.
  void ForgetWidget(KrWidget* w);
  // Moves the focus to entry i of the focus list (wrapping once past the
  // end), telling the old and the new widget.
  void ChangeFocus(int i);
  // Focuses w; false when w cannot take the focus (not in the list).
  bool SetFocus(KrWidget* w);
  // Tells every member of w's selection group whether it is w.
  void SelectInGroup(KrWidget* w);
  // Routes one event to the widgets. stage may be null (no pointer hits).
  void HandleEvent(const SDL_Event* ev, KrStage* stage);

  int FocusIndex() const { return focusIndex; }
  // The focused widget, or null when the index names none.
  KrWidget* FocusedWidget() const;
  KrWidget* MouseWidget() const { return mouseWidget; }
  bool ButtonDown() const { return buttonDown != 0; }
  const GlGrowArray<KrWidget*>& FocusList() const { return focusList; }
  const GlGrowArray<KrWidget*>& TextInputList() const { return textInputList; }
  const GlGrowArray<KrWidget*>& GroupList() const { return groupList; }
  const GlGrowArray<stAccelerator>& Accelerators() const {
    return accelerators;
  }
  // Whether w appears anywhere in the router (lists, accelerators, capture).
  bool Holds(const KrWidget* w) const;

 private:
  void HandleKeyDown(const SDL_Event* ev, bool* returnedEarly);
  void HandleKeyUp(const SDL_Event* ev, bool* returnedEarly);
  void HandleMotion(const SDL_Event* ev, KrStage* stage);
  void HandleButton(const SDL_Event* ev, KrStage* stage);
  // The accelerator for key with a shared modifier bit whose widget has the
  // focus; -1 when none.
  int MatchingAccelerator(int key, uint32_t modifiers) const;
  // Offers the key to the focused widget and up its parent widgets.
  void OfferKey(const SDL_Event* ev);
  // The widget under (x, y) with the point in its local pixels.
  KrWidget* PointerCandidate(int x, int y, KrStage* stage, int* lx, int* ly);
  static void ToLocal(KrWidget* w, int x, int y, int window, int* lx,
                      int* ly);
  bool Gone(const KrWidget* w) const;
  void EndRouting();

  int focusIndex;
  KrWidget* mouseWidget;
  uint8_t buttonDown;
  uint8_t focusChanged;
  GlGrowArray<KrWidget*> focusList;
  GlGrowArray<KrWidget*> textInputList;
  GlGrowArray<KrWidget*> groupList;
  GlGrowArray<stAccelerator> accelerators;
  // Widgets destroyed while the current event is routed.
  GlGrowArray<KrWidget*> destroyedWhileRouting;
  int routingDepth;
};

#endif
