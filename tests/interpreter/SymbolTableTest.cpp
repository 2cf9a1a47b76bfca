// The symbol table: the hash, namespaces, private statics, scope order and
// removal by level, mark and source, cells handed out and reused,
// temporaries, and the roll-back of a failed text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/tracked_memory.h"
#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"
#include "tests/interpreter/FrontEndTestSupport.h"

using namespace interp;

namespace {

class SymbolTableTest : public FrontEndFixture {
protected:
    // A symbol as the declaration compiler leaves it: at its level, in order.
    static symbol_t* declare(const char* name, int level, int code = type_code_int,
                             int name_space = namespace_ordinary) {
        symbol_t* symbol = insert_symbol(name_space, name, code);
        EXPECT_NE(symbol, nullptr);
        symbol->level = uint8_t(level);
        order_symbol_by_level(symbol);
        return symbol;
    }
    // Runs `body` while an input of that source name is read.
    template <typename Body>
    static void in_source(const char* source, Body body) {
        push_named_input("", source);
        body();
        pop_input();
    }
    static val_t* global_cell(int index) { return global_cells_of(script_environment()) + index; }
};

TEST_F(SymbolTableTest, HashAddsEachByteToTwiceTheSum) {
    struct Case {
        const char* name;
        int bucket;
    } cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 90},        // 98 + 2 * 97 = 292 = 2 * 101 + 90
        {"AD", 97},        // 68 + 2 * 65 = 198 = 101 + 97: shares the bucket of "a"
        {"\x80", 41},      // -128 taken as 4294967168 = 42524427 * 101 + 41
        {"\x80" "a", 10},  // 97 - 256 = -159, taken as 4294967137
    };
    for (const Case& c : cases)
        EXPECT_EQ(hash_name(c.name), c.bucket) << c.name;
    EXPECT_EQ(hash_name("ab", 7), 292 % 7);
}

TEST_F(SymbolTableTest, NamespacesDoNotSeeEachOther) {
    symbol_t* variable = declare("point", 1);
    symbol_t* tag = declare("point", 1, type_code_struct, namespace_tags);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "point"), variable);
    EXPECT_EQ(lookup_symbol(namespace_tags, "point"), tag);
    EXPECT_EQ(lookup_symbol(namespace_commands, "point"), nullptr);
    delete_symbol(tag);
    EXPECT_EQ(lookup_symbol(namespace_tags, "point"), nullptr);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "point"), variable);
}

TEST_F(SymbolTableTest, PrivateStaticsBelongToTheirSource) {
    symbol_t* in_a = nullptr;
    symbol_t* in_b = nullptr;
    in_source("a.c", [&] {
        in_a = declare("counter", 1);
        in_a->storage_class = storage_static | storage_private;
        EXPECT_EQ(lookup_symbol(namespace_ordinary, "counter"), in_a);
        EXPECT_EQ(private_name_skipped(), 0);
    });
    in_source("b.c", [&] {
        EXPECT_EQ(lookup_symbol(namespace_ordinary, "counter"), nullptr);
        EXPECT_EQ(private_name_skipped(), 1);
        EXPECT_EQ(find_private_symbol_elsewhere(namespace_ordinary, "counter"), in_a);
        in_b = declare("counter", 1);
        in_b->storage_class = storage_static | storage_private;
        EXPECT_EQ(lookup_symbol(namespace_ordinary, "counter"), in_b);
    });
    in_source("a.c", [&] { EXPECT_EQ(lookup_symbol(namespace_ordinary, "counter"), in_a); });
    // A plain global is seen from every source.
    symbol_t* shared = nullptr;
    in_source("a.c", [&] { shared = declare("shared", 1); });
    in_source("b.c", [&] { EXPECT_EQ(lookup_symbol(namespace_ordinary, "shared"), shared); });
}

