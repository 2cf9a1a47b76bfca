// Start-up and shutdown of the player process.
#include "game/PlayerStartup.h"

#include <SDL/SDL_mixer.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/FilePaths.h"
#include "game/GameClock.h"
#include "foundation/GameFilePath.h"
#include "foundation/MemoryPolicy.h"
#include "foundation/WindowCaption.h"
#include "foundation/tvkString.h"
#include "game/EventIntake.h"
#include "game/FramePacer.h"
#include "game/GameControl.h"
#include "game/GameDataContainer.h"
#include "game/HandheldButtons.h"
#include "game/MainLoop.h"
#include "game/ScreenHooks.h"
#include "game/StartupHooks.h"
#include "game/TextArtVideoDrivers.h"
#include "platform/ButtonDeviceHooks.h"
#include "platform/ClosedPipeWrites.h"
#include "platform/OversizeFileWrites.h"
#include "interpreter/script_embedding.h"
#include "platform/DeviceMenuHooks.h"
#include "platform/DisplayConnectionHold.h"
#include "platform/QuitSignals.h"
#include "platform/QuitWatchdog.h"
#include "platform/TextArtQuitSignals.h"
#include "platform/X11ServerLoss.h"
#include "platform/PlatformHooks.h"
#include "platform/tvkLog.h"
#include "sprite/KrStage.h"

namespace {

constexpr int kKeyRepeatDelay = 500;
constexpr int kKeyRepeatInterval = 30;
constexpr uint32_t kOpenGLRequest = SDL_OPENGL;
constexpr const char* kUnexpectedExitCaption = "Error 2";

PlayerVariant gVariant = HandheldPlayerVariant();
SDL_Joystick* gJoystick = nullptr;
KrStage* gEngine = nullptr;
uint8_t gScreenOpened = 0;
int gDeviceMemory = -1;
// The code the player asked to exit with (-1: the exit did not come from
// the player).
int gRequestedExitCode = -1;

tvkString& CaptionPrefixText() {
  static tvkString prefix("Tavrik -");
  return prefix;
}

void CloseMixer() {
  if (GameControl* controller = TheGameControl()) {
    controller->CloseAudio();
  } else {
    Mix_CloseAudio();
  }
}

// Standard output on the handheld; the desktop's message box.
void ReportLoadFailure(const std::string& reason) {
  if (reason.empty()) return;
  CurrentPlatformHooks().ShowFatalError(reason.c_str(), "Error");
}

void DeleteEngine() {
  if (!gEngine) return;
  if (KrStage::Engine() == gEngine) KrStage::SetEngine(nullptr);
  delete gEngine;
  gEngine = nullptr;
}

// The file name and the start directory the command line chooses: a single
// argument with a directory part names the game; anything else means the
// player's own file (with its appended game data). True when arguments were
// given but not used that way.
bool ChooseGameFile(int argc, char** argv, tvkString& name, tvkString& directory) {
  if (argc == 2) SplitPath(tvkString(argv[1]), name, directory);
  bool argumentsUnused = argc > 2 || (argc == 2 && directory.length == 0);
  if (directory.length == 0 && argc > 0) SplitPath(tvkString(argv[0]), name, directory);
  // A player found through the search path has no directory in its name.
  if (directory.length == 0) directory = tvkString(".");
  return argumentsUnused;
}

std::string UsageLine(int argc, char** argv) {
  std::string program = argc > 0 ? argv[0] : "player";
  return "usage: " + program + " [DIRECTORY/GAME-FILE]";
}

// "--help" or "-h" as the only argument asks for the usage line alone (a
// game file of that name is still reached as ./--help).
bool AsksForUsage(int argc, char** argv) {
  return argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
}

// Why the player looked in its own file although arguments were given, and
// how to name a game file, for the message of a player without game data.
std::string UnusedArgumentsNote(int argc, char** argv) {
  if (argc == 2) {
    return std::string("The argument ") + argv[1] +
           " has no directory part, so the player looked for a game in its own file; a game file argument "
           "needs one (./" + argv[1] + ").";
  }
  return "The player takes one argument, a game file; given " + std::to_string(argc - 1) +
         ", it looked for a game in its own file.";
}

// Everything the start-up made, given back before the failure is shown.
void EndFailedStart(GameControl* controller) {
  CloseMixer();
  DeleteGameControl(controller);
  DeleteEngine();
  SDL_Quit();
  ReturnToDeviceMenu();
}

// With the pointer taken and hidden (a full screen game), SDL's X11 driver
// otherwise turns pointer positions into relative motion, warping the
// pointer back to the middle, and over and over looks through the whole of
// Xlib's queue for more motions: under a flood of input one pump of events
// takes time that grows with the square of what waits (minutes), and no
// quit is heard meanwhile. The
// game reads positions only. One set by the user stays.
void KeepPointerPositionsAbsolute() { setenv("SDL_MOUSE_RELATIVE", "0", 0); }

// SDL_Init with the variant's flags, on a display that stays up while SDL
// connects to it and that answers (see DisplayConnectionHold); a game drawn as text art ends
// on the usual signals as any other (see TextArtQuitSignals), and input
// piling up in the queue never keeps a quit out (see EventIntake).
bool StartMediaLibrary() {
  KeepPointerPositionsAbsolute();
  DisplayConnectionHold display;
  if (display.SilentDisplay()) {
    SDL_SetError("%s", MissingDisplayReason().c_str());
    return false;
  }
  TextArtQuitSignals& quitSignals = TheTextArtQuitSignals();
  quitSignals.NoteBeforeStart();
  if (!StartSdlWithoutTextArt(gVariant.initFlags)) return false;
  if (TextArtDriverRuns()) quitSignals.TakeBack();
  EventIntake::Install();
  return true;
}

void* EndThroughThreadExit(void*) { pthread_exit(nullptr); }

// Every SDL thread ends through pthread_exit, for which the C library loads
// its unwinder on first use; should that load fail for lack of memory, the
// process aborts before the memory policy can end it in order. One thread
// ended now, while memory is there, makes the load happen at start.
void LoadThreadExitUnwinder() {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, EndThroughThreadExit, nullptr) == 0) pthread_join(thread, nullptr);
}

