// Every way a save's open, write, flush, sync or rename can fail or be
// raced, as one table: a full file system, the file-size limit, a read-only
// file system, a read-only folder and a read-only file, a folder where the
// file or its temporary should be (or put at the file's name during the
// save), the folder removed during the save, a
// second and a third saver (in this PID namespace and in another), and a
// saver killed at any moment.
//
// Each case saves in a child process set up as a program is (SIGXFSZ fails
// the write), and the oracle is the same for all: the file is the old one
// byte for byte or exactly one whole new save (the same save made in a
// clean folder: a second run), no temporary is left by a live program, a
// failure is said in one warning naming the file and the host's reason (its
// C library's strerror), and the game goes on: the child loads the file
// back and ends normally. A saver killed part-way leaves the old file, and
// the next save puts a whole one in place and removes what it left.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/FileReplacement.h"
#include "foundation/GameFilePath.h"
#include "foundation/LeftoverTemporaries.h"
#include "game/GameControl.h"
#include "game/SavedVariablesFile.h"
#include "game/VariableDeclaration.h"
#include "platform/OversizeFileWrites.h"
#include "platform/tvkLog.h"
#include "tests/fixture/ByteWriter.h"

namespace {

bool AcceptDeclaration(const char*) { return true; }

// Each group holds one value of 200,000 bytes: the old file (group G) is
// some 200 KB, the new save (G and H) some 400 KB.
const int32_t kLongs = 50000;
const char kFile[] = "save.dat";

// Where a case's save stands after its first save.
enum class Outcome {
  kOld,      // the old file, byte for byte
  kNew,      // one whole new save
  kNewOnly,  // one whole save of H alone (there was no file to merge)
  kNoFile,   // no file (its folder is gone)
  kFolder,   // a folder of the file's name, put there during the save
};

// How the case's saver ends: normally, or killed at a moment of its save.
enum class Kill { kNone, kInTheOldFilesCheck, kAfterTheFirstValue, kBeforeTheRename };

struct Case {
  const char* what;
  // Before the old file is written (a file system mounted on the folder).
  // False: the case cannot be made here, and why.
  std::function<bool(const std::string& folder, std::string* why)> beforeOld;
  // After the old file is written, in the test's process.
  std::function<void(const std::string& folder)> afterOld;
  // In the saving child before its save.
  std::function<void(const std::string& folder)> inSaver;
  Kill kill;
  Outcome outcome;
  // A fragment of the one warning (with the file's path); empty: none.
  std::string said;
};

std::string FileIn(const std::string& folder) { return folder + "/" + kFile; }

std::string Reason(int error) { return std::string("(") + strerror(error) + ")"; }

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The regular files of the folder whose name marks a save's temporary.
std::vector<std::string> TemporariesIn(const std::string& folder) {
  std::vector<std::string> found;
  if (DIR* listing = opendir(folder.c_str())) {
    while (dirent* entry = readdir(listing)) {
      std::string name = entry->d_name;
      struct stat info;
      if (name.find(".tvktmp.") != std::string::npos && lstat((folder + "/" + name).c_str(), &info) == 0 &&
          S_ISREG(info.st_mode))
        found.push_back(name);
    }
    closedir(listing);
  }
  return found;
}

bool MountSmallFileSystem(const std::string& folder, const char* size, std::string* why) {
  if (mount("tvk-test", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0) return true;
  *why = std::string("a tmpfs cannot be mounted here: ") + strerror(errno);
  return false;
}

// The checkpoint and work report of the saving child (plain functions).
std::function<bool()> gAtCheckpoint;
bool AtCheckpoint(const char*) { return gAtCheckpoint(); }
uint64_t gWorkDone = 0;
uint64_t gKillAtWork = UINT64_MAX;
bool KillAtWork(uint64_t bytes) {
  gWorkDone += bytes;
  if (gWorkDone >= gKillAtWork) raise(SIGKILL);
  return false;
}

class SaveFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tvk_savefail_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // A saver that gives up root's rights still reaches its folder.
    chmod(root_.c_str(), 0755);
    previousHooks_ = SetVariableDeclarationHooks({&AcceptDeclaration, nullptr});
    controller_ = new GameControl;
    Declare("kept", "G", 1);
    Declare("added", "H", 2);
  }
  void TearDown() override {
    delete controller_;
    SetVariableDeclarationHooks(previousHooks_);
    SetGameStartDirectory(nullptr);
    EXPECT_EQ(system(("rm -rf '" + root_ + "'").c_str()), 0);
  }