TEST_F(SymbolTableTest, InnerDeclarationsShadowAndLeaveWithTheirLevel) {
    // "a" and "AD" share a bucket, so their order within it is tested too.
    symbol_t* outer = declare("a", 1);
    symbol_t* other = declare("AD", 1);
    symbol_t* inner = declare("a", 2);
    symbol_t* deeper = declare("AD", 3);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "a"), inner);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "AD"), deeper);
    // A symbol given a lower level moves behind the deeper ones.
    symbol_t* lowered = declare("a", 3);
    lowered->level = 2;
    order_symbol_by_level(lowered);
    EXPECT_EQ(symbol_bucket(97), deeper);
    // An identifier the lexer only met (level 0) in front does not stop the
    // removal.
    symbol_t* met = insert_symbol(namespace_ordinary, "AD", type_code_undeclared);
    ASSERT_EQ(symbol_bucket(97), met);
    remove_symbols_of_level(3);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "AD"), met);
    delete_symbol(met);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "AD"), other);
    EXPECT_NE(lookup_symbol(namespace_ordinary, "a"), outer);
    remove_symbols_of_level(2);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "a"), outer);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "AD"), other);
    (void)inner;
}

TEST_F(SymbolTableTest, RemovalByMarkKeepsBuiltins) {
    symbol_t* old = declare("old", 1);
    uint32_t mark = symbol_mark();
    declare("fresh", 1);
    symbol_t* builtin = declare("host_call", 1, type_code_builtin);
    builtin->value.uival = 1234;
    type_node_t* longer = make_type(type_code_builtin, make_type(type_code_int, nullptr));
    set_symbol_type(builtin, longer);
    remove_symbols_from_mark(mark);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "old"), old);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "fresh"), nullptr);
    ASSERT_EQ(lookup_symbol(namespace_ordinary, "host_call"), builtin);
    EXPECT_EQ(builtin->value.uival, 1234u);
    EXPECT_EQ(type_code(builtin->type), type_code_builtin);
    EXPECT_EQ(builtin->type->next, nullptr);
    EXPECT_STREQ(builtin->source_name, "::script::");
    delete_symbol(builtin);  // builtins outlive every mark: gone by hand
}

TEST_F(SymbolTableTest, RemovalBySourceTakesEveryLevel) {
    in_source("level.c", [&] {
        declare("one", 1);
        declare("two", 2);
        declare("three", 1, type_code_int, namespace_tags);
    });
    symbol_t* kept = declare("kept", 1);
    remove_symbols_of_source("level.c");
    for (const char* name : {"one", "two"})
        EXPECT_EQ(lookup_symbol(namespace_ordinary, name), nullptr) << name;
    EXPECT_EQ(lookup_symbol(namespace_tags, "three"), nullptr);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "kept"), kept);
}

TEST_F(SymbolTableTest, GlobalCellsAreZeroedAndReusedAfterRemoval) {
    symbol_t* first = declare("first", 1);
    ASSERT_TRUE(assign_symbol_cell(first, 1));
    int index = first->value.ival;
    ASSERT_GE(index, 0);
    EXPECT_EQ(global_cell(index)->aux, uint32_t(type_code_int));
    global_cell(index)->ival = 77;
    global_cell(index)->p.ep = 99;
    delete_symbol(first);
    EXPECT_EQ(global_cell(index)->ival, 0);
    EXPECT_EQ(global_cell(index)->p.ep, 0u);
    EXPECT_EQ(global_cell(index)->aux, 0u);

    symbol_t* second = declare("second", 1, type_code_double);
    ASSERT_TRUE(assign_symbol_cell(second, 1));
    EXPECT_EQ(second->value.ival, index);
    EXPECT_EQ(global_cell(index)->aux, uint32_t(type_code_double));

    // A roll-back gives the cell back just the same; a typedef keeps none.
    uint32_t mark = symbol_mark();
    symbol_t* third = declare("third", 1);
    ASSERT_TRUE(assign_symbol_cell(third, 1));
    int third_index = third->value.ival;
    EXPECT_NE(third_index, index);
    remove_symbols_from_mark(mark);
    symbol_t* fourth = declare("fourth", 1);
    ASSERT_TRUE(assign_symbol_cell(fourth, 1));
    EXPECT_EQ(fourth->value.ival, third_index);
    delete_symbol(fourth);
    delete_symbol(second);
}

