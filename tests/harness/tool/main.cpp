// tvk-headless: plays a game file headless on the virtual clock and writes
// the captured screens as BMP files.
//
//   tvk-headless GAME INPUT-SCRIPT FRAMES [CAPTURE-FRAME...] [--out DIR] [--seed N]
//
// INPUT-SCRIPT is a file in the input-script format (tests/harness/
// InputScript.h; "-" for none). Each captured frame N (from 1) is written as
// DIR/frame-N.bmp (DIR defaults to "." and is made when missing). --help
// prints the usage line on standard output. When the game cannot be opened,
// or game data read while it plays turns out damaged or a game it loads
// cannot be opened (which end the players too), the reason is said on
// standard error and the exit code is 1; an input
// script that cannot be read (a folder among them) makes it 2. At the end
// a summary goes to standard error: the frames run, the frame at which the
// game ended, stopped running frames (suspended) or the run was
// interrupted, input events never delivered, and captures not written; a
// requested capture that was not written makes the exit code 3. SIGINT and SIGTERM end the run as a
// quit does, and the exit code is 130 or 143 (128 + the signal). While it
// runs, a terminal on standard error shows the frame reached.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "foundation/LibraryAllocators.h"
#include "platform/PendingQuit.h"
#include "tests/harness/HeadlessGame.h"
#include "tests/harness/tool/HeadlessArguments.h"
#include "tests/harness/tool/ProgressLine.h"

namespace {

// A requested capture was not written (the game ended or stopped first, or
// the file could not be written).
constexpr int kCaptureMissing = 3;
constexpr int kBadArguments = 2;
// The shell's code for a program ended by a signal.
constexpr int kSignalCodeBase = 128;

std::atomic<int> gInterruption(0);

// Ends the run as a quit request ends a game: the pending quit, which needs
// no room in the event queue (a game may have filled it) and no queue at all
// (the media library may not run yet), raised from a thread of its own that
// takes the signals (blocked in every other thread).
void TakeInterruptions(sigset_t signals) {
  for (;;) {
    int signalNumber = 0;
    if (sigwait(&signals, &signalNumber) != 0) return;
    gInterruption = signalNumber;
    PendingQuit::Raise();
  }
}

// Before any other thread starts, so that every thread inherits the block.
void CatchInterruptions() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread(TakeInterruptions, signals).detach();
}

const char* SignalName(int signalNumber) { return signalNumber == SIGINT ? "SIGINT" : "SIGTERM"; }

void PrintSummary(const harness::RunOptions& options, const harness::RunResult& result,
                  const std::string& missing) {
  std::fprintf(stderr, "tvk-headless: ran %d of %d frames", result.framesRun, options.frames);
  if (gInterruption) {
    std::fprintf(stderr, "; interrupted (%s) at frame %d", SignalName(gInterruption), result.framesRun);
  } else if (result.ended) {
    std::fprintf(stderr, "; the game ended at frame %d", result.framesRun);
  } else if (result.loadFailed) {
    std::fprintf(stderr, "; the game to load could not be opened, which ended the game after frame %d",
                 result.framesRun);
  } else if (!result.damage.empty()) {
    std::fprintf(stderr, "; damaged game data ended the game after frame %d", result.framesRun);
  }
  if (result.stalled) {
    std::fprintf(stderr, "; frames stopped after frame %d (the game is suspended)", result.framesRun);
  }
  if (result.undeliveredEvents > 0) {
    std::fprintf(stderr, "; %d input event(s) not delivered", result.undeliveredEvents);
  }
  if (!missing.empty()) std::fprintf(stderr, "; captures not written: %s", missing.c_str());
  std::fprintf(stderr, "\n");
}

int Refuse(const std::string& reason) {
  if (!reason.empty()) std::fprintf(stderr, "tvk-headless: %s\n", reason.c_str());
  std::fprintf(stderr, "%s\n", harness::HeadlessUsage());
  return kBadArguments;
}

