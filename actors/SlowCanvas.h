// SlowCanvas: the visual of actors that show no picture (editing canvases,
// the view, rectangle actors and load regions). It draws nothing in the
// player; it gives its actor a size, screen bounds and a hit test that can
// be limited to the rectangle's edges.
//
// An editing canvas may keep a background picture in the display's format
// (an authoring aid: the player never sets one and nothing draws it).
#ifndef TVK_ACTORS_SLOWCANVAS_H
#define TVK_ACTORS_SLOWCANVAS_H

#include <cstdint>

#include "sprite/KrImage.h"

class Actor;
struct SDL_Surface;

class SlowCanvas : public KrImage {
 public:
  // A width x height visual owned by owner (may be null). The screen size
  // is the engine screen's at construction (0 x 0 without an engine).
  SlowCanvas(Actor* owner, int width, int height);
  ~SlowCanvas() override;

  bool HitTest(int x, int y, int flags, GlGrowArray<KrImage*>* results,
               int window) override;
  void CalcComposite(int window) override;
  // Draws nothing.
  void Draw(KrDrawTarget* target, const KrBounds& clip, int window) override;
  // The bounds under the window's composite placement (no full-screen case).
  void ComputeBounds(KrBounds* out, int window) override;
  KrResource* GetResource() override { return 0; }
  // Placement and size; a dimension below its minimum keeps its size and
  // coordinate. The owner's block width and height follow.
  void Reshape(int x, int y, int width, int height) override;
  void Resize(int width, int height) override;
  void SetScreenSize(int width, int height);
  // Replaces the background with the image file's picture (from disk, else
  // from the game data) converted to the display's format. The old one is
  // freed first; false, with no background, when the image cannot be read
  // or converted (logged).
  bool SetBackground(const char* imageFile);
  SDL_Surface* Background() const { return background; }

  int Width() const { return width; }
  int Height() const { return height; }
  void SetFilled(bool on) { filled = on ? 1 : 0; }
  void SetAskOwner(bool on) { askOwner = on ? 1 : 0; }
  void SetFullScreen(bool on) { fullScreen = on ? 1 : 0; }
  void SetEdgeTolerance(int pixels) { edgeTolerance = pixels; }
  void SetMinimumSize(int w, int h) { minimumWidth = w; minimumHeight = h; }
  bool IsFilled() const { return filled != 0; }
  int EdgeTolerance() const { return edgeTolerance; }
  Actor* Owner() const { return static_cast<Actor*>(userData); }

 private:
  bool HitsEdge(int x, int y, const KrBounds& b) const;
  void CopySizeToOwner();

  int32_t width;
  int32_t height;
  int32_t screenWidth;
  int32_t screenHeight;
  SDL_Surface* background;
  uint8_t fullScreen;
  uint8_t filled;
  uint8_t askOwner;
  int32_t edgeTolerance;
  int32_t minimumWidth;
  int32_t minimumHeight;
};

#endif
