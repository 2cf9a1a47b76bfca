// The desktop OpenGL drawing path.
#include "platform/windows/GLDrawing.h"

#include "foundation/PurgeableLock.h"
#include "platform/windows/GLFunctions.h"
#include "platform/windows/KrTexture.h"
#include "sprite/KrBitmap.h"
#include "sprite/KrBoxResource.h"
#include "sprite/KrPlacement.h"
#include "sprite/KrRunFrame.h"
#include "sprite/KrTint.h"

namespace {

// Depth range of the projection: walk stamps are the quads' z.
constexpr double kDepthRange = 50000.0;
// Moves pixel centres off the exact pixel edges so that quads and lines hit
// the same pixels on every rasteriser.
constexpr float kPixelCentreOffset = 0.375f;

float Unit(int byte) { return float(byte) / 255.0f; }

// Nothing is drawn before a view was set up on an OpenGL screen.
bool Ready() { return IsGLLoaded(); }

// One stored pixel of a run as blue, green, red, alpha: runs without alpha
// are opaque; 5-6-5 channels are widened by repeating their top bits.
void StoredPixelToBgra(const uint8_t* p, int bytesPerPixel, KrColor* out) {
  if (bytesPerPixel == 4) {
    *out = KrColor::Make(p[2], p[1], p[0], p[3]);
  } else if (bytesPerPixel == 3) {
    *out = KrColor::Make(p[2], p[1], p[0], 255);
  } else {
    const unsigned v = unsigned(p[0]) | (unsigned(p[1]) << 8);
    const unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    *out = KrColor::Make(uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)),
                         uint8_t((b << 3) | (b >> 2)), 255);
  }
}

// The frame's pixels as a block of its own size, transparent where the
// frame stores none. The runs are copied, not drawn: drawing translucent
// runs onto a transparent block would blend them with it and store them
// darkened. False when the frame has no pixels to give.
bool FramePixels(KrRunFrame* frame, KrBitmap* block) {
  if (frame->Width() <= 0 || frame->Height() <= 0 || !frame->EnsureBody()) return false;
  if (!block->Create(frame->Width(), frame->Height(), true) || !block->Pixels()) return false;
  PurgeableLock lock(frame->DataBlock(), frame->IsPurgeable());
  const KrRunLine* lines = frame->Lines();
  if (!lines) return false;
  for (int y = 0; y < frame->Height(); ++y) {
    const KrRunLine& line = lines[y];
    for (int i = 0; i < line.segmentCount; ++i) {
      const KrRunSegment& segment = line.segments[i];
      const int bytes = segment.BytesPerPixel();
      if (bytes < 2 || bytes > 4) continue;
      for (int x = segment.First(); x <= segment.Last() && x < frame->Width(); ++x)
        StoredPixelToBgra(segment.pixels + size_t(x - segment.First()) * size_t(bytes), bytes,
                          &block->PixelAt(x, y));
    }
  }
  return true;
}

const KrTexture* TextureIn(void** slot) { return static_cast<const KrTexture*>(*slot); }

// A textured quad over the screen pixels x0..x1, y0..y1 (inclusive).
void DrawTexturedQuad(const KrTexture* t, int x0, int y0, int x1, int y1, int z) {
  const GLFunctions& gl = GL();
  gl.glBegin(GL_QUADS);
  gl.glTexCoord2f(t->s0, t->t0);
  gl.glVertex3i(x0, y0, z);
  gl.glTexCoord2f(t->s1, t->t0);
  gl.glVertex3i(x1 + 1, y0, z);
  gl.glTexCoord2f(t->s1, t->t1);
  gl.glVertex3i(x1 + 1, y1 + 1, z);
  gl.glTexCoord2f(t->s0, t->t1);
  gl.glVertex3i(x0, y1 + 1, z);
  gl.glEnd();
}

void BindAndDraw(void** slot, const KrTint& tint, const KrPlacement& placement, const KrBounds& r, int z) {
  const KrTexture* texture = TextureIn(slot);
  GL().glBindTexture(GL_TEXTURE_2D, texture->record->glName);
  SetGLTextureState(texture, tint, placement.IsScaled());
  DrawTexturedQuad(texture, r.xmin, r.ymin, r.xmax, r.ymax, z);
}

