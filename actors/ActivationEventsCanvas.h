// ActivationEventsCanvas: a screen-sized canvas actor, owned by the Axis,
// that holds the links between the senders and receivers of Activation
// Event actions and gives a tool tip for the link under the mouse. Only the
// authoring tool adds links; in the player the list stays empty, the
// canvas never takes the mouse, and clearing a game empties the list.
#ifndef TVK_ACTORS_ACTIVATIONEVENTSCANVAS_H
#define TVK_ACTORS_ACTIVATIONEVENTSCANVAS_H

#include <vector>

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

  // Editing operations (the authoring tool's; the player never links).
  //
  // Links a sender (its clone name) to a receiver through an Activation
  // Event record. False, and nothing added, when the two names are linked
  // already or either name is empty.
  static bool AddLine(const tvkString& sender, const tvkString& receiver, stAction* action);
  // Unlinks the two names; a name leaves the set of linked names when no
  // other line holds it. False when they were not linked.
  static bool RemoveLine(const tvkString& sender, const tvkString& receiver);
  // Whether a chain of links leads from one name to another. A link sent to
  // a name reaches every actor of it, so a receiver "door" continues with
  // the links of the sender "door.2". A name reaches itself; an empty name
  // reaches nothing. route (may be null) gets the names of a shortest
  // chain, first to last.
  static bool FindPath(const tvkString& from, const tvkString& to, std::vector<tvkString>* route);
  // Shows or hides the links, alternately (shown at first).
  static void ToggleShow();
  static bool LinesShown();

  // Where a link is drawn: from the centre of the sender's screen bounds to
  // the centre of the receiver's (a name is the first actor of it, a clone
  // name that clone). False when either actor does not exist.
  struct LineEnds {
    int fromX, fromY, toX, toY;
  };
  static bool FindLineEnds(const tvkString& sender, const tvkString& receiver, LineEnds* out);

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
