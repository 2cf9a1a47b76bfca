#include "tests/harness/HeadlessGame.h"

#include <SDL/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/FilePaths.h"
#include "game/GameClock.h"
#include "foundation/GameFilePath.h"
#include "foundation/tvkString.h"
#include "game/FramePacer.h"
#include "game/GameControl.h"
#include "game/GameDataContainer.h"
#include "game/MainLoop.h"
#include "game/PlayerStartup.h"
#include "platform/ClockHooks.h"
#include "script/ScriptBridge.h"
#include "sprite/KrStage.h"

namespace harness {

namespace {

Screen CopyScreen(SDL_Surface* surface) {
  Screen screen;
  if (!surface) return screen;
  screen.width = surface->w;
  screen.height = surface->h;
  screen.pixels.resize(size_t(surface->w) * surface->h);
  SDL_LockSurface(surface);
  const SDL_PixelFormat* format = surface->format;
  for (int y = 0; y < surface->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < surface->w; ++x) {
      Uint32 value = 0;
      const Uint8* at = row + x * format->BytesPerPixel;
      switch (format->BytesPerPixel) {
        case 2: value = *reinterpret_cast<const Uint16*>(at); break;
        case 4: value = *reinterpret_cast<const Uint32*>(at); break;
        case 3: value = Uint32(at[0]) | (Uint32(at[1]) << 8) | (Uint32(at[2]) << 16); break;
        default: value = *at; break;
      }
      Uint8 r, g, b;
      SDL_GetRGB(value, const_cast<SDL_PixelFormat*>(format), &r, &g, &b);
      screen.pixels[size_t(y) * surface->w + x] = (Uint32(r) << 16) | (Uint32(g) << 8) | b;
    }
  }
  SDL_UnlockSurface(surface);
  return screen;
}

// The screen as the frame left it, and whether a full redraw of the same
// tree paints the same pixels.
bool CaptureWithFullRedrawCheck(KrStage* engine, Screen* out) {
  *out = CopyScreen(engine->Screen());
  engine->InvalidateRect(engine->ScreenBounds(), 0);
  engine->Draw(true, nullptr);
  Screen full = CopyScreen(engine->Screen());
  return full.pixels == out->pixels;
}

// Sends stdout into a temporary file for the run.
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = dup(fileno(stdout));
    if (file_ && saved_ >= 0) dup2(fileno(file_), fileno(stdout));
  }
  std::string Finish() {
    std::fflush(stdout);
    std::string text;
    if (saved_ >= 0) {
      dup2(saved_, fileno(stdout));
      close(saved_);
      saved_ = -1;
    }
    if (file_) {
      std::rewind(file_);
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
      std::fclose(file_);
      file_ = nullptr;
    }
    return text;
  }
  ~StdoutCapture() { Finish(); }

 private:
  FILE* file_ = nullptr;
  int saved_ = -1;
};

bool Wanted(const std::vector<int>& frames, int frame) {
  for (int f : frames)
    if (f == frame) return true;
  return false;
}

// SDL 1.2's queue holds one event fewer than its 128 places.
constexpr int kQueuePlaces = 128;

// Where a pointer event puts the pointer; false for other events.
bool PointerPlaceOf(const SDL_Event& event, Uint16* x, Uint16* y) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      *x = event.motion.x;
      *y = event.motion.y;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      *x = event.button.x;
      *y = event.button.y;
      return true;
    default:
      return false;
  }
}

// A queued event leaves SDL's pointer state where it was, and the game reads
// that state every frame: a pointer event of the input moves it too, as a
// real pointer does. SDL moves it only by a warp, which posts a motion event
// of its own; the game must get the input's events alone, so the queue is
// taken out around the warp, what the warp posted dropped, and put back.
void MovePointerTo(Uint16 x, Uint16 y) {
  SDL_Event queued[kQueuePlaces];
  int count = SDL_PeepEvents(queued, kQueuePlaces, SDL_GETEVENT, SDL_ALLEVENTS);
  SDL_WarpMouse(x, y);
  SDL_Event posted[kQueuePlaces];
  SDL_PeepEvents(posted, kQueuePlaces, SDL_GETEVENT, SDL_ALLEVENTS);
  if (count > 0) SDL_PeepEvents(queued, count, SDL_ADDEVENT, SDL_ALLEVENTS);
}

// SDL's dummy video driver has no keyboard: the input is its keyboard, and
// does with a key event what SDL does with one it reads, the key's byte in
// SDL's key state first (which the player's key state follows for SDL's own
// codes), then the event. The player's other codes follow the events.
void SetSdlKeyState(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
  int count = 0;
  Uint8* state = SDL_GetKeyState(&count);
  int code = event.key.keysym.sym;
  if (state && code >= 0 && code < count) state[code] = event.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
}