// The cell of a name bound to an address goes back to that name only: code
// compiled against the name may outlive it.
TEST_F(SymbolTableTest, ABoundNamesCellWaitsForItsNameOnly) {
    symbol_t* bound = declare("bound_name", 1, type_code_reference);
    ASSERT_TRUE(assign_symbol_cell(bound, 1));
    int index = bound->value.ival;
    global_cell(index)->p = ptr_t{4096, 4096, 4100};
    delete_symbol(bound);
    EXPECT_EQ(global_cell(index)->p.p, 0u);
    EXPECT_EQ(global_cell(index)->p.ep, 0u);

    symbol_t* plain = declare("plain_name", 1);
    symbol_t* other = declare("other_bound", 1, type_code_reference);
    ASSERT_TRUE(assign_symbol_cell(plain, 1));
    ASSERT_TRUE(assign_symbol_cell(other, 1));
    EXPECT_NE(plain->value.ival, index);
    EXPECT_NE(other->value.ival, index);
    // A plain variable of the name does not take it either.
    symbol_t* same_plain = declare("bound_name", 1);
    ASSERT_TRUE(assign_symbol_cell(same_plain, 1));
    EXPECT_NE(same_plain->value.ival, index);
    delete_symbol(same_plain);

    symbol_t* again = declare("bound_name", 1, type_code_reference);
    ASSERT_TRUE(assign_symbol_cell(again, 1));
    EXPECT_EQ(again->value.ival, index);
    // Once taken back it waits no more.
    symbol_t* third = declare("bound_name", 1, type_code_reference);
    ASSERT_TRUE(assign_symbol_cell(third, 1));
    EXPECT_NE(third->value.ival, index);
    for (symbol_t* symbol : {third, again, other, plain})
        delete_symbol(symbol);
}

// A cleared game lets many names go at once; each finds its own cell again,
// in whatever order the next game binds them.
TEST_F(SymbolTableTest, ManyBoundNamesEachFindTheirOwnCellAgain) {
    const int count = 40;
    std::vector<std::string> names;
    std::vector<int> cells;
    std::vector<symbol_t*> symbols;
    for (int i = 0; i < count; ++i) {
        names.push_back("many_bound_" + std::to_string(i));
        symbols.push_back(declare(names.back().c_str(), 1, type_code_reference));
        ASSERT_TRUE(assign_symbol_cell(symbols.back(), 1));
        cells.push_back(symbols.back()->value.ival);
    }
    for (symbol_t* symbol : symbols)
        delete_symbol(symbol);
    symbol_t* stranger = declare("many_bound_stranger", 1, type_code_reference);
    ASSERT_TRUE(assign_symbol_cell(stranger, 1));
    for (int cell : cells)
        EXPECT_NE(stranger->value.ival, cell);
    delete_symbol(stranger);
    for (int i = count - 1; i >= 0; --i) {
        symbols[size_t(i)] = declare(names[size_t(i)].c_str(), 1, type_code_reference);
        ASSERT_TRUE(assign_symbol_cell(symbols[size_t(i)], 1));
        EXPECT_EQ(symbols[size_t(i)]->value.ival, cells[size_t(i)]) << names[size_t(i)];
    }
    for (symbol_t* symbol : symbols)
        delete_symbol(symbol);
}

// A reset cuts the table back: cells waiting beyond the cut are gone with
// their names.
TEST_F(SymbolTableTest, AResetForgetsWaitingCellsBeyondTheCut) {
    script_env_t* env = script_environment();
    // The next cell is a new one: the released cells wait aside.
    std::vector<uint32_t> released(env->free_cells, env->free_cells + env->free_cell_count);
    env->free_cell_count = 0;
    save_reset_marks();
    uint32_t used = env->cells_used;
    symbol_t* later = declare("bound_after_reset", 1, type_code_reference);
    ASSERT_TRUE(assign_symbol_cell(later, 1));
    int index = later->value.ival;
    ASSERT_GE(index, int(used));
    uint32_t waiting = script_environment()->bound_cell_count;
    delete_symbol(later);
    EXPECT_EQ(script_environment()->bound_cell_count, waiting + 1);
    reset_to_marks();
    EXPECT_EQ(script_environment()->bound_cell_count, waiting);
    EXPECT_EQ(script_environment()->cells_used, used);
    for (uint32_t index : released)
        release_global_cell(index);
}

