// What the sprite engine's stage asks of the platform layer for drawing: the
// OpenGL view set-up and draw calls of the desktop player, and the wait for
// the display's vertical blank before a windowed update.
//
// The handheld player has no OpenGL and never waits, and that is what the
// table holds until a platform layer installs its own entries. Every entry is
// always callable (never null), so the stage calls them without tests.
#ifndef TVK_SPRITE_GRAPHICSHOOKS_H
#define TVK_SPRITE_GRAPHICSHOOKS_H

#include "platform/HookTable.h"

class KrBitmap;
class KrBoxResource;
class KrRunFrame;
class KrTint;
class KrPlacement;

struct GraphicsHooks {
  // Resets the texture cache, sets the viewport and an orthographic
  // projection of a width x height screen, the clear colour (channels in
  // 0..1), two-dimensional texturing and source-alpha blending, and clears.
  void (*SetUpOpenGLView)(int width, int height, float red, float green,
                          float blue);
  // Clears the colour and depth buffers.
  void (*ClearBuffers)();
  // Unbinds the current texture, so that quads are drawn in plain colour.
  void (*UnbindTexture)();
  // Sets the current drawing colour (channels in 0..1).
  void (*SetColor)(float red, float green, float blue, float alpha);
  // Draws a quad over the screen pixels left..right-1, top..bottom-1.
  void (*DrawQuad)(int left, int top, int right, int bottom);
  // Enables four clip planes that keep drawing inside the rectangle of
  // inclusive edges xmin..xmax, ymin..ymax.
  void (*EnableClipPlanes)(int xmin, int ymin, int xmax, int ymax);
  // Disables the four clip planes again.
  void (*DisableClipPlanes)();
  // Draws one point of the given colour (channels in 0..1): single pixels
  // plotted on an OpenGL screen.
  void (*DrawPoint)(int x, int y, float red, float green, float blue,
                    float alpha);
  // Releases the texture held in a frame's or canvas's texture slot (the
  // texture goes when its last user releases it) and clears the slot.
  void (*ReleaseTextureSlot)(void** slot);
  // The images' own draws on an OpenGL screen, called on the main thread by
  // the frame, pixel block and box resource draws in place of their
  // software drawing. z is the drawing node's walk stamp (later walks lie in
  // front). A pixel block's texture lives in the slot its owner gives.
  void (*DrawFrame)(const KrPlacement& placement, KrRunFrame* frame,
                    const KrTint& tint, int z);
  void (*DrawPixelBlock)(const KrTint& tint, const KrBitmap* block,
                         void** textureSlot, const KrPlacement& placement,
                         int z);
  void (*DrawBox)(const KrPlacement& placement, const KrBoxResource* box,
                  const KrTint& tint, int z);
  // Returns once the display's scan line has passed most of the screen.
  void (*WaitForVerticalBlank)();
  // Whether a windowed update should wait for the vertical blank first (the
  // desktop player waits only while the game is played).
  bool (*WantsVerticalBlankWait)();
};

// The handheld behaviour for every call.
GraphicsHooks DefaultGraphicsHooks();

// The table starts as the handheld behaviour; null entries of a table given
// to Set keep the handheld behaviour for that call.
template <>
struct HookTableDefaults<GraphicsHooks> {
  static GraphicsHooks Initial() { return DefaultGraphicsHooks(); }
  static void FillNullSlots(GraphicsHooks& hooks);
};

// The hooks in use: the handheld behaviour unless SetGraphicsHooks ran.
inline const GraphicsHooks& CurrentGraphicsHooks() { return HookTable<GraphicsHooks>::Current(); }

// Replaces the hooks (null entries as above); returns the previous ones.
// SetGraphicsHooks(DefaultGraphicsHooks()) puts the handheld behaviour back.
inline GraphicsHooks SetGraphicsHooks(const GraphicsHooks& hooks) { return HookTable<GraphicsHooks>::Set(hooks); }

#endif
