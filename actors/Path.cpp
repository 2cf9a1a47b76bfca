// Motion paths (see Path.h).
#include "actors/Path.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "actors/Direction.h"
#include "foundation/StreamRead.h"
#include "foundation/StoredString.h"
#include "foundation/StreamString.h"
#include "platform/tvkLog.h"

namespace {

// Truncation toward zero that stays inside the int range.
int TruncateToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= double(INT_MAX)) return INT_MAX;
  if (value <= double(INT_MIN)) return INT_MIN;
  return int(value);
}

bool ReadLE32Signed(tvkRWops* stream, int32_t* value) {
  uint32_t bits = 0;
  if (!StreamReadLE32(stream, &bits)) return false;
  *value = int32_t(bits);
  return true;
}

}  // namespace

Path::Path() { channelCount_ = 2; }

Path::Path(const tvkString& name, int numberOfPoints, uint32_t totalFrames)
    : numberOfPoints_(uint16_t(numberOfPoints)), totalFrames_(totalFrames) {
  name_ = name;
  channelCount_ = 2;
}

Path::~Path() = default;

bool Path::Load(tvkRWops* stream) {
  keys_.clear();
  if (!stream) return false;
  uint16_t keyCount = 0;
  // The name is a stored string at every version (its layout follows it).
  bool complete = ReadStoredString(name_, stream, false) && StreamReadLE16(stream, &channelCount_) &&
                  StreamReadLE16(stream, &keyCount) && StreamReadLE16(stream, &lastFrame_) &&
                  StreamReadExact(stream, unusedBytes_, 1, int(sizeof unusedBytes_)) &&
                  StreamReadLE16(stream, &numberOfPoints_) &&
                  StreamReadLE16(stream, &currentFrame_) &&
                  StreamReadLE32(stream, &totalFrames_) && ReadLE32Signed(stream, &originX_) &&
                  ReadLE32Signed(stream, &originY_);
  if (!complete) {
    // Its caller says what becomes of the refused record (the path left out,
    // or the game refused), naming it as it was looked for: here it is only
    // recorded. What was read of the name is no name: it may be bytes of
    // anything, read where the record was said to stand.
    tvkLog(TVK_LOG_INFO, "PATH", "a path record ends inside its header");
    return false;
  }
  // A count the stream cannot hold is not allocated for.
  int64_t bytesLeft = StreamBytesLeft(stream);
  size_t reserve = keyCount;
  if (bytesLeft >= 0) reserve = std::min<size_t>(reserve, size_t(bytesLeft / stEnvelopeKey::kStoredSize));
  keys_.reserve(reserve);
  int nonFinite = 0;
  for (int i = 0; i < keyCount && complete; ++i) {
    stEnvelopeKey key;
    complete = key.Read(stream, &nonFinite);
    if (complete) keys_.push_back(key);
  }
  uint8_t dropped = 0;
  complete = complete && StreamReadExact(stream, &dropped, 1, 1);
  // A record refused as cut short has its caller's one report; what its
  // keys held is not kept, so not reported either.
  if (nonFinite && complete) {
    tvkLog(TVK_LOG_WARNING, "PATH", "Path \"%s\": %d key values that are not numbers read as 0",
           name_.GetCharBuf(), nonFinite);
  }
  if (!complete) {
    tvkLog(TVK_LOG_INFO, "PATH", "Path \"%s\": the record ends early (%d of %d keys read)",
           name_.GetCharBuf(), GetKeyCount(), int(keyCount));
  }
  return complete;
}

void Path::GetXY(int frame, int* x, int* y) const {
  double values[kMaxChannels] = {0.0, 0.0};
  EvaluateAtFrame(values, frame);
  *x = TruncateToInt(values[0]);
  *y = TruncateToInt(values[1]);
}

int Path::GetX(int frame) const {
  int x, y;
  GetXY(frame, &x, &y);
  return x;
}

int Path::GetY(int frame) const {
  int x, y;
  GetXY(frame, &x, &y);
  return y;
}

double Path::GetAngle(int frame) const {
  int frames = GetFrameCount();
  if (frames < 3) return 0.0;
  int centre = std::min(frame, frames - 1);
  int from, to;
  if (frame < 0 || centre == 0) {
    from = 0;
    to = 1;
  } else if (centre == frames - 1) {
    from = frames - 2;
    to = frames - 1;
  } else {
    from = centre - 1;
    to = centre + 1;
  }
  double first[kMaxChannels] = {0.0, 0.0};
  double second[kMaxChannels] = {0.0, 0.0};
  EvaluateAtFrame(first, from);
  EvaluateAtFrame(second, to);
  return VectorDirection(second[0] - first[0], second[1] - first[1]);
}

void Path::SetOrigin(int x, int y) {
  originX_ = x;
  originY_ = y;
}

void Path::SetKeyPosition(int index, int x, int y) {
  if (index < 0 || index >= GetKeyCount()) return;
  keys_[size_t(index)].value[0] = double(x);
  keys_[size_t(index)].value[1] = double(y);
}

void Path::AddPoint(int x, int y, uint8_t linear) {
  if (GetKeyCount() >= numberOfPoints_) return;
  SetKeyValue(double(x), currentFrame_, 0, 0.0, 0.0, 0.0);
  SetKeyValue(double(y), currentFrame_, 1, 0.0, 0.0, 0.0);
  SetKeyLinear(GetKeyCount() - 1, linear);
  // A path of one point has no frames to spread over.
  if (numberOfPoints_ > 1) {
    currentFrame_ = uint16_t(currentFrame_ + totalFrames_ / unsigned(numberOfPoints_ - 1));
  }
}

void Path::SpaceKeysByDistance() {
  int count = GetKeyCount();
  if (count < 3) return;
  int frames = GetFrameCount();
  int firstFrame = keys_.front().frame;
  int lastFrame = keys_.back().frame;
  // Distinct frames for every key must fit between the two ends.
  if (lastFrame - firstFrame < count - 1) return;

  std::vector<double> lengthAtKey(size_t(count), 0.0);
  double length = 0.0;
  int x0, y0;
  GetXY(0, &x0, &y0);
  for (int frame = 1; frame <= frames; ++frame) {
    int x1, y1;
    GetXY(frame, &x1, &y1);
    double dx = double(x1) - double(x0), dy = double(y1) - double(y0);
    length += std::sqrt(dx * dx + dy * dy);
    int key = FindKeyAtFrame(frame);
    if (keys_[size_t(key)].frame == frame) lengthAtKey[size_t(key)] = length;
    x0 = x1;
    y0 = y1;
  }
  if (length <= 0.0) return;

  for (int j = 1; j <= count - 2; ++j) {
    double share = double(frames) * lengthAtKey[size_t(j)] / length;
    int wanted = share >= double(INT_MAX) ? INT_MAX : int(share);
    // Strictly after the key before, and early enough to leave one frame
    // for each key still to come.
    int earliest = keys_[size_t(j - 1)].frame + 1;
    int latest = lastFrame - (count - 1 - j);
    keys_[size_t(j)].frame = uint16_t(std::min(std::max(wanted, earliest), latest));
  }
}
