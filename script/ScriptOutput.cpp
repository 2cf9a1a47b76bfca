#include "script/ScriptOutput.h"

#include <cstdio>
#include <cstring>

ScriptOutput::ScriptOutput() : firstPartLength_(-1), counted_(0), textBehind_(false) { last_[0] = 0; }

void ScriptOutput::Add(const char* message) {
  if (!message || !message[0]) return;
  size_t length = strlen(message);
  if (firstPartLength_ < 0 && static_cast<size_t>(text_.length) + length <= kFirstPartBytes) {
    text_.Append(message);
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
