#include "platform/tvkLog.h"

#include <unistd.h>

#include <stdio_ext.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>

#include "platform/LogLineWriter.h"
#include "platform/LogRepeatLimit.h"

namespace {

std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

tvkLogCapture* gInnermostCapture = nullptr;

// How many tvkLogGameDataScopes this thread has open.
thread_local int tGameDataScopes = 0;

// Read once per process, so a value it does not know is reported once.
tvkLogLevel LevelFromEnvironment() {
  const char* text = std::getenv("TVK_LOG");
  if (text == nullptr || *text == '\0') return TVK_LOG_WARNING;
  static const char* const kNames[] = {"error", "warning", "info", "debug"};
  for (int i = 0; i < 4; ++i) {
    if (std::strcmp(text, kNames[i]) == 0) return static_cast<tvkLogLevel>(i);
  }
  if (text[0] >= '0' && text[0] <= '3' && text[1] == '\0') {
    return static_cast<tvkLogLevel>(text[0] - '0');
  }
  // Said directly: the shown level is still being decided.
  std::fprintf(stderr,
               "warning LOG: TVK_LOG=%s is not a level; it takes error, warning, info or debug (or 0 to 3). "
               "Showing warnings and errors.\n",
               text);
  std::fflush(stderr);
  return TVK_LOG_WARNING;
}

tvkLogLevel& ShownLevel() {
  static tvkLogLevel level = LevelFromEnvironment();
  return level;
}

// Read as the program starts, so that a value it does not know is said in
// every program that links the log, also in a run that logs nothing (a
// --help, a script that prints only). Reading it first from another
// start-up initializer is harmless: it is read once either way.
[[maybe_unused]] const tvkLogLevel gLevelAtStart = ShownLevel();

// Both live as long as the process: records may come from other threads'
// and exit handlers' last moments.
LogLineWriter& StandardError() {
  static LogLineWriter* writer = new LogLineWriter(STDERR_FILENO);
  return *writer;
}

LogLineWriter& StandardOutput() {
  static LogLineWriter* writer = new LogLineWriter(STDOUT_FILENO, "standard output");
  return *writer;
}

LogRepeatLimit& RepeatLimit() {
  static LogRepeatLimit* limit = new LogRepeatLimit;
  return *limit;
}

// A text that does not fit its room is cut and ends with this mark, which
// says how many characters of the record are not shown.
constexpr char kCutMark[] = " [record cut: %zu more characters]";
constexpr size_t kCutMarkRoom = 48;

// How long a record's text was before any cut: one cut as it was made ends
// with the mark, which counts what was left out then.
size_t WholeLength(const char* text, size_t length) {
  const size_t markAt = kTvkLogTextBytes - kCutMarkRoom;
  size_t missing = 0;
  char close[2];
  if (length > markAt && std::sscanf(text + markAt, " [record cut: %zu more characters%1[]]", &missing, close) == 2) {
    return markAt + missing;
  }
  return length;
}

// Cuts `text` in place to at most `room` characters, the mark included.
void CutToRoom(char* text, size_t length, size_t whole, size_t room) {
  if (length <= room) return;
  const size_t kept = room - kCutMarkRoom;
  std::snprintf(text + kept, kCutMarkRoom + 1, kCutMark, whole - kept);
}

// Copies a record's text into `out` (kTvkLogTextBytes + 1 bytes), cut to
// `room` characters so that what a line adds after it (the note of a place's
// last shown record, the closing count's words before it) stays within the
// bound of a line's text.
void CopyCutToRoom(char* out, const char* text, size_t room) {
  const size_t length = std::strlen(text);
  const size_t copied = length < kTvkLogTextBytes ? length : kTvkLogTextBytes;
  std::memcpy(out, text, copied);
  out[copied] = '\0';
  CutToRoom(out, copied, WholeLength(text, length), room);
}

void WriteLine(tvkLogLevel level, const char* tag, const char* text, const char* note) {
  char line[LogLineWriter::kLineBytes];
  int length = std::snprintf(line, sizeof line, "%s %s: %s%s\n", tvkLogLevelName(level), tag, text, note);
  if (length < 0) return;
  if (size_t(length) >= sizeof line) {
    length = int(sizeof line) - 1;
    line[length - 1] = '\n';
  }
  StandardError().Write(line, size_t(length));
}

// Called with the log mutex held.
void SayCountedLocked() {
  for (const LogRepeatLimit::Counted& counted : RepeatLimit().TakeCounted()) {
    char text[kTvkLogTextBytes + 1];
    std::snprintf(text, sizeof text, "... and %lld more like it, not shown; the last of them: ", counted.count);
    char last[kTvkLogTextBytes + 1];
    CopyCutToRoom(last, counted.last.c_str(), kTvkLogTextBytes - std::strlen(text));
    WriteLine(counted.level, counted.tag.c_str(), text, last);
  }
}

// A thread that holds the lock as the process ends (or an exit from inside a
// log call) would keep the exit waiting: the counts are then left unsaid.
void SayCountedAtExit() {
  std::unique_lock<std::mutex> lock(LogMutex(), std::try_to_lock);
  if (lock.owns_lock()) SayCountedLocked();
}

void PrintLine(tvkLogLevel level, const char* tag, const char* text, const void* place) {
  switch (RepeatLimit().Admit(place, level, tag, text)) {
    case LogRepeatLimit::kShow:
      WriteLine(level, tag, text, "");
      return;
    case LogRepeatLimit::kShowAsLast: {
      char note[96];
      std::snprintf(note, sizeof note, " [said %d times: the next ones are counted and said at the end]",
                    LogRepeatLimit::kShownPerPlace);
      char shown[kTvkLogTextBytes + 1];
      CopyCutToRoom(shown, text, kTvkLogTextBytes - std::strlen(note));
      WriteLine(level, tag, shown, note);
      static bool sayAtExit = std::atexit(SayCountedAtExit) == 0;
      (void)sayAtExit;
      return;
    }
    case LogRepeatLimit::kCount:
      return;
  }
}

// The text of a record; one that does not fit ends with a mark saying how
// much of it is missing.
void FormatText(char* text, const char* format, va_list arguments) {
  const size_t room = kTvkLogTextBytes + 1;
  int length = std::vsnprintf(text, room, format, arguments);
  if (length < 0) {
    text[0] = '\0';
    return;
  }
  if (size_t(length) < room) {
    if (length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
    return;
  }
  CutToRoom(text, kTvkLogTextBytes + 1, size_t(length), kTvkLogTextBytes);
}

}  // namespace

// Called with the log mutex held.
void tvkLogRecord(tvkLogLevel level, const char* tag, const char* text, const void* place) {
  tvkLogCapture* capture = gInnermostCapture;
  if (capture != nullptr) {
    capture->entries_.push_back(tvkLogEntry{level, tag, text});
    if (!capture->alsoPrint_) return;
  }
  if (level <= ShownLevel()) PrintLine(level, tag, text, place);
}

void tvkLogSayCounted() {
  std::lock_guard<std::mutex> lock(LogMutex());
  SayCountedLocked();
}

void tvkWriteMessage(int fd, const char* first, const char* second, const char* third, const char* fourth,
                     const char* fifth) {
  bool toOutput = fd == STDOUT_FILENO;
  FILE* stream = toOutput ? stdout : stderr;
  std::lock_guard<std::mutex> lock(LogMutex());
  if (__fpending(stream) > 0) std::fflush(stream);
  LogLineWriter& writer = toOutput ? StandardOutput() : StandardError();
  // Gathered without the allocator (the message may say that memory ran
  // out), a log line at a time.
  char piece[LogLineWriter::kLineBytes];
  size_t used = 0;
  for (const char* part : {first, second, third, fourth, fifth}) {
    for (const char* c = part ? part : ""; *c; ++c) {
      if (used == sizeof piece) {
        size_t cut = used;
        for (size_t end = used; end > used / 2; --end) {
          if (piece[end - 1] == '\n') {
            cut = end;
            break;
          }
        }
        writer.Write(piece, cut);
        std::memmove(piece, piece + cut, used - cut);
        used -= cut;
      }
      piece[used++] = *c;
    }
  }
  if (used > 0) writer.Write(piece, used);
}

const char* tvkLogLevelName(tvkLogLevel level) {
  switch (level) {
    case TVK_LOG_ERROR: return "error";
    case TVK_LOG_WARNING: return "warning";
    case TVK_LOG_INFO: return "info";
    case TVK_LOG_DEBUG: return "debug";
  }
  return "log";
}

tvkLogLevel tvkLogShownLevel() {
  std::lock_guard<std::mutex> lock(LogMutex());
  return ShownLevel();
}

void tvkLogSetShownLevel(tvkLogLevel level) {
  std::lock_guard<std::mutex> lock(LogMutex());
  ShownLevel() = level;
}

bool tvkLogEnabled(tvkLogLevel level) {
  std::lock_guard<std::mutex> lock(LogMutex());
  return gInnermostCapture != nullptr || level <= ShownLevel();
}

void tvkLog(tvkLogLevel level, const char* tag, const char* format, ...) {
  if (!tvkLogEnabled(level)) return;
  // The place that speaks: where this call came from; none (not limited)
  // while a record of game data is read.
  const void* place =
      tGameDataScopes > 0 ? LogRepeatLimit::kBoundedByGameData : __builtin_return_address(0);
  char text[kTvkLogTextBytes + 1];
  va_list arguments;
  va_start(arguments, format);
  FormatText(text, format ? format : "", arguments);
  va_end(arguments);
  std::lock_guard<std::mutex> lock(LogMutex());
  tvkLogRecord(level, tag ? tag : "", text, place);
}

tvkLogGameDataScope::tvkLogGameDataScope() { ++tGameDataScopes; }

tvkLogGameDataScope::~tvkLogGameDataScope() { --tGameDataScopes; }

tvkLogCapture::tvkLogCapture(bool alsoPrint) : alsoPrint_(alsoPrint), outer_(nullptr) {
  std::lock_guard<std::mutex> lock(LogMutex());
  outer_ = gInnermostCapture;
  gInnermostCapture = this;
}

tvkLogCapture::~tvkLogCapture() {
  std::lock_guard<std::mutex> lock(LogMutex());
  // Captures end in reverse order of creation; one that is not innermost
  // (a misuse) is unlinked from the chain all the same.
  tvkLogCapture** link = &gInnermostCapture;
  while (*link != nullptr && *link != this) link = &(*link)->outer_;
  if (*link == this) *link = outer_;
}

std::vector<tvkLogEntry> tvkLogCapture::Entries() const {
  std::lock_guard<std::mutex> lock(LogMutex());
  return entries_;
}

size_t tvkLogCapture::Count(tvkLogLevel level, const char* tag) const {
  std::lock_guard<std::mutex> lock(LogMutex());
  size_t count = 0;
  for (const tvkLogEntry& entry : entries_) {
    if (entry.level == level && (tag == nullptr || entry.tag == tag)) ++count;
  }
  return count;
}

bool tvkLogCapture::Contains(const char* tag, const char* text) const {
  std::lock_guard<std::mutex> lock(LogMutex());
  for (const tvkLogEntry& entry : entries_) {
    if (tag != nullptr && entry.tag != tag) continue;
    if (entry.text.find(text ? text : "") != std::string::npos) return true;
  }
  return false;
}

void tvkLogCapture::Clear() {
  std::lock_guard<std::mutex> lock(LogMutex());
  entries_.clear();
}
