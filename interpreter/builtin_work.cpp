// Fills and copies in slices reported to the stop poll.
#include "interpreter/builtin_work.h"

#include <cstring>

namespace interp {

bool fill_in_slices(unsigned char* bytes, int value, uint64_t count) {
    return work_in_slices(count, [&](uint64_t offset, uint64_t length) {
        memset(bytes + offset, value, length);
        return true;
    });
}

// A destination above an overlapping source is copied from the end down, so
// that no slice overwrites source bytes a later slice still reads.
bool move_in_slices(unsigned char* destination, const unsigned char* source, uint64_t count) {
    if (destination <= source || destination >= source + count)
        return work_in_slices(count, [&](uint64_t offset, uint64_t length) {
            memmove(destination + offset, source + offset, length);
            return true;
        });
    return work_in_slices(count, [&](uint64_t offset, uint64_t length) {
        uint64_t from_end = count - offset - length;
        memmove(destination + from_end, source + from_end, length);
        return true;
    });
}

}  // namespace interp
