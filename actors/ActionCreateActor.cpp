// Create Actor: a new instance of a loaded actor (the template) put into
// play with the template's Action, animation, text and appearance, a
// parent, a position, a path and its creator; then its own Create Actor
// event runs. In a standalone game a template never loaded yet is loaded
// and goes into play itself.
#include <cstdint>
#include <cstring>

#include "actors/Action.h"
#include "actors/ActionExecutors.h"
#include "actors/ActionTargets.h"
#include "actors/Actor.h"
#include "actors/ActorHost.h"
#include "actors/ActorServices.h"
#include "actors/GamePathLookup.h"
#include "actors/Text.h"
#include "actors/Tile.h"
#include "foundation/FixedPoint.h"
#include "platform/tvkLog.h"
#include "sprite/KrImage.h"
#include "sprite/KrSpriteResource.h"

namespace {

// Actors whose Create Actor events create each other would recurse without
// end: creation stops this many levels deep.
constexpr int kMaxCreateDepth = 32;
int createDepth = 0;

class CreateDepthScope {
 public:
  CreateDepthScope() { ++createDepth; }
  ~CreateDepthScope() { --createDepth; }
  CreateDepthScope(const CreateDepthScope&) = delete;
  CreateDepthScope& operator=(const CreateDepthScope&) = delete;
};

// The template, or (standalone, never loaded before) the actor loaded just
// now, which *reuse then says goes into play itself. Removed actors count:
// an actor destroyed before still serves as a template.
Actor* FindTemplate(ActorHost* controller, const tvkString& name, bool* reuse) {
  *reuse = false;
  Actor* found = nullptr;
  if (controller->IsStandalone()) {
    found = controller->FindActor(name, kIncludeRemoved);
    if (!found) {
      found = controller->FindActor(name, kIncludeRemoved | kLoadIfMissing);
      *reuse = found != nullptr;
    }
  } else {
    found = controller->FindActor(name, kIncludeRemoved | kLoadIfMissing);
  }
  if (!found) found = controller->FindActor(name, kLookAtRunning | kIncludeRemoved | kLoadIfMissing);
  return found;
}

Actor* ResolveParent(ActorHost* controller, const char* parentName, Actor* templateActor) {
  ActorTarget found = controller->ResolveTarget(tvkString(parentName), kLookAtRunning | kLoadIfMissing);
  switch (found.reserved) {
    case kAxisTarget: return nullptr;
    case kEventActorTarget: return LiveEventActor();
    case kCollideActorTarget: return LiveCollideActor();
    case kParentActorTarget: {
      Actor* parent = templateActor->GetParent();
      return parent == ActorServices::RootActor() ? nullptr : parent;
    }
    case kCreatorActorTarget: return templateActor->GetCreator();
    default: return found.actor;
  }
}

// a + b held at the int range (a script may pass any position).
int AddHeld(int a, int b) {
  int64_t sum = int64_t(a) + b;
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return int(sum);
}

// The whole part of a value, truncated toward zero.
int TruncatedToInt(FixedPoint value) { return int(value.ToDouble()); }

// Where an actor without a parent goes: (x, y) itself when absolute,
// otherwise (x, y) from the event actor's place on screen, in world (Axis)
// coordinates. The place is taken in whole pixels (fraction bits dropped)
// before the conversion, and the converted point truncated toward zero: a
// view moved to positive coordinates leaves the Axis a fraction off a whole
// number (41 is stored as -40.9995), and the point of a creator at or left
// of the origin comes out a fraction below a whole number, which the floor
// would put one pixel left or up.
void WorldPosition(int* x, int* y, bool absolute) {
  Actor* eventActor = LiveEventActor();
  Actor* root = ActorServices::RootActor();
  if (absolute || !eventActor || !root) return;
  KrImage* image = eventActor->GetImage();
  image->CalcCompositeFromRoot(0);
  const KrPlacement& screen = image->CompositePlacement(0);
  KrImage* rootImage = root->GetImage();
  rootImage->CalcCompositeFromRoot(0);
  FixedPoint world[2];
  rootImage->ScreenToLocal(screen.x.ToInt(), screen.y.ToInt(), world, 0);
  *x = AddHeld(*x, TruncatedToInt(world[0]));
  *y = AddHeld(*y, TruncatedToInt(world[1]));
}

// The new actor's own Text with the template's string, white, in the
// template Text's font and input settings.
void CopyText(Actor* from, Actor* to) {
  Text* source = from->text;
  if (!source) return;
  Text* made = to->CreateText(source->GetString(-1), 0, 0, 3, 255, 255, 255, source->FontName(),
                              source->FirstChar(), source->CharCount(), source->TakesInput(),
                              source->HasBorder(), source->HasBackground(), source->Option4(),
                              source->Colour1(), source->Colour2(), source->BackgroundColour());
  to->textDigits = from->textDigits;
  if (made) to->SetText(made);
}

void CopyAppearance(Actor* from, Actor* to) {
  to->GetImage()->SetDepth(from->depth);
  to->SetTransparency(from->transparency);
  to->SetColor(int(from->color >> 16 & 0xFF), int(from->color >> 8 & 0xFF), int(from->color & 0xFF));
  to->depth = from->depth;
  to->transparency = from->transparency;
  to->color = from->color;
}

Actor* Instantiate(Actor* templateActor, bool reuse, const tvkString& name, Actor* parent) {
  if (reuse) {
    templateActor->GetImage()->SetVisible(1, -1);
    return templateActor;
  }
  return new Actor(name, parent, templateActor->GetKind(), 0, 0, false, nullptr, true, -1);
}

}  // namespace

