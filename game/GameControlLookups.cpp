// Look-ups in the tables the game-stream reader fills: actor states, the
// record offsets of actions and scripts, timer definitions; and the request
// to load another game file.
#include "game/GameControl.h"
#include "game/MainLoop.h"
#include "platform/EventPostOnce.h"
#include "platform/tvkLog.h"

unsigned int GameControl::GetActorStateOffset(const tvkString& name, bool includeRemoved) const {
  const stActorState* state = actorStates.Find(name);
  if (!state || (state->removed && !includeRemoved)) return 0;
  return state->offset;
}

void GameControl::MarkActorRemoved(const tvkString& cloneName) {
  if (stActorState* state = actorStates.Find(cloneName)) state->removed = 1;
}

bool GameControl::NoteActorRecordOutside(uint32_t offset) {
  if (outsideActorOffsets.Find(offset)) return false;
  outsideActorOffsets.Add(offset, 1);
  return true;
}

unsigned int GameControl::GetActionOffset(const tvkString& actorName) const {
  const unsigned int* offset = actionOffsets.Find(actorName);
  return offset ? *offset : 0;
}

unsigned int GameControl::GetScriptOffset(const tvkString& name) const {
  const unsigned int* offset = scriptOffsets.Find(name);
  return offset ? *offset : 0;
}

const stTimerDefinition* GameControl::GetTimerDefinition(const tvkString& timerName) const {
  // An actor's timer is named "definition (details)": the part before " ("
  // names the definition.
  int cut = timerName.Find(" (", 0);
  if (cut < 0) return timerDefinitions.Find(timerName);
  return timerDefinitions.Find(timerName.SubString(0, cut));
}

bool GameControl::TimerSettingsFor(const tvkString& timerName, ActorTimerSettings* settings) const {
  const stTimerDefinition* definition = GetTimerDefinition(timerName);
  if (!definition) return false;
  settings->minimum = int(definition->minimum);
  settings->repeatCount = definition->repeatCount;
  settings->type = definition->type;
  return true;
}

void GameControl::RequestLoadGame(const char* path) {
  gameFileToLoad = tvkString(path ? path : "");
  // The event names no path: one waiting loads the path just stored, so a
  // script asking again and again holds one slot of the queue, not all.
  SDL_Event event = {};
  event.type = kLoadGameEvent;
  EventPost post = PostEventOnce(event);
  if (post != EventPost::kQueueFull) {
    loadRequestLossSaid = false;
    return;
  }
  if (loadRequestLossSaid) return;
  loadRequestLossSaid = true;
  tvkLog(TVK_LOG_WARNING, "GAME", "the request to load %s was lost: the event queue is full", path ? path : "");
}
