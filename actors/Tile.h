// Tile: an actor's tile layer: many tile sprites (TileElement), each
// showing one frame of one of the actor's animations at its own position,
// drawn as children of one layer node under the actor's image. The actor
// counts as the whole layer for its size and area.
//
// Layers come from the actor record (Load) and are copied whole when an
// actor is cloned or created (CopyFrom). Outside play a layer can be
// edited: nine preview tiles show the frames of the animation painted with.
#ifndef TVK_ACTORS_TILE_H
#define TVK_ACTORS_TILE_H

#include <cstdint>

#include "foundation/GlMap.h"
#include "foundation/GlNumberHash.h"
#include "foundation/tvkString.h"

class Actor;
class GameStreamReader;
class KrSprite;
class TileElement;
struct tvkRWops;

class Tile {
 public:
  enum { kPreviewCount = 9, kStoredValueCount = 7 };
  typedef GlMap<unsigned int, TileElement*, GlNumberHash<unsigned int> > TileMap;
  typedef GlMap<int, tvkString, GlNumberHash<int> > NameMap;

  // An empty layer of the owner (a sprite actor): its layer node goes
  // under the owner's image showing "text", and the owner shows "text".
  explicit Tile(Actor* owner);
  // Deletes every tile and the previews, then the layer node while the
  // image tree still holds it.
  virtual ~Tile();

  Tile(const Tile&) = delete;
  Tile& operator=(const Tile&) = delete;

  // Reads a tile-layer record at the reader's position (its animation
  // names are stored strings at every version); false (the reader
  // failed, naming the field) when it is cut short or its counts exceed
  // the bytes left. Tiles read before a failure stay.
  bool Load(GameStreamReader& in);
  bool Load(tvkRWops* stream);
  // Copies another layer's values, names and tiles (each keeping its
  // animation and frame) onto this new layer; previews hidden.
  void CopyFrom(const Tile& other);

  // Gives to a copy of an actor (clone or created) a copy of the source's
  // layer; nothing when the source has none or is the copy itself.
  static void CopyLayer(Actor* from, Actor* to);

  // The name of an animation index, or "".
  tvkString GetAnimationName(int index) const;

  // Bounds of the visible tiles united with the origin; cached until the
  // next load or copy.
  void ComputeBounds();
  int GetWidth();
  int GetHeight();
  // The opaque pixels of the visible tiles' frames.
  int GetTotal();
  int GetTileCount() const { return tiles.numItems; }

  // Editing aids.
  void SetPreviewAnimation(const tvkString& name);
  void SetPreviewShade(int value);
  void SetPreviewDimmed(bool dimmed);
  void SetEditing(bool editing);

  const TileMap& Tiles() const { return tiles; }
  const NameMap& AnimationNames() const { return animationNames; }
  uint32_t AnimationNameCount() const { return animationNameCount; }
  const tvkString& AnimationName() const { return animationName; }
  const int32_t* StoredValues() const { return storedValues; }
  KrSprite* LayerNode() const { return layer; }
  TileElement* Preview(int i) const { return previews[i]; }
  bool IsLoaded() const { return loaded != 0; }
  bool PreviewsCreated() const { return previewsCreated != 0; }
  bool IsEditing() const { return editing != 0; }
  int PreviewShade() const { return previewShade; }

 private:
  // A new element under the layer node showing the named animation and
  // frame at (x, y), entered under key.
  TileElement* AddElement(unsigned int key, uint16_t index, const tvkString& animation,
                          int frame, int x, int y);
  void AddName(const tvkString& name);
  void ClearCache();
  void SwitchOwnerAnimation(const tvkString& name);

  TileMap tiles;
  NameMap animationNames;
  uint32_t animationNameCount;
  int32_t storedValues[kStoredValueCount];
  tvkString animationName;
  int previewShade;
  uint8_t loaded;
  uint8_t previewsCreated;
  uint8_t singlePreview;
  uint8_t editing;
  Actor* owner;
  KrSprite* layer;
  int layerId;
  uint8_t layerInTree;
  TileElement* previews[kPreviewCount];
  int cachedTotal;
  int cachedWidth;
  int cachedHeight;
};

#endif
