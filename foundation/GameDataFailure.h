// The one reason the player keeps for game data it could not open or found
// damaged, shared by the container, the game-stream reader and start-up.
#ifndef TVK_FOUNDATION_GAMEDATAFAILURE_H
#define TVK_FOUNDATION_GAMEDATAFAILURE_H

// Why the last game could not be opened, or why the game data it plays
// turned out damaged, in full (SDL's error text holds 128 characters at
// most): "" after a success and while nothing was found damaged. Start-up
// shows it; the player ends a game once it is set.
const char* GameOpenFailureReason();
// Records the reason (logged once; the player shows it to the user, so not
// as an error) and puts it, shortened if need be, in SDL's error text.
// Returns false.
bool RefuseGameData(const char* reason);
// Records the reason when none is recorded yet (a record of the game stream
// read during play is damaged). SDL's error text is left alone: a load that
// reads such a record goes on as before.
void NoteGameDataDamage(const char* reason);
void ClearGameOpenFailure();

#endif
