// Drives canvas drawing with random arguments (huge, negative, beyond the
// canvas): the pen walk never reports a pixel outside its area, lines drawn
// through a draw target leave the guard words around the bitmap untouched,
// and a canvas actor's operations stay within its bitmap (the sanitizer
// build catches any stray write).
#include <SDL/SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "actors/Actor.h"
#include "actors/CanvasDrawing.h"
#include "fuzz/FuzzInput.h"
#include "game/GameControl.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrStage.h"

// Stops the run at a broken rule, printing the line and the text of the condition that failed.
#define CHECK(condition)                                                     \
  do {                                                                       \
    if (!(condition)) {                                                      \
      fprintf(stderr, "rule broken at line %d: %s\n", __LINE__, #condition); \
      abort();                                                               \
    }                                                                        \
  } while (0)

namespace {

// Fill value for the words on both sides of the pixel area; a changed guard word shows that a
// write went past the bitmap.
const uint32_t kGuard = 0xdeadbeefu;
const int kGuardWords = 64;

struct WalkCheck {
  CanvasClip area;
  int count;
};

// Callback for WalkPenPoint: aborts on any point outside the half-open area, xmin to xmax-1 and
// ymin to ymax-1, and counts the points reported.
void RecordInside(void* context, int x, int y, uint32_t) {
  WalkCheck* check = static_cast<WalkCheck*>(context);
  CHECK(x >= check->area.xmin && x < check->area.xmax);
  CHECK(y >= check->area.ymin && y < check->area.ymax);
  ++check->count;
}

int Coordinate(fuzz::Reader& in) {
  // Mostly near the canvas, sometimes anywhere in the int range.
  uint32_t raw = in.take(4);
  // With the top bit set, the shift drops it and gives an even int anywhere in range, negative
  // ones included; 0x80000003 gives 6.
  if (raw & 0x80000000u) return int32_t(raw << 1);
  // Here raw is below 2^31, so the remainder is 0 to 199 and the result -100 to 99; raw 250 gives
  // 50 - 100 = -50.
  return int(int32_t(raw) % 200) - 100;
}

void DrawGuardedLine(fuzz::Reader& in, int width, int height) {
  // The pixel area starts at index kGuardWords, so width*height words are bounded by 64 guard
  // words on each side.
  std::vector<uint32_t> block(size_t(width) * height + 2 * kGuardWords, kGuard);
  KrDrawTarget target;
  // When the target cannot be made over this memory, nothing is drawn and nothing is checked.
  if (!target.InitFromMemory(&block[kGuardWords], width, height)) return;
  CanvasClip clip = {0, 0, width, height};
  int x1 = Coordinate(in), y1 = Coordinate(in), x2 = Coordinate(in), y2 = Coordinate(in);
  // Pen size from -1 to 15, so invalid and zero sizes are driven too.
  int size = int(in.take(1) % 17) - 1;
  DrawCanvasLine(&target, clip, x1, y1, x2, y2, 0x12345678u, size);
  for (int i = 0; i < kGuardWords; ++i) {
    CHECK(block[i] == kGuard);
    CHECK(block[block.size() - 1 - i] == kGuard);
  }
}

}  // namespace

// The stage and controller are made once, on dummy video and audio drivers, and kept for later
// inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static GameControl* controller = nullptr;
  if (!controller) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 0;
    SDL_Surface* screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 64, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    new KrStage(screen);
    controller = new GameControl;
    controller->CreateAxis();
  }
  fuzz::Reader in = {data, size};
  // Width and height each come from one byte and run from 1 to 40.
  int width = int(in.take(1) % 40) + 1, height = int(in.take(1) % 40) + 1;
  Actor* board = new Actor(tvkString("board"), nullptr, kActorCanvas, width, height, false,
                           nullptr, false, -1);
  for (int step = 0; step < 32 && in.size; ++step) {
    switch (in.take(1) % 9) {
      case 0:
        board->CanvasSetPen(Coordinate(in), Coordinate(in), Coordinate(in),
                            double(int32_t(in.take(4))) / 1e6, Coordinate(in));
        break;
      case 1: board->CanvasMoveTo(Coordinate(in), Coordinate(in)); break;
      case 2: board->CanvasLineTo(Coordinate(in), Coordinate(in)); break;
      case 3: board->CanvasPutPixel(Coordinate(in), Coordinate(in)); break;
      case 4:
        board->CanvasErase(Coordinate(in), Coordinate(in), Coordinate(in),
                           double(int32_t(in.take(4))) / 1e6);
        break;
      case 5: board->CanvasSave(); break;
      case 6: board->CanvasRestore(); break;
      case 7: {
        WalkCheck check = {{0, 0, width, height}, 0};
        WalkPenPoint(Coordinate(in), Coordinate(in), int(in.take(1) % 20) - 2, check.area,
                     RecordInside, &check, 0);
        CHECK(check.count <= 36);  // the start and rings of 3, 5, 7, 9 and 11
        break;
      }
      default: DrawGuardedLine(in, width, height); break;
    }
  }
  // Deleting the board, then delivering its messages and dropping clone counters, leaves the
  // shared controller as the next input expects.
  delete board;
  controller->DeliverActorMessages();
  Actor::RemoveAllCloneCounters();
  return 0;
}
