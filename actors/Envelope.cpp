// Key-point curves (see Envelope.h).
#include "actors/Envelope.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/StreamRead.h"

namespace {

// One little-endian IEEE double of the stored form.
bool ReadLEDouble(tvkRWops* stream, double* value) {
  uint32_t low = 0, high = 0;
  if (!StreamReadLE32(stream, &low) || !StreamReadLE32(stream, &high)) return false;
  uint64_t bits = uint64_t(high) << 32 | low;
  std::memcpy(value, &bits, sizeof bits);
  return true;
}

void KeepFinite(double* value, int* nonFinite) {
  if (std::isfinite(*value)) return;
  *value = 0.0;
  if (nonFinite) ++*nonFinite;
}

}  // namespace

bool stEnvelopeKey::Read(tvkRWops* stream, int* nonFinite) {
  uint32_t padding = 0;
  double* doubles[] = {&value[0], &value[1], &tension, &continuity, &bias};
  for (double* d : doubles) {
    if (!ReadLEDouble(stream, d)) return false;
  }
  if (!StreamReadLE16(stream, &linear) || !StreamReadLE16(stream, &frame) ||
      !StreamReadLE32(stream, &padding)) {
    return false;
  }
  for (double* d : doubles) KeepFinite(d, nonFinite);
  return true;
}

Envelope::Envelope() = default;
Envelope::~Envelope() = default;

void Envelope::Evaluate(double* values, double frame) const {
  EvaluateChannels(values, frame, std::min<int>(channelCount_, kMaxChannels));
}

void Envelope::EvaluateChannels(double* values, double frame, int channels) const {
  int count = GetKeyCount();
  if (count == 0) return;
  const stEnvelopeKey* keys = keys_.data();
  if (count == 1) {
    for (int c = 0; c < channels; ++c) values[c] = keys[0].value[c];
    return;
  }
  // Clamped to the keys (the lower bound last, so that a NaN frame or keys
  // out of order still give a frame the keys hold).
  double last = keys[count - 1].frame;
  double first = keys[0].frame;
  if (!(frame <= last)) frame = last;
  if (!(frame >= first)) frame = first;

  int second = 1;
  while (second < count - 1 && frame > keys[second].frame) ++second;
  // Several keys on one frame: the last of them holds from that frame on.
  if (frame == keys[second].frame) {
    int latest = second;
    while (latest + 1 < count && keys[latest + 1].frame == keys[second].frame) ++latest;
    if (latest != second) {
      for (int c = 0; c < channels; ++c) values[c] = keys[latest].value[c];
      return;
    }
  }
  EvaluateSegment(values, frame, channels, second);
}

