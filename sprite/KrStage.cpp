/*
 * Runs the sprite engine's drawing each frame. The constructors and Init bind a screen surface,
 * clip each window to the screen, queue it whole, and create the vault and node tree when they are
 * absent. Changed areas are queued in the window's redraw list, either directly through
 * InvalidateRect or gathered between BeginDirtyBatch and EndDirtyBatch. Draw locks the surface,
 * may recompute the tree, then paints through the OpenGL hooks or in software, and shows the
 * result through FlushRects. OpenGL repaints every window whole; software repaints the queued
 * rectangles, or the whole window when that is estimated cheaper.
 */
#include "sprite/KrStage.h"

#include <stdio.h>

#include "sprite/GraphicsHooks.h"
#include "sprite/KrImNode.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrResourceVault.h"
#include "sprite/KrSurfaceLock.h"

namespace {

// Set by SetEngine and by the one-argument constructor, and cleared by the destructor of the stage
// it names.
KrStage* theEngine = 0;

// Bounds are inclusive at both ends, so x from 0 to 639 becomes x 0 with width 640.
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
  // Only this form publishes the stage as the engine. A null fill means the screen is not cleared
  // here and no full redraw is requested.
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

// Gives every member a defined value before Init runs, because Init reads tree and vault to decide
// whether to create them and whether to empty the redraw lists.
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
  // A fill colour clears the screen at once (software only) and makes the next software Draw show
  // the whole screen rectangle.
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
    // On a rebind the lists still hold rectangles from the old grid, so they are emptied before
    // SetGrid.
    if (tree) redrawLists[w].Clear();
    redrawLists[w].SetGrid(window);
    redrawLists[w].AddRect(window);
  }

  if (drawTarget.IsOpenGL()) {
    CurrentGraphicsHooks().SetUpOpenGLView(
        screenSurface->w, screenSurface->h, backgroundColor.red / 255.0f,
        backgroundColor.green / 255.0f, backgroundColor.blue / 255.0f);
  }

  // Both survive a rebind; only the first Init creates them.
  if (!vault) MakeVault();
  if (!tree) new KrNodeTree(this);  // registers itself as our tree
}

// The only places that make or free the stage's vault.
void KrStage::MakeVault() { vault = new KrResourceVault(); }

void KrStage::DeleteVault() {
  delete vault;
  vault = 0;
}

// The old vault is deleted before an empty one takes its place.
void KrStage::ResetVault() {
  DeleteVault();
  MakeVault();
}

// SDL_MapRGB takes only red, green and blue, so the colour's alpha has no effect here.
void KrStage::FillRect(const KrBounds& r, const KrColor& colour) {
  SDL_Rect rect = ToSDLRect(r);
  SDL_FillRect(screen, &rect,
               SDL_MapRGB(screen->format, colour.red, colour.green,
                          colour.blue));
}

