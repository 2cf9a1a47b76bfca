// Actors with event tables, a virtual clock, and a way to run code as the
// action of an event of a chosen actor: what the executor, timer and motion
// tests share.
#ifndef TVK_TESTS_ACTORS_EXECUTORTESTFIXTURE_H
#define TVK_TESTS_ACTORS_EXECUTORTESTFIXTURE_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "actors/Action.h"
#include "actors/ActionScriptHooks.h"
#include "actors/stTimer.h"
#include "foundation/ReadingSettings.h"
#include "game/TimerList.h"
#include "foundation/tvkRWops.h"
#include "platform/ClockHooks.h"
#include "tests/actors/ActorTestFixture.h"
#include "tests/fixture/ActionTableWriter.h"

class ExecutorTestFixture : public ActorTestFixture {
 protected:
  void SetUp() override {
    ActorTestFixture::SetUp();
    clock = new ScopedVirtualClock(1000);
    tvkRemoveAllTimers();
    SetStringsScrambled(true);
    SetStreamStringPrefixed(true);
    Scripts().clear();
    Ran().clear();
    ActionScriptHooks hooks = {};
    hooks.runScript = RunScript;
    hooks_ = new ScopedActionScriptHooks(hooks);
  }

  void TearDown() override {
    DeleteAllActors();
    Action::ForEachAction(Action::GetActionMap(), [](Action* action) {
      if (action->GetReferenceCount() == 0) delete action;
    });
    tvkRemoveAllTimers();
    delete hooks_;
    delete clock;
    SetGameFileVersion(0);
    SetStringsScrambled(false);
    SetStreamStringPrefixed(false);
    ActorTestFixture::TearDown();
  }

  // What a script of a name does when an event runs it (absent: it only
  // records its run).
  static std::map<std::string, std::function<void()> >& Scripts() {
    static std::map<std::string, std::function<void()> > scripts;
    return scripts;
  }
  struct Run {
    std::string name;
    Actor* eventActor;
    uint32_t time;
  };
  static std::vector<Run>& Ran() {
    static std::vector<Run> ran;
    return ran;
  }
  static bool RunScript(Script*, const char* name, Actor* eventActor, Actor*) {
    Ran().push_back(Run{name, eventActor, SystemTicks()});
    auto found = Scripts().find(name);
    if (found != Scripts().end()) found->second();
    return true;
  }
  std::vector<uint32_t> TimesOf(const std::string& name) const {
    std::vector<uint32_t> times;
    for (const Run& run : Ran())
      if (run.name == name) times.push_back(run.time);
    return times;
  }

  // An Action of the records, named, in the module map until an actor of the
  // name claims it.
  Action* MakeAction(const char* name, std::vector<fixture::Bytes> records) {
    fixture::ActionTable table;
    table.name = name;
    table.records = std::move(records);
    fixture::ByteWriter out;
    fixture::WriteActionTable(out, table, 50);
    SetGameFileVersion(50);
    tvkRWops* stream = tvkRWFromConstMem(out.Data().data(), int(out.Size()));
    Action* action = new Action;
    action->Load(stream);
    tvkRWclose(stream);
    return action;
  }

  // A running actor with the (perhaps empty) Action of its name.
  Actor* ActorWithAction(const char* name, int kind = kActorFilledRect) {
    Actor* actor = Running(name, kind);
    actor->GetAction(true);
    return actor;
  }

  // Runs body as an action of an event of eventActor (with collideActor as
  // the other actor of a collision), as the dispatcher runs actions.
  void AsEventOf(Actor* eventActor, Actor* collideActor, const std::function<void()>& body) {
    Scripts()["__as_event"] = body;
    stAction record;
    fixture::Bytes bytes =
        fixture::ActionRecordBuilder(kActionScriptEditor, kEventDrawActor).ScriptName("__as_event").Data();
    record.FromBytes(bytes.data());
    Action::Execute(&record, eventActor, collideActor, false, false);
    Scripts().erase("__as_event");
  }

  // Moves the clock on 1 ms at a time, running the due timers each time.
  void RunTimersFor(uint32_t ms) {
    for (uint32_t i = 0; i < ms; ++i) {
      clock->Advance(1);
      while (tvkRunDueTimers()) {
      }
    }
  }

  static fixture::Bytes TimerEventRecord(const std::string& timerName, const std::string& script) {
    return fixture::ActionRecordBuilder(kActionScriptEditor, kEventTimer)
        .EventName(timerName)
        .ScriptName(script)
        .Data();
  }

  ScopedVirtualClock* clock = nullptr;
  ScopedActionScriptHooks* hooks_ = nullptr;
};

#endif
