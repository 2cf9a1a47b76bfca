// How a frame's cost grows with the number of things of one kind a game
// has, each used every frame: one row per kind, played with N and with 4 N
// of them. A frame that does a fixed amount of work per thing grows 4 times;
// a cost that grows with the square shows as 16. Each game is played
// headless through the player's start-up, each run in a child process of its
// own (bench/FastestPlay.h), and the frames after the one that loads the
// actors are timed on the thread's CPU clock.
//
// Counters: frames_cpu_ms; on the 4 N row, growth = its frames' CPU over
// the N row's of the same kind in the same session (goal: at most 8).
//
// Kinds:
//   clones          N clones of one name, each moving in its Draw Actor script
//   names           N names of one actor each, each with its own Draw Actor script
//   inherited       N names whose tables inherit a Draw Actor script from one parent table
//   parents         N children of one parent that moves every frame
//   paths           N actors, each on a path of its own
//   timers          N actors, each with a timer firing every frame into a script
//   timer_destroy   one actor making N named timers and destroying them by name, in one frame
//   canvases        N 8 x 8 clones, each running erase, moveto and lineto in Draw Actor
//   collide_name    N actors in overlapping pairs p.i / q.i, p colliding with "q", q with "p"
//   collide_clone   the same pairs, p.i colliding with its own "q.i" by clone name
//   collide_any     N actors of N names in overlapping pairs, each with a Collision "Any Actor" record
//   collide_finish  the pairs p / q of collide_name, p stepping out of and back into q every frame,
//                   each with a Collision Finish record naming the other
//   variables       N clones, each reading and writing an actor variable and a game variable every frame
//   regions         N actors, each alone in a load region of its own on the screen
//   texts           N text actors, each changing its text every frame
//   texts_renamed   the same, their font's record named "font" and its body "letters"
//   sequences       N clones of a sprite actor, each playing an animation sequence and moving
//   tile_layers     N clones of a sprite actor, each with a tile layer of four tiles, moving
//   sounds          N clones, each playing an embedded sound of its own every frame
//
// Kinds that come and go, in the order they were made (played for 19 frames):
//   region_cycle    N load regions of 16 x 16 at one spot, each naming an actor of its own,
//                   the view stepping on and off them every two frames
//   region_makers   one load region naming N actors, the view stepping on and off it every
//                   two frames: its actors made and destroyed every cycle
//   collide_toggle  the pairs of collide_name, each actor turning its collisions off and on
//                   every other frame: the set of colliding actors changes every frame
//   expire          N clones all destroying themselves in one frame
//   orphans         N children of one parent, the parent destroyed in one frame: its
//                   children found and sent to the root
//   timers_end      N actors with a timer each, every timer destroyed in one frame
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "actors/ActionKinds.h"
#include "bench/FastestPlay.h"
#include "bench/PlayFrames.h"
#include "bench/PlayedGameBenchmarks.h"
#include "bench/StartGameFile.h"
#include "bench/ThreadCpuSeconds.h"
#include "game/GameClock.h"
#include "platform/ClockHooks.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/BlockCompressor.h"
#include "tests/fixture/GameFileWriter.h"
#include "tests/fixture/LetterFont.h"
#include "tests/fixture/PathMoversGame.h"
#include "tests/fixture/ScreenGame.h"
#include "tests/fixture/SequenceClonesGame.h"
#include "tests/fixture/SpriteRecordWriter.h"
#include "tests/fixture/WavWriter.h"

