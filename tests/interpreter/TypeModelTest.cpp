// Type model: chains, sizes of the script machine, copies, ownership and
// compatibility.
#include "interpreter/type_model.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/tracked_memory.h"

using namespace interp;

namespace {

// Messages the tracked-memory error reporter has passed in during the current test. SetUp clears
// it, so each test sees only its own reports.
std::vector<std::string> reported;

// Formats a reported message into a 1024-byte buffer before storing it. vsnprintf cuts longer
// messages short instead of writing past the buffer.
void capture_error(const char* format, ...) {
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    reported.push_back(text);
}

// Builds a chain from codes, outermost first: chain({14, 2}) is char*.
type_node_t* chain(std::initializer_list<int> codes) {
    // Walks the codes from last to first, so each new node wraps the one built before it and the
    // first code ends up at the head. For {pointer, char}, char is built first, then pointer ->
    // char. An empty list returns nullptr.
    std::vector<int> list(codes);
    type_node_t* result = nullptr;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        result = make_type(*it, result);
    return result;
}

type_node_t* array_of(long count, type_node_t* element) {
    type_node_t* node = make_type(type_code_array, element);
    // make_type takes only a code and a successor, so the count is stored afterwards.
    // ChainAccessors shows the count reading back through the node's data field.
    set_type_array_count(node, count);
    return node;
}

char* tracked_text(const char* text) {
    // Allocated through tracked memory, so the name is counted by tracked_live_blocks and the leak
    // checks expect it to be freed with the structure information.
    char* copy = static_cast<char*>(tracked_malloc("", __LINE__, strlen(text) + 1));
    strcpy(copy, text);
    return copy;
}

// A struct node owning a new structure information with the given members.
type_node_t* make_struct(std::vector<std::pair<const char*, type_node_t*>> members) {
    // Lays members out in order, each at the next multiple of its alignment, then pads the total
    // to the largest alignment. The three member arrays are zero-filled by calloc before the loop
    // fills them.
    struct_info_t* info =
        static_cast<struct_info_t*>(tracked_malloc("", __LINE__, sizeof(struct_info_t)));
    uint32_t count = static_cast<uint32_t>(members.size());
    info->member_count = count;
    info->member_types =
        static_cast<type_node_t**>(tracked_calloc("", __LINE__, count, sizeof(type_node_t*)));
    info->member_names = static_cast<char**>(tracked_calloc("", __LINE__, count, sizeof(char*)));
    info->member_offsets =
        static_cast<uint32_t*>(tracked_calloc("", __LINE__, count, sizeof(uint32_t)));
    uint32_t offset = 0;
    uint32_t alignment = 1;
    for (uint32_t i = 0; i < count; ++i) {
        info->member_names[i] = tracked_text(members[i].first);
        info->member_types[i] = members[i].second;
        // A member with alignment 0 is treated as 1 so the rounding below still works. Examples
        // are void, a function, or the null placeholder used by the self-referential test, since
        // type_align(nullptr) is 0.
        uint32_t align = std::max(1u, type_align(members[i].second));
        // Rounds up to a multiple of align, which holds only when align is a power of two. After a
        // char, offset 1 with int alignment 4 gives (1+3) & -4 = 4.
        offset = (offset + align - 1) & -align;
        info->member_offsets[i] = offset;
        // A null member type has size 0, so a placeholder adds nothing to the offsets of later
        // members.
        offset += type_size(members[i].second);
        alignment = std::max(alignment, align);
    }
    info->alignment = alignment;
    // Padding the total keeps every element of an array of this structure aligned. For char, int,
    // double the end is already 16; for a single int it is 4.
    info->size = (offset + alignment - 1) & -alignment;
    info->complete = 1;
    type_node_t* node = make_type(type_code_struct, nullptr);
    // The head node is not borrowed, so free_type_chain releases the information and its member
    // chains with it. The leak checks in later tests rely on this.
    node->data = info;
    return node;
}

class TypeModelTest : public ::testing::Test {
protected:
    // Records the live block count after resetting the reporter and pointer mode, so leak checks
    // compare only against what the test itself allocated.
    void SetUp() override {
        reported.clear();
        set_tracked_error_reporter(capture_error);
        set_new_pointer_safety(1);
        live_at_start = tracked_live_blocks();
    }
    void TearDown() override {
        // Restores the reporter and safe pointer mode, so a test that switched to unsafe pointers
        // cannot change the sizes seen by the next test.
        set_tracked_error_reporter(nullptr);
        set_new_pointer_safety(1);
    }
    uint32_t live_at_start = 0;
};

// In safe mode a pointer takes 12 bytes aligned to 4. value_at takes the size of its target. Void
// and function chains have size and alignment 0.
TEST_F(TypeModelTest, SizesAndAlignmentsOfTheScriptMachine) {
    struct Case {
        std::initializer_list<int> codes;
        uint32_t size;
        uint32_t align;
    };
    const Case cases[] = {
        {{type_code_char}, 1, 1},          {{type_code_uchar}, 1, 1},
        {{type_code_short}, 2, 2},         {{type_code_ushort}, 2, 2},
        {{type_code_int}, 4, 4},           {{type_code_enum}, 4, 4},
        {{type_code_uint}, 4, 4},          {{type_code_long}, 4, 4},
        {{type_code_ulong}, 4, 4},         {{type_code_longlong}, 8, 8},
        {{type_code_float}, 4, 4},         {{type_code_double}, 8, 8},
        {{type_code_pointer, type_code_char}, 12, 4},
        {{type_code_pointer, type_code_double}, 12, 4},
        {{type_code_value_at, type_code_double}, 8, 8},
        {{type_code_void}, 0, 0},          {{type_code_function, type_code_int}, 0, 0},
    };
    for (const Case& c : cases) {
        type_node_t* type = chain(c.codes);
        // Streams the head code so a failing row can be told apart from the others.
        EXPECT_EQ(type_size(type), c.size) << *c.codes.begin();
        EXPECT_EQ(type_align(type), c.align) << *c.codes.begin();
        free_type_chain(type);
    }
    EXPECT_EQ(type_size(nullptr), 0u);
    EXPECT_EQ(type_align(nullptr), 0u);
    const uint32_t basic[] = {1, 2, 4, 4, 8, 4, 8, 4};
    // Indexes 0 through 7 have fixed sizes. Indexes 8 and -1 fall outside the table and give 0.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(basic_type_size(i), basic[i]);
    EXPECT_EQ(basic_type_size(8), 0u);
    EXPECT_EQ(basic_type_size(-1), 0u);
}

TEST_F(TypeModelTest, ArraysMultiplyTheirElementSize) {
    type_node_t* ints = array_of(10, chain({type_code_int}));
    // Array size is count times element size, with the element's alignment. The matrix is 3×5
    // doubles, 15×8 = 120 bytes; four safe pointers are 4×12 = 48 bytes.
    EXPECT_EQ(type_size(ints), 40u);
    EXPECT_EQ(type_align(ints), 4u);
    type_node_t* matrix = array_of(3, array_of(5, chain({type_code_double})));
    EXPECT_EQ(type_size(matrix), 120u);
    EXPECT_EQ(type_align(matrix), 8u);
    type_node_t* pointers = array_of(4, chain({type_code_pointer, type_code_char}));
    EXPECT_EQ(type_size(pointers), 48u);
    EXPECT_TRUE(reported.empty());
    free_type_chain(ints);
    free_type_chain(matrix);
    free_type_chain(pointers);
}

TEST_F(TypeModelTest, OversizedArraysAreReportedAndTakeFourBytes) {
    struct Case {
        long count;
        int element;
        uint32_t size;  // 4 means refused
        bool error;
    };
    // The limit is 2147483647 bytes. 536870911 ints is 2147483644 bytes, which fits, but one more
    // reaches 2^31 and is refused. 1000000000 doubles is 8000000000 bytes, and a negative count is
    // refused too.
    const Case cases[] = {
        {1000000000L, type_code_double, 4, true},
        {2147483647L, type_code_char, 2147483647u, false},  // exactly the maximum
        {536870911L, type_code_int, 2147483644u, false},
        {536870912L, type_code_int, 4, true},  // 2^31 bytes
        {-1L, type_code_int, 4, true},
    };
    for (const Case& c : cases) {
        // Cleared per row so that reported[0] is this row's message.
        reported.clear();
        type_node_t* type = array_of(c.count, chain({c.element}));
        EXPECT_EQ(type_size(type), c.size) << c.count;
        // ASSERT rather than EXPECT, so reported[0] is never read from an empty vector.
        ASSERT_EQ(reported.size(), c.error ? 1u : 0u) << c.count;
        if (c.error) {
            EXPECT_EQ(reported[0], "Ilegal array size specified (max=2147483647 bytes)");
        }
        free_type_chain(type);
    }
}

TEST_F(TypeModelTest, PointerSafetyFollowsThePointerMode) {
    // The unsafe flag is fixed when the node is created, from the mode in force at that moment,
    // not when its size is asked. So safe stays 12 bytes after the mode changes.
    type_node_t* safe = chain({type_code_pointer, type_code_char});
    set_new_pointer_safety(0);
    type_node_t* unsafe = chain({type_code_pointer, type_code_char});
    EXPECT_FALSE(is_unsafe_pointer(safe));
    EXPECT_TRUE(is_unsafe_pointer(unsafe));
    EXPECT_EQ(type_size(safe), 12u);
    EXPECT_EQ(type_size(unsafe), 4u);
    EXPECT_EQ(type_align(unsafe), 4u);
    // set_type_code applies the same rule; other codes never get the flag.
    set_new_pointer_safety(1);
    // With safety back on, recoding the node as a pointer clears its unsafe flag.
    set_type_code(type_code_pointer, unsafe);
    EXPECT_FALSE(is_unsafe_pointer(unsafe));
    set_new_pointer_safety(0);
    // Made while unsafe mode is on, yet an int node still carries no unsafe qualifier.
    type_node_t* number = chain({type_code_int});
    EXPECT_EQ(number->qualifiers & qualifier_unsafe, 0);
    free_type_chain(safe);
    free_type_chain(unsafe);
    free_type_chain(number);
}

TEST_F(TypeModelTest, StructureLayoutUsesTheseSizes) {
    // An int then an enum: the enum sits at offset 4.
    type_node_t* first = make_struct({{"a", chain({type_code_int})},
                                      {"b", chain({type_code_enum})}});
    EXPECT_EQ(type_struct_info(first)->member_offsets[1], 4u);
    EXPECT_EQ(type_size(first), 8u);
    // char, int, double: offsets 0, 4, 8 and size 16.
    type_node_t* second = make_struct({{"c", chain({type_code_char})},
                                       {"i", chain({type_code_int})},
                                       {"d", chain({type_code_double})}});
    struct_info_t* info = type_struct_info(second);
    EXPECT_EQ(info->member_offsets[1], 4u);
    EXPECT_EQ(info->member_offsets[2], 8u);
    EXPECT_EQ(type_size(second), 16u);
    EXPECT_EQ(type_align(second), 8u);
    // The array takes the 16-byte structure as its element, 3×16 = 48 bytes. Freeing array frees
    // second and its information through the chain, so second is not freed again.
    type_node_t* array = array_of(3, second);
    EXPECT_EQ(type_size(array), 48u);
    free_type_chain(first);
    free_type_chain(array);
    EXPECT_EQ(tracked_live_blocks(), live_at_start);
}

TEST_F(TypeModelTest, CompatibilityTable) {
    struct Case {
        std::initializer_list<int> first;
        std::initializer_list<int> second;
        int compatible;
        int decayed;
    };
    const int P = type_code_pointer, A = type_code_array;
    // Plain compatibility demands matching chains, except that a void pointer matches either way
    // and int matches enum, including behind pointers. The decayed form also lets an array match a
    // pointer to the same element type.
    const Case cases[] = {
        {{P, type_code_void}, {P, type_code_int}, 1, 1},
        {{P, type_code_int}, {P, type_code_void}, 1, 1},
        {{P, type_code_int}, {P, type_code_long}, 0, 0},
        {{type_code_int}, {type_code_enum}, 1, 1},
        {{type_code_enum}, {type_code_int}, 1, 1},
        {{type_code_int}, {type_code_uint}, 0, 0},
        {{type_code_long}, {type_code_longlong}, 0, 0},
        {{P, P, type_code_char}, {P, P, type_code_char}, 1, 1},
        {{P, P, type_code_char}, {P, type_code_char}, 0, 0},
        {{A, type_code_int}, {P, type_code_int}, 0, 1},
        {{P, type_code_int}, {A, type_code_int}, 0, 1},
        {{A, type_code_void}, {P, type_code_int}, 0, 0},
        {{P, type_code_enum}, {P, type_code_int}, 1, 1},
        {{type_code_double}, {type_code_float}, 0, 0},
    };
    for (const Case& c : cases) {
        type_node_t* a = chain(c.first);
        type_node_t* b = chain(c.second);
        EXPECT_EQ(types_compatible(a, b), c.compatible)
            << *c.first.begin() << "/" << *c.second.begin();
        EXPECT_EQ(types_compatible_decayed(a, b), c.decayed)
            << *c.first.begin() << "/" << *c.second.begin();
        free_type_chain(a);
        free_type_chain(b);
    }
    // Two null chains compare equal, while a null chain against a real one does not.
    EXPECT_EQ(types_compatible(nullptr, nullptr), 1);
    type_node_t* single = chain({type_code_int});
    EXPECT_EQ(types_compatible(single, nullptr), 0);
    free_type_chain(single);
}

TEST_F(TypeModelTest, StructuresCompareByMemberNamesAndTypes) {
    // The point structures differ only in their second member. Each mismatch, whether name, type
    // or member count, makes the comparison fail.
    auto point = [](const char* second_name, int second_code) {
        return make_struct({{"x", chain({type_code_int})}, {second_name, chain({second_code})}});
    };
    type_node_t* a = point("y", type_code_int);
    type_node_t* same = point("y", type_code_int);
    type_node_t* renamed = point("z", type_code_int);
    type_node_t* retyped = point("y", type_code_double);
    type_node_t* shorter = make_struct({{"x", chain({type_code_int})}});
    EXPECT_EQ(types_compatible(a, same), 1);
    EXPECT_EQ(types_compatible(a, renamed), 0);
    EXPECT_EQ(types_compatible(a, retyped), 0);
    EXPECT_EQ(types_compatible(a, shorter), 0);
    // copy_type_chain shares the structure information, so the copy is compatible with a even
    // though it owns no layout of its own.
    type_node_t* copy = copy_type_chain(a);
    EXPECT_EQ(types_compatible(a, copy), 1);  // shared information
    for (type_node_t* type : {a, same, renamed, retyped, shorter, copy})
        free_type_chain(type);
    EXPECT_EQ(tracked_live_blocks(), live_at_start);
}

TEST_F(TypeModelTest, SelfReferentialStructuresCompareWithoutEndlessRecursion) {
    // struct node { int value; struct node* next; }, declared twice.
    auto list_node = [](const char* value_name) {
        type_node_t* node = make_struct({{value_name, chain({type_code_int})},
                                         {"next", nullptr}});
        struct_info_t* info = type_struct_info(node);
        // The second member points back to a node sharing this structure's information, so the
        // chain loops. The comparison must recognise a pair it is already comparing rather than
        // descend forever.
        type_node_t* self = make_type(type_code_struct, nullptr);
        self->data = info;
        // Borrowed so that freeing the member chain skips the information that the owning head
        // node frees. Without this the information would be released twice.
        self->borrowed = 1;
        // Replaces the null placeholder after layout, so the pointer's size never entered the
        // offsets computed in make_struct.
        info->member_types[1] = make_type(type_code_pointer, self);
        return node;
    };
    type_node_t* a = list_node("value");
    type_node_t* b = list_node("value");
    type_node_t* c = list_node("other");
    EXPECT_EQ(types_compatible(a, b), 1);
    EXPECT_EQ(types_compatible(a, c), 0);
    free_type_chain(a);
    free_type_chain(b);
    free_type_chain(c);
    EXPECT_EQ(tracked_live_blocks(), live_at_start);
}

int compare_by_return_type(const type_node_t* first, const type_node_t* second) {
    // Compares only what follows each function node, their return types.
    return types_compatible(first->next, second->next);
}

TEST_F(TypeModelTest, FunctionTypesAreComparedByTheInstalledComparer) {
    type_node_t* f = chain({type_code_function, type_code_int});
    type_node_t* g = chain({type_code_declared_function, type_code_int});
    type_node_t* h = chain({type_code_builtin, type_code_double});
    int info_a = 0, info_b = 0;
    f->data = &info_a;
    g->data = &info_b;
    // The data points at local ints, so the nodes must not free it.
    f->borrowed = g->borrowed = 1;  // the test owns the stand-in information
    set_function_type_comparer(nullptr);   // whatever a compiler installed before
    // Nulling any earlier comparer leaves the default. f and g point at different ints, so they
    // are not compatible.
    EXPECT_EQ(types_compatible(f, g), 0);  // default: only shared information
    set_function_type_comparer(compare_by_return_type);
    EXPECT_EQ(types_compatible(f, g), 1);
    // Returns int and double differ, so even the installed comparer says no.
    EXPECT_EQ(types_compatible(f, h), 0);
    set_function_type_comparer(nullptr);
    free_type_chain(f);
    free_type_chain(g);
    free_type_chain(h);
}

TEST_F(TypeModelTest, PointerSafetyAndConstnessComparisons) {
    type_node_t* safe = chain({type_code_pointer, type_code_int});
    set_new_pointer_safety(0);
    type_node_t* unsafe = chain({type_code_pointer, type_code_int});
    type_node_t* unsafe_char = chain({type_code_pointer, type_code_char});
    set_new_pointer_safety(1);
    type_node_t* number = chain({type_code_int});
    // Only pointers whose unsafe flags differ give 0. The pointee is not looked at, so an unsafe
    // int pointer matches an unsafe char pointer.
    EXPECT_EQ(same_pointer_safety(safe, unsafe), 0);
    EXPECT_EQ(same_pointer_safety(unsafe, unsafe_char), 1);
    EXPECT_EQ(same_pointer_safety(safe, safe), 1);
    EXPECT_EQ(same_pointer_safety(number, unsafe), 1);  // codes differ at once

    type_node_t* constant = chain({type_code_int});
    constant->qualifiers |= qualifier_constant_value;
    // The check is one-sided: a plain int against a constant fails, the reverse passes.
    EXPECT_EQ(const_compatible(number, constant), 0);
    EXPECT_EQ(const_compatible(constant, number), 1);
    EXPECT_EQ(const_compatible(constant, constant), 1);
    for (type_node_t* type : {safe, unsafe, unsafe_char, number, constant})
        free_type_chain(type);
}

TEST_F(TypeModelTest, ChainAccessors) {
    type_node_t* pointer = chain({type_code_pointer});
    // append_type attaches the array at the end of the pointer chain and returns the original
    // head.
    type_node_t* whole = append_type(pointer, array_of(7, chain({type_code_char})));
    EXPECT_EQ(whole, pointer);
    EXPECT_EQ(type_code(whole), type_code_pointer);
    EXPECT_EQ(type_code(whole->next), type_code_array);
    EXPECT_EQ(type_array_count(whole->next), 7);
    // The array count is kept in the data field as a pointer-sized integer, so 7 reads back as
    // (void*)7.
    EXPECT_EQ(type_data(whole->next), reinterpret_cast<void*>(7));
    EXPECT_EQ(last_type_code(whole), type_code_char);
    // Changes only the last node, here the char at the end of the array.
    set_last_type_code(type_code_uchar, whole);
    EXPECT_EQ(last_type_code(whole), type_code_uchar);
    EXPECT_EQ(last_type_data(whole), nullptr);
    EXPECT_EQ(type_code(nullptr), -1);
    EXPECT_EQ(last_type_code(nullptr), -1);
    EXPECT_EQ(type_data(nullptr), nullptr);
    type_node_t* tail = chain({type_code_int});
    // Appending to a null chain yields the tail itself.
    EXPECT_EQ(append_type(nullptr, tail), tail);

    char text[128];
    EXPECT_STREQ(type_chain_text(whole, text, sizeof text), "* ARY[7]unsigned char ");
    // free_first_type releases only the head and returns its successor. free_type_chain answers
    // nullptr once the rest is freed.
    type_node_t* second = free_first_type(whole);
    EXPECT_EQ(type_code(second), type_code_array);
    EXPECT_EQ(free_type_chain(second), nullptr);
    free_type_chain(tail);
    EXPECT_EQ(tracked_live_blocks(), live_at_start);
}

TEST_F(TypeModelTest, NodesAreKeptAcrossRollBack) {
    uint32_t mark = next_item_number();
    type_node_t* type = chain({type_code_pointer, type_code_int});
    // Type nodes carry the keep mark and lie outside script memory, so rolling back the item range
    // that covers their creation leaves them alive.
    const tracked_block_t* record = tracked_record_of(type);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mark, tracked_mark_keep);
    EXPECT_FALSE(record->in_script);  // out of reach of script addresses
    free_items_between(mark, next_item_number());
    EXPECT_GE(find_tracked_block(type), 0);
    EXPECT_GE(find_tracked_block(type->next), 0);
    EXPECT_EQ(type_size(type), 12u);
    free_type_chain(type);
}

