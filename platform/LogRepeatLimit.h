// LogRepeatLimit: how much one place in the code may say on standard error.
//
// Most diagnostics are said once, but some places speak on every call: a
// builtin refusing what a script hands it, an action failing the same way for
// every actor a game makes. A script in an endless loop would make such a
// place say tens of megabytes a second. So each place (a call of tvkLog,
// known by where it was called from) shows its first kShownPerPlace records;
// the ones after are only counted, the last of them kept, and said once, as
// one record, when the episode ends (tvkLogSayCounted: at the process's end).
// Invariant: between two ends, a place shows at most kShownPerPlace records
// and costs one count and one kept text however often it is called.
//
// Records said about game data as it is read (tvkLogGameDataScope) come
// from no place (kBoundedByGameData): the game file bounds them, each damaged
// record is said once, so every one is shown and none is counted.
//
// Not thread-safe on its own: tvkLog holds its lock around every call.
#ifndef TVK_PLATFORM_LOGREPEATLIMIT_H
#define TVK_PLATFORM_LOGREPEATLIMIT_H

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/tvkLog.h"

class LogRepeatLimit {
 public:
  // Far more than any place says while a game loads (one record a damaged
  // record, a refused variable...), far less than a flood.
  static constexpr int kShownPerPlace = 32;

  // The place of a record that the game file bounds: always shown.
  static constexpr const void* kBoundedByGameData = nullptr;

  enum Verdict {
    kShow,
    kShowAsLast,  // shown; the place's next records are counted
    kCount,       // counted, kept as the place's last, not shown
  };

  // What to do with one record said at a place (kShow for
  // kBoundedByGameData, which counts for no place).
  Verdict Admit(const void* place, tvkLogLevel level, const char* tag, const char* text);

  struct Counted {
    tvkLogLevel level;
    std::string tag;
    long long count;   // records not shown
    std::string last;  // the text of the last of them
  };
  // The places that counted records since the last call, in the order they
  // began counting. Every place then starts a new episode: it shows its
  // first records again and counts from 0.
  std::vector<Counted> TakeCounted();

 private:
  struct Place {
    int shown = 0;
    long long counted = 0;
    tvkLogLevel level = TVK_LOG_ERROR;
    std::string tag;
    std::string last;
  };
  std::unordered_map<const void*, Place> places_;
  std::vector<const void*> countingOrder_;
};

#endif
