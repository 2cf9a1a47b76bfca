// Script memory: reservation, commit-as-you-grow and the block allocator.
#include "interpreter/script_memory.h"
#include "foundation/MemoryPolicy.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

script_memory_t script_memory_global;

namespace {

const uint32_t page_size = 4096;
// Commit in steps large enough that growth rarely needs a system call.
const uint32_t commit_step = 1u << 20;
// Freed tails of at least this size give their pages back to the system.
const uint32_t decommit_threshold = 1u << 20;
// Blocks up to this capacity are cached by exact size instead of coalesced:
// scripts allocate many small blocks of few sizes. Before the top grows while
// the caches hold more than a share of it (1 / this), or when the space runs
// short, the caches go back to the coalesced lists: no size is kept from
// memory that another size freed.
const uint32_t small_block_limit = 1024;
const uint32_t cached_share_of_top = 32;
const uint32_t small_class_count = small_block_limit / script_block_alignment;

uint64_t round_up(uint64_t value, uint64_t step) {
    return (value + step - 1) / step * step;
}

uint32_t capacity_for(uint32_t size) {
    if (size == 0)
        size = 1;
    return static_cast<uint32_t>(round_up(size, script_block_alignment));
}

uint32_t small_class_of(uint32_t capacity) {
    return capacity / script_block_alignment - 1;
}

// What the host's C allocator spends on one node of the tables below (a
// 16-byte node of `live`; 40 bytes of a map or set node), its rounding
// included.
const uint64_t live_node_bytes = 32;
const uint64_t free_range_node_bytes = 2 * 48;

}  // namespace

// The allocator's bookkeeping, kept in native memory on purpose.
struct script_memory_impl_t {
    std::unordered_map<uint32_t, uint32_t> live;           // address -> capacity
    std::map<uint32_t, uint32_t> free_by_address;          // address -> size
    std::set<std::pair<uint32_t, uint32_t>> free_by_size;  // (size, address)
    std::vector<uint32_t> small_free[small_class_count];   // cached small blocks
    uint64_t cached_bytes = 0;                              // held by those caches
    uint64_t in_use = 0;
    // The highest top the space ever had: no block has ever covered the
    // bytes from here up, so they are still the zeros the system mapped.
    uint32_t never_used_from = script_first_address;
    // The most blocks live at once since the bookkeeping was last counted.
    // Tables grow with blocks and shrink only when the space runs short
    // (reclaim), so the bookkeeping of blocks freed since then stays charged.
    uint64_t peak_blocks = 0;
    // What the bookkeeping tables held when last counted, and for how many
    // blocks: blocks beyond those are charged script_block_bookkeeping each.
    uint64_t counted_bytes = 0;
    uint64_t counted_blocks = 0;
    // Something was freed since the last reclaim: only then can one help.
    bool freed_since_reclaim = false;

    uint64_t bookkeeping_bytes(uint64_t blocks) const {
        uint64_t beyond = blocks > counted_blocks ? blocks - counted_blocks : 0;
        return counted_bytes + beyond * script_block_bookkeeping;
    }
    uint64_t own_table_bytes() const {
        return live.bucket_count() * sizeof(void*) + live.size() * live_node_bytes +
               free_by_address.size() * free_range_node_bytes;
    }

    static bool affordable(const script_memory_t& space, uint64_t top, uint64_t blocks);
    static script_addr_t place(script_memory_t& space, uint32_t capacity);
    static bool reclaim(script_memory_t& space);
    static void flush_small_caches(script_memory_t& space, bool release_storage);
    static bool commit_to(script_memory_t& space, uint64_t end);
    static script_addr_t take_from_top(script_memory_t& space, uint32_t capacity, uint64_t blocks);
    static script_addr_t take_free_block(script_memory_t& space, uint32_t capacity);
    static void add_free_range(script_memory_t& space, uint32_t address, uint32_t size);
    static void insert_free(script_memory_impl_t& impl, uint32_t address, uint32_t size);
    static void erase_free(script_memory_impl_t& impl, std::map<uint32_t, uint32_t>::iterator it);
    static void lower_limit(script_memory_t& space, uint32_t new_limit);
    static bool grow_in_place(script_memory_t& space, uint32_t address, uint32_t capacity,
                              uint32_t new_capacity);
    static void mark_live(script_memory_t& space, uint32_t address, uint32_t size, bool live);
};

