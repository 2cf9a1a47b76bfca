// Script memory: the one address space that scripts can reach.
//
// Scripts see 32-bit addresses. Every address a script can form is an offset
// into a single reservation of host address space, made once and never moved,
// so that a script address stays valid however the space grows. Everything a
// script can reach lives here: global variable cells, local frames, string
// literals, blocks scripts allocate, variable blocks and the host variables
// the engine binds into scripts. The interpreter's own bookkeeping (code,
// type nodes, symbols) stays in native memory, out of reach of any address.
//
// Accesses go through `translate`, which answers null for anything outside the
// space in use: whatever value a script forges, it can only touch its own
// memory. Offsets below `script_first_address` are never valid, so 0 (and any
// small integer cast to a pointer) never reaches memory.
//
// The allocator keeps its metadata in native memory: a script that scribbles
// over its own memory cannot mislead it into touching anything outside.
#ifndef TVK_INTERPRETER_SCRIPT_MEMORY_H
#define TVK_INTERPRETER_SCRIPT_MEMORY_H

#include <cstddef>
#include <cstdint>

typedef uint32_t script_addr_t;

// The lowest valid script address; everything below is a permanent hole.
const script_addr_t script_first_address = 4096;
// Every block starts on this boundary (doubles and 12-byte pointers need 8).
const uint32_t script_block_alignment = 16;
// Reservation of the interpreter's script memory. Address space, but also
// the most host memory that script memory may cost: blocks are refused once
// their bytes and bookkeeping (script_block_bookkeeping) would not fit in it
// beside the host's share (script_host_share).
// Bookkeeping stays charged after its blocks are freed until the space runs
// short; then the tables shrink and are counted again (see allocate).
const uint32_t script_default_reservation = 1u << 30;
// What one block costs the host beside its bytes, with the C allocator's
// rounding and the tables' spare room at its largest: the allocator's entry
// (a hash node of 32 bytes, and 24 bytes of buckets while they double: 56)
// and the interpreter's record of the block (tracked_memory.h: a record of
// 32 bytes in a bucket a third empty after it grows, 48, and an index entry
// of 16 bytes in an index three eighths full after it doubles, 43). So a
// script making 4-byte blocks (16 with their alignment) without end gets
// null, not the whole machine.
const uint32_t script_block_bookkeeping = 147;
// A share of the reservation (1 / this) is never counted out to blocks: it
// is the room of what the host holds beside the counted tables, the pieces
// its C allocator keeps after the tables grew and shrank among other
// allocations, and the program itself. Without it a space that was filled
// with small blocks, freed and filled again with larger ones held more than
// its reservation.
const uint32_t script_host_share = 16;
// Upper bound of any reservation: keeps 0xFFFFFFFF (the unsafe end) outside.
const uint32_t script_max_reservation = 0xC0000000u;

struct script_memory_impl_t;

// One script address space. The interpreter uses the global instance
// (`script_memory()`); tests may make small private ones.
class script_memory_t {
public:
    constexpr script_memory_t() = default;
    script_memory_t(const script_memory_t&) = delete;
    script_memory_t& operator=(const script_memory_t&) = delete;

    // Reserves `bytes` of address space (rounded up to pages, capped at
    // script_max_reservation). False when already reserved or when the host
    // refuses. Allocation reserves the default size on first use; when the
    // machine refuses that, the process ends as out of memory (the message
    // and exit code 5, see foundation/MemoryPolicy.h): every script and
    // actor variable lives there, so a player without it could not play.
    bool reserve(uint32_t bytes = script_default_reservation);
    // Gives the reservation back; every address becomes invalid. The global
    // instance is never released.
    void release();
    bool is_reserved() const { return base_ != nullptr; }

    // Native pointer to [address, address + length) or null when any byte of
    // it lies outside the space in use. Safe for every 32-bit value.
    void* translate(script_addr_t address, uint32_t length) const {
        if (address < script_first_address || length > limit_ || address > limit_ - length)
            return nullptr;
        return base_ + address;
    }
    // Script address of a native pointer into this space, 0 when the whole
    // range [pointer, pointer + length) is not inside the space in use.
    script_addr_t address_of(const void* pointer, uint32_t length = 0) const;
    bool contains(const void* pointer, uint32_t length = 0) const {
        return address_of(pointer, length) != 0;
    }

