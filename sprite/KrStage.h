// KrStage: the sprite engine object. It owns the image tree, the resource
// vault, the draw target over the screen surface and the dirty-rectangle
// list of its window; once per frame Draw recomputes the tree, repaints only
// the dirty rectangles and shows them.
//
// One stage is the process-wide engine (Engine()); nodes reach the tree and
// the redraw lists through it.
#ifndef TVK_SPRITE_KRSTAGE_H
#define TVK_SPRITE_KRSTAGE_H

#include <SDL/SDL.h>
#include <stdint.h>

#include "foundation/GlGrowArray.h"
#include "foundation/tvkString.h"
#include "sprite/KrBounds.h"
#include "sprite/KrColor.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrRedrawList.h"

class KrNodeTree;
class KrResourceVault;

class KrStage {
 public:
  // The engine keeps one window; every window index is 0.
  enum { kMaxWindows = 1 };

  // One window over the whole screen, no fill colour; becomes the engine.
  explicit KrStage(SDL_Surface* screen);
  // Other forms: they leave the engine pointer alone.
  KrStage(SDL_Surface* screen, int windowCount, const KrBounds* rects,
          const KrColor* fill);
  KrStage(SDL_Surface* screen, const KrBounds* rect, const KrColor* fill);
  // Deletes the tree, then the vault, then releases the draw target.
  ~KrStage();

  KrStage(const KrStage&) = delete;
  KrStage& operator=(const KrStage&) = delete;

  // (Re)binds the stage to a screen, keeping an existing tree and vault and
  // queueing every window whole. fill may be null.
  void Init(SDL_Surface* screen, int windowCount, const KrBounds* rects,
            const KrColor* fill);

  // Paints every dirty rectangle and shows them. The rectangles shown are
  // left in drawnRects when it is given.
  void Draw(bool recompute = true, GlGrowArray<KrBounds>* drawnRects = 0);
  // Shows what was drawn inside rects.
  void FlushRects(GlGrowArray<KrBounds>* rects);

  void SetBackgroundColor(const KrColor* colour);
  void SetWindowBackground(int window, const KrColor* colour);
  // Index of the first window containing the screen pixel, -1 for none.
  int WindowAt(int x, int y) const;
  void ResetVault();
  void InvalidateRect(const KrBounds& rect, int window = 0);
  // Areas invalidated between these two (a tree recompute, a frame's actor
  // updates) are gathered first: when so many change that painting the
  // window whole is cheaper, the window is queued once instead of merging
  // every area into the redraw list. Batches nest; the outermost end queues.
  void BeginDirtyBatch();
  void EndDirtyBatch();
  // Makes the next recompute walk redraw everything under the default parent.
  void InvalidateTree();
  // A one-line description of the engine and the screen.
  void Describe(tvkString& out) const;

  KrNodeTree* Tree() const { return tree; }
  KrResourceVault* Vault() const { return vault; }
  KrDrawTarget* DrawTarget() { return &drawTarget; }
  SDL_Surface* Screen() const { return screen; }
  const KrBounds& ScreenBounds() const { return screenRect; }
  const KrBounds& WindowBounds(int window) const {
    return windowRects[ClampWindow(window)];
  }
  int WindowCount() const { return windowCount; }
  KrRedrawList& RedrawList(int window) {
    return redrawLists[ClampWindow(window)];
  }
  bool FillEnabled(int window) const {
    return fillFlags[ClampWindow(window)] != 0;
  }
  const KrColor& FillColor(int window) const {
    return fillColors[ClampWindow(window)];
  }
  const KrColor& BackgroundColor() const { return backgroundColor; }

  // The process-wide engine object (null when there is none).
  static KrStage* Engine();
  static void SetEngine(KrStage* stage);

 private:
  friend class KrNodeTree;  // registers itself as the stage's tree

  // Storage exists for one window only: every index selects window 0.
  static int ClampWindow(int) { return 0; }
  void StartEmpty();
  void MakeVault();
  void DeleteVault();
  void FillRect(const KrBounds& r, const KrColor& colour);
  void DrawSoftware(GlGrowArray<KrBounds>* shown);
  // Fills and paints one rectangle of a window.
  void PaintRect(int window, const KrBounds& rect);
  // The window's rectangle (within its redraw list's clip).
  KrBounds WholeWindowRect(int window) const;
  // Whether painting the window whole costs less than painting its dirty
  // rectangles one by one (same pixels either way).
  bool PaintsWholeWindow(int window) const;
  void DrawOpenGL();

  SDL_Surface* screen;
  int windowCount;
  KrRedrawList redrawLists[kMaxWindows];
  KrBounds windowRects[kMaxWindows];
  KrBounds screenRect;
  KrNodeTree* tree;
  KrResourceVault* vault;
  KrDrawTarget drawTarget;
  uint8_t fillFlags[kMaxWindows];
  KrColor fillColors[kMaxWindows];
  KrColor backgroundColor;
  uint8_t fullRedraw;
  int batching = 0;
  uint8_t batchWhole = 0;
  int64_t batchArea = 0;
  GlGrowArray<KrBounds> batchRects;
};

#endif
