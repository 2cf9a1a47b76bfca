// The three builtin tables: their lengths, order and prototypes as the
// engine set-up registers them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "script/GameBuiltins.h"

namespace {

// Each row holds one table getter: a label for failure output, the expected length, and the names
// of its first and last entries.
struct TableCase {
    const char* label;
    const script_lib_entry_t* (*table)(int*);
    int expectedCount;
    const char* first;
    const char* last;
};

// The three lengths add up to 20 + 45 + 4 = 69, the count that the uniqueness check below expects.
const TableCase tableCases[] = {
    {"maths and canvas", MathCanvasBuiltinTable, 20, "radtodeg", "rand"},
    {"game", GameBuiltinTable, 45, "GetKeyState", "getHardwareID"},
    {"actor", ActorBuiltinTable, 4, "getAllActorsInCollision", "CreateActor"},
};

TEST(GameBuiltinTables, LengthsAndEndsAreThoseTheSetUpRegisters) {
    for (const TableCase& c : tableCases) {
        int count = -1;
        const script_lib_entry_t* table = c.table(&count);
        // This is an ASSERT because the next lines index table[count - 1], which is only
        // meaningful once the count is known to match.
        ASSERT_EQ(count, c.expectedCount) << c.label;
        EXPECT_STREQ(table[0].name, c.first) << c.label;
        EXPECT_STREQ(table[count - 1].name, c.last) << c.label;
    }
}

TEST(GameBuiltinTables, EveryEntryHasAFunctionAndAPrototypeNamingIt) {
    std::set<std::string> names;
    for (const TableCase& c : tableCases) {
        int count = 0;
        const script_lib_entry_t* table = c.table(&count);
        for (int i = 0; i < count; ++i) {
            EXPECT_NE(table[i].function, nullptr) << table[i].name;
            // This is an ASSERT because strstr below reads the prototype and needs it to be
            // non-null.
            ASSERT_NE(table[i].prototype, nullptr) << table[i].name;
            std::string call = std::string(table[i].name) + "(";
            // The prototype must contain the entry's name followed by an opening parenthesis; for
            // rand that is "rand(".
            EXPECT_NE(std::strstr(table[i].prototype, call.c_str()), nullptr) << table[i].prototype;
            // Insertion fails on a name already seen in any of the three tables, which catches a
            // name that appears twice.
            EXPECT_TRUE(names.insert(table[i].name).second) << "twice: " << table[i].name;
        }
    }
    // 69 distinct names equals the sum of the three lengths, so no name repeats, either within a
    // table or across tables.
    EXPECT_EQ(names.size(), 69u);
}

TEST(GameBuiltinTables, ActorTableOrderAndPrototypesNameTheActorType) {
    const char* order[] = {"getAllActorsInCollision", "getclone", "getactor", "CreateActor"};
    int count = 0;
    const script_lib_entry_t* table = ActorBuiltinTable(&count);
    // The loop relies on the actor table having exactly four entries, as the first test asserts,
    // to match the four names in order.
    for (int i = 0; i < count; ++i) {
        EXPECT_STREQ(table[i].name, order[i]);
        // Only the first seven characters are compared, so every actor prototype must begin with
        // the return type "Actor *".
        EXPECT_EQ(std::strncmp(table[i].prototype, "Actor *", 7), 0) << table[i].prototype;
    }
}

}  // namespace