void KrStage::Draw(bool recompute, GlGrowArray<KrBounds>* drawnRects) {
  GlGrowArray<KrBounds> local;
  // Without drawnRects, the shown rectangles go to a local array. The OpenGL path swaps buffers
  // while the lock is still held and returns early; the software path releases the lock before
  // flushing.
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

namespace {
// What visiting one node while painting a rectangle costs, in pixels
// painted (measured with the scene benchmark).
constexpr int64_t kPixelsPerNodeVisit = 32;
}  // namespace

void KrStage::PaintRect(int window, const KrBounds& r) {
  // The fill comes first so translucent pixels blend over the background. The tree walk is skipped
  // when the root's bounds miss the rectangle.
  if (fillFlags[window]) FillRect(r, fillColors[window]);
  if (!tree) return;
  KrImNode* root = tree->Root();
  const KrBounds& rootBounds = root->TreeBounds(window);
  if (rootBounds.IsValid() && rootBounds.Intersects(r)) tree->PaintSubtree(r, root, &drawTarget, window);
}

KrBounds KrStage::WholeWindowRect(int window) const {
  const KrRedrawList& list = redrawLists[window];
  KrBounds whole = windowRects[window];
  // For example, a 320x240 window whose list clips to x 0..99 yields a rectangle 100 wide.
  if (list.IsClipped()) whole.DoIntersection(list.ClipRect());
  return whole;
}

// Painting a rectangle costs its pixels plus a walk over the tree; painting
// the window whole costs all its pixels and one walk. The window is painted
// whole when that is the cheaper of the two.
bool KrStage::PaintsWholeWindow(int window) const {
  const KrRedrawList& list = redrawLists[window];
  // Without a background fill, repainting untouched pixels would blend
  // translucent images over themselves once more.
  if (!fillFlags[window] || list.Count() < 2) return false;
  KrBounds whole = WholeWindowRect(window);
  int64_t wholeArea = int64_t(whole.Width()) * whole.Height();
  if (wholeArea <= 0) return false;
  int64_t dirtyArea = 0;
  for (int i = 0; i < list.Count(); ++i) dirtyArea += int64_t(list.Rect(i).Width()) * list.Rect(i).Height();
  int64_t walk = int64_t(tree ? tree->NodesWalked() : 0) * kPixelsPerNodeVisit;
  // Take a 100x100 window (10000) and a 10-node walk (320). Two 60x60 rectangles cost 7200 + 640 =
  // 7840 against 10320, so they are painted separately. Three cost 10800 + 960 = 11760, so the
  // window is painted whole.
  return dirtyArea + list.Count() * walk >= wholeArea + walk;
}

void KrStage::DrawSoftware(GlGrowArray<KrBounds>* shown) {
  shown->Clear();
  // A pending full redraw only widens what is shown to the screen rectangle; painting still covers
  // just the queued rectangles.
  if (fullRedraw) {
    fullRedraw = 0;
    shown->PushBack(screenRect);
  } else {
    for (int w = 0; w < windowCount; ++w) {
      const KrRedrawList& list = redrawLists[w];
      // The same test decides painting below, and the list does not change between the two loops,
      // so the shown rectangles match those painted.
      if (PaintsWholeWindow(w)) {
        shown->PushBack(WholeWindowRect(w));
        continue;
      }
      for (int i = 0; i < list.Count(); ++i) shown->PushBack(list.Rect(i));
    }
  }

  bool painted = false;
  for (int w = 0; w < windowCount; ++w) {
    KrRedrawList& list = redrawLists[w];
    if (list.Count() > 0 && PaintsWholeWindow(w)) {
      // Painting the window once is cheaper than painting (and walking the
      // tree for) rectangles that cover most of it; the pixels are the same.
      PaintRect(w, WholeWindowRect(w));
      painted = true;
      list.Clear();
      continue;
    }
    for (int i = 0; i < list.Count(); ++i) {
      PaintRect(w, list.Rect(i));
      painted = true;
    }
    list.Clear();
  }
  // Nothing painted, nothing to show (a full-redraw request alone shows
  // nothing either).
  if (!painted) shown->Clear();
}

// Every window is repainted in full each frame, so the redraw lists are emptied but never read.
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
    // Clip planes are needed only when the window is smaller than the screen.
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
  // OpenGL swaps buffers whatever rects holds. A fullscreen software surface is flipped whole;
  // otherwise only the given rectangles are updated, after a vertical-blank wait when the hooks
  // request one.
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

// A null colour turns the fill off. The whole window is queued either way, so the change shows on
// the next Draw.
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
  // Outside a batch the rectangle goes straight into the list. Inside a batch it is clipped to
  // window 0 and kept; once the window is judged cheaper to paint whole, further rectangles are
  // dropped.
  if (!batching) {
    redrawLists[ClampWindow(window)].AddRect(rect);
    return;
  }
  if (batchWhole) return;
  KrBounds clipped = rect;
  clipped.DoIntersection(WholeWindowRect(0));
  if (!clipped.IsValid()) return;
  batchRects.PushBack(clipped);
  batchArea += int64_t(clipped.Width()) * clipped.Height();
  // Painting rectangle by rectangle costs their pixels and a tree walk for
  // each (the list keeps at most kMaxRects); the whole window costs its
  // pixels and one walk.
  KrBounds whole = WholeWindowRect(0);
  int64_t walk = int64_t(tree ? tree->NodesWalked() : 0) * kPixelsPerNodeVisit;
  int64_t rects = batchRects.Count() < KrRedrawList::kMaxRects ? batchRects.Count() : KrRedrawList::kMaxRects;
  if (fillFlags[0] && batchArea + rects * walk >= int64_t(whole.Width()) * whole.Height() + walk) batchWhole = 1;
}

void KrStage::BeginDirtyBatch() {
  // Only the outermost begin resets the gathered state; nested begins just raise the count.
  if (batching++ > 0) return;
  batchWhole = 0;
  batchArea = 0;
  batchRects.Clear();
}

void KrStage::EndDirtyBatch() {
  // An end without a matching begin does nothing, and only the last end queues the gathered areas.
  if (batching == 0 || --batching > 0) return;
  if (batchWhole) {
    redrawLists[0].AddRect(WholeWindowRect(0));
  } else {
    for (int i = 0; i < batchRects.Count(); ++i) redrawLists[0].AddRect(batchRects[i]);
  }
  batchRects.Clear();
}

void KrStage::InvalidateTree() {
  if (tree) tree->DefaultParent()->MarkChanged(0);
}

void KrStage::Describe(tvkString& out) const {
  // The text is built in a fixed 128-byte buffer, and snprintf truncates anything longer.
  char text[128];
  int fullScreen = (screen && (screen->flags & SDL_FULLSCREEN)) ? 1 : 0;
  int bits = screen ? screen->format->BitsPerPixel : 0;
  snprintf(text, sizeof text, "v%d.%d.%d %dbbp Fullscreen=%d %s ", 2, 1, 5,
           bits, fullScreen, "Linux");
  out = tvkString(text, -1);
  out.Append("Software render");
}
