// ActivationEventsCanvas: the links of Activation Event actions.
#include "actors/ActivationEventsCanvas.h"

#include "actors/ActorServices.h"
#include "actors/SlowCanvas.h"
#include "actors/stAction.h"
#include "foundation/GlMap.h"
#include "foundation/GlSList.h"
#include "foundation/GlStringHash.h"

namespace {

ActivationEventsCanvas* theCanvas = 0;

GlSList<stLine>& Lines() {
  static GlSList<stLine> lines;
  return lines;
}

GlMap<tvkString, unsigned char, GlStringHash>& LinkedNames() {
  static GlMap<tvkString, unsigned char, GlStringHash> names(64, 60);
  return names;
}

}  // namespace

ActivationEventsCanvas::ActivationEventsCanvas()
    : Actor(tvkString("tvkActivationEventsCanvas"), 0, kActorEditorCanvas, 1000, 1000, false, 0,
            false, -1),
      hoveredAction(0) {
  lineColour.Set(0, 255, 0, 255);
  highlightColour.Set(255, 60, 32, 255);  // blue 32, green 60, red 255
  theCanvas = this;
  if (SlowCanvas* visual = GetSlowCanvas()) {
    visual->Reshape(ActorServices::ScreenWidth() / 2, ActorServices::ScreenHeight() / 2, 1000,
                    1000);
    visual->SetDepth(kRectangleDepth);
    visual->SetFullScreen(true);
    visual->SetAskOwner(true);
    visual->SetHitTestable(true);
    visual->SetFilled(false);
  }
  SetTransparency(0);
}

ActivationEventsCanvas::~ActivationEventsCanvas() {
  if (theCanvas == this) theCanvas = 0;
}

ActivationEventsCanvas* ActivationEventsCanvas::Instance() { return theCanvas; }

void ActivationEventsCanvas::ClearLines() {
  Lines().Clear();
  LinkedNames().Clear();
}

bool ActivationEventsCanvas::ShowsActor(const tvkString& name) {
  if (!theCanvas || !theCanvas->GetImage()->IsVisibleWithParents(0, false)) return false;
  return LinkedNames().Find(name) != 0;
}

int ActivationEventsCanvas::LineCount() { return Lines().Count(); }

bool ActivationEventsCanvas::ContainsPoint(int, int) {
  // No link is ever dragged in the player.
  if (!ActorServices::InGame()) hoveredAction = 0;
  return false;
}

const char* ActivationEventsCanvas::GetToolTip() {
  if (!hoveredAction) return 0;
  toolTip = tvkString("Send Activation Event: \n");
  toolTip.Append("From: ");
  toolTip.Append(hoveredAction->frameAnimation);
  toolTip.Append('\n');
  toolTip.Append("  To: ");
  toolTip.Append(hoveredAction->target);
  toolTip.Append('\n');
  toolTip.Append("  On: ");
  toolTip += GetEventDescription(hoveredAction, false, false, false);
  return toolTip.GetCharBuf();
}
