// The compiler's bound on nested readers (see nesting_guard.h).
#include "interpreter/nesting_guard.h"

#include "interpreter/script_messages.h"

namespace interp {

namespace {

int open_levels = 0;
bool abandoned = false;

}  // namespace

nesting_guard_t::nesting_guard_t(int levels) : levels_(levels), refused_(false) {
    open_levels += levels_;
    if (open_levels <= max_nesting_depth && !abandoned)
        return;
    refused_ = true;
    if (!abandoned) {
        script_error("Nesting too deep (more than %d levels)", max_nesting_depth);
        // Reported or not (an earlier error of the text may be recovering),
        // the text must fail.
        set_script_failed();
        abandoned = true;
    }
}

nesting_guard_t::~nesting_guard_t() { open_levels -= levels_; }

bool nesting_guard_t::input_abandoned() { return abandoned; }

void nesting_guard_t::reset() { abandoned = false; }

}  // namespace interp