TEST_F(SymbolTableTest, CellsDoNotMoveWhenTheTableGrows) {
    script_env_t* env = script_environment();
    val_t* before = global_cells_of(env);
    uint32_t capacity = env->cell_capacity;
    uint32_t used = env->cells_used;
    uint32_t released = env->free_cell_count;
    env->free_cell_count = 0;
    env->cells_used = capacity;  // pretend the table is full
    int index = allocate_cell_index(1);
    EXPECT_EQ(index, int(capacity));
    EXPECT_EQ(env->cell_capacity, capacity + 1);
    EXPECT_EQ(global_cells_of(env), before);
    env->cells_used = used;
    env->cell_capacity = capacity;
    env->free_cell_count = released;
}

TEST_F(SymbolTableTest, TemporariesAreNumberedAndReleased) {
    script_env_t* env = script_environment();
    uint32_t top = env->local_top;
    symbol_t* first = make_temporary(type_code_struct, 2);
    symbol_t* second = make_temporary(type_code_struct, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(strncmp(first->name, "__TeMp", 6), 0);
    EXPECT_EQ(atoi(second->name + 6), atoi(first->name + 6) + 1);
    EXPECT_EQ(env->local_top, top + 2);
    EXPECT_EQ(first->value.ival, int(top));
    release_temporaries(0);
    EXPECT_EQ(env->local_top, top);
    std::string first_name = first->name;
    remove_temporary_symbols();
    EXPECT_EQ(lookup_symbol(namespace_ordinary, first_name.c_str()), nullptr);
    // Numbers are never reused.
    symbol_t* third = make_temporary(type_code_union, 2);
    EXPECT_EQ(atoi(third->name + 6), atoi(first_name.c_str() + 6) + 2);
    release_temporaries(0);
    remove_temporary_symbols();
}

TEST_F(SymbolTableTest, ParameterOffsetsAreNegated) {
    symbol_t* a = declare("pa", 2);
    symbol_t* b = declare("pb", 2);
    a->value.ival = 0;
    b->value.ival = 1;
    negate_parameter_offsets(namespace_ordinary, 2, 1);
    EXPECT_EQ(a->value.ival, -1);
    EXPECT_EQ(b->value.ival, -2);
    negate_parameter_offsets(namespace_ordinary, 2, 2);
    EXPECT_EQ(a->value.ival, -1);  // -2 - (-1)
    EXPECT_EQ(b->value.ival, 0);   // -2 - (-2)
}

TEST_F(SymbolTableTest, ClaimsMoveFunctionsButNotOtherSourcesVariables) {
    symbol_t* variable = nullptr;
    symbol_t* function = nullptr;
    in_source("a.c", [&] {
        variable = declare("v", 1);
        function = declare("f", 1, type_code_declared_function);
    });
    uint32_t variable_id = variable->id;
    in_source("b.c", [&] {
        EXPECT_EQ(claim_symbol_for_source(variable), type_code_int);
        EXPECT_EQ(claim_symbol_for_source(function), type_code_declared_function);
    });
    EXPECT_EQ(variable->id, variable_id);
    EXPECT_STREQ(variable->source_name, "a.c");
    EXPECT_STREQ(function->source_name, "b.c");
    EXPECT_STREQ(function->previous_source, "a.c");
}

TEST_F(SymbolTableTest, ObjectStackPopsInReverseOrder) {
    object_stack_t stack = {};
    int objects[5];
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(object_stack_push(&stack, &objects[i], i, -i));
    object_stack_entry_t entry;
    for (int i = 4; i >= 0; --i) {
        ASSERT_TRUE(object_stack_pop(&stack, &entry));
        EXPECT_EQ(entry.pointer, &objects[i]);
        EXPECT_EQ(entry.first, i);
        EXPECT_EQ(entry.second, -i);
    }
    EXPECT_FALSE(object_stack_pop(&stack, &entry));
    EXPECT_EQ(stack.entries, nullptr);
}

TEST_F(SymbolTableTest, KeywordTablesAreSearchedInOrder) {
    const keyword_t table[] = {{"one", 1}, {"two", 2}, {"one", 3}};
    EXPECT_EQ(find_keyword_code(table, "one", 3), 1);
    EXPECT_EQ(find_keyword_code(table, "two", 3), 2);
    EXPECT_EQ(find_keyword_code(table, "two", 1), 0);
    EXPECT_EQ(find_keyword_code(table, "three", 3), 0);
}

TEST_F(SymbolTableTest, ResetMarksTakeEverythingLaterBack) {
    symbol_t* before = declare("before_reset", 1);
    ASSERT_TRUE(assign_symbol_cell(before, 1));
    global_cell(before->value.ival)->ival = 5;
    // The include-path list keeps its array once it has one.
    add_include_path("/warm");
    remove_include_path("/warm");
    // So does the table of source names, which the interpreter's own name
    // is no entry of: the first named text makes its array.
    push_named_input("", "warm.c");
    pop_input();
    remove_source_name("warm.c");
    save_reset_marks();
    uint32_t blocks = tracked_live_blocks();
    // The list of released cells may come to exist on the way, and stays.
    bool had_free_list = script_environment()->free_cells != nullptr;
    uint32_t used = script_environment()->cells_used;
    EXPECT_EQ(run_named_script_text("#define LATER 1\nint later_name;", "later.c"), 0);
    add_include_path("/later");
    symbol_t* after = declare("after_reset", 1);
    ASSERT_TRUE(assign_symbol_cell(after, 1));
    global_cell(before->value.ival)->ival = 6;
    reset_to_marks();
    EXPECT_EQ(find_macro("LATER"), -1);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "later_name"), nullptr);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "after_reset"), nullptr);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "before_reset"), before);
    EXPECT_EQ(global_cell(before->value.ival)->ival, 5);
    EXPECT_EQ(script_environment()->cells_used, used);
    EXPECT_FALSE(has_source_name("later.c"));
    EXPECT_EQ(remove_include_path("/later"), 0);
    EXPECT_EQ(tracked_live_blocks(), blocks + (had_free_list ? 0 : 1));
    delete_symbol(before);
}