Actor* ExecCreateActor(const char* actorName, const char* animationName, const char* parentName,
                       const char* pathName, int x, int y, unsigned char absolutePosition) {
  ActorHost* controller = TheActorHost();
  if (!actorName || !animationName || !parentName || !pathName || !controller) return nullptr;
  Actor* eventActor = LiveEventActor();
  // An actor's Create Actor event may not create its own kind.
  if (Action::InCreateEvent() && eventActor && eventActor->GetName() == actorName) return nullptr;
  if (createDepth >= kMaxCreateDepth) {
    tvkLog(TVK_LOG_WARNING, "ACTOR",
           "Create Actor of \"%s\" refused: actors creating each other in their Create Actor "
           "events went %d deep",
           actorName, kMaxCreateDepth);
    return nullptr;
  }
  CreateDepthScope depth;

  tvkString name(actorName), animation(animationName);
  bool reuse = false;
  Actor* templateActor = FindTemplate(controller, name, &reuse);
  if (!templateActor || templateActor->IsDestroyRequested()) return nullptr;
  KrSpriteResource* resource = templateActor->GetSpriteResource();
  if (resource && !resource->FindAction(animation)) return nullptr;

  Actor* parent = ResolveParent(controller, parentName, templateActor);
  Actor* created = Instantiate(templateActor, reuse, name, parent);
  if (templateActor->GetAction()) created->SetAction(templateActor->GetAction());
  created->Activate();

  tvkString shown = templateActor->HasAnimation(animation) ? animation : tvkString("text");
  created->AddAnimation(shown, tvkString(), 0, 0, 0, 0, 0, false);
  created->SetAnimation(shown, false);
  if (created != templateActor) CopyText(templateActor, created);

  if (parent) {
    created->SetParent(parent);
  } else {
    WorldPosition(&x, &y, absolutePosition != 0);
  }
  created->SetPosition(x, y, false);
  created->SetPathOrigin(x, y);

  tvkString path(pathName);
  Path* found = LookUpGamePath(&path);
  created->xPath = found;
  created->yPath = found;

  if (created != templateActor) CopyAppearance(templateActor, created);
  Tile::CopyLayer(templateActor, created);
  int kind = templateActor->GetKind();
  if (kind == kActorRegionRect || kind == kActorFilledRect) {
    created->SetImageSize(templateActor->GetWidth(), templateActor->GetHeight());
    created->GetImage()->MarkChanged(0);
  }
  if (int infinite = templateActor->GetSpriteInfinite()) created->SetSpriteInfinite(infinite);
  if (parent) parent->GetImage()->MarkChanged(0);
  created->SetCreator(eventActor);
  if (Action* action = created->GetAction()) action->HandleCreateActor(created);
  return created;
}