// Tint multiply x c (8.8) plus add, kept to 8 bits, as the box is coloured;
// the identity leaves the colour as it is (255 x c >> 8 would darken it by
// one step, unlike the software path).
int TintedBoxChannel(const KrTint& tint, int c, int multiply, int add) {
  if (tint.IsIdentity()) return c;
  return (((multiply * c) >> 8) + add) & 0xff;
}

}  // namespace

void SetUpOpenGLView(int width, int height, float red, float green, float blue) {
  if (!LoadGLFunctions()) return;
  ResetTextureCache();
  const GLFunctions& gl = GL();
  gl.glViewport(0, 0, width, height);
  gl.glClearColor(red, green, blue, 255.0f);
  gl.glClearDepth(1.0);
  gl.glShadeModel(GL_FLAT);
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadIdentity();
  gl.glOrtho(0, width, height, 0, -kDepthRange, kDepthRange);
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glLoadIdentity();
  gl.glTranslatef(kPixelCentreOffset, kPixelCentreOffset, 0);
  gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.glEnable(GL_TEXTURE_2D);
  gl.glEnable(GL_BLEND);
  gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
  gl.glDisable(GL_DITHER);
}

void SetGLTextureState(const KrTexture* texture, const KrTint& tint, bool scaled) {
  const GLFunctions& gl = GL();
  const GLint filter = (!scaled && !texture->record->noBorder) ? GL_NEAREST : GL_LINEAR;
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (gl.glGetError() != GL_NO_ERROR) {
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  }
  const GLfloat black[4] = {0, 0, 0, 1};
  gl.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, black);
  const KrColor& m = tint.multiply;
  const KrColor& a = tint.add;
  if (tint.IsIdentity()) {
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl.glColor4f(1, 1, 1, 1);
  } else if (a.red == 0 && a.green == 0 && a.blue == 0) {
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.glColor4f(Unit(m.red), Unit(m.green), Unit(m.blue), Unit(a.alpha));
  } else {
    // Blend mode gives add x (1 - texel) + (multiply + add) x texel, that is
    // add + multiply x texel, as the software painters compute it.
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
    gl.glColor4f(Unit(a.red), Unit(a.green), Unit(a.blue), Unit(a.alpha));
    const GLfloat sum[4] = {Unit(m.red + a.red), Unit(m.green + a.green), Unit(m.blue + a.blue), 1};
    gl.glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, sum);
  }
}

void DrawFrameGL(const KrPlacement& placement, KrRunFrame* frame, const KrTint& tint, int z) {
  if (!Ready() || !frame) return;
  void** slot = frame->TextureSlot();
  if (!*slot) {
    KrBitmap block;
    if (!FramePixels(frame, &block)) return;
    // The whole block, as a pixel block is drawn: texel for pixel, unscaled.
    *slot = CreateTexture(reinterpret_cast<const uint8_t*>(block.Pixels()), block.Width(),
                          block.Height(), false);
    RegisterTextureSlot(slot);
    if (!*slot) return;
  }
  BindAndDraw(slot, tint, placement, frame->CalcBounds(placement), z);
}

void DrawPixelBlockGL(const KrTint& tint, const KrBitmap* block, void** slot,
                      const KrPlacement& placement, int z) {
  if (!Ready() || !block || !slot) return;
  if (!*slot) {
    *slot = CreateTexture(reinterpret_cast<const uint8_t*>(block->Pixels()), block->Width(),
                          block->Height(), false);
    RegisterTextureSlot(slot);
    if (!*slot) return;
  }
  BindAndDraw(slot, tint, placement, block->CalcBounds(placement), z);
}