// A symbol goes with what it owns: a function its code (with switch tables
// and argument types), a file-level aggregate its storage block.
TEST_F(SymbolTableTest, FreeingASymbolFreesItsCodeAndStorage) {
    uint32_t blocks = tracked_live_blocks();
    uint32_t handles = live_handle_count();
    // Tables that may come to exist on the way and then stay.
    bool had_free_list = script_environment()->free_cells != nullptr;
    bool had_handle_table = vm_handle_table != nullptr;

    symbol_t* function = declare("fn", 1, type_code_function);
    ASSERT_TRUE(assign_symbol_cell(function, 1));
    code_t* body = static_cast<code_t*>(tracked_malloc(__FILE__, __LINE__, sizeof(code_t)));
    ASSERT_NE(body, nullptr);
    switch_table_t* table =
        static_cast<switch_table_t*>(tracked_malloc(__FILE__, __LINE__, sizeof(switch_table_t)));
    table->count = 1;
    table->entries = static_cast<val_t*>(tracked_malloc(__FILE__, __LINE__, sizeof(val_t)));
    ASSERT_TRUE(emit_instruction(body, op_switch_jump, int_value(int32_t(register_switch_table(table))), 0));
    type_node_t* argument_type = make_type(type_code_double, nullptr);
    ASSERT_TRUE(emit_instruction(body, op_set_arg_type,
                                 int_value(int32_t(register_type_chain(argument_type))), 0));
    ASSERT_TRUE(add_code_label(&body->labels, "done", 1));
    int cell = function->value.ival;
    global_cell(cell)->uival = register_code_block(body);
    EXPECT_EQ(live_handle_count(), handles + 3);

    symbol_t* array = declare("table_of_ints", 1, type_code_array);
    ASSERT_TRUE(assign_symbol_cell(array, 1));
    void* storage = tracked_script_malloc(__FILE__, __LINE__, 64);
    ASSERT_NE(storage, nullptr);
    global_cell(array->value.ival)->p = ptr_t{script_address_of(storage), script_address_of(storage),
                                              script_address_of(storage) + 64};

    delete_symbol(function);
    delete_symbol(array);
    EXPECT_EQ(live_handle_count(), handles);
    EXPECT_EQ(tracked_live_blocks(), blocks + (had_free_list ? 0 : 1) + (had_handle_table ? 0 : 1));
    EXPECT_EQ(global_cell(cell)->uival, 0u);
}