// Sets or clears the live bits of [address, address + size); blocks start
// and end on granule boundaries.
void script_memory_impl_t::mark_live(script_memory_t& space, uint32_t address, uint32_t size,
                                     bool live) {
    uint64_t* map = space.live_map_;
    uint32_t first = address / script_block_alignment;
    uint32_t end = first + size / script_block_alignment;
    for (uint32_t granule = first; granule < end;) {
        uint32_t bit = granule % 64;
        uint32_t count = end - granule < 64 - bit ? end - granule : 64 - bit;
        uint64_t bits = count == 64 ? ~uint64_t(0) : ((uint64_t(1) << count) - 1) << bit;
        if (live)
            map[granule / 64] |= bits;
        else
            map[granule / 64] &= ~bits;
        granule += count;
    }
}

// Whether the space, its top at `top` with `blocks` blocks charged, costs the
// host no more than the reservation: the bytes below the top (a freed block's
// pages stay with the process until the top comes down past them), their bits
// in the live map, and every block's bookkeeping, within the reservation
// less the host's share. Scripts cannot go past the reservation however
// small their blocks are.
bool script_memory_impl_t::affordable(const script_memory_t& space, uint64_t top, uint64_t blocks) {
    uint64_t live_map_bytes = top / script_block_alignment / 8;
    uint64_t countable = space.reserved_ - space.reserved_ / script_host_share;
    return top + live_map_bytes + space.impl_->bookkeeping_bytes(blocks) <= countable;
}

// A block of `capacity` bytes from the caches, the coalesced lists or the
// top, 0 when none fits what the reservation can still pay for.
script_addr_t script_memory_impl_t::place(script_memory_t& space, uint32_t capacity) {
    script_memory_impl_t& impl = *space.impl_;
    uint64_t blocks = std::max<uint64_t>(impl.peak_blocks, impl.live.size() + 1);
    if (!affordable(space, space.limit_, blocks))
        return 0;  // not even the new block's bookkeeping fits
    script_addr_t address = 0;
    if (capacity <= small_block_limit) {
        std::vector<uint32_t>& cache = impl.small_free[small_class_of(capacity)];
        if (!cache.empty()) {
            address = cache.back();
            cache.pop_back();
            impl.cached_bytes -= capacity;
        }
    }
    if (!address)
        address = take_free_block(space, capacity);
    if (!address && impl.cached_bytes > space.limit_ / cached_share_of_top) {
        flush_small_caches(space, false);
        address = take_free_block(space, capacity);
    }
    if (!address)
        address = take_from_top(space, capacity, blocks);
    if (address)
        impl.peak_blocks = blocks;
    return address;
}

// The cached small blocks join the coalesced lists, neighbours merged (a
// class at a time in address order, runs of touching blocks at once; blocks
// of other classes meet in the lists), so that their memory serves every
// size and a free tail lowers the top. Sorted in place: the flush needs no
// memory beyond the caches it empties.
void script_memory_impl_t::flush_small_caches(script_memory_t& space, bool release_storage) {
    script_memory_impl_t& impl = *space.impl_;
    for (uint32_t index = 0; index < small_class_count; ++index) {
        std::vector<uint32_t>& cache = impl.small_free[index];
        uint32_t capacity = (index + 1) * script_block_alignment;
        std::sort(cache.begin(), cache.end());
        for (size_t first = 0; first < cache.size();) {
            uint64_t end = uint64_t(cache[first]) + capacity;
            size_t next = first + 1;
            for (; next < cache.size() && cache[next] == end; ++next)
                end += capacity;
            add_free_range(space, cache[first], static_cast<uint32_t>(end - cache[first]));
            first = next;
        }
        if (release_storage)
            std::vector<uint32_t>().swap(cache);
        else
            cache.clear();
    }
    impl.cached_bytes = 0;
}

// When the space runs short after frees: the caches are merged, the tables
// shrink to the blocks live now (the owner's records too, through the
// hook), the C allocator gives their pages back, and the bookkeeping charge
// becomes what the tables hold now. False when nothing was freed since the
// last time, so a script asking again and again at the limit pays once.
bool script_memory_impl_t::reclaim(script_memory_t& space) {
    script_memory_impl_t& impl = *space.impl_;
    if (!impl.freed_since_reclaim)
        return false;
    impl.freed_since_reclaim = false;
    uint64_t charged = impl.bookkeeping_bytes(impl.peak_blocks);
    flush_small_caches(space, true);
    impl.live.rehash(0);
    uint64_t held = impl.own_table_bytes();
    if (space.bookkeeping_hook_)
        held += space.bookkeeping_hook_();
    // The live blocks keep their worst-case charge (the tables may grow
    // again), never more than before: that was already an upper bound.
    held = std::max<uint64_t>(held, impl.live.size() * uint64_t(script_block_bookkeeping));
    if (held > charged)
        held = charged;
    if (charged - held >= decommit_threshold)
        malloc_trim(0);
    impl.counted_bytes = held;
    impl.counted_blocks = impl.live.size();
    impl.peak_blocks = impl.live.size();
    return true;
}

