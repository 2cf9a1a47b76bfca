// TileElement: one tile sprite.
#include "actors/TileElement.h"

#include "actors/ActionGameLink.h"
#include "actors/Actor.h"
#include "actors/ActorServices.h"
#include "foundation/RandomGenerator.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrSprite.h"

TileElement::TileElement()
    : animationIndex(0), sprite(0), spriteId(-1), inTree(0), frame(0) {}

TileElement::~TileElement() {
  KrNodeTree* tree = ActorServices::Tree();
  // An inserted sprite that the tree no longer maps from its id is left alone; only a sprite never
  // inserted is deleted directly.
  if (sprite && tree && tree->NodeById(spriteId) == sprite)
    tree->Destroy(sprite);
  else if (sprite && !inTree)
    delete sprite;
  sprite = 0;
}

void TileElement::CreateSprite(Actor* actor, KrImNode* parent) {
  // A second call keeps the first sprite.
  if (!actor || !actor->GetSpriteResource() || sprite) return;
  sprite = new KrSprite(actor->GetSpriteResource(), actor);
  // A counter names the node: ids are ints, addresses are wider.
  spriteId = ActorServices::NextNodeId();
  sprite->ChangeId(spriteId);
  if (KrNodeTree* tree = ActorServices::Tree()) {
    tree->Insert(parent, sprite);
    inTree = 1;
  }
}

void TileElement::SetFrame(int index) {
  // The index is kept in one byte: 300 is stored as 44 while the sprite is given 300.
  frame = uint8_t(index);
  if (sprite) sprite->ShowFrame(index);
}

void TileElement::SetRandomFrame() {
  if (!sprite) return;
  int count = sprite->NumFrames();
  if (count <= 0) return;
  // A new generator is seeded from the game ticks on each call.
  RandomGenerator random{int(ActionGameTicks())};
  SetFrame(random.NextBelow(unsigned(count)));
}