  void Declare(const char* name, const char* group, int32_t mark) {
    ASSERT_TRUE(controller_->DeclareVariable(tvkString(name, 0), 0, kLongs, tvkString(group, 0)));
    unsigned char* value = controller_->variables.Find(tvkString(name, 0))->Value();
    for (int32_t i = 0; i < kLongs; ++i) memcpy(value + 4 * i, &mark, 4);
  }

  // The saves of a clean folder: G then H, and H alone.
  void MakeReferences() {
    const std::string folder = root_ + "/reference";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    SetGameStartDirectory(folder.c_str());
    controller_->SaveVars("only.dat", "H");
    controller_->SaveVars(kFile, "G");
    controller_->SaveVars(kFile, "H");
    newSave_ = fixture::LoadFile(folder + "/" + kFile);
    newOnly_ = fixture::LoadFile(folder + "/only.dat");
    ASSERT_GT(newSave_.size(), 400000u);
    ASSERT_GT(newOnly_.size(), 200000u);
  }

  // Saves H in a child set up as a program is: the warnings it logged go
  // to the file of warnings, one a line; after the save it loads the file
  // back and ends with exit code 0.
  pid_t StartSaver(const std::string& folder, const Case& c, const std::string& warnings) {
    fflush(nullptr);
    pid_t child = fork();
    if (child != 0) return child;
    // A program of its own: it knows nothing of the folder yet.
    LeftoverTemporaries::ForgetFolders();
    OversizeFileWrites::FailInsteadOfEnding();
    std::ofstream out(warnings);
    SetGameStartDirectory(folder.c_str());
    if (c.inSaver) c.inSaver(folder);
    switch (c.kill) {
      case Kill::kNone: break;
      case Kill::kInTheOldFilesCheck: gKillAtWork = 1; break;
      case Kill::kAfterTheFirstValue: gKillAtWork = fixture::LoadFile(folder + "/" + kFile).size() - 8 + 1; break;
      case Kill::kBeforeTheRename:
        gAtCheckpoint = [] { return raise(SIGKILL) != 0; };
        SetFileReplacementCheckpoint(&AtCheckpoint);
        break;
    }
    SetSavedVariablesWorkReport(&KillAtWork);
    std::vector<tvkLogEntry> said;
    {
      tvkLogCapture capture;
      controller_->SaveVars(kFile, "H");
      said = capture.Entries();
    }
    // The game goes on.
    controller_->LoadVars(kFile, "G");
    for (const tvkLogEntry& entry : said)
      if (entry.level == TVK_LOG_WARNING || entry.level == TVK_LOG_ERROR) out << entry.tag << ": " << entry.text << "\n";
    out.close();
    _exit(out ? 0 : 1);
  }

  std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string root_;
  GameControl* controller_ = nullptr;
  VariableDeclarationHooks previousHooks_;
  fixture::Bytes newSave_, newOnly_;
};

