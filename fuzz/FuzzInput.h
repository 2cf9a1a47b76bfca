// Shared by the fuzz targets that decode their input as a sequence of
// operations: big-endian fields taken from the front, and a check that stops
// the run where the model and the code disagree.
#ifndef TVK_FUZZ_FUZZINPUT_H
#define TVK_FUZZ_FUZZINPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/tvkLog.h"

namespace fuzz {

// The fuzzer's bytes, consumed front to back; fields past the end read as
// the bytes that were left (zero when none).
struct Reader {
    const uint8_t* data;
    size_t size;
    uint32_t take(int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes && size; ++i, ++data, --size)
            value = value << 8 | *data;
        return value;
    }
};

// Damaged inputs are refused with a warning each; printing them would slow
// the fuzzer down. Shows errors only, unless TVK_LOG asks for more.
inline bool QuietWarnings() {
    if (!std::getenv("TVK_LOG"))
        tvkLogSetShownLevel(TVK_LOG_ERROR);
    return true;
}

// A crash the fuzzer reports, with the input that led to it.
inline void check(bool condition) {
    if (!condition)
        abort();
}

}  // namespace fuzz

#endif
