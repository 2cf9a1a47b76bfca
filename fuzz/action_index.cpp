// Fuzz target: event tables loaded by name through an action index that may
// file one record under several names, from tables whose names and parent
// names come from a small pool (so that chains, cycles by own names and
// cycles through other names of one record are common), some of their
// records damaged. Actors of fuzzed names ask for their Actions; events run.
//
// Input: byte 0 the number of tables (1 to 8), byte 1 the number of index
// entries (0 to 16); per table 3 bytes: own name, parent name (pool index;
// 8 and above: none), records (bits 0-1: count, bits 2-3: form: compressed,
// raw, a short block, the next 8 input bytes as the block); per entry 2 bytes:
// the name filed (pool of 16: the table names and 8 others) and the table;
// then 4 bytes per step: the name an actor is made of, an event and two
// arguments.
//
// Rules: every load by name keeps the stream where it was; following parent
// names from any Action ends within the number of Actions (no cycle of
// names survives a load); once the actors and the held damage are let go,
// deleting the unheld Actions leaves none (no two Actions hold each other).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <SDL/SDL.h>

#include "actors/Action.h"
#include "actors/ActionKinds.h"
#include "actors/ActionScriptHooks.h"
#include "actors/Actor.h"
#include "foundation/ReadingSettings.h"
#include "foundation/tvkRWops.h"
#include "fuzz/ActorWorld.h"
#include "fuzz/FuzzInput.h"
#include "game/GameControl.h"
#include "sprite/KrStage.h"
#include "tests/fixture/ActionTableWriter.h"
#include "tests/fixture/BlockCompressor.h"

namespace {

constexpr uint32_t kVersion = 48;
constexpr int kTableNames = 8;
constexpr int kAllNames = 16;

bool RunScript(Script*, const char* name, Actor*, Actor*) { return name != nullptr; }
bool RunCondition(const char*, Actor*, Actor*, int* result) {
    *result = 1;
    return true;
}

std::string PoolName(uint32_t index) {
    return (index % kAllNames < kTableNames ? "n" : "x") + std::to_string(index % kTableNames);
}

fixture::Bytes Record(uint32_t which) {
    switch (which % 3) {
        case 0: return fixture::ActionRecordBuilder(kActionScriptEditor, kEventKeyDown).Key(97).ScriptName("k").Data();
        case 1: return fixture::ActionRecordBuilder(kActionScriptEditor, kEventDrawActor).ScriptName("d").Data();
        default: return fixture::ActionRecordBuilder(kActionScriptEditor, kEventKeyUp).Key(98).ScriptName("u").Data();
    }
}

fixture::ActionTable Table(fuzz::Reader& in) {
    fixture::ActionTable table;
    table.name = PoolName(in.take(1) % kTableNames);
    uint32_t parent = in.take(1);
    if (parent % 32 < kAllNames) table.parentName = PoolName(parent);
    uint32_t records = in.take(1);
    int count = records & 3;
    for (int i = 0; i < count; ++i) table.records.push_back(Record(records >> 4 ^ uint32_t(i)));
    switch (records >> 2 & 3) {
        case 1: table.form = fixture::RecordForm::kRaw; break;
        case 2:
            // A block that expands to its first bytes only.
            table.form = fixture::RecordForm::kBlockAsGiven;
            for (fixture::Bytes& record : table.records) {
                record.resize(100 + (records >> 4) * 30);
                record = fixture::CompressBlock(record, fixture::Codec::kUcl);
            }
            break;
        case 3:
            table.form = fixture::RecordForm::kBlockAsGiven;
            for (fixture::Bytes& record : table.records) {
                record.clear();
                for (int b = 0; b < 8; ++b) record.push_back(uint8_t(in.take(1)));
            }
            break;
        default: break;
    }
    return table;
}

// Following parent names from each Action ends before the walk has seen
// more Actions than there are.
void CheckNoCycleOfNames() {
    Action::ForEachAction(Action::GetActionMap(), [](Action* action) {
        int steps = 0;
        int limit = int(Action::GetActionMap().numItems) + 1;
        for (Action* at = action; at; at = at->GetParent()) fuzz::check(++steps <= limit);
    });
}

void Dispatch(Actor* actor, uint32_t event, int a) {
    Action* action = actor->GetAction();
    if (!action) return;
    switch (event % 6) {
        case 0: action->HandleDrawActor(actor); break;
        case 1: action->HandleKeyDown(actor, 97 + a % 2, 0); break;
        case 2: action->HandleKeyUp(actor, 97 + a % 2); break;
        case 3: action->HandleMouseEnter(actor); break;
        case 4: action->HandleActivationEvent(actor, actor); break;
        default: action->HasKeyDown(true); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = fuzz::QuietWarnings();
    static fuzz::ActorWorld world;
    (void)quiet;
    fuzz::Reader in{data, size};
    int tableCount = int(in.take(1) % 8) + 1;
    int entries = int(in.take(1) % 17);
    SetGameFileVersion(kVersion);
    SetStreamStringPrefixed(true);
    SetStringsScrambled(true);
    ActionScriptHooks hooks = {};
    hooks.runScript = RunScript;
    hooks.runCondition = RunCondition;
    ScopedActionScriptHooks scoped(hooks);

    fixture::ByteWriter out;
    out.Fill(0xAB, 16);  // offset 0 means "no record"
    std::vector<uint32_t> offsets;
    for (int i = 0; i < tableCount; ++i) {
        offsets.push_back(uint32_t(out.Size()));
        fixture::WriteActionTable(out, Table(in), kVersion);
    }
    fixture::Bytes stream = out.Data();
    GameControl* game = world.controller;
    game->actionOffsets.Clear();
    for (int i = 0; i < entries; ++i) {
        std::string name = PoolName(in.take(1));
        game->actionOffsets.Remove(tvkString(name.c_str()));
        game->actionOffsets.Add(tvkString(name.c_str()), offsets[in.take(1) % offsets.size()]);
    }
    game->gameStream = tvkRWFromConstMem(stream.data(), int(stream.size()));
    tvkRWseek(game->gameStream, 3, SEEK_SET);

    std::vector<Actor*> actors;
    for (int steps = 0; in.size >= 4 && steps < 64; ++steps) {
        std::string name = PoolName(in.take(1));
        Actor* actor = new Actor(tvkString(name.c_str()), nullptr, kActorFilledRect, 8, 8, false, nullptr, false, -1);
        actor->Activate();
        actor->GetAction(false);
        actors.push_back(actor);
        fuzz::check(tvkRWtell(game->gameStream) == 3);
        CheckNoCycleOfNames();
        uint32_t event = in.take(1);
        int a = int(in.take(1));
        in.take(1);
        Dispatch(actors[size_t(a) % actors.size()], event, a);
    }
    for (Actor* actor : actors) delete actor;
    Action::ReleaseDamagedActions();
    // Unheld Actions go; deleting one may leave its parent unheld.
    for (bool deleted = true; deleted;) {
        deleted = false;
        Action::ForEachAction(Action::GetActionMap(), [&deleted](Action* action) {
            if (action->GetReferenceCount() != 0) return;
            delete action;
            deleted = true;
        });
    }
    fuzz::check(Action::GetActionMap().numItems == 0);
    tvkRWclose(game->gameStream);
    game->gameStream = nullptr;
    game->actionOffsets.Clear();
    return 0;
}
