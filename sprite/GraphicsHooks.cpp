/*
 * Supplies the handheld hook table, where each entry does nothing or gives a fixed answer. The
 * same table is the initial value of the graphics hooks and the fallback for each null entry of a
 * table a platform layer installs. FillNullSlots swaps every null pointer for its handheld
 * counterpart, so the stage can call any entry without testing it.
 */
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

// Positional aggregate initialisation: the entries must follow the member order of GraphicsHooks.
// Entries sharing a signature, such as the void() ones, would still compile if swapped.
const GraphicsHooks kHandheldHooks = {
    NoOpenGLView, NoCall, NoCall, NoColor, NoQuad,
    NoClipPlanes, NoCall, NoPoint, ClearTextureSlot, NoFrame, NoPixelBlock,
    NoBox, NoCall, NeverWait,
};

// Keeps an installed entry and falls back only when it is null.
template <typename F>
F OrDefault(F entry, F fallback) {
  return entry ? entry : fallback;
}

}  // namespace

// Returns a copy, so callers can edit it before passing it to SetGraphicsHooks.
GraphicsHooks DefaultGraphicsHooks() { return kHandheldHooks; }

// Checks each of the fourteen members one by one. A member added to GraphicsHooks must also be
// added here, or a null entry would stay null.
void HookTableDefaults<GraphicsHooks>::FillNullSlots(GraphicsHooks& h) {
  const GraphicsHooks& d = kHandheldHooks;
  h.SetUpOpenGLView = OrDefault(h.SetUpOpenGLView, d.SetUpOpenGLView);
  h.ClearBuffers = OrDefault(h.ClearBuffers, d.ClearBuffers);
  h.UnbindTexture = OrDefault(h.UnbindTexture, d.UnbindTexture);
  h.SetColor = OrDefault(h.SetColor, d.SetColor);
  h.DrawQuad = OrDefault(h.DrawQuad, d.DrawQuad);
  h.EnableClipPlanes = OrDefault(h.EnableClipPlanes, d.EnableClipPlanes);
  h.DisableClipPlanes = OrDefault(h.DisableClipPlanes, d.DisableClipPlanes);
  h.DrawPoint = OrDefault(h.DrawPoint, d.DrawPoint);
  h.ReleaseTextureSlot =
      OrDefault(h.ReleaseTextureSlot, d.ReleaseTextureSlot);
  h.DrawFrame = OrDefault(h.DrawFrame, d.DrawFrame);
  h.DrawPixelBlock = OrDefault(h.DrawPixelBlock, d.DrawPixelBlock);
  h.DrawBox = OrDefault(h.DrawBox, d.DrawBox);
  h.WaitForVerticalBlank =
      OrDefault(h.WaitForVerticalBlank, d.WaitForVerticalBlank);
  h.WantsVerticalBlankWait =
      OrDefault(h.WantsVerticalBlankWait, d.WantsVerticalBlankWait);
}
