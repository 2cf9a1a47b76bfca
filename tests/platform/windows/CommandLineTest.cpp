// Splitting a command line: quoted, spaced, empty and odd arguments, worked
// out by hand; the owned form outlives the text it was made from.
#include "platform/windows/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> arguments;
};

std::vector<std::string> Split(const char* line) {
  std::vector<char> text(line, line + std::string(line).size() + 1);
  const int count = SplitCommandLine(text.data(), nullptr);
  std::vector<char*> argv(size_t(count) + 1, reinterpret_cast<char*>(1));
  EXPECT_EQ(count, SplitCommandLine(text.data(), argv.data()));
  EXPECT_EQ(nullptr, argv[size_t(count)]);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    // Every argument points into the text itself.
    EXPECT_GE(argv[size_t(i)], text.data());
    EXPECT_LT(argv[size_t(i)], text.data() + text.size());
    out.push_back(argv[size_t(i)]);
  }
  return out;
}

TEST(CommandLineTest, SplitsQuotedSpacedAndEmptyArguments) {
  const SplitCase cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"player", {"player"}},
      {"\"C:\\My Games\\a.dat\" \"D:\\x y\\b.dat\"", {"C:\\My Games\\a.dat", "D:\\x y\\b.dat"}},
      {"C:\\My Games\\a.dat D:\\x y\\b.dat", {"C:\\My", "Games\\a.dat", "D:\\x", "y\\b.dat"}},
      {" \t a \r\n\v b\f", {"a", "b"}},
      // A lone quote at the end counts nothing.
      {"player.exe \"", {"player.exe"}},
      {"\"", {}},
      // No escapes: a quote inside a word belongs to it; one right after a
      // closing quote starts nothing special.
      {"a\"b c", {"a\"b", "c"}},
      {"\"a b\"c", {"a b", "c"}},
      {"\"unterminated arg", {"unterminated arg"}},
      // A pair of quotes is an empty argument.
      {"\"\"", {""}},
      {"\"\" x \"\"", {"", "x", ""}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.arguments, Split(c.line));
  }
}

TEST(CommandLineTest, OwnedArgumentsOutliveTheirText) {
  std::string* line = new std::string("game \"my data.dat\" -x");
  CommandLineArguments arguments(line->c_str());
  delete line;  // the arguments are copies, not views of the caller's text
  ASSERT_EQ(3, arguments.Count());
  EXPECT_STREQ("game", arguments.Vector()[0]);
  EXPECT_STREQ("my data.dat", arguments.Vector()[1]);
  EXPECT_STREQ("-x", arguments.Vector()[2]);
  EXPECT_EQ(nullptr, arguments.Vector()[3]);

  CommandLineArguments none(nullptr);
  EXPECT_EQ(0, none.Count());
  EXPECT_EQ(nullptr, none.Vector()[0]);
}

}  // namespace
