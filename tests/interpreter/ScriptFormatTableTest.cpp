// Formatted output against the host's printf, over a generated table: every
// conversion with every set of flags, a few widths and precisions, and a few
// values of each kind: some 175,000 formats in all.
//
// The host's text is the oracle. Where the scripts' formatting lays a text
// out otherwise than C (the README's list under "Formatted output"), the
// expected text is worked out from the host's own texts by a small model of
// that one difference; a case that no listed difference touches must
// equal the host's text of the whole format. So any difference from the host
// that the README does not list fails here, and so does a listed one that no
// longer holds as the README words it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "ScriptLibTestSupport.h"
#include "interpreter/script_format.h"

using namespace interp;

namespace {

// The host's text of a format built at run time.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
template <typename Value>
std::string host(const std::string& format, Value value) {
    char text[1024];
    snprintf(text, sizeof text, format.c_str(), value);
    return text;
}
#pragma GCC diagnostic pop

int string_put(void* state, char c) {
    static_cast<std::string*>(state)->push_back(c);
    return 1;
}

// The scripts' text of a format with one argument cell.
std::string ours(const std::string& format, val_t argument) {
    script_args_t args = {&argument + 1, 1};
    std::string out;
    format_sink_t sink = {string_put, &out};
    format_output(sink, format.data(), uint32_t(format.size()), args, 0);
    return out;
}

enum class Kind { integer, character, text, floating };

Kind kind_of(char letter) {
    switch (letter) {
    case 'c': return Kind::character;
    case 's': return Kind::text;
    case 'e': case 'E': case 'f': case 'g': case 'G': return Kind::floating;
    default: return Kind::integer;
    }
}

// One conversion of the table.
struct Spec {
    bool left = false, plus = false, alternate = false, zero = false;
    char centre = 0;  // 0, '|' or '!'
    int width = -1;   // -1: none
    int precision = -2;  // -2: none; -1: a lone "."
    char letter = 'd';

