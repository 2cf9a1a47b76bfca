// KrWidget: the base of the sprite engine's widgets. A widget is a node that
// draws nothing itself (its children are its look); the input router feeds
// it focus, key, accelerator and mouse notices through the virtual hooks
// below, and it reports what happened to it to its listeners.
//
// A widget leaves the input router when it is destroyed, so the router never
// holds a destroyed widget.
#ifndef TVK_SPRITE_KRWIDGET_H
#define TVK_SPRITE_KRWIDGET_H

#include <SDL/SDL.h>
#include <stdint.h>

#include "foundation/GlGrowArray.h"
#include "sprite/IKrWidgetListener.h"
#include "sprite/KrImNode.h"
#include "sprite/KrWidgetStyle.h"

class KrWidget : public KrImNode, public IKrWidgetListener {
 public:
  // Mouse button notice kinds.
  enum { kLeftUp = 0, kLeftDown = 1, kRightUp = 2, kRightDown = 3 };

  explicit KrWidget(const KrWidgetStyle& style);
  // Leaves the input router (focus, lists, accelerators, pointer capture);
  // listeners are not told.
  ~KrWidget() override;

  KrWidget* AsWidget() override { return this; }

  // Hooks of the input router; the defaults take nothing and do nothing.
  virtual bool IsTextInput() { return false; }
  virtual void OnMouseOver(bool buttonDown, bool entered) {}
  // x, y in the widget's local pixels.
  virtual void OnMouseMove(bool buttonDown, int x, int y) {}
  virtual void OnMouseButton(int kind, int x, int y) {}
  virtual bool CanTakeFocus() { return false; }
  virtual void OnFocus(bool gained) {}
  // True when the key was handled; otherwise the router offers it to the
  // parent widget.
  virtual bool OnKey(const SDL_Event* ev) { return false; }
  virtual bool IsGroupMember() { return false; }
  virtual void OnGroupSelect(bool selected) {}
  virtual void OnAccelerator(bool down, uint32_t modifiers, int key) {}
  bool OnWidgetEvent(KrWidget* source, int kind, int data, intptr_t p3,
                     int p4, int p5) override {
    return false;
  }

  // Reports to every listener in order; a listener attached during the walk
  // hears this report too, one detached before its turn does not. Detached
  // entries are compacted afterwards.
  void FireEvent(int kind, int data, intptr_t p3, int p4, int p5);
  // Reports with data 1 for marked and 0 for the others.
  void FireEventMarked(int kind, intptr_t p3, int p4, int p5,
                       IKrWidgetListener* marked);
  // Appends l unless it is already listening.
  void AttachListener(IKrWidgetListener* l);
  // Clears l's entry (compacted at the next report); its index, or -1.
  int DetachListener(IKrWidgetListener* l);
  // An accelerator of the input router that reaches this widget.
  void AddAccelerator(uint32_t modifiers, int key);
  // The nearest ancestor that is a widget; null when none.
  KrWidget* ParentWidget() const;

  int GroupId() const { return groupId; }
  void SetGroupId(int id) { groupId = id; }
  const KrWidgetStyle& Style() const { return style; }
  int ListenerCount() const { return listeners.Count(); }
  IKrWidgetListener* ListenerAt(int i) const { return listeners[i]; }

 protected:
  GlGrowArray<IKrWidgetListener*> listeners;
  int groupId;
  KrWidgetStyle style;
};

#endif