bool script_memory_impl_t::commit_to(script_memory_t& space, uint64_t end) {
    if (end <= space.committed_)
        return true;
    if (end > space.reserved_)
        return false;
    uint64_t new_committed = round_up(end, commit_step);
    if (new_committed > space.reserved_)
        new_committed = space.reserved_;
    if (mprotect(space.base_ + space.committed_, new_committed - space.committed_,
                 PROT_READ | PROT_WRITE) != 0)
        return false;
    space.committed_ = static_cast<uint32_t>(new_committed);
    return true;
}

script_addr_t script_memory_impl_t::take_from_top(script_memory_t& space, uint32_t capacity, uint64_t blocks) {
    uint64_t end = uint64_t(space.limit_) + capacity;
    if (!affordable(space, end, blocks) || !commit_to(space, end))
        return 0;
    script_addr_t address = space.limit_;
    space.limit_ = static_cast<uint32_t>(end);
    if (space.limit_ > space.impl_->never_used_from)
        space.impl_->never_used_from = space.limit_;
    return address;
}

void script_memory_impl_t::insert_free(script_memory_impl_t& impl, uint32_t address,
                                       uint32_t size) {
    impl.free_by_address[address] = size;
    impl.free_by_size.insert(std::make_pair(size, address));
}

void script_memory_impl_t::erase_free(script_memory_impl_t& impl,
                                      std::map<uint32_t, uint32_t>::iterator it) {
    impl.free_by_size.erase(std::make_pair(it->second, it->first));
    impl.free_by_address.erase(it);
}

// Best fit among the coalesced free blocks; the rest of the block stays free.
script_addr_t script_memory_impl_t::take_free_block(script_memory_t& space, uint32_t capacity) {
    script_memory_impl_t& impl = *space.impl_;
    auto fit = impl.free_by_size.lower_bound(std::make_pair(capacity, 0u));
    if (fit == impl.free_by_size.end())
        return 0;
    uint32_t size = fit->first;
    uint32_t address = fit->second;
    impl.free_by_size.erase(fit);
    impl.free_by_address.erase(address);
    if (size > capacity)
        insert_free(impl, address + capacity, size - capacity);
    return address;
}

void script_memory_impl_t::lower_limit(script_memory_t& space, uint32_t new_limit) {
    uint32_t old_limit = space.limit_;
    space.limit_ = new_limit;
    if (old_limit - new_limit < decommit_threshold)
        return;
    // Keep the pages mapped (they stay part of the commit) but drop their
    // contents, so a large freed tail costs no memory. Dropped with them is
    // what earlier, higher tops left above this one: from the first page on,
    // the space reads as zero again and counts as never used, so blocks made
    // there later are not cleared page by page.
    uint64_t first_page = round_up(new_limit, page_size);
    uint64_t dirty_end = std::max<uint64_t>(old_limit, space.impl_->never_used_from);
    if (first_page < dirty_end &&
        madvise(space.base_ + first_page, dirty_end - first_page, MADV_DONTNEED) == 0)
        space.impl_->never_used_from = static_cast<uint32_t>(first_page);
}

// Returns a freed range to the coalescing lists, merging it with free
// neighbours; a range that ends at the top lowers the top instead.
void script_memory_impl_t::add_free_range(script_memory_t& space, uint32_t address,
                                          uint32_t size) {
    script_memory_impl_t& impl = *space.impl_;
    auto next = impl.free_by_address.find(address + size);
    if (next != impl.free_by_address.end()) {
        size += next->second;
        erase_free(impl, next);
    }
    auto after = impl.free_by_address.lower_bound(address);
    if (after != impl.free_by_address.begin()) {
        auto previous = std::prev(after);
        if (previous->first + previous->second == address) {
            address = previous->first;
            size += previous->second;
            erase_free(impl, previous);
        }
    }
    if (uint64_t(address) + size == space.limit_)
        lower_limit(space, address);
    else
        insert_free(impl, address, size);
}

