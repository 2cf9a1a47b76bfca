// The lexer: operators by longest match, number typing by suffix and value,
// escapes, string joining, identifiers and their length limit, the token
// ring. Expected codes and values come from the language's tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "interpreter/script_memory.h"
#include "interpreter/tracked_memory.h"
#include "tests/interpreter/FrontEndTestSupport.h"

using namespace interp;

namespace {

// Selects which member of Expected the check compares against the token: none, the 32-bit integer
// cell, the double cell, the literal's bytes, or the symbol's name.
enum value_kind_t { no_value, int_value_kind, double_value_kind, text_value_kind, name_value_kind };

// One wanted token: its code, plus at most one value, which the kind picks from integer, real or
// text.
struct Expected {
    int code;
    value_kind_t kind;
    long long integer;
    double real;
    std::string text;
};

// The helpers fill only the member that their kind reads and leave the others zero. A string is
// always expected under token_string, and a name is compared through its symbol.
Expected tok(int code) { return {code, no_value, 0, 0, ""}; }
Expected integer(int code, long long value) { return {code, int_value_kind, value, 0, ""}; }
Expected real(int code, double value) { return {code, double_value_kind, 0, value, ""}; }
Expected text(const std::string& value) { return {token_string, text_value_kind, 0, 0, value}; }
Expected name(int code, const char* value) { return {code, name_value_kind, 0, 0, value}; }

// One input, the tokens it must give in order, and the exact text of every message produced while
// reading them (empty for none).
struct LexCase {
    const char* input;
    std::vector<Expected> tokens;  // the end token follows
    const char* messages;
};

class LexerTest : public FrontEndFixture {
protected:
    // Clears messages and script memory, then lexes the input and reads one token more than
    // listed. That last token must be token_end, so trailing tokens fail the case.
    void check(const LexCase& c) {
        messages().clear();
        clear_script_recovering();
        lex(c.input);
        // Runs to size inclusive, so the final pass reads the end token.
        for (size_t i = 0; i <= c.tokens.size(); ++i) {
            int code = next_token();
            const token_t* token = current_token();
            if (i == c.tokens.size()) {
                EXPECT_EQ(code, token_end) << c.input << " token " << i;
                break;
            }
            const Expected& want = c.tokens[i];
            EXPECT_EQ(code, want.code) << c.input << " token " << i;
            switch (want.kind) {
            case int_value_kind:
                // The integer cell holds 32 bits, so a wanted value such as 4294967295 is compared
                // as int32_t, giving -1.
                EXPECT_EQ(token->value.ival, int32_t(want.integer)) << c.input << " token " << i;
                break;
            case double_value_kind: {
                double value = token->value.dval;  // the cell is packed: copy first
                EXPECT_EQ(value, want.real) << c.input << " token " << i;
                break;
            }
            case text_value_kind:
                EXPECT_EQ(literal_text(token), want.text) << c.input << " token " << i;
                break;
            case name_value_kind:
                ASSERT_NE(token->symbol, nullptr) << c.input;
                EXPECT_STREQ(token->symbol->name, want.text.c_str()) << c.input;
                break;
            case no_value:
                break;
            }
            // Each string token holds its own block in script memory, so it is released here once
            // compared, before the next token is read.
            if (code == token_string)
                free_literal(token);
            // An end token that comes before the list is exhausted has already failed the code
            // comparison, and reading further would run past the text.
            if (code == token_end)
                break;
        }
        // Compared only after all tokens are read, so a message raised by any token of the input
        // counts toward the case.
        EXPECT_EQ(messages(), c.messages) << c.input;
        // Returns the preprocessor to the marks held in macros_, so one case leaves no state
        // behind for the next.
        reset_preprocessor_to_marks(macros_);
    }

