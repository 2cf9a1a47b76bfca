// What the player installs into the script interpreter, which cannot know
// the controller or the media library:
//   - the game-mode query of the game-memory ceiling (InGameModeNow): the
//     ceiling on script memory holds only while a game runs;
//   - the stop poll (PlayerQuitPending): a script that never ends cannot
//     make the player unquittable (closing the window, a signal, or Esc in a
//     game that lets Esc quit); the virtual machine asks the poll every 100
//     ms of a run's time and ends the run when it answers non-zero. The
//     game's own quit (Exit Game, an Esc the game has taken) stops no
//     script: the script that asked runs to its end, as the game wrote it.
// The handheld also gets the handheld's script library: its file table and
// its end on exhausted script memory.
//
// Main thread; installing twice does no harm.
#ifndef TVK_GAME_INTERPRETERHOSTHOOKS_H
#define TVK_GAME_INTERPRETERHOSTHOOKS_H

// Answers 1 at once when a quit from outside is pending (PendingQuit);
// otherwise pumps the media library's events and the handheld's buttons (as
// the main loop does) and answers 1 when a quit from outside is pending or
// queued, or an Esc press that the game takes as its end is queued; 0 for
// the game's own quit, queued or pending. Nothing is taken:
// the main loop takes the quit and the controller handles it as usual once
// the script has stopped.
int PlayerQuitPending();

// Installs the game-mode query and the stop poll.
void InstallInterpreterHostHooks();

// The handheld's script library: 15 files at once with its FILE size, and
// the program's end when script memory cannot grow.
void InstallHandheldInterpreterSettings();

#endif
