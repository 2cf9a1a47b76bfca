#include "platform/tvkLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

tvkLogCapture* gInnermostCapture = nullptr;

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

void PrintLine(tvkLogLevel level, const char* tag, const char* text) {
  std::fprintf(stderr, "%s %s: %s\n", tvkLogLevelName(level), tag, text);
  std::fflush(stderr);
}

}  // namespace

// Called with the log mutex held.
void tvkLogRecord(tvkLogLevel level, const char* tag, const char* text) {
  tvkLogCapture* capture = gInnermostCapture;
  if (capture != nullptr) {
    capture->entries_.push_back(tvkLogEntry{level, tag, text});
    if (!capture->alsoPrint_) return;
  }
  if (level <= ShownLevel()) PrintLine(level, tag, text);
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
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format ? format : "", arguments);
  va_end(arguments);
  size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
  std::lock_guard<std::mutex> lock(LogMutex());
  tvkLogRecord(level, tag ? tag : "", text);
}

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
