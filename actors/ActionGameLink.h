// What the event tables and actor timers ask of the game controller, in one
// place: whether a game plays, the game stream and the offsets of Action
// records in it, the keys held now and pressed lately and their names, the
// game clock and the timer list. Without a controller there is no game: no
// key is held. The clock, the timer list and the key names are the game's
// and outlive a controller (ActorGameHooks).
#ifndef TVK_ACTORS_ACTIONGAMELINK_H
#define TVK_ACTORS_ACTIONGAMELINK_H

#include <cstdint>

#include "actors/ActorGameHooks.h"

struct tvkRWops;

// Script records keep their scripts when their Action goes while a game
// plays (the controller removes them otherwise).
bool ActionKeepsScriptsOnDelete();
// The open game stream, or null.
tvkRWops* ActionGameStream();
// The stream offset of the Action record of a name; 0 when it has none.
uint32_t ActionRecordOffset(const char* actorName);
// Whether a key is held now.
bool ActionKeyHeld(int key);
// The key pressed index presses ago (0 the most recent); -1 past the
// history's end.
int ActionKeyFromHistory(int index);
// The key's name ("unknown key" for a code without one).
const char* ActionKeyName(int key);
// Game time in ms.
uint32_t ActionGameTicks();
// Adds a timer to the game's timer list; null when it cannot be added.
tvkTimerID ActionAddTimer(uint32_t interval, tvkTimerCallback callback, void* param);
// Removes a timer from the list; false when it is not there.
bool ActionRemoveTimer(tvkTimerID id);

#endif