void DrawBoxGL(const KrPlacement& placement, const KrBoxResource* box, const KrTint& tint, int z) {
  if (!Ready() || !box) return;
  const KrBounds r = box->CalcBounds(placement);
  const KrColor& c = box->Colour(0);
  const int red = TintedBoxChannel(tint, c.red, tint.multiply.red, tint.add.red);
  const int green = TintedBoxChannel(tint, c.green, tint.multiply.green, tint.add.green);
  const int blue = TintedBoxChannel(tint, c.blue, tint.multiply.blue, tint.add.blue);
  const GLFunctions& gl = GL();
  gl.glBindTexture(GL_TEXTURE_2D, 0);
  gl.glColor4f(Unit(red), Unit(green), Unit(blue), Unit(c.alpha));
  // Quads cover the pixels between their corners; lines go through pixel
  // centres (the view's 0.375 offset), so they run over the edge pixels
  // themselves and end one pixel past the last, which a line leaves out.
  const int x0 = r.xmin, y0 = r.ymin, x1 = r.xmax + 1, y1 = r.ymax + 1;
  switch (box->BoxKindValue()) {
    case KrBoxResource::kOutline:
      gl.glBegin(GL_LINE_LOOP);
      gl.glVertex3f(float(x0), float(y0), float(z));
      gl.glVertex3f(float(r.xmax), float(y0), float(z));
      gl.glVertex3f(float(r.xmax), float(r.ymax), float(z));
      gl.glVertex3f(float(x0), float(r.ymax), float(z));
      break;
    case KrBoxResource::kFilled:
      gl.glBegin(GL_QUADS);
      gl.glVertex3i(x0, y0, z);
      gl.glVertex3i(x1, y0, z);
      gl.glVertex3i(x1, y1, z);
      gl.glVertex3i(x0, y1, z);
      break;
    case KrBoxResource::kCross: {
      // The centre lines where the software path draws them.
      const int mx = (r.xmin + r.xmax) / 2;
      const int my = (r.ymin + r.ymax) / 2;
      gl.glBegin(GL_LINES);
      gl.glVertex3i(mx, y0, z);
      gl.glVertex3i(mx, y1, z);
      gl.glVertex3i(x0, my, z);
      gl.glVertex3i(x1, my, z);
      break;
    }
    default:
      return;
  }
  gl.glEnd();
}

void ClearBuffersGL() {
  if (Ready()) GL().glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void UnbindTextureGL() {
  if (Ready()) GL().glBindTexture(GL_TEXTURE_2D, 0);
}

void SetColorGL(float red, float green, float blue, float alpha) {
  if (Ready()) GL().glColor4f(red, green, blue, alpha);
}

void DrawQuadGL(int left, int top, int right, int bottom) {
  if (!Ready()) return;
  const GLFunctions& gl = GL();
  gl.glBegin(GL_QUADS);
  gl.glVertex2i(left, top);
  gl.glVertex2i(right, top);
  gl.glVertex2i(right, bottom);
  gl.glVertex2i(left, bottom);
  gl.glEnd();
}

void EnableClipPlanesGL(int xmin, int ymin, int xmax, int ymax) {
  if (!Ready()) return;
  const GLFunctions& gl = GL();
  // Each plane keeps a x + b y + c z + d >= 0 (in model coordinates).
  const GLdouble left[4] = {1, 0, 0, -double(xmin)};
  const GLdouble right[4] = {-1, 0, 0, double(xmax + 1)};
  const GLdouble top[4] = {0, 1, 0, -double(ymin)};
  const GLdouble bottom[4] = {0, -1, 0, double(ymax + 1)};
  gl.glClipPlane(GL_CLIP_PLANE0, left);
  gl.glClipPlane(GL_CLIP_PLANE1, right);
  gl.glClipPlane(GL_CLIP_PLANE2, top);
  gl.glClipPlane(GL_CLIP_PLANE3, bottom);
  for (GLenum plane = GL_CLIP_PLANE0; plane <= GL_CLIP_PLANE3; ++plane) gl.glEnable(plane);
}

void DisableClipPlanesGL() {
  if (!Ready()) return;
  for (GLenum plane = GL_CLIP_PLANE0; plane <= GL_CLIP_PLANE3; ++plane) GL().glDisable(plane);
}

void DrawPointGL(int x, int y, float red, float green, float blue, float alpha) {
  if (!Ready()) return;
  const GLFunctions& gl = GL();
  gl.glBindTexture(GL_TEXTURE_2D, 0);
  gl.glColor4f(red, green, blue, alpha);
  gl.glBegin(GL_POINTS);
  gl.glVertex2i(x, y);
  gl.glEnd();
}
