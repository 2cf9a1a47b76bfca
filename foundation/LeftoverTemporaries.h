// The temporaries that saves which did not finish left beside their files
// ("save.dat.tvktmp.<process>.<n>"), and their removal.
//
// A folder is listed once per process, at the first replacement of a file
// in it: the leftovers found are kept by file name, and each replacement of
// a file tries only its own. So N saves of distinct files in one folder
// list it once, not N times, and a save beside 100,000 unrelated files does
// not read them every time. A leftover is removed only when no process
// holds it (HeldTemporaryFile.h); one still held is tried again at the
// file's next replacement. Temporaries this process leaves behind are
// noted as they are left. One thread replaces files.
#ifndef TVK_FOUNDATION_LEFTOVERTEMPORARIES_H
#define TVK_FOUNDATION_LEFTOVERTEMPORARIES_H

#include <string>

class LeftoverTemporaries {
 public:
  // Removes the abandoned temporaries of the file at the path that the
  // folder's listing found or this process noted.
  static void RemoveAbandoned(const char* path);
  // A temporary of the file this process leaves where it is (a replacement
  // stopped before its rename): the file's next replacement removes it.
  static void NoteLeft(const char* path, const std::string& temporary);
  // Times a folder was listed by this process (for tests and benchmarks).
  static unsigned long FolderListings();
  // Test hook: forgets every listing and note, as a process that starts
  // knows none (a forked child standing for another program).
  static void ForgetFolders();
};

#endif
