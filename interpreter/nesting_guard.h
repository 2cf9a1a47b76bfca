// Bounds the recursion that a script text drives in the compiler. Every
// parenthesis, operator, cast, declarator, structure body, initialiser brace
// and statement that nests inside another is read by a reader that calls
// itself, one host stack frame (or several) a level: a text nested deeply
// enough would exhaust the host's stack and end the process. Each recursive
// reader enters a guard first; a guard beyond max_nesting_depth refuses the
// text with one error, and the rest of its input then reads as the end, so
// that every open reader unwinds at once and the text fails and is rolled
// back like any other text that does not compile.
//
// Main thread only (the compiler is).
#ifndef TVK_INTERPRETER_NESTING_GUARD_H
#define TVK_INTERPRETER_NESTING_GUARD_H

namespace interp {

// Recursive readers a text may have open at once. A parenthesis in an
// expression opens four of them (assignment, conditional, cast, unary), a
// nested statement or block one. The bound leaves ordinary programs far
// below it and the deepest text within the smallest stack the compiler runs
// on (a sanitizer build compiling from inside a builtin of a nested run).
const int max_nesting_depth = 1024;

class nesting_guard_t {
public:
    // Enters `levels` levels (a run of pointer declarators read by a loop
    // counts one a `*`); beyond the bound the text is refused (reported once).
    explicit nesting_guard_t(int levels = 1);
    ~nesting_guard_t();
    nesting_guard_t(const nesting_guard_t&) = delete;
    nesting_guard_t& operator=(const nesting_guard_t&) = delete;

    // True when this level lies beyond the bound: the reader returns at once
    // without reading further.
    bool refused() const { return refused_; }

    // True once the text being compiled went beyond the bound: its remaining
    // input reads as the end.
    static bool input_abandoned();
    // A new text: its input is read in full. Levels still open stay counted:
    // a text compiled while another is read starts at that one's depth.
    static void reset();

private:
    int levels_;
    bool refused_;
};

}  // namespace interp

#endif
