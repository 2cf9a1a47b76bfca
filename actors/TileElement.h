// TileElement: one tile of a tile layer: a sprite of the layer's actor
// showing one frame of one of the layer's animations at its own place.
#ifndef TVK_ACTORS_TILEELEMENT_H
#define TVK_ACTORS_TILEELEMENT_H

#include <cstdint>

class Actor;
class KrImNode;
class KrSprite;

class TileElement {
 public:
  // No sprite, frame 0, animation index 0.
  TileElement();
  // Removes the sprite (with its subtree) while the image tree still
  // holds it.
  virtual ~TileElement();

  TileElement(const TileElement&) = delete;
  TileElement& operator=(const TileElement&) = delete;

  // A sprite of the actor's sprite resource under parent, with a fresh
  // node id.
  void CreateSprite(Actor* actor, KrImNode* parent);
  // Shows the frame (clamped by the sprite) and keeps the index.
  void SetFrame(int index);
  // A frame below the sprite's frame count, from a generator seeded with
  // the tick count.
  void SetRandomFrame();

  KrSprite* Sprite() const { return sprite; }
  uint8_t Frame() const { return frame; }
  uint16_t animationIndex;

 private:
  KrSprite* sprite;
  int spriteId;
  uint8_t inTree;
  uint8_t frame;
};

#endif
