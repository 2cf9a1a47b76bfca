#include "actors/AnimationDefinitions.h"

#include <map>
#include <string>

#include "actors/Actor.h"

namespace {

std::map<std::string, std::vector<KrAction>>& GivenAnimations() {
  static std::map<std::string, std::vector<KrAction>> given;
  return given;
}

std::string Key(const tvkString& name) {
  tvkString copy(name);
  return copy.GetCharBuf();
}

}  // namespace

AnimationDefinitionMap& AnimationDefinitions() {
  static AnimationDefinitionMap definitions;
  return definitions;
}

bool AddActorAnimation(Actor* actor, const KrAction& definition) {
  if (!actor || actor->GetKind() != kActorSprite) return false;
  std::vector<KrAction>& list = GivenAnimations()[Key(actor->GetName())];
  for (const KrAction& existing : list)
    if (existing.Name() == definition.Name()) return false;
  list.push_back(definition);
  return true;
}

const std::vector<KrAction>* AnimationsGivenTo(const tvkString& actorName) {
  auto found = GivenAnimations().find(Key(actorName));
  return found == GivenAnimations().end() ? nullptr : &found->second;
}

void ForgetGivenAnimations() { GivenAnimations().clear(); }
