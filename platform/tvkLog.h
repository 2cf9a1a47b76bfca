// One diagnostic channel for the whole player: every subsystem reports what
// it refused or noticed through tvkLog, with a level and a short subsystem
// tag ("VAULT", "FRAME", "GAME", "ACTOR", "SCRIPT", "MEM", "AUDIO", ...).
// Lines go to standard error as "level TAG: text". The level shown is read
// once, as the program starts, from the environment variable TVK_LOG
// ("error", "warning", "info", "debug" or 0-3; default: warnings and errors,
// also after a value it does not know, which is said once on standard error
// whether or not anything is logged).
//
// A record holds at most kTvkLogTextBytes characters of text; a longer one
// is cut and ends with a mark saying how many characters it lost.
//
// Standard error stays small and never holds the player up (LogRepeatLimit,
// LogLineWriter): each place that calls tvkLog shows its first records, then
// only counts them and says the count with the last one at the end
// (tvkLogSayCounted); a line that standard error cannot take at once (a pipe
// that nobody reads) is dropped and counted, never waited for. Captures are
// not limited: they record every entry. What is said while a
// tvkLogGameDataScope lives is not limited either: it speaks of records of
// the game's data, each read once, so the file bounds it (every damaged
// record is named, however many there are).
//
// Messages that the player must show exactly (fatal messages on standard
// output, message boxes, the usage line) are not log records: they keep their
// own text and stream, but go out through tvkWriteMessage, which waits for
// no reader either.
//
// Tests see what was logged through tvkLogCapture: while one is alive, every
// entry (of every level, from any thread) is recorded in the innermost
// capture instead of being printed.
#ifndef TVK_PLATFORM_TVKLOG_H
#define TVK_PLATFORM_TVKLOG_H

#include <cstddef>
#include <string>
#include <vector>

enum tvkLogLevel {
  TVK_LOG_ERROR = 0,
  TVK_LOG_WARNING = 1,
  TVK_LOG_INFO = 2,
  TVK_LOG_DEBUG = 3,
};

constexpr size_t kTvkLogTextBytes = 1023;

// Reports one diagnostic. Safe from any thread; a trailing newline in the
// text is dropped (the line ends with one anyway). Null tag or format are
// taken as empty.
void tvkLog(tvkLogLevel level, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Says, for every place whose records were only counted, how many were not
// shown and the last of them, as one record in that place's level and tag;
// then every place shows its first records again. Runs by itself as the
// process ends (exit); a program that ends otherwise (exec) calls it first.
void tvkLogSayCounted();

// Writes the parts, one after the other, as they are (no level, no tag, no
// limit per place; null parts are empty) to standard output or standard
// error (fd 1 or 2; any other is taken as 2) through the
// log's writer: a part the stream cannot take at once is dropped and counted
// (and the count said with the next line that goes out), never waited for.
// Text longer than a log line goes out in pieces, cut after a line end where
// one is in reach. What stdio holds for the stream is flushed first, so that
// it comes before. Nothing is allocated. Any thread.
void tvkWriteMessage(int fd, const char* first, const char* second = "", const char* third = "",
                     const char* fourth = "", const char* fifth = "");

// True when an entry of this level would be printed or captured; lets a
// caller skip building an expensive message.
bool tvkLogEnabled(tvkLogLevel level);

// The level shown on standard error; tests and tools may change it.
tvkLogLevel tvkLogShownLevel();
void tvkLogSetShownLevel(tvkLogLevel level);

// The level's word as printed ("error", "warning", "info", "debug").
const char* tvkLogLevelName(tvkLogLevel level);

// While one lives, what its thread logs speaks of one record of the game's
// data being read: said once a record (a refused record is remembered and
// not read again, a warning of a text once a text), so the game file bounds
// how much of it there is, not how long a script runs. The repeat limit
// then lets every such line through and does not count it against the
// place: a game of 40 damaged records names all 40. Lines said deeper down
// while the record is read (the codec's, a frame's) are covered too. Open
// one only around the reading of one record; what a script can make a
// place say again and again stays limited. Scopes nest.
class tvkLogGameDataScope {
 public:
  tvkLogGameDataScope();
  ~tvkLogGameDataScope();
  tvkLogGameDataScope(const tvkLogGameDataScope&) = delete;
  tvkLogGameDataScope& operator=(const tvkLogGameDataScope&) = delete;
};

struct tvkLogEntry {
  tvkLogLevel level;
  std::string tag;
  std::string text;
};

// Records every entry logged while it lives (captures nest: the innermost one
// records). Entries are not printed unless `alsoPrint` is set.
class tvkLogCapture {
 public:
  explicit tvkLogCapture(bool alsoPrint = false);
  ~tvkLogCapture();
  tvkLogCapture(const tvkLogCapture&) = delete;
  tvkLogCapture& operator=(const tvkLogCapture&) = delete;

  // A copy of what was recorded so far, in logging order.
  std::vector<tvkLogEntry> Entries() const;
  // Entries of exactly this level, of this tag when the tag is not null.
  size_t Count(tvkLogLevel level, const char* tag = nullptr) const;
  // True when an entry of this tag (any tag when null) contains the text.
  bool Contains(const char* tag, const char* text) const;
  void Clear();

 private:
  friend void tvkLogRecord(tvkLogLevel, const char*, const char*, const void*);
  bool alsoPrint_;
  tvkLogCapture* outer_;
  std::vector<tvkLogEntry> entries_;
};

#endif
