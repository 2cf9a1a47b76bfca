// The window's caption, set through whatever window the player has.
#ifndef TVK_FOUNDATION_WINDOWCAPTION_H
#define TVK_FOUNDATION_WINDOWCAPTION_H

#include "platform/HookTable.h"

struct CaptionHooks {
  // Sets the window's caption and icon title. Called on the main thread,
  // through SetWindowCaption, whenever the game or the player names the
  // window; the title is non-null, the icon title may be null. The desktop
  // start-up installs one that sets the real caption. Null (the default and
  // the handheld, which has no window) means captions go nowhere.
  void (*SetCaption)(const char* title, const char* icon);
};

// Empty until a table is installed; a table given to Set is used as it is.
template <>
struct HookTableDefaults<CaptionHooks> : EmptyUntilInstalled<CaptionHooks> {};

inline const CaptionHooks& CurrentCaptionHooks() { return HookTable<CaptionHooks>::Current(); }
inline CaptionHooks SetCaptionHooks(const CaptionHooks& hooks) { return HookTable<CaptionHooks>::Set(hooks); }
using ScopedCaptionHooks = HookTable<CaptionHooks>::Scoped;

// The one-function form the players and tests install: null removes it.
typedef void (*CaptionHook)(const char* title, const char* icon);
inline void InstallCaptionHook(CaptionHook hook) { SetCaptionHooks(CaptionHooks{hook}); }

// Forwards to the caption hook; does nothing while none is installed.
void SetWindowCaption(const char* title, const char* icon);

#endif