// A text may carry the name the interpreter gives its own texts and its base
// input. Taking that source out takes what the named text defined and its
// name, never what the interpreter's own texts defined nor the name its base
// input reads under.
TEST_F(SymbolTableTest, ATextNamedLikeTheInterpretersOwnTextsIsASourceOfItsOwn) {
    ASSERT_EQ(run_script_text("#define OWN_MACRO 3\nint own_value = 4;"), 0);
    ASSERT_EQ(run_named_script_text("#define NAMED_MACRO 2\nint named_value;", "::script::"), 0);
    ASSERT_TRUE(has_source_name("::script::"));
    for (int removal = 0; removal < 2; ++removal) {
        remove_symbols_of_source("::script::");
        remove_macros_of_source("::script::");
        remove_source_name("::script::");
        EXPECT_EQ(lookup_symbol(namespace_ordinary, "named_value"), nullptr);
        EXPECT_EQ(find_macro("NAMED_MACRO"), -1);
        ASSERT_NE(lookup_symbol(namespace_ordinary, "own_value"), nullptr) << removal;
        EXPECT_GE(find_macro("OWN_MACRO"), 0) << removal;
        EXPECT_FALSE(has_source_name("::script::"));
        EXPECT_STREQ(preprocessor_source_name(), "::script::");
    }
    EXPECT_EQ(run_script_text("own_value = own_value + OWN_MACRO;"), 0) << messages();
    symbol_t* own = lookup_symbol(namespace_ordinary, "own_value");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(global_cell(own->value.ival)->ival, 7);
    EXPECT_EQ(messages(), "");
}

// What a failed text leaves: nothing. A text that compiles keeps what it
// defined.
TEST_F(SymbolTableTest, AFailedTextIsRolledBackCompletely) {
    run_script_text("char* warm = \"literal\";");
    const char* failing =
        "#define GONE(x) x\nint never_seen_before; char* s = \"a literal\"; int g = GONE(1);\n#error stop here\nint after_error;";
    // The lists that come to exist on first use (released cells, strings)
    // settle on a first failure.
    run_named_script_text(failing, "failing.c");
    remove_source_name("failing.c");
    messages().clear();
    uint32_t blocks = tracked_live_blocks();
    uint32_t symbols = symbol_count();
    int macros = macro_count();
    int sources = source_name_count();
    uint32_t strings = strings_count();
    EXPECT_EQ(run_named_script_text(failing, "failing.c"), -1);
    EXPECT_EQ(messages(), "Error: line 3: stop here\n");
    EXPECT_EQ(find_macro("GONE"), -1);
    EXPECT_EQ(lookup_symbol(namespace_ordinary, "never_seen_before"), nullptr);
    EXPECT_EQ(macro_count(), macros);
    EXPECT_EQ(symbol_count(), symbols);
    EXPECT_EQ(strings_count(), strings);
    // The source name of the text itself was pushed before its marks.
    EXPECT_EQ(source_name_count(), sources + 1);
    remove_source_name("failing.c");
    EXPECT_EQ(tracked_live_blocks(), blocks);

    EXPECT_EQ(run_named_script_text("#define KEPT 1\nint seen;", "kept.c"), 0);
    EXPECT_GE(find_macro("KEPT"), 0);
    EXPECT_NE(lookup_symbol(namespace_ordinary, "seen"), nullptr);
    remove_symbols_of_source("kept.c");
    remove_macros_of_source("kept.c");
    remove_source_name("kept.c");
    EXPECT_EQ(tracked_live_blocks(), blocks);
    EXPECT_EQ(symbol_count(), symbols);
}

