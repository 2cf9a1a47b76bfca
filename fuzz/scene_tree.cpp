// Drives the image tree and the stage with operation sequences decoded from
// the input, and checks after each one what must always hold: child lists in
// ascending depth with consistent parents, id and name maps that point only
// at live nodes carrying that key, and an incremental redraw that leaves the
// same screen as a full redraw of the same tree.
#include <SDL/SDL.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"
#include "tests/sprite/SceneTestNodes.h"

namespace {

// Reads the operation stream in order and yields 0 once the input runs out, so a short input still
// decodes whole operations. Signed(range) folds a byte into [-range, range]: with range 3, byte 10
// gives 10 % 7 - 3 = 0.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool More() const { return pos < size; }
  int Byte() { return pos < size ? data[pos++] : 0; }
  int Signed(int range) { return Byte() % (2 * range + 1) - range; }
};

// The empty name is never probed in CheckMaps, but Rename can still hand it to a node.
const char* const kNames[] = {"a", "b", "c", "hero", ""};

void Fail(const char* what) {
  fprintf(stderr, "scene_tree invariant broken: %s\n", what);
  abort();
}

// Gathers the node and all of its descendants before a Destroy, so that live loses every node that
// goes with the subtree.
void CollectSubtree(KrImNode* node, std::vector<KrImNode*>* out) {
  out->push_back(node);
  for (KrImNode* c = node->FirstChild(); c; c = c->NextSibling())
    CollectSubtree(c, out);
}

// Starts from the lowest int so the first child always passes; equal depths are allowed, only a
// drop fails.
void CheckStructure(KrImNode* node) {
  int lastDepth = -2147483647 - 1;
  for (KrImNode* c = node->FirstChild(); c; c = c->NextSibling()) {
    if (c->Parent() != node) Fail("child with another parent");
    if (c->Depth() < lastDepth) Fail("child list out of depth order");
    lastDepth = c->Depth();
    CheckStructure(c);
  }
}

// Only ids 0 to 7 are probed, while ChangeId can give ids from -8 to 8.
void CheckMaps(KrNodeTree* tree, const std::vector<KrImNode*>& live) {
  for (int id = 0; id < 8; ++id) {
    KrImNode* n = tree->NodeById(id);
    if (!n) continue;
    if (std::find(live.begin(), live.end(), n) == live.end())
      Fail("id map points at a dead node");
    if (n->Id() != id) Fail("id map entry under a stale id");
  }
  for (const char* name : kNames) {
    if (!*name) continue;
    KrImNode* n = tree->NodeByName(tvkString(name));
    if (!n) continue;
    if (std::find(live.begin(), live.end(), n) == live.end())
      Fail("name map points at a dead node");
    if (!(n->Name() == name)) Fail("name map entry under a stale name");
  }
}