// Another program saving the file, run to its end while the case's saver
// waits at its checkpoint (its temporary whole and held), in this PID
// namespace or in a new one of its own. True when it saved and said nothing.
bool OtherSaverRuns(GameControl* controller, bool ownNamespace) {
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    if (ownNamespace && unshare(CLONE_NEWPID) != 0) _exit(77);
    pid_t saver = fork();
    if (saver == 0) {
      LeftoverTemporaries::ForgetFolders();
      SetFileReplacementCheckpoint(nullptr);
      tvkLogCapture capture;
      controller->SaveVars(kFile, "G");
      _exit(capture.Count(TVK_LOG_WARNING) + capture.Count(TVK_LOG_ERROR) == 0 ? 0 : 1);
    }
    int status = -1;
    waitpid(saver, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 2);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether this process may make a PID namespace (unshare: root here).
bool PidNamespacesMade(std::string* why) {
  pid_t child = fork();
  if (child == 0) _exit(unshare(CLONE_NEWPID) == 0 ? 0 : errno);
  int status = -1;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  *why = std::string("no PID namespace of its own: unshare: ") + strerror(WIFEXITED(status) ? WEXITSTATUS(status) : 0);
  return false;
}

TEST_F(SaveFailures, EveryFailureKeepsTheOldFileOrSavesOneWholeAndSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(MakeReferences());
  GameControl* controller = controller_;
  // The case's saver ends with exit code 3 when the other saver failed.
  const auto otherSaverAtCheckpoint = [controller](bool ownNamespace) {
    return [controller, ownNamespace](const std::string&) {
      gAtCheckpoint = [controller, ownNamespace] {
        if (!OtherSaverRuns(controller, ownNamespace)) _exit(3);
        return true;
      };
      SetFileReplacementCheckpoint(&AtCheckpoint);
    };
  };
  const std::vector<Case> cases = {
      {"a full file system",
       [](const std::string& folder, std::string* why) { return MountSmallFileSystem(folder, "320k", why); }, nullptr,
       nullptr, Kill::kNone, Outcome::kOld, Reason(ENOSPC)},
      {"the file-size limit", nullptr, nullptr,
       [](const std::string&) {
         rlimit limit = {300000, 300000};
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       Kill::kNone, Outcome::kOld, Reason(EFBIG)},
      {"a read-only file system",
       [](const std::string& folder, std::string* why) { return MountSmallFileSystem(folder, "4m", why); },
       [](const std::string& folder) {
         mount("tvk-test", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4m");
       },
       nullptr, Kill::kNone, Outcome::kOld, Reason(EROFS)},
      {"a read-only folder", nullptr, [](const std::string& folder) { chmod(folder.c_str(), 0555); },
       [](const std::string&) {
         // Root's rights would pass over the folder's mode.
         if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(4);
       },
       Kill::kNone, Outcome::kOld, Reason(EACCES)},
      {"a read-only file", nullptr, [](const std::string& folder) { chmod(FileIn(folder).c_str(), 0444); }, nullptr,
       Kill::kNone, Outcome::kNew, ""},
      {"a folder where the file should be", nullptr,
       [](const std::string& folder) {
         unlink(FileIn(folder).c_str());
         mkdir(FileIn(folder).c_str(), 0755);
       },
       nullptr, Kill::kNone, Outcome::kNewOnly, "kept as"},
      {"a folder where its temporary should be", nullptr, nullptr,
       [](const std::string& folder) { mkdir(ReplacementTemporaryPath(FileIn(folder).c_str()).c_str(), 0755); },
       Kill::kNone, Outcome::kOld, Reason(EISDIR)},
      {"the folder removed during the save", nullptr, nullptr,
       [](const std::string& folder) {
         std::string command = "rm -rf '" + folder + "'";
         gAtCheckpoint = [command] { return system(command.c_str()) == 0; };
         SetFileReplacementCheckpoint(&AtCheckpoint);
       },
       Kill::kNone, Outcome::kNoFile, Reason(ENOENT)},
      {"a folder put at the file's name during the save", nullptr, nullptr,
       [](const std::string& folder) {
         gAtCheckpoint = [folder] {
           return unlink(FileIn(folder).c_str()) == 0 && mkdir(FileIn(folder).c_str(), 0755) == 0 &&
                  mkdir((FileIn(folder) + "/inside").c_str(), 0755) == 0;
         };
         SetFileReplacementCheckpoint(&AtCheckpoint);
       },
       Kill::kNone, Outcome::kFolder, Reason(EISDIR)},
      {"a second saver, in this PID namespace", nullptr, nullptr, otherSaverAtCheckpoint(false), Kill::kNone,
       Outcome::kNew, ""},
      {"a third saver, in a PID namespace of its own",
       [](const std::string&, std::string* why) { return PidNamespacesMade(why); }, nullptr, otherSaverAtCheckpoint(true), Kill::kNone,
       Outcome::kNew, ""},
      {"a saver killed while it checks the old file", nullptr, nullptr, nullptr, Kill::kInTheOldFilesCheck,
       Outcome::kOld, ""},
      {"a saver killed after its first value", nullptr, nullptr, nullptr, Kill::kAfterTheFirstValue, Outcome::kOld,
       ""},
      {"a saver killed before its rename", nullptr, nullptr, nullptr, Kill::kBeforeTheRename, Outcome::kOld, ""},
  };
  std::vector<std::string> notMade;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const std::string folder = root_ + "/case" + std::to_string(i);
    const std::string file = FileIn(folder);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // A file system mounted on the folder goes however the case ends.
    struct Unmount {
      std::string folder;
      ~Unmount() { umount2(folder.c_str(), MNT_DETACH); }
    } unmount = {folder};
    std::string why;
    if (c.beforeOld && !c.beforeOld(folder, &why)) {
      notMade.push_back(std::string(c.what) + ": " + why);
      continue;
    }
    SetGameStartDirectory(folder.c_str());
    controller_->SaveVars(kFile, "G");
    const fixture::Bytes old = fixture::LoadFile(file);
    ASSERT_GT(old.size(), 200000u);
    if (c.afterOld) c.afterOld(folder);

    const std::string warnings = root_ + "/warnings" + std::to_string(i);
    pid_t saver = StartSaver(folder, c, warnings);
    ASSERT_GT(saver, 0);
    int status = -1;
    ASSERT_EQ(waitpid(saver, &status, 0), saver);
    if (c.kill != Kill::kNone) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game did not go on: status " << status;
    }
    switch (c.outcome) {
      case Outcome::kOld: EXPECT_TRUE(fixture::LoadFile(file) == old) << "the old file changed"; break;
      case Outcome::kNew: EXPECT_TRUE(fixture::LoadFile(file) == newSave_) << "not one whole new save"; break;
      case Outcome::kNewOnly: EXPECT_TRUE(fixture::LoadFile(file) == newOnly_) << "not one whole new save"; break;
      case Outcome::kNoFile: EXPECT_FALSE(IsDirectory(folder)); break;
      case Outcome::kFolder: EXPECT_TRUE(IsDirectory(file)); break;
    }
    if (c.kill == Kill::kNone) {
      EXPECT_EQ(::testing::PrintToString(TemporariesIn(folder)), "{}");
      std::vector<std::string> said = Lines(warnings);
      if (c.said.empty()) {
        EXPECT_EQ(::testing::PrintToString(said), "{}");
      } else {
        EXPECT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
        for (const std::string& warning : said) {
          EXPECT_NE(warning.find("\"" + file + "\""), std::string::npos) << warning;
          EXPECT_NE(warning.find(c.said), std::string::npos) << warning;
        }
      }
    } else {
      // The next save, by a program that lives, puts a whole one in place
      // and removes what the killed one left.
      Case next = {"the next save", nullptr, nullptr, nullptr, Kill::kNone, Outcome::kNew, ""};
      pid_t again = StartSaver(folder, next, warnings);
      ASSERT_EQ(waitpid(again, &status, 0), again);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_TRUE(fixture::LoadFile(file) == newSave_) << "not one whole new save";
      EXPECT_EQ(::testing::PrintToString(TemporariesIn(folder)), "{}");
      EXPECT_EQ(::testing::PrintToString(Lines(warnings)), "{}");
    }
  }
  for (const std::string& skipped : notMade) std::cout << "[ NOT MADE ] " << skipped << "\n";
}

}  // namespace
