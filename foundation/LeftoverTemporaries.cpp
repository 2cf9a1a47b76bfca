// Leftover save temporaries, found once per folder (see
// LeftoverTemporaries.h).
#include "foundation/LeftoverTemporaries.h"

#include <sys/stat.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/HeldTemporaryFile.h"
#include "platform/PosixHostQueries.h"
#include "platform/tvkLog.h"

namespace {

const char kMarker[] = ".tvktmp.";

// The leftovers of one folder, by the name of the file they were to become.
struct Folder {
  dev_t device = 0;
  ino_t inode = 0;
  std::unordered_map<std::string, std::vector<std::string>> byFile;
};

std::map<std::string, Folder>& Folders() {
  static std::map<std::string, Folder> folders;
  return folders;
}

unsigned long gListings = 0;

// True when the rest of a temporary's name after its marker is
// "<process>.<n>", two numbers.
bool IsProcessAndNumber(const std::string& rest) {
  size_t dot = rest.find('.');
  if (dot == 0 || dot == std::string::npos || dot + 1 == rest.size()) return false;
  return rest.find_first_not_of("0123456789") == dot &&
         rest.find_first_not_of("0123456789", dot + 1) == std::string::npos;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  name = path.substr(folder.size());
}

void List(const std::string& path, Folder& folder) {
  ++gListings;
  folder.byFile.clear();
  for (const std::string& entry : HostFolderEntries(path)) {
    size_t marker = entry.rfind(kMarker, entry.size());
    // The marker is the last one whose rest is "<process>.<n>".
    for (; marker != std::string::npos && marker > 0; marker = entry.rfind(kMarker, marker - 1)) {
      if (!IsProcessAndNumber(entry.substr(marker + sizeof kMarker - 1))) continue;
      folder.byFile[entry.substr(0, marker)].push_back(path + entry);
      break;
    }
  }
}

// The folder's leftovers, listed when this process has not listed it yet
// (or it is another folder of the same path now).
Folder& FolderOf(const std::string& path) {
  struct stat info = {};
  bool known = stat(path.empty() ? "." : path.c_str(), &info) == 0;
  auto found = Folders().find(path);
  if (found != Folders().end() && (!known || (found->second.device == info.st_dev && found->second.inode == info.st_ino)))
    return found->second;
  Folder& folder = Folders()[path];
  folder.device = info.st_dev;
  folder.inode = info.st_ino;
  List(path, folder);
  return folder;
}

}  // namespace

void LeftoverTemporaries::RemoveAbandoned(const char* path) {
  std::string folderPath, name;
  SplitPath(path, folderPath, name);
  Folder& folder = FolderOf(folderPath);
  auto found = folder.byFile.find(name);
  if (found == folder.byFile.end()) return;
  std::vector<std::string> stillHeld;
  for (const std::string& leftover : found->second) {
    switch (HeldTemporaryFile::RemoveIfAbandoned(leftover)) {
      case HeldTemporaryFile::Removal::kRemoved:
        tvkLog(TVK_LOG_INFO, "FILE", "\"%s\" removed: left by a save that did not finish", leftover.c_str());
        break;
      case HeldTemporaryFile::Removal::kHeld: stillHeld.push_back(leftover); break;
      default: break;
    }
  }
  if (stillHeld.empty())
    folder.byFile.erase(found);
  else
    found->second.swap(stillHeld);
}

void LeftoverTemporaries::NoteLeft(const char* path, const std::string& temporary) {
  std::string folderPath, name;
  SplitPath(path, folderPath, name);
  FolderOf(folderPath).byFile[name].push_back(temporary);
}

unsigned long LeftoverTemporaries::FolderListings() { return gListings; }

void LeftoverTemporaries::ForgetFolders() { Folders().clear(); }
