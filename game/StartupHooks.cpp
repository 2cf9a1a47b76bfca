// The controller's side of the libraries' hook tables.
#include "game/StartupHooks.h"

#include <SDL/SDL.h>

#include "game/GameClock.h"
#include "foundation/ImageFiles.h"
#include "game/GameControl.h"
#include "game/InterpreterHostHooks.h"
#include "sprite/KrBinaryDataResource.h"
#include "sprite/KrFontResource.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrSprite.h"
#include "sprite/KrSpriteResource.h"
#include "sprite/KrStage.h"
#include "sprite/KrWidgetHooks.h"

namespace {

// Set only by InstallStartupHooks; while it is false, FindGameDataImage returns null for every
// name, including any look-up made before start-up installs the hooks.
bool gDecodeImages = false;

// With no controller every actor accepts input; otherwise the controller decides, with the untyped
// pointer taken as an Actor.
bool ActorAcceptsInput(void* actor) {
  GameControl* controller = TheGameControl();
  return !controller || controller->AcceptsInput(static_cast<Actor*>(actor));
}

bool NoAutoIndent() { return false; }

SDL_Surface* LookUpImage(const char* name) { return FindGameDataImage(name); }

}  // namespace

// Null when decoding is off, there is no engine or no name, or the vault has no data of that name.
// Otherwise the bytes are wrapped in a read-only SDL stream that SDL_LoadBMP_RW frees itself
// (second argument 1). The result is null when the bytes are no BMP.
SDL_Surface* FindGameDataImage(const char* name) {
  KrStage* engine = KrStage::Engine();
  if (!gDecodeImages || !engine || !name) return nullptr;
  KrBinaryDataResource* data = engine->Vault()->GetBinaryData(tvkString(name));
  if (!data || !data->Data()) return nullptr;
  SDL_RWops* bytes = SDL_RWFromConstMem(data->Data(), int(data->Size()));
  return bytes ? SDL_LoadBMP_RW(bytes, 1) : nullptr;
}

// The flag is stored first, so the image look-up installed below sees it. The widget table starts
// zeroed, so any widget slot not set here stays null.
void InstallStartupHooks(bool decodeImages) {
  gDecodeImages = decodeImages;
  KrSpriteResource::RegisterReader();
  KrFontResource::RegisterReader();
  KrSprite::SetTileLayerQuery(SpriteActorHasTiles);
  InstallGameDataImageLookup(LookUpImage);
  KrWidgetHooks hooks = {};
  hooks.ActorAcceptsInput = ActorAcceptsInput;
  hooks.InGameMode = InGameModeNow;
  hooks.IsStandalone = IsStandaloneNow;
  hooks.TextAutoIndentEnabled = NoAutoIndent;
  hooks.Ticks = tvkGetTicks;
  SetWidgetHooks(hooks);
  InstallInterpreterHostHooks();
}
