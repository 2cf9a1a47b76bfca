// Test support for the interpreter's front end: a fixture that owns the
// environment, collects every message and puts the preprocessor, the symbol
// table and the string table back where they were after each test.
#ifndef TVK_TESTS_INTERPRETER_FRONTENDTESTSUPPORT_H
#define TVK_TESTS_INTERPRETER_FRONTENDTESTSUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "interpreter/lexer.h"
#include "interpreter/preprocessor.h"
#include "interpreter/script_driver.h"
#include "interpreter/script_messages.h"
#include "interpreter/symbol_table.h"

using namespace interp;

class FrontEndFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(create_script_environment(), nullptr);
        messages().clear();
        set_message_callback(capture);
        clear_script_failed();
        clear_script_recovering();
        clear_message_count();
        symbols_ = symbol_mark();
        macros_ = save_preprocessor_marks();
        strings_ = strings_count();
    }
    void TearDown() override {
        remove_symbols_from_mark(symbols_);
        reset_preprocessor_to_marks(macros_);
        strings_pop_to(strings_);
        clear_script_failed();
        clear_script_recovering();
        set_message_callback(nullptr);
    }

    // The lines the preprocessor hands on for a text, joined by newlines;
    // the end marker and empty lines are left out.
    static std::string preprocess(const char* text) {
        push_script_input(text);
        std::string out;
        for (int guard = 0; guard < 100000; ++guard) {
            std::string line = next_preprocessed_line();
            bool end = !line.empty() && line.back() == end_of_text_marker;
            if (end)
                line.pop_back();
            if (!line.empty()) {
                if (!out.empty())
                    out += '\n';
                out += line;
            }
            if (end)
                break;
        }
        return out;
    }

    // Starts the lexer on a text (which must outlive the lexing).
    static void lex(const char* text) {
        push_script_input(text);
        start_lexer(next_preprocessed_line());
    }

    static std::string& messages() {
        static std::string text;
        return text;
    }
    static void capture(const char* text) { messages() += text; }

    uint32_t symbols_ = 0;
    int macros_ = 0;
    uint32_t strings_ = 0;
};

#endif