// The desktop's game screen: a window at the display's depth, resizable,
// full screen only when the game asks for it.
SDL_Surface* OpenDesktopGameScreen(int width, int height, Uint32 flags) {
  GameControl* controller = TheGameControl();
  bool fullScreen = controller && controller->fullScreen;
  flags = fullScreen ? (flags | SDL_FULLSCREEN) : ((flags & ~SDL_FULLSCREEN) | SDL_RESIZABLE);
  return OpenScreen(width, height, 0, flags);
}

// The handheld's buttons are its joystick 0. Where the button device exists
// it is opened as the device's joystick driver would open it; a joystick SDL
// knows of is opened as well.
void OpenJoystick() {
  if (access(ButtonDevicePath(), F_OK) == 0) TheHandheldButtons().Open();
  if (SDL_NumJoysticks() > 0) gJoystick = SDL_JoystickOpen(0);
}

}  // namespace

PlayerVariant HandheldPlayerVariant() {
  PlayerVariant variant = {};
  variant.initFlags = SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_NOPARACHUTE;
  variant.screenFlags = 0xC0100001u;
  variant.screenDepth = 16;
  variant.openJoystick = true;
  variant.decodesGameDataImages = false;
  return variant;
}

PlayerVariant DesktopPlayerVariant() {
  PlayerVariant variant = {};
  variant.initFlags = SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE;
  variant.screenFlags = SDL_OPENGL | SDL_RESIZABLE;
  variant.screenDepth = 0;
  variant.openJoystick = false;
  variant.decodesGameDataImages = true;
  return variant;
}

const char* CaptionPrefix() { return CaptionPrefixText().GetCharBuf(); }
KrStage* PlayerEngine() { return gEngine; }

void ExitPlayer(int code) {
  gRequestedExitCode = code;
  CurrentPlatformHooks().ExitProcess(code);
}

void PreparePlayer(const PlayerVariant& variant) {
  gVariant = variant;
  gRequestedExitCode = -1;
  LoadThreadExitUnwinder();
  SetPlayerRunning(true);
}

