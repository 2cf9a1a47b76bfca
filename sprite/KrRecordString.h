// Strings inside resource records: the stream-string form in force
// (StreamString.h), with zero-terminated texts collected in a buffer that
// doubles, so that a damaged record holding megabytes without a zero byte
// costs time in proportion to its size.
#ifndef TVK_SPRITE_KRRECORDSTRING_H
#define TVK_SPRITE_KRRECORDSTRING_H

class tvkString;
struct tvkRWops;

// False when the stream ended before the string did.
bool ReadRecordString(tvkRWops* stream, tvkString& text);

#endif
