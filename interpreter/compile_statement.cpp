// The statement parser: top-level items, compound statements, selection,
// loops, jumps, labels, the frame around each outermost statement and
// function body, and the post-pass over function bodies.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "interpreter/compiler_internal.h"
#include "interpreter/lexer.h"
#include "interpreter/name_index.h"
#include "interpreter/nesting_guard.h"
#include "interpreter/peephole.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_commands.h"
#include "interpreter/script_compiler.h"
#include "interpreter/script_messages.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"

namespace interp {

compiler_state_t compiler = {1, 0, nullptr, 0, 0, 0, 0, 0, 0};

namespace {

const int32_t jump_placeholder = 2147483647;

struct jump_list_t {
    std::vector<uint32_t> breaks;
    std::vector<uint32_t> continues;
};

struct switch_state_t {
    uint32_t jump;                                  // position of the 404
    std::vector<std::pair<int32_t, uint32_t>> cases;  // value, position
    int64_t default_position;                       // -1 none
};

struct label_use_t {
    std::string name;
    uint32_t position;
    int line;
};

std::vector<jump_list_t> loops;          // innermost last (loops and switches)
std::vector<bool> loop_is_switch;
std::vector<switch_state_t> switches;
std::vector<label_use_t> labels, gotos;
// The labels of the function being compiled by name (values index
// `labels`), so that neither a new label nor a goto walks every label.
name_index_t label_index;
int jump_threading_enabled = 1;
int body_optimising_enabled = 1;

// A position past the block comes from an emission that failed (the text
// has failed already).
void patch(code_t* code, uint32_t position, uint32_t target) {
    if (!code->instructions || position >= code->count)
        return;
    code->instructions[position].operand.ival = int32_t(target) - int32_t(position);
}

uint32_t emit_jump(code_t* out, unsigned opcode) {
    emit(out, opcode, jump_placeholder);
    return out->count - 1;
}

// Appends the operand's code (its value in the top cell) and releases it.
void append_operand(code_t* out, operand_t* o) {
    join_code(out, &o->code);
    o->code = code_t{};
    release_operand(o);
}

// A condition, with the jump that leaves on zero (or on non-zero).
uint32_t parse_condition(code_t* out, int jump_if_true, bool in_for) {
    operand_t o;
    clear_operand(&o);
    parse_expression(&o);
    int code = code_of(o.type);
    if (code == type_code_void && !in_for)
        script_error("Void expression");
    else if (!is_arith_code(code) && !is_pointer_code(code))
        script_warning("Possible non relational operation");
    if (code == type_code_array)
        emit_operand(&o);
    emit_condition_jump(&o, jump_if_true);
    append_operand(out, &o);
    return out->count - 1;
}

void complete(code_t* out, const std::vector<uint32_t>& jumps, uint32_t target) {
    for (uint32_t position : jumps)
        patch(out, position, target);
}

void parse_compound(code_t* out, bool raise_level);

// An `else if` continues the chain in this reader rather than nesting one
// more: generated scripts chain many thousands of branches, and only real
// nesting counts against the nesting bound. The code is what nested ifs give.
void parse_if(code_t* out) {
    std::vector<uint32_t> to_end;
    for (;;) {
        expect('(', "(");
        uint32_t to_else = parse_condition(out, 0, false);
        expect(')', ")");
        parse_statement(out);
        if (next_code() != token_else) {
            give_back();
            patch(out, to_else, out->count);
            break;
        }
        to_end.push_back(emit_jump(out, op_jump));
        patch(out, to_else, out->count);
        if (next_code() != token_if) {
            give_back();
            parse_statement(out);
            break;
        }
    }
    complete(out, to_end, out->count);
}

void begin_loop(bool is_switch) {
    loops.push_back(jump_list_t{});
    loop_is_switch.push_back(is_switch);
}

void end_loop(code_t* out, uint32_t continue_target, uint32_t break_target) {
    complete(out, loops.back().continues, continue_target);
    complete(out, loops.back().breaks, break_target);
    loops.pop_back();
    loop_is_switch.pop_back();
}

void parse_while(code_t* out) {
    expect('(', "(");
    // Rotated: the condition follows the body.
    uint32_t to_condition = emit_jump(out, op_jump);
    code_t condition = {};
    uint32_t jump = parse_condition(&condition, 1, false);
    expect(')', ")");
    uint32_t body = out->count;
    begin_loop(false);
    parse_statement(out);
    uint32_t condition_start = out->count;
    patch(out, to_condition, condition_start);
    join_code(out, &condition);
    patch(out, condition_start + jump, body);
    end_loop(out, condition_start, out->count);
}

void parse_do(code_t* out) {
    uint32_t body = out->count;
    begin_loop(false);
    parse_statement(out);
    if (next_code() != token_while) {
        script_error("Missing while in do while statement");
        give_back();
        end_loop(out, out->count, out->count);
        return;
    }
    expect('(', "(");
    uint32_t condition_start = out->count;
    uint32_t jump = parse_condition(out, 1, false);
    expect(')', ")");
    expect(';', " ;");
    patch(out, jump, body);
    end_loop(out, condition_start, out->count);
}

void parse_expression_into(code_t* out) {
    operand_t o;
    clear_operand(&o);
    parse_expression(&o);
    emit_operand(&o);
    append_operand(out, &o);
}

void parse_for(code_t* out) {
    expect('(', "(");
    if (next_code() != ';') {
        give_back();
        parse_expression_into(out);
        expect(';', " ;");
    }
    code_t condition = {};
    bool has_condition = false;
    uint32_t condition_jump = 0;
    if (next_code() != ';') {
        give_back();
        condition_jump = parse_condition(&condition, 1, true);
        has_condition = true;
        expect(';', " ;");
    }
    code_t step = {};
    if (next_code() != ')') {
        give_back();
        parse_expression_into(&step);
        expect(')', ")");
    }
    uint32_t to_condition = emit_jump(out, op_jump);
    uint32_t body = out->count;
    begin_loop(false);
    parse_statement(out);
    uint32_t step_start = out->count;
    join_code(out, &step);
    uint32_t condition_start = out->count;
    patch(out, to_condition, condition_start);
    if (has_condition) {
        join_code(out, &condition);
        patch(out, condition_start + condition_jump, body);
    } else {
        uint32_t back = emit_jump(out, op_jump);
        patch(out, back, body);
    }
    end_loop(out, step_start, out->count);
}

void free_switch_handle(uint32_t handle);

void parse_switch(code_t* out) {
    expect('(', "(");
    operand_t o;
    clear_operand(&o);
    parse_expression(&o);
    expect(')', ")");
    int code = code_of(o.type);
    if (code < type_code_char || code > type_code_ulong || code == type_code_float)
        script_error("Switch expression not integral");
    emit_operand(&o);
    append_operand(out, &o);
    switch_state_t state;
    state.jump = emit_jump(out, op_switch_jump);
    state.default_position = -1;
    switches.push_back(state);
    begin_loop(true);
    parse_statement(out);
    uint32_t end = out->count;
    switch_state_t done = switches.back();
    switches.pop_back();
    end_loop(out, end, end);
    // The table: default distance, then (value, distance) sorted by value.
    std::sort(done.cases.begin(), done.cases.end());
    switch_table_t* table = static_cast<switch_table_t*>(tracked_calloc(__FILE__, __LINE__, 1, sizeof(switch_table_t)));
    uint32_t count = 1 + 2 * uint32_t(done.cases.size());
    val_t* entries = static_cast<val_t*>(tracked_calloc(__FILE__, __LINE__, count, sizeof(val_t)));
    uint32_t handle = 0;
    if (table && entries) {
        table->count = count;
        table->entries = entries;
        uint32_t default_target = done.default_position >= 0 ? uint32_t(done.default_position) : end;
        entries[0].ival = int32_t(default_target) - int32_t(done.jump);
        for (size_t i = 0; i < done.cases.size(); ++i) {
            entries[1 + 2 * i].ival = done.cases[i].first;
            entries[2 + 2 * i].ival = int32_t(done.cases[i].second) - int32_t(done.jump);
        }
        handle = register_switch_table(table);
    }
    if (!handle) {
        tracked_free(__FILE__, __LINE__, entries);
        tracked_free(__FILE__, __LINE__, table);
        script_error("Out of memory");
    }
    if (out->instructions && done.jump < out->count)
        out->instructions[done.jump].operand.uival = handle;
    else
        free_switch_handle(handle);
}

void free_switch_handle(uint32_t handle) {
    switch_table_t* table = switch_table_of_handle(handle);
    if (!table)
        return;
    release_handle(handle);
    tracked_free(__FILE__, __LINE__, table->entries);
    tracked_free(__FILE__, __LINE__, table);
}

void parse_case(code_t* out) {
    operand_t o;
    clear_operand(&o);
    parse_conditional(&o);
    expect(':', ":");
    if (switches.empty()) {
        script_error("Illegal label");
    } else if (o.kind != operand_constant || o.code.count) {
        script_error("Must be const_expr type");
    } else if (code_of(o.type) < type_code_char || code_of(o.type) > type_code_uint) {
        script_error("Must be integer type");
    } else {
        int32_t value = o.value.ival;
        bool duplicate = false;
        for (const auto& entry : switches.back().cases)
            duplicate = duplicate || entry.first == value;
        if (duplicate)
            script_error("Duplicate case in switch");
        else
            switches.back().cases.push_back({value, out->count});
    }
    release_operand(&o);
    parse_statement(out);
}

void parse_default(code_t* out) {
    expect(':', ":");
    if (switches.empty())
        script_error("Illegal label");
    else if (switches.back().default_position >= 0)
        script_error("Duplicate default in switch");
    else
        switches.back().default_position = out->count;
    parse_statement(out);
}

void parse_break_continue(code_t* out, bool is_break) {
    expect(';', " ;");
    // continue goes to the innermost loop, skipping switches.
    for (size_t i = loops.size(); i-- > 0;) {
        if (!is_break && loop_is_switch[i])
            continue;
        uint32_t jump = emit_jump(out, op_jump);
        (is_break ? loops[i].breaks : loops[i].continues).push_back(jump);
        return;
    }
    script_error(is_break ? "Misplaced break statement" : "Misplaced continue statement");
}

// Leaves the function: the value (if any) is in the top cell.
void emit_function_exit(code_t* out) {
    emit(out, op_free_aggregate_area, -1, 1);
    emit(out, op_return);
}

// The address of a local object (not a pointer, nor an array) dies with the
// frame that returns it.
void warn_dangling_return(const operand_t* o) {
    const symbol_t* object = o->addressed;
    if (object && code_of(o->type) == type_code_pointer && is_local_symbol(object) == 1 &&
        !is_pointer_code(code_of(object->type)))
        script_warning("Possible dangling pointer");
}

void parse_return(code_t* out) {
    if (!compiler.in_function) {
        script_error("Misplaced return statement");
    }
    const type_node_t* result = compiler.function ? type_next(compiler.function->type) : nullptr;
    int result_code = code_of(result);
    if (next_code() == ';') {
        if (compiler.in_function && result_code != type_code_void)
            script_warning("missing return value");
    } else {
        give_back();
        operand_t o;
        clear_operand(&o);
        parse_expression(&o);
        expect(';', " ;");
        if (compiler.in_function) {
            if (result_code == type_code_void) {
                if (code_of(o.type) != type_code_void)
                    script_error("Illegal return type, expected void");
            } else if (is_aggregate_code(result_code)) {
                // Copied into the caller's result area (the hidden first
                // argument), whose address is the value returned.
                if (!types_compatible(o.type, result))
                    script_error("Illegal return type");
                emit_operand(&o);
                code_t copy = {};
                emit(&copy, op_load_var_pointer, -1, 1);
                emit(&copy, op_bump, 1);
                join_code(&copy, &o.code);
                o.code = copy;
                emit(&o.code, op_copy_struct, int32_t(type_size(result)));
            } else {
                warn_dangling_return(&o);
                cast_operand(&o, result, 0);
            }
        }
        emit_operand(&o);
        append_operand(out, &o);
    }
    if (compiler.in_function)
        emit_function_exit(out);
}

void parse_goto(code_t* out) {
    int token = next_code();
    if (!compiler.in_function)
        script_error("Misplaced goto statement");
    // Labels have their own name space: a type name is a label name too.
    if (token != token_identifier && token != token_typedef_name) {
        script_error("expected goto label");
        give_back();
        return;
    }
    std::string name = current_token()->symbol->name;
    expect(';', " ;");
    uint32_t jump = emit_jump(out, op_jump);
    gotos.push_back({name, jump, lexer_line()});
}

// Frees the value on top when an expression statement's result is a
// structure copy nobody keeps: nothing to do, the cell is scratch.
void parse_expression_statement(code_t* out) {
    operand_t o;
    clear_operand(&o);
    parse_expression(&o);
    if (o.kind == operand_function && next_code() == ';') {
        give_back();
        script_warning("Trying access a function without arguments. The function won't execute.\nTry use: function();");
    } else if (o.kind == operand_function) {
        give_back();
    }
    emit_operand(&o);
    append_operand(out, &o);
    expect(';', " ;");
}

void parse_compound(code_t* out, bool raise_level) {
    int saved_cells = compiler.local_cells;
    int saved_aggregate = compiler.aggregate_size;
    if (raise_level)
        compiler.level++;
    while (compile_declaration(out)) {
    }
    for (;;) {
        int token = next_code();
        if (token == '}')
            break;
        if (token == token_end) {
            script_error("Expected }");
            break;
        }
        give_back();
        parse_statement(out);
    }
    if (raise_level) {
        remove_symbols_of_level(compiler.level);
        compiler.level--;
    }
    compiler.local_cells = saved_cells;
    compiler.aggregate_size = saved_aggregate;
}

// Successors of an instruction for the reachability walk.
void successors(const code_t* code, uint32_t i, std::vector<uint32_t>& out) {
    const instr_t& instruction = code->instructions[i];
    unsigned opcode = instruction.opcode;
    if (opcode == op_return || opcode == op_halt || opcode == op_long_jump)
        return;
    if (opcode == op_switch_jump) {
        const switch_table_t* table = switch_table_of_handle(instruction.operand.uival);
        if (table)
            for (uint32_t k = 0; k < table->count; k += (k == 0 ? 1 : 2)) {
                uint32_t index = k == 0 ? 0 : k + 1;
                if (index < table->count)
                    out.push_back(i + uint32_t(table->entries[index].ival));
            }
        return;
    }
    if (opcode >= op_jump && opcode <= op_jump_true_longlong) {
        out.push_back(i + uint32_t(instruction.operand.ival));
        if (opcode == op_jump)
            return;
    }
    out.push_back(i + 1);
}

bool is_jump_opcode(unsigned opcode) { return opcode >= op_jump && opcode <= op_jump_true_longlong; }

// Where a jump at `position` finally lands: it follows unconditional jumps
// and jumps of its own kind (a conditional jump that was taken leaves the
// value it tested as 0 or 1 in the top cell, so the same test at its target
// takes the same branch again). Every position along a chain is equivalent,
// so a chain that loops (an endless loop of jumps) may stop anywhere: the
// walk is bounded.
int64_t final_target(const code_t* code, uint32_t position) {
    const int max_hops = 64;
    const instr_t& jump = code->instructions[position];
    int64_t target = int64_t(position) + jump.operand.ival;
    for (int hop = 0; hop < max_hops && target >= 0 && target < int64_t(code->count); ++hop) {
        const instr_t& next = code->instructions[target];
        if (next.opcode != op_jump && next.opcode != jump.opcode)
            break;
        int64_t further = target + next.operand.ival;
        if (further < 0 || further > int64_t(code->count) || further == target)
            break;
        target = further;
    }
    return target;
}

// Reachability and jump threading of a function body. Returns 1 when the
// end of the body (position count) is reachable.
int post_pass(code_t* code) {
    std::vector<char> reached(code->count + 1, 0);
    std::vector<uint32_t> work = {0};
    std::vector<uint32_t> next;
    while (!work.empty()) {
        uint32_t i = work.back();
        work.pop_back();
        if (i > code->count || reached[i])
            continue;
        reached[i] = 1;
        if (i == code->count)
            continue;
        next.clear();
        successors(code, i, next);
        for (uint32_t n : next)
            work.push_back(n);
    }
    for (uint32_t i = 0; i < code->count; ++i) {
        if (reached[i] || code->instructions[i].opcode == op_free_aggregate_area)
            continue;
        script_warning("Unreachable code at line %d", int(code->instructions[i].line));
        while (i + 1 < code->count && !reached[i + 1])
            ++i;
    }
    if (jump_threading_enabled)
        thread_jumps(code);
    return reached[code->count];
}

// Wraps a frame's code: reserve the cells (and the aggregate area in the
// last one) before, release after; completes the area placeholders.
void wrap_frame(code_t* body, code_t* framed, bool function) {
    int cells = compiler.max_local_cells;
    bool aggregate = compiler.max_aggregate_size > 0;
    int area_cell = cells;
    if (aggregate)
        cells++;
    for (uint32_t i = 0; i < body->count; ++i) {
        instr_t& instruction = body->instructions[i];
        if ((instruction.opcode == op_aggregate_pointer || instruction.opcode == op_free_aggregate_area) &&
            instruction.operand.ival == -1) {
            if (aggregate)
                instruction.operand.ival = area_cell;  // the rest holds the aggregate's size
            else
                instruction.opcode = op_bump, instruction.operand = int_value(0);
        }
    }
    code_t prologue = {};
    if (cells)
        emit(&prologue, op_reserve_locals, cells);
    if (aggregate) {
        emit(&prologue, op_const_int, compiler.max_aggregate_size);
        emit(&prologue, op_alloc_aggregate_area, area_cell, 1);
    }
    if (!prepend_code_and_free(body, &prologue)) {
        script_error("Out of memory");
        free_code_constants(body);
        free_code_block(body);
    }
    // The framed block takes the body's array over (no copy of it is made).
    framed->count = body->count;
    framed->capacity = body->capacity;
    framed->instructions = body->instructions;
    framed->labels = body->labels;
    framed->gotos = body->gotos;
    *body = code_t{};
    if (!function) {
        if (aggregate)
            emit(framed, op_free_aggregate_area, area_cell, 1);
        if (cells)
            emit(framed, op_release_locals, cells);
    }
}

void forget_labels() {
    labels.clear();
    gotos.clear();
    name_index_free(&label_index);
}

// Calls `visit` with every label of that name defined so far.
template <typename Visit>
void for_each_label_named(const std::string& name, Visit visit) {
    if (!name_index_usable(&label_index)) {
        for (const label_use_t& label : labels)
            if (label.name == name)
                visit(label);
        return;
    }
    name_index_find(&label_index, name_index_hash(name.data(), name.size()), [&](uintptr_t value) {
        if (labels[value].name == name)
            visit(labels[value]);
        return false;
    });
}

void add_label(const std::string& name, uint32_t position) {
    labels.push_back({name, position, lexer_line()});
    name_index_insert(&label_index, name_index_hash(name.data(), name.size()), labels.size() - 1);
}

void resolve_gotos(code_t* body) {
    for (const label_use_t& use : gotos) {
        // A name labelled twice was reported; the last definition counts.
        const label_use_t* label = nullptr;
        for_each_label_named(use.name, [&](const label_use_t& candidate) {
            if (!label || &candidate > label)
                label = &candidate;
        });
        if (!label)
            script_error("Missing label `%s' defined at line %d", use.name.c_str(), use.line);
        else
            patch(body, use.position, label->position);
    }
    forget_labels();
}

}  // namespace

// A jump to an unconditional jump, or to a jump of its own kind, goes
// straight to where the chain ends.
void thread_jumps(code_t* code) {
    if (!code || !code->instructions)
        return;
    for (uint32_t i = 0; i < code->count; ++i) {
        instr_t& jump = code->instructions[i];
        if (!is_jump_opcode(jump.opcode))
            continue;
        int64_t target = final_target(code, i);
        if (target >= 0 && target <= int64_t(code->count))
            jump.operand.ival = int32_t(target - int64_t(i));
    }
}

int next_code() {
    // A text refused for its nesting ends where it was refused.
    if (nesting_guard_t::input_abandoned())
        return token_end;
    int token;
    do {
        token = next_token();
    } while (token == token_line_comment);
    return token;
}

void give_back() { retract_token(); }

// Finding the expected token (or, after an error, the semicolon it
// resynchronises at) ends an error episode: the next error is reported.
int expect(int code, const char* text) {
    int token = next_code();
    if (token == code) {
        clear_script_recovering();
        return 1;
    }
    script_error("Expected %s", text);
    // Resynchronise at the expected token or a semicolon.
    while (token != code && token != ';' && token != token_end && token != '}')
        token = next_code();
    if (token == code || token == ';')
        clear_script_recovering();
    if (token != code)
        give_back();
    return 0;
}

// `name:` then the statement it labels.
static int parse_label(code_t* out, const std::string& name) {
    if (!compiler.in_function)
        script_error("Misplaced label statement");
    for_each_label_named(name, [&](const label_use_t&) { script_error("Duplicate label %s", name.c_str()); });
    add_label(name, out->count);
    return parse_statement(out);
}

int parse_statement(code_t* out) {
    nesting_guard_t guard;
    if (guard.refused())
        return 0;
    int token = next_code();
    switch (token) {
    case '{': parse_compound(out, true); return 1;
    case ';': return 1;
    case token_if: parse_if(out); return 1;
    case token_while: parse_while(out); return 1;
    case token_do: parse_do(out); return 1;
    case token_for: parse_for(out); return 1;
    case token_switch: parse_switch(out); return 1;
    case token_case: parse_case(out); return 1;
    case token_default: parse_default(out); return 1;
    case token_break: parse_break_continue(out, true); return 1;
    case token_continue: parse_break_continue(out, false); return 1;
    case token_return: parse_return(out); return 1;
    case token_goto: parse_goto(out); return 1;
    case token_end: return 0;
    default: break;
    }
    if (token == token_typedef_name) {
        std::string name = current_token()->symbol->name;
        if (next_code() == ':')
            return parse_label(out, name);
        give_back();
    }
    if (starts_declaration(token)) {
        // Not read ahead here: a tag after `struct` is looked up among the
        // tags by the declaration itself.
        give_back();
        compile_misplaced_declaration(out);
        return 1;
    }
    if (token == token_identifier) {
        symbol_t* s = current_token()->symbol;
        std::string name = s->name;
        if (next_code() == ':')
            return parse_label(out, name);
        give_back();
    }
    give_back();
    parse_expression_statement(out);
    return 1;
}

void store_function_comment(const char* text) {
    func_info_t* info = compiler.function ? function_info(compiler.function->type) : nullptr;
    if (!info || info->comment || !text) {
        set_comment_hook(nullptr);
        return;
    }
    size_t length = strlen(text);
    char* copy = static_cast<char*>(tracked_malloc(__FILE__, __LINE__, length + 1));
    if (copy) {
        memcpy(copy, text, length + 1);
        // The comment goes with the function, which may outlive a text that
        // fails after the body (a prototype declared earlier).
        set_block_mark(__FILE__, __LINE__, copy, tracked_mark_keep);
        info->comment = copy;
    }
    // Only the first comment is kept.
    set_comment_hook(nullptr);
}

const char* function_comment(const symbol_t* function) {
    const func_info_t* info = function ? function_info(function->type) : nullptr;
    return info ? info->comment : nullptr;
}

int compile_function_body(symbol_t* function, code_t* body) {
    int errors_before = script_failed();
    forget_labels();
    func_info_t* info = function_info(function->type);
    if (info && function->has_body && info->comment) {
        // A new body starts without the old body's comment.
        tracked_free(__FILE__, __LINE__, info->comment);
        info->comment = nullptr;
    }
    set_comment_hook(info && !info->comment ? store_function_comment : nullptr);
    expect('{', "{");
    parse_compound(body, false);
    set_comment_hook(nullptr);
    resolve_gotos(body);
    bool reachable_end = post_pass(body) != 0;
    if (reachable_end && code_of(type_next(function->type)) != type_code_void)
        script_warning("Flow reaches end of non-void function `%s'", function->name);
    if (reachable_end || body->count == 0)
        emit_function_exit(body);
    code_t framed = {};
    wrap_frame(body, &framed, true);
    // The body is complete (gotos resolved, frame placeholders filled) and
    // nothing edits it afterwards, so it can take its fused forms now.
    if (body_optimising_enabled)
        optimise_code(&framed);
    // The array grew by half again while the body was read; what it will
    // keep for the rest of the game is what it holds.
    fit_code_block(&framed);
    if (script_failed() && !errors_before) {
        free_code_constants(&framed);
        free_code_block(&framed);
        return 0;
    }
    val_t* cell = symbol_global_cell(function);
    // The earlier body stays while a roll-back may still need it.
    if (symbol_code_kept_for_undo(function))
        memset(cell, 0, sizeof *cell);
    else
        free_function_code(function);
    code_t* record = static_cast<code_t*>(tracked_malloc(__FILE__, __LINE__, sizeof(code_t)));
    if (!record) {
        free_code_constants(&framed);
        free_code_block(&framed);
        script_error("Out of memory");
        return 0;
    }
    *record = framed;
    record->source_name = preprocessor_source_name();
    uint32_t handle = register_code_block(record);
    cell->uival = handle;
    function->has_body = 1;
    return 1;
}

void parse_top_level(code_t* out) {
    install_declaration_hooks();
    compiler.level = 1;
    compiler.in_function = 0;
    compiler.function = nullptr;
    int last_type = type_code_void;
    for (;;) {
        int token = next_code();
        if (token == token_end)
            break;
        if (token == '}') {
            // A brace nothing opened: the statement parser would stop at it
            // again and again.
            script_error("Unexpected }");
            continue;
        }
        if (token == ':') {
            run_command_item();
            continue;
        }
        if (token == '?') {
            write_help_hint();
            continue;
        }
        give_back();
        compiler.local_cells = compiler.max_local_cells = 0;
        compiler.aggregate_size = compiler.max_aggregate_size = 0;
        code_t statement = {};
        if (starts_declaration(token)) {
            compile_declaration(&statement);
            last_type = type_code_void;
        } else {
            uint32_t before = statement.count;
            parse_statement(&statement);
            last_type = statement.count > before ? type_code_int : type_code_void;
        }
        release_cast_types();
        code_t framed = {};
        wrap_frame(&statement, &framed, false);
        join_code(out, &framed);
    }
    (void)last_type;
    emit(out, op_halt, 0);
    // Top-level loops get the same short jumps as function bodies.
    if (jump_threading_enabled)
        thread_jumps(out);
}

void set_jump_threading(int enabled) { jump_threading_enabled = enabled; }
void set_body_optimising(int enabled) { body_optimising_enabled = enabled; }

void reset_compiler_state() {
    release_cast_types();
    nesting_guard_t::reset();
    compiler = compiler_state_t{1, 0, nullptr, 0, 0, 0, 0, 0, 0};
    set_comment_hook(nullptr);
    loops.clear();
    loop_is_switch.clear();
    switches.clear();
    forget_labels();
}

}  // namespace interp
