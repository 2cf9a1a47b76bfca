// Actor: play copies of loaded actors and reading an actor by name.
//
// A loaded actor (read from the game data) is a template; play happens on
// copies of it, except in a standalone game, where the template itself goes
// into play. A copy is named from the template's name and keeps its clone
// index, so a copy of a copy is still "name.index", never "name.index.index".
#include <cstdint>

#include "actors/Actor.h"
#include "actors/ActorHost.h"
#include "actors/ActorNameRegistry.h"
#include "actors/ActorServices.h"
#include "actors/Text.h"
#include "actors/Tile.h"
#include "foundation/GlGrowArray.h"
#include "foundation/StreamSeek.h"
#include "foundation/tvkRWops.h"
#include "platform/tvkLog.h"
#include "sprite/KrImage.h"

namespace {

// The name under which a copy looks up its parent: the plain name while the
// parent is the only actor of its name, else the parent's clone name.
tvkString ParentLookupName(const Actor* parent) {
  GlSList<Actor*>* list = ActorsByName().Find(parent->GetName());
  if (list && list->Count() >= 2) return parent->GetCloneName();
  return parent->GetName();
}

Actor* FindParentForCopy(const Actor* sourceParent) {
  ActorHost* controller = TheActorHost();
  if (!controller) return nullptr;
  return controller->FindActor(ParentLookupName(sourceParent), kLookAtRunning | kLoadIfMissing);
}

}  // namespace

Actor* Actor::CreateClone(bool keepCloneIndex) {
  if (!parent) return nullptr;
  if (ActorServices::Standalone()) {
    Activate();
    GetImage()->SetVisible(1, -1);
    loadedActor = 0;
    return this;
  }

  int sourceWidth = GetWidth(), sourceHeight = GetHeight();
  Actor* copy = new Actor(actorName, FindParentForCopy(parent), kind, sourceWidth, sourceHeight,
                          false, action, false, keepCloneIndex ? cloneIndex : -1);
  copy->Activate();
  // The built-in first entry of the table also makes the copy's sprite, on
  // which the source's animation is then shown.
  copy->AddAnimation(tvkString("icon"), tvkString("kefaiconActor.gif"), 0, 0, -1, -1, 0, false);
  if (text) {
    copy->SetText(copy->CreateText(text->GetString(-1), 0, 0, 3, 255, 255, 255, text->FontName(),
                                   text->FirstChar(), text->CharCount(), text->TakesInput(),
                                   text->HasBorder(), text->HasBackground(), text->Option4(),
                                   text->Colour1(), text->Colour2(), text->BackgroundColour()));
  }
  copy->textDigits = textDigits;
  if (currentAnimation.length > 0) copy->SetAnimation(currentAnimation, false);

  double x = GetImageX(), y = GetImageY();
  copy->SetPosition(x, y, false);
  // A copy of an actor on a random path draws a path of its own.
  if (randomPath) {
    copy->SetPath(tvkString("random path"), 0);
  } else {
    copy->SetPathOrigin(int(x), int(y));
    copy->xPath = xPath;
    copy->yPath = yPath;
  }

  if (kind == kActorRegionRect || kind == kActorFilledRect) copy->SetImageSize(sourceWidth, sourceHeight);
  copy->depth = depth;
  copy->GetImage()->SetDepth(depth);
  copy->transparency = transparency;
  copy->SetTransparency(transparency);
  copy->color = color;
  copy->SetColor(int(color >> 16 & 0xFF), int(color >> 8 & 0xFF), int(color & 0xFF));
  Tile::CopyLayer(this, copy);
  copy->SetSpriteInfinite(GetSpriteInfinite());

  copy->SetCloneIndex(cloneIndex);
  copy->expectedSenders = expectedSenders;
  if (ActorServices::InGame() && createAtStart) copy->UpdateCloneCounter();
  if (copy->createEventOwed && copy->action) copy->RunCreateActorEvent();
  copy->designFlag = designFlag;
  return copy;
}

void Actor::CreateCloneTree() {
  if (createAtStart)
    CreateClone(false);
  else
    GetImage()->SetVisible(0, -1);
  // The loaded actors whose visuals hang under this one's (text boxes are
  // parts of a visual, not actors). Gathered first: copying adds nodes.
  ActorHost* controller = TheActorHost();
  GlGrowArray<Actor*> children;
  for (KrImNode* node = GetImage()->FirstChild(); node && controller; node = node->NextSibling()) {
    if (node->IsTextBoxMarker()) continue;
    Actor* owner = static_cast<Actor*>(node->UserData());
    if (owner != this && controller->IsValidActor(owner) && owner->IsLoaded())
      children.PushBack(owner);
  }
  for (int i = 0; i < children.Count(); ++i) {
    if (controller->IsValidActor(children[i])) children[i]->CreateCloneTree();
  }
}

Actor* Actor::LoadActorByName(const char* name, bool includeRemoved) {
  ActorHost* controller = TheActorHost();
  if (!controller || !controller->GameStream() || !name) return nullptr;
  unsigned int offset = controller->GetActorStateOffset(tvkString(name), includeRemoved);
  if (!offset) return nullptr;
  tvkRWops* stream = controller->GameStream();
  int remembered = tvkRWtell(stream);
  Actor* actor = nullptr;
  if (tvkRWseekToRecord(stream, offset)) {
    actor = LoadActor(stream, false, controller->GameFileVersion(), tvkString(name));
  } else if (controller->NoteActorRecordOutside(offset)) {
    // Said once, however often (and by whichever of its names) it is asked for.
    tvkLogGameDataScope readOnce;
    tvkLog(TVK_LOG_WARNING, "ACTOR", "the record of \"%s\" at offset %u is outside the game data",
           name, offset);
  }
  tvkRWseek(stream, remembered, SEEK_SET);
  if (actor && ActorServices::Standalone()) {
    if (actor->createAtStart)
      actor->Activate();
    else
      actor->GetImage()->SetVisible(0, -1);
  }
  return actor;
}
