// The script output text within its bound: the first messages whole, the
// rest counted, the last one kept; checked against a model that keeps every
// message and works out by hand which ones the text shows.
#include "script/ScriptOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Message i of a run: its number padded to `length` bytes, the line end
// included, so that the order of what is kept shows.
std::string NumberedMessage(int i, int length) {
  char number[32];
  snprintf(number, sizeof number, "message %d", i);
  std::string text(number);
  text.resize(size_t(length) - 1, '.');
  return text + "\n";
}

// Adds count numbered messages of the length to the output; the messages.
std::vector<std::string> AddNumberedMessages(ScriptOutput& output, int count, int length) {
  std::vector<std::string> messages;
  for (int i = 0; i < count; ++i) {
    messages.push_back(NumberedMessage(i, length));
    output.Add(messages.back().c_str());
  }
  return messages;
}

// The last message as the text shows it: cut to its room, ending its line.
std::string ShownLast(const std::string& message) {
  if (message.size() <= size_t(ScriptOutput::kLastMessageBytes)) return message;
  return message.substr(0, size_t(ScriptOutput::kLastMessageBytes) - 1) + "\n";
}

// What the text must read after the messages, worked from the rule: every
// message while the total stays within the first part; from the first one
// that does not fit, only the count of those after it but the last, and the
// last one.
std::string Expected(const std::vector<std::string>& messages) {
  std::string first;
  size_t next = 0;
  while (next < messages.size() && first.size() + messages[next].size() <= size_t(ScriptOutput::kFirstPartBytes))
    first += messages[next++];
  if (next == messages.size()) return first;
  long long counted = (long long)(messages.size() - next) - 1;
  if (counted == 0) return first + ShownLast(messages.back());
  return first + "... and " + std::to_string(counted) + (counted == 1 ? " more message\n" : " more messages\n") +
         ShownLast(messages.back());
}

std::string TextOf(ScriptOutput& output) {
  tvkString copy(output.Text());
  return copy.GetCharBuf();
}

