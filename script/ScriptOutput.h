// ScriptOutput: the script output text, every message the interpreter hands
// the host since the text was last emptied, within a fixed size.
//
// A caller empties the text after a run or a compilation, but a script that
// never ends never returns to one: a message on every turn of an endless loop
// would take the machine's memory. So the first messages are kept whole, up
// to kFirstPartBytes, and the ones after are counted; the last of them is kept
// as well, because it often says how the run ended. The text then reads: the
// first messages, the line "... and N more messages", the last message.
// Invariant: the text never holds more than kFirstPartBytes, the count line
// and kLastMessageBytes, however many messages come; a message past the first
// part costs a count and a copy into a fixed buffer, nothing allocated.
//
// A reader with less room than the text (a log record) takes a summary in
// the same form: the first messages that fit, the count of the ones after
// them and the last one.
//
// Main thread only.
#ifndef TVK_SCRIPT_SCRIPTOUTPUT_H
#define TVK_SCRIPT_SCRIPTOUTPUT_H

#include <string>
#include <vector>

#include "foundation/tvkString.h"

class ScriptOutput {
 public:
  // Room for the first messages: far more than any compilation or ordinary
  // run reports, and more than one log record shows.
  static constexpr int kFirstPartBytes = 16384;
  // The last message is kept up to this many bytes (the interpreter's own
  // messages are shorter); a longer one is cut and ends its line.
  static constexpr int kLastMessageBytes = 1024;

  ScriptOutput();

  // Adds one finished message; a null or empty text is ignored.
  void Add(const char* message);
  // Empties the text and forgets the count.
  void Clear();
  // The text as described above. The reference stays valid for the life of
  // this object; the text is brought up to date at each call.
  tvkString& Text();
  // Messages that are neither in the first part nor the last one.
  long long CountedMessages() const { return counted_; }

  struct Summary {
    std::string head;  // the leading messages that fit (at least the first)
    long long more;    // messages after the head, besides the last
    std::string last;  // empty when the head holds every message
  };
  // The text for a reader with room for `room` bytes: the whole text in the
  // head when it fits, else the first messages that fit whole (the first
  // one, however long, when none does), then the count and the last.
  Summary SummaryWithin(size_t room) const;

 private:
  void KeepAsLast(const char* message, size_t length);
  void WriteCountAndLast();

  tvkString text_;
  std::vector<int> firstPartEnds_;  // where each message of the first part ends
  int firstPartLength_;  // -1 while every message is in the text
  long long counted_;
  char last_[kLastMessageBytes + 1];
  bool textBehind_;  // messages came since the text was last written
};

#endif