namespace {

// Frame 2 loads the actors; frames 3 to kFrames are timed.
constexpr int kFrames = 6;
constexpr int kLoadingFrame = 2;
// Kinds that come and go play longer: eight cycles of two frames on, two off.
constexpr int kCycleFrames = 19;
// The frame in which the one-frame kinds (expire, orphans, timers_end) act.
constexpr const char* kActingFrame = "4";

struct Phases {
  double cpuLoad = 0, cpuFrames = 0;
  int framesRun = 0;
  double Total() const { return cpuLoad + cpuFrames; }
};

bool Play(const std::string& fileName, int wanted, Phases* phases) {
  ScopedVirtualClock clock(1000);
  ResetGameClock();
  double c0 = ThreadCpuSeconds();
  if (!StartGameFile(fileName)) return false;
  double c1 = c0;
  int frames = PlayFrames(wanted, [&](int frame) {
    if (frame == kLoadingFrame) c1 = ThreadCpuSeconds();
  });
  double c2 = ThreadCpuSeconds();
  LeavePlay();
  phases->cpuLoad = c1 - c0;
  phases->cpuFrames = c2 - c1;
  phases->framesRun = frames;
  return true;
}

// ---- Game pieces ----------------------------------------------------------

fixture::Bytes ScriptOn(int32_t event, const std::string& script) {
  return fixture::ActionRecordBuilder(kActionScriptEditor, event).ScriptName(script).Data();
}

fixture::Bytes CollisionScript(const std::string& with, const std::string& script) {
  return fixture::ActionRecordBuilder(kActionScriptEditor, kEventCollision)
      .Collision(with, 0, false)
      .ScriptName(script)
      .Data();
}

fixture::ActionTable Table(const std::string& name, std::vector<fixture::Bytes> records,
                           const std::string& parent = "") {
  fixture::ActionTable table;
  table.name = name;
  table.parentName = parent;
  table.records = std::move(records);
  return table;
}

void AddCounter(fixture::GameSpec* spec, const std::string& name) {
  fixture::VariableSpec variable;
  variable.name = name;
  variable.type = 0;
  variable.size = 4;
  variable.count = 0;  // one number, not an array
  spec->variables.push_back(variable);
}

// Where the i-th of many small actors stands: rows of 40 across the screen.
int SpotX(int i) { return 8 * (i % 40); }
int SpotY(int i) { return 8 * ((i / 40) % 30); }

// A script that moves its actor back and forth by one pixel.
constexpr const char* kWiggle = "x = x + 1 - 2 * (frame % 2);";
// A collision event's script: counts it and shifts the actor's red by a
// step that does not depend on the order of the frame's events, so that
// captured frames show how many events each actor had.
constexpr const char* kHit = "hits++; r = r - 40; if (r < 0) r = r + 255;";

fixture::GameSpec Clones(int n) {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < n; ++i) actors.push_back(fixture::SolidCanvasActor("c", SpotX(i), SpotY(i), 4, 4, 0x00FF00, i));
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  spec.scripts.push_back({"wiggle", kWiggle, {}});
  spec.actions.push_back(Table("c", {ScriptOn(kEventDrawActor, "wiggle")}));
  return spec;
}

fixture::GameSpec Names(int n) {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < n; ++i)
    actors.push_back(fixture::SolidCanvasActor("n" + std::to_string(i), SpotX(i), SpotY(i), 4, 4, 0x00FF00));
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  spec.scripts.push_back({"wiggle", kWiggle, {}});
  for (int i = 0; i < n; ++i) spec.actions.push_back(Table("n" + std::to_string(i), {ScriptOn(kEventDrawActor, "wiggle")}));
  return spec;
}

fixture::GameSpec Inherited(int n) {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < n; ++i)
    actors.push_back(fixture::SolidCanvasActor("h" + std::to_string(i), SpotX(i), SpotY(i), 4, 4, 0x00FF00));
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  spec.scripts.push_back({"wiggle", kWiggle, {}});
  spec.actions.push_back(Table("base", {ScriptOn(kEventDrawActor, "wiggle")}));
  for (int i = 0; i < n; ++i) spec.actions.push_back(Table("h" + std::to_string(i), {}, "base"));
  return spec;
}

