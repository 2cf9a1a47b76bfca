// ActivationEventsCanvas: the links of Activation Event actions.
#include "actors/ActivationEventsCanvas.h"

#include <cctype>
#include <deque>
#include <map>
#include <string>

#include "actors/ActorNameRegistry.h"
#include "actors/ActorServices.h"
#include "actors/Axis.h"
#include "actors/SlowCanvas.h"
#include "actors/stAction.h"
#include "foundation/GlMap.h"
#include "foundation/GlSList.h"
#include "foundation/GlStringHash.h"
#include "sprite/KrImage.h"

namespace {

// The canvas last constructed; the static queries act as if no canvas exists while it is null, and
// the destructor clears it only when it still points at that object.
ActivationEventsCanvas* theCanvas = 0;

// The links and the linked-name set are function statics, shared by every canvas and kept while no
// canvas exists.
GlSList<stLine>& Lines() {
  static GlSList<stLine> lines;
  return lines;
}

// Every name that is the sender or receiver of some link; only presence is tested here. AddLine
// adds to it and RemoveLine rebuilds it.
GlMap<tvkString, unsigned char, GlStringHash>& LinkedNames() {
  static GlMap<tvkString, unsigned char, GlStringHash> names(64, 60);
  return names;
}

// Starts true, so links show until ToggleShow first flips it.
bool& LinesShownFlag() {
  static bool shown = true;
  return shown;
}

// A name shared by several links gets a single entry.
void AddLinkedName(const tvkString& name) {
  if (!LinkedNames().Find(name)) LinkedNames().Add(name, 1);
}

// Rebuilt from all remaining links after a removal, because a removed link's names may still
// belong to other links.
void RebuildLinkedNames() {
  LinkedNames().Clear();
  GlSListIterator<stLine> it(Lines());
  for (it.Begin(); !it.Done(); it.Next()) {
    AddLinkedName(it.Current().sender);
    AddLinkedName(it.Current().receiver);
  }
}

// The links are drawn over the Axis: it is redrawn when they change.
void RedrawLinks() {
  if (Axis* axis = Axis::Instance()) axis->GetImage()->MarkChanged();
}

std::string TextOf(const tvkString& name) { return tvkString(name).GetCharBuf(); }

// Whether a link sent to `name` reaches the actor called `actorName`: the
// same name, or a clone of it ("name.index").
bool Covers(const std::string& name, const std::string& actorName) {
  // For example, with name "Ball": "Ball" and "Ball.12" are covered; "Ball.", "Ball.x" and
  // "Balloon" are not.
  if (actorName == name) return true;
  if (actorName.size() <= name.size() + 1 || actorName.compare(0, name.size(), name) != 0 ||
      actorName[name.size()] != '.')
    return false;
  for (size_t i = name.size() + 1; i < actorName.size(); ++i)
    if (!isdigit(static_cast<unsigned char>(actorName[i]))) return false;
  return true;
}

// The actor a link end names: a clone name gives that clone, a plain name
// the first actor of it.
Actor* FindLinkedActor(const tvkString& name) {
  // A name with actors filed under it gives the list's front; otherwise "Ball.2" is split at its
  // last dot, the actors of "Ball" are searched for the clone name "Ball.2", and a name starting
  // with a dot gives null.
  if (GlSList<Actor*>* list = ActorsByName().Find(name)) {
    if (!list->Empty()) return list->Front();
  }
  const std::string text = TextOf(name);
  size_t dot = text.rfind('.');
  if (dot == std::string::npos || dot == 0) return nullptr;
  GlSList<Actor*>* list = ActorsByName().Find(text.substr(0, dot).c_str());
  GlSListIterator<Actor*> it(list);
  for (it.Begin(); !it.Done(); it.Next())
    if (it.Current()->GetCloneName() == name) return it.Current();
  return nullptr;
}

void CentreOf(const Actor* actor, int* x, int* y) {
  // For example, xmin 10 and xmax 31 give 20, the half truncated toward zero.
  KrBounds bounds = actor->GetBounds(0);
  // Halves of the sums, computed wide: bounds may lie far off screen.
  *x = int((int64_t(bounds.xmin) + bounds.xmax) / 2);
  *y = int((int64_t(bounds.ymin) + bounds.ymax) / 2);
}

}  // namespace

// Becomes the canvas the statics use, and shapes its slow canvas centred on the screen's middle
// with a 1000 by 1000 size, full screen, unfilled and hit-testable.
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

// Drops every link and linked name; nothing is redrawn here.
void ActivationEventsCanvas::ClearLines() {
  Lines().Clear();
  LinkedNames().Clear();
}