TEST_F(TypeModelTest, CopiesBorrowAndFreeingThemLeavesTheDataAlone) {
    type_node_t* original = make_struct({{"a", chain({type_code_double})}});
    original->qualifiers = qualifier_read_only;
    // The copy is a new node sharing data and qualifiers, marked borrowed.
    type_node_t* copy = copy_type_chain(original);
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->code, type_code_struct);
    EXPECT_EQ(copy->data, original->data);
    EXPECT_EQ(copy->qualifiers, qualifier_read_only);
    EXPECT_EQ(copy->borrowed, 1);
    uint32_t live = tracked_live_blocks();
    free_type_chain(copy);
    // Freeing a borrowed copy releases the node alone; the structure information and its member
    // chains stay.
    EXPECT_EQ(tracked_live_blocks(), live - 1);  // only the node
    EXPECT_EQ(type_size(original), 8u);         // information intact
    free_type_chain(original);
    EXPECT_EQ(tracked_live_blocks(), live_at_start);
}

TEST_F(TypeModelTest, CloneKeepsBorrowedFlagsAndTypeOrCopyPrefersTheType) {
    type_node_t* original = chain({type_code_pointer, type_code_int});
    original->next->borrowed = 1;
    // Cloning keeps each node's own borrowed flag: 0 at the head, 1 on the int.
    type_node_t* clone = clone_type_chain(original);
    EXPECT_EQ(clone->borrowed, 0);
    EXPECT_EQ(clone->next->borrowed, 1);
    // type_or_copy returns its first argument when it is non-null, else a borrowed copy of the
    // second.
    EXPECT_EQ(type_or_copy(clone, original), clone);
    type_node_t* copy = type_or_copy(nullptr, original);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->borrowed, 1);
    EXPECT_EQ(types_compatible(copy, original), 1);
    EXPECT_EQ(copy_type_chain(nullptr), nullptr);
    for (type_node_t* type : {original, clone, copy})
        free_type_chain(type);
}