fixture::GameSpec Parents(int n) {
  std::vector<fixture::ActorRecordSpec> actors;
  actors.push_back(fixture::SolidCanvasActor("root", 100, 100, 4, 4, 0xFF0000));
  for (int i = 0; i < n; ++i) {
    fixture::ActorRecordSpec child = fixture::SolidCanvasActor("kid", SpotX(i) - 100, SpotY(i) - 100, 4, 4, 0x00FF00, i);
    child.parent = "root";
    actors.push_back(child);
  }
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  spec.scripts.push_back({"wiggle", kWiggle, {}});
  spec.actions.push_back(Table("root", {ScriptOn(kEventDrawActor, "wiggle")}));
  return spec;
}

fixture::GameSpec Paths(int n) {
  std::vector<fixture::PathSpec> paths;
  std::vector<fixture::PathMoverSpec> movers;
  for (int i = 0; i < n; ++i) {
    std::string path = "path" + std::to_string(i);
    paths.push_back(fixture::StraightPath(path, 10 + i % 7, 5 + i % 5, uint16_t(20 + i % 11)));
    fixture::PathMoverSpec mover;
    mover.name = "m" + std::to_string(i);
    mover.x = SpotX(i);
    mover.y = SpotY(i);
    mover.colour = 0x00FF00;
    mover.xPath = path;
    mover.yPath = path;
    movers.push_back(mover);
  }
  return fixture::PathMoversGame(paths, movers);
}

fixture::GameSpec Timers(int n) {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < n; ++i) actors.push_back(fixture::SolidCanvasActor("t", SpotX(i), SpotY(i), 4, 4, 0x00FF00, i));
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  fixture::TimerSpec tick;
  tick.name = "tick";
  tick.interval = 30;
  spec.timers.push_back(tick);
  spec.scripts.push_back({"wiggle", kWiggle, {}});
  spec.actions.push_back(Table("t", {fixture::ActionRecordBuilder(kActionCreateTimer, kEventCreateActor)
                                         .Target("Event Actor")
                                         .TimerParams("tick", 30)
                                         .Data(),
                                     fixture::ActionRecordBuilder(kActionScriptEditor, kEventTimer)
                                         .EventName("tick")
                                         .ScriptName("wiggle")
                                         .Data()}));
  return spec;
}

// The actor's second Draw Actor event (the frame after the loading one)
// makes the timers t0 ... t(n-1) and destroys them, first made first.
fixture::GameSpec TimerDestroy(int n) {
  fixture::GameSpec spec = fixture::ScreenGameWith({fixture::SolidCanvasActor("maker", 10, 10, 4, 4, 0x00FF00)});
  AddCounter(&spec, "turns");
  std::string count = std::to_string(n);
  spec.scripts.push_back({"churn",
                          "if (++turns == 2) { int i; char name[32]; for (i = 0; i < " + count +
                              "; i++) { sprintf(name, \"t%d\", i); CreateTimer(\"Event Actor\", name, 100000); } "
                              "for (i = 0; i < " + count + "; i++) { sprintf(name, \"t%d\", i); DestroyTimer(name); } }",
                          {}});
  spec.actions.push_back(Table("maker", {ScriptOn(kEventDrawActor, "churn")}));
  return spec;
}

fixture::GameSpec Canvases(int n) {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < n; ++i) actors.push_back(fixture::SolidCanvasActor("pad", SpotX(i), SpotY(i), 8, 8, 0x00FF00, i));
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  spec.scripts.push_back({"scribble", "erase(0, 0, 0, 0); moveto(0, 0); lineto(7, 7);", {}});
  spec.actions.push_back(Table("pad", {ScriptOn(kEventDrawActor, "scribble")}));
  return spec;
}

// n / 2 pairs: the first of pair i at (40 (i % 5), 40 (i / 5)), the second
// 10 pixels to its right, both 20 x 20.
std::vector<fixture::ActorRecordSpec> Pairs(int n, const std::string& first, const std::string& second,
                                            bool namePerPair) {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < n / 2; ++i) {
    int x = 40 * (i % 5), y = 40 * (i / 5);
    std::string a = namePerPair ? first + std::to_string(i) : first;
    std::string b = namePerPair ? second + std::to_string(i) : second;
    actors.push_back(fixture::SolidCanvasActor(a, x, y, 20, 20, 0x00FF00, namePerPair ? 0 : i));
    actors.push_back(fixture::SolidCanvasActor(b, x + 10, y, 20, 20, 0xFF0000, namePerPair ? 0 : i));
  }
  return actors;
}

