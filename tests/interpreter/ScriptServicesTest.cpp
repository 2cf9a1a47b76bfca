// The interpreter's embedding services: symbol and macro look-ups, keywords,
// identifier checks, the declaration entry point and the table of files
// opened by scripts.
#include "interpreter/script_services.h"

#include "interpreter/script_messages.h"

#include <gtest/gtest.h>

#include <string>

using namespace interp;

namespace {

// SetUp records the symbol and macro marks and TearDown rolls back to them and closes script
// files, so the tables each test sees are the same.
class ScriptServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(create_script_environment(), nullptr);
    set_message_callback(ignore);
    symbols_ = symbol_mark();
    macros_ = save_preprocessor_marks();
  }
  void TearDown() override {
    remove_symbols_from_mark(symbols_);
    reset_preprocessor_to_marks(macros_);
    close_script_files();
    set_message_callback(nullptr);
  }
  // Discards every message, which keeps expected errors out of the test output.
  static void ignore(const char*) {}
  uint32_t symbols_ = 0;
  int macros_ = 0;
};

// A declared global, as the declaration compiler will leave it.
symbol_t* declare_global(const char* name) {
  // Level 1 is set after insertion; a null result from insert_symbol is passed on unchanged.
  symbol_t* symbol = insert_symbol(namespace_ordinary, name, type_code_int);
  if (symbol) symbol->level = 1;
  return symbol;
}

TEST_F(ScriptServicesTest, HashNameStaysWithinTheBuckets) {
  // The range must hold for any input, including the empty name and bytes above 0x7F.
  for (const char* name : {"", "a", "player", "a_very_long_identifier_name_indeed", "\xFF\xFE"}) {
    int bucket = hash_name(name);
    EXPECT_GE(bucket, 0);
    EXPECT_LT(bucket, kScriptSymbolBuckets);
  }
}

TEST_F(ScriptServicesTest, FindsOnlyLiveSymbolsOfTheExactName) {
  EXPECT_EQ(FindScriptSymbol("score"), nullptr);
  symbol_t* score = declare_global("score");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(FindScriptSymbol("score"), score);
  EXPECT_EQ(FindScriptSymbol("Score"), nullptr);
  EXPECT_EQ(FindScriptSymbol("scor"), nullptr);
  // An identifier the lexer only met is not a live symbol, nor is a tag.
  ASSERT_NE(insert_symbol(namespace_ordinary, "met", type_code_undeclared), nullptr);
  ASSERT_NE(insert_symbol(namespace_tags, "tag", type_code_struct), nullptr);
  EXPECT_EQ(FindScriptSymbol("met"), nullptr);
  EXPECT_EQ(FindScriptSymbol("tag"), nullptr);
  // Names sharing a bucket are told apart.
  for (int i = 0; i < 300; ++i) declare_global(("v" + std::to_string(i)).c_str());
  symbol_t* found = FindScriptSymbol("v123");
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->name, "v123");
  // An index one past the last bucket gives null and is not read.
  EXPECT_EQ(symbol_bucket(kScriptSymbolBuckets), nullptr);
}

// Codes as the cases show: 1 for an empty name or a bad first character, 2 for a bad character
// later on, 5 for a reserved word, 4 for a live symbol, 3 for a macro, and 0 for a free name.
TEST_F(ScriptServicesTest, IdentifierChecksFollowTheirOrder) {
  declare_global("lives");
  define_macro_option("MAX_LIVES=3");
  struct Case {
    const char* name;
    int result;
  } cases[] = {
      {"1abc", 1}, {"_x", 1},  {"", 1},          {"ab-c", 2}, {"a b", 2},       {"while", 5},
      {"int", 5},  {"lives", 4}, {"MAX_LIVES", 3}, {"fresh_name2", 0}, {"include", 5}, {"safe", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckScriptIdentifier(c.name), c.result) << c.name;
}

TEST_F(ScriptServicesTest, MacrosKeepTheirIndex) {
  EXPECT_EQ(find_macro("A"), -1);
  define_macro_option("A");
  define_macro_option("B=2");
  int a = find_macro("A");
  int b = find_macro("B");
  ASSERT_GE(a, 0);
  EXPECT_EQ(b, a + 1);
  // Repeating an identical definition keeps the index it already had.
  define_macro_option("A");  // the same definition again changes nothing
  EXPECT_EQ(find_macro("A"), a);
  EXPECT_EQ(find_macro("B"), b);
  // A macro defined without a value is replaced by "1".
  EXPECT_STREQ(macro_replacement(a), "1");
  EXPECT_EQ(find_macro(nullptr), -1);
}

TEST_F(ScriptServicesTest, ReservedWordsAreTheLanguagesKeywordsAndDirectives) {
  for (const char* word : {"if", "return", "struct", "unsigned", "sizeof", "__setjmp", "unsafe", "define",
                           "elif", "pragma"})
    EXPECT_TRUE(is_reserved_word(word)) << word;
  // The check is case-sensitive, and "defined" and "asm" are not on the list.
  for (const char* word : {"If", "main", "x", "", "printf", "defined", "asm"})
    EXPECT_FALSE(is_reserved_word(word)) << word;
}

TEST_F(ScriptServicesTest, DeclarationTextsAreFormattedAndCompiled) {
  // Arguments are formatted printf-style before the text is compiled; 0 means success.
  EXPECT_EQ(script_parseString("#define %s %d", "LIVES", 3), 0);
  int index = find_macro("LIVES");
  ASSERT_GE(index, 0);
  EXPECT_STREQ(macro_replacement(index), "3");
  // A text that fails is rolled back and says so.
  EXPECT_EQ(script_parseString("#define %s 1\n#error %s", "GONE", "stop"), -1);
  EXPECT_EQ(find_macro("GONE"), -1);
}

}  // namespace