// Load requests waiting in the queue: a step that takes one and fails
// failed to open the game to load.
int QueuedLoadRequests() {
  SDL_Event queued[kQueuePlaces];
  int count = SDL_PeepEvents(queued, kQueuePlaces, SDL_PEEKEVENT, SDL_EVENTMASK(kLoadGameEvent));
  return count < 0 ? 0 : count;
}

void PushDue(const std::vector<InputEvent>& input, int frame, size_t* next) {
  while (*next < input.size() && input[*next].frame <= frame) {
    SDL_Event event = input[*next].event;
    Uint16 x = 0, y = 0;
    if (PointerPlaceOf(event, &x, &y)) MovePointerTo(x, y);
    SetSdlKeyState(event);
    if (!input[*next].unheard) SDL_PushEvent(&event);
    ++*next;
  }
}

}  // namespace

bool Screen::WriteBmp(const std::string& path) const {
  SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  if (!surface) return false;
  SDL_LockSurface(surface);
  for (int y = 0; y < height; ++y) {
    Uint8* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < width; ++x) {
      Uint32 value = SDL_MapRGB(surface->format, Uint8(At(x, y) >> 16), Uint8(At(x, y) >> 8), Uint8(At(x, y)));
      row[x * 3 + 0] = Uint8(value);
      row[x * 3 + 1] = Uint8(value >> 8);
      row[x * 3 + 2] = Uint8(value >> 16);
    }
  }
  SDL_UnlockSurface(surface);
  bool ok = SDL_SaveBMP(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

RunResult RunHeadless(const RunOptions& options) {
  RunResult result;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ScopedVirtualClock clock(1000);
  // Games play with their scripts, as in the players.
  InstallScriptBridge();
  StdoutCapture capture;
  ResetGameClock();
  InitPlayer();
  std::srand(options.seed);
  srandom(options.seed);
  tvkString name(options.gameFile.c_str());
  tvkString fileName, directory;
  SplitPath(name, fileName, directory);
  if (directory.length == 0) directory = tvkString(".");
  GameControl* controller = TheGameControl();
  controller->SetStartDirectory(directory);
  SetGameStartDirectory(directory.GetCharBuf());
  if (!controller->OpenGame(fileName)) {
    std::printf("%s\n", *GameOpenFailureReason() ? GameOpenFailureReason() : SDL_GetError());
    ShutdownPlayer();
    result.exitCode = kExitNoGame;
    result.output = capture.Finish();
    return result;
  }
  result.opened = true;
  FinishStartup(options.gameFile.c_str(), 0);
  ResetMainLoop();
  std::vector<InputEvent> input = options.input;
  std::stable_sort(input.begin(), input.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
  size_t next = 0;
  int frame = 0;
  int idleSteps = 0;
  PushDue(input, frame, &next);
  while (frame < options.frames) {
    uint32_t before = gFrameCounter;
    int loadRequests = QueuedLoadRequests();
    if (!PlayStep()) {
      // Game data found damaged while the game plays, or a game to load that
      // does not open, ends it as it ends the players.
      result.damage = GameOpenFailureReason();
      result.ended = result.damage.empty();
      result.loadFailed = !result.damage.empty() && QueuedLoadRequests() < loadRequests;
      break;
    }
    // A frame step advances the game's counter by one. A game that loads a
    // game sets it back to 0 without running a frame: no frame either.
    if (gFrameCounter != before + 1) {
      if (++idleSteps > options.maxStepsPerFrame) {
        result.stalled = true;
        break;
      }
      continue;
    }
    idleSteps = 0;
    ++frame;
    if (options.afterFrame) options.afterFrame(frame, options.context);
    if (Wanted(options.capture, frame)) {
      Screen screen;
      if (!CaptureWithFullRedrawCheck(PlayerEngine(), &screen)) result.redrawMismatches.push_back(frame);
      result.screens[frame] = screen;
    }
    PushDue(input, frame, &next);
  }
  result.framesRun = frame;
  result.undeliveredEvents = int(input.size() - next);
  result.gameClockAtEnd = tvkGetTicks();
  if (options.processEndsAfter) {
    ShutdownPlayerForExit();
  } else {
    ShutdownPlayer();
  }
  SDL_Event leftover;
  while (SDL_PollEvent(&leftover)) {
  }
  result.exitCode = result.damage.empty() ? kExitNormal : kExitNoGame;
  result.output = capture.Finish();
  return result;
}

}  // namespace harness
