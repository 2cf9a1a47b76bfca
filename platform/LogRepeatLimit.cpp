/*
 * Admit shows each place's first kShownPerPlace records, then only counts them in places_;
 * TakeCounted reports and clears everything.
 */
#include "platform/LogRepeatLimit.h"

LogRepeatLimit::Verdict LogRepeatLimit::Admit(const void* place, tvkLogLevel level, const char* tag,
                                              const char* text) {
  if (place == kBoundedByGameData) return kShow;
  Place& p = places_[place];
  if (p.shown < kShownPerPlace) {
    ++p.shown;
    // With kShownPerPlace 32, the 32nd call returns kShowAsLast and each later call falls through
    // to counting.
    return p.shown == kShownPerPlace ? kShowAsLast : kShow;
  }
  // counted is 0 only on a place's first counted record, so each place enters countingOrder_ once.
  if (p.counted == 0) countingOrder_.push_back(place);
  ++p.counted;
  p.level = level;
  p.tag = tag;
  // Assigned into the string's own room: after the first, no allocation.
  p.last = text;
  return kCount;
}

std::vector<LogRepeatLimit::Counted> LogRepeatLimit::TakeCounted() {
  std::vector<Counted> counted;
  for (const void* place : countingOrder_) {
    Place& p = places_[place];
    counted.push_back(Counted{p.level, p.tag, p.counted, p.last});
  }
  countingOrder_.clear();
  places_.clear();
  return counted;
}
