// The interpreter's embedding services: symbol and macro look-ups, keywords,
// identifier checks and the table of files opened by scripts.
#include "interpreter/script_services.h"

#include <gtest/gtest.h>

namespace {

class ScriptServicesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    script_clear_global_symbols();
    script_clear_macros();
    close_script_files();
  }
};

TEST_F(ScriptServicesTest, HashNameStaysWithinTheBuckets) {
  for (const char* name : {"", "a", "player", "a_very_long_identifier_name_indeed", "\xFF\xFE"}) {
    int bucket = hash_name(name);
    EXPECT_GE(bucket, 0);
    EXPECT_LT(bucket, kScriptSymbolBuckets);
  }
}

TEST_F(ScriptServicesTest, FindsOnlyLiveSymbolsOfTheExactName) {
  EXPECT_EQ(FindScriptSymbol("score"), nullptr);
  stScriptSymbol* score = script_add_global_symbol("score");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(FindScriptSymbol("score"), score);
  EXPECT_EQ(FindScriptSymbol("Score"), nullptr);
  EXPECT_EQ(FindScriptSymbol("scor"), nullptr);
  score->live = 0;
  EXPECT_EQ(FindScriptSymbol("score"), nullptr);
  // Names sharing a bucket are told apart.
  for (int i = 0; i < 300; ++i) script_add_global_symbol(("v" + std::to_string(i)).c_str());
  stScriptSymbol* found = FindScriptSymbol("v123");
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->name, "v123");
  EXPECT_EQ(script_symbol_bucket(kScriptSymbolBuckets), nullptr);
}

TEST_F(ScriptServicesTest, IdentifierChecksFollowTheirOrder) {
  script_add_global_symbol("lives");
  script_define_macro("MAX_LIVES");
  struct Case {
    const char* name;
    int result;
  } cases[] = {
      {"1abc", 1}, {"_x", 1},  {"", 1},          {"ab-c", 2}, {"a b", 2},       {"while", 5},
      {"int", 5},  {"lives", 4}, {"MAX_LIVES", 3}, {"fresh_name2", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckScriptIdentifier(c.name), c.result) << c.name;
}

TEST_F(ScriptServicesTest, MacrosKeepTheirIndex) {
  EXPECT_EQ(find_macro("A"), -1);
  int a = script_define_macro("A");
  int b = script_define_macro("B");
  EXPECT_NE(a, b);
  EXPECT_EQ(script_define_macro("A"), a);
  EXPECT_EQ(find_macro("B"), b);
  EXPECT_EQ(find_macro(nullptr), -1);
}

TEST_F(ScriptServicesTest, ReservedWordsAreTheLanguagesKeywords) {
  for (const char* word : {"if", "return", "struct", "unsigned", "sizeof"}) EXPECT_TRUE(is_reserved_word(word));
  for (const char* word : {"If", "main", "x", "", "printf"}) EXPECT_FALSE(is_reserved_word(word));
}

TEST_F(ScriptServicesTest, CloseScriptFilesClosesEverySlot) {
  FILE** table = script_file_table();
  table[0] = tmpfile();
  table[15] = tmpfile();
  ASSERT_NE(table[0], nullptr);
  close_script_files();
  for (int i = 0; i < kScriptFileSlots; ++i) EXPECT_EQ(table[i], nullptr);
  close_script_files();  // nothing left to close
}

TEST_F(ScriptServicesTest, DeclarationsReportThatNothingRanWithoutACompiler) {
  EXPECT_EQ(script_parseString("int %s;", "x"), -1);
}

}  // namespace