// The segment from key second - 1 to key second at frame f.
void Envelope::EvaluateSegment(double* values, double f, int channels, int second) const {
  const stEnvelopeKey* keys = keys_.data();
  int count = GetKeyCount();
  int first = second - 1;
  const stEnvelopeKey& key0 = keys[first];
  const stEnvelopeKey& key1 = keys[second];
  int span = int(key1.frame) - int(key0.frame);
  if (span <= 0) {
    // Two keys on one frame (or keys out of order): no segment to cross.
    for (int c = 0; c < channels; ++c) values[c] = key1.value[c];
    return;
  }
  double length = double(span);
  double t = (f - key0.frame) / length;

  bool linear = key1.linear != 0;
  double h1 = 0, h2 = 0, h3 = 0, h4 = 0;
  double a0 = 0, b0 = 0, a1 = 0, b1 = 0, adj0 = 0, adj1 = 0;
  // A key is an end of the curve when its frame says so or when there is no
  // key beyond it; only the frame test would read past the array when the
  // stored frames disagree with the stored last frame.
  bool startsCurve = key0.frame == 0 || first == 0;
  bool endsCurve = key1.frame == lastFrame_ || second == count - 1;
  if (!linear) {
    HermiteBasis(t, &h1, &h2, &h3, &h4);
    a0 = (1.0 - key0.tension) * (1.0 + key0.continuity) * (1.0 + key0.bias);
    b0 = (1.0 - key0.tension) * (1.0 - key0.continuity) * (1.0 - key0.bias);
    a1 = (1.0 - key1.tension) * (1.0 - key1.continuity) * (1.0 + key1.bias);
    b1 = (1.0 - key1.tension) * (1.0 + key1.continuity) * (1.0 - key1.bias);
    if (!startsCurve) {
      int outer = int(key1.frame) - int(keys[first - 1].frame);
      if (outer != 0) adj0 = length / double(outer);
      else startsCurve = true;
    }
    if (!endsCurve) {
      int outer = int(keys[second + 1].frame) - int(key0.frame);
      if (outer != 0) adj1 = length / double(outer);
      else endsCurve = true;
    }
  }

  // Computed for both channels into locals (the output could alias the keys
  // as far as the compiler knows), then the evaluated ones are copied out.
  double result[kMaxChannels];
  for (int c = 0; c < kMaxChannels; ++c) {
    double d = key1.value[c] - key0.value[c];
    double value;
    if (linear) {
      value = key0.value[c] + t * d;
    } else {
      double outgoing = startsCurve
                            ? ((a0 + b0) * 0.5) * d
                            : adj0 * (a0 * (key0.value[c] - keys[first - 1].value[c]) + b0 * d);
      double incoming = endsCurve
                            ? ((a1 + b1) * 0.5) * d
                            : adj1 * (a1 * d + b1 * (keys[second + 1].value[c] - key1.value[c]));
      value = ((key0.value[c] * h1 + key1.value[c] * h2) + outgoing * h3) + incoming * h4;
    }
    // Huge keys or shape values can still overflow; a position must stay a
    // number.
    if (!std::isfinite(value)) value = key1.value[c];
    result[c] = value;
  }
  for (int c = 0; c < channels; ++c) values[c] = result[c];
}

void Envelope::EvaluateAtFrame(double* values, int frame) const {
  if (keys_.empty()) return;
  int last = keys_.back().frame;
  if (frame > last) frame = last;
  if (frame < 0) frame = 0;
  Evaluate(values, double(frame));
}

int Envelope::FindKeyAtFrame(int frame) const {
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i].frame == frame) return int(i);
  }
  return 0;
}

int Envelope::GetKeyFrame(int index) const {
  if (index < 0 || index >= GetKeyCount()) return 0;
  return keys_[size_t(index)].frame;
}

void Envelope::SetKeyLinear(int index, uint8_t flag) {
  if (index < 0 || index >= GetKeyCount()) return;
  uint16_t& linear = keys_[size_t(index)].linear;
  linear = uint16_t((linear & 0xFF00) | flag);
}

int Envelope::RemoveKey(int index) {
  int count = GetKeyCount();
  if (index <= 0 || index >= count || count <= 2) return 0;
  bool wasLast = index == count - 1;
  keys_.erase(keys_.begin() + index);
  if (wasLast) lastFrame_ = keys_.back().frame;
  return 1;
}

void Envelope::SetKeyValue(double value, int frame, int channel, double tension,
                           double continuity, double bias) {
  if (channel < 0 || channel >= kMaxChannels || frame < 0 || frame > 0xFFFF ||
      !std::isfinite(value)) {
    return;
  }
  for (stEnvelopeKey& key : keys_) {
    if (key.frame == frame) {
      key.value[channel] = value;
      return;
    }
  }
  if (GetKeyCount() >= kMaxKeys) return;

  stEnvelopeKey key;
  bool between = keys_.size() >= 2 && frame > keys_.front().frame && frame < keys_.back().frame;
  if (between) {
    // Every channel, whatever the stored channel count says.
    EvaluateChannels(key.value, double(frame), kMaxChannels);
  }
  key.value[channel] = value;
  key.tension = std::isfinite(tension) ? tension : 0.0;
  key.continuity = std::isfinite(continuity) ? continuity : 0.0;
  key.bias = std::isfinite(bias) ? bias : 0.0;
  key.frame = uint16_t(frame);
  key.linear = 0;
  auto place = std::find_if(keys_.begin(), keys_.end(),
                            [frame](const stEnvelopeKey& k) { return k.frame > frame; });
  keys_.insert(place, key);
  lastFrame_ = uint16_t(std::max<int>(lastFrame_, frame));
}
