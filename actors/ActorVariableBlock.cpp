// Actor: filling the variable block before a script runs and applying what
// the script changed afterwards, found by comparing the current block with
// the previous one.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorServices.h"
#include "actors/Direction.h"
#include "actors/Path.h"
#include "actors/Text.h"
#include "foundation/Int32Range.h"
#include "sprite/KrImage.h"
#include "sprite/KrStage.h"

namespace {

const double kPi = 3.14159265358979323846;

// Whether two text fields differ (byte comparison up to the first zero).
bool TextsDiffer(const char* a, const char* b) {
  // Only the first kTextSize bytes are compared, so a field needs no terminator inside the block.
  return strncmp(a, b, stActorVars::kTextSize) != 0;
}

// At most kTextSize - 1 bytes are copied, strncpy zero-pads a shorter text, and the last byte is
// always zero.
void CopyText(char* field, const char* text) {
  strncpy(field, text, stActorVars::kTextSize - 1);
  field[stActorVars::kTextSize - 1] = 0;
}

// A double that converts to an unsigned int without undefined behaviour.
unsigned int ToUnsigned(double value) {
  // NaN, zero and negatives all give 0; the !(value > 0) form also catches NaN, which fails every
  // comparison.
  if (!(value > 0)) return 0;
  // Values at or above the unsigned maximum saturate, so 1e10 gives 4294967295.
  if (value >= 4294967295.0) return 4294967295u;
  return static_cast<unsigned int>(value);
}

int ToChannel(double value) {
  unsigned int u = ToUnsigned(value);
  // For example, 300.7 becomes 300 and then 255, and -5 becomes 0.
  return u > 255 ? 255 : int(u);
}

}  // namespace

// A zero velocity is derived from the move since the saved position and flagged, so
// ApplyVariableBlock can drop it again if the script leaves it alone. Angle and speed are filled
// only when the script uses them.
void Actor::FillVariableBlock(int usageFlags) {
  if (!vars || !previousVars) return;
  blockFilled = 1;
  // For example, x 110 with savedX 100 and xvelocity 0 gives xvelocity 10, marked derived.
  if (vars->xvelocity == 0 && savedValid) {
    vars->xvelocity = vars->x - savedX;
    xVelocityDerived = 1;
  } else {
    xVelocityDerived = 0;
  }
  if (vars->yvelocity == 0 && savedValid) {
    vars->yvelocity = vars->y - savedY;
    yVelocityDerived = 1;
  } else {
    yVelocityDerived = 0;
  }
  const KrPlacement& composite = GetImage()->CompositePlacement(0);
  vars->xscreen = composite.x.ToIntRounded();
  vars->yscreen = composite.y.ToIntRounded();
  vars->xprevious = savedX;
  vars->yprevious = savedY;
  if (usageFlags & (stActorVars::kUsesAngle | stActorVars::kUsesDirectionalVelocity)) {
    // A path gives the angle at the path position; otherwise the velocity's direction is used, and
    // a standing actor keeps storedAngle.
    if (xPath && yPath)
      vars->angle = xPath->GetAngle(ClampToInt32(vars->pathxpos));  // a script may set any double
    else if (vars->xvelocity != 0 || vars->yvelocity != 0)
      vars->angle = VectorDirection(vars->xvelocity, vars->yvelocity);
    else
      vars->angle = storedAngle;
    // For example, velocities 3 and 4 give a speed of 5.
    vars->directional_velocity =
        sqrt(vars->xvelocity * vars->xvelocity + vars->yvelocity * vars->yvelocity);
  }
  // The size is re-read only when the frame changed or a dimension is below 1, so a size the
  // script set otherwise stays.
  if ((usageFlags & stActorVars::kUsesSize) &&
      (vars->animpos != previousVars->animpos || vars->width < 1 || vars->height < 1)) {
    vars->width = GetWidth();
    vars->height = GetHeight();
  }
  CopyFillStateToPrevious();
  if (text) {
    // An input field is read back into both blocks, so the user's edit does not look like a script
    // change. Its leading number goes to textNumber, so "12abc" gives 12 and an empty text gives
    // 0.
    if (text->TakesInput()) {
      tvkString shown = text->GetString();
      const char* chars = shown.GetCharBuf();
      CopyText(vars->text, chars);
      CopyText(previousVars->text, chars);
      double number = chars[0] ? atof(vars->text) : 0.0;
      vars->textNumber = previousVars->textNumber = number;
    } else {
      // Otherwise the previous block takes the current text and number, so ApplyText sees only
      // what the script changes.
      previousVars->textNumber = vars->textNumber;
      memcpy(previousVars->text, vars->text, stActorVars::kTextSize);
    }
  }
}

