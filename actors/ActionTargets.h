// How the built-in actions find the actors they act on: a special name
// ("Event Actor", "Collide Actor", "Parent Actor", "Creator Actor") that
// stands for a live actor; else every running actor of the name; else the
// actor of a clone name ("name.index"), loaded and put into play when
// needed.
#ifndef TVK_ACTORS_ACTIONTARGETS_H
#define TVK_ACTORS_ACTIONTARGETS_H

class Actor;

// What an action answers: whether it acted on some actor, or whether it
// found its target (even when none of the name's actors is running).
enum class TargetResult { kApplied, kFound };

struct TargetRules {
  TargetResult result = TargetResult::kApplied;
  // Change Cursor does not know "Collide Actor" (an ordinary name there).
  bool knowsCollideActor = true;
  // Destroy Actor: actors already being destroyed are no targets, and a
  // clone name is never loaded to be destroyed.
  bool forDestruction = false;
};

// Calls apply(actor, context) for every target of the name; answers 1 or 0
// as the rules' result says.
int ForEachTarget(const char* target, const TargetRules& rules,
                  void (*apply)(Actor* actor, void* context), void* context);

// The current event and collide actors while they live (null otherwise):
// executors never follow a pointer to an actor deleted meanwhile.
Actor* LiveEventActor();
Actor* LiveCollideActor();

// The actor of a name or clone name: running first, removed ones left out,
// loading allowed when asked; null for none and for the reserved values.
Actor* LookUpActor(const char* name, bool allowLoading);

#endif
