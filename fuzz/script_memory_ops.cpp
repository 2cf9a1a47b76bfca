// Random allocate / free / resize / translate sequences on a small script
// memory, checked against a model of every block's contents. Any access
// outside the reservation faults; any mixing of blocks fails the model check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "fuzz/FuzzInput.h"
#include "interpreter/script_memory.h"

namespace {

using fuzz::Reader;
using fuzz::check;

struct BlockModel {
    uint32_t size;
    uint8_t fill;
};

void check_block(script_memory_t& space, script_addr_t block, const BlockModel& model) {
    const uint8_t* bytes = static_cast<const uint8_t*>(space.translate(block, model.size));
    check(bytes != nullptr);
    for (uint32_t i = 0; i < model.size; ++i)
        check(bytes[i] == model.fill);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static script_memory_t space;
    static bool reserved = space.reserve(4u << 20);
    if (!reserved)
        return 0;
    std::map<script_addr_t, BlockModel> blocks;
    Reader in{data, size};
    while (in.size) {
        uint32_t op = in.take(1) % 5;
        uint32_t value = in.take(op == 3 ? 4 : 2);
        uint8_t fill = static_cast<uint8_t>(in.take(1));
        auto pick = [&]() {
            auto it = blocks.begin();
            std::advance(it, value % blocks.size());
            return it;
        };
        if (op == 0 || blocks.empty()) {  // allocate
            uint32_t want = value % 3 ? value % 2048 : value % 20000;
            script_addr_t block = space.allocate(want);
            if (!block)
                continue;
            check(blocks.find(block) == blocks.end());
            memset(space.translate(block, want), fill, want);
            blocks[block] = {want, fill};
        } else if (op == 1) {  // free a live block
            auto it = pick();
            check_block(space, it->first, it->second);
            check(space.free(it->first));
            blocks.erase(it);
        } else if (op == 2) {  // resize a live block
            auto it = pick();
            BlockModel model = it->second;
            check_block(space, it->first, model);
            uint32_t want = (value * 7) % 20000;
            script_addr_t moved = space.resize(it->first, want);
            if (!moved) {
                check_block(space, it->first, model);
                continue;
            }
            blocks.erase(it);
            uint32_t kept = want < model.size ? want : model.size;
            check_block(space, moved, {kept, model.fill});
            memset(space.translate(moved, want), fill, want);
            blocks[moved] = {want, fill};
        } else if (op == 3) {  // translate any 32-bit value, write through it
            uint32_t length = fill;
            void* native = space.translate(value, length);
            uint64_t end = uint64_t(value) + length;
            check((native != nullptr) == (value >= script_first_address && end <= space.limit()));
            // Touch both ends: a wrong answer would fault outside the
            // committed part of the reservation.
            if (native && length) {
                volatile const uint8_t* bytes = static_cast<const uint8_t*>(native);
                (void)bytes[0];
                (void)bytes[length - 1];
            }
        } else {  // free what is not a block start
            if (!space.is_block(value))
                check(!space.free(value));
        }
    }
    for (auto& entry : blocks) {
        check_block(space, entry.first, entry.second);
        check(space.free(entry.first));
    }
    check(space.live_blocks() == 0);
    return 0;
}
