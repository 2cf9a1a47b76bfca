// What the widgets ask of the game controller, which the sprite engine cannot
// know itself: whether an actor may take input now, whether a game is
// playing, whether the game data came packed, and whether the text editor
// indents after '{'. The sprite engine never includes the controller's
// headers; the controller installs its own table when it starts, and tests
// install observing tables through ScopedWidgetHooks.
//
// Every slot is called on the main thread only (widgets live there) and may
// be left null in a table given to SetWidgetHooks: a null slot keeps the
// default answer for that question. The defaults are the answers of the
// handheld player when no controller exists.
#ifndef TVK_SPRITE_KRWIDGETHOOKS_H
#define TVK_SPRITE_KRWIDGETHOOKS_H

#include <stdint.h>

#include "platform/HookTable.h"

struct KrWidgetHooks {
  // Whether the actor (a widget's owner, given as the user data of the
  // widget's parent node, never null) may take keyboard and mouse input:
  // there is no modal actor, or it is the modal actor or one of its
  // descendants. Asked by the text widget before it acts on a key, a click
  // or the pointer entering it. Default: true (no modal actor).
  bool (*ActorAcceptsInput)(void* actor);
  // Whether a game is playing (game mode). Asked when a text widget with an
  // owner is attached: outside a game, in the editor's view, such a widget
  // shows its text but never takes input. Default: false.
  bool (*InGameMode)();
  // Whether the game data came packed with its trailer (a standalone game),
  // which counts as playing for the same question. Default: false.
  bool (*IsStandalone)();
  // Whether typing '{' in a text widget asks for automatic indentation.
  // Asked after every '{' typed. The handheld answers false; the answer is
  // not acted on, as the player holds no script editor that would indent.
  // Default: false.
  bool (*TextAutoIndentEnabled)();
  // The clock that times double clicks, in milliseconds. Default:
  // SDL_GetTicks.
  uint32_t (*Ticks)();
};

// The defaults described above.
KrWidgetHooks DefaultWidgetHooks();

// The table starts as the defaults; null slots of a table given to Set take
// the default answers.
template <>
struct HookTableDefaults<KrWidgetHooks> {
  static KrWidgetHooks Initial() { return DefaultWidgetHooks(); }
  static void FillNullSlots(KrWidgetHooks& hooks);
};

// The table in use: every slot filled (defaults for the slots left null).
inline const KrWidgetHooks& CurrentWidgetHooks() { return HookTable<KrWidgetHooks>::Current(); }

// Replaces the whole table; null slots take the default answers. Returns
// the previous table.
inline KrWidgetHooks SetWidgetHooks(const KrWidgetHooks& hooks) { return HookTable<KrWidgetHooks>::Set(hooks); }

// Installs a table for the life of the object and puts the previous one
// back on destruction.
using ScopedWidgetHooks = HookTable<KrWidgetHooks>::Scoped;

#endif
