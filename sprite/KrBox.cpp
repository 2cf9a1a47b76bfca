// KrBox: box image nodes.
#include "sprite/KrBox.h"

#include "sprite/KrBoxResource.h"

namespace {
const char* const kCreatedName = "created";
const char* const kReplacedName = "created by setsize";
}  // namespace

// Borrowed resource: ownsResource stays 0, so neither the destructor nor Replace deletes it; its
// owner must outlive this box.
KrBox::KrBox(KrBoxResource* boxResource) : resource(boxResource), ownsResource(0) {}

KrBox::KrBox(int width, int height, KrColor colour, int boxKind)
    : resource(new KrBoxResource(tvkString(kCreatedName), width, height, &colour, 1, boxKind)),
      ownsResource(1) {}

KrBox::~KrBox() {
  if (ownsResource) delete resource;
}

KrImNode* KrBox::Clone() {
  // A clone of an empty box is another empty box. Otherwise only Colour(0) is copied, so a
  // four-colour box made by SetSize or SetBoxKind clones as one colour in all four slots.
  if (!resource) return new KrBox(static_cast<KrBoxResource*>(0));
  return new KrBox(resource->Width(), resource->Height(), resource->Colour(0),
                   resource->BoxKindValue());
}

KrResource* KrBox::GetResource() { return resource; }

void KrBox::ComputeBounds(KrBounds* out, int) {
  *out = resource ? resource->CalcBounds(composite[0]) : KrBounds();
}

// The base call must run first because ComputeBounds reads composite[0]; StoreBounds then records
// the bounds that Draw and HitTest test against.
void KrBox::CalcComposite(int window) {
  KrImNode::CalcComposite(window);
  KrBounds now;
  ComputeBounds(&now, window);
  StoreBounds(now);
}

void KrBox::Draw(KrDrawTarget* target, const KrBounds& clip, int) {
  // bounds[0] is only as fresh as the last CalcComposite, so a box moved since then is clipped
  // against its old rectangle.
  if (!resource || !bounds[0].Intersects(clip)) return;
  resource->Draw(target, composite[0], compositeTint[0], clip, walkStamp);
}

bool KrBox::HitTest(int x, int y, int flags, GlGrowArray<KrImage*>* results, int window) {
  if (!resource || !IsVisibleWithParents(window, false) || compositeTint[0].Alpha() == 0 ||
      !bounds[0].ContainsPoint(x, y)) {
    return false;
  }
  FixedPoint local[2];
  ScreenToLocal(x, y, local, window);
  // The resource tests local pixels, so the screen point goes back through the node's placement
  // and is rounded; flags bit 0 makes an outline box hit across its whole area.
  if (!resource->HitTest(local[0].ToIntRounded(), local[1].ToIntRounded(), flags)) return false;
  if (results) results->PushBack(this);
  return true;
}

void KrBox::Replace(KrBoxResource* fresh) {
  // The new resource is owned even when the old one was borrowed, and marking the content changed
  // gets the new look redrawn.
  if (ownsResource) delete resource;
  resource = fresh;
  ownsResource = 1;
  MarkContentChanged();
}

void KrBox::SetBoxColour(KrColor colour) {
  if (!resource) return;
  // Passing one colour fills all four pattern slots with it.
  Replace(new KrBoxResource(tvkString(kReplacedName), resource->Width(), resource->Height(),
                            &colour, 1, resource->BoxKindValue()));
}

void KrBox::SetSize(int width, int height) {
  if (!resource) return;
  KrColor colours[4];
  // All four colours are copied so the pattern survives the resize; Colour masks its index with 3.
  for (int i = 0; i < 4; ++i) colours[i] = resource->Colour(i);
  Replace(new KrBoxResource(tvkString(kReplacedName), width, height, colours, 4,
                            resource->BoxKindValue()));
}

void KrBox::SetBoxKind(int boxKind) {
  if (!resource) return;
  KrColor colours[4];
  for (int i = 0; i < 4; ++i) colours[i] = resource->Colour(i);
  Replace(new KrBoxResource(tvkString(kReplacedName), resource->Width(), resource->Height(),
                            colours, 4, boxKind));
}
