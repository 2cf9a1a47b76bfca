// IKrWidgetListener: what a widget reports to. Every widget is one too, so
// widgets can listen to each other.
#ifndef TVK_SPRITE_IKRWIDGETLISTENER_H
#define TVK_SPRITE_IKRWIDGETLISTENER_H

#include <stdint.h>

class KrWidget;

class IKrWidgetListener {
 public:
  virtual ~IKrWidgetListener() {}

  // source reported an event of kind. data is 1 for the listener a marked
  // report names, else what the kind says; p3 is pointer-sized because some
  // kinds pass an address (the SDL event) and others a number (a screen y).
  // The answer is ignored by the reporting widget.
  virtual bool OnWidgetEvent(KrWidget* source, int kind, int data,
                             intptr_t p3, int p4, int p5) = 0;
};

#endif
