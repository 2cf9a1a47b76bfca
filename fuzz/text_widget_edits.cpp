// Drives text widgets through the input router with key, text, mouse and
// line-setting operations decoded from the input, and checks after every
// step that each widget's lines equal a plain model of the edits (typing,
// Backspace, Delete, Return, the closing-brace indent, lines set from
// outside), that the cursor stays on the text, and that every destroyed
// widget is gone from the router.
#include <SDL/SDL.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "sprite/KrInputRouter.h"
#include "sprite/KrNodeTree.h"
#include "sprite/KrStage.h"
#include "sprite/KrTextBox.h"
#include "sprite/KrTextWidget.h"
#include "sprite/KrWidgetHooks.h"
#include "tests/sprite/WidgetTestFont.h"

namespace {

using wtest::KeyDown;
using wtest::KeyUp;

typedef std::u16string Text;

const int kScreenWidth = 96;
const int kScreenHeight = 64;
const int kMaxWidgets = 3;

uint32_t ticks = 0;

void Fail(const char* what) {
  fprintf(stderr, "text_widget_edits: %s\n", what);
  abort();
}

std::string Narrow(const std::u16string& t) {
  std::string out;
  for (char16_t c : t) out += c < 128 ? char(c) : '?';
  return out;
}

// Set TVK_FUZZ_TRACE to see every step of a run (for reproducing a crash).
bool Tracing() {
  static const bool on = getenv("TVK_FUZZ_TRACE") != 0;
  return on;
}

// What the model knows of a widget: its lines and the box width that
// decides how many characters of a line show.
struct Model {
  std::vector<Text> lines;
  int boxWidth = 0;
  bool multiLine = false;
};

// Characters of text that fit boxWidth counted from the line start
// (break flag 0: only whole characters).
int Fitting(const Text& text, int boxWidth) {
  if (wtest::TextWidth(text) <= boxWidth) return int(text.size());
  int k = 0, width = 0;
  while (k < int(text.size()) && width <= boxWidth)
    width += wtest::Advance(text[k++]);
  return k > 0 ? k - 1 : 0;
}

void RemoveLine(Model* m, int line) {
  m->lines.erase(m->lines.begin() + line);
  m->lines.push_back(Text());
}

void Reindent(Model* m, int line, Text* cur) {
  size_t last = cur->find_last_not_of(u' ');
  cur->resize(last == Text::npos ? 0 : last + 1);
  size_t first = cur->find_first_not_of(u' ');
  if (first == Text::npos || (*cur)[first] != u'}') return;
  int depth = 0;
  for (int i = line - 1; i >= 0; --i)
    for (size_t k = 0; k < m->lines[i].size(); ++k) {
      char16_t c = m->lines[i][k];
      if (c == u'}') {
        ++depth;
      } else if (c == u'{' && depth > 0) {
        --depth;
      } else if (c == u'{') {
        *cur = Text(k, u' ') + cur->substr(first);
        return;
      }
    }
}

// The edit a key makes to the model of the widget it reaches, given the
// widget's cursor before the key.
void ApplyKey(Model* m, KrTextWidget* w, const SDL_Event& ev) {
  const int line = w->Line();
  if (line < 0 || line >= int(m->lines.size())) Fail("cursor line outside");
  Text& cur = m->lines[line];
  const int len = int(cur.size());
  const int hs = w->ScrollX();
  const int shown =
      std::min(Fitting(cur, m->boxWidth), std::max(0, len - hs));
  const int column = std::min(std::max(w->Column(), 0), shown);
  const int pos = hs + column;
  switch (ev.key.keysym.sym) {
    case SDLK_BACKSPACE:
      if (pos > 0 && pos - 1 < len) cur.erase(pos - 1, 1);
      if (m->lines[line].empty()) RemoveLine(m, line);
      return;
    case SDLK_DELETE:
      if (column < shown && pos < len) cur.erase(pos, 1);
      if (m->lines[line].empty()) RemoveLine(m, line);
      return;
    case SDLK_RETURN: {
      if (!m->multiLine) return;
      const int at = std::min(pos, len);
      Text right = cur.substr(at);
      cur.resize(at);
      m->lines.insert(m->lines.begin() + line + 1, right);
      // A Return on the last line adds the line it moves into as well.
      if (line + 1 == int(m->lines.size()) - 1) m->lines.push_back(Text());
      return;
    }
    case SDLK_LEFT: case SDLK_RIGHT: case SDLK_UP: case SDLK_DOWN:
    case SDLK_PAGEUP: case SDLK_PAGEDOWN: case SDLK_HOME: case SDLK_END:
      return;
    default:
      break;
  }
  const char16_t c = ev.key.keysym.unicode;
  if (c < 32) return;
  Text edited = cur;
  edited.insert(edited.begin() + std::min(pos, len), c);
  if (c == u'}') Reindent(m, line, &edited);
  m->lines[line] = edited;
}

struct Session {
  KrStage* stage;
  KrFontResource* font;
  // In creation order, so that a run picks the same widgets every time.
  std::vector<std::pair<KrTextWidget*, Model> > models;

