// ActorServices: the actor code's way to the controller, the sprite engine
// and the script bridge.
#include "actors/ActorServices.h"

#include "actors/Actor.h"
#include "actors/ActorBindingHooks.h"
#include "actors/ActorHost.h"
#include "actors/ActorNameRegistry.h"
#include "actors/Axis.h"
#include "platform/tvkLog.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrResource.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrStage.h"

namespace {

// Uses of resources by actors, by resource.
GlMap<KrResource*, int, GlPointerHash<KrResource*> >& ResourceUseCounts() {
  // The map is made on first use and never destroyed, so acquires and releases made at any point,
  // including during static destruction at exit, still find it.
  static GlMap<KrResource*, int, GlPointerHash<KrResource*> >* uses =
      new GlMap<KrResource*, int, GlPointerHash<KrResource*> >(64, 60);
  return *uses;
}

// The last node id handed out; starting at 0 makes the first id 1.
int nodeIdCounter = 0;

}  // namespace

bool ActorServices::InGame() {
  ActorHost* controller = TheActorHost();
  return controller && controller->InGameMode();
}

bool ActorServices::Standalone() {
  ActorHost* controller = TheActorHost();
  return controller && controller->IsStandalone();
}

// Falls back to the Axis singleton when there is no controller or the controller has no root yet,
// so a root may exist even without a controller.
Actor* ActorServices::RootActor() {
  ActorHost* controller = TheActorHost();
  Actor* root = controller ? controller->RootActor() : nullptr;
  return root ? root : Axis::Instance();
}

Actor* ActorServices::ViewActor() {
  ActorHost* controller = TheActorHost();
  return controller ? controller->ViewActor() : 0;
}

// Without a controller the game size is the screen size, which is 0 when there is no stage or
// screen.
int ActorServices::GameWidth() {
  ActorHost* controller = TheActorHost();
  return controller ? controller->GameWidth() : ScreenWidth();
}

int ActorServices::GameHeight() {
  ActorHost* controller = TheActorHost();
  return controller ? controller->GameHeight() : ScreenHeight();
}

int ActorServices::ViewMargin() {
  ActorHost* controller = TheActorHost();
  return controller ? controller->ViewMargin() : 0;
}

bool ActorServices::NameHasActors(const tvkString& name) {
  GlSList<Actor*>* list = ActorsByName().Find(name);
  return list && !list->Empty();
}

void ActorServices::CollectChildren(const Actor* parent, GlGrowArray<Actor*>* out) {
  ActorHost* controller = TheActorHost();
  if (controller) controller->CollectChildren(parent, out);
}

void ActorServices::CloneNameChanged(Actor* actor, const tvkString& oldCloneName) {
  ActorHost* controller = TheActorHost();
  if (controller) controller->RekeyActorCloneName(actor, oldCloneName);
}

KrStage* ActorServices::Stage() { return KrStage::Engine(); }

KrNodeTree* ActorServices::Tree() {
  KrStage* stage = KrStage::Engine();
  return stage ? stage->Tree() : 0;
}

KrResourceVault* ActorServices::Vault() {
  KrStage* stage = KrStage::Engine();
  return stage ? stage->Vault() : 0;
}

int ActorServices::ScreenWidth() {
  KrStage* stage = KrStage::Engine();
  return stage && stage->Screen() ? stage->Screen()->w : 0;
}

int ActorServices::ScreenHeight() {
  KrStage* stage = KrStage::Engine();
  return stage && stage->Screen() ? stage->Screen()->h : 0;
}

int ActorServices::NextNodeId() {
  // Wraps within the non-negative ids the tree registers.
  if (nodeIdCounter == 0x7FFFFFFF) nodeIdCounter = 0;
  return ++nodeIdCounter;
}

void ActorServices::AcquireResource(KrResource* resource) {
  if (resource) ++*ResourceUseCounts().FindOrAdd(resource);
}

void ActorServices::ReleaseResource(KrResource* resource) {
  // Null, or a resource never acquired, has no entry here, so releasing it does nothing; extra
  // releases past zero are ignored the same way.
  int* uses = resource ? ResourceUseCounts().Find(resource) : 0;
  if (!uses) return;
  if (--*uses > 0) return;
  // The entry goes before the resource is freed, so the map never keys a freed pointer and a later
  // acquire of the same address starts a new count.
  ResourceUseCounts().Remove(resource);
  KrResourceVault* vault = Vault();
  // A resource the vault holds is handed back through Unregister instead of being deleted here;
  // deleting it here as well would free it twice.
  if (vault && vault->Contains(resource))
    vault->Unregister(resource);
  else
    delete resource;
}

int ActorServices::ResourceUses(KrResource* resource) {
  int* uses = ResourceUseCounts().Find(resource);
  return uses ? *uses : 0;
}

void ActorServices::BindNamedActorVariable(Actor* actor) {
  // The hooks are read on every call, so bindings follow whatever the bridge has installed at that
  // moment.
  const ActorBindingHooks& hooks = CurrentActorBindingHooks();
  if (hooks.bindNamed && actor) hooks.bindNamed(actor);
}

void ActorServices::UnbindActorVariable(Actor* actor) {
  const ActorBindingHooks& hooks = CurrentActorBindingHooks();
  if (hooks.unbind && actor) hooks.unbind(actor->GetNameText());
}

void ActorServices::RemoveNamedActorVariable(const tvkString& name) {
  const ActorBindingHooks& hooks = CurrentActorBindingHooks();
  if (!hooks.removeNamed) return;
  tvkString copy = name;
  hooks.removeNamed(copy.GetCharBuf());
}

tvkString ActorServices::BoundedName(const tvkString& name) {
  tvkString copy = name;
  const char* text = copy.GetCharBuf();
  // Example: if kNameSize were 32, a 40-character name would keep its first 31 characters, leaving
  // the last byte of the field for the terminator.
  if (stActorVars::NameFits(text)) return copy;
  tvkLog(TVK_LOG_WARNING, "ACTOR", "actor name \"%s\" is longer than %d characters; cut to fit",
         text, stActorVars::kNameSize - 1);
  return tvkString(text, stActorVars::kNameSize - 1);
}
