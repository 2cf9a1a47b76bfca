// The desktop drawing path on an OpenGL screen: the orthographic view of the
// screen (x to the right, y downwards, one unit per pixel), the calls the
// stage makes for its own per-frame work, and the drawing of frames, pixel
// blocks and boxes as quads. Main thread only, with the screen's OpenGL
// context current.
#ifndef TVK_PLATFORM_WINDOWS_GLDRAWING_H
#define TVK_PLATFORM_WINDOWS_GLDRAWING_H

class KrBitmap;
class KrBoxResource;
class KrPlacement;
class KrRunFrame;
class KrTint;
struct KrTexture;

// Loads the OpenGL table for the new screen, lets go of every texture of the
// previous one, and sets up the view: viewport, projection, clear colour
// (channels 0..1), texturing, source-alpha blending; then clears.
void SetUpOpenGLView(int width, int height, float red, float green, float blue);

// Filtering (nearest unscaled, linear scaled or resampled), clamped edges,
// and the tint as texture mode and colour: replace for the identity,
// modulate for a multiply-only tint, blend (add + multiply x texel) for the
// rest; the texel's alpha is multiplied by the tint's alpha.
void SetGLTextureState(const KrTexture* texture, const KrTint& tint, bool scaled);

// A run-length frame as a textured quad at depth z; the texture is made on
// the frame's first draw and kept in its slot. Nothing is drawn when no
// texture can be made.
void DrawFrameGL(const KrPlacement& placement, KrRunFrame* frame, const KrTint& tint, int z);

// A pixel block as a textured quad at depth z, its texture kept in slot.
void DrawPixelBlockGL(const KrTint& tint, const KrBitmap* block, void** slot,
                      const KrPlacement& placement, int z);

// A box in its first colour (tinted, with the colour's own alpha): an
// outline, a filled rectangle or a cross-hair.
void DrawBoxGL(const KrPlacement& placement, const KrBoxResource* box, const KrTint& tint, int z);

// The stage's own calls on an OpenGL screen (see sprite/GraphicsHooks.h).
void ClearBuffersGL();
void UnbindTextureGL();
void SetColorGL(float red, float green, float blue, float alpha);
void DrawQuadGL(int left, int top, int right, int bottom);
void EnableClipPlanesGL(int xmin, int ymin, int xmax, int ymax);
void DisableClipPlanesGL();
void DrawPointGL(int x, int y, float red, float green, float blue, float alpha);

#endif
