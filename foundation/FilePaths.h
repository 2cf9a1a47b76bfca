// Paths as the game data writes them (either separator), opened through the
// stream layer (embedded files first), and the folders they are relative to.
#ifndef TVK_FOUNDATION_FILEPATHS_H
#define TVK_FOUNDATION_FILEPATHS_H

class tvkString;
struct tvkRWops;

// Copies src to dst turning every '\' into '/' and dropping a separator that
// directly follows a '/' already written. dst holds strlen(src) + 1 bytes.
void NormalizePath(const char* src, char* dst);
// Null for a null or empty path; otherwise the normalised path through
// tvkRWFromFile (the container's embedded files first).
tvkRWops* OpenFile(const char* path, const char* mode);
// The same without the empty-path test.
tvkRWops* OpenFileUnchecked(const char* path, const char* mode);

// The directories that paths into the game's "data" folder are relative to;
// the controller sets them (the editor directory wins when not empty).
void SetDataDirectories(const char* editorDirectory, const char* loadDirectory);
// Splits path after its last '\' (or, failing one, its last '/'): name is the
// text after it, dir the text before it (empty when the only separator is the
// first character or there is none). A path into the "data" folder ("data"
// alone or followed by a separator) gets the data directory instead.
void SplitPath(const tvkString& path, tvkString& name, tvkString& dir);
// Shortens path for display to at most maxLength characters: its first
// component (with any leading separators), "..." and the longest tail that
// begins at a separator ('/' or '\') and still fits. When not even the
// shortest such form fits, the result is the name after the last separator
// if that fits, else the name anyway when keepName (longer than maxLength),
// else empty. A path that fits is kept whole.
void ShortenPath(tvkString& result, const tvkString& path, int maxLength, bool keepName);
// The process's working directory (FileSystemHooks.h) into size bytes of
// buffer; an empty text when it cannot be learned or does not fit.
void GetWorkingDirectory(char* buffer, int size);

#endif
