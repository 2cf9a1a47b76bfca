// Named motion paths: an envelope with two channels, x and y, whose keys are
// the path's points relative to its start (the origin). The controller loads
// them from the game data on first use and samples them every frame at each
// moving actor's path positions.
#ifndef TVK_ACTORS_PATH_H
#define TVK_ACTORS_PATH_H

#include <cstdint>

#include "actors/Envelope.h"

struct tvkRWops;

class Path : public Envelope {
 public:
  // An empty path, to be filled by Load.
  Path();
  // A path to be drawn point by point (AddPoint): channel count 2, no keys.
  Path(const tvkString& name, int numberOfPoints, uint32_t totalFrames);
  ~Path() override;

  // Reads a path record (name, LE16 channel count, LE16 key count, LE16 last
  // frame, 16 unused bytes, LE16 number of points, LE16 current frame, LE32
  // total frames, LE32 origin x and y, the 48-byte keys, one dropped byte)
  // into this path, replacing its keys. False, logged as information (the
  // caller reports what it does about it), when the stream ends inside the
  // record; the keys read completely are kept. Key doubles that
  // are not finite are read as 0 (logged).
  bool Load(tvkRWops* stream);

  // Positions at a frame (clamped to the keys), truncated toward zero and
  // held within the int range; (0, 0) for a path without keys.
  int GetX(int frame) const;
  int GetY(int frame) const;
  void GetXY(int frame, int* x, int* y) const;
  // Direction of travel at a frame in degrees, from the neighbouring frames;
  // 0 for a path of fewer than 3 frames.
  double GetAngle(int frame) const;

  void SetOrigin(int x, int y);
  int GetOriginX() const { return originX_; }
  int GetOriginY() const { return originY_; }
  // The x and y values of one key (ignored for an index out of range).
  void SetKeyPosition(int index, int x, int y);
  // Adds the next drawn point at the current frame and moves the current
  // frame on by total frames / (number of points - 1). Ignored once the path
  // has its number of points.
  void AddPoint(int x, int y, uint8_t linear);
  // Re-times the inner keys so that each lies at the share of the frames
  // that its share of the path's length says; the first and the last key
  // keep their frames and the keys' frames stay strictly increasing.
  void SpaceKeysByDistance();

  int GetNumberOfPoints() const { return numberOfPoints_; }
  int GetCurrentFrame() const { return currentFrame_; }
  uint32_t GetTotalFrames() const { return totalFrames_; }

 private:
  uint16_t numberOfPoints_ = 0;
  uint16_t currentFrame_ = 0;
  uint32_t totalFrames_ = 0;
  int32_t originX_ = 0;
  int32_t originY_ = 0;
};

#endif
