// KrAction: one animation, a named and numbered sequence of run-length frames
// with a frame rate. Sprite resources hold their actions; a sprite node shows
// one frame of one of them.
//
// The same record also carries the game's animation definitions (name, image
// file, frame layout, hot spot, frame rate), kept by value in maps; those
// have no frames. Copies carry the names, id, values and frame rate only:
// never the frames or the scaled-frame cache.
#ifndef TVK_SPRITE_KRACTION_H
#define TVK_SPRITE_KRACTION_H

#include <stdint.h>

#include "foundation/FixedPoint.h"
#include "foundation/GlGrowArray.h"
#include "foundation/tvkString.h"
#include "sprite/KrBounds.h"
#include "sprite/KrPlacement.h"

class KrCanvasResource;
class KrDrawTarget;
class KrPixelMask;
class KrRunFrame;
class KrTint;
struct tvkRWops;

// Scaled copies of every frame of an action for one scale pair.
struct stScaledFrames {
  FixedPoint xScale;
  FixedPoint yScale;
  KrRunFrame** frames;  // one per frame of the action, owned
};

class KrAction {
 public:
  // An empty definition.
  KrAction();
  // A definition: no frames, id 0; the two further values are 0.
  KrAction(const tvkString& name, const tvkString& secondName,
           int16_t nFramesH, int16_t nFramesV, int16_t hotSpotX,
           int16_t hotSpotY, int16_t frameRate);
  // Reads an action record (name, id, frame count, frames) from a resource
  // stream. A record cut short leaves the frames read so far;
  // IsComplete() then answers false.
  explicit KrAction(tvkRWops* stream);
  KrAction(const KrAction& other);
  KrAction& operator=(const KrAction& other);
  ~KrAction();

  bool IsComplete() const { return complete; }

  void SetDefinition(const tvkString& name, const tvkString& secondName,
                     int16_t nFramesH, int16_t nFramesV, int16_t hotSpotX,
                     int16_t hotSpotY, int16_t frameRate);
  // The definition record of the game stream; the frame rate is stored from
  // game-file version 8 on (30 before). False when the stream ended early.
  bool ReadDefinition(tvkRWops* stream, int gameFileVersion);
  void WriteDefinition(tvkRWops* stream) const;

  // Whether the next frame is due at this game frame rate; keeps its timing
  // state in *accumulator.
  bool FrameDue(int gameFrameRate, double* accumulator);

  KrRunFrame* GetFrame(int index) const;
  bool HitTest(int index, int x, int y) const;
  void CalcBounds(int index, const KrPlacement& placement,
                  KrBounds* out) const;
  void Draw(KrDrawTarget* target, int index, const KrPlacement& placement,
            const KrTint& tint, const KrBounds& clip, int walkStamp);

  // The scaled-frame cache entry of exactly that pair, null when absent.
  stScaledFrames* FindScaledFrames(FixedPoint xScale, FixedPoint yScale) const;
  bool HasScaledFrames(FixedPoint xScale, FixedPoint yScale) const {
    return FindScaledFrames(xScale, yScale) != 0;
  }
  // The cache entry for exactly that pair, made on a miss with a scaled copy
  // of every frame (KrRunFrame::CreateScaled).
  stScaledFrames* GetScaledFrames(FixedPoint xScale, FixedPoint yScale);
  // Adds an entry for the pair, taking ownership of frameCount frames
  // (made by the caller); an entry of the same pair is replaced.
  void AddScaledFrames(FixedPoint xScale, FixedPoint yScale,
                       KrRunFrame** frames);
  // The collision mask of a frame at a scale: the frame's own at 1.0, the
  // cached scaled frame's otherwise; null when that pair is not cached.
  KrPixelMask* GetPixelMask(FixedPoint xScale, FixedPoint yScale, int index);
  void DropScaleCache();

  // The frame as a new canvas resource (KrRunFrame::ToCanvasResource);
  // null for an index outside the frames.
  KrCanvasResource* FrameToCanvas(int index, int* hotX, int* hotY,
                                  bool border);

  // Releases every frame's pixels and makes newCount frames, keeping the
  // old frames' records (header values) where they fit.
  void SetFrameCount(int newCount);

  const tvkString& Name() const { return name; }
  const tvkString& SecondName() const { return secondName; }
  uint32_t Id() const { return id; }
  void SetId(uint32_t value) { id = value; }
  void SetName(const tvkString& value) { name = value; }
  int NumFrames() const { return frames ? frameCount : 0; }
  int16_t FramesH() const { return nFramesH; }
  int16_t FramesV() const { return nFramesV; }
  int16_t HotSpotX() const { return hotSpotX; }
  int16_t HotSpotY() const { return hotSpotY; }
  int16_t Extra1() const { return extra1; }
  int16_t Extra2() const { return extra2; }
  int16_t FrameRate() const { return frameRate; }
  void SetFrameRate(int16_t rate) { frameRate = rate; }
  int ScaleCacheCount() const { return scaleCache.Count(); }

 private:
  void CopyValues(const KrAction& other);
  void FreeFrames();

  GlGrowArray<stScaledFrames> scaleCache;
  tvkString name;
  uint32_t id;
  KrRunFrame* frames;
  int frameCount;
  tvkString secondName;
  int16_t nFramesH, nFramesV;
  int16_t hotSpotX, hotSpotY;
  int16_t extra1, extra2;
  int16_t frameRate;
  bool complete;
};

#endif