fixture::GameSpec CollideByName(int n) {
  fixture::GameSpec spec = fixture::ScreenGameWith(Pairs(n, "p", "q", false));
  AddCounter(&spec, "hits");
  spec.scripts.push_back({"hit", kHit, {}});
  spec.actions.push_back(Table("p", {CollisionScript("q", "hit")}));
  spec.actions.push_back(Table("q", {CollisionScript("p", "hit")}));
  return spec;
}

// Each pi is a name of its own, colliding with its partner by the
// partner's clone name "qi.0".
fixture::GameSpec CollideByCloneName(int n) {
  fixture::GameSpec spec = fixture::ScreenGameWith(Pairs(n, "p", "q", true));
  AddCounter(&spec, "hits");
  spec.scripts.push_back({"hit", kHit, {}});
  for (int i = 0; i < n / 2; ++i)
    spec.actions.push_back(Table("p" + std::to_string(i), {CollisionScript("q" + std::to_string(i) + ".0", "hit")}));
  return spec;
}

fixture::GameSpec CollideAny(int n) {
  fixture::GameSpec spec = fixture::ScreenGameWith(Pairs(n, "p", "q", true));
  AddCounter(&spec, "hits");
  spec.scripts.push_back({"hit", kHit, {}});
  for (int i = 0; i < n / 2; ++i) {
    spec.actions.push_back(Table("p" + std::to_string(i), {CollisionScript("Any Actor", "hit")}));
    spec.actions.push_back(Table("q" + std::to_string(i), {CollisionScript("Any Actor", "hit")}));
  }
  return spec;
}

// p.i steps 20 pixels left of its partner q.i on odd frames (clear of it)
// and back on even ones, so each pair parts every other frame.
fixture::GameSpec CollideFinish(int n) {
  fixture::GameSpec spec = fixture::ScreenGameWith(Pairs(n, "p", "q", false));
  AddCounter(&spec, "hits");
  spec.scripts.push_back({"step", "x = 40 * (cloneindex % 5) - 20 * (frame % 2);", {}});
  spec.scripts.push_back({"hit", kHit, {}});
  auto finish = [](const std::string& with) {
    return fixture::ActionRecordBuilder(kActionScriptEditor, kEventCollisionFinish)
        .Collision(with, 0, false)
        .ScriptName("hit")
        .Data();
  };
  spec.actions.push_back(Table("p", {ScriptOn(kEventDrawActor, "step"), finish("q")}));
  spec.actions.push_back(Table("q", {finish("p")}));
  return spec;
}

fixture::GameSpec Variables(int n) {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < n; ++i) actors.push_back(fixture::SolidCanvasActor("v", SpotX(i), SpotY(i), 4, 4, 0x00FF00, i));
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  spec.actorVariables.push_back({"steps", 0});
  AddCounter(&spec, "total");
  spec.scripts.push_back({"count", "steps = steps + 1; total = total + steps % 3; x = x + 1 - 2 * (steps % 2);", {}});
  spec.actions.push_back(Table("v", {ScriptOn(kEventDrawActor, "count")}));
  return spec;
}

// One 8 x 8 region per actor, each on the screen; spots repeat past 1,200.
fixture::GameSpec Regions(int n) {
  fixture::GameSpec spec;
  spec.actors.push_back(fixture::ScreenView());
  for (int i = 0; i < n; ++i) {
    spec.actors.push_back(fixture::SolidCanvasActor("reg", SpotX(i), SpotY(i), 4, 4, 0x00FF00, i));
    fixture::RegionSpec region;
    region.x = SpotX(i);
    region.y = SpotY(i);
    region.width = 8;
    region.height = 8;
    region.names.push_back("reg." + std::to_string(i));
    spec.regions.push_back(region);
  }
  spec.scripts.push_back({"wiggle", kWiggle, {}});
  spec.actions.push_back(Table("reg", {ScriptOn(kEventDrawActor, "wiggle")}));
  return spec;
}

