/*
 * Supplies the widget hook defaults, each slot answering as if no controller existed, and the fill
 * step the hook table runs so that an installed table with null slots takes the defaults slot by
 * slot.
 */
#include "sprite/KrWidgetHooks.h"

#include <SDL/SDL.h>

namespace {

bool AcceptsAnyActor(void*) { return true; }
bool Never() { return false; }
uint32_t MediaLibraryTicks() { return SDL_GetTicks(); }

}  // namespace

KrWidgetHooks DefaultWidgetHooks() {
  KrWidgetHooks hooks;
  hooks.ActorAcceptsInput = &AcceptsAnyActor;
  hooks.InGameMode = &Never;
  hooks.IsStandalone = &Never;
  hooks.TextAutoIndentEnabled = &Never;
  hooks.Ticks = &MediaLibraryTicks;
  return hooks;
}

// Each slot is checked on its own, so a table may replace any subset of answers.
void HookTableDefaults<KrWidgetHooks>::FillNullSlots(KrWidgetHooks& h) {
  const KrWidgetHooks defaults = DefaultWidgetHooks();
  if (!h.ActorAcceptsInput) h.ActorAcceptsInput = defaults.ActorAcceptsInput;
  if (!h.InGameMode) h.InGameMode = defaults.InGameMode;
  if (!h.IsStandalone) h.IsStandalone = defaults.IsStandalone;
  if (!h.TextAutoIndentEnabled)
    h.TextAutoIndentEnabled = defaults.TextAutoIndentEnabled;
  if (!h.Ticks) h.Ticks = defaults.Ticks;
}
