// The expression parser: precedence levels from the comma down to primary
// expressions, with calls, indexing, members, casts and sizeof.
#include <cstring>
#include <vector>

#include "interpreter/callback_stub.h"
#include "interpreter/compiler_internal.h"
#include "interpreter/lexer.h"
#include "interpreter/nesting_guard.h"
#include "interpreter/script_builtin_registry.h"
#include "interpreter/script_memory.h"
#include "interpreter/script_messages.h"
#include "interpreter/tracked_memory.h"
#include "interpreter/vm_handles.h"
#include "interpreter/vm_opcodes.h"

namespace interp {

// Parses expressions by recursive descent, turning tokens into operand records whose code lists
// hold VM instructions. parse_expression handles commas and sits over parse_assignment and
// parse_conditional. Those sit over the ten binary levels of parse_binary_level, which bottom out
// in parse_cast, parse_unary, parse_primary and parse_postfix. Each reader fills the operand it is
// given, reads with next_code and hands back one unread token with give_back, and its caller joins
// the operand's code into its own. Operands that are constants with no code are folded where
// possible. Cast types that own function records stay in cast_types until release_cast_types frees
// them.
int parse_binary_level(operand_t* o, int level);

namespace {

int parse_cast(operand_t* o);
int parse_unary(operand_t* o);

// What a reader refused by its nesting guard gives: an empty operand.
int refused_operand(operand_t* o) {
    // The void type lets callers that check the operand's type see a valueless result, and the 0
    // return matches what parse_primary gives for a missing expression.
    set_operand_type(o, wrap_type(type_code_void, nullptr));
    o->kind = operand_none;
    return 0;
}

// Binary levels from the loosest (1: logical or) to the tightest (10).
bool operator_of_level(int token, int level) {
    // Each level only recognises its own operators. Precedence comes from parse_binary_level
    // reading level + 1 for every operand, so level 10 binds tightest.
    switch (level) {
    case 1: return token == token_or;
    case 2: return token == token_and;
    case 3: return token == token_bit_or;
    case 4: return token == token_bit_xor;
    case 5: return token == token_bit_and;
    case 6: return token == token_equal || token == token_not_equal;
    case 7: return token == token_less || token == token_less_equal || token == token_greater ||
                   token == token_greater_equal;
    case 8: return token == token_shift_left || token == token_shift_right;
    case 9: return token == '+' || token == '-';
    case 10: return token == '*' || token == '/' || token == '%';
    default: return false;
    }
}

void cast_to_code(operand_t* o, int code) {
    // The temporary type is freed right after the cast, so cast_operand must not keep this chain.
    type_node_t* target = wrap_type(code, nullptr);
    cast_operand(o, target, 1);
    free_type_chain(target);
}

bool is_one(const operand_t* o) {
    int code = code_of(o->type);
    // Only a folded constant qualifies: a constant that still carries code is treated as computed.
    if (o->kind != operand_constant || o->code.count)
        return false;
    return is_double_code(code) ? o->value.dval == 1.0 : is_integer_code(code) && o->value.ival == 1;
}

void patch_jump(code_t* code, uint32_t position, uint32_t target) {
    // A position past the code, or code with no instruction array, is ignored rather than written.
    if (!code->instructions || position >= code->count)
        return;
    // Offsets are relative to the jump itself. For example, a jump at position 3 aimed at target
    // 10 stores 7.
    code->instructions[position].operand.ival = int32_t(target) - int32_t(position);
}

// A chain of && or ||: each operand is tested and jumps to the end with 0
// (&&) or 1 (||); the value is 0 or 1.
void parse_logical_chain(operand_t* o, int op, int level) {
    // The whole chain is gathered first so it can be folded if every operand turns out to be
    // constant.
    std::vector<operand_t> operands;
    operands.push_back(*o);
    for (;;) {
        operand_t right;
        clear_operand(&right);
        // Operands are read at the next tighter level, so a && b == c groups as a && (b == c).
        parse_binary_level(&right, level + 1);
        operands.push_back(right);
        // The loop runs while the same operator follows, so a || b || c becomes a single
        // three-operand chain.
        if (next_code() != op) {
            give_back();
            break;
        }
    }
    bool all_constant = true;
    for (operand_t& item : operands)
        if (item.kind != operand_constant || item.code.count)
            all_constant = false;
    clear_operand(o);
    if (all_constant) {
        *o = operands[0];
        for (size_t i = 1; i < operands.size(); ++i)
            binary_operation(op, o, &operands[i]);
        return;
    }
    std::vector<uint32_t> jumps;
    o->type = wrap_type(type_code_int, nullptr);
    for (operand_t& item : operands) {
        if (!is_arith_code(code_of(item.type)) && code_of(item.type) != type_code_pointer &&
            item.kind != operand_function)
            script_error(op == token_and ? "syntax error associated near '&&'" : "syntax error near '||'");
        // Short-circuit: for || the jump is taken on a true operand, and for && on a false one.
        // The flag passed is 1 only for ||.
        emit_condition_jump(&item, op == token_or);
        uint32_t base = o->code.count;
        // emit_condition_jump appended the jump as the item's last instruction. Its position in
        // the joined code is therefore the current length plus the item's length minus one.
        jumps.push_back(base + item.code.count - 1);
        join_code(&o->code, &item.code);
        // The code now belongs to o. Clearing it keeps release_operand from touching the joined
        // instructions.
        item.code = code_t{};
        release_operand(&item);
    }
    for (uint32_t position : jumps)
        patch_jump(&o->code, position, o->code.count);
    o->kind = operand_value;
}

}  // namespace

int parse_binary_level(operand_t* o, int level) {
    // Past level 10 the operand is a cast expression, which also covers unary and primary ones.
    if (level > 10)
        return parse_cast(o);
    // The left operand is read at the tighter level first. For a + b * c, level 9 reads a, sees
    // '+', then reads b * c whole at level 10.
    parse_binary_level(o, level + 1);
    for (;;) {
        int op = next_code();
        if (!operator_of_level(op, level)) {
            // A token that is not this level's operator is handed back for a looser level or the
            // caller.
            give_back();
            return 1;
        }
        if (op == token_and || op == token_or) {
            parse_logical_chain(o, op, level);
            // The chain has consumed every operator of its kind, and the loop looks for one more
            // operator at this level.
            continue;
        }
        operand_t right;
        clear_operand(&right);
        parse_binary_level(&right, level + 1);
        if (op == '*' && (is_one(&right) || is_one(o)) && is_arith_code(code_of(o->type)) &&
            is_arith_code(code_of(right.type))) {
            // x * 1: no multiplication, only the conversion to the type the
            // product would have had.
            int product = arithmetic_result_code(code_of(o->type), code_of(right.type));
            // When the constant 1 is the left side, the records are swapped so that o holds the
            // other factor before right is released.
            if (!is_one(&right))
                swap_expression_records(o, &right);
            release_operand(&right);
            // Example: int x * 1.0 gives product code double, so x is cast to double and the
            // multiply is dropped.
            if (code_of(o->type) != product)
                cast_to_code(o, product);
            continue;
        }
        if (!binary_operation(op, o, &right))
            script_error("Illegal operator");
    }
}

int parse_conditional(operand_t* o) {
    nesting_guard_t guard;
    // The guard bounds recursion depth. On refusal nothing is read and the operand is empty.
    if (guard.refused())
        return refused_operand(o);
    parse_binary_level(o, 1);
    if (next_code() != '?') {
        give_back();
        return 1;
    }
    operand_t second, third;
    clear_operand(&second);
    clear_operand(&third);
    // The middle may be a full comma expression, as between ? and : only ':' can end it.
    parse_expression(&second);
    expect(':', ":");
    // Recursing into parse_conditional for the third part makes a ? b : c ? d : e group to the
    // right.
    parse_conditional(&third);
    // A constant condition picks its branch at compile time, and only that branch's code is kept.
    if (o->kind == operand_constant && !o->code.count) {
        int code = code_of(o->type);
        // Truth is read from the member that fits the type: dval for doubles, the pointer word for
        // pointers, the unsigned word otherwise.
        bool truth = is_double_code(code) ? o->value.dval != 0
                     : code == type_code_pointer ? o->value.p.p != 0 : o->value.uival != 0;
        // The branch taken still has the type both branches meet in.
        int balanced = is_arith_code(code_of(second.type)) && is_arith_code(code_of(third.type))
                           ? arithmetic_result_code(code_of(second.type), code_of(third.type))
                           : 0;
        release_operand(o);
        *o = truth ? second : third;
        release_operand(truth ? &third : &second);
        if (balanced && code_of(o->type) != balanced)
            cast_to_code(o, balanced);
        return 1;
    }
    // Both branches end with the same type.
    int sc = code_of(second.type), tc = code_of(third.type);
    // Taken before emit_operand, which may change a branch's type. The type codes are then read
    // again below.
    bool array_second = sc == type_code_array;
    emit_operand(&second);
    emit_operand(&third);
    sc = code_of(second.type);
    tc = code_of(third.type);
    if (is_arith_code(sc) && is_arith_code(tc)) {
        // Both branches are brought to the type they meet in, as the
        // operands of a binary operator are.
        int balanced = arithmetic_result_code(sc, tc);
        if (sc != balanced)
            cast_to_code(&second, balanced);
        if (tc != balanced)
            cast_to_code(&third, balanced);
    } else if (sc == type_code_pointer && tc != type_code_pointer) {
        // A non-pointer branch against a pointer branch is cast to that pointer type, with the
        // same third argument of 0 used for arguments.
        cast_operand(&third, second.type, 0);
    } else if (tc == type_code_pointer && sc != type_code_pointer) {
        cast_operand(&second, third.type, 0);
    } else if (!types_compatible_decayed(second.type, third.type)) {
        // An array against a pointer gives its address whatever the
        // elements are; anything else must agree.
        if (array_second && tc == type_code_pointer)
            script_warning("Suspicious pointer conversion");
        else
            script_error("Illegal cast operation");
    }
    // Layout: the condition jumps past the second branch when false; the second branch then jumps
    // over the third to the end.
    emit_condition_jump(o, 0);
    uint32_t to_third = o->code.count - 1;
    join_code(&o->code, &second.code);
    second.code = code_t{};
    // patch_jump later sets this jump's offset so it lands just past the third branch.
    emit(&o->code, op_jump, 2147483647);
    uint32_t to_end = o->code.count - 1;
    // The false jump lands on the first instruction of the third branch, which is the current end
    // of the code.
    patch_jump(&o->code, to_third, o->code.count);
    join_code(&o->code, &third.code);
    third.code = code_t{};
    patch_jump(&o->code, to_end, o->code.count);
    // The type is taken over from the second branch. Clearing second.type keeps release_operand
    // from freeing what o now holds.
    set_operand_type(o, second.type);
    second.type = nullptr;
    // Either branch may give the value: a local's address in either counts.
    o->addressed = second.addressed ? second.addressed : third.addressed;
    release_operand(&second);
    release_operand(&third);
    o->kind = operand_value;
    o->symbol = nullptr;
    return 1;
}

int parse_assignment(operand_t* o) {
    nesting_guard_t guard;
    if (guard.refused())
        return refused_operand(o);
    parse_conditional(o);
    int op = next_code();
    // The compound operators are taken as the contiguous token range from token_add_assign to
    // token_xor_assign, all handed to emit_assign with the token.
    if (op == token_assign || (op >= token_add_assign && op <= token_xor_assign)) {
        operand_t value;
        clear_operand(&value);
        // Recursing for the right side makes assignment group to the right: a = b = c stores c
        // into b, then that value into a.
        parse_assignment(&value);
        emit_assign(o, &value, op);
        return 1;
    }
    // With no assignment operator the token is handed back and o stays the conditional's result.
    give_back();
    return 1;
}

int parse_expression(operand_t* o) {
    parse_assignment(o);
    while (next_code() == ',') {
        // Each left operand is emitted and its code kept in order; only the last operand's type,
        // address flag and value remain.
        emit_operand(o);
        operand_t next;
        clear_operand(&next);
        parse_assignment(&next);
        emit_operand(&next);
        join_code(&o->code, &next.code);
        next.code = code_t{};
        set_operand_type(o, next.type);
        next.type = nullptr;
        o->kind = operand_value;
        o->symbol = nullptr;
        o->addressed = next.addressed;
        release_operand(&next);
    }
    // The token that ended the loop is not ',' and is handed back to the caller.
    give_back();
    return 1;
}

namespace {

void constant_operand(operand_t* o, int type_code, val_t value) {
    o->kind = operand_constant;
    o->value = value;
    o->type = wrap_type(type_code, nullptr);
    // wrap_type may give null; that is reported as out of memory, leaving the type unset.
    if (!o->type)
        script_error("Out of memory");
}

// `&f` of a script function or builtin: a pointer to a function whose code
// is the one constant that pushes the function's handle.
bool is_function_address(const operand_t* o) {
    // The pattern is a single op_const_pointer instruction under a pointer-to-function type, which
    // is what this file reads as `&f`.
    return code_of(o->type) == type_code_pointer && is_function_code(code_of(o->type->next)) &&
           o->code.count == 1 && o->code.instructions &&
           o->code.instructions[0].opcode == op_const_pointer;
}

// A script function (or builtin) passed to a builtin becomes its callback
// stub: the builtin receives a pointer whose address word is the stub's
// handle, through which it can call the function. A failed text never runs,
// so it builds none.
void pass_as_callback(operand_t* argument) {
    // For a builtin operand the handle is its value word. The branches below cover the `&f` form
    // and named script functions.
    uint32_t function_handle = argument->value.uival;
    const type_node_t* function_type = argument->type;
    if (is_function_address(argument)) {
        // `&f`: the function's handle is the constant the code pushes.
        function_handle = argument->code.instructions[0].operand.p.p;
        function_type = argument->type->next;
    } else if (argument->kind == operand_function) {
        function_handle = script_function_handle(argument->symbol, function_info(argument->type));
    }
    // A builtin needs no stub: the runner calls it by its own handle.
    if (find_handle(function_handle, handle_builtin)) {
        if (argument->kind == operand_builtin)
            emit_operand(argument);
        return;
    }
    // With the stub handle 0 after a failure, the argument still gets a well-formed pointer type,
    // so checking of the call can continue.
    uint32_t stub = script_failed() ? 0 : build_callback_stub(function_handle, function_type);
    // The function type is copied, because release_operand below frees the argument's own type,
    // which function_type may point into.
    type_node_t* pointer = wrap_type(type_code_pointer, copy_type_chain(function_type));
    release_operand(argument);
    argument->kind = operand_constant;
    argument->type = pointer;
    // The stub handle is the pointer's address word; the two zeros are the other fields
    // pointer_value takes.
    argument->value = pointer_value(stub, 0, 0);
}

void parse_call(operand_t* callee) {
    const type_node_t* function = nullptr;
    // Functions and builtins carry their function type directly, while a pointer to a function
    // carries it as the next node.
    if (callee->kind == operand_function || callee->kind == operand_builtin)
        function = callee->type;
    else if (code_of(callee->type) == type_code_pointer && is_function_code(code_of(callee->type->next)))
        function = callee->type->next;
    func_info_t* info = function_info(function);
    const char* name = callee->symbol ? callee->symbol->name : nullptr;
    // Errors are reported but parsing goes on, so the argument list is still consumed.
    if (callee->kind == operand_constant) {
        script_error("Function names cannot be constants");
    } else if (!info) {
        if (name)
            script_error("Incorrect function usage: %s", name);
        else
            script_error("Incorrect function usage");
    }
    std::vector<operand_t> arguments;
    // An immediate ')' means no arguments. Otherwise the token is handed back and arguments are
    // read one by one.
    if (next_code() != ')') {
        give_back();
        for (;;) {
            operand_t argument;
            clear_operand(&argument);
            // Each argument is read with parse_assignment, so a comma separates arguments instead
            // of forming a comma expression.
            parse_assignment(&argument);
            arguments.push_back(argument);
            int token = next_code();
            if (token == ',')
                continue;
            if (token != ')') {
                give_back();
                // expect reports the missing ')' after the stray token is handed back.
                expect(')', ")");
            }
            break;
        }
    }
    int count = int(arguments.size());
    // Varargs functions only need at least their fixed parameters, and that bound is not checked
    // here; others must match exactly.
    if (info && !info->varargs && count != info->param_count) {
        if (name)
            script_error("Wrong number of arguments for %s", name);
        else
            script_error("Wrong number of arguments for %s", "function");
    }
    code_t call = {};
    bool builtin_callee = callee->kind == operand_builtin || (info && info->builtin);
    // Arguments are emitted from last to first. Each push names its index, so i still identifies
    // the argument.
    for (int i = count - 1; i >= 0; --i) {
        operand_t* argument = &arguments[size_t(i)];
        int ext = 0;
        if (builtin_callee && (argument->kind == operand_function || argument->kind == operand_builtin ||
                               is_function_address(argument)))
            pass_as_callback(argument);
        if (code_of(argument->type) == type_code_void)
            script_error("Illegal void parameter no [%d]", i + 1);
        else if (info && i < info->param_count && code_of(info->params[i]) == type_code_void)
            script_error("Illegal parameter no. [%d]", i + 1);
        // Declared parameters convert the argument to their own type, and that type's code becomes
        // ext, the code pushed with the argument.
        if (info && i < info->param_count) {
            const type_node_t* parameter = info->params[i];
            cast_operand(argument, parameter, 0);
            ext = code_of(parameter);
        } else if (is_aggregate_code(code_of(argument->type))) {
            script_error("passing a struct/union to variadic function `%s'", name ? name : "");
        }
        emit_operand(argument);
        // An argument of `...` takes C's promotions: a computed narrow value
        // (a call's result, a cast) goes as an int, a float as a double (the
        // cell holds the promoted value already).
        if (!ext)
            promote_argument(argument);
        if (!ext)
            ext = code_of(argument->type);
        join_code(&call, &argument->code);
        argument->code = code_t{};
        emit(&call, op_push_arg, i, ext);
        // Each argument past the fixed parameters has a copy of its type registered, and the
        // handle is emitted before the push. If the instruction cannot be emitted the handle is
        // released, and if no handle was got the copy is freed.
        if (info && i >= info->param_count) {
            // A variable argument tells the builtin what it is.
            type_node_t* copy = copy_type_chain(argument->type);
            uint32_t handle = copy ? register_type_chain(copy) : 0;
            if (handle && !emit_instruction(&call, op_set_arg_type, int_value(int32_t(handle)), 0)) {
                release_handle(handle);
                handle = 0;
            }
            if (!handle)
                free_type_chain(copy);
        }
        release_operand(argument);
    }
    // A function type whose next node is missing gives an int result.
    type_node_t* result = function && function->next ? copy_type_chain(function->next)
                                                     : wrap_type(type_code_int, nullptr);
    if (is_aggregate_code(code_of(result))) {
        // The result goes to an area of the caller's frame, passed first.
        uint32_t size = type_size(result);
        int cell = compiler.local_cells++;
        if (compiler.local_cells > compiler.max_local_cells)
            compiler.max_local_cells = compiler.local_cells;
        // The area is placed at the next multiple of 8. For example, aggregate_size 13 and a
        // 24-byte result give offset 16 and a new aggregate_size of 40.
        uint32_t offset = (uint32_t(compiler.aggregate_size) + 7u) & ~7u;
        compiler.aggregate_size = int(offset + size);
        if (compiler.aggregate_size > compiler.max_aggregate_size)
            compiler.max_aggregate_size = compiler.aggregate_size;
        emit_aggregate_pointer(&call, offset, size);
        // The area's address is also kept in a fresh local cell, and the maximum of local cells is
        // tracked for the frame.
        emit(&call, op_store_var_pointer, cell, 1);
        emit(&call, op_push_arg, -1, type_code_pointer);
        // The area's pointer is pushed as argument -1 and counts as one more argument for op_call.
        count++;
    }
    emit_operand(callee);
    join_code(&call, &callee->code);
    emit(&call, op_bump, 1);
    // The call sequence is: the arguments, the callee, then the argument count as a constant.
    emit(&call, op_const_int, count);
    emit(&call, op_call, 0, 1);
    // call is a new code list holding all the arguments and the callee. It replaces the callee's
    // own code, which was joined into it.
    callee->code = call;
    set_operand_type(callee, result);
    callee->kind = code_of(result) == type_code_void ? operand_none : operand_value;
    if (callee->kind == operand_none)
        callee->kind = operand_value;
    callee->symbol = nullptr;
}

// The member's number (member_count when there is none). Names are unique in
// a structure that compiled, so the search may start anywhere: it starts just
// after the member found last, where texts that reach the members of a large
// structure one after another (the host measuring each) find the next one.
static uint32_t member_index(const struct_info_t* info, const char* member) {
    // These statics are shared by every call. last_info is only compared by address, to tell
    // whether the same structure is being searched again.
    static const struct_info_t* last_info = nullptr;
    static uint32_t last_index = 0;
    uint32_t count = info->member_count;
    // Example: five members with last_index 3 start at 4 and visit 4, 0, 1, 2, 3. A last_index of
    // 4 restarts at 0.
    uint32_t start = last_info == info && last_index + 1 < count ? last_index + 1 : 0;
    for (uint32_t step = 0; step < count; ++step) {
        uint32_t index = start + step < count ? start + step : start + step - count;
        if (strcmp(info->member_names[index], member) == 0) {
            last_info = info;
            last_index = index;
            return index;
        }
    }
    // A result equal to member_count is how callers see a missing member.
    return count;
}

void parse_member(operand_t* o, int arrow) {
    if (arrow) {
        // An array stands for a pointer to its first element: a->b is a[0].b.
        if (!is_pointer_code(code_of(o->type))) {
            script_error("Pointer required");
        } else {
            // After dereference, o designates the pointed-to structure, so the rest matches the
            // '.' path.
            dereference(o);
        }
    }
    int token = next_code();
    const token_t* t = current_token();
    // A typedef name is also accepted, so a member may share a name with a type.
    const char* member = token == token_identifier || token == token_typedef_name ? t->symbol->name : nullptr;
    struct_info_t* info = is_aggregate_code(code_of(o->type)) ? type_struct_info(o->type) : nullptr;
    // When there is no structure or no name, index 0 is never used, because the check below
    // rejects the operand first.
    uint32_t index = info && member ? member_index(info, member) : 0;
    // A call's structure result is a value held as the address of its area
    // in the caller's frame: its members are reached as a variable's are.
    bool structure_value = o->kind == operand_value && info;
    // Only operands that have an address can be offset: variables, addresses, or a call's
    // structure result held by address.
    if (!info || !member || index >= info->member_count ||
        (o->kind != operand_variable && o->kind != operand_address && !structure_value)) {
        script_error("Illegal structure operation");
        return;
    }
    // Read taken before the type is replaced, so a const structure's member stays read-only.
    bool read_only = o->type->qualifiers & qualifier_read_only;
    emit_operand(o);  // the structure's address
    uint32_t offset = info->member_offsets[index];
    // The first member, at offset 0, needs no pointer arithmetic.
    if (offset) {
        emit(&o->code, op_bump, 1);
        emit(&o->code, op_const_int, int32_t(offset));
        emit(&o->code, op_add_pointer);
    }
    set_operand_type(o, copy_type_chain(info->member_types[index]));
    if (read_only && o->type)
        o->type->qualifiers |= qualifier_read_only;
    // The member is left as an address, so callers can read it, assign to it or take members of it
    // again.
    o->kind = operand_address;
    o->symbol = nullptr;
}

void parse_postfix(operand_t* o) {
    for (;;) {
        int token = next_code();
        // The loop applies suffixes left to right, so f(x)[i].m++ calls, indexes, selects, then
        // increments.
        if (token == '(') {
            parse_call(o);
        } else if (token == '[') {
            operand_t index;
            clear_operand(&index);
            parse_expression(&index);
            expect(']', "]");
            // a[i] is built as *(a + i), so the pointer arithmetic in binary_operation scales the
            // index.
            binary_operation('+', o, &index);
            dereference(o);
        } else if (token == '.' || token == token_arrow) {
            parse_member(o, token == token_arrow);
        } else if (token == token_increment || token == token_decrement) {
            // The flag 1 marks the postfix form; parse_unary passes 0 for the prefix form.
            emit_incdec(o, token, 1);
        } else {
            give_back();
            return;
        }
    }
}

void parse_identifier(operand_t* o, symbol_t* s) {
    int code = code_of(s->type);
    // An undeclared name may still be a builtin known by name in the builtin registry.
    if (code == type_code_undeclared) {
        uint32_t handle = find_script_builtin(s->name);
        if (handle) {
            o->kind = operand_builtin;
            o->value.uival = handle;
            o->type = wrap_type(type_code_builtin, wrap_type(type_code_int, nullptr));
            // One static function record serves every such builtin. Marking it borrowed means
            // owns_function_record never counts it as owned.
            static func_info_t any_arguments = {0, nullptr, 1, 0, 0, nullptr, 0, nullptr, 0};
            if (o->type) {
                o->type->data = &any_arguments;
                o->type->borrowed = 1;
            }
            o->symbol = s;
            return;
        }
        script_error("Undeclared identifier %s", s->name);
        // After the error the name becomes the constant 0, so the rest of the expression can still
        // be parsed.
        constant_operand(o, type_code_int, int_value(0));
        return;
    }
    o->symbol = s;
    // Enum constants become plain int constants holding the symbol's stored value.
    if (s->storage_class & storage_enum_constant) {
        constant_operand(o, type_code_int, s->value);
        return;
    }
    if (code == type_code_builtin) {
        o->kind = operand_builtin;
        o->value.uival = s->value.uival;
        o->type = copy_type_chain(s->type);
        return;
    }
    // A declared function flagged as builtin is called by its handle, just like a builtin name.
    if (code == type_code_declared_function && function_info(s->type) && function_info(s->type)->builtin) {
        o->kind = operand_builtin;
        o->value.uival = function_info(s->type)->handle;
        o->type = copy_type_chain(s->type);
        return;
    }
    if (code == type_code_function || code == type_code_declared_function) {
        o->kind = operand_function;
        o->type = copy_type_chain(s->type);
        return;
    }
    if (code == type_code_reference) {
        // A name bound with @: its cell holds the object's bounded address.
        o->type = copy_type_chain(s->type->next);
        emit(&o->code, op_load_var_pointer, s->value.ival, is_local_symbol(s));
        o->kind = operand_address;
        return;
    }
    // Plain variables emit no code here; emit_operand loads them when their value is needed.
    o->kind = operand_variable;
    o->type = copy_type_chain(s->type);
}

int parse_primary(operand_t* o) {
    int token = next_code();
    const token_t* t = current_token();
    switch (token) {
    case token_identifier:
        parse_identifier(o, t->symbol);
        return 1;
    case token_int_constant: constant_operand(o, type_code_int, t->value); return 1;
    case token_uint_constant: constant_operand(o, type_code_uint, t->value); return 1;
    case token_long_constant: constant_operand(o, type_code_long, t->value); return 1;
    case token_ulong_constant: constant_operand(o, type_code_ulong, t->value); return 1;
    case token_float_constant: constant_operand(o, type_code_float, t->value); return 1;
    case token_double_constant: constant_operand(o, type_code_double, t->value); return 1;
    case token_character: constant_operand(o, type_code_int, t->value); return 1;
    case token_string: {
        val_t value = keep_string_literal(t->value);
        constant_operand(o, type_code_pointer, value);
        if (o->type)
            o->type->next = wrap_type(type_code_char, nullptr);
        // The length excludes the final byte of the kept span; parse_sizeof adds it back, so
        // sizeof a literal is ep minus sp.
        o->string_length = int(value.p.ep - value.p.sp) - 1;
        return 1;
    }
    case '(':
        parse_expression(o);
        expect(')', ")");
        return 1;
    case token_setjmp:
    case token_longjmp: {
        expect('(', "(");
        // The first argument is the jump buffer's address, read as an assignment expression.
        parse_assignment(o);
        emit_operand(o);
        if (token == token_setjmp) {
            emit(&o->code, op_set_jump);
        } else {
            expect(',', ",");
            operand_t value;
            clear_operand(&value);
            parse_assignment(&value);
            type_node_t* int_type = wrap_type(type_code_int, nullptr);
            cast_operand(&value, int_type, 0);
            free_type_chain(int_type);
            emit_operand(&value);
            // The jump buffer is found at (address + value) - value; the
            // value stays in the cell above for the resumed __setjmp.
            emit(&o->code, op_bump, 1);
            join_code(&o->code, &value.code);
            value.code = code_t{};
            release_operand(&value);
            // The address and the value are added, and the long jump leaves the value in the cell
            // for the resumed setjmp.
            emit(&o->code, op_add_pointer);
            emit(&o->code, op_long_jump);
        }
        expect(')', ")");
        // setjmp yields an int and longjmp yields nothing, both as computed values.
        set_operand_type(o, wrap_type(token == token_setjmp ? type_code_int : type_code_void, nullptr));
        o->kind = operand_value;
        return 1;
    }
    default:
        give_back();
        o->type = wrap_type(type_code_void, nullptr);
        o->kind = operand_none;
        // An empty expression before ';', ')' or the end is not an error, so callers can accept an
        // expression that is left out.
        if (token != ';' && token != ')' && token != token_end)
            script_error("Expression syntax");
        return 0;
    }
}

int parse_sizeof(operand_t* o) {
    uint32_t size = 0;
    if (next_code() == '(') {
        int token = next_code();
        give_back();
        // A parenthesised type name is measured directly, with the type parsed and freed without
        // building any code.
        if (starts_declaration(token)) {
            type_node_t* type = nullptr;
            compile_type_name(&type);
            expect(')', ")");
            size = type_size(type);
            free_type_chain(type);
            constant_operand(o, type_code_uint, int_value(int32_t(size)));
            if (!size)
                script_error("Invalid argument to sizeof");
            return 1;
        }
    }
    give_back();
    operand_t discarded;
    clear_operand(&discarded);
    // The operand's code is discarded with it, so sizeof never runs side effects such as
    // sizeof(i++).
    parse_unary(&discarded);
    // The operand is only measured, never evaluated.
    size = discarded.string_length >= 0 ? uint32_t(discarded.string_length + 1) : type_size(discarded.type);
    release_operand(&discarded);
    // A size of zero, as for void or an incomplete type, is an error. A 0 constant is still given.
    if (!size)
        script_error("Invalid argument to sizeof");
    constant_operand(o, type_code_uint, int_value(int32_t(size)));
    return 1;
}

int parse_unary(operand_t* o) {
    nesting_guard_t guard;
    if (guard.refused())
        return refused_operand(o);
    int token = next_code();
    switch (token) {
    // These prefix operators take a cast expression, so -(int)x parses the cast before negating.
    case '-': case '+': case '~': case token_not: case '*': case token_bit_and:
        parse_cast(o);
        unary_operator(o, token);
        return 1;
    case token_increment: case token_decrement:
        // Prefix ++ and -- take a unary operand, so ++*p increments the target of p.
        parse_unary(o);
        emit_incdec(o, token, 0);
        return 1;
    case token_sizeof:
        return parse_sizeof(o);
    default:
        give_back();
        if (!parse_primary(o))
            return 0;
        // Postfix suffixes bind tighter than any prefix operator: -a[i] negates the element.
        parse_postfix(o);
        return 1;
    }
}

// Function types written in casts, owners of the parameter records that the
// operand's copies of the type borrow; they go when the item that holds the
// cast has been compiled.
std::vector<type_node_t*> cast_types;

// A chain owns a record when any function node holds data not marked borrowed. The builtin record
// from parse_identifier is marked borrowed, so it never counts.
bool owns_function_record(const type_node_t* chain) {
    for (; chain; chain = chain->next)
        if (is_function_code(chain->code) && chain->data && !chain->borrowed)
            return true;
    return false;
}

void keep_or_free_cast_type(type_node_t* type) {
    // Types with no owned record are freed at once; the others stay alive for the copies the
    // operand borrows from.
    if (!owns_function_record(type)) {
        free_type_chain(type);
        return;
    }
    cast_types.push_back(type);
}

int parse_cast(operand_t* o) {
    nesting_guard_t guard;
    if (guard.refused())
        return refused_operand(o);
    if (next_code() == '(') {
        int token = next_code();
        give_back();
        if (starts_declaration(token)) {
            type_node_t* type = nullptr;
            compile_type_name(&type);
            expect(')', ")");
            // A cast operand is itself a cast expression, so (int)(char)x applies the char cast
            // first.
            parse_cast(o);
            // The third argument is 1, as in cast_to_code. Argument passing uses 0.
            cast_operand(o, type, 1);
            keep_or_free_cast_type(type);
            return 1;
        }
    }
    // When there is no '(' or no type name follows it, the token is handed back and a unary
    // expression is read.
    give_back();
    return parse_unary(o);
}

}  // namespace

void release_cast_types() {
    // This must run only after every operand that borrows from these types has been compiled, as
    // those copies refer into them.
    for (type_node_t* type : cast_types)
        free_type_chain(type);
    cast_types.clear();
}

}  // namespace interp