// A name counts as shown only while a canvas exists, is visible with its parents and the name ends
// some link.
bool ActivationEventsCanvas::ShowsActor(const tvkString& name) {
  if (!theCanvas || !theCanvas->GetImage()->IsVisibleWithParents(0, false)) return false;
  return LinkedNames().Find(name) != 0;
}

int ActivationEventsCanvas::LineCount() { return Lines().Count(); }

// Empty names are refused, and so is a link equal by stLine's == to one already listed; answers
// whether the link was added.
bool ActivationEventsCanvas::AddLine(const tvkString& sender, const tvkString& receiver,
                                     stAction* action) {
  if (sender.length == 0 || receiver.length == 0) return false;
  stLine line;
  line.sender = sender;
  line.receiver = receiver;
  line.action = action;
  GlSListIterator<stLine> it(Lines());
  for (it.Begin(); !it.Done(); it.Next())
    if (it.Current() == line) return false;
  Lines().PushBack(line);
  AddLinkedName(sender);
  AddLinkedName(receiver);
  RedrawLinks();
  return true;
}

// The probe carries only sender and receiver; Remove matches it by stLine's ==, and nothing is
// rebuilt or redrawn when no link matched.
bool ActivationEventsCanvas::RemoveLine(const tvkString& sender, const tvkString& receiver) {
  stLine line;
  line.sender = sender;
  line.receiver = receiver;
  if (!Lines().Remove(line)) return false;
  RebuildLinkedNames();
  RedrawLinks();
  return true;
}

// Breadth first over the links, so the route found is a shortest one.
bool ActivationEventsCanvas::FindPath(const tvkString& from, const tvkString& to,
                                      std::vector<tvkString>* route) {
  // The route is cleared even when no path is found.
  if (route) route->clear();
  // No link has an empty name (which also marks the route's start below).
  if (from.length == 0 || to.length == 0) return false;
  const std::string start = TextOf(from), goal = TextOf(to);
  std::map<std::string, std::string> cameFrom;
  std::deque<std::string> waiting;
  // For example, with links A to B and B.1 to C, a search from A to C queues B, then B covers the
  // sender B.1, so C is queued and reached: route A, B, C.
  cameFrom[start] = std::string();
  waiting.push_back(start);
  while (!waiting.empty()) {
    std::string name = waiting.front();
    waiting.pop_front();
    // The goal is reached when the current name covers it, so a search for "Ball.2" ends at a link
    // sent to "Ball".
    if (Covers(name, goal)) {
      if (route) {
        std::vector<std::string> backwards;
        for (std::string at = name; !at.empty(); at = cameFrom[at]) backwards.push_back(at);
        for (auto it = backwards.rbegin(); it != backwards.rend(); ++it)
          route->push_back(tvkString(it->c_str()));
      }
      return true;
    }
    GlSListIterator<stLine> it(Lines());
    for (it.Begin(); !it.Done(); it.Next()) {
      if (!Covers(name, TextOf(it.Current().sender))) continue;
      std::string next = TextOf(it.Current().receiver);
      // Each name is queued at most once, which keeps a cycle of links from looping forever.
      if (cameFrom.count(next)) continue;
      cameFrom[next] = name;
      waiting.push_back(next);
    }
  }
  return false;
}

// The shared flag flips even without a canvas; the canvas's visibility follows it and the Axis is
// redrawn either way.
void ActivationEventsCanvas::ToggleShow() {
  bool& shown = LinesShownFlag();
  shown = !shown;
  if (theCanvas) theCanvas->GetImage()->SetVisible(shown ? 1 : 0, -1);
  RedrawLinks();
}

bool ActivationEventsCanvas::LinesShown() { return LinesShownFlag(); }

// Both ends must resolve to actors and out must be given; out is written only when true is
// returned.
bool ActivationEventsCanvas::FindLineEnds(const tvkString& sender, const tvkString& receiver,
                                          LineEnds* out) {
  Actor* from = FindLinkedActor(sender);
  Actor* to = FindLinkedActor(receiver);
  if (!from || !to || !out) return false;
  CentreOf(from, &out->fromX, &out->fromY);
  CentreOf(to, &out->toX, &out->toY);
  return true;
}

// Never claims the point; while ActorServices::InGame() is false it also clears hoveredAction, so
// GetToolTip then answers null.
bool ActivationEventsCanvas::ContainsPoint(int, int) {
  // No link is ever dragged in the player.
  if (!ActorServices::InGame()) hoveredAction = 0;
  return false;
}

// The returned text lives in the toolTip member, which the next call rebuilds; "From" shows the
// hovered action's frameAnimation field and "To" its target.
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