// Checks the output folder and, when make is set, makes it and the folders
// above it that are missing; false with the reason when a part of the path
// is no folder or cannot be made. Without captures nothing is made, but an
// --out naming a file is refused all the same.
bool PrepareOutFolder(const std::string& path, bool make, std::string* reason) {
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    std::string part = path.substr(0, end);
    struct stat status;
    if (stat(part.c_str(), &status) == 0) {
      if (!S_ISDIR(status.st_mode)) {
        *reason = "--out " + path + ": " + part + " is not a folder";
        return false;
      }
    } else if (!make) {
      return true;  // nothing below a missing folder exists yet
    } else if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      *reason = "--out " + path + ": cannot make " + part + ": " + std::strerror(errno);
      return false;
    }
    if (end == std::string::npos) return true;
  }
}

// The whole file; false with the reason when it cannot be read: a folder
// opens, and only its reading fails (a stream would take it as empty). A
// named pipe is read once a writer opens it, to its end.
bool ReadWholeFile(const std::string& path, std::string* text, std::string* reason) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *reason = std::strerror(errno);
    return false;
  }
  char buffer[4096];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, count);
  bool failed = std::ferror(file) != 0;
  if (failed) *reason = std::strerror(errno);
  std::fclose(file);
  return !failed;
}

bool ReadInputScript(const std::string& path, harness::RunOptions* options) {
  if (path == "-") return true;
  std::string text, error;
  if (!ReadWholeFile(path, &text, &error)) {
    std::fprintf(stderr, "tvk-headless: cannot read %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  if (!harness::ParseInputScript(text, &options->input, &error)) {
    std::fprintf(stderr, "tvk-headless: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// Writes the captured screens; the frames not written, comma-separated.
std::string WriteCaptures(const harness::RunOptions& options, const harness::RunResult& result,
                          const std::string& outDirectory) {
  std::string missing;
  for (int frame : std::set<int>(options.capture.begin(), options.capture.end())) {
    auto entry = result.screens.find(frame);
    std::string path = outDirectory + "/frame-" + std::to_string(frame) + ".bmp";
    bool written = entry != result.screens.end() && entry->second.WriteBmp(path);
    if (entry != result.screens.end() && !written) std::fprintf(stderr, "tvk-headless: cannot write %s\n", path.c_str());
    if (!written) missing += (missing.empty() ? "" : ", ") + std::to_string(frame);
  }
  return missing;
}

}  // namespace

int main(int argc, char** argv) {
  BindLibraryAllocators();
  CatchInterruptions();
  harness::HeadlessArguments arguments;
  std::string reason;
  if (!harness::ParseHeadlessArguments(argc, argv, &arguments, &reason)) return Refuse(reason);
  if (arguments.help) {
    std::printf("%s\n", harness::HeadlessUsage());
    return 0;
  }
  harness::RunOptions& options = arguments.options;
  if (!PrepareOutFolder(arguments.outDirectory, !options.capture.empty(), &reason)) return Refuse(reason);
  if (!ReadInputScript(arguments.scriptPath, &options)) return kBadArguments;
  harness::ProgressLine progress(stderr, isatty(STDERR_FILENO) != 0, options.frames);
  options.afterFrame = harness::ProgressLine::AfterFrame;
  options.context = &progress;
  harness::RunResult result = harness::RunHeadless(options);
  progress.Clear();
  // The player says on standard output why a game cannot be opened; here,
  // as every other word of the tool, it goes to standard error.
  if (result.opened) {
    std::fwrite(result.output.data(), 1, result.output.size(), stdout);
    std::fflush(stdout);
  } else if (!result.output.empty()) {
    std::fprintf(stderr, "tvk-headless: %s", result.output.c_str());
  }
  // Damage found while the game played ends it as it ends the players.
  if (!result.damage.empty()) std::fprintf(stderr, "tvk-headless: %s\n", result.damage.c_str());
  std::string missing = WriteCaptures(options, result, arguments.outDirectory);
  for (int frame : result.redrawMismatches)
    std::fprintf(stderr, "tvk-headless: frame %d: the redraw differs from a full redraw\n", frame);
  if (!result.opened) return result.exitCode;
  PrintSummary(options, result, missing);
  if (gInterruption) return kSignalCodeBase + gInterruption;
  if (result.exitCode == 0 && !missing.empty()) return kCaptureMissing;
  return result.exitCode;
}
