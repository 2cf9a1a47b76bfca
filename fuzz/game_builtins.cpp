// The game builtins called through the virtual machine with fuzzed argument
// cells, in game mode, inside an event of a running actor (with another
// actor as the collide actor): whatever the cells hold, a builtin touches
// only script memory (AddressSanitizer watches the rest), writes through a
// pointer whose area lies inside a scratch block only inside that block
// (guard bytes around it must survive), and never follows an actor deleted
// meanwhile. Actors are made anew for every input; files stay in a scratch
// game directory.
#include <SDL/SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "ScratchFolder.h"
#include "ScriptFuzzSupport.h"
#include "actors/Action.h"
#include "actors/ActionKinds.h"
#include "actors/ActionScriptHooks.h"
#include "actors/Actor.h"
#include "actors/Axis.h"
#include "actors/stAction.h"
#include "actors/stActorVars.h"
#include "foundation/GameFilePath.h"
#include "game/GameControl.h"
#include "interpreter/code_block.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_env.h"
#include "interpreter/script_memory.h"
#include "interpreter/script_messages.h"
#include "interpreter/vm.h"
#include "interpreter/vm_opcodes.h"
#include "script/GameBuiltins.h"
#include "sprite/KrStage.h"
#include "tests/fixture/ActionTableWriter.h"

using namespace interp;

