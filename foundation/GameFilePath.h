// Paths of the files a game opens by name (its scripts' files, its saved
// variables): always inside the game's directory.
//
// The start directory is the game controller's: GameControl::SetStartDirectory
// hands it down here, as the foundation does not reach up to the controller
// (tests and fuzz targets set it directly). It is "." when nobody set it or
// it was set empty, so that a name never lands at the file system's root.
#ifndef TVK_FOUNDATION_GAMEFILEPATH_H
#define TVK_FOUNDATION_GAMEFILEPATH_H

// The directory the game's files live in.
void SetGameStartDirectory(const char* directory);
const char* GetGameStartDirectory();

// The start directory, "/", then the file part of the name (the text after
// the last backslash or slash, whichever comes later): whatever the name's
// directory part (absolute, a drive letter, ".."), the file lands in the
// game's directory. A name whose file part is empty, "." or ".." (or no name)
// is refused with null and logged. The text stays valid until the next call.
const char* MakeGameFilePath(const char* name);

// Whether a file name that game data gives (a sound, a piece of music) may
// be looked up on disk, where it is taken relative to the game's directory:
// false, with a warning naming it, for an absolute path (leading slash or
// backslash, a drive letter) or one with a ".." part. Names the container's
// file table holds are not asked about.
bool IsGameDataDiskName(const char* name);

#endif
