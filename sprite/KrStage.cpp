#include "sprite/KrStage.h"

#include <stdio.h>

#include "platform/GraphicsHooks.h"
#include "sprite/KrImNode.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrSurfaceLock.h"

namespace {

KrStage* theEngine = 0;

SDL_Rect ToSDLRect(const KrBounds& r) {
  SDL_Rect out;
  out.x = Sint16(r.xmin);
  out.y = Sint16(r.ymin);
  out.w = Uint16(r.xmax - r.xmin + 1);
  out.h = Uint16(r.ymax - r.ymin + 1);
  return out;
}

KrColor OpaqueBlack() { return KrColor::Make(0, 0, 0, 255); }

}  // namespace

KrStage* KrStage::Engine() { return theEngine; }

void KrStage::SetEngine(KrStage* stage) { theEngine = stage; }

KrStage::KrStage(SDL_Surface* screenSurface) {
  StartEmpty();
  SetEngine(this);
  KrBounds whole(0, 0, screenSurface->w - 1, screenSurface->h - 1);
  Init(screenSurface, 1, &whole, 0);
}

KrStage::KrStage(SDL_Surface* screenSurface, int count, const KrBounds* rects,
                 const KrColor* fill) {
  StartEmpty();
  Init(screenSurface, count, rects, fill);
}

KrStage::KrStage(SDL_Surface* screenSurface, const KrBounds* rect,
                 const KrColor* fill) {
  StartEmpty();
  Init(screenSurface, 1, rect, fill);
}

KrStage::~KrStage() {
  delete tree;
  tree = 0;
  DeleteVault();
  // The engine pointer must not outlive the engine it names.
  if (theEngine == this) theEngine = 0;
}

void KrStage::StartEmpty() {
  screen = 0;
  windowCount = 1;
  tree = 0;
  vault = 0;
  for (int w = 0; w < kMaxWindows; ++w) {
    fillFlags[w] = 1;
    fillColors[w] = OpaqueBlack();
  }
  backgroundColor = OpaqueBlack();
  fullRedraw = 0;
}

void KrStage::Init(SDL_Surface* screenSurface, int count, const KrBounds* rects,
                   const KrColor* fill) {
  drawTarget.Init(screenSurface);

  // Storage exists for one window; other counts are taken as one.
  windowCount = count < 1 ? 1 : (count > kMaxWindows ? kMaxWindows : count);
  backgroundColor = OpaqueBlack();
  screenRect = KrBounds(0, 0, screenSurface->w - 1, screenSurface->h - 1);
  screen = screenSurface;
  fullRedraw = fill ? 1 : 0;

  if (fill) {
    backgroundColor = *fill;
    if (!drawTarget.IsOpenGL()) FillRect(screenRect, *fill);
  }

  for (int w = 0; w < windowCount; ++w) {
    fillFlags[w] = 1;
    fillColors[w] = OpaqueBlack();
    KrBounds window = rects ? rects[w] : screenRect;
    window.DoIntersection(screenRect);
    windowRects[w] = window;
    if (tree) redrawLists[w].Clear();
    redrawLists[w].SetGrid(window);
    redrawLists[w].AddRect(window);
  }

  if (drawTarget.IsOpenGL()) {
    CurrentGraphicsHooks().SetUpOpenGLView(
        screenSurface->w, screenSurface->h, backgroundColor.red / 255.0f,
        backgroundColor.green / 255.0f, backgroundColor.blue / 255.0f);
  }

  if (!vault) MakeVault();
  if (!tree) new KrNodeTree(this);  // registers itself as our tree
}

// The only places that make or free the stage's vault.
void KrStage::MakeVault() { vault = new KrResourceVault(); }

void KrStage::DeleteVault() {
  delete vault;
  vault = 0;
}

void KrStage::ResetVault() {
  DeleteVault();
  MakeVault();
}

void KrStage::FillRect(const KrBounds& r, const KrColor& colour) {
  SDL_Rect rect = ToSDLRect(r);
  SDL_FillRect(screen, &rect,
               SDL_MapRGB(screen->format, colour.red, colour.green,
                          colour.blue));
}

void KrStage::Draw(bool recompute, GlGrowArray<KrBounds>* drawnRects) {
  GlGrowArray<KrBounds> local;
  GlGrowArray<KrBounds>* shown = drawnRects ? drawnRects : &local;
  {
    KrSurfaceLock lock(&drawTarget);
    if (recompute && tree) tree->Recompute();
    if (drawTarget.IsOpenGL()) {
      DrawOpenGL();
      FlushRects(shown);
      return;
    }
    DrawSoftware(shown);
  }
  if (shown->Count() > 0) FlushRects(shown);
}