int PlayerMain(int argc, char** argv, const PlayerVariant& variant) {
  PreparePlayer(variant);
  static bool registered = false;
  if (!registered) registered = std::atexit(OnUnexpectedExit) == 0;
  int result = RunPlayer(argc, argv);
  SetPlayerRunning(false);
  return result;
}

int RunPlayer(int argc, char** argv) {
  // Answered before the media library starts, so that it needs no display.
  if (AsksForUsage(argc, argv)) {
    tvkWriteMessage(STDOUT_FILENO, UsageLine(argc, argv).c_str(), "\n");
    ReturnToDeviceMenu();
    return kExitNormal;
  }
  if (!InitPlayer()) return gRequestedExitCode;
  tvkString name;
  tvkString directory;
  bool argumentsUnused = ChooseGameFile(argc, argv, name, directory);
  GameControl* controller = TheGameControl();
  controller->SetStartDirectory(directory);
  if (!controller->OpenGame(name)) {
    // The full reason (SDL's error text is short), kept past the shutdown.
    std::string reason = *GameOpenFailureReason() ? GameOpenFailureReason() : SDL_GetError();
    // The player's own file held no game (no trailer): the arguments may
    // have been meant as the game, or a game file was to be named.
    bool ownFileChosen = argumentsUnused || argc <= 1;
    if (ownFileChosen && !controller->IsStandalone() && !reason.empty()) {
      // What to write instead comes first: the candidates of the player's
      // own file that follow are the long part.
      if (argumentsUnused) reason = UnusedArgumentsNote(argc, argv) + "\n" + reason;
      reason += "\n" + UsageLine(argc, argv);
    }
    // A quit while the message shows ends the player with this code too.
    QuitWatchdog::NoteExitCode(kExitNoGame);
    EndFailedStart(controller);
    ReportLoadFailure(reason);
    return kExitNoGame;
  }
  FinishStartup(argc == 2 ? argv[1] : nullptr, 0);
  ResetMainLoop();
  while (PlayStep()) {
  }
  // However the game ended, the process ends now: within the watchdog's
  // grace, or by the watchdog.
  QuitWatchdog::Arm();
  std::string damage = GameOpenFailureReason();
  ShutdownPlayerForExit();
  if (!damage.empty()) {
    // Shown after the shut-down, for as long as the user takes to read it.
    QuitWatchdog::Disarm();
    QuitWatchdog::NoteExitCode(kExitNoGame);
    ReportLoadFailure(damage);
    return kExitNoGame;
  }
  return kExitNormal;
}

bool PlayStep() {
  // Game data found damaged during play (a record read on demand) ends the
  // game as a game that cannot be opened ends, not as a blank screen.
  return RunMainLoopStep() != 0 && !*GameOpenFailureReason();
}

bool InitPlayer() {
  const SDL_version* linked = SDL_Linked_Version();
  if (linked->minor <= 1) {
    tvkWriteMessage(STDOUT_FILENO, "SDL version must be at least 1.2.0\n");
    ExitPlayer(kExitSdlTooOld);
    return false;
  }
  if (!StartMediaLibrary()) {
    // An error, so on standard error with every other error.
    tvkWriteMessage(STDERR_FILENO, "Couldn't initialize SDL: ", SDL_GetError(), "\n");
    ExitPlayer(kExitSdlInitFailed);
    return false;
  }
  if (gVariant.openJoystick) OpenJoystick();
  GameControl* controller = new GameControl;
  SDL_Surface* screen = OpenScreen(controller->width, controller->height, gVariant.screenDepth, gVariant.screenFlags);
  if (!screen) {
    ExitPlayer(kExitNoVideoMode);
    return false;
  }
  if (!(screen->flags & SDL_OPENGL)) CaptionPrefixText().Append("-");
  CaptionPrefixText().Append(" ");
  SDL_ClearError();
  gEngine = new KrStage(screen);
  if (gVariant.screenDepth == 0) {
    ScreenHooks hooks = {OpenDesktopGameScreen};
    SetScreenHooks(hooks);
  }
  InstallStartupHooks(gVariant.decodesGameDataImages);
  controller->CreateAxis();
  int mouseX = 0;
  int mouseY = 0;
  SDL_GetMouseState(&mouseX, &mouseY);
  srandom(unsigned(mouseX + mouseY) + unsigned(time(nullptr)) + tvkGetTicks());
  return true;
}

