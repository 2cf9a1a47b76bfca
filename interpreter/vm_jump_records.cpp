// Jump records (see vm_jump_records.h). A record is live while its frame is
// on the chain that the call frames link, from the running function down to
// the run's top level: each frame's return cell names the frame of its
// caller, so a long jump walks only the frames it leaves.
#include "interpreter/vm_jump_records.h"

#include <algorithm>
#include <cstring>

#include "interpreter/vm.h"

namespace interp {

namespace {

// Identical records for one frame come from a `__setjmp` run again at the
// same place (in a loop): a look at the latest few keeps them from piling up.
const size_t recent_records = 8;
const size_t least_prune_count = 32;

}  // namespace

bool jump_records_t::same(const record_t& record, int level, const uint32_t* words) {
    return record.level == level && memcmp(record.words, words, sizeof record.words) == 0;
}

// Walks from the running frame down to the record's frame cell; the record
// is live when that frame runs the record's code with its local frame, and
// the saved stack index lies inside that frame's part of the stack (above
// its call frame, not above the frame it called).
bool jump_records_t::frame_is_live(const jump_position_t& at, const record_t& record) {
    int32_t cell = at.frame_cell;
    uint32_t code = at.code_handle;
    int32_t frame_index = at.frame_index;
    int64_t highest_index = int64_t(at.stack_capacity) - 1;
    while (cell > record.frame_cell) {
        if (int64_t(cell) + frame_callee_base > int64_t(at.stack_capacity))
            return false;
        const val_t* frame = at.stack + cell;
        int32_t caller_cell = int32_t(frame[frame_return_pc].aux);
        // Frames lie below the frames they call: a link that does not go
        // down ends the walk.
        if (caller_cell >= cell || caller_cell < no_frame_cell)
            return false;
        highest_index = cell;
        code = frame[frame_caller_code].uival;
        frame_index = frame[frame_caller_frame].ival;
        cell = caller_cell;
    }
    if (cell != record.frame_cell || code != record.words[jump_code] || uint32_t(frame_index) != record.words[jump_frame_index])
        return false;
    int64_t lowest_index = cell == no_frame_cell ? 0 : int64_t(cell) + frame_callee_base;
    int64_t index = record.words[jump_stack_index];
    return index >= lowest_index && index <= highest_index;
}

void jump_records_t::remember(const jump_position_t& at, const uint32_t* words) {
    size_t look = std::min(records_.size(), recent_records);
    for (size_t i = records_.size(); look-- > 0;) {
        const record_t& record = records_[--i];
        if (record.frame_cell == at.frame_cell && same(record, at.level, words))
            return;
    }
    record_t record = {at.level, at.frame_cell, {}};
    memcpy(record.words, words, sizeof record.words);
    records_.push_back(record);
    if (records_.size() >= prune_at_)
        drop_dead(at);
}

// Records of frames that returned (and of runs that ended) go, and so do
// repeats; outer runs' records stay, their frames are not ours to walk.
void jump_records_t::drop_dead(const jump_position_t& at) {
    size_t kept = 0;
    for (const record_t& record : records_) {
        if (record.level > at.level || (record.level == at.level && !frame_is_live(at, record)))
            continue;
        records_[kept++] = record;
    }
    records_.resize(kept);
    auto before = [](const record_t& a, const record_t& b) {
        if (a.level != b.level)
            return a.level < b.level;
        if (a.frame_cell != b.frame_cell)
            return a.frame_cell < b.frame_cell;
        return memcmp(a.words, b.words, sizeof a.words) < 0;
    };
    auto equal = [](const record_t& a, const record_t& b) {
        return a.level == b.level && a.frame_cell == b.frame_cell && memcmp(a.words, b.words, sizeof a.words) == 0;
    };
    std::sort(records_.begin(), records_.end(), before);
    records_.erase(std::unique(records_.begin(), records_.end(), equal), records_.end());
    prune_at_ = std::max(least_prune_count, records_.size() * 2);
}

bool jump_records_t::find_live(const jump_position_t& at, const uint32_t* words, int32_t* frame_cell) const {
    for (const record_t& record : records_)
        if (same(record, at.level, words) && frame_is_live(at, record)) {
            *frame_cell = record.frame_cell;
            return true;
        }
    return false;
}

void jump_records_t::forget_from_level(int level) {
    size_t kept = 0;
    for (const record_t& record : records_)
        if (record.level < level)
            records_[kept++] = record;
    records_.resize(kept);
    if (records_.empty())
        prune_at_ = least_prune_count;
}

}  // namespace interp
