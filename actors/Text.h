// Text: the text an actor shows.
//
// Least version until actor text exists: it holds its string and nothing
// more; it has no size and takes no input.
#ifndef TVK_ACTORS_TEXT_H
#define TVK_ACTORS_TEXT_H

#include "foundation/tvkString.h"

class Text {
 public:
  Text();
  virtual ~Text();
  int GetWidth() const;
  int GetHeight() const;
  // The lines joined with "\n".
  tvkString GetString() const;
  void SetString(const tvkString& text);
  // Whether the text is an input field.
  bool TakesInput() const;

 private:
  tvkString shown;
};

#endif
