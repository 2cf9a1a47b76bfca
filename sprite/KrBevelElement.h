// KrBevelElement: a one-pixel bevelled frame of four boxes, two in a light
// and two in a dark shade of a base colour. Drawn in (sunken), the dark
// edges are the top and the left; drawn out (raised), the bottom and the
// right.
//
// The element owns its four box resources; the box nodes belong to the image
// tree and must be gone before the element is deleted.
#ifndef TVK_SPRITE_KRBEVELELEMENT_H
#define TVK_SPRITE_KRBEVELELEMENT_H

#include "sprite/KrColor.h"

class KrBox;
class KrBoxResource;
class KrImNode;
class KrStage;

class KrBevelElement {
 public:
  // Makes the four resources (named "KrBevelElement"); no nodes yet.
  KrBevelElement(int width, int height, const KrColor* base, void* userData);
  ~KrBevelElement();

  KrBevelElement(const KrBevelElement&) = delete;
  KrBevelElement& operator=(const KrBevelElement&) = delete;

  // Makes the four box nodes under parent in stage's tree.
  void AddToTree(KrStage* stage, KrImNode* parent);
  void DrawIn();
  void DrawOut();

  int Width() const { return width; }
  int Height() const { return height; }
  KrBox* VerticalDarkBox() const { return verticalDarkBox; }
  KrBox* VerticalLightBox() const { return verticalLightBox; }
  KrBox* HorizontalDarkBox() const { return horizontalDarkBox; }
  KrBox* HorizontalLightBox() const { return horizontalLightBox; }

 private:
  static void Place(KrBox* box, int x, int y);

  int width;
  int height;
  KrBoxResource* verticalDark;
  KrBoxResource* verticalLight;
  KrBoxResource* horizontalDark;
  KrBoxResource* horizontalLight;
  KrBox* verticalDarkBox;
  KrBox* verticalLightBox;
  KrBox* horizontalDarkBox;
  KrBox* horizontalLightBox;
  void* userData;
};

#endif
