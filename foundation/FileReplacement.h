// Files that must never be lost half-written: a new content is written to a
// temporary file next to the old one, flushed to the disk and only then
// renamed over it, so a crash or a full disk at any moment leaves either the
// old file or the new one, complete. Used for the files a game saves.
//
// Each replacement writes a temporary of its own, named after the file, the
// process and the replacement ("save.dat.tvktmp.<process>.<n>"): two
// programs saving one file never write into each other's temporary, and the
// rename puts one whole save in place. The writer holds its temporary
// (HeldTemporaryFile) from its creation to its rename; a temporary nobody
// holds, left by a process killed part-way, is removed by a later
// replacement of that file (LeftoverTemporaries: a folder is listed once
// per process). Replacements are made on one thread.
#ifndef TVK_FOUNDATION_FILEREPLACEMENT_H
#define TVK_FOUNDATION_FILEREPLACEMENT_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

enum class FileReadResult {
  kRead,     // bytes hold the whole file
  kMissing,  // there is no such file
  kFailed,   // it exists (or may) but could not be read
  kRefused,  // it is no file but a FIFO or a socket (see GameFileOpen.h)
};

FileReadResult ReadWholeFile(const char* path, std::vector<unsigned char>& bytes);

// The temporary file the next replacement of the path by this process
// tries first (it passes over a name another writer's file has taken).
std::string ReplacementTemporaryPath(const char* path);

// The start of every replacement temporary's name of the path, whatever its
// process ("save.dat.tvktmp.").
std::string ReplacementTemporaryPrefix(const char* path);

// Writes the bytes as the file's new content (creating it when absent).
// False, with the old file untouched and reported, when anything fails.
bool ReplaceFileContents(const char* path, const unsigned char* bytes, size_t size);

// Writes the file's new content through write(temporaryFile, context),
// then puts it in place as ReplaceFileContents does. When write answers
// false the temporary file is removed and the old file stays as it was; a
// write to the temporary file that failed (the stream's error flag set) is
// reported here with the host's reason, anything else write says itself (a
// stop asked for part-way).
typedef bool (*FileContentWriter)(FILE* temporaryFile, void* context);
bool ReplaceFileByWriting(const char* path, FileContentWriter write, void* context);

// Renames the file to a free name made of the path and the suffix
// ("save.dat.damaged", then "save.dat.damaged2", ...), so that nothing
// already set aside is overwritten. The new name, or empty when it could not
// be renamed.
std::string SetFileAside(const char* path, const char* suffix);

// Test hook: called with the temporary path once the temporary file is
// complete and closed, just before the rename. Returning false stops the
// replacement there, as a process ending at that moment would (the
// temporary file stays). Null (the default) lets every replacement finish.
typedef bool (*FileReplacementCheckpoint)(const char* temporaryPath);
FileReplacementCheckpoint SetFileReplacementCheckpoint(FileReplacementCheckpoint hook);

#endif
