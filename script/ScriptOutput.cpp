#include "script/ScriptOutput.h"

#include <cstdio>
#include <cstring>

ScriptOutput::ScriptOutput() : firstPartLength_(-1), counted_(0), textBehind_(false) { last_[0] = 0; }

void ScriptOutput::Add(const char* message) {
  if (!message || !message[0]) return;
  size_t length = strlen(message);
  if (firstPartLength_ < 0 && static_cast<size_t>(text_.length) + length <= kFirstPartBytes) {
    text_.Append(message);
    firstPartEnds_.push_back(text_.length);
    return;
  }
  // The first part ends at the first message that does not fit, so that it
  // stays the beginning of what was said.
  if (firstPartLength_ < 0) firstPartLength_ = text_.length;
  else ++counted_;
  KeepAsLast(message, length);
  textBehind_ = true;
}

void ScriptOutput::Clear() {
  text_.Clear();
  firstPartEnds_.clear();
  firstPartLength_ = -1;
  counted_ = 0;
  last_[0] = 0;
  textBehind_ = false;
}

tvkString& ScriptOutput::Text() {
  if (textBehind_) WriteCountAndLast();
  return text_;
}

void ScriptOutput::KeepAsLast(const char* message, size_t length) {
  if (length <= kLastMessageBytes) {
    memcpy(last_, message, length + 1);
    return;
  }
  memcpy(last_, message, kLastMessageBytes);
  last_[kLastMessageBytes - 1] = '\n';
  last_[kLastMessageBytes] = 0;
}

// Rewrites what follows the first part. A text that its reader cut through
// the reference keeps the cut: the count and the last message follow what
// is left of it.
void ScriptOutput::WriteCountAndLast() {
  textBehind_ = false;
  if (text_.length < firstPartLength_) firstPartLength_ = text_.length;
  text_.SetLength(firstPartLength_);
  if (counted_ > 0) {
    char line[64];
    snprintf(line, sizeof line, "... and %lld more message%s\n", counted_, counted_ == 1 ? "" : "s");
    text_.Append(line);
  }
  text_.Append(last_);
}

ScriptOutput::Summary ScriptOutput::SummaryWithin(size_t room) const {
  // A reader may have cut the text through the reference: only the messages
  // still in it count as the first part.
  int firstPart = firstPartLength_ < 0 ? text_.length : firstPartLength_;
  if (text_.length < firstPart) firstPart = text_.length;
  size_t messages = 0;
  while (messages < firstPartEnds_.size() && firstPartEnds_[messages] <= firstPart) ++messages;
  const char* chars = text_.charBuf ? text_.charBuf : "";
  bool overflowed = firstPartLength_ >= 0;
  Summary summary{std::string(), 0, std::string()};
  if (!overflowed && size_t(firstPart) <= room) {
    summary.head.assign(chars, size_t(firstPart));
    return summary;
  }
  if (!overflowed && messages == 0) {
    summary.head.assign(chars, size_t(firstPart) < room ? size_t(firstPart) : room);
    return summary;
  }
  size_t shown = 0;
  while (shown < messages && size_t(firstPartEnds_[shown]) <= room) ++shown;
  if (shown == 0 && messages > 0) shown = 1;
  // Without an overflow the last message is the first part's own last.
  size_t inFirstPart = overflowed ? messages : messages - 1;
  if (shown > inFirstPart) shown = inFirstPart;
  int headEnd = shown > 0 ? firstPartEnds_[shown - 1] : 0;
  summary.head.assign(chars, size_t(headEnd));
  summary.more = (long long)(inFirstPart - shown) + (overflowed ? counted_ : 0);
  if (overflowed) {
    summary.last = last_;
  } else {
    int lastStart = messages >= 2 ? firstPartEnds_[messages - 2] : 0;
    summary.last.assign(chars + lastStart, size_t(firstPartEnds_[messages - 1] - lastStart));
  }
  return summary;
}