// The view's Draw Actor script: on the spot for two frames, away for two.
constexpr const char* kStepOnAndOff = "x = 1000 * ((frame / 2) % 2);";

// A view stepping on and off (0, 0), and the given actors.
fixture::GameSpec SteppingView(const std::vector<fixture::ActorRecordSpec>& actors) {
  fixture::GameSpec spec;
  spec.actors.push_back(fixture::ScreenView());
  for (const auto& actor : actors) spec.actors.push_back(actor);
  spec.scripts.push_back({"step", kStepOnAndOff, {}});
  spec.actions.push_back(Table("view", {ScriptOn(kEventDrawActor, "step")}));
  return spec;
}

fixture::GameSpec RegionCycle(int n) {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < n; ++i) actors.push_back(fixture::SolidCanvasActor("reg", 4, 4, 4, 4, 0x00FF00, i));
  fixture::GameSpec spec = SteppingView(actors);
  for (int i = 0; i < n; ++i) {
    fixture::RegionSpec region;
    region.width = 16;
    region.height = 16;
    region.names.push_back("reg." + std::to_string(i));
    spec.regions.push_back(region);
  }
  return spec;
}

fixture::GameSpec RegionMakers(int n) {
  std::vector<fixture::ActorRecordSpec> actors;
  fixture::RegionSpec region;
  region.width = 16;
  region.height = 16;
  for (int i = 0; i < n; ++i) {
    actors.push_back(fixture::SolidCanvasActor("made", 4, 4, 4, 4, 0x00FF00, i));
    region.names.push_back("made." + std::to_string(i));
  }
  fixture::GameSpec spec = SteppingView(actors);
  spec.regions.push_back(region);
  return spec;
}

fixture::GameSpec CollideToggle(int n) {
  fixture::GameSpec spec = CollideByName(n);
  spec.scripts.push_back({"toggle", "CollisionState(\"Event Actor\", frame % 2);", {}});
  for (auto& table : spec.actions) table.records.push_back(ScriptOn(kEventDrawActor, "toggle"));
  return spec;
}

fixture::GameSpec Expire(int n) {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < n; ++i) actors.push_back(fixture::SolidCanvasActor("e", SpotX(i), SpotY(i), 4, 4, 0x00FF00, i));
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  spec.scripts.push_back({"expire", std::string("if (frame == ") + kActingFrame + ") DestroyActor(\"Event Actor\");", {}});
  spec.actions.push_back(Table("e", {ScriptOn(kEventDrawActor, "expire")}));
  return spec;
}

fixture::GameSpec Orphans(int n) {
  fixture::GameSpec spec = Parents(n);
  spec.scripts.push_back({"leave", std::string("if (frame == ") + kActingFrame + ") DestroyActor(\"Event Actor\");", {}});
  spec.actions[0].records.push_back(ScriptOn(kEventDrawActor, "leave"));
  return spec;
}

fixture::GameSpec TimersEnd(int n) {
  fixture::GameSpec spec = Timers(n);
  spec.scripts.push_back({"end", std::string("if (frame == ") + kActingFrame + ") DestroyTimer(\"tick\");", {}});
  spec.actions[0].records.push_back(ScriptOn(kEventDrawActor, "end"));
  return spec;
}

fixture::GameSpec Texts(int n) {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < n; ++i) {
    fixture::ActorRecordSpec label;
    label.name = "label";
    label.originX = SpotX(i);
    label.originY = SpotY(i);
    label.cloneIndex = i;
    label.hasText = true;
    label.text.text = "A";
    label.text.font = "font";
    actors.push_back(label);
  }
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  spec.scripts.push_back(
      {"retell", "if ((frame + cloneindex) % 2) strcpy(text, \"AB\"); else strcpy(text, \"BA\");", {}});
  spec.actions.push_back(Table("label", {ScriptOn(kEventDrawActor, "retell")}));
  return spec;
}

