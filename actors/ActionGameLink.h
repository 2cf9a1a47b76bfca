// What the event tables ask of the game controller, in one place: whether a
// game plays, the game stream and the offsets of Action records in it, and
// the keys held now and pressed lately.
#ifndef TVK_ACTORS_ACTIONGAMELINK_H
#define TVK_ACTORS_ACTIONGAMELINK_H

#include <cstdint>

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

#endif
