// ActivationEventsCanvas: a screen-sized canvas actor, owned by the Axis,
// that holds the links between the senders and receivers of Activation
// Event actions and gives a tool tip for the link under the mouse. Only the
// authoring tool adds links; in the player the list stays empty, the
// canvas never takes the mouse, and clearing a game empties the list.
#ifndef TVK_ACTORS_ACTIVATIONEVENTSCANVAS_H
#define TVK_ACTORS_ACTIVATIONEVENTSCANVAS_H

#include "actors/Actor.h"
#include "actors/stLine.h"
#include "sprite/KrColor.h"

class ActivationEventsCanvas : public Actor {
 public:
  // "tvkActivationEventsCanvas", kind 2, at the screen centre, depth
  // 60500, invisible, bounds the whole screen; its hit test asks
  // ContainsPoint, which never hits.
  ActivationEventsCanvas();
  ~ActivationEventsCanvas() override;

  // The live canvas, or null.
  static ActivationEventsCanvas* Instance();

  // Empties the line list and the set of linked names.
  static void ClearLines();
  // Whether the canvas is shown (with all its parents) and the name is
  // linked by some line.
  static bool ShowsActor(const tvkString& name);
  static int LineCount();

  // Outside play, while no link is dragged, forgets the hovered link;
  // never a hit.
  bool ContainsPoint(int x, int y) override;
  bool OnMouseButtonDown(int x, int y, int button) override { return false; }
  void NoOperation() override {}
  stCursor* GetCursor() override { return 0; }
  // "Send Activation Event: ..." for the hovered link, else null.
  const char* GetToolTip() override;

  void SetHoveredAction(stAction* hovered) { hoveredAction = hovered; }

 private:
  KrColor lineColour;
  KrColor highlightColour;
  stAction* hoveredAction;
  tvkString toolTip;
};

#endif