    // The literal's bytes up to its end (zero bytes included), without the
    // terminating zero; the block must end exactly there.
    static std::string literal_text(const token_t* token) {
        // The literal's pointer must stand at its block's start (p equals sp), and the block must
        // be non-empty.
        const ptr_t& p = token->value.p;
        EXPECT_EQ(p.p, p.sp);
        EXPECT_GT(p.ep, p.sp);
        // Translates the script address range into host memory; for "ab" the block is 3 bytes, so
        // ep - sp is 3.
        const char* bytes = static_cast<const char*>(script_translate(p.sp, p.ep - p.sp));
        // An untranslatable block gives a text that cannot equal any wanted one, so the case fails
        // instead of reading through a null pointer.
        if (!bytes)
            return "<not in script memory>";
        EXPECT_EQ(bytes[p.ep - p.sp - 1], '\0');
        // Keeps every byte but the last zero, so embedded zero bytes survive: "ab" gives the
        // 2-byte "ab".
        return std::string(bytes, p.ep - p.sp - 1);
    }
    static void free_literal(const token_t* token) {
        // A length of 1 is enough to obtain the host pointer of the block's start for freeing.
        tracked_free(__FILE__, __LINE__, script_translate(token->value.p.sp, 1));
    }
};

TEST_F(LexerTest, OperatorsTakeTheLongestMatch) {
    // "a+++b" reads as a, ++, +, b, since each operator takes as many characters as it can.
    // Keywords get their own codes, and '$' may begin or continue an identifier.
    const LexCase cases[] = {
        {"a+++b", {name(364, "a"), tok(367), tok('+'), name(364, "b")}, ""},
        {"x->y", {tok(364), tok(369), tok(364)}, ""},
        {"a<<=2", {tok(364), tok(395), integer(358, 2)}, ""},
        {"a>>=b>>c", {tok(364), tok(394), tok(364), tok(371), tok(364)}, ""},
        {"<<<", {tok(370)}, ""},
        {"< <= == != > >= || | ^ && & ! = += -= *= /= %= &= |= ^= -- ++",
         {tok(374), tok(375), tok(376), tok(377), tok(378), tok(379), tok(380), tok(381), tok(382),
          tok(383), tok(384), tok(386), tok(388), tok(389), tok(390), tok(391), tok(392), tok(393),
          tok(396), tok(397), tok(398), tok(368), tok(367)},
         ""},
        {"( ) [ ] { } ; , . ? : ~ @ # * / %",
         {tok('('), tok(')'), tok('['), tok(']'), tok('{'), tok('}'), tok(';'), tok(','), tok('.'),
          tok('?'), tok(':'), tok('~'), tok('@'), tok('#'), tok('*'), tok('/'), tok('%')},
         ""},
        {"while __setjmp unsafe sizeof", {tok(336), tok(310), tok(333), tok(326)}, ""},
        {"$name a$b _x1", {name(364, "$name"), name(364, "a$b"), name(364, "_x1")}, ""},
        // The end-of-text marker ends the text where it stands.
        {"a \xFF b", {tok(364)}, ""},
    };
    for (const LexCase& c : cases)
        check(c);
}

TEST_F(LexerTest, NumbersAreTypedBySuffixAndValue) {
    // Codes follow value and suffix. A value within int gives 358. A hex or octal value beyond it
    // gives 359, as U does. A decimal value beyond int gives 361, as UL does. L within long gives
    // 360. An f suffix gives 362, while a plain real or L gives 363. 0x80000000 therefore reads as
    // 359 with the cell holding INT32_MIN.
    const LexCase cases[] = {
        {"0x10 010 0 7", {integer(358, 16), integer(358, 8), integer(358, 0), integer(358, 7)}, ""},
        {"2147483647", {integer(358, 2147483647)}, ""},
        {"0xFFFFFFFF", {integer(359, -1)}, ""},
        {"0x80000000 020000000000", {integer(359, INT32_MIN), integer(359, INT32_MIN)}, ""},
        {"4294967295", {integer(361, -1)}, ""},
        {"2147483648", {integer(361, INT32_MIN)}, ""},
        {"4294967295U 4294967295u", {integer(359, -1), integer(359, -1)}, ""},
        {"5UL 5ul", {integer(361, 5), integer(361, 5)}, ""},
        {"5L", {integer(360, 5)}, ""},
        {"2147483648L", {integer(360, INT32_MIN)}, ""},
        {"4294967295L", {integer(361, -1)}, ""},
        {"0x100000000", {tok(361)}, "Error line 0: Value is too large (max=4294967295)\n"},
        // Beyond 64 bits the digits do not wrap back into range.
        {"18446744073709551616", {tok(361)}, "Error line 0: Value is too large (max=4294967295)\n"},
        {"1.5 1.5f 1.5F", {real(363, 1.5), real(362, 1.5), real(362, 1.5)}, ""},
        {"0.1f", {real(362, double(0.1f))}, ""},
        {"1e40f", {real(363, 1e40)}, ""},
        {"3.4028234663852886e38f", {real(362, 3.4028234663852886e38)}, ""},
        {"3f 3F", {real(362, 3.0), real(362, 3.0)}, ""},
        {".5 1e3 2E-2 1.5L 0.25", {real(363, 0.5), real(363, 1000.0), real(363, 0.02), real(363, 1.5),
                                   real(363, 0.25)},
         ""},
        {"012.5", {real(363, 12.5)}, ""},
        {"a.b 1.", {tok(364), tok('.'), tok(364), real(363, 1.0)}, ""},
        {"1.5u", {real(363, 1.5)}, "Error line 0: Declaration syntax error\n"},
        {"017f", {real(362, 15.0)}, "Error line 0: Declaration syntax error\n"},
        {"09", {integer(358, 9)}, "Error line 0: Illegal octal digit\n"},
    };
    for (const LexCase& c : cases)
        check(c);
    // 140 digits exceed the stated 131-character limit; the token still comes back as 358, with
    // value 0.
    std::string long_number(140, '1');
    check({long_number.c_str(), {integer(358, 0)},
           "Error line 0: Numeric constant too long (more than 131 characters)\n"});
}

TEST_F(LexerTest, CharacterConstantsAndEscapes) {
    // Character constants carry code 354 and a signed char value: '\xff' gives -1, and '\xe9'
    // (233) gives 233 - 256 = -23. A bad escape keeps the escaped letter, as '\q' gives 113.
    const LexCase cases[] = {
        {"'\\101' '\\x41' 'a' '\\xff' '\\0'",
         {integer(354, 65), integer(354, 65), integer(354, 97), integer(354, -1), integer(354, 0)}, ""},
        {"'\\\"' '\\'' '\\?' '\\\\'", {integer(354, 34), integer(354, 39), integer(354, 63), integer(354, 92)},
         ""},
        {"'\\a' '\\b' '\\f' '\\n' '\\r' '\\t' '\\v'",
         {integer(354, 7), integer(354, 8), integer(354, 12), integer(354, 10), integer(354, 13),
          integer(354, 9), integer(354, 11)},
         ""},
        {"'\\q'", {integer(354, 113)}, "Error line 0: Illegal character escape sequence `\\q'\n"},
        {"'\\400'", {integer(354, 0)}, "Error line 0: Illegal character octal value\n"},
        {"'\\x1FF'", {integer(354, -1)}, "Error line 0: Illegal character hex value\n"},
        // The second quote opens a constant that the line end cuts short: one
        // message for the episode.
        {"'ab'", {integer(354, 97), name(364, "b"), integer(354, 0)}, "Error line 0: Missing single quote '\n"},
        {"'\xe9'", {integer(354, -23)}, ""},
    };
    for (const LexCase& c : cases)
        check(c);
}

TEST_F(LexerTest, StringLiteralsAreJoinedAndEscaped) {
    // Adjacent literals join across spaces, newlines and tabs into one token. An unclosed literal
    // keeps its text and reports twice: once from the preprocessor, once from the lexer.
    const LexCase cases[] = {
        {"\"ab\" \"cd\"", {text("abcd")}, ""},
        {"\"ab\"\n\t\"cd\" x", {text("abcd"), tok(364)}, ""},
        {"\"a\\tb\\x41\\101\\0z\\\"\"", {text(std::string("a\tbAA\0z\"", 8))}, ""},
        {"\"\\a\\b\\f\\n\\r\\t\\v\\?\\\\\\'\\\"\"", {text("\a\b\f\n\r\t\v?\\'\"")}, ""},
        {"\"\\q\\xff\"", {text("q\xff")}, "Error line 0: Illegal character escape sequence `\\q'\n"},
        {"\"\"", {text("")}, ""},
        {"\"open", {text("open")}, "Error: line 1: unbalanced \"\nError line 0: String literal error\n"},
    };
    for (const LexCase& c : cases)
        check(c);
    // Longer than one chunk of 128 characters.
    std::string long_text(300, 'x');
    // Two 300-character literals join to 600 characters, several 128-character chunks, so the
    // joined block must grow across chunk boundaries.
    std::string input = "\"" + long_text + "\" \"" + long_text + "\"";
    check({input.c_str(), {text(long_text + long_text)}, ""});
}

TEST_F(LexerTest, IdentifiersAreLookedUpAndLimitedTo64Characters) {
    std::string sixty_four(64, 'i');
    std::string sixty_five(65, 'i');
    // Exactly 64 characters is accepted; 65 gives the message and no token before the end.
    check({sixty_four.c_str(), {name(364, sixty_four.c_str())}, ""});
    check({sixty_five.c_str(), {}, "Error line 0: Identifier is too large\n"});

    // The same name gives the same symbol; a typedef name has its own code.
    lex("count count");
    // A second read of the same name must return the very same symbol, not a new entry.
    next_token();
    symbol_t* first = current_token()->symbol;
    next_token();
    EXPECT_EQ(current_token()->symbol, first);
    EXPECT_EQ(type_code(first->type), type_code_undeclared);
    // Marking the shared symbol as a typedef changes the code the lexer gives it to 365, with no
    // other change to the input.
    first->storage_class = storage_typedef;
    check({"count", {tok(365)}, ""});
    // Identifiers are entered in the namespace the parser selected.
    set_current_namespace(namespace_tags);
    // In the tags namespace the same spelling enters a separate symbol, with that namespace
    // recorded on it.
    lex("count");
    next_token();
    EXPECT_NE(current_token()->symbol, first);
    EXPECT_EQ(current_token()->symbol->name_space, namespace_tags);
    // Restores the ordinary namespace, which the other tests lex in.
    set_current_namespace(namespace_ordinary);
}

TEST_F(LexerTest, RetractedTokensComeBackWithTheirValues) {
    lex("12 \"s\" 3.5 end");
    ASSERT_EQ(next_token(), 358);
    ASSERT_EQ(next_token(), 353);
    // Kept so the retracted string can be shown to come back as the same block, not a fresh copy.
    uint32_t literal = current_token()->value.p.sp;
    retract_token();
    retract_token();
    // Retracted tokens return in their original order, with their values intact.
    EXPECT_EQ(next_token(), 358);
    EXPECT_EQ(current_token()->value.ival, 12);
    EXPECT_EQ(next_token(), 353);
    EXPECT_EQ(current_token()->value.p.sp, literal);
    EXPECT_EQ(next_token(), 363);
    double value = current_token()->value.dval;
    EXPECT_EQ(value, 3.5);
    // Three at most can be taken back.
    EXPECT_EQ(next_token(), 364);
    // Five retractions after four tokens restore only the last three, so reading resumes at the
    // string and the 12 is not seen again.
    for (int i = 0; i < 5; ++i)
        retract_token();
    EXPECT_EQ(next_token(), 353);
    EXPECT_EQ(next_token(), 363);
    EXPECT_EQ(next_token(), 364);
    EXPECT_EQ(next_token(), 0);
    // Freed once: the retracted string and its replay share one block.
    tracked_free(__FILE__, __LINE__, script_translate(literal, 1));
}

TEST_F(LexerTest, MessagesCarryTheLineOfTheToken) {
    EXPECT_EQ(run_script_text("int x;\n\nx = '\\q';"), -1);
    EXPECT_EQ(messages(), "Error line 3: Illegal character escape sequence `\\q'\n");
    messages().clear();
    // Only the first error of an episode is reported.
    EXPECT_EQ(run_script_text("'\\q' '\\w'"), -1);
    EXPECT_EQ(messages(), "Error line 1: Illegal character escape sequence `\\q'\n");
}

}  // namespace

