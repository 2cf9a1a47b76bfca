// What the game builtins ask of the rest of the script bridge: the shared
// invalid-actor block, the collide actor's block of the run in progress and
// the list of actors whose blocks are written back when the run ends. The
// engine set-up and the action-script runner fill the slots when they are
// installed; tests install observing entries with ScopedBuiltinBridgeHooks.
//
// All slots are called on the main thread, from inside a builtin call (so
// inside a script run), and may be empty.
#ifndef TVK_SCRIPT_BUILTINBRIDGEHOOKS_H
#define TVK_SCRIPT_BUILTINBRIDGEHOOKS_H

#include "interpreter/script_embedding.h"

class Actor;

struct BuiltinBridgeHooks {
  // Address of the shared invalid-actor block (zeroes, name "invalid actor",
  // cloneindex -1) that the Actor-returning builtins hand out when they find
  // no actor. Empty, or answering 0 (before start-up): the builtins keep a
  // block of that content themselves.
  script_addr_t (*invalidActorBlock)();
  // Address of the collide actor's block of the run in progress, 0 when the
  // run has no collide actor. MoveTo copies the event actor's velocities into
  // it. Empty: the live collide actor's current block.
  script_addr_t (*collideBlock)();
  // Appends an actor to the created-actor list of the run in progress, whose
  // blocks are applied to their actors when the run ends. Empty: what a
  // script writes through such a block is not applied.
  void (*noteCreatedActor)(Actor* actor);
};

// The entries in use (all empty until something installs a table).
const BuiltinBridgeHooks& CurrentBuiltinBridgeHooks();
void SetBuiltinBridgeHooks(const BuiltinBridgeHooks& hooks);

// Installs a table for the life of the object, then puts the previous back.
class ScopedBuiltinBridgeHooks {
 public:
  explicit ScopedBuiltinBridgeHooks(const BuiltinBridgeHooks& hooks);
  ~ScopedBuiltinBridgeHooks();
  ScopedBuiltinBridgeHooks(const ScopedBuiltinBridgeHooks&) = delete;
  ScopedBuiltinBridgeHooks& operator=(const ScopedBuiltinBridgeHooks&) = delete;

 private:
  BuiltinBridgeHooks saved_;
};

// Fills the slots from the engine set-up, the actor variables and the
// action-script runner.
void InstallGameBuiltinHooks();

// The slots as the builtins use them, each with its empty-slot behaviour.
script_addr_t InvalidActorBlockAddress();
script_addr_t CurrentCollideBlockAddress();
void NoteCreatedActor(Actor* actor);

#endif