// A failed text gives its global cells back for reuse one by one; the list
// that keeps them grows by steps, not by one cell a time (a realloc a cell
// copies the whole list each time where the allocator moves blocks: 65,534
// globals took minutes to roll back under the sanitizers). The failed text
// asks for no more memory than the same text that succeeds, but for a few
// growths of that list.
TEST_F(SymbolTableTest, AFailedTextGivesItsCellsBackInAFewGrowths) {
    const int globals = 4000;
    auto declarations = [&](const char* prefix) {
        std::string text;
        for (int i = 0; i < globals; ++i)
            text += std::string("int ") + prefix + std::to_string(i) + ";\n";
        return text;
    };
    uint32_t first = tracked_request_count();
    ASSERT_EQ(run_script_text(declarations("kept").c_str()), 0);
    uint32_t succeeding = tracked_request_count() - first;
    first = tracked_request_count();
    ASSERT_EQ(run_script_text((declarations("dropped") + "#error refused\n").c_str()), -1);
    uint32_t failing = tracked_request_count() - first;
    messages().clear();
    EXPECT_LT(failing, succeeding + globals / 8) << "succeeding text " << succeeding;
}

// Beside thousands of names, each failed text (a declaration refused past
// the names limit is one) takes back what it made by visiting the buckets
// its own symbols went to and the blocks it made, not the whole table and
// every block: the work follows the failed texts, not the table.
TEST_F(SymbolTableTest, AFailedTextsRollBackVisitsOnlyWhatItMade) {
    const int names = 6000, failures = 40;
    std::string many;
    for (int i = 0; i < names; ++i)
        many += "int many" + std::to_string(i) + ";";
    ASSERT_EQ(run_script_text(many.c_str()), 0);
    auto failing = [](int i) {
        std::string n = std::to_string(i);
        return "int extra" + n + "; struct shape" + n + " { int a; double b; } v" + n + "; char* t" + n +
               " = \"text\"; int f" + n + "(int x) { return x + 1; }\n#error refused\n";
    };
    // The lists that come to exist on first use settle on a first failure.
    run_script_text(failing(failures).c_str());
    messages().clear();
    uint32_t blocks = tracked_live_blocks();
    uint32_t symbols = symbol_count();
    uint64_t symbol_steps = symbol_removal_steps(), block_steps = tracked_rollback_steps();
    uint64_t items_made = 0;
    for (int i = 0; i < failures; ++i) {
        uint32_t items = tracked_item_counter();
        ASSERT_EQ(run_script_text(failing(i).c_str()), -1);
        items_made += tracked_item_counter() - items;
        ASSERT_EQ(lookup_symbol(namespace_ordinary, ("extra" + std::to_string(i)).c_str()), nullptr);
        ASSERT_EQ(symbol_count(), symbols) << i;
        ASSERT_EQ(tracked_live_blocks(), blocks) << i;
    }
    symbol_steps = symbol_removal_steps() - symbol_steps;
    block_steps = tracked_rollback_steps() - block_steps;
    uint32_t longest = 0;
    for (int bucket = 0; bucket < symbol_bucket_count; ++bucket) {
        uint32_t length = 0;
        for (const symbol_t* symbol = symbol_bucket(bucket); symbol; symbol = symbol->next)
            ++length;
        longest = std::max(longest, length);
    }
    // Each text names at most eight symbols (its five names, the tag, the
    // parameter, the literal's helper), each in one bucket; the blocks it
    // made were each noted once, or twice when they moved. Walking the
    // table each time visits failures x symbols, the blocks failures x
    // blocks.
    EXPECT_LE(symbol_steps, uint64_t(failures) * 8 * (longest + 8)) << "table " << symbols;
    EXPECT_LE(block_steps, 2 * items_made) << "live blocks " << blocks;
    // The fixture is large enough to tell the two apart.
    EXPECT_GT(uint64_t(symbols), 4 * 8 * uint64_t(longest + 8));
    EXPECT_GT(uint64_t(blocks), 4 * 2 * items_made / failures);
}