SDL_Surface* OpenScreen(int width, int height, int depth, uint32_t flags) {
  SDL_Surface* screen = SetVideoModeTakingPointer(width, height, depth, flags & ~kOpenGLRequest);
  if (screen) gScreenOpened = 1;
  return screen;
}

void FinishStartup(const char* argument, int) {
  GameControl* controller = TheGameControl();
  if (controller && !controller->IsStandalone()) {
    tvkString caption = CaptionPrefixText() + "Untitled";
    SetWindowCaption(caption.GetCharBuf(), nullptr);
    SDL_EnableKeyRepeat(kKeyRepeatDelay, kKeyRepeatInterval);
  }
  MarkFrameDone();
}

void ShutdownPlayer() {
  SetShuttingDown(true);
  if (gJoystick && SDL_JoystickOpened(0)) {
    SDL_JoystickClose(gJoystick);
    gJoystick = nullptr;
  }
  TheHandheldButtons().Close();
  if (GameControl* controller = TheGameControl()) {
    controller->SetGameMode(false, true);
    DeleteGameControl(controller);
  }
  DeleteEngine();
  Mix_CloseAudio();
  SDL_Quit();
  ReturnToDeviceMenu();
}

void ShutdownPlayerForExit() {
  SetShuttingDown(true);
  if (gJoystick && SDL_JoystickOpened(0)) {
    SDL_JoystickClose(gJoystick);
    gJoystick = nullptr;
  }
  TheHandheldButtons().Close();
  // What the script wrote to its files reaches them.
  interp_close_script_files();
  // The audio thread stops before the exit handlers run.
  CloseMixer();
  SDL_Quit();
  // SDL's shut-down gave the terminal of a text-art screen back.
  QuitWatchdog::ForgetTerminal();
  ReturnToDeviceMenu();
}

void CatchQuitsFromTheStart(bool handsBackToMenu) {
  NoteSignalsAtStart();
  ClosedPipeWrites::FailInsteadOfEnding();
  OversizeFileWrites::FailInsteadOfEnding();
  QuitSignals::Install();
  if (handsBackToMenu) PrepareMenuProgram();
  QuitWatchdogEnd end = {};
  end.replaceProcess = handsBackToMenu ? StartPreparedMenuProgram : nullptr;
  end.armedByTheGame = true;
  QuitWatchdog::Start(end);
  // The X server's loss ends the player as a quit with exit code 1.
  X11ServerLoss::Install();
}

void CloseDevMem() {
  if (gDeviceMemory == -1) return;
  close(gDeviceMemory);
  gDeviceMemory = -1;
}

void ReturnToDeviceMenu() {
  CloseDevMem();
  if (void (*toMenu)() = CurrentPlatformHooks().ReturnToDeviceMenu) toMenu();
}

void OnUnexpectedExit() {
  if (!IsPlayerRunning()) return;
  Mix_CloseAudio();
  // Its shut-down would talk to the lost server.
  if (!X11ServerLoss::Happened()) SDL_Quit();
  ReturnToDeviceMenu();
  if (gRequestedExitCode == kExitOutOfMemory) {
    CurrentPlatformHooks().ShowFatalError(kOutOfMemoryMessage, kUnexpectedExitCaption);
  }
  SetPlayerRunning(false);
}

void DeleteGameControl(GameControl* controller) {
  // The player's controller owns every actor the player made. The loaded
  // ones (templates of their names), which clearing a game keeps, go before
  // its root: left behind, they would stay in the process-wide name tables
  // with their nodes gone with the root's and their sprites with the
  // engine's vault, for the next game of the process to take as the
  // templates of their names.
  if (controller) controller->DeleteAllActorsButTheAxis();
  delete controller;
}