void KrStage::DrawSoftware(GlGrowArray<KrBounds>* shown) {
  shown->Clear();
  if (fullRedraw) {
    fullRedraw = 0;
    shown->PushBack(screenRect);
  } else {
    for (int w = 0; w < windowCount; ++w) {
      const KrRedrawList& list = redrawLists[w];
      for (int i = 0; i < list.Count(); ++i) shown->PushBack(list.Rect(i));
    }
  }

  bool painted = false;
  for (int w = 0; w < windowCount; ++w) {
    KrRedrawList& list = redrawLists[w];
    for (int i = 0; i < list.Count(); ++i) {
      const KrBounds& r = list.Rect(i);
      if (fillFlags[w]) FillRect(r, fillColors[w]);
      if (tree) {
        KrImNode* root = tree->Root();
        const KrBounds& rootBounds = root->TreeBounds(w);
        if (rootBounds.IsValid() && rootBounds.Intersects(r))
          tree->PaintSubtree(r, root, &drawTarget, w);
      }
      painted = true;
    }
    list.Clear();
  }
  // Nothing painted, nothing to show (a full-redraw request alone shows
  // nothing either).
  if (!painted) shown->Clear();
}

void KrStage::DrawOpenGL() {
  const GraphicsHooks& gl = CurrentGraphicsHooks();
  gl.ClearBuffers();
  for (int w = 0; w < windowCount; ++w) {
    const KrBounds& window = windowRects[w];
    if (fillFlags[w]) {
      const KrColor& c = fillColors[w];
      gl.UnbindTexture();
      gl.SetColor(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1.0f);
      gl.DrawQuad(window.xmin, window.ymin, window.xmax + 1, window.ymax + 1);
    }
    bool clipped = window != screenRect;
    if (clipped)
      gl.EnableClipPlanes(window.xmin, window.ymin, window.xmax, window.ymax);
    if (tree) {
      KrImNode* root = tree->Root();
      const KrBounds& rootBounds = root->TreeBounds(w);
      if (rootBounds.IsValid() && rootBounds.Intersects(window))
        tree->PaintSubtree(window, root, &drawTarget, w);
    }
    if (clipped) gl.DisableClipPlanes();
    redrawLists[w].Clear();
  }
}

void KrStage::FlushRects(GlGrowArray<KrBounds>* rects) {
  if (drawTarget.IsOpenGL()) {
    SDL_GL_SwapBuffers();
    return;
  }
  int n = rects ? rects->Count() : 0;
  if (n == 0) return;
  SDL_Rect* sdlRects = new SDL_Rect[n];
  for (int i = 0; i < n; ++i) sdlRects[i] = ToSDLRect((*rects)[i]);
  if (screen->flags & SDL_FULLSCREEN) {
    SDL_Flip(screen);
  } else {
    const GraphicsHooks& hooks = CurrentGraphicsHooks();
    if (hooks.WantsVerticalBlankWait()) hooks.WaitForVerticalBlank();
    SDL_UpdateRects(screen, n, sdlRects);
  }
  delete[] sdlRects;
}

void KrStage::SetBackgroundColor(const KrColor* colour) {
  for (int w = 0; w < windowCount; ++w) SetWindowBackground(w, colour);
}

void KrStage::SetWindowBackground(int window, const KrColor* colour) {
  int w = ClampWindow(window);
  if (colour) {
    fillFlags[w] = 1;
    fillColors[w] = *colour;
  } else {
    fillFlags[w] = 0;
    fillColors[w] = OpaqueBlack();
  }
  redrawLists[w].AddRect(windowRects[w]);
}

int KrStage::WindowAt(int x, int y) const {
  for (int w = 0; w < windowCount; ++w)
    if (windowRects[w].ContainsPoint(x, y)) return w;
  return -1;
}

void KrStage::InvalidateRect(const KrBounds& rect, int window) {
  redrawLists[ClampWindow(window)].AddRect(rect);
}

void KrStage::InvalidateTree() {
  if (tree) tree->DefaultParent()->MarkChanged(0);
}

void KrStage::Describe(tvkString& out) const {
  char text[128];
  int fullScreen = (screen && (screen->flags & SDL_FULLSCREEN)) ? 1 : 0;
  int bits = screen ? screen->format->BitsPerPixel : 0;
  snprintf(text, sizeof text, "v%d.%d.%d %dbbp Fullscreen=%d %s ", 2, 1, 5,
           bits, fullScreen, "Linux");
  out = tvkString(text, -1);
  out.Append("Software render");
}