namespace {

const uint32_t guard = 64;
const uint32_t scratch_size = 1024;
const unsigned char guard_byte = 0xEE;

// Texts a name argument may point at.
const char* const names[] = {"hero", "rock", "hero.0", "rock.0", "Event Actor", "Collide Actor",
                             "Parent Actor", "Creator Actor", "", "nobody", "save.dat", "group"};
const int name_count = int(sizeof names / sizeof names[0]);

script_env_t env = {};
script_addr_t block = 0;
std::vector<script_addr_t> name_texts;
std::vector<uint32_t> builtins;
GameControl* controller = nullptr;
fuzz::Reader* current_reader = nullptr;

void ignore_message(const char*) {}

unsigned char* block_bytes() {
    return static_cast<unsigned char*>(script_translate(block, scratch_size + 2 * guard));
}

bool guards_intact() {
    const unsigned char* bytes = block_bytes();
    for (uint32_t index = 0; index < guard; index++)
        if (bytes[index] != guard_byte || bytes[guard + scratch_size + index] != guard_byte)
            return false;
    return true;
}

void lay_guards() {
    unsigned char* bytes = block_bytes();
    memset(bytes, guard_byte, guard);
    memset(bytes + guard + scratch_size, guard_byte, guard);
}

bool keep_alive_script(Script*, const char*, Actor*, Actor*);

void set_up() {
    fuzz::QuietWarnings();
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    new KrStage(surface);
    controller = new GameControl;
    controller->CreateAxis();
    set_message_callback(ignore_message);
    init_script_env_storage(&env);
    env.code.source_name = "::script::";
    for (auto table : {MathCanvasBuiltinTable, GameBuiltinTable, ActorBuiltinTable}) {
        int count = 0;
        const script_lib_entry_t* entries = table(&count);
        script_add_builtin_table(entries, count);
        for (int index = 0; index < count; index++) {
            // Ending or replacing the game and pausing the clock are left out:
            // they act on the process, not on what the builtins reach.
            const char* name = entries[index].name;
            if (strcmp(name, "ExitGame") && strcmp(name, "LoadGame") && strcmp(name, "SuspendGame") &&
                strcmp(name, "PauseGameOn"))
                builtins.push_back(find_script_builtin(name));
        }
    }
    block = script_memory().allocate(scratch_size + 2 * guard);
    for (const char* name : names) {
        script_addr_t text = script_memory().allocate_zeroed(uint32_t(strlen(name) + 1));
        memcpy(script_translate(text, uint32_t(strlen(name) + 1)), name, strlen(name) + 1);
        name_texts.push_back(text);
    }
    // Files the builtins write go there; no run leaves it behind for good.
    const std::string& directory = fuzz::ScratchFolder::Path("tvk_fuzz_builtins_");
    fuzz::check(!directory.empty());
    SetGameStartDirectory(directory.c_str());
    ActionScriptHooks hooks = {};
    hooks.runScript = keep_alive_script;
    SetActionScriptHooks(hooks);
}

bool far_from_block(uint32_t address) {
    return uint64_t(address) + 256 < block || uint64_t(address) > uint64_t(block) + scratch_size + 2 * guard;
}

// A cell that may be taken as any argument; answers whether, taken as a
// pointer, it stays inside the scratch block (or reaches no guard).
bool make_cell(fuzz::Reader& reader, val_t* cell) {
    memset(cell, 0, sizeof *cell);
    uint32_t base = block + guard;
    switch (reader.take(1) % 7) {
    case 0:
        cell->ival = int32_t(reader.take(1)) - 16;
        return true;
    case 1:
        cell->ival = int32_t(reader.take(4));
        return far_from_block(cell->uival);
    case 2: {
        uint64_t bits = uint64_t(reader.take(4)) << 32 | reader.take(4);
        memcpy(&cell->dval, &bits, 8);
        return far_from_block(cell->p.p);
    }
    case 3:
    case 4: {
        uint32_t start = reader.take(2) % scratch_size;
        uint32_t length = reader.take(2) % (scratch_size - start + 1);
        uint32_t offset = reader.take(1) % (length + 1);
        cell->p = ptr_t{base + start + offset, base + start, base + start + length};
        return true;
    }
    case 5: {
        int index = int(reader.take(1) % name_count);
        script_addr_t text = name_texts[size_t(index)];
        cell->p = ptr_t{text, text, text + uint32_t(strlen(names[index]) + 1)};
        return true;
    }
    default:
        cell->p = ptr_t{reader.take(4), reader.take(4), reader.take(4)};
        return false;
    }
}

// The calls of one input, run as the script of an event of the hero.
void run_calls() {
    fuzz::Reader& reader = *current_reader;
    for (int calls = 0; calls < 16 && reader.size; calls++) {
        uint32_t handle = builtins[reader.take(1) % builtins.size()];
        std::vector<val_t> cells(reader.take(1) % 8);
        bool bounded = true;
        for (val_t& cell : cells) bounded &= make_cell(reader, &cell);
        fuzz::call_builtin(&env, handle, cells);
        fuzz::check(!bounded || guards_intact());
        lay_guards();
        clear_script_recovering();
        clear_script_failed();
    }
}

bool keep_alive_script(Script*, const char*, Actor*, Actor*) {
    run_calls();
    return true;
}

Actor* running(const char* name, double x, double y) {
    Actor* actor = new Actor(tvkString(name), nullptr, kActorFilledRect, 20, 20, false, nullptr, false, -1);
    actor->Activate();
    actor->GetAction(true);
    actor->SetImageSize(20, 20);
    actor->SetPosition(x, y, false);
    return actor;
}

// Deepest actors first, the root actor kept.
void delete_game_actors() {
    for (;;) {
        GlGrowArray<Actor*> live;
        GlMapIterator<Actor*, char, GlPointerHash<Actor*> > it(controller->registry.liveActors);
        for (it.Begin(); !it.Done(); it.Next())
            if (it.Key() != controller->axis) live.PushBack(it.Key());
        if (live.Count() == 0) return;
        Actor* leaf = nullptr;
        for (int i = 0; i < live.Count() && !leaf; ++i) {
            bool hasChild = false;
            for (int j = 0; j < live.Count() && !hasChild; ++j) hasChild = live[j]->GetParent() == live[i];
            if (!hasChild) leaf = live[i];
        }
        delete leaf;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        set_up();
        ready = true;
    }
    fuzz::check(block != 0);
    lay_guards();
    fuzz::Reader reader{data, size};
    unsigned char* bytes = block_bytes();
    uint32_t seeded = reader.take(2) % scratch_size;
    for (uint32_t index = 0; index < scratch_size; index++)
        bytes[guard + index] = index < seeded && reader.size ? uint8_t(reader.take(1)) : 0;

    controller->gameMode = 1;
    Actor* hero = running("hero", 50, 50);
    Actor* rock = running("rock", 55, 52);
    current_reader = &reader;
    stAction record;
    fixture::Bytes recordBytes =
        fixture::ActionRecordBuilder(kActionScriptEditor, kEventDrawActor).ScriptName("fuzz").Data();
    record.FromBytes(recordBytes.data());
    Action::Execute(&record, hero, rock, false, false);
    current_reader = nullptr;
    delete_game_actors();
    // The input's messages name actors that are gone now; left queued they
    // would pile up from input to input (and count as leaks).
    controller->registry.DeleteQueuedMessages();
    controller->gameMode = 0;
    controller->scriptKeyMap.Clear();
    stActorVars::ReleaseRetiredBlocks();
    return 0;
}
