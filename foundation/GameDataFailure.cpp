// The shared reason for refused or damaged game data.
#include "foundation/GameDataFailure.h"

#include <SDL/SDL.h>

#include <string>

#include "platform/tvkLog.h"

namespace {

// Made on first use and shared by every caller.
std::string& FailureReason() {
  static std::string reason;
  return reason;
}

}  // namespace

const char* GameOpenFailureReason() { return FailureReason().c_str(); }
void ClearGameOpenFailure() { FailureReason().clear(); }

bool RefuseGameData(const char* reason) {
  // A refusal always replaces any reason recorded before.
  FailureReason() = reason;
  tvkLog(TVK_LOG_INFO, "GAME", "%s", reason);
  SDL_SetError("%s", reason);
  return false;
}

void NoteGameDataDamage(const char* reason) {
  // The first reason recorded is kept; later damage never overwrites it.
  if (FailureReason().empty()) FailureReason() = reason;
}