// The font record "font"; its body names the font bodyName.
void AddFontNamed(fixture::GameFileWriter* writer, const std::string& bodyName) {
  fixture::ResourceFileWriter& vault = writer->Vault();
  fixture::FontSpec spec = fixture::LetterFontSpec(fixture::LetterFontLayout());
  spec.sprite.name = bodyName;
  fixture::ByteWriter font;
  fixture::WriteFontRecord(font, spec, vault.Traits().number, vault.Traits().prefixed);
  vault.AddRecord("font", 5, font.Data());
}

void AddFont(fixture::GameFileWriter* writer, int) { AddFontNamed(writer, "font"); }
// A font whose body bears another name than its record's: the player finds
// it by the record's name.
void AddRenamedFont(fixture::GameFileWriter* writer, int) { AddFontNamed(writer, "letters"); }

// N clones of a sprite actor, each holding a tile layer of four tiles of
// its animation "blink" and moving every frame.
fixture::GameSpec TileLayers(int n) {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < n; ++i) {
    fixture::ActorRecordSpec actor;
    actor.name = "seq";
    actor.originX = SpotX(i);
    actor.originY = SpotY(i);
    actor.cloneIndex = i;
    actor.animations = {fixture::KeyEntry("blink")};
    actor.currentAnimation = "blink";
    actor.hasTile = true;
    actor.tile.animationName = "blink";
    actor.tile.animationNames = {"blink"};
    actor.tile.tiles = {{1, 0, 0, 0, 0}, {2, 0, 1, 4, 0}, {3, 0, 0, 0, 4}, {4, 0, 1, 4, 4}};
    actors.push_back(actor);
  }
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  fixture::DefineAnimations(spec, {"blink"});
  spec.scripts.push_back({"wiggle", kWiggle, {}});
  spec.actions.push_back(Table("seq", {ScriptOn(kEventDrawActor, "wiggle")}));
  return spec;
}

// The sprite "seq" with its animation "blink" of two 4 x 4 frames.
void AddBlinkSprite(fixture::GameFileWriter* writer, int) {
  fixture::ResourceFileWriter& vault = writer->Vault();
  fixture::SpriteSpec sprite = fixture::BlinkSprite();
  fixture::ByteWriter body;
  fixture::WriteSpriteRecord(body, sprite, vault.Traits().number, vault.Traits().prefixed);
  vault.AddRecord("seq", 2, body.Data());
}

std::string SoundName(int i) { return "s" + std::to_string(i) + ".wav"; }

fixture::GameSpec Sounds(int n) {
  std::vector<fixture::ActorRecordSpec> actors;
  for (int i = 0; i < n; ++i) actors.push_back(fixture::SolidCanvasActor("s", SpotX(i), SpotY(i), 4, 4, 0x00FF00, i));
  fixture::GameSpec spec = fixture::ScreenGameWith(actors);
  spec.scripts.push_back({"sing", "char name[32]; sprintf(name, \"s%d.wav\", cloneindex); PlaySound(name, 1.0, 1);", {}});
  spec.actions.push_back(Table("s", {ScriptOn(kEventDrawActor, "sing")}));
  return spec;
}

// A few samples each: what is measured is finding and starting the sounds.
void AddSounds(fixture::GameFileWriter* writer, int n) {
  fixture::Bytes sound = fixture::SizeFramedRaw(fixture::WavFile({0, 1000, -1000, 0}, 1, 22050));
  for (int i = 0; i < n; ++i) writer->AddFile(SoundName(i), sound);
}

// ---- The table ----------------------------------------------------------

struct Kind {
  const char* name;
  int n;  // the smaller count; the larger is 4 n
  fixture::GameSpec (*game)(int n);
  // What the game file holds beside the game stream (fonts, sounds), if anything.
  void (*extras)(fixture::GameFileWriter* writer, int n) = nullptr;
  int frames = kFrames;
};

