/*
 * Sets a style's default colours and builds the bevel shades from two tints of step 60, applied to
 * a copied colour or composed with a style's tint.
 */
#include "sprite/KrWidgetStyle.h"

namespace {

// How much the bevel shades move a colour away from the base.
const int kShadeStep = 60;

}  // namespace

KrWidgetStyle::KrWidgetStyle(KrFontResource* styleFont) : font(styleFont) {
  baseColor.Set(170, 170, 170, 255);
  highlightColor.Set(255, 255, 255, 255);
}

KrTint KrLighteningTint() {
  KrTint t;
  t.Lighten(kShadeStep);
  return t;
}

KrTint KrDarkeningTint() {
  KrTint t;
  t.Darken(kShadeStep);
  return t;
}

// Example: a channel of 100 becomes 60 + (195 * 100 >> 8) = 60 + 76 = 136.
KrColor KrLighterColor(const KrColor& c) {
  KrColor out = c;
  KrLighteningTint().Apply(&out);
  return out;
}

KrColor KrDarkerColor(const KrColor& c) {
  KrColor out = c;
  KrDarkeningTint().Apply(&out);
  return out;
}

KrTint KrStyleTint(const KrWidgetStyle& s) { return s.tint; }

KrTint KrDarkerStyleTint(const KrWidgetStyle& s) {
  KrTint t = s.tint;
  // The darkening is passed as the parent, so Compose applies it first and the style's own tint
  // after it.
  t.Compose(KrDarkeningTint());
  return t;
}
