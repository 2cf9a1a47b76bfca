// Names and texts of resource files and game streams: either the stored
// tvkString form (StoredString.h) or plain zero-terminated bytes, as the
// process-wide prefixed-strings setting says (SetStreamStringPrefixed in
// ReadingSettings.h). The loaders set it from their file's version.
#ifndef TVK_FOUNDATION_STREAMSTRING_H
#define TVK_FOUNDATION_STREAMSTRING_H

class tvkString;
struct tvkRWops;

// Reads one string in the form in force. False when the stream ended before
// the string did (a zero-terminated string then holds the bytes read).
bool ReadStreamString(tvkRWops* stream, tvkString& text);
// The next byte 0..255, or -1 when the stream has none.
int ReadStreamByte(tvkRWops* stream);
// The writer's side: the stored form when prefixed, else the narrow text and
// its terminating zero.
void WriteStreamString(tvkRWops* stream, const tvkString& text, bool prefixed);
void WriteStreamByte(tvkRWops* stream, unsigned char byte);

#endif