namespace {

// The end marker ends a text where it stands; an if-group it leaves open is
// reported, and the next text is read from the top, not skipped.
TEST_F(LexerTest, AnEndMarkerInsideAnIfGroupDoesNotLeakIntoTheNextText) {
    // The 0xFF marker ends this text inside an open #if. The open group is reported, and the depth
    // counters must be back at zero with one input level.
    EXPECT_EQ(run_script_text("#if 1\nint x; \xFF\n#endif"), -1);
    EXPECT_EQ(messages(), "Error: line 2: unterminated `#if' conditional\n");
    EXPECT_EQ(if_depth(), 0);
    EXPECT_EQ(skip_level(), 0);
    EXPECT_EQ(input_depth(), 1);
    messages().clear();
    // The define in the next text takes effect, so that text is read from its start and not
    // skipped as part of the old group.
    EXPECT_EQ(run_script_text("#define AFTER 1"), 0);
    EXPECT_GE(find_macro("AFTER"), 0);
    // Text after the marker is ignored without a message, and the run succeeds.
    EXPECT_EQ(run_script_text("int done; \xFF ignored"), 0);
    EXPECT_EQ(input_depth(), 1);
    EXPECT_EQ(messages(), "");
}

// The keyword table by hash against the plain list: every keyword, and
// words a hash could confuse with one (prefixes, extensions, one letter
// changed, other case), and all short words over a small alphabet.
TEST(LexerKeywordTest, HashedLookupAgreesWithTheListForKeywordsAndNearMisses) {
    std::vector<std::string> words;
    for (int i = 0; i < lexer_keyword_count; ++i) {
        // Each keyword is joined by its near misses: suffixed, truncated at either end, prefixed,
        // capitalised, and one letter shifted at each place.
        std::string keyword = lexer_keywords[i].name;
        words.push_back(keyword);
        words.push_back(keyword + "_");
        words.push_back(keyword + "s");
        words.push_back(keyword.substr(0, keyword.size() - 1));
        words.push_back(keyword.substr(1));
        words.push_back("_" + keyword);
        std::string upper = keyword;
        // Uppercases only an ASCII lowercase first letter, by subtracting 32.
        upper[0] = char(upper[0] >= 'a' && upper[0] <= 'z' ? upper[0] - 32 : upper[0]);
        words.push_back(upper);
        for (size_t at = 0; at < keyword.size(); ++at) {
            std::string changed = keyword;
            // Shifts one letter to the next character, with 'z' wrapping to 'a', so the word keeps
            // its length.
            changed[at] = changed[at] == 'z' ? 'a' : char(changed[at] + 1);
            words.push_back(changed);
        }
    }
    // The array's terminating zero is in the loop too; the a && b test drops it, leaving 11 × 11 =
    // 121 two-letter words.
    const char alphabet[] = "adefilnort_";
    for (char a : alphabet)
        for (char b : alphabet)
            if (a && b)
                words.push_back(std::string(1, a) + b);
    int keywords_seen = 0;
    for (const std::string& word : words) {
        // Trimming a one-letter keyword could leave an empty word, and such words are skipped.
        if (word.empty())
            continue;
        // The linear search through the list is the reference that the hashed lookup must match,
        // including its 0 for non-keywords.
        int expected = find_keyword_code(lexer_keywords, word.c_str(), lexer_keyword_count);
        EXPECT_EQ(lexer_keyword_code(word.c_str(), word.size()), expected) << word;
        keywords_seen += expected != 0;
    }
    // Each keyword is itself in the words, so the count reaches at least the keyword total. Near
    // misses that are also keywords only add to it.
    EXPECT_GE(keywords_seen, lexer_keyword_count);
}

}  // namespace