    bool has_precision() const { return precision != -2; }
    int precision_value() const { return precision < 0 ? 0 : precision; }
    std::string precision_text() const {
        if (!has_precision()) return "";
        return precision < 0 ? "." : "." + std::to_string(precision);
    }
    std::string format() const {
        std::string text = "%";
        if (left) text += '-';
        if (plus) text += '+';
        if (alternate) text += '#';
        if (zero) text += '0';
        if (centre) text += centre;
        if (width >= 0) text += std::to_string(width);
        return text + precision_text() + letter;
    }
    // The same conversion as C has it, without the centre flags.
    std::string c_format() const {
        Spec plain = *this;
        plain.centre = 0;
        return plain.format();
    }
};

// A value of the table: the script's argument cell and how the host gets it.
struct Value {
    int32_t integer = 0;
    double floating = 0;
    const char* text = nullptr;
    bool is_floating = false;
    std::string show() const {
        if (text) return std::string("\"") + text + "\"";
        char shown[64];
        if (is_floating)
            snprintf(shown, sizeof shown, "%g", floating);
        else
            snprintf(shown, sizeof shown, "%d", integer);
        return shown;
    }
};

std::string host_of(const std::string& format, Kind kind, const Value& value) {
    // A script's pointer is its 32-bit value.
    if (format.back() == 'p')
        return host(format, reinterpret_cast<void*>(uintptr_t(uint32_t(value.integer))));
    switch (kind) {
    case Kind::character: return host(format, int(value.integer));
    case Kind::text: return host(format, value.text);
    case Kind::floating: return host(format, value.floating);
    default: return host(format, value.integer);
    }
}

// A listed difference: its name as the README words it, how often the table
// met it, and the first case that showed it.
struct Seen {
    int count = 0;
    std::string example;
    bool alone = false;
};

class ScriptFormatTableTest : public ScriptLibFixture {
protected:
    // The host's text of the conversion before width and placement: the
    // letter with "+" and "#" (and, for texts and floating point, the
    // precision); the models of the differences that change the text itself
    // are applied here.
    std::string host_text(const Spec& spec, const Value& value, std::vector<const char*>* differences) {
        Kind kind = kind_of(spec.letter);
        std::string flags = std::string(spec.plus ? "+" : "") + (spec.alternate ? "#" : "");
        if (kind == Kind::integer) {
            char letter = spec.letter;
            std::string text;
            if (letter == 'p') {
                // "%p" is "%x" of the value, no "0x", "#" or not.
                differences->push_back("%p prints the value as %x does");
                text = host(std::string("%") + (spec.plus ? "+" : "") + "x", value.integer);
            } else if (letter == 'b' && spec.alternate) {
                differences->push_back("# puts nothing before %b");
                text = host(std::string("%") + (spec.plus ? "+" : "") + "b", value.integer);
            } else if (spec.alternate && value.integer == 0 && strchr("oxX", letter)) {
                // C writes a zero alone; the prefix is put before it all the same.
                differences->push_back("# puts its prefix before a zero too");
                text = std::string(letter == 'o' ? "0" : letter == 'x' ? "0x" : "0X") + host("%d", 0);
            } else {
                text = host("%" + flags + letter, value.integer);
            }
            if (spec.has_precision()) {
                // C's precision is a least count of digits; here it is the
                // most characters of the text, sign and prefix counted, and
                // what pads the text to it or to the width is zeros.
                if (size_t(spec.precision_value()) < text.size()) {
                    differences->push_back("a precision cuts an integer's text to as many characters");
                    text = text.substr(0, size_t(spec.precision_value()));
                } else {
                    differences->push_back("a precision pads an integer with zeros, to the width if wider");
                }
            }
            return text;
        }
        if (kind == Kind::character) {
            std::string text = host("%c", int(value.integer));
            if (spec.has_precision() && spec.precision_value() < 1) {
                differences->push_back("a precision cuts %c");
                text.clear();
            }
            return text;
        }
        if (kind == Kind::text)
            return host("%" + spec.precision_text() + "s", value.text);

        std::string precision = spec.precision_text();
        double number = value.floating;
        if (spec.alternate && spec.has_precision() && spec.precision_value() == 0) {
            // "#" with a precision of 0 formats with a precision of 1.
            precision = ".1";
            differences->push_back("# with a precision of 0 gives one decimal");
        }
        std::string format = "%" + flags + precision + spec.letter;
        std::string text = host(format, number);
        if (std::isfinite(number) && number != 0) {
            // A tie rounds away from zero: the digits of the next value away
            // from zero, which is no tie.
            // (A value whose next neighbour merely shows more digits differs
            // from its neighbour toward zero too.)
            std::string away = host(format, std::nextafter(number, number > 0 ? HUGE_VAL : -HUGE_VAL));
            std::string toward = host(format, std::nextafter(number, 0.0));
            if (away != text && toward == text) {
                differences->push_back("a tie rounds away from zero");
                text = away;
            }
        }
        if (spec.alternate && (spec.letter == 'g' || spec.letter == 'G')) {
            // C's "#" keeps a point that no decimal follows; the scripts'
            // "#" keeps the zeros of "g" but writes no bare point.
            size_t point = text.find('.');
            if (point != std::string::npos && (point + 1 == text.size() || !isdigit((unsigned char)text[point + 1]))) {
                text.erase(point, 1);
                differences->push_back("# writes no bare point after %g");
            }
        }
        return text;
    }

    // Width and placement of a text as the scripts' formatting lays it out:
    // the padding character is "0" with the "0" flag on every conversion
    // (and with a precision on integers), on either side; a precision pads an
    // integer to its count when the width does not; centring puts half the
    // padding before ("!" places a floating text's point at the middle); the
    // sign goes before zeros only when all of them are before the text.
    std::string lay_out(const Spec& spec, const std::string& text) {
        Kind kind = kind_of(spec.letter);
        bool integer = kind == Kind::integer;
        int64_t shown = int64_t(text.size());
        char pad = spec.zero || (integer && spec.has_precision()) ? '0' : ' ';
        int64_t padding = 0;
        if (shown < spec.width)
            padding = spec.width - shown;
        else if (integer && spec.has_precision() && spec.precision_value() > shown)
            padding = spec.precision_value() - shown;
        int64_t before = padding;
        if (spec.centre) {
            before = padding / 2;
            size_t point = text.find('.');
            if (spec.centre == '!' && kind == Kind::floating && point != std::string::npos)
                before = std::max<int64_t>(0, std::min<int64_t>(padding, spec.width / 2 - int64_t(point)));
        } else if (spec.left) {
            before = 0;
        }
        std::string out;
        size_t first = 0;
        if (before == padding && padding > 0 && pad == '0' && !text.empty() && (text[0] == '+' || text[0] == '-')) {
            out += text[0];
            first = 1;
        }
        return out + std::string(size_t(before), pad) + text.substr(first) + std::string(size_t(padding - before), pad);
    }