  Model& ModelOf(KrTextWidget* w) {
    for (auto& entry : models)
      if (entry.first == w) return entry.second;
    Fail("widget without model");
    return models[0].second;
  }
  void Forget(KrTextWidget* w) {
    for (size_t i = 0; i < models.size(); ++i)
      if (models[i].first == w) {
        models.erase(models.begin() + i);
        return;
      }
  }
  std::vector<KrTextWidget*> destroyed;

  KrInputRouter* Router() { return KrInputRouter::Instance(); }

  void Make(fuzz::Reader& in) {
    if (int(models.size()) >= kMaxWidgets) return;
    const int width = 8 + int(in.take(1) % 56);
    const bool multi = in.take(1) & 1;
    const int height =
        multi ? 7 + int(in.take(1) % 28) : 7 + int(in.take(1) % 4);
    const bool border = in.take(1) & 1;
    KrColor base, highlight, plate;
    base.FromU32(0xFFAAAAAA);
    highlight.FromU32(0xFFFFFFFF);
    plate.FromU32(0x01000000);
    KrTextWidget* w =
        new KrTextWidget(font, width, height, 0, 0, multi, true, border, false,
                         in.take(1) & 1, base, highlight, plate,
                         KrWidgetStyle());
    w->SetPosition(FixedPoint(int(in.take(1) % kScreenWidth)),
                   FixedPoint(int(in.take(1) % kScreenHeight)));
    stage->Tree()->Insert(0, w);
    Model m;
    const int rows = multi ? height / wtest::kLineHeight : 1;
    m.lines.assign(rows > 1 ? rows + 1 : rows, Text());
    m.boxWidth = border ? width - 2 : width;
    m.multiLine = multi;
    models.push_back(std::make_pair(w, m));
  }

  KrTextWidget* Pick(uint32_t n) {
    if (models.empty()) return 0;
    auto it = models.begin();
    std::advance(it, n % models.size());
    return it->first;
  }

  // The widget the router will offer a key press to, or null.
  KrTextWidget* KeyTarget(const SDL_Event& ev) {
    KrInputRouter* r = Router();
    const int n = r->FocusList().Count();
    if (r->FocusIndex() < 0 || n == 0) return 0;
    const int sym = ev.key.keysym.sym;
    if (sym == SDLK_TAB && n > 1) return 0;
    KrWidget* w = r->FocusList()[std::min(r->FocusIndex(), n - 1)];
    // Swallowed by an accelerator of the focused widget (the Ctrl keys of a
    // widget without owner, until it leaves the router once); a focus index
    // left past the end of the list names no widget for accelerators, but
    // the key still reaches the last one.
    for (int i = 0; r->FocusIndex() < n && i < r->Accelerators().Count(); ++i) {
      const stAccelerator& a = r->Accelerators()[i];
      if (a.widget == w && a.key == sym &&
          (a.modifiers & uint32_t(ev.key.keysym.mod)) != 0)
        return 0;
    }
    for (auto& entry : models)
      if (entry.first == w) return entry.first;
    Fail("focus on a widget the session does not know");
    return 0;
  }

  void Key(const SDL_Event& ev) {
    KrTextWidget* target = KeyTarget(ev);
    if (Tracing()) {
      fprintf(stderr, "key %d mod %d unicode %d -> %p", ev.key.keysym.sym,
              ev.key.keysym.mod, ev.key.keysym.unicode, (void*)target);
      if (target)
        fprintf(stderr, " line %d col %d scroll %d", target->Line(),
                target->Column(), target->ScrollX());
      fprintf(stderr, "\n");
    }
    if (target && target->IsActive() && target->IsEditable())
      ApplyKey(&ModelOf(target), target, ev);
    Router()->HandleEvent(&ev, stage);
  }

