// Reader of the embedded-file table of the game-data container: LE32 count,
// then per entry a name (stream string, in the form in force), LE32 offset
// relative to the files base and LE32 size.
#ifndef TVK_FOUNDATION_EMBEDDEDFILETABLE_H
#define TVK_FOUNDATION_EMBEDDEDFILETABLE_H

class LoadStop;
struct stEmbeddedFile;
struct tvkRWops;

// Reads the table at the stream's position into a new list in table order
// (null for a count of 0). False, with *head null and nothing allocated, when
// the stream ends before the table does: SDL's error text then says where,
// for the message the player shows as it refuses the game (the log records
// it as information). When stop (may be null) is asked between entries
// and says stop, the entries read are freed and the result is true with
// *head null, as for an empty table (see LoadStop.h).
bool ReadEmbeddedFileTable(tvkRWops* stream, stEmbeddedFile** head, LoadStop* stop = nullptr);

#endif