// The game file of a kind with count things.
fixture::GameFileWriter KindGame(const Kind& kind, int count) {
  fixture::GameFileWriter writer;
  writer.Game(kind.game(count));
  if (kind.extras) kind.extras(&writer, count);
  return writer;
}

const Kind kKinds[] = {
    {"clones", 2000, Clones},
    {"names", 1000, Names},
    {"inherited", 1000, Inherited},
    {"parents", 2000, Parents},
    {"paths", 1000, Paths},
    {"timers", 1000, Timers},
    {"timer_destroy", 8000, TimerDestroy},
    {"canvases", 2000, Canvases},
    {"collide_name", 1000, CollideByName},
    {"collide_clone", 1000, CollideByCloneName},
    {"collide_any", 400, CollideAny},
    {"collide_finish", 1000, CollideFinish},
    {"variables", 2000, Variables},
    {"regions", 1000, Regions},
    {"texts", 1000, Texts, AddFont},
    {"texts_renamed", 1000, Texts, AddRenamedFont},
    {"sounds", 500, Sounds, AddSounds},
    {"sequences", 2000, fixture::SequenceClonesGame, AddBlinkSprite},
    {"tile_layers", 1000, TileLayers, AddBlinkSprite},
    {"region_cycle", 2000, RegionCycle, nullptr, kCycleFrames},
    {"region_makers", 1000, RegionMakers, nullptr, kCycleFrames},
    {"collide_toggle", 1000, CollideToggle, nullptr, kCycleFrames},
    {"expire", 2000, Expire},
    {"orphans", 2000, Orphans},
    {"timers_end", 1000, TimersEnd},
};

std::map<std::string, Phases> runs;  // by kind and count

void BM_ManyOfAKind(benchmark::State& state, const Kind& kind, int count) {
  std::string fileName = "tvk-many-of-a-kind-" + std::to_string(getpid()) + ".game";
  Phases best;
  auto write = [&](const std::string& file) { return KindGame(kind, count).WriteTo(file); };
  auto play = [&](const std::string& file, Phases* phases) { return Play(file, kind.frames, phases); };
  if (!FastestPlay(state, fileName, kind.frames, write, play, &best)) return;
  state.counters["frames_cpu_ms"] = best.cpuFrames * 1e3;
  std::string key = std::string(kind.name) + "/" + std::to_string(count);
  runs[key] = best;
  if (count == 4 * kind.n) {
    const Phases& small = runs[std::string(kind.name) + "/" + std::to_string(kind.n)];
    if (small.cpuFrames > 0) state.counters["growth"] = best.cpuFrames / small.cpuFrames;
  }
}

int RegisterKinds() {
  for (const Kind& kind : kKinds) {
    for (int count : {kind.n, 4 * kind.n}) {
      benchmark::RegisterBenchmark(("BM_ManyOfAKind/" + std::string(kind.name) + "/" + std::to_string(count)).c_str(),
                                   [&kind, count](benchmark::State& state) { BM_ManyOfAKind(state, kind, count); })
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return 0;
}

// With --write-games=DIR the program writes each kind's game, at N and at
// 4 N, as DIR/KIND-COUNT.game and runs nothing: played by tvk-headless from
// two builds, their captured frames compare the builds.
bool WriteGames(const std::string& directory) {
  for (const Kind& kind : kKinds) {
    for (int count : {kind.n, 4 * kind.n}) {
      fixture::GameFileWriter writer = KindGame(kind, count);
      std::string path = directory + "/" + kind.name + "-" + std::to_string(count) + ".game";
      if (!writer.WriteTo(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string option = "--write-games=";
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).compare(0, option.size(), option) == 0)
      return WriteGames(std::string(argv[i]).substr(option.size())) ? 0 : 1;
  RegisterKinds();
  return RunPlayedGameBenchmarks(argc, argv);
}
