// KrWidgetStyle: the colours, tint and font a widget is made with, copied
// into the widget. Also the shades derived from a colour for the widgets'
// bevelled frames: a light one (60 added over a 195/256 scale) and a dark one
// (the scale alone), alpha kept.
#ifndef TVK_SPRITE_KRWIDGETSTYLE_H
#define TVK_SPRITE_KRWIDGETSTYLE_H

#include "sprite/KrColor.h"
#include "sprite/KrTint.h"

class KrFontResource;

struct KrWidgetStyle {
  // Grey 170 base, opaque white highlight, identity tint; the font is not
  // owned and may be null.
  explicit KrWidgetStyle(KrFontResource* font = 0);

  KrColor baseColor;
  KrColor highlightColor;
  KrTint tint;
  KrFontResource* font;
};

// Each of blue, green and red becomes 60 + (195 * x >> 8); alpha kept.
KrColor KrLighterColor(const KrColor& c);
// Each of blue, green and red becomes 195 * x >> 8; alpha kept.
KrColor KrDarkerColor(const KrColor& c);
// An identity tint lightened, resp. darkened, by 60.
KrTint KrLighteningTint();
KrTint KrDarkeningTint();
// The style's tint, and the style's tint followed by a darkening by 60.
KrTint KrStyleTint(const KrWidgetStyle& s);
KrTint KrDarkerStyleTint(const KrWidgetStyle& s);

#endif
