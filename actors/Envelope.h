// Key-point curves over integer frames: one or two channels, each segment a
// Kochanek-Bartels (tension, continuity, bias) cubic Hermite spline or a
// straight line. Paths are envelopes whose channels are x and y.
//
// Invariants the evaluator relies on, kept by every way keys come in:
// - every double of every key is finite (stored keys that are not are read
//   as 0), so an evaluation never hands out NaN or an infinity;
// - evaluation only reads keys 0 .. key count - 1, whatever the stored frames
//   and the stored last frame say; keys normally lie in increasing frame
//   order with the last frame equal to the last key's frame, but stored data
//   need not, and then the result is merely odd, never out of bounds.
#ifndef TVK_ACTORS_ENVELOPE_H
#define TVK_ACTORS_ENVELOPE_H

#include <cstdint>
#include <vector>

#include "foundation/tvkString.h"

struct tvkRWops;

// One key as the game data stores it (48 bytes, little-endian):
// value x, value y, tension, continuity, bias (doubles), LE16 linear flag,
// LE16 frame, 4 bytes of padding.
struct stEnvelopeKey {
  static constexpr int kStoredSize = 48;

  double value[2] = {0.0, 0.0};  // channel 0 (x), channel 1 (y)
  double tension = 0.0;
  double continuity = 0.0;
  double bias = 0.0;
  uint16_t linear = 0;  // non-zero: the segment ending at this key is straight
  uint16_t frame = 0;

  // Reads one stored key field by field. False when the stream ends inside
  // it. Doubles that are not finite are stored as 0 and counted in
  // *nonFinite (when given).
  bool Read(tvkRWops* stream, int* nonFinite);
};

// The Hermite basis at t: h1 = 2t^3 - 3t^2 + 1, h2 = 3t^2 - 2t^3,
// h3 = t^3 - 2t^2 + t, h4 = t^3 - t^2.
inline void HermiteBasis(double t, double* h1, double* h2, double* h3, double* h4) {
  double t2 = t * t;
  double t3 = t * t2;
  double z = 3.0 * t2 - t3 - t3;
  *h1 = 1.0 - z;
  *h2 = z;
  *h3 = t3 - t2 - t2 + t;
  *h4 = t3 - t2;
}

class Envelope {
 public:
  // Key doubles hold two channel values; a larger stored channel count still
  // evaluates only these.
  static constexpr int kMaxChannels = 2;
  static constexpr int kMaxKeys = 0xFFFF;

  Envelope();
  virtual ~Envelope();
  Envelope(const Envelope&) = delete;
  Envelope& operator=(const Envelope&) = delete;

  // Writes one value per evaluated channel into values (at least
  // kMaxChannels doubles). Nothing is written without keys. Frames outside
  // the keys are clamped to the first and the last key's frame.
  void Evaluate(double* values, double frame) const;
  // Evaluate at an integer frame.
  void EvaluateAtFrame(double* values, int frame) const;

  // The stored last frame: the curve's number of frames.
  int GetFrameCount() const { return lastFrame_; }
  int GetKeyCount() const { return int(keys_.size()); }
  int GetChannelCount() const { return channelCount_; }
  // Index of the first key at that frame; 0 when none is (as for key 0).
  int FindKeyAtFrame(int frame) const;
  // Frame of key i; 0 for an index out of range.
  int GetKeyFrame(int index) const;
  // Stores the flag in the low byte of key i's linear field (in range only).
  void SetKeyLinear(int index, uint8_t flag);
  // Removes key i; refused (0) for key 0, an index out of range, or when two
  // keys or fewer are left. 1 when removed.
  int RemoveKey(int index);
  // Sets one channel at a frame: the key at that frame when there is one,
  // otherwise a new key in frame order whose other channels start at the
  // curve's values there (0 outside the keys). Ignored for a channel other
  // than 0 and 1, a frame outside 0 .. 65535, a value that is not finite, or
  // a full key array. Tension, continuity and bias only go to a new key.
  void SetKeyValue(double value, int frame, int channel, double tension, double continuity,
                   double bias);

  const stEnvelopeKey* GetKeys() const { return keys_.empty() ? nullptr : keys_.data(); }
  tvkString GetName() const { return name_; }
  void SetName(const tvkString& name) { name_ = name; }

 protected:
  // The keys; the key count is their number.
  std::vector<stEnvelopeKey> keys_;
  uint16_t channelCount_ = 1;
  uint16_t lastFrame_ = 0;
  // Stored with the keys and kept as read; nothing uses them.
  uint8_t unusedBytes_[16] = {};
  tvkString name_;

 private:
  void EvaluateChannels(double* values, double frame, int channels) const;
  void EvaluateSegment(double* values, double frame, int channels, int second) const;
};

#endif
