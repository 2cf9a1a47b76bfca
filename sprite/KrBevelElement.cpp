/*
 * Builds a one-pixel bevel from four filled box resources, two lines across and two down, each in
 * a darker or lighter shade of one base colour. The constructor makes the resources, and AddToTree
 * makes one node per resource under a parent. DrawIn or DrawOut then move those nodes so that the
 * dark lines land on one pair of edges and the light lines on the other. DrawIn and DrawOut do
 * nothing until AddToTree has run, because Place skips null boxes.
 */
#include "sprite/KrBevelElement.h"

#include "foundation/FixedPoint.h"
#include "sprite/KrBox.h"
#include "sprite/KrBoxResource.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"
#include "sprite/KrWidgetStyle.h"

namespace {

const char kResourceName[] = "KrBevelElement";

KrBoxResource* FilledBox(int width, int height, const KrColor& colour) {
  return new KrBoxResource(tvkString(kResourceName), width, height, &colour, 1,
                           KrBoxResource::kFilled);
}

}  // namespace

KrBevelElement::KrBevelElement(int w, int h, const KrColor* base, void* data)
    : width(w),
      height(h),
      verticalDark(0),
      verticalLight(0),
      horizontalDark(0),
      horizontalLight(0),
      verticalDarkBox(0),
      verticalLightBox(0),
      horizontalDarkBox(0),
      horizontalLightBox(0),
      userData(data) {
  KrColor grey;
  // The base colour used when the caller passes none.
  grey.Set(170, 170, 170, 255);
  const KrColor& b = base ? *base : grey;
  const KrColor dark = KrDarkerColor(b);
  const KrColor light = KrLighterColor(b);
  horizontalDark = FilledBox(width, 1, dark);
  horizontalLight = FilledBox(width, 1, light);
  verticalDark = FilledBox(1, height, dark);
  verticalLight = FilledBox(1, height, light);
}

KrBevelElement::~KrBevelElement() {
  // Only the resources are deleted here; the box nodes stay with the tree.
  delete horizontalDark;
  delete horizontalLight;
  delete verticalDark;
  delete verticalLight;
}

void KrBevelElement::AddToTree(KrStage* stage, KrImNode* parent) {
  // A second call is ignored, because the first box already exists.
  if (!stage || !stage->Tree() || horizontalDarkBox) return;
  KrNodeTree* tree = stage->Tree();
  horizontalDarkBox = new KrBox(horizontalDark);
  tree->Insert(parent, horizontalDarkBox);
  horizontalLightBox = new KrBox(horizontalLight);
  tree->Insert(parent, horizontalLightBox);
  verticalDarkBox = new KrBox(verticalDark);
  tree->Insert(parent, verticalDarkBox);
  verticalLightBox = new KrBox(verticalLight);
  tree->Insert(parent, verticalLightBox);
  horizontalDarkBox->SetUserData(userData);
  horizontalLightBox->SetUserData(userData);
  verticalDarkBox->SetUserData(userData);
  verticalLightBox->SetUserData(userData);
}

void KrBevelElement::Place(KrBox* box, int x, int y) {
  if (box) box->SetPosition(FixedPoint(x), FixedPoint(y));
}

void KrBevelElement::DrawIn() {
  Place(horizontalDarkBox, 0, 0);
  // For a 50 x 20 element, the light lines sit at y = 19 and, with the vertical one below, at x =
  // 49: the far edges.
  Place(horizontalLightBox, 0, height - 1);
  Place(verticalDarkBox, 0, 0);
  Place(verticalLightBox, width - 1, 0);
}

void KrBevelElement::DrawOut() {
  Place(horizontalDarkBox, 0, height - 1);
  Place(horizontalLightBox, 0, 0);
  Place(verticalDarkBox, width - 1, 0);
  Place(verticalLightBox, 0, 0);
}
