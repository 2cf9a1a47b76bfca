/*
 * Records an initialiser's writes as offset, start and length over one byte store, then replays
 * them onto a target, either zeroing the covered span first or relying on it being zero already.
 */
#include "interpreter/initialiser_image.h"

#include <algorithm>
#include <cstring>

namespace interp {

void initialiser_image_t::extend_to(size_t end) { extent_ = std::max(extent_, end); }

void initialiser_image_t::write(size_t offset, const void* bytes, size_t length) {
    extend_to(offset + length);
    if (length == 0)
        return;
    const unsigned char* source = static_cast<const unsigned char*>(bytes);
    // Only a write that starts exactly where the last one ended merges: 4 bytes at 0, then 4 at 4,
    // leave one record of length 8.
    if (!writes_.empty() && writes_.back().offset + writes_.back().length == offset) {
        // The array element or member after the previous one: one write.
        writes_.back().length += length;
    } else {
        writes_.push_back(write_t{offset, bytes_.size(), length});
    }
    bytes_.insert(bytes_.end(), source, source + length);
}

void initialiser_image_t::copy_to(unsigned char* target, size_t limit) const {
    memset(target, 0, std::min(extent_, limit));
    write_over_zeros(target, limit);
}

void initialiser_image_t::write_over_zeros(unsigned char* target, size_t limit) const {
    for (const write_t& w : writes_) {
        if (w.offset >= limit)
            continue;
        // A write that starts below limit but runs past it is cut: offset 6, length 4 and limit 8
        // copy 2 bytes.
        memcpy(target + w.offset, bytes_.data() + w.start, std::min(w.length, limit - w.offset));
    }
}

}  // namespace interp
