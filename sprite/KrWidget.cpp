#include "sprite/KrWidget.h"

#include "sprite/KrInputRouter.h"

KrWidget::KrWidget(const KrWidgetStyle& widgetStyle)
    : groupId(0), style(widgetStyle) {}

KrWidget::~KrWidget() {
  // Only an existing router can hold the widget; making one here would be
  // pointless work at shutdown.
  if (KrInputRouter* router = KrInputRouter::Existing())
    router->ForgetWidget(this);
}

void KrWidget::FireEvent(int kind, int data, intptr_t p3, int p4, int p5) {
  bool metDetached = false;
  // The count is read again at every step: listeners may attach or detach
  // others while they are told.
  for (int i = 0; i < listeners.Count(); ++i) {
    IKrWidgetListener* l = listeners[i];
    if (l)
      l->OnWidgetEvent(this, kind, data, p3, p4, p5);
    else
      metDetached = true;
  }
  if (!metDetached) return;
  for (int i = 0; i < listeners.Count();) {
    if (listeners[i])
      ++i;
    else
      listeners.RemoveAt(i);
  }
}

void KrWidget::FireEventMarked(int kind, intptr_t p3, int p4, int p5,
                               IKrWidgetListener* marked) {
  for (int i = 0; i < listeners.Count(); ++i) {
    IKrWidgetListener* l = listeners[i];
    if (l) l->OnWidgetEvent(this, kind, l == marked ? 1 : 0, p3, p4, p5);
  }
}

void KrWidget::AttachListener(IKrWidgetListener* l) {
  if (l && listeners.Find(l) < 0) listeners.PushBack(l);
}

int KrWidget::DetachListener(IKrWidgetListener* l) {
  int index = listeners.Find(l);
  if (index >= 0) listeners[index] = 0;
  return index;
}

void KrWidget::AddAccelerator(uint32_t modifiers, int key) {
  KrInputRouter::Instance()->AddAccelerator(modifiers, key, this);
}

KrWidget* KrWidget::ParentWidget() const {
  for (KrImNode* n = Parent(); n; n = n->Parent())
    if (KrWidget* w = n->AsWidget()) return w;
  return 0;
}
