// Tile: an actor's tile layer.
#include "actors/Tile.h"

#include "actors/Actor.h"
#include "actors/ActorServices.h"
#include "actors/TileElement.h"
#include "foundation/GameStreamReader.h"
#include "sprite/KrAction.h"
#include "sprite/KrImage.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrRunFrame.h"
#include "sprite/KrSprite.h"
#include "sprite/KrStage.h"
#include "sprite/KrTint.h"

namespace {

// Passed to every read so that a failing read names this field.
const char* const kField = "tile layer";
// Key, animation index, frame, x and y.
const uint32_t kTileRecordBytes = 4 + 2 + 1 + 4 + 4;
// The depth given to every preview sprite.
const int kPreviewDepth = 60000;

}  // namespace

// Previews are allocated even without an owner; the layer node exists only when the owner has a
// sprite resource, and every step after that check needs it.
Tile::Tile(Actor* layerOwner)
    : tiles(64, 60), animationNames(64, 60), animationNameCount(0), previewShade(255),
      loaded(0), previewsCreated(0), singlePreview(0), editing(1),
      owner(layerOwner), layer(0), layerId(-1), layerInTree(0), cachedTotal(0), cachedWidth(0),
      cachedHeight(0) {
  for (int32_t& value : storedValues) value = 0;
  for (TileElement*& preview : previews) preview = new TileElement;
  if (!owner || !owner->GetSpriteResource()) return;
  layer = new KrSprite(owner->GetSpriteResource(), owner);
  layerId = ActorServices::NextNodeId();
  layer->ChangeId(layerId);
  if (KrNodeTree* tree = ActorServices::Tree()) {
    KrImNode* under = owner->GetImage();
    if (under && !tree->Contains(under)) under = 0;
    tree->Insert(under, layer);
    layerInTree = 1;
  }
  // Both the layer node and the owner switch to "text" at creation, matching the editing state,
  // which starts on.
  layer->ShowAction(tvkString("text"));
  owner->SetAnimation(tvkString("text"), false);
}

Tile::~Tile() {
  GlMapIterator<unsigned int, TileElement*, GlNumberHash<unsigned int> > it(tiles);
  // The map owns its elements: each is deleted before the map is emptied, and each element's
  // destructor removes its own sprite.
  for (it.Begin(); !it.Done(); it.Next()) delete it.Value();
  tiles.Clear();
  for (TileElement*& preview : previews) {
    delete preview;
    preview = 0;
  }
  KrNodeTree* tree = ActorServices::Tree();
  // The same ownership rule as for the elements: destroyed through the tree only while the tree
  // maps the id to this node, deleted directly only if never inserted.
  if (layer && tree && tree->NodeById(layerId) == layer)
    tree->Destroy(layer);
  else if (layer && !layerInTree)
    delete layer;
  layer = 0;
}

void Tile::ClearCache() { cachedTotal = cachedWidth = cachedHeight = 0; }

void Tile::AddName(const tvkString& name) {
  animationNames.Add(int(animationNameCount), name);
  ++animationNameCount;
}

TileElement* Tile::AddElement(unsigned int key, uint16_t index, const tvkString& animation,
                              int frame, int x, int y) {
  TileElement* element = new TileElement;
  // The element's sprite goes under the layer node, so the layer's placement carries every tile.
  element->CreateSprite(owner, layer);
  element->animationIndex = index;
  if (KrSprite* sprite = element->Sprite()) {
    sprite->ShowAction(animation);
    sprite->SetPosition(FixedPoint(x), FixedPoint(y), -1);
  }
  element->SetFrame(frame);
  // A key given twice keeps the later tile; the earlier one goes.
  if (TileElement** earlier = tiles.Find(key)) delete *earlier;
  tiles.Add(key, element);
  return element;
}

bool Tile::Load(tvkRWops* stream) {
  GameStreamReader in(stream);
  return Load(in);
}

