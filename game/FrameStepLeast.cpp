// Least version of the frame step until the frame step proper exists: in
// play it loads the regions around the view, steps the running actors'
// animations, moves actors along their paths and by their velocities, and
// draws the stage. No collisions, no per-frame events, no messages.
#include <vector>

#include "actors/Actor.h"
#include "actors/Path.h"
#include "actors/RegionLoad.h"
#include "actors/stActorVars.h"
#include "game/FrameStep.h"
#include "game/GameControl.h"
#include "sprite/KrSprite.h"
#include "sprite/KrStage.h"

namespace {

// The next frame of a path, wrapping round at its end.
int NextPathFrame(Path* path, double* position) {
  int total = int(path->GetTotalFrames());
  int frame = total > 0 ? int(*position) % total : 0;
  *position = frame + 1;
  return frame;
}

void StepActor(Actor* actor, int frameRate) {
  stActorVars* vars = actor->Vars();
  if (!vars) return;
  if (KrSprite* sprite = actor->GetSprite()) sprite->Animate(actor->animationForward != 0, frameRate);
  double x = vars->x + vars->xvelocity;
  double y = vars->y + vars->yvelocity;
  if (actor->xPath) x = actor->xPath->GetOriginX() + actor->xPath->GetX(NextPathFrame(actor->xPath, &vars->pathxpos));
  if (actor->yPath) y = actor->yPath->GetOriginY() + actor->yPath->GetY(NextPathFrame(actor->yPath, &vars->pathypos));
  actor->SetPosition(x, y, false);
}

}  // namespace

void RunFrameStep(GameControl& controller) {
  if (!controller.InGameMode()) return;
  // A packed game's view comes from its record (the loader does not make it).
  if (!controller.viewActor) controller.GetActor(Actor::ViewName(), true, false, true);
  if (controller.notFirstFrame) RegionLoad::UpdateView();
  std::vector<Actor*> running;
  GlMapIterator<Actor*, char, GlPointerHash<Actor*> > it(controller.liveActors);
  for (it.Begin(); !it.Done(); it.Next()) {
    Actor* actor = it.Key();
    if (actor->IsRunning() && !actor->IsView()) running.push_back(actor);
  }
  for (Actor* actor : running) StepActor(actor, controller.frameRate);
  if (KrStage* engine = KrStage::Engine()) engine->Draw(true);
}
