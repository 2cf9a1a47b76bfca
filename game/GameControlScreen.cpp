// The screen: the game's resolution, restoring lost surfaces, the window
// icon and font look-ups.
#include <cstdio>
#include <vector>

#include "actors/Axis.h"
#include "foundation/ScreenLimits.h"
#include <cstdint>
#include "game/EventIntake.h"
#include "game/GameClock.h"
#include "game/GameControl.h"
#include "game/ScreenHooks.h"
#include "platform/tvkLog.h"
#include "sprite/KrBinaryDataResource.h"
#include "sprite/KrFontResource.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrStage.h"

namespace {

// Asked of the platform for every game screen.
constexpr Uint32 kGameScreenFlags = 0xC0100001u;

// What the last successful SetResolution saw.
struct LastResolution {
  bool known = false;
  uint8_t screenFlag = 0;
  uint8_t gameMode = 0;
};
LastResolution lastResolution;

// A memory surface the stage draws to when the device gives no screen at
// all: drawing then goes nowhere instead of into a freed surface.
SDL_Surface* fallbackScreen = nullptr;

SDL_Surface* FallbackScreen(int width, int height) {
  if (fallbackScreen && fallbackScreen->w == width && fallbackScreen->h == height) return fallbackScreen;
  SDL_Surface* made = SDL_CreateRGBSurface(SDL_SWSURFACE, width > 0 ? width : 1, height > 0 ? height : 1, 16,
                                           0xF800, 0x07E0, 0x001F, 0);
  if (!made) return fallbackScreen;
  // The stage may still be bound to the previous one: it is kept.
  static std::vector<SDL_Surface*> retired;
  if (fallbackScreen) retired.push_back(fallbackScreen);
  fallbackScreen = made;
  return made;
}

}  // namespace

// Rebinds the stage and what follows the screen size to a new screen.
static void RebindScreen(GameControl& game, KrStage* stage, SDL_Surface* screen) {
  KrBounds window(0, 0, screen->w - 1, screen->h - 1);
  stage->Init(screen, 1, &window, nullptr);
  if (game.axis) game.axis->SetScreenSize(screen->w, screen->h);
  game.SetBackgroundColor(game.backgroundColor);
  stage->InvalidateTree();
}

// After a failed opening SDL may have replaced or freed the stage's screen:
// the stage follows whatever screen there is now, or a memory surface.
static void KeepStageOnLiveScreen(GameControl& game, KrStage* stage, int width, int height) {
  // SDL reuses its screen record across modes, so the same pointer may
  // now describe other pixels and another size: rebind in every case.
  SDL_Surface* now = SDL_GetVideoSurface();
  SDL_Surface* target = now ? now : FallbackScreen(width, height);
  if (target) RebindScreen(game, stage, target);
}

// The message says it all, and the player shows it as it ends the game: the
// log keeps a record below the default level.
static bool RefuseResolution(int width, int height) {
  SDL_SetError("This game requires a screen resolution (%dx%d).\nPlease, change the %s resolution or contact "
               "the game vendor.",
               width, height, "machine");
  tvkLog(TVK_LOG_INFO, "SCREEN", "the screen cannot be set to %dx%d", width, height);
  return false;
}

bool GameControl::SetResolution(SDL_Surface* screen, int newWidth, int newHeight, bool newFullScreen) {
  if (!lastResolution.known) {
    lastResolution.screenFlag = screenFlag;
    lastResolution.gameMode = gameMode;
  }
  bool screenIsFull = screen && (screen->flags & SDL_FULLSCREEN) != 0;
  if (lastResolution.known && screen && screen->w == newWidth && screen->h == newHeight &&
      screenIsFull == newFullScreen && lastResolution.screenFlag == screenFlag &&
      lastResolution.gameMode == gameMode)
    return true;
  // No screen of this system can be that large: refused before SDL (whose
  // size arithmetic overflows) or the device allocates anything for it.
  if (!IsPossibleScreenSize(newWidth, newHeight)) return RefuseResolution(newWidth, newHeight);
  KrStage* stage = KrStage::Engine();
  SDL_Surface* opened = OpenScreenThroughHooks(newWidth, newHeight, kGameScreenFlags);
  if (!opened || opened->w != newWidth || opened->h != newHeight) {
    if (stage && stage->Screen()) KeepStageOnLiveScreen(*this, stage, screen ? screen->w : newWidth,
                                                        screen ? screen->h : newHeight);
    return RefuseResolution(newWidth, newHeight);
  }
  if (stage) RebindScreen(*this, stage, opened);
  lastResolution.known = true;
  lastResolution.gameMode = gameMode;
  lastResolution.screenFlag = screenFlag;
  return true;
}

void GameControl::RestoreVideoMode() {
  KrStage* stage = KrStage::Engine();
  if (!SurfacesLost() || !stage || !stage->Screen()) return;
  SDL_Surface* old = stage->Screen();
  int oldWidth = old->w, oldHeight = old->h;
  Uint32 oldFlags = old->flags;
  SDL_Surface* opened = OpenScreenThroughHooks(oldWidth, oldHeight, oldFlags);
  if (!opened) {
    SDL_VideoQuit();
    SDL_VideoInit(nullptr, 0);
    EventIntake::Install();
    opened = OpenScreenThroughHooks(oldWidth, oldHeight, oldFlags);
  }
  if (!opened) {
    // Nothing to show on: draw into memory and try again when the device
    // reports lost surfaces next.
    tvkLog(TVK_LOG_ERROR, "SCREEN", "the screen could not be opened again after it was lost");
    opened = FallbackScreen(oldWidth, oldHeight);
    if (!opened) return;
  }
  RebindScreen(*this, stage, opened);
  SDL_ClearError();
}

void GameControl::SetGameIcon() {
  KrStage* stage = KrStage::Engine();
  KrResourceVault* vault = stage ? stage->Vault() : nullptr;
  if (!vault) return;
  KrBinaryDataResource* icon = vault->GetBinaryData(tvkString("tvk Game Icon"));
  if (!icon || !icon->Data() || icon->Size() == 0) return;
  if (icon->Size() > uint32_t(INT32_MAX)) return;
  SDL_RWops* bytes = SDL_RWFromConstMem(icon->Data(), int(icon->Size()));
  SDL_Surface* image = bytes ? SDL_LoadBMP_RW(bytes, 1) : nullptr;
  if (!image) return;
  SDL_WM_SetIcon(image, nullptr);
  // SDL keeps its own copy of the icon.
  SDL_FreeSurface(image);
}

KrFontResource* GameControl::GetFontResource(const tvkString& name) {
  KrStage* stage = KrStage::Engine();
  KrResourceVault* vault = stage ? stage->Vault() : nullptr;
  KrFontResource* font = vault ? vault->GetFont(name) : nullptr;
  if (!font) SDL_ClearError();
  return font;
}