TEST(ScriptOutputTest, TheFirstMessagesAreKeptAndTheRestCounted) {
  const int kFirst = ScriptOutput::kFirstPartBytes;
  const struct {
    const char* what;
    int count;
    int length;
  } cases[] = {
      {"a few", 3, 40},
      {"exactly the first part", 16, kFirst / 16},
      {"one past the first part", 17, kFirst / 16},
      {"two past: one counted", 18, kFirst / 16},
      {"two halves fill it", 2, kFirst / 2},
      {"two halves and a byte", 2, kFirst / 2 + 1},
      {"many short ones", 20000, 25},
      {"long ones", 500, 1000},
      {"the first alone too long", 3, kFirst + 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptOutput output;
    std::vector<std::string> messages = AddNumberedMessages(output, c.count, c.length);
    EXPECT_EQ(TextOf(output), Expected(messages));
  }
}

// The text is brought up to date whenever it is read, the count written
// once; emptying starts afresh.
TEST(ScriptOutputTest, ReadingBetweenMessagesAndClearing) {
  ScriptOutput output;
  std::vector<std::string> messages;
  for (int i = 0; i < 1000; ++i) {
    messages.push_back(NumberedMessage(i, 50));
    output.Add(messages.back().c_str());
    if (i % 97 == 0) {
      EXPECT_EQ(TextOf(output), Expected(messages)) << i;
    }
  }
  EXPECT_EQ(TextOf(output), Expected(messages));
  EXPECT_EQ(TextOf(output), Expected(messages));
  output.Add("");
  output.Add(nullptr);
  EXPECT_EQ(TextOf(output), Expected(messages));
  output.Clear();
  EXPECT_EQ(output.Text().length, 0);
  EXPECT_EQ(output.CountedMessages(), 0);
  output.Add("again\n");
  EXPECT_EQ(TextOf(output), "again\n");
}

// However many messages come, the text stays within its bound: the memory
// an endless run of reports takes is flat.
TEST(ScriptOutputTest, MillionsOfMessagesStayWithinTheBound) {
  const long long kMessages = 3000000;
  const char* const kReport = "Illegal division by zero\n";
  ScriptOutput output;
  for (long long i = 0; i < kMessages; ++i) output.Add(kReport);
  // 25 bytes a report: 655 fit in the first part, one is the last.
  const int kept = ScriptOutput::kFirstPartBytes / 25;
  EXPECT_EQ(output.CountedMessages(), kMessages - kept - 1);
  tvkString& text = output.Text();
  EXPECT_EQ(text.length, kept * 25 + int(strlen("... and 2999344 more messages\n")) + 25);
  EXPECT_NE(text.Find("... and 2999344 more messages\nIllegal division by zero\n", 0), tvkString::npos);
}

// The summary for a reader with `room` bytes, worked from the rule on a
// model that keeps every message: the whole text when nothing was counted
// and it fits; else the leading messages that fit in the room and in the
// first part (at least the first), how many follow them besides the last,
// and the last one as the text shows it.
ScriptOutput::Summary ExpectedSummary(const std::vector<std::string>& messages, size_t room) {
  size_t inFirstPart = 0;
  size_t firstPartBytes = 0;
  while (inFirstPart < messages.size() &&
         firstPartBytes + messages[inFirstPart].size() <= size_t(ScriptOutput::kFirstPartBytes))
    firstPartBytes += messages[inFirstPart++].size();
  bool overflowed = inFirstPart < messages.size();
  ScriptOutput::Summary summary{std::string(), 0, std::string()};
  if (!overflowed && firstPartBytes <= room) {
    for (const std::string& message : messages) summary.head += message;
    return summary;
  }
  size_t headable = overflowed ? inFirstPart : inFirstPart - 1;  // the last is said apart
  size_t shown = 0;
  while (shown < headable && summary.head.size() + messages[shown].size() <= room) summary.head += messages[shown++];
  if (shown == 0 && headable > 0) summary.head = messages[shown++];
  summary.more = (long long)(messages.size() - shown) - 1;
  summary.last = overflowed ? ShownLast(messages.back()) : messages.back();
  return summary;
}

TEST(ScriptOutputTest, ASummaryForLessRoomKeepsTheFirstMessagesTheCountAndTheLast) {
  const int kFirst = ScriptOutput::kFirstPartBytes;
  const struct {
    const char* what;
    int count;
    int length;
    size_t room;
  } cases[] = {
      {"all fit the room", 3, 40, 1023},
      {"exactly the room", 10, 100, 1000},
      {"one byte past the room", 11, 91, 1000},
      {"the first part past the room", 100, 50, 1023},
      {"thousands of divisions by zero", 5000, 25, 1023},
      {"the first message alone too long", 3, 2000, 1023},
      {"two messages, the first too long", 2, 2000, 1023},
      {"one message too long", 1, 2000, 1023},
      {"the first alone past the first part", 3, kFirst + 100, 1023},
      {"long ones", 500, 1000, 1023},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptOutput output;
    std::vector<std::string> messages = AddNumberedMessages(output, c.count, c.length);
    ScriptOutput::Summary expected = ExpectedSummary(messages, c.room);
    ScriptOutput::Summary summary = output.SummaryWithin(c.room);
    EXPECT_EQ(summary.head, expected.head);
    EXPECT_EQ(summary.more, expected.more);
    EXPECT_EQ(summary.last, expected.last);
    // Every message is in the head, counted, or the last.
    long long accounted = 0;
    for (size_t i = 0; i < messages.size(); ++i)
      if (summary.head.find(NumberedMessage(int(i), c.length)) != std::string::npos) ++accounted;
    if (c.length <= int(c.room)) EXPECT_EQ(accounted + summary.more + (summary.last.empty() ? 0 : 1), c.count);
  }
}

}  // namespace