    // A block of at least `size` bytes (0 gives a minimal block), aligned to
    // script_block_alignment, contents undefined; 0 when the space is full.
    // Before answering 0 after frees, the space reclaims: freed blocks of
    // every size merge, the tables shrink to the live blocks and their charge
    // is counted again, so what was freed serves any size.
    script_addr_t allocate(uint32_t size);
    // The same, filled with zeros.
    script_addr_t allocate_zeroed(uint32_t size);
    // Frees a block that `allocate` returned. Anything else (0, an address
    // inside a block, an already freed block) is refused with false.
    bool free(script_addr_t address);
    // Resizes a block, keeping its first min(old, new) bytes; new bytes are
    // undefined. May move the block. 0 when the block is not live or the space
    // is full; the old block is then left as it was. Address 0 allocates.
    script_addr_t resize(script_addr_t address, uint32_t size);

    // 1 when every byte of [address, address + length) lies in live blocks
    // (length 0: the byte at `address`). Freed memory answers 0 until a new
    // block takes it, so an access through a pointer kept past a free is
    // caught. Safe for every 32-bit value; one or two bit tests for the
    // small accesses of compiled code.
    bool is_live(script_addr_t address, uint32_t length) const {
        if (length == 0)
            length = 1;
        if (address < script_first_address || length > limit_ || address > limit_ - length)
            return false;
        uint32_t first = address / script_block_alignment;
        uint32_t last = (address + length - 1) / script_block_alignment;
        if (last - first <= 1)
            return live_bit(first) && live_bit(last);
        return live_extent(address, length) == length;
    }
    // Bytes from `address` on (at most `limit`) that lie in live blocks
    // without a gap: how far an access starting there may reach.
    uint32_t live_extent(script_addr_t address, uint32_t limit) const;

    // Usable size of a live block (its rounded capacity), 0 when `address` is
    // not the start of a live block.
    uint32_t block_size(script_addr_t address) const;
    bool is_block(script_addr_t address) const { return block_size(address) != 0; }

    // Bytes held by live blocks (rounded capacities) and their number.
    uint64_t bytes_in_use() const;
    uint32_t live_blocks() const;
    // One past the highest address in use: translate accepts [first, limit).
    uint32_t limit() const { return limit_; }
    uint32_t reservation() const { return reserved_; }

    // Native base, for callers that hold many addresses of one frame at once.
    // Any address used with it must have passed `translate`.
    unsigned char* base() const { return base_; }

    // The owner of records kept per block (the tracked memory of the global
    // instance) shrinks them when the space reclaims and answers the bytes
    // they still hold, which are then charged as bookkeeping.
    typedef uint64_t (*bookkeeping_hook_t)();
    void set_bookkeeping_hook(bookkeeping_hook_t hook) { bookkeeping_hook_ = hook; }

private:
    friend struct script_memory_impl_t;
    void clear_range(uint64_t start, uint64_t end);
    bool live_bit(uint32_t granule) const {
        return (live_map_[granule / 64] >> (granule % 64)) & 1u;
    }
    unsigned char* base_ = nullptr;   // start of the reservation (address 0)
    // One bit per script_block_alignment bytes of the reservation, set while
    // a live block covers them (native memory, mapped with the reservation).
    uint64_t* live_map_ = nullptr;
    uint32_t limit_ = 0;              // end of the part handed out so far
    uint32_t reserved_ = 0;           // bytes of address space reserved
    uint32_t committed_ = 0;          // bytes made readable and writable
    script_memory_impl_t* impl_ = nullptr;  // allocator bookkeeping (native)
    bookkeeping_hook_t bookkeeping_hook_ = nullptr;
};

// The interpreter's script memory: reserved on first allocation, never moved
// nor released. Constant-initialised, so usable from static initialisers.
extern script_memory_t script_memory_global;
inline script_memory_t& script_memory() { return script_memory_global; }

// Shorthands on the global instance.
inline void* script_translate(script_addr_t address, uint32_t length) {
    return script_memory_global.translate(address, length);
}
inline script_addr_t script_address_of(const void* pointer, uint32_t length = 0) {
    return script_memory_global.address_of(pointer, length);
}

// Host variables: storage that the engine binds into scripts by address. The
// engine keeps the native pointer and hands scripts the address. The block is
// zeroed, untracked (a roll-back never frees it) and lives until released.
// Null (address 0) when the script memory is full or unavailable.
void* script_bind_host_variable(uint32_t size, script_addr_t* address);
// Releases host-variable storage made by script_bind_host_variable.
void script_release_host_variable(script_addr_t address);

#endif