bool Tile::Load(GameStreamReader& in) {
  loaded = 1;
  ClearCache();
  // The names are stored strings at every version, as path and sequence
  // names are (old games hold zero-terminated strings elsewhere).
  animationName = in.StoredString(kField);
  // Seven little-endian words, kept as read and handed out only through StoredValues.
  for (int32_t& value : storedValues) value = int32_t(in.LE32(kField));
  // Each name takes at least its two count bytes.
  uint32_t names = in.Count32(kField, 2);
  for (uint32_t i = 0; i < names && in.Ok(); ++i) {
    tvkString name = in.StoredString(kField);
    // Names are numbered in the order read, starting from the current name count.
    if (in.Ok()) AddName(name);
  }
  // Each tile record takes 15 bytes: key 4, index 2, frame 1, x 4 and y 4.
  uint32_t count = in.Count32(kField, kTileRecordBytes);
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    uint32_t key = in.LE32(kField);
    uint16_t index = in.LE16(kField);
    uint8_t frame = in.U8(kField);
    int32_t x = int32_t(in.LE32(kField));
    int32_t y = int32_t(in.LE32(kField));
    // A tile whose index has no name gets the animation "".
    if (in.Ok()) AddElement(key, index, GetAnimationName(index), frame, x, y);
  }
  // One byte closing the record is read and not used.
  in.U8(kField);
  return in.Ok();
}

// The names keep their own indices, so every copied tile shows the
// animation its original shows.
void Tile::CopyFrom(const Tile& other) {
  for (int i = 0; i < kStoredValueCount; ++i) storedValues[i] = other.storedValues[i];
  loaded = 1;
  ClearCache();
  animationName = other.animationName;
  GlMapIterator<int, tvkString, GlNumberHash<int> > names(other.animationNames);
  for (names.Begin(); !names.Done(); names.Next()) animationNames.Add(names.Key(), names.Value());
  animationNameCount = other.animationNameCount;
  // Creates the preview sprites on first use and points them at this layer's animation.
  SetPreviewAnimation(animationName);
  GlMapIterator<unsigned int, TileElement*, GlNumberHash<unsigned int> > it(other.tiles);
  for (it.Begin(); !it.Done(); it.Next()) {
    const TileElement* source = it.Value();
    KrSprite* sprite = source->Sprite();
    AddElement(it.Key(), source->animationIndex, other.GetAnimationName(source->animationIndex),
               source->Frame(), sprite ? sprite->X(0) : 0, sprite ? sprite->Y(0) : 0);
  }
  // Editing starts on, so this hides the previews and, for a layer with no tiles, shows the
  // layer's animation on the owner.
  SetEditing(false);
}

void Tile::CopyLayer(Actor* from, Actor* to) {
  // A target that already has a layer keeps it, and copying an actor onto itself is refused.
  if (!from || !to || from == to || !from->tile || to->tile) return;
  to->tile = new Tile(to);
  to->tile->CopyFrom(*from->tile);
}

tvkString Tile::GetAnimationName(int index) const {
  // The cast only lets the non-const Find run; nothing is changed.
  const tvkString* name = const_cast<NameMap&>(animationNames).Find(index);
  return name ? *name : tvkString("");
}

void Tile::ComputeBounds() {
  KrBounds bounds;
  // Starting from the origin unites it with every tile, so with no visible tiles the layer
  // measures 1 by 1 with a total of 0.
  bounds.xmin = bounds.ymin = bounds.xmax = bounds.ymax = 0;
  int total = 0;
  GlMapIterator<unsigned int, TileElement*, GlNumberHash<unsigned int> > it(tiles);
  for (it.Begin(); !it.Done(); it.Next()) {
    KrSprite* sprite = it.Value()->Sprite();
    // Hidden tiles and tiles with no action or frame add neither area nor pixels.
    if (!sprite || !sprite->IsVisibleWithParents(0, false) || !sprite->GetAction()) continue;
    KrRunFrame* frame = sprite->GetAction()->GetFrame(sprite->Frame());
    if (!frame) continue;
    bounds.DoUnion(frame->CalcBounds(sprite->LocalPlacement()));
    // The frame counts its opaque pixels when it builds its collision mask.
    frame->BuildMask(sprite->XScale(0), sprite->YScale(0));
    total += int(frame->PixelCount());
  }
  // Bounds are inclusive: a tile spanning x 10 to 29 gives xmin 0 and xmax 29, so the width is 30.
  cachedWidth = bounds.xmax - bounds.xmin + 1;
  cachedHeight = bounds.ymax - bounds.ymin + 1;
  cachedTotal = total;
}