TEST_F(TypeModelTest, KeptTailsAreCopiedFromTheFirstKeptNode) {
    type_node_t* tail = chain({type_code_pointer, type_code_char});
    mark_type_kept(tail);
    // The chain is pointer -> array[3] -> (kept) pointer -> char.
    type_node_t* whole = make_type(type_code_pointer, array_of(3, tail));
    // No chain, and a chain without a kept node, both give nullptr.
    EXPECT_EQ(copy_type_from_kept(chain({})), nullptr);
    type_node_t* unkept = chain({type_code_int});
    EXPECT_EQ(copy_type_from_kept(unkept), nullptr);
    // The copy begins at the first kept node, dropping the unkept pointer and array before it. It
    // is kept and borrowed.
    type_node_t* copy = copy_type_from_kept(whole);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->code, type_code_pointer);
    EXPECT_EQ(copy->next->code, type_code_char);
    EXPECT_EQ(copy->next->next, nullptr);
    EXPECT_EQ(copy->kept, 1);
    EXPECT_EQ(copy->borrowed, 1);
    // Clearing borrowed on the head also clears it on the next node, so the flag is applied along
    // the chain.
    set_type_borrowed(copy, 0);
    EXPECT_EQ(copy->next->borrowed, 0);
    for (type_node_t* type : {whole, unkept, copy})
        free_type_chain(type);
}