// A failed text leaves no code behind, so a cell its binding took fresh goes
// back to the free list and nothing is kept for the name; a cell kept for a
// name since an earlier removal stays kept for it.
TEST_F(SymbolTableTest, AFailedTextGivesTheCellsOfItsBindingsBackWhereTheyCameFrom) {
    script_env_t* env = script_environment();
    symbol_t* earlier = declare("bound_kept_before", 1, type_code_reference);
    ASSERT_TRUE(assign_symbol_cell(earlier, 1));
    int kept_index = earlier->value.ival;
    delete_symbol(earlier);
    // NAME stands for the name bound: the settling run binds another one.
    const std::string texts[] = {
        "int NAME @ 4096;\n#error stop\n",
        "int f(char @p) { return *p; }\nint NAME @ 4096;\nint g(",
    };
    const char* const names[] = {"bound_never_before", "bound_kept_before"};
    auto with_name = [](std::string text, const char* name) {
        return text.replace(text.find("NAME"), 4, name);
    };
    for (const std::string& form : texts) {
        for (const char* name : names) {
            // The first failure settles the lists made on first use.
            run_named_script_text(with_name(form, "bound_to_settle").c_str(), "failing.c");
            remove_source_name("failing.c");
            std::string text = with_name(form, name);
            uint32_t blocks = tracked_live_blocks();
            uint32_t kept = env->bound_cell_count;
            uint32_t free_cells = env->free_cell_count;
            uint32_t cells_used = env->cells_used;
            EXPECT_EQ(run_named_script_text(text.c_str(), "failing.c"), -1) << text;
            remove_source_name("failing.c");
            EXPECT_EQ(tracked_live_blocks(), blocks) << text;
            EXPECT_EQ(env->bound_cell_count, kept) << text;
            // Every cell the text took is free again or kept as it was.
            EXPECT_EQ(env->free_cell_count, free_cells + (env->cells_used - cells_used)) << text;
        }
    }
    symbol_t* again = declare("bound_kept_before", 1, type_code_reference);
    ASSERT_TRUE(assign_symbol_cell(again, 1));
    EXPECT_EQ(again->value.ival, kept_index);
    delete_symbol(again);
}

// Blocks nest as deep as the compiler lets them, past what a byte counts:
// each level's names are its own, and a failed text that deep leaves nothing.
TEST_F(SymbolTableTest, BlocksNestedPastTwoHundredAndFiftyFiveLevelsKeepTheirScopes) {
    const int depth = 300;
    std::string deep = "int deep_result; int deep(int a0) { ";
    for (int i = 1; i <= depth; ++i)
        deep += "{ int a" + std::to_string(i) + " = a" + std::to_string(i - 1) + " + " + std::to_string(i) + "; ";
    deep += "return a" + std::to_string(depth) + ";";
    deep += std::string(size_t(depth), '}') + " }\ndeep_result = deep(7);\n";
    ASSERT_EQ(run_named_script_text(deep.c_str(), "deep.c"), 0) << messages();
    symbol_t* result = lookup_symbol(namespace_ordinary, "deep_result");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(global_cell(result->value.ival)->ival, 7 + depth * (depth + 1) / 2);
    for (int i = 1; i <= depth; ++i)
        EXPECT_EQ(lookup_symbol(namespace_ordinary, ("a" + std::to_string(i)).c_str()), nullptr) << i;
    remove_symbols_of_source("deep.c");
    remove_source_name("deep.c");

    for (int open_blocks : {255, 256, 257, 258, 300}) {
        std::string failing = "int blocks(int x) { ";
        for (int i = 0; i < open_blocks; ++i)
            failing += "if (x) { ";
        failing += "int int;\n";
        run_named_script_text(failing.c_str(), "failing.c");  // settles first-use lists
        remove_source_name("failing.c");
        uint32_t blocks = tracked_live_blocks();
        uint32_t symbols = symbol_count();
        EXPECT_EQ(run_named_script_text(failing.c_str(), "failing.c"), -1) << open_blocks;
        remove_source_name("failing.c");
        EXPECT_EQ(tracked_live_blocks(), blocks) << open_blocks;
        EXPECT_EQ(symbol_count(), symbols) << open_blocks;
    }
}

}  // namespace
