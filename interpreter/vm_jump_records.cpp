// Jump records (see vm_jump_records.h). A record is live while its frame is
// on the chain that the call frames link, from the running function down to
// the run's top level: each frame's return cell names the frame of its
// caller, so a long jump walks only the frames it leaves, and the saved
// stack index tells which of them wrote the buffer.
#include "interpreter/vm_jump_records.h"

#include <algorithm>
#include <cstring>

#include "interpreter/vm.h"

namespace interp {

bool jump_records_t::before(const record_t& record, int level, int32_t frame_cell) {
    return record.level < level || (record.level == level && record.frame_cell < frame_cell);
}

// Walks from the running frame down to the frame whose part of the stack
// holds `stack_index` (above its call frame, not above the frame it called):
// the only frame a jump to that index can resume in.
bool jump_records_t::find_frame_holding(const jump_position_t& at, uint32_t stack_index, frame_found_t* found) const {
    int32_t cell = at.frame_cell;
    uint32_t code = at.code_handle;
    int32_t frame_index = at.frame_index;
    int64_t highest_index = int64_t(at.stack_capacity) - 1;
    while (cell != no_frame_cell && int64_t(cell) + frame_callee_base > int64_t(stack_index)) {
        ++steps_;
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
    if (int64_t(stack_index) > highest_index)
        return false;
    *found = {cell, code, frame_index};
    return true;
}

void jump_records_t::drop_from_top_while_above(int level, int32_t frame_cell) {
    while (!records_.empty() && !before(records_.back(), level, frame_cell + 1)) {
        ++steps_;
        records_.pop_back();
    }
}

// The records of the running frame's cell are all of one function and local
// frame: those another function (or the same at another local frame) wrote
// belong to a frame that has returned, and go before this one is pushed.
// Identical records come from a `__setjmp` run again at the same place (in
// a loop) and are kept once.
void jump_records_t::remember(const jump_position_t& at, const uint32_t* words) {
    drop_from_top_while_above(at.level, at.frame_cell);
    while (!records_.empty() && records_.back().level == at.level && records_.back().frame_cell == at.frame_cell &&
           (records_.back().words[jump_code] != at.code_handle ||
            records_.back().words[jump_frame_index] != uint32_t(at.frame_index))) {
        ++steps_;
        records_.pop_back();
    }
    for (size_t i = records_.size(); i-- > 0 && records_[i].level == at.level && records_[i].frame_cell == at.frame_cell;) {
        ++steps_;
        if (memcmp(records_[i].words, words, sizeof records_[i].words) == 0)
            return;
    }
    ++steps_;
    record_t record = {at.level, at.frame_cell, {}};
    memcpy(record.words, words, sizeof record.words);
    records_.push_back(record);
}

bool jump_records_t::find_live(const jump_position_t& at, const uint32_t* words, int32_t* frame_cell) const {
    frame_found_t frame;
    if (!find_frame_holding(at, words[jump_stack_index], &frame))
        return false;
    if (frame.code_handle != words[jump_code] || uint32_t(frame.frame_index) != words[jump_frame_index])
        return false;
    auto first = std::lower_bound(records_.begin(), records_.end(), frame.cell,
                                  [&at](const record_t& record, int32_t cell) { return before(record, at.level, cell); });
    for (auto record = first; record != records_.end() && record->level == at.level && record->frame_cell == frame.cell;
         ++record) {
        ++steps_;
        if (memcmp(record->words, words, sizeof record->words) == 0) {
            *frame_cell = frame.cell;
            return true;
        }
    }
    return false;
}

void jump_records_t::leave_frames_above(int level, int32_t frame_cell) { drop_from_top_while_above(level, frame_cell); }

void jump_records_t::forget_from_level(int level) {
    while (!records_.empty() && records_.back().level >= level) {
        ++steps_;
        records_.pop_back();
    }
}

}  // namespace interp
