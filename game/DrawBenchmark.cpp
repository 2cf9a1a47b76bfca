// Five frames of two full-screen canvases through a temporary engine.
#include "game/DrawBenchmark.h"

#include <SDL/SDL.h>

#include "game/GameClock.h"
#include "sprite/KrCanvas.h"
#include "sprite/KrCanvasResource.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrStage.h"

namespace {

constexpr int kFrames = 5;

// Pixels whose x and y are both odd are opaque, the others transparent, so
// that every frame blends and copies alike.
void FillBenchmarkPixels(KrCanvasResource* canvas) {
  KrBitmap& bitmap = canvas->Bitmap();
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      bitmap.PixelAt(x, y).FromU32((x & 1) && (y & 1) ? 0xFF010101u : 0x00010101u);
    }
  }
  canvas->MarkPixelsChanged();
}

}  // namespace

int RunDrawBenchmark(SDL_Surface* screen) {
  SDL_ClearError();
  KrStage* engine = new KrStage(screen);
  KrStage::SetEngine(engine);
  KrCanvasResource* resource = new KrCanvasResource(tvkString(kDrawBenchmarkCanvas), screen->w, screen->h, true);
  FillBenchmarkPixels(resource);
  engine->Vault()->Register(resource);
  KrCanvas* first = new KrCanvas(resource, nullptr);
  KrCanvas* second = new KrCanvas(resource, nullptr);
  engine->Tree()->Insert(nullptr, first);
  engine->Tree()->Insert(nullptr, second);
  uint32_t start = tvkGetTicks();
  for (int i = 0; i < kFrames; ++i) {
    engine->InvalidateTree();
    first->SetPosition(i, 0);
    second->SetPosition(-i, 0);
    engine->Draw(true);
  }
  uint32_t end = tvkGetTicks();
  engine->Tree()->Destroy(first);
  engine->Tree()->Destroy(second);
  engine->Vault()->Unregister(resource);
  delete engine;
  KrStage::SetEngine(nullptr);
  SDL_ClearError();
  return int(end - start);
}
