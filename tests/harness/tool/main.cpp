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
// requested capture that was not written makes the exit code 3. SIGINT, SIGTERM and SIGHUP end the
// run as a quit does, and the exit code is 130, 143 or 129 (128 + the signal); should the
// run not end within the quit watchdog's grace (a script held in a library
// call, a standard output nobody reads), the watchdog ends it with the same
// code and the summary's first part. Every word on standard error goes out
// through the log's writer, which never waits for a reader; a reader that
// has gone only loses the words (SIGPIPE does not end the run), and a capture
// past the file-size limit is not written (SIGXFSZ does not end it either).
// While it runs, a terminal on standard error shows the frame reached.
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
#include "platform/ClosedPipeWrites.h"
#include "platform/OversizeFileWrites.h"
#include "platform/PendingQuit.h"
#include "platform/QuitWatchdog.h"
#include "platform/tvkLog.h"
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
// For the watchdog's summary: the frames asked for and run, and whether the
// main thread has said its own summary.
int gFramesAsked = 0;
std::atomic<int> gFramesRun(0);
std::atomic<bool> gSummarySaid(false);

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
    QuitWatchdog::Arm();
  }
}

// Before any other thread starts, so that every thread inherits the block.
void CatchInterruptions() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread(TakeInterruptions, signals).detach();
}

const char* SignalName(int signalNumber) {
  switch (signalNumber) {
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIGTERM";
  }
}

// One message on standard error, never waited for.
void Say(const std::string& text) { tvkWriteMessage(STDERR_FILENO, text.c_str()); }

void PrintSummary(const harness::RunOptions& options, const harness::RunResult& result,
                  const std::string& missing) {
  const std::string frame = std::to_string(result.framesRun);
  std::string summary = "tvk-headless: ran " + frame + " of " + std::to_string(options.frames) + " frames";
  if (gInterruption) {
    summary += std::string("; interrupted (") + SignalName(gInterruption) + ") at frame " + frame;
  } else if (result.ended) {
    summary += "; the game ended at frame " + frame;
  } else if (result.loadFailed) {
    summary += "; the game to load could not be opened, which ended the game after frame " + frame;
  } else if (!result.damage.empty()) {
    summary += "; damaged game data ended the game after frame " + frame;
  }
  if (result.stalled) summary += "; frames stopped after frame " + frame + " (the game is suspended)";
  if (result.undeliveredEvents > 0) {
    summary += "; " + std::to_string(result.undeliveredEvents) + " input event(s) not delivered";
  }
  if (!missing.empty()) summary += "; captures not written: " + missing;
  gSummarySaid = true;
  Say(summary + "\n");
}

// The watchdog's part of the summary, made without the allocator or stdio
// (the main thread may hold their locks): the frames run and the signal.
size_t AppendText(char* into, size_t used, size_t room, const char* text) {
  while (*text && used + 1 < room) into[used++] = *text++;
  return used;
}

size_t AppendNumber(char* into, size_t used, size_t room, int number) {
  char digits[12];
  int count = 0;
  unsigned value = number < 0 ? 0u : unsigned(number);
  do {
    digits[count++] = char('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0 && used + 1 < room) into[used++] = digits[--count];
  return used;
}

size_t WatchdogSummary(char* into, size_t room) {
  if (gSummarySaid || room == 0) return 0;
  int frames = gFramesRun;
  size_t used = AppendText(into, 0, room, "tvk-headless: ran ");
  used = AppendNumber(into, used, room, frames);
  used = AppendText(into, used, room, " of ");
  used = AppendNumber(into, used, room, gFramesAsked);
  used = AppendText(into, used, room, " frames; interrupted (");
  used = AppendText(into, used, room, SignalName(gInterruption));
  used = AppendText(into, used, room, ") at frame ");
  used = AppendNumber(into, used, room, frames);
  used = AppendText(into, used, room, "\n");
  return used;
}

int WatchdogExitCode() { return kSignalCodeBase + gInterruption; }

void NoteFrame(int frame, void* context) {
  gFramesRun = frame;
  harness::ProgressLine::AfterFrame(frame, context);
}

int Refuse(const std::string& reason) {
  if (!reason.empty()) Say("tvk-headless: " + reason + "\n");
  Say(std::string(harness::HeadlessUsage()) + "\n");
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
    Say("tvk-headless: cannot read " + path + ": " + error + "\n");
    return false;
  }
  if (!harness::ParseInputScript(text, &options->input, &error)) {
    Say("tvk-headless: " + path + ": " + error + "\n");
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
    if (entry != result.screens.end() && !written) Say("tvk-headless: cannot write " + path + "\n");
    if (!written) missing += (missing.empty() ? "" : ", ") + std::to_string(frame);
  }
  return missing;
}

}  // namespace

int main(int argc, char** argv) {
  // A quit from the first moment (see QuitSignals): signals are taken before
  // anything else, and the watchdog ends a quit the run does not end.
  ClosedPipeWrites::FailInsteadOfEnding();
  OversizeFileWrites::FailInsteadOfEnding();
  CatchInterruptions();
  QuitWatchdogEnd end = {};
  end.exitCode = WatchdogExitCode;
  end.lastLine = WatchdogSummary;
  end.armedByTheGame = false;
  QuitWatchdog::Start(end);
  BindLibraryAllocators();
  harness::HeadlessArguments arguments;
  std::string reason;
  if (!harness::ParseHeadlessArguments(argc, argv, &arguments, &reason)) return Refuse(reason);
  if (arguments.help) {
    tvkWriteMessage(STDOUT_FILENO, harness::HeadlessUsage(), "\n");
    return 0;
  }
  harness::RunOptions& options = arguments.options;
  if (!PrepareOutFolder(arguments.outDirectory, !options.capture.empty(), &reason)) return Refuse(reason);
  if (!ReadInputScript(arguments.scriptPath, &options)) return kBadArguments;
  harness::ProgressLine progress(stderr, isatty(STDERR_FILENO) != 0, options.frames);
  options.afterFrame = NoteFrame;
  options.context = &progress;
  options.processEndsAfter = true;
  gFramesAsked = options.frames;
  harness::RunResult result = harness::RunHeadless(options);
  progress.Clear();
  // The player says on standard output why a game cannot be opened; here,
  // as every other word of the tool, it goes to standard error.
  if (result.opened) {
    std::fwrite(result.output.data(), 1, result.output.size(), stdout);
    std::fflush(stdout);
  } else if (!result.output.empty()) {
    Say("tvk-headless: " + result.output);
  }
  // Damage found while the game played ends it as it ends the players.
  if (!result.damage.empty()) Say("tvk-headless: " + result.damage + "\n");
  std::string missing = WriteCaptures(options, result, arguments.outDirectory);
  for (int frame : result.redrawMismatches)
    Say("tvk-headless: frame " + std::to_string(frame) + ": the redraw differs from a full redraw\n");
  if (!result.opened) return result.exitCode;
  PrintSummary(options, result, missing);
  if (gInterruption) return kSignalCodeBase + gInterruption;
  if (result.exitCode == 0 && !missing.empty()) return kCaptureMissing;
  return result.exitCode;
}
