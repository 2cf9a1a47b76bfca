/*
 * Implements the image that draws nothing: every override has an empty body, its bounds are fixed
 * and it owns no resource.
 */
#include "sprite/KrNullImage.h"

KrNullImage::KrNullImage() {}

KrNullImage::~KrNullImage() {}

void KrNullImage::CalcComposite(int window) {}

void KrNullImage::Draw(KrDrawTarget* target, const KrBounds& clip,
                       int window) {}

void KrNullImage::ComputeBounds(KrBounds* out, int window) {
  *out = KrBounds(-1, -1, 0, 0);
}

KrResource* KrNullImage::GetResource() { return 0; }