int Tile::GetWidth() {
  // A value of 0 means not yet computed; GetTotal likewise recomputes on each call while the
  // visible tiles hold no opaque pixels.
  if (cachedWidth == 0) ComputeBounds();
  return cachedWidth;
}

int Tile::GetHeight() {
  if (cachedHeight == 0) ComputeBounds();
  return cachedHeight;
}

int Tile::GetTotal() {
  if (cachedTotal == 0) ComputeBounds();
  return cachedTotal;
}

void Tile::SetPreviewAnimation(const tvkString& name) {
  // A name not among the layer's names leaves the index at the name count, one past the last.
  uint32_t index = animationNameCount;
  for (uint32_t i = 0; i < animationNameCount; ++i) {
    const tvkString* entry = animationNames.Find(int(i));
    if (entry && *entry == name) {
      index = i;
      break;
    }
  }
  for (int i = 0; i < kPreviewCount; ++i) {
    TileElement* preview = previews[i];
    // Sprites are made only on the first call; later calls just repoint the existing ones.
    if (!previewsCreated) preview->CreateSprite(owner, layer);
    if (KrSprite* sprite = preview->Sprite()) {
      sprite->ShowAction(name);
      sprite->SetDepth(kPreviewDepth);
    }
    // Preview i shows frame i, so the nine previews show frames 0 to 8.
    preview->SetFrame(i);
    preview->animationIndex = uint16_t(index);
  }
  previewsCreated = 1;
}

void Tile::SetPreviewShade(int value) {
  // The shade starts at 255, so asking for the current value does nothing.
  if (value == previewShade) return;
  KrTint tint;
  tint.Set(value, 0, value, 0, value, 0, 255);
  for (TileElement* preview : previews)
    if (preview->Sprite()) preview->Sprite()->SetTint(tint, -1);
  previewShade = value;
}

void Tile::SetPreviewDimmed(bool dimmed) { SetPreviewShade(dimmed ? 255 : 200); }

void Tile::SetEditing(bool on) {
  if (uint8_t(on) == editing) return;
  for (int i = 0; i < kPreviewCount; ++i) {
    // With singlePreview set, only preview 0 changes visibility.
    if (singlePreview && i > 0) break;
    if (KrSprite* sprite = previews[i]->Sprite()) sprite->SetVisible(on ? 1 : 0, -1);
  }
  editing = on ? 1 : 0;
  // Leaving editing restores the layer's animation on the owner only when the layer has no tiles.
  if (on)
    SwitchOwnerAnimation(tvkString("text"));
  else if (tiles.numItems == 0)
    SwitchOwnerAnimation(animationName);
}

void Tile::SwitchOwnerAnimation(const tvkString& name) {
  if (!owner || !owner->GetSprite() || !owner->HasAnimation(name)) return;
  KrImage* image = owner->GetImage();
  // The bounds before the switch are kept so that the old area is redrawn too; the new area is
  // invalidated only when it differs.
  KrBounds before = image->Bounds(0);
  owner->SetAnimation(name, false);
  KrStage* stage = ActorServices::Stage();
  KrNodeTree* tree = ActorServices::Tree();
  if (tree) tree->UpdateNodeBounds(image);
  if (!stage) return;
  stage->InvalidateRect(before, 0);
  if (image->Bounds(0) != before) stage->InvalidateRect(image->Bounds(0), 0);
}