// The first Draw repaints only what was invalidated since the last one; then the whole screen is
// invalidated and repainted. Any difference means a change left the stale area unmarked.
void CheckRedraw(KrStage* stage, SDL_Surface* s) {
  stage->Draw();
  std::vector<uint32_t> incremental = Snapshot(s);
  stage->InvalidateRect(stage->ScreenBounds(), 0);
  stage->Draw();
  if (Snapshot(s) != incremental) Fail("incremental redraw differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // SDL is set up once per process; if SDL_Init fails, ready stays false and the next input tries
  // again.
  static bool ready = false;
  if (!ready) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 0;
    ready = true;
  }
  Input in{data, size};
  // The first byte picks 16 or 32 bits per pixel for a 48 by 32 surface.
  SDL_Surface* s = MakeSoftwareSurface(48, 32, in.Byte() & 1 ? 16 : 32);
  KrStage* stage = new KrStage(s);
  KrNodeTree* tree = stage->Tree();
  std::vector<KrImNode*> live;  // every node but the root and default parent

  // With allowDefault, one extra slot past live stands for the default parent: with 3 live nodes n
  // is 4, and byte 7 gives 7 % 4 = 3, the default parent. Returns null when there is nothing to
  // pick.
  auto pickNode = [&](bool allowDefault) -> KrImNode* {
    int n = int(live.size()) + (allowDefault ? 1 : 0);
    if (n == 0) return 0;
    int i = in.Byte() % n;
    return i < int(live.size()) ? live[i] : tree->DefaultParent();
  };

  int steps = 0;
  // At most 200 operations; each takes one selector byte plus its own operand bytes.
  while (in.More() && steps++ < 200) {
    // Cases 0 and 1 both insert, so insertion is twice as likely as any other operation.
    switch (in.Byte() % 12) {
      case 0:
      case 1: {
        KrImNode* parent = pickNode(true);
        KrImNode* node;
        if (in.Byte() & 1) {
          KrColor a = KrColor::Make(in.Byte(), in.Byte(), in.Byte());
          node = new TestBlock(1 + in.Byte() % 24, 1 + in.Byte() % 24, a,
                               KrColor::Make(255, 255, 255));
        } else {
          node = new KrImNode();
        }
        node->SetPosition(FixedPoint(in.Signed(40)), FixedPoint(in.Signed(30)));
        node->SetDepth(in.Signed(3));
        tree->Insert(parent, node);
        live.push_back(node);
        break;
      }
      case 2: {
        KrImNode* node = pickNode(false);
        if (!node) break;
        std::vector<KrImNode*> gone;
        CollectSubtree(node, &gone);
        // Destroy takes the whole subtree gathered just above.
        tree->Destroy(node);
        for (KrImNode* g : gone)
          live.erase(std::remove(live.begin(), live.end(), g), live.end());
        break;
      }
      case 3: {
        KrImNode* node = pickNode(false);
        if (node)
          node->SetPosition(FixedPoint::FromRaw(in.Signed(127) * 700),
                            FixedPoint::FromRaw(in.Signed(127) * 500));
        break;
      }
      case 4: {
        KrImNode* node = pickNode(false);
        if (node) node->SetDepth(in.Signed(3));
        break;
      }
      case 5: {
        KrImNode* node = pickNode(true);
        if (node) node->SetVisible(in.Byte() % 3);
        break;
      }
      case 6: {
        KrImNode* node = pickNode(false);
        if (!node) break;
        KrTint t;
        if (in.Byte() & 1)
          t.Set(in.Byte(), in.Byte() % 64, in.Byte(), in.Byte() % 64,
                in.Byte(), in.Byte() % 64, in.Byte());
        node->SetTint(t);
        break;
      }
      case 7: {
        KrImNode* node = pickNode(false);
        if (node)
          node->SetScale(FixedPoint::FromRaw(in.Byte() * 24),
                         FixedPoint::FromRaw(in.Byte() * 24));
        break;
      }
      case 8: {
        KrImNode* newParent = pickNode(true);
        KrImNode* node = pickNode(false);
        tree->MoveUnder(newParent, node);
        break;
      }
      case 9: {
        KrImNode* node = pickNode(false);
        if (!node) break;
        if (in.Byte() & 1)
          node->Rename(tvkString(kNames[in.Byte() % 5]));
        else
          node->ChangeId(in.Signed(8));
        break;
      }
      case 10: {
        GlGrowArray<KrImage*> hits;
        int window;
        // Bounds are brought up to date first, so every reported hit must contain the probed
        // point.
        tree->Recompute();
        int x = in.Signed(60), y = in.Signed(40);
        tree->HitTestPoint(x, y, in.Byte() & 4, &hits, &window);
        for (int i = 0; i < hits.Count(); ++i)
          if (!hits[i]->Bounds().ContainsPoint(x, y)) Fail("hit outside bounds");
        break;
      }
      case 11:
        CheckRedraw(stage, s);
        break;
    }
    // Every operation, including one that found no node, is followed by a full check of structure
    // and maps.
    CheckStructure(tree->Root());
    CheckMaps(tree, live);
  }
  // The redraw comparison runs once more at the end, even if no operation asked for it.
  CheckRedraw(stage, s);
  // The stage is deleted before the surface it draws on is freed.
  delete stage;
  SDL_FreeSurface(s);
  return 0;
}