bool script_memory_impl_t::grow_in_place(script_memory_t& space, uint32_t address,
                                         uint32_t capacity, uint32_t new_capacity) {
    script_memory_impl_t& impl = *space.impl_;
    uint32_t needed = new_capacity - capacity;
    uint32_t end = address + capacity;
    if (end == space.limit_)
        return take_from_top(space, needed, impl.peak_blocks) != 0;
    auto next = impl.free_by_address.find(end);
    if (next == impl.free_by_address.end() || next->second < needed)
        return false;
    uint32_t next_size = next->second;
    erase_free(impl, next);
    if (next_size > needed)
        insert_free(impl, end + needed, next_size - needed);
    return true;
}

bool script_memory_t::reserve(uint32_t bytes) {
    if (base_)
        return false;
    uint64_t size = round_up(bytes, page_size);
    if (size > script_max_reservation)
        size = script_max_reservation;
    if (size < uint64_t(script_first_address) + page_size)
        size = uint64_t(script_first_address) + page_size;
    void* area = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                      -1, 0);
    if (area == MAP_FAILED)
        return false;
    // The live map's pages are touched only where blocks are made.
    uint64_t map_bytes = round_up(size / script_block_alignment / 8 + 8, page_size);
    void* map = mmap(nullptr, map_bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (map == MAP_FAILED) {
        munmap(area, size);
        return false;
    }
    live_map_ = static_cast<uint64_t*>(map);
    base_ = static_cast<unsigned char*>(area);
    reserved_ = static_cast<uint32_t>(size);
    // The hole below the first address is never committed: it stays PROT_NONE.
    committed_ = script_first_address;
    limit_ = script_first_address;
    impl_ = new script_memory_impl_t;
    return true;
}

void script_memory_t::release() {
    if (!base_)
        return;
    munmap(base_, reserved_);
    munmap(live_map_, round_up(reserved_ / script_block_alignment / 8 + 8, page_size));
    live_map_ = nullptr;
    delete impl_;
    base_ = nullptr;
    impl_ = nullptr;
    limit_ = reserved_ = committed_ = 0;
}

script_addr_t script_memory_t::address_of(const void* pointer, uint32_t length) const {
    if (!base_ || !pointer)
        return 0;
    uintptr_t native = reinterpret_cast<uintptr_t>(pointer);
    uintptr_t start = reinterpret_cast<uintptr_t>(base_);
    if (native < start + script_first_address)
        return 0;
    uintptr_t offset = native - start;
    if (offset > limit_ || length > limit_ - offset)
        return 0;
    return static_cast<script_addr_t>(offset);
}

// The first allocation's reservation. A machine that refuses it (a limit on
// address space below the reservation, say) meets the out-of-memory end,
// which may first free cached memory and try again; it returns false only
// when a test's exit hook returns.
static bool reserve_on_first_use(script_memory_t& space) {
    while (!space.reserve())
        if (!OnOutOfMemory(script_default_reservation))
            return false;
    return true;
}

script_addr_t script_memory_t::allocate(uint32_t size) {
    if (!base_ && !reserve_on_first_use(*this))
        return 0;
    if (size > reserved_)
        return 0;
    uint32_t capacity = capacity_for(size);
    script_addr_t address = script_memory_impl_t::place(*this, capacity);
    if (!address && script_memory_impl_t::reclaim(*this))
        address = script_memory_impl_t::place(*this, capacity);
    if (!address)
        return 0;
    impl_->live[address] = capacity;
    impl_->in_use += capacity;
    script_memory_impl_t::mark_live(*this, address, capacity, true);
    return address;
}

// Only bytes some block has covered before need clearing: the large areas
// taken at set-up (global cells, the local area) would otherwise be written
// page by page before any script uses them.
script_addr_t script_memory_t::allocate_zeroed(uint32_t size) {
    uint32_t never_used_from = impl_ ? impl_->never_used_from : script_first_address;
    script_addr_t address = allocate(size);
    if (!address)
        return 0;
    uint64_t end = uint64_t(address) + block_size(address);
    if (end > never_used_from)
        end = never_used_from > address ? never_used_from : address;
    clear_range(address, end);
    return address;
}