  void Check() {
    for (KrTextWidget* gone : destroyed)
      if (Router()->Holds(gone)) Fail("destroyed widget still in the router");
    for (auto& entry : models) {
      KrTextWidget* w = entry.first;
      const Model& m = entry.second;
      if (w->GetLineCount() != int(m.lines.size())) Fail("line count");
      for (int i = 0; i < w->GetLineCount(); ++i) {
        const unsigned short* codes = w->TextBox()->GetLineText(i);
        Text got(reinterpret_cast<const char16_t*>(codes));
        if (got != m.lines[i]) {
          fprintf(stderr, "line %d: widget \"%s\", model \"%s\"\n", i,
                  Narrow(got).c_str(), Narrow(m.lines[i]).c_str());
          Fail("line text differs from the model");
        }
      }
      const int line = w->Line();
      if (line < 0 || line >= w->GetLineCount()) Fail("cursor line");
      // A read-only widget keeps its old column; it is clamped again before
      // any use.
      if (!w->IsEditable()) continue;
      const int len = int(m.lines[line].size());
      if (w->Column() < 0 || w->Column() > std::max(0, len - w->ScrollX()))
        Fail("cursor column past the line");
    }
  }
};

const int kKeys[] = {SDLK_BACKSPACE, SDLK_DELETE, SDLK_LEFT,   SDLK_RIGHT,
                     SDLK_UP,        SDLK_DOWN,   SDLK_PAGEUP, SDLK_PAGEDOWN,
                     SDLK_HOME,      SDLK_END,    SDLK_RETURN, SDLK_TAB,
                     SDLK_ESCAPE,    SDLK_F1,     SDLK_LSHIFT};
const char16_t kTyped[] = {u'A', u'B', u'C', u'{', u'}', u' ', u'x', 0x4e2d};
const int kMods[] = {0, KMOD_LSHIFT, KMOD_RSHIFT, KMOD_LCTRL};

Text RandomText(fuzz::Reader& in) {
  Text t;
  const int n = int(in.take(1) % 24);
  for (int i = 0; i < n; ++i) t.push_back(kTyped[in.take(1) % 8]);
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) abort();
  if (!SDL_SetVideoMode(kScreenWidth, kScreenHeight, 32, SDL_SWSURFACE))
    abort();
  KrWidgetHooks hooks = {};
  hooks.Ticks = [] { return ticks; };
  hooks.InGameMode = [] { return true; };
  SetWidgetHooks(hooks);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader in{data, size};
  Session s;
  s.stage = new KrStage(SDL_GetVideoSurface());
  s.font = wtest::LoadFont();
  if (!s.font) abort();
  ticks = 10000;
  s.Make(in);
  while (in.size > 0) {
    const int op = int(in.take(1) % 12);
    if (Tracing()) fprintf(stderr, "op %d\n", op);
    switch (op) {
      case 0:
      case 1:
        s.Key(KeyDown(kKeys[in.take(1) % 15], kMods[in.take(1) % 4]));
        break;
      case 2:
      case 3: {
        const char16_t c = kTyped[in.take(1) % 8];
        s.Key(KeyDown(c < 128 ? int(c) : 0, kMods[in.take(1) % 4], c));
        break;
      }
      case 4: {
        SDL_Event ev = wtest::Motion(int(in.take(1) % kScreenWidth),
                                     int(in.take(1) % kScreenHeight));
        s.Router()->HandleEvent(&ev, s.stage);
        break;
      }
      case 5: {
        ticks += in.take(1) * 8;
        SDL_Event ev = wtest::Button(in.take(1) & 1 ? 1 : 3, in.take(1) & 1,
                                     int(in.take(1) % kScreenWidth),
                                     int(in.take(1) % kScreenHeight));
        s.Router()->HandleEvent(&ev, s.stage);
        break;
      }
      case 6:
        if (KrTextWidget* w = s.Pick(in.take(1))) {
          const int i = int(in.take(1) % 8);
          Text t = RandomText(in);
          tvkString text(reinterpret_cast<const unsigned short*>(t.c_str()));
          Model& m = s.ModelOf(w);
          if (i >= int(m.lines.size())) m.lines.resize(i + 1);
          m.lines[i] = t;
          w->SetLine(text, i);
        }
        break;
      case 7:
        if (KrTextWidget* w = s.Pick(in.take(1))) {
          s.Forget(w);
          s.destroyed.push_back(w);
          s.stage->Tree()->Destroy(w);
        }
        break;
      case 8:
        s.Make(in);
        break;
      case 9:
        s.stage->Draw();
        break;
      case 10: {
        SDL_Event ev = KeyUp(kKeys[in.take(1) % 15], kMods[in.take(1) % 4]);
        s.Router()->HandleEvent(&ev, s.stage);
        break;
      }
      case 11:
        if (KrTextWidget* w = s.Pick(in.take(1))) {
          const int what = int(in.take(1) % 3);
          if (what == 0) w->SetEditable(false);
          if (what == 1) w->SetEditable(true);
          if (what == 2) s.Router()->SetFocus(w);
        }
        break;
    }
    s.Check();
  }
  // Every widget goes with the stage's tree; only their addresses are
  // looked for afterwards.
  for (auto& entry : s.models) s.destroyed.push_back(entry.first);
  s.models.clear();
  delete s.stage;
  s.Check();
  delete KrInputRouter::Existing();
  delete s.font;
  return 0;
}