    // Names the layout differences of this case that the text's own do not.
    void layout_differences(const Spec& spec, const std::string& text, std::vector<const char*>* differences) {
        Kind kind = kind_of(spec.letter);
        bool pads = spec.width > int(text.size());
        bool special = kind == Kind::floating && text.find_first_of("0123456789") == std::string::npos;
        if (spec.centre && pads)
            differences->push_back("| and ! centre the text");
        if (spec.left && spec.zero && pads)
            differences->push_back("- with 0 pads with zeros after the text");
        if (spec.zero && pads && (kind == Kind::character || kind == Kind::text || special))
            differences->push_back("0 pads characters, texts, inf and nan with zeros");
        bool prefixed = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        if (prefixed && pads && spec.zero && !spec.left && !spec.centre && !spec.has_precision())
            differences->push_back("0 puts its zeros before the 0x of #");
    }

    // Checks one case: answers false when it failed.
    bool check(const Spec& spec, const Value& value, val_t argument) {
        std::string format = spec.format();
        std::string got = ours(format, argument);
        Kind kind = kind_of(spec.letter);
        std::string c_text = host_of(spec.c_format(), kind, value);

        std::vector<const char*> differences;
        std::string text = host_text(spec, value, &differences);
        layout_differences(spec, text, &differences);
        // No listed difference touches the case: the host's text as it is
        // (a centre flag that has no padding to place changes nothing).
        std::string expected = differences.empty() ? c_text : lay_out(spec, text);
        if (got != expected) {
            if (++failures_ <= 20)
                ADD_FAILURE() << format << " of " << value.show() << ": scripts '" << got << "', expected '" << expected
                              << "', C '" << c_text << "'";
            return false;
        }
        if (got != c_text)
            for (const char* difference : differences) {
                // The example shown is one with no other difference, if any.
                Seen& seen = seen_[difference];
                if (seen.count++ == 0 || (differences.size() == 1 && !seen.alone)) {
                    seen.example = format + " of " + value.show() + ": '" + got + "', C '" + c_text + "'";
                    seen.alone = differences.size() == 1;
                }
            }
        return true;
    }

    void report() {
        for (const auto& entry : seen_)
            std::cout << entry.first << " (" << entry.second.count << " cases), e.g. " << entry.second.example << "\n";
        EXPECT_EQ(0, failures_) << "cases that differ from the host in a way the README does not list";
    }

    // Every flag set, centre flag, width and precision of the table.
    template <typename Each>
    static void every_spec(char letter, Each each) {
        for (int flags = 0; flags < 16; flags++)
            for (char centre : {'\0', '|', '!'})
                for (int width : {-1, 1, 6, 14})
                    for (int precision : {-2, -1, 0, 1, 3, 8, 12}) {
                        Spec spec;
                        spec.left = flags & 1;
                        spec.plus = flags & 2;
                        spec.alternate = flags & 4;
                        spec.zero = flags & 8;
                        spec.centre = centre;
                        spec.width = width;
                        spec.precision = precision;
                        spec.letter = letter;
                        each(spec);
                    }
    }

