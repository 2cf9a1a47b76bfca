// Feeds arbitrary bytes to the tile-layer record reader of a sprite actor
// under both string forms: the reader never makes more tiles than the bytes
// can hold, never reads past the input, and the layer measures and copies
// whatever it read.
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "actors/Actor.h"
#include "actors/Tile.h"
#include "foundation/GameStreamReader.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "game/GameControl.h"
#include "platform/tvkLog.h"
#include "sprite/KrStage.h"

#define CHECK(condition)                                                     \
  do {                                                                       \
    if (!(condition)) {                                                      \
      fprintf(stderr, "rule broken at line %d: %s\n", __LINE__, #condition); \
      abort();                                                               \
    }                                                                        \
  } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static GameControl* controller = nullptr;
  if (!controller) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 0;
    SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 48, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    new KrStage(screen);
    controller = new GameControl;
    controller->CreateAxis();
  }
  if (size < 1) return 0;
  tvkLogCapture quiet;  // refusals are expected here
  bool modern = data[0] & 1;
  SetGameFileVersion(modern ? 48 : 12);
  SetStreamStringPrefixed(modern);
  SetStringsScrambled(modern);
  tvkRWops* stream = tvkRWFromConstMem(data + 1, int(size - 1));
  Actor* floor = new Actor(tvkString("floor"), nullptr, kActorSprite, 0, 0, false, nullptr, false, -1);
  floor->tile = new Tile(floor);
  GameStreamReader in(stream);
  bool ok = floor->tile->Load(in);
  long read = tvkRWtell(stream);
  CHECK(read >= 0 && size_t(read) <= size - 1);
  // A tile takes 15 bytes of the record.
  CHECK(size_t(floor->tile->GetTileCount()) * 15 <= size);
  CHECK(ok == in.Ok());
  CHECK(floor->tile->GetWidth() >= 1 && floor->tile->GetHeight() >= 1);
  Actor* copy = new Actor(tvkString("floor"), nullptr, kActorSprite, 0, 0, false, nullptr, false, -1);
  Tile::CopyLayer(floor, copy);
  CHECK(copy->tile && copy->tile->GetTileCount() == floor->tile->GetTileCount());
  tvkRWclose(stream);
  delete copy;
  delete floor;
  controller->DeliverActorMessages();
  Actor::RemoveAllCloneCounters();
  return 0;
}