// Compares the script's block with the previous one and applies each field that changed: velocity,
// position, colour, transparency, frame and text.
void Actor::ApplyVariableBlock(int usageFlags) {
  if (!vars || !previousVars) return;
  blockFilled = 0;
  // A velocity the fill derived from the last move is not kept unless the
  // script set it.
  if (xVelocityDerived && vars->xvelocity == previousVars->xvelocity) vars->xvelocity = 0;
  if (yVelocityDerived && vars->yvelocity == previousVars->yvelocity) vars->yvelocity = 0;
  // A changed speed or angle overrides both velocities. Angle 90 with speed 2 gives xvelocity near
  // 0 and yvelocity -2, since y grows downward.
  if ((usageFlags & (stActorVars::kUsesAngle | stActorVars::kUsesDirectionalVelocity)) &&
      (vars->directional_velocity != previousVars->directional_velocity ||
       vars->angle != previousVars->angle)) {
    double a = vars->angle * kPi / 180.0;
    vars->xvelocity = vars->directional_velocity * cos(a);
    vars->yvelocity = -vars->directional_velocity * sin(a);
  }
  ApplyPosition(*vars, *previousVars);
  // Each channel is clamped to 0..255, and all three are passed when any one of them changed.
  if (vars->r != previousVars->r || vars->g != previousVars->g || vars->b != previousVars->b)
    SetColor(ToChannel(vars->r), ToChannel(vars->g), ToChannel(vars->b));
  if (vars->transp != previousVars->transp) SetTransparency(vars->transp);
  if (vars->animpos != previousVars->animpos) SetAnimationFrame(ToUnsigned(vars->animpos));
  ApplyText(vars, previousVars);
}

// A changed x or y moves the image and writes the resulting screen position back. A changed screen
// position counts only when x and y are unchanged.
void Actor::ApplyPosition(const stActorVars& now, const stActorVars& before) {
  if (now.x != before.x || now.y != before.y) {
    KrImage* image = GetImage();
    // Where the actor stood must be drawn again, as for any other move: a
    // script's move would otherwise leave the old picture behind.
    if (KrStage* stage = ActorServices::Stage()) stage->InvalidateRect(image->Bounds(0), 0);
    image->SetPosition(FixedPoint::FromDouble(now.x), FixedPoint::FromDouble(now.y), -1);
    image->CalcComposite(0);
    vars->xscreen = image->CompositePlacement(0).x.ToDouble();
    vars->yscreen = image->CompositePlacement(0).y.ToDouble();
    movedFlag = 1;
  } else if (now.xscreen != before.xscreen || now.yscreen != before.yscreen) {
    // The view actor is not moved; its screen position is pinned to 0 in both blocks instead.
    if (this == ActorServices::ViewActor()) {
      vars->xscreen = vars->yscreen = 0;
      previousVars->xscreen = previousVars->yscreen = 0;
    } else {
      SetScreenPosition(now.xscreen, now.yscreen);
    }
  }
}

// A changed number wins over a changed text.
void Actor::ApplyText(stActorVars* now, const stActorVars* before) {
  if (!text) return;
  tvkString newText;
  bool fromNumber = false;
  if (now->textNumber != before->textNumber) {
    newText = tvkString(now->textNumber, textDigits);
    fromNumber = true;
  } else if (TextsDiffer(now->text, before->text)) {
    newText = tvkString(now->text, stActorVars::kTextSize - 1);
  } else {
    return;
  }
  // A visible actor gets the string at once. Otherwise textChangePending marks it for later, and a
  // string made from a number is copied into the text field so the block shows it.
  if (IsImageVisible()) {
    SetTextString(newText);
    return;
  }
  textChangePending = 1;
  if (fromNumber) CopyText(now->text, newText.GetCharBuf());
}

// SetBlockSize may adjust the size, so the effective size is read back. The function returns false
// as soon as a resize fails, and varsSize changes only when both blocks succeed.
bool Actor::ResizeVariableBlocks(int size) {
  stActorVars::SetBlockSize(size);
  size = stActorVars::BlockSize();
  script_addr_t current = stActorVars::Resize(varsAddress, varsSize, size);
  if (!current) return false;
  varsAddress = current;
  // The pointers are re-derived from the returned addresses, since a resize may give a new
  // address.
  vars = stActorVars::At(varsAddress);
  script_addr_t previous = stActorVars::Resize(previousVarsAddress, varsSize, size);
  if (!previous) return false;
  previousVarsAddress = previous;
  previousVars = stActorVars::At(previousVarsAddress);
  varsSize = size;
  return true;
}