TEST_F(TypeModelTest, OwnTypeChainReplacesTheUnkeptHeadInOrder) {
    // pointer -> array[4] -> (kept) pointer -> char
    type_node_t* tail = chain({type_code_pointer, type_code_char});
    mark_type_kept(tail);
    type_node_t* head = make_type(type_code_pointer, array_of(4, tail));
    head->qualifiers |= qualifier_read_only;
    // Item numbers of the two unkept head nodes, used afterwards to confirm both blocks were
    // released.
    uint32_t old_items[2] = {tracked_record_of(head)->item, tracked_record_of(head->next)->item};
    uint32_t live = tracked_live_blocks();
    type_node_t* owned = own_type_chain(head);
    ASSERT_NE(owned, nullptr);
    // Both head nodes were replaced by new ones and freed.
    EXPECT_EQ(block_mark_of_item(old_items[0]), -1);
    EXPECT_EQ(block_mark_of_item(old_items[1]), -1);
    // Two blocks freed and two allocated, so the live count is unchanged, and the new head's item
    // number comes after the old ones.
    EXPECT_EQ(tracked_live_blocks(), live);
    EXPECT_GT(tracked_record_of(owned)->item, old_items[1]);
    // The order of the chain stays: pointer to array of 4 pointers to char.
    EXPECT_EQ(owned->code, type_code_pointer);
    EXPECT_EQ(owned->qualifiers, qualifier_read_only);
    ASSERT_EQ(owned->next->code, type_code_array);
    EXPECT_EQ(type_array_count(owned->next), 4);
    EXPECT_EQ(owned->next->next, tail);  // the kept tail is shared, not copied
    // Four safe char pointers, 4×12 = 48 bytes, read through the shared tail.
    EXPECT_EQ(type_size(owned->next), 48u);
    // A kept chain is returned as it is.
    EXPECT_EQ(own_type_chain(tail), tail);
    free_type_chain(owned);
    EXPECT_EQ(tracked_live_blocks(), live_at_start);
}

TEST_F(TypeModelTest, OwnTypeChainLeavesStructureInformationWithTheCopy) {
    type_node_t* tail = chain({type_code_int});
    mark_type_kept(tail);
    type_node_t* structure = make_struct({{"a", chain({type_code_int})}});
    structure->next = tail;  // shape only matters here: the head owns data
    struct_info_t* info = type_struct_info(structure);
    type_node_t* owned = own_type_chain(structure);
    // The new head takes over the structure information and stays unborrowed. Freeing the old head
    // therefore left the information alive, and freeing owned later releases it.
    EXPECT_EQ(owned->data, info);
    EXPECT_EQ(owned->borrowed, 0);
    EXPECT_EQ(type_size(owned), 4u);  // the information was not freed
    free_type_chain(owned);
    EXPECT_EQ(tracked_live_blocks(), live_at_start);
}

}  // namespace
