// The game's frame rate: the pacing period and the pacing thread.
#include "game/GameControl.h"

#include "platform/tvkLog.h"

void GameControl::SetFrameRate(int fps) {
  if (fps == 0) fps = frameRate;
  if (fps <= 0) tvkLog(TVK_LOG_WARNING, "FRAME", "frame rate %d refused; pacing at %d frames per second", fps, kDefaultFrameRate);
  // The pacing thread reads the period: stop it before the period changes.
  framePacer.Stop();
  msPerFrame = FramePeriodFor(fps);
  framePacer.Restart();
}
