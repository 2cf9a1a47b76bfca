// Frame lists played at their own rates (see Sequence.h).
#include "actors/Sequence.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/StreamRead.h"
#include "foundation/StoredString.h"
#include "foundation/StreamString.h"
#include "platform/tvkLog.h"

Sequence::Sequence(int type) : type_(type) {}
Sequence::~Sequence() = default;

bool Sequence::Load(tvkRWops* stream, uint32_t gameFileVersion) {
  frames_.clear();
  accumulator_ = 0.0;
  frameRate_ = 0;
  if (!stream) return false;
  uint16_t count = 0;
  // Stored strings at every version, as the actor record around them.
  bool complete = ReadStoredString(animationName_, stream, false) && ReadStoredString(name_, stream, false) &&
                  StreamReadLE16(stream, &count);
  if (complete) {
    // A count the stream cannot hold is not allocated for.
    int64_t bytesLeft = StreamBytesLeft(stream);
    size_t reserve = count;
    if (bytesLeft >= 0) reserve = std::min<size_t>(reserve, size_t(bytesLeft / 2));
    frames_.reserve(reserve);
    for (int i = 0; i < count && complete; ++i) {
      uint16_t frame = 0;
      complete = StreamReadLE16(stream, &frame);
      if (complete) frames_.push_back(frame);
    }
  }
  if (complete && gameFileVersion > 7) complete = StreamReadLE16(stream, &frameRate_);
  if (!complete) {
    tvkLog(TVK_LOG_WARNING, "ACTOR", "Sequence \"%s\": the record ends early (%d of %d frames read)",
           name_.GetCharBuf(), GetFrameCount(), int(count));
  }
  return complete;
}

int Sequence::GetFrame(int position) const {
  if (frames_.empty()) return 0;
  int last = GetFrameCount() - 1;
  return frames_[size_t(std::min(std::max(position, 0), last))];
}

bool Sequence::IsFrameDue(uint16_t gameFrameRate) {
  if (frameRate_ == 0) {
    frameRate_ = gameFrameRate;
    accumulator_ = 0.0;
  }
  bool due = accumulator_ == 0.0;
  // Without a game rate to pace against, every frame is due.
  if (gameFrameRate == 0 || frameRate_ == 0) {
    accumulator_ = 0.0;
    return true;
  }
  accumulator_ += double(frameRate_) / double(gameFrameRate);
  // The excess is dropped: a sequence faster than the game steps once a frame.
  if (accumulator_ >= 1.0) accumulator_ = 0.0;
  return due;
}

bool Sequence::NextFrame(bool forward, int* index, uint16_t gameFrameRate) {
  *index = currentIndex_;
  if (frames_.empty() || !IsFrameDue(gameFrameRate)) return false;
  int count = GetFrameCount();
  // An index left from a longer list starts the list again.
  if (currentIndex_ < -1 || currentIndex_ >= count) currentIndex_ = -1;
  bool end;
  if (forward) {
    int next = currentIndex_ + 1;
    end = next == count - 1;
    currentIndex_ = next % count;
  } else {
    if (currentIndex_ == -1) currentIndex_ = count;
    if (currentIndex_ == 1) {
      currentIndex_ = 0;
      end = true;
    } else if (currentIndex_ == 0) {
      currentIndex_ = count - 1;
      end = false;
    } else {
      --currentIndex_;
      end = false;
    }
  }
  *index = currentIndex_;
  return end;
}

void Sequence::SetFrameRate(uint16_t rate) {
  frameRate_ = rate;
  accumulator_ = 0.0;
}

uint16_t Sequence::GetFrameRate(uint16_t gameFrameRate) {
  if (frameRate_ == 0) {
    frameRate_ = gameFrameRate;
    accumulator_ = 0.0;
  }
  return frameRate_;
}

void Sequence::SetFramesText(const char* text, uint16_t rate) {
  frames_.clear();
  for (const char* piece = text; piece && *piece && GetFrameCount() < kMaxFrames;) {
    const char* stop = piece;
    while (*stop && *stop != ';') ++stop;
    // Read as a decimal number up to the ";" (strtol stops there); the
    // frame index keeps its low 16 bits.
    if (stop != piece) frames_.push_back(uint16_t(std::strtol(piece, nullptr, 10)));
    piece = *stop ? stop + 1 : stop;
  }
  accumulator_ = 0.0;
  frameRate_ = rate;
}

tvkString Sequence::GetFramesText() const {
  std::string text;
  char entry[16];
  for (uint16_t frame : frames_) {
    std::snprintf(entry, sizeof entry, "%ld;", long(frame));
    text += entry;
  }
  return tvkString(text.c_str());
}

bool Sequence::IsValidFramesText(const char* text, int limit, int maxEntries) {
  if (!text) return false;
  int entries = 0;
  long long value = -1;  // the entry being read; -1 between entries
  for (const char* c = text;; ++c) {
    if (*c >= '0' && *c <= '9') {
      // Saturates: any entry this long is past every limit.
      value = std::min<long long>((value < 0 ? 0 : value) * 10 + (*c - '0'), 1LL << 40);
      continue;
    }
    if (*c != ';' && *c != 0) return false;
    if (value >= 0) {
      if (value >= limit) return false;
      ++entries;
      value = -1;
    }
    if (*c == 0) break;
  }
  if (entries == 0) return false;
  return maxEntries == -1 || entries <= maxEntries;
}
