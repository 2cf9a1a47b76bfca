// A folder of the fuzzer's own in the temporary folder ($TMPDIR, else /tmp),
// for targets whose code under test works on files. A run may end without
// its exit handlers (a crash, a timeout, a kill, a fork-mode child), so the
// folder is locked for as long as its process lives, a lock the system
// drops however the process ends: each run first removes the unlocked
// folders of its kind that runs before it left, then makes its own, which
// also goes at a normal exit.
#ifndef TVK_FUZZ_SCRATCHFOLDER_H
#define TVK_FUZZ_SCRATCHFOLDER_H

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fuzz {

class ScratchFolder {
 public:
  // The folder of this process, named prefix and six random characters,
  // made on the first call; "" when none could be made.
  static const std::string& Path(const char* prefix) {
    static const std::string path = Make(prefix);
    return path;
  }

 private:
  static std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
  }

  // Folders of ended runs: no process holds their lock any more.
  static void RemoveLeftovers(const std::string& parent, const std::string& prefix) {
    std::error_code error;
    std::vector<std::filesystem::path> leftovers;
    std::filesystem::directory_iterator it(parent, error), end;
    for (; !error && it != end; it.increment(error)) {
      if (it->path().filename().string().compare(0, prefix.size(), prefix) == 0)
        leftovers.push_back(it->path());
    }
    for (const std::filesystem::path& folder : leftovers) {
      int lock = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (lock < 0) continue;
      if (flock(lock, LOCK_EX | LOCK_NB) == 0) std::filesystem::remove_all(folder, error);
      close(lock);
    }
  }

  // Makes and locks a fresh folder. Another run's clean-up may take it
  // between its making and its locking (it is unlocked then): the lock is
  // then held on a removed folder, and a new one is made.
  static std::string Make(const char* prefix) {
    const std::string parent = TemporaryFolder();
    RemoveLeftovers(parent, prefix);
    for (int attempt = 0; attempt < 8; ++attempt) {
      std::string pattern = parent + "/" + prefix + "XXXXXX";
      if (!mkdtemp(&pattern[0])) return "";
      int lock = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (lock < 0) {
        rmdir(pattern.c_str());
        continue;
      }
      struct stat held, named;
      if (flock(lock, LOCK_EX) == 0 && fstat(lock, &held) == 0 &&
          stat(pattern.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
          held.st_ino == named.st_ino) {
        // The descriptor stays open, holding the lock, until the process ends.
        Made() = pattern;
        std::atexit(RemoveAtExit);
        return pattern;
      }
      close(lock);
    }
    return "";
  }

  static std::string& Made() {
    static std::string* made = new std::string;  // outlives the exit handlers
    return *made;
  }

  static void RemoveAtExit() {
    std::error_code error;
    std::filesystem::remove_all(Made(), error);
  }
};

}  // namespace fuzz

#endif
