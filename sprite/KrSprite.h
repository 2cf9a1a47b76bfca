// KrSprite: an image that shows one frame of one action of a sprite
// resource. It steps through the frames at the action's frame rate, switches
// actions by name, id or rotation angle (actions named "<name>.ROTddd"), and
// can repeat itself endlessly along x, y or both (infinite or tiling mode).
#ifndef TVK_SPRITE_KRSPRITE_H
#define TVK_SPRITE_KRSPRITE_H

#include "sprite/KrImage.h"

class KrAction;
class KrSpriteResource;

class KrSprite : public KrImage {
 public:
  enum InfiniteMode { kNotInfinite = 0, kInfiniteX = 1, kInfiniteY = 2,
                      kInfiniteXY = 3 };

  // Shows the resource's first action (none when it has no actions), frame
  // 0. The resource is not owned.
  KrSprite(KrSpriteResource* resource, void* userData);
  ~KrSprite() override;

  KrSprite* AsSprite() override { return this; }
  // Pixel test of the current frame (wrapped into the first repetition of an
  // infinite sprite).
  bool HitTest(int x, int y, int flags, GlGrowArray<KrImage*>* results,
               int window) override;
  // A sprite on the same resource showing the same action (by id) and
  // frame; position, depth, tint and infinite mode are not copied.
  KrImNode* Clone() override;
  void CalcComposite(int window) override;
  void Draw(KrDrawTarget* target, const KrBounds& clip, int window) override;
  void ComputeBounds(KrBounds* out, int window) override;
  KrResource* GetResource() override;

  void SetInfinite(int mode);
  // Switches to the named action; false when the resource has none. The
  // frame index is kept within the new action's frames.
  bool ShowAction(const tvkString& name);
  bool ShowActionById(int id);
  // Shows "<name>.ROTddd" for the angle brought into 0..359.
  bool SetRotation(const tvkString& name, int angle);
  // Shows a frame, clamped into the action's frames (-1 for an action
  // without frames, which draws nothing).
  void ShowFrame(int index);
  // Steps the animation when the action's frame rate says a frame is due;
  // true when the step reached the end (the last frame going forward, frame
  // 0 going backward).
  bool Animate(bool forward, int gameFrameRate);
  // The bounds of the current frame; with singleFrame the composite is not
  // recomputed and the infinite extension is left out.
  void RecalcBounds(int window, bool singleFrame);
  // Maps a point in local pixel units into the first repetition of an
  // infinite sprite.
  void CalcTiling(int* x, int* y, int window);

  KrSpriteResource* SpriteResource() const { return resource; }
  KrAction* GetAction() const { return action; }
  int Frame() const { return frame; }
  int NumFrames() const;
  int Infinite() const { return infinite; }
  // The sum of the advances of every frame of the current action.
  void SumOfAdvances(int* dx, int* dy) const;

  // The controller's query whether the sprite belongs to an actor with a
  // tile layer (such sprites draw only when exactly visible). None by
  // default.
  typedef bool (*TileLayerQuery)(KrSprite* sprite);
  static void SetTileLayerQuery(TileLayerQuery query);

 private:
  void ApplyInfiniteExtension(KrBounds* b, int window) const;
  int ClampedFrame(int index) const;

  int infinite;
  KrSpriteResource* resource;
  KrAction* action;
  int frame;
  double frameAccumulator;
};

#endif
