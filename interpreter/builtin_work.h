// Large blocks worked through by the scripts' builtins in slices, each
// reported to the stop poll (vm_builtin_work): a quit gets through a fill
// or a copy of any size within a bounded time.
#ifndef TVK_INTERPRETER_BUILTIN_WORK_H
#define TVK_INTERPRETER_BUILTIN_WORK_H

#include <cstdint>

#include "interpreter/vm.h"

namespace interp {

// Calls work(offset, length) over [0, total) in slices of at most
// vm_work_slice_bytes and reports each; false when the runs are to end (the
// rest is left undone). `work` answers false to end early by itself.
template <typename Work>
bool work_in_slices(uint64_t total, Work work) {
    for (uint64_t done = 0; done < total;) {
        uint64_t length = total - done < vm_work_slice_bytes ? total - done : vm_work_slice_bytes;
        if (!work(done, length))
            return true;
        done += length;
        if (vm_builtin_work(length))
            return false;
    }
    return true;
}

// memset in slices.
bool fill_in_slices(unsigned char* bytes, int value, uint64_t count);
// memmove in slices: the blocks may overlap, in either order.
bool move_in_slices(unsigned char* destination, const unsigned char* source, uint64_t count);

}  // namespace interp

#endif
