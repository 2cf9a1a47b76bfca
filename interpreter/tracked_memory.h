// Tracked memory: every block of the interpreter and of its scripts is
// recorded with its size, a serial item number, a mark and the allocating line,
// so that a failed compilation can roll back what it allocated, chosen blocks
// survive roll-backs, and leaks can be listed. In game mode the total is held
// under the ceiling `tvkMaxGameMem`, which scripts can raise.
//
// Two kinds of blocks share one table: native blocks (the interpreter's own
// bookkeeping: code, type nodes, symbols) come from the program allocator;
// script blocks lie inside script memory (script_memory.h), where scripts can
// reach them. Both are recorded by their native address.
#ifndef TVK_INTERPRETER_TRACKED_MEMORY_H
#define TVK_INTERPRETER_TRACKED_MEMORY_H

#include <cstddef>
#include <cstdint>

#include "interpreter/script_memory.h"

namespace interp {

// Marks of a block record.
const int tracked_mark_recorded = 0;
const int tracked_mark_free_slot = -1;
const int tracked_mark_keep = 2;    // survives roll-backs
const int tracked_mark_leak = 66;   // listed by dump_blocks

const uint32_t tracked_bucket_count = 203;
// A bucket grows by half its capacity, by this many records at least.
const uint32_t tracked_bucket_growth = 10;
// The ceiling a new game starts with: 128 MiB.
const uint32_t tvk_default_max_game_mem = 0x8000000u;

// One record of the block table.
struct tracked_block_t {
    // Ordered so that no padding falls between the fields: a large text
    // keeps hundreds of thousands of these.
    uint32_t size;        // bytes requested (after the ceiling rule)
    int8_t mark;          // see the tracked_mark_ constants
    uint8_t in_script;    // 1 when the block lies in script memory
    uint8_t capped;       // 1 for blocks scripts own: the ceiling applies
    uint8_t frame_area;   // 1 for a frame's aggregate area: its frame frees it
    void* pointer;        // the block (native address); null in a free slot
    const char* file;     // caller's source name (kept, not copied)
    int32_t line;         // caller's line
    uint32_t item;        // serial number
};

// Native blocks for the interpreter's bookkeeping. Zeroed. Counted in the
// total but never shrunk by the ceiling: the interpreter's own structures
// cannot live with a 4-byte substitute.
void* tracked_malloc(const char* file, int line, size_t size);
void* tracked_calloc(const char* file, int line, size_t count, size_t size);

// Script blocks under the ceiling rule (what scripts allocate: malloc, calloc,
// realloc, aggregate areas). Zeroed. Returns the native address inside script
// memory (script_address_of gives the script address); null when the script
// memory is exhausted.
void* tracked_script_malloc(const char* file, int line, size_t size);
void* tracked_script_calloc(const char* file, int line, size_t count, size_t size);
// Script blocks of the interpreter itself (global cells, local area, string
// literals): tracked, counted, but exempt from the ceiling.
void* tracked_script_malloc_exempt(const char* file, int line, size_t size);
// A function frame's area of local arrays and structures, as
// tracked_script_malloc, but not the script's to free or resize: its frame
// frees it on return (free and realloc of a local array are refused as those
// of any other local).
void* tracked_script_frame_area(const char* file, int line, size_t size);

// Frees a tracked block of either kind. An untracked native address goes to
// the program allocator unchanged; an untracked address inside script memory
// is ignored (a script cannot free what it does not own).
void tracked_free(const char* file, int line, void* block);
// Resizes a tracked block, keeping its kind. Size 0 frees it (null result). A
// null block allocates a new native block (tracked_script_realloc for a script
// block). An untracked non-null block is refused: null, nothing changed. Null
// also when script memory is exhausted (the old block is then kept).
void* tracked_realloc(const char* file, int line, void* block, size_t size);

// What the script library's free and realloc use: they act only on blocks
// that scripts own (made by tracked_script_malloc/calloc/realloc), never on
// the interpreter's own blocks, even those inside script memory (global cells,
// local area, literals) nor on host variables. tracked_script_free returns 1
// when it freed the block, 0 when it refused (null included).
// tracked_script_realloc refuses such blocks with null, changing nothing; a
// null block allocates a new script block (contents undefined).
int tracked_script_free(const char* file, int line, void* block);
void* tracked_script_realloc(const char* file, int line, void* block, size_t size);
// 1 when the block is a live block that scripts own.
int tracked_script_owned(const void* block);

// Slot index of the live record of `address` in its bucket, or -1.
int find_tracked_block(const void* address);
// 1 when the block is tracked and its mark was set, else 0.
int set_block_mark(const char* file, int line, const void* address, int mark);
// Mark of the record carrying that item number, -1 when none.
int block_mark_of_item(uint32_t item);
// The item number the next block will get (a roll-back mark).
uint32_t next_item_number();
// Frees every tracked block with first <= item < limit, except mark 2.
// Inside a log (below) and for a first item the log covers, it visits only
// the blocks made or moved since `first`; otherwise every record.
void free_items_between(uint32_t first, uint32_t limit);
// The driver brackets each text with these (nested texts too; only the
// outermost pair counts): between them, the addresses records take are
// noted for free_items_between.
void begin_item_log();
void end_item_log();
// Records free_items_between has looked at since the start (for tests that
// count a roll-back's work).
uint64_t tracked_rollback_steps();
// Frees every tracked block with that mark.
void free_blocks_with_mark(int mark);
// Frees the block with that item number.
void free_item(uint32_t item);
// Lists records whose mark differs from `mark` on standard output (and marks
// them 66); records with that mark go back to mark 0.
void dump_blocks(long ignored, int mark);

// Test hook: the `countdown`-th allocation or growth from now on (counting
// every tracked request of either kind) fails as if memory were exhausted;
// the requests after it succeed again. 0 turns the hook off.
void set_tracked_failure_countdown(uint32_t countdown);
// Allocations and growths requested since the process started (for tests
// that fail each one in turn).
uint32_t tracked_request_count();

// What a request does when its memory cannot be had at all (script memory
// or the block table cannot grow, or the program allocator gave nothing).
enum tracked_exhaustion_policy_t {
    // The desktop: the request answers null (a script's malloc gets null).
    tracked_exhaustion_returns_null = 0,
    // The handheld: an assertion text naming the failed check goes to the
    // standard error stream, the caller's place and the total to standard
    // output, and the program ends through the platform's ExitProcess hook
    // (exit code 1). Should that hook return (a test), the request answers
    // null as on the desktop.
    tracked_exhaustion_ends_program = 1
};
void set_tracked_exhaustion_policy(tracked_exhaustion_policy_t policy);
tracked_exhaustion_policy_t tracked_exhaustion_policy();
// Exit code of the handheld's end on exhaustion.
const int tracked_exhaustion_exit_code = 1;

// Counters.
uint64_t tracked_total_bytes();
// The highest tracked_total_bytes since reset_tracked_peak (which sets it to
// the total now): what a compilation needed at its worst moment.
uint64_t tracked_peak_bytes();
void reset_tracked_peak();
uint32_t tracked_live_blocks();
// Bytes of the frames' aggregate areas (tracked_script_frame_area) alive now.
uint64_t tracked_frame_area_bytes();
uint32_t tracked_item_counter();
// Size of the last request after the ceiling rule.
uint32_t tracked_last_request_size();
// The record of a tracked block (null when untracked); for diagnostics/tests.
const tracked_block_t* tracked_record_of(const void* address);

// The ceiling. Its storage is a host variable in script memory, so that the
// engine can bind it into scripts ("unsigned long tvkMaxGameMem @ address").
class tvk_game_mem_ceiling_t {
public:
    constexpr tvk_game_mem_ceiling_t() = default;
    operator uint32_t() const;
    tvk_game_mem_ceiling_t& operator=(uint32_t bytes);
    // Script address of the 4-byte variable (0 when script memory is missing).
    script_addr_t script_address() const;
    // Native pointer to the 4-byte variable (never null).
    uint32_t* cell() const;
};
extern tvk_game_mem_ceiling_t tvkMaxGameMem;

// The ceiling applies only while this answers non-zero (the engine installs
// its game-mode query; none installed: no ceiling).
void set_tracked_game_mode_query(int (*query)());
// Errors of the memory manager and of the type model go to this reporter
// (the interpreter installs script_error). Without one they are logged as
// errors tagged "MEM".
typedef void (*tracked_error_reporter_t)(const char* format, ...);
void set_tracked_error_reporter(tracked_error_reporter_t reporter);
// Reports through the installed reporter.
void tracked_report_error(const char* format, ...);

}  // namespace interp

#endif