    int failures_ = 0;
    std::map<std::string, Seen> seen_;
};

TEST_F(ScriptFormatTableTest, IntegerConversionsDifferFromTheHostOnlyAsListed) {
    const int32_t values[] = {0, 7, -7, 255, 12345, 2147483647, -2147483647 - 1};
    int cases = 0;
    for (char letter : {'d', 'i', 'u', 'o', 'x', 'X', 'b', 'p'})
        every_spec(letter, [&](const Spec& spec) {
            for (int32_t number : values) {
                Value value;
                value.integer = number;
                check(spec, value, arg_int(number));
                cases++;
            }
        });
    EXPECT_GT(cases, 50000);
    report();
}

TEST_F(ScriptFormatTableTest, CharactersAndTextsDifferFromTheHostOnlyAsListed) {
    std::vector<std::pair<const char*, ptr_t>> texts;
    for (const char* text : {"", "a", "hello"})
        texts.push_back({text, text_area(text)});
    int cases = 0;
    every_spec('c', [&](const Spec& spec) {
        Value value;
        value.integer = 'x';
        check(spec, value, arg_int('x'));
        cases++;
    });
    every_spec('s', [&](const Spec& spec) {
        for (const auto& text : texts) {
            Value value;
            value.text = text.first;
            check(spec, value, arg_pointer(text.second));
            cases++;
        }
    });
    EXPECT_GT(cases, 5000);
    report();
}

TEST_F(ScriptFormatTableTest, FloatingConversionsDifferFromTheHostOnlyAsListed) {
    // Values whose digits are exact in binary within the precisions of the
    // table, ties among them, and the special values.
    const double values[] = {0.0,   1.5,    -2.25,   0.125,     2.5,      1234.5,   -0.0625,
                             1e-5,  1e10,   123456789.0, 0.5,  HUGE_VAL, -HUGE_VAL, NAN};
    int cases = 0;
    for (char letter : {'e', 'E', 'f', 'g', 'G'})
        every_spec(letter, [&](const Spec& spec) {
            for (double number : values) {
                Value value;
                value.floating = number;
                value.is_floating = true;
                check(spec, value, arg_double(number));
                cases++;
            }
        });
    EXPECT_GT(cases, 50000);
    report();
}

// Sizes: "h", "hh", "l", "ll" and "L" change nothing, as int and long both
// have 32 bits in scripts: the host's text of the format without the size.
TEST_F(ScriptFormatTableTest, SizesAreTakenAndIgnored) {
    const int32_t values[] = {0, 7, -3, 65535, 2147483647, -2147483647 - 1};
    for (const char* size : {"h", "hh", "l", "ll", "L"})
        for (char letter : {'d', 'i', 'u', 'o', 'x', 'X'})
            for (int32_t number : values) {
                std::string format = std::string("%5") + size + letter;
                std::string plain = std::string("%5") + letter;
                EXPECT_EQ(host(plain, number), ours(format, arg_int(number))) << format << " of " << number;
            }
    for (const char* size : {"l", "L"})
        for (char letter : {'e', 'f', 'g'}) {
            std::string format = std::string("%") + size + letter;
            EXPECT_EQ(host(std::string("%") + letter, 2.5e-3), ours(format, arg_double(2.5e-3))) << format;
        }
}

// What C has and the scripts do not: the space and "'" flags, the sizes "z",
// "j" and "t", the letters "a", "A" and "F". The character is taken for an
// unknown conversion letter: it is printed, the rest of the format after it
// as it stands, and formatting ends; the host prints something else.
TEST_F(ScriptFormatTableTest, WhatCHasAndScriptsDoNotIsPrintedAsItStands) {
    char c_text[8][64];
    snprintf(c_text[0], 64, "% d|%d", 5, 6);
    snprintf(c_text[1], 64, "%'d|%d", 5, 6);
    snprintf(c_text[2], 64, "%zu|%d", size_t(5), 6);
    snprintf(c_text[3], 64, "%jd|%d", intmax_t(5), 6);
    snprintf(c_text[4], 64, "%td|%d", ptrdiff_t(5), 6);
    snprintf(c_text[5], 64, "%a|%d", 5.0, 6);
    snprintf(c_text[6], 64, "%A|%d", 5.0, 6);
    snprintf(c_text[7], 64, "%F|%d", 5.0, 6);
    const char* formats[] = {"% d|%d", "%'d|%d", "%zu|%d", "%jd|%d", "%td|%d", "%a|%d", "%A|%d", "%F|%d"};
    for (int index = 0; index < 8; index++) {
        std::string rest = std::string(formats[index]).substr(1);
        EXPECT_EQ(rest, ours(formats[index], arg_int(5))) << formats[index];
        EXPECT_NE(std::string(c_text[index]), rest) << formats[index];
    }
}

// The README's examples of the differences, worked by hand from the rules.
TEST_F(ScriptFormatTableTest, TheReadmeExamplesHold) {
    struct {
        const char* format;
        val_t argument;
        const char* scripts;
    } cases[] = {
        {"%.3d", arg_int(2147483647), "214"},
        {"%.0d", arg_int(7), ""},
        {"%5.1d", arg_int(7), "00007"},
        {"%-05d", arg_int(7), "70000"},
        {"%.5d", arg_int(-42), "-0042"},
        {"%#.3x", arg_int(255), "0xf"},
        {"%#06x", arg_int(255), "000xff"},
        {"%#x", arg_int(0), "0x0"},
        {"%#o", arg_int(0), "00"},
        {"%#b", arg_int(5), "101"},
        {"%p", arg_int(255), "ff"},
        {"%|7d", arg_int(42), "  42   "},
        {"%.0c", arg_int('x'), ""},
        {"%05s", arg_pointer(text_area("ab")), "000ab"},
        {"%05f", arg_double(HUGE_VAL), "00inf"},
        {"%.0f", arg_double(2.5), "3"},
        {"%.2f", arg_double(0.125), "0.13"},
        {"%#.0f", arg_double(3.0), "3.0"},
        {"%#g", arg_double(100000.0), "100000"},
        {"% d", arg_int(5), " d"},
        {"%hx", arg_int(-3), "fffffffd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.scripts, ours(c.format, c.argument)) << c.format;
}

}  // namespace
