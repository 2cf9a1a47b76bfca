// The desktop player's drawing hooks.
#include "platform/windows/DesktopGraphicsHooks.h"

#include "platform/ClockHooks.h"
#include "platform/windows/GLDrawing.h"
#include "platform/windows/KrTexture.h"
#include "sprite/GraphicsHooks.h"

namespace {

// Set by InstallDesktopGraphicsHooks; while null, WaitsWhilePlaying is false, so windowed updates
// do not wait.
bool (*gInGameMode)() = nullptr;

bool WaitsWhilePlaying() { return gInGameMode && gInGameMode(); }

// A null slot is ignored. After the release the slot is cleared, so the caller's pointer no longer
// names the released texture.
void ReleaseTextureSlot(void** slot) {
  if (!slot) return;
  ReleaseTexture(slot);
  *slot = nullptr;
}

}  // namespace

void WaitForVerticalBlank() { ClockDelay(1); }

void InstallDesktopGraphicsHooks(bool (*inGameMode)()) {
  gInGameMode = inGameMode;
  // Zero-initialised, so any entry of the table not set below stays null.
  GraphicsHooks hooks = {};
  hooks.SetUpOpenGLView = SetUpOpenGLView;
  hooks.ClearBuffers = ClearBuffersGL;
  hooks.UnbindTexture = UnbindTextureGL;
  hooks.SetColor = SetColorGL;
  hooks.DrawQuad = DrawQuadGL;
  hooks.EnableClipPlanes = EnableClipPlanesGL;
  hooks.DisableClipPlanes = DisableClipPlanesGL;
  hooks.DrawPoint = DrawPointGL;
  hooks.ReleaseTextureSlot = ReleaseTextureSlot;
  hooks.DrawFrame = DrawFrameGL;
  hooks.DrawPixelBlock = DrawPixelBlockGL;
  hooks.DrawBox = DrawBoxGL;
  hooks.WaitForVerticalBlank = WaitForVerticalBlank;
  // WaitsWhilePlaying reads gInGameMode at each call, which is why gInGameMode is stored before
  // the table is installed.
  hooks.WantsVerticalBlankWait = WaitsWhilePlaying;
  SetGraphicsHooks(hooks);
}
