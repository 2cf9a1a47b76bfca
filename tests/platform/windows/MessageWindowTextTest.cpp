// What the message window is given: the dialog program's arguments (Return
// closes the window through its default button) and the message wrapped to
// a readable width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/MessageWindowHooks.h"

namespace {

// Splits at each newline and always keeps the piece after the last one, so "ab\ncd" gives "ab" and
// "cd", and an empty text gives one empty line.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

TEST(MessageWindowText, WrapsAtBlanksKeepingLineBreaks) {
  const struct {
    const char* what;
    std::string text;
    size_t width;
    std::string wrapped;
  } cases[] = {
      {"fits", "one two", 7, "one two"},
      {"one over", "one two", 6, "one\ntwo"},
      {"greedy", "aa bb cc dd ee", 5, "aa bb\ncc dd\nee"},
      {"a word as long as the line", "abcde fg", 5, "abcde\nfg"},
      {"a word longer than a line is split", "ab cdefghijk l", 4, "ab\ncdef\nghij\nk l"},
      {"a long first word", "abcdefgh", 3, "abc\ndef\ngh"},
      {"a long path breaks after its last slash in reach", "see /aa/bbb/cc ok", 6,
       "see\n/aa/\nbbb/cc\nok"},
      {"a slash beyond the line does not count", "/abcdefg/h", 4, "/abc\ndefg\n/h"},
      {"a leading slash alone is no break", "/abcdefg", 3, "/ab\ncde\nfg"},
      {"line breaks stay", "aa bb\ncc dd ee", 5, "aa bb\ncc dd\nee"},
      {"an empty line stays", "aa\n\nbb", 5, "aa\n\nbb"},
      {"empty", "", 5, ""},
      {"the blank at a break goes", "abcd efgh", 4, "abcd\nefgh"},
  };
  // Each case carries its name in `what`, so a failure shows which rule of the wrapping broke.
  for (const auto& c : cases) {
    EXPECT_EQ(WrapMessageText(c.text, c.width), c.wrapped) << c.what;
  }
}

// A message as the player makes one: every line fits, no line could have
// taken the next line's first word, and the lines joined by blanks give the
// message back.
TEST(MessageWindowText, ALongMessageFitsTheWidthAndLosesNothing) {
  // Each of the five long paths with its note makes the message far wider than one line, so
  // wrapping has to break it several times.
  std::string message = "No game to play: none of these files opens:";
  for (const char* extension : {".dat", ".exe", ".tvkx", ".tvx", ""}) {
    message += std::string(" /home/someone/games/a-rather-long-folder-name/absent") + extension +
               " (not found),";
  }
  std::vector<std::string> lines = LinesOf(WrapMessageText(message, kDialogTextWidth));
  ASSERT_GT(lines.size(), 1u);
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), kDialogTextWidth) << lines[i];
    if (i + 1 < lines.size()) {
      // When the next line has no blank, find gives npos and substr takes the whole line as its
      // first word.
      std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
      // The line plus one blank plus that word must overflow the width, or the wrapping was not
      // greedy.
      EXPECT_GT(lines[i].size() + 1 + next.size(), kDialogTextWidth) << lines[i] << " | " << next;
    }
    // Joining with single blanks gives the message back only if every break took the place of
    // exactly one blank.
    joined += (i ? " " : "") + lines[i];
  }
  EXPECT_EQ(joined, message);
}

TEST(MessageWindowText, TheDialogHasADefaultButtonAndTheWrappedText) {
  const std::string longer(100, 'x');
  const std::vector<std::string> shortArguments = {"-center",  "-title", "Error",
                                                   "-default", "okay",   "Game over"};
  EXPECT_EQ(DialogProgramArguments("Game over", "Error"), shortArguments);
  // A blankless run of 100 characters is cut into 72 and 28, and the wrapped text is always the
  // last argument.
  const std::vector<std::string> longArguments = {
      "-center",  "-title", "Error 2",
      "-default", "okay",   std::string(72, 'x') + "\n" + std::string(28, 'x')};
  EXPECT_EQ(DialogProgramArguments(longer.c_str(), "Error 2"), longArguments);
  // A null message and a null title both become empty strings, and the other arguments stay as
  // they are.
  const std::vector<std::string> none = {"-center", "-title", "", "-default", "okay", ""};
  EXPECT_EQ(DialogProgramArguments(nullptr, nullptr), none);
}

}  // namespace
