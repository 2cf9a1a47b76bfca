// The player's whole life: start-up (media library checks, controller,
// screen, engine), the choice of the game file from the command line,
// opening the game, the main loop, and the orderly shutdown. Every way out
// ends by handing the handheld back to its menu program (through the device
// menu hook; the desktop has none).
//
// Both executables are thin mains over this: they choose a PlayerVariant and
// call PlayerMain. Everything here runs on the main thread.
#ifndef TVK_GAME_PLAYERSTARTUP_H
#define TVK_GAME_PLAYERSTARTUP_H

#include <SDL/SDL.h>

#include <cstdint>

class GameControl;
class KrStage;

// Process exit codes.
enum PlayerExitCode {
  kExitNormal = 0,
  kExitNoGame = 1,          // no game data found, or the data was refused
  kExitNoVideoMode = 3,     // the screen could not be opened (no message)
  kExitOutOfMemory = 5,     // see the memory policy
  kExitSdlTooOld = 254,     // "SDL version must be at least 1.2.0"
  kExitSdlInitFailed = 255  // "Couldn't initialize SDL: ..."
};

// What differs between the two players.
struct PlayerVariant {
  // SDL_Init flags (the handheld also starts the joystick subsystem).
  uint32_t initFlags;
  // The first screen: flags and depth (0: the desktop's depth).
  uint32_t screenFlags;
  int screenDepth;
  // Whether joystick 0 is opened when there is one.
  bool openJoystick;
  // Whether the game data's images are decoded (the desktop's image loader);
  // the handheld build has no image decoder.
  bool decodesGameDataImages;
};

PlayerVariant HandheldPlayerVariant();
PlayerVariant DesktopPlayerVariant();

// Registers OnUnexpectedExit, runs RunPlayer, clears the running flag and
// returns RunPlayer's result (non-zero when no game could be opened).
int PlayerMain(int argc, char** argv, const PlayerVariant& variant);
// What PlayerMain does before RunPlayer: keeps the variant, forgets an
// earlier exit code and sets the running flag. For an entry that registers
// OnUnexpectedExit and runs RunPlayer itself (the desktop's StartProgram).
void PreparePlayer(const PlayerVariant& variant);
// InitPlayer, the game file choice, OpenGame, FinishStartup, the main loop,
// ShutdownPlayer. kExitNoGame when the game cannot be opened, else 0.
int RunPlayer(int argc, char** argv);
// One step of the players' main loop (RunMainLoopStep): false once the game
// has ended, or once game data read while it plays turned out damaged
// (GameOpenFailureReason says why; the player then ends with kExitNoGame).
bool PlayStep();
// Media library checks and start, controller, screen, engine, random seed;
// ends the process (through ExitPlayer) when one of them fails. False only
// when such an end returned (a test's exit hook).
bool InitPlayer();
// Sets the video mode without OpenGL; null when SDL refuses it.
SDL_Surface* OpenScreen(int width, int height, int depth, uint32_t flags);
// Post-load set-up, then lets the pacing raise the first frame. argument is
// the command line's game argument (null unless there was exactly one).
void FinishStartup(const char* argument, int unused);
// Orderly teardown: joystick, play, controller, engine, audio, media
// library, device menu. For a process that goes on (tests, benchmarks).
void ShutdownPlayer();
// The teardown of a process that ends next: only what the end of the
// process does not do for it (input devices, the script's open files, the
// audio thread, the media library's shut-down, which gives the screen and a
// text-art terminal back, the device menu). The game's actors, timers and
// tables, the controller and the engine are left to the process's end, which
// gives their memory back at once: freeing them one by one took seconds in a
// game of many actors (about 25 us an actor). They stay reachable from the
// player's globals, so a leak check at the exit does not count them.
void ShutdownPlayerForExit();
// The first thing a player's main does: SIGINT, SIGTERM and SIGHUP are
// quits from then on (QuitSignals), a write to a closed pipe fails instead
// of ending the process (ClosedPipeWrites), so does a write past the
// file-size limit (OversizeFileWrites), and the quit watchdog runs
// (QuitWatchdog): a quit ends the process within its grace whatever the
// main thread is in, with exit code 0 and, when handsBackToMenu (the
// handheld), the menu program, which starts with the signals as the player
// found them (NoteSignalsAtStart). The X server's loss ends the process as
// a quit with exit code 1 (X11ServerLoss).
void CatchQuitsFromTheStart(bool handsBackToMenu);
// Closes the device memory descriptor and hands the device to its menu
// program; returns only when that did not happen (always on the desktop).
void ReturnToDeviceMenu();
void CloseDevMem();
// The exit handler: while the running flag is set (an exit nobody planned),
// shuts audio and the media library (not after the X server's loss), hands
// the device back, and reports lack of memory only when that was the exit's
// cause.
void OnUnexpectedExit();
// Deletes the controller when there is one, every actor but its root first.
void DeleteGameControl(GameControl* controller);
// Ends the process with the code through the platform's exit (which runs
// the exit handlers), remembering the code for OnUnexpectedExit.
void ExitPlayer(int code);

// The window caption's start ("Tavrik -", then "-" on a screen that is not
// OpenGL, then a blank).
const char* CaptionPrefix();
// The start-up's engine object (null before InitPlayer and after shutdown).
KrStage* PlayerEngine();

#endif
