// Opening the files a game's scripts name (fopen, freopen, loadVars,
// saveVars) so that the open itself never waits: a FIFO in the game's folder
// would hold the player in open() until another program opened its other
// end, and a quit could not end it.
//
// The file is opened non-blocking and looked at before it is handed out. A
// regular file is handed out as fopen would; a FIFO or a socket is refused
// (logged once per path); a device is handed out but stays non-blocking, so
// that a read or write it cannot take at once fails instead of waiting
// (/dev/null and /dev/zero behave as always).
#ifndef TVK_FOUNDATION_GAMEFILEOPEN_H
#define TVK_FOUNDATION_GAMEFILEOPEN_H

#include <cstdio>

// `mode` is fopen's, read as the C library reads it (FileOpenMode.h): the
// file is opened for what the mode says and the stream made over it reads
// and writes as the C library's fopen would make it. Null, with errno set
// (ENOENT for a missing file, EEXIST for an existing one under "x", ENXIO
// for a refused one), when the file cannot be opened or is refused; a mode
// the C library refuses is EINVAL.
FILE* OpenGameFile(const char* path, const char* mode);

#endif