// A large range is cleared by dropping its whole pages, which then read as
// zero without being written: writing them would touch every page of a large
// global array that the script may never use.
void script_memory_t::clear_range(uint64_t start, uint64_t end) {
    uint64_t first_page = round_up(start, page_size);
    uint64_t last_page = end / page_size * page_size;
    if (end - start >= decommit_threshold && first_page < last_page &&
        madvise(base_ + first_page, last_page - first_page, MADV_DONTNEED) == 0) {
        memset(base_ + start, 0, static_cast<size_t>(first_page - start));
        memset(base_ + last_page, 0, static_cast<size_t>(end - last_page));
        return;
    }
    memset(base_ + start, 0, static_cast<size_t>(end - start));
}

bool script_memory_t::free(script_addr_t address) {
    if (!impl_)
        return false;
    auto it = impl_->live.find(address);
    if (it == impl_->live.end())
        return false;
    uint32_t capacity = it->second;
    impl_->live.erase(it);
    impl_->in_use -= capacity;
    impl_->freed_since_reclaim = true;
    script_memory_impl_t::mark_live(*this, address, capacity, false);
    if (capacity <= small_block_limit) {
        impl_->small_free[small_class_of(capacity)].push_back(address);
        impl_->cached_bytes += capacity;
    } else
        script_memory_impl_t::add_free_range(*this, address, capacity);
    return true;
}

script_addr_t script_memory_t::resize(script_addr_t address, uint32_t size) {
    if (address == 0)
        return allocate(size);
    if (!impl_ || size > reserved_)
        return 0;
    auto it = impl_->live.find(address);
    if (it == impl_->live.end())
        return 0;
    uint32_t capacity = it->second;
    uint32_t new_capacity = capacity_for(size);
    if (new_capacity <= capacity) {
        // Small blocks keep their class; large ones give their tail back
        // (a large block shrunk to a small size is cached as small on free).
        if (capacity > small_block_limit) {
            it->second = new_capacity;
            impl_->in_use -= capacity - new_capacity;
            if (new_capacity < capacity) {
                script_memory_impl_t::mark_live(*this, address + new_capacity,
                                                capacity - new_capacity, false);
                script_memory_impl_t::add_free_range(*this, address + new_capacity,
                                                     capacity - new_capacity);
            }
        }
        return address;
    }
    if (capacity > small_block_limit &&
        script_memory_impl_t::grow_in_place(*this, address, capacity, new_capacity)) {
        impl_->live[address] = new_capacity;
        impl_->in_use += new_capacity - capacity;
        script_memory_impl_t::mark_live(*this, address + capacity, new_capacity - capacity, true);
        return address;
    }
    script_addr_t moved = allocate(size);
    if (!moved)
        return 0;
    memcpy(base_ + moved, base_ + address, capacity);
    free(address);
    return moved;
}

uint32_t script_memory_t::live_extent(script_addr_t address, uint32_t limit) const {
    if (!base_ || address < script_first_address || address >= limit_)
        return 0;
    if (limit > limit_ - address)
        limit = limit_ - address;
    if (limit == 0)
        return 0;
    uint32_t first = address / script_block_alignment;
    uint32_t last = uint32_t((uint64_t(address) + limit - 1) / script_block_alignment);
    uint32_t granule = first;
    while (granule <= last) {
        uint64_t word = live_map_[granule / 64] >> (granule % 64);
        uint32_t in_word = 64 - granule % 64;
        if (~word == 0 || (in_word < 64 && (~word & ((uint64_t(1) << in_word) - 1)) == 0)) {
            granule += in_word;  // every remaining bit of this word is live
            continue;
        }
        if (!(word & 1u))
            break;
        granule++;
    }
    if (granule > last)
        return limit;
    uint64_t reach = uint64_t(granule) * script_block_alignment;
    return reach <= address ? 0 : uint32_t(reach - address);
}

uint32_t script_memory_t::block_size(script_addr_t address) const {
    if (!impl_)
        return 0;
    auto it = impl_->live.find(address);
    return it == impl_->live.end() ? 0 : it->second;
}

uint64_t script_memory_t::bytes_in_use() const {
    return impl_ ? impl_->in_use : 0;
}

uint32_t script_memory_t::live_blocks() const {
    return impl_ ? static_cast<uint32_t>(impl_->live.size()) : 0;
}

void* script_bind_host_variable(uint32_t size, script_addr_t* address) {
    script_addr_t bound = script_memory().allocate_zeroed(size);
    if (address)
        *address = bound;
    return bound ? script_memory().base() + bound : nullptr;
}

void script_release_host_variable(script_addr_t address) {
    script_memory().free(address);
}
