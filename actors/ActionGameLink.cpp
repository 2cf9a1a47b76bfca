// Least version until the game controller exists: no game plays, no game
// stream, no keys held, an empty key history.
#include "actors/ActionGameLink.h"

bool ActionKeepsScriptsOnDelete() { return false; }
tvkRWops* ActionGameStream() { return nullptr; }
uint32_t ActionRecordOffset(const char*) { return 0; }
bool ActionKeyHeld(int) { return false; }
int ActionKeyFromHistory(int) { return -1; }
