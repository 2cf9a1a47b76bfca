#include "sprite/GraphicsHooks.h"

namespace {

// The handheld build: no OpenGL view exists and the flip needs no wait.
void NoOpenGLView(int, int, float, float, float) {}
void NoCall() {}
void NoColor(float, float, float, float) {}
void NoQuad(int, int, int, int) {}
void NoClipPlanes(int, int, int, int) {}
void NoPoint(int, int, float, float, float, float) {}
// No texture is ever made without OpenGL: there is only the field to clear.
void ClearTextureSlot(void** slot) {
  if (slot) *slot = 0;
}
bool NeverWait() { return false; }
void NoFrame(const KrPlacement&, KrRunFrame*, const KrTint&, int) {}
void NoPixelBlock(const KrTint&, const KrBitmap*, void**, const KrPlacement&,
                  int) {}
void NoBox(const KrPlacement&, const KrBoxResource*, const KrTint&, int) {}

const GraphicsHooks kHandheldHooks = {
    NoOpenGLView, NoCall, NoCall, NoColor, NoQuad,
    NoClipPlanes, NoCall, NoPoint, ClearTextureSlot, NoFrame, NoPixelBlock,
    NoBox, NoCall, NeverWait,
};

GraphicsHooks& Installed() {
  static GraphicsHooks hooks = kHandheldHooks;
  return hooks;
}

template <typename F>
F OrDefault(F entry, F fallback) {
  return entry ? entry : fallback;
}

}  // namespace

const GraphicsHooks& CurrentGraphicsHooks() { return Installed(); }

void InstallGraphicsHooks(const GraphicsHooks& hooks) {
  const GraphicsHooks& d = kHandheldHooks;
  GraphicsHooks& h = Installed();
  h.SetUpOpenGLView = OrDefault(hooks.SetUpOpenGLView, d.SetUpOpenGLView);
  h.ClearBuffers = OrDefault(hooks.ClearBuffers, d.ClearBuffers);
  h.UnbindTexture = OrDefault(hooks.UnbindTexture, d.UnbindTexture);
  h.SetColor = OrDefault(hooks.SetColor, d.SetColor);
  h.DrawQuad = OrDefault(hooks.DrawQuad, d.DrawQuad);
  h.EnableClipPlanes = OrDefault(hooks.EnableClipPlanes, d.EnableClipPlanes);
  h.DisableClipPlanes = OrDefault(hooks.DisableClipPlanes, d.DisableClipPlanes);
  h.DrawPoint = OrDefault(hooks.DrawPoint, d.DrawPoint);
  h.ReleaseTextureSlot =
      OrDefault(hooks.ReleaseTextureSlot, d.ReleaseTextureSlot);
  h.DrawFrame = OrDefault(hooks.DrawFrame, d.DrawFrame);
  h.DrawPixelBlock = OrDefault(hooks.DrawPixelBlock, d.DrawPixelBlock);
  h.DrawBox = OrDefault(hooks.DrawBox, d.DrawBox);
  h.WaitForVerticalBlank =
      OrDefault(hooks.WaitForVerticalBlank, d.WaitForVerticalBlank);
  h.WantsVerticalBlankWait =
      OrDefault(hooks.WantsVerticalBlankWait, d.WantsVerticalBlankWait);
}

void ResetGraphicsHooks() { Installed() = kHandheldHooks; }
