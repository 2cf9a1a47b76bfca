// Accesses through a pointer whose block was freed: every form of access
// (plain, fused by the optimiser, block copies) is refused as an invalid
// memory area and leaves the freed bytes alone, although the pointer's own
// area still covers them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VmTestSupport.h"
#include "interpreter/peephole.h"
#include "interpreter/tracked_memory.h"

using namespace interp;

namespace {

class VmFreedBlockTest : public VmFixture {
protected:
    // A script block of 16 bytes, freed; its address and area stay with the
    // test. `neighbour` keeps the freed range below the top of the space.
    void SetUp() override {
        VmFixture::SetUp();
        void* native = tracked_script_malloc("", 1, 16);
        ASSERT_NE(native, nullptr);
        neighbour_ = tracked_script_malloc("", 2, 16);
        ASSERT_NE(neighbour_, nullptr);
        block_ = script_address_of(native);
        tracked_free("", 3, native);
        bytes_ = static_cast<unsigned char*>(script_translate(block_, 16));
        ASSERT_NE(bytes_, nullptr);  // still inside the space in use
        memset(bytes_, 0x5A, 16);
    }
    void TearDown() override {
        tracked_free("", 4, neighbour_);
        VmFixture::TearDown();
    }

    bool untouched() const {
        for (int i = 0; i < 16; ++i)
            if (bytes_[i] != 0x5A)
                return false;
        return true;
    }

    script_addr_t block_ = 0;
    void* neighbour_ = nullptr;
    unsigned char* bytes_ = nullptr;
};

TEST_F(VmFreedBlockTest, EveryAccessFormIsRefused) {
    struct access_case_t {
        const char* name;
        bool optimise;
        const char* message;
        void (*build)(CodeBuilder& code, uint32_t block);
    };
    const access_case_t cases[] = {
        {"store int", false, "WRITE error in invalid memory area\n",
         [](CodeBuilder& c, uint32_t b) { c.push_pointer(b, b, b + 16).push_int(7).op(op_store_at_int).halt(); }},
        {"store int fused", true, "WRITE error in invalid memory area\n",
         [](CodeBuilder& c, uint32_t b) { c.push_pointer(b, b, b + 16).push_int(7).op(op_store_at_int).halt(); }},
        {"store char", false, "WRITE error in invalid memory area\n",
         [](CodeBuilder& c, uint32_t b) { c.push_pointer(b + 3, b, b + 16).push_int(1).op(op_store_at_char).halt(); }},
        {"store double", false, "WRITE error in invalid memory area\n",
         [](CodeBuilder& c, uint32_t b) { c.push_pointer(b + 8, b, b + 16).push_double(2.5).op(op_store_at_double).halt(); }},
        {"load int", false, "READ error in invalid memory area\n",
         [](CodeBuilder& c, uint32_t b) { c.push_pointer(b + 4, b, b + 16).op(op_load_at_int).halt(); }},
        {"unsafe pointer store", false, "WRITE error in invalid memory area\n",
         [](CodeBuilder& c, uint32_t b) { c.push_pointer(b, 0, unsafe_pointer_end).push_int(9).op(op_store_at_int).halt(); }},
        {"structure copy into it", false, "WRITE error in invalid memory area\n",
         [](CodeBuilder& c, uint32_t b) {
             c.push_pointer(b, b, b + 16).op(op_bump, 1).op(op_address_var, pointer_value(0, 0, 16), 0)
                 .op(op_copy_struct, 16).halt();
         }},
    };
    for (const access_case_t& c : cases) {
        messages().clear();
        CodeBuilder code;
        c.build(code, block_);
        if (c.optimise)
            optimise_code(&code.code());
        EXPECT_EQ(vm_ended_early, run(code)) << c.name;
        EXPECT_EQ(messages(), c.message) << c.name;
        EXPECT_TRUE(untouched()) << c.name;
    }
}

TEST_F(VmFreedBlockTest, ABlockMadeAgainIsReachableAgain) {
    void* again = tracked_script_malloc("", 5, 16);
    ASSERT_EQ(script_address_of(again), block_);  // the same size takes it back
    CodeBuilder code;
    code.push_pointer(block_, block_, block_ + 16).push_int(0x11223344).op(op_store_at_int).halt();
    EXPECT_EQ(vm_finished, run(code)) << messages();
    EXPECT_EQ(messages(), "");
    uint32_t word;
    memcpy(&word, bytes_, 4);
    EXPECT_EQ(word, 0x11223344u);
    tracked_free("", 6, again);
}

}  // namespace
