// An fopen mode read once, the way the C library reads it, for both the
// open() that makes the file descriptor and the fdopen() that makes the
// stream over it: fdopen reads fewer letters than fopen, so handing it the
// mode as given would make a stream that cannot write what the file was
// opened for ("rbbbb+") or read it back ("wbbbb+").
//
// The first letter says what the file is opened for: 'r' reading, 'w'
// writing (made, or cut to nothing), 'a' appending (made when missing). Of
// the six letters after it at most (a zero ends them sooner), '+' opens the
// file for reading and writing too and 'x' refuses a file that exists; 'b',
// 'e', 'm', 'c' and any other letter change nothing a script can see (every
// game file is closed on exec already), and whatever follows the seventh
// letter is passed over, however long the mode. A ",ccs=" part names a
// character set for a wide stream; scripts have no wide streams, so the
// file opens as a narrow stream whatever the set.
#ifndef TVK_FOUNDATION_FILEOPENMODE_H
#define TVK_FOUNDATION_FILEOPENMODE_H

class FileOpenMode {
 public:
  // The letters the C library reads: the first and six more.
  static const int kLettersRead = 7;

  // Reads `mode`, a zero-terminated text (null: no mode).
  explicit FileOpenMode(const char* mode);

  // False for a mode the C library refuses: null, empty, or a first letter
  // other than 'r', 'w' and 'a'.
  bool IsValid() const { return valid_; }
  // open()'s access and creation flags (O_CLOEXEC and O_NONBLOCK are the
  // caller's).
  int OpenFlags() const { return flags_; }
  // The mode that makes a stream over the descriptor: "r", "w" or "a",
  // with "+" when the file is open for reading and writing.
  const char* StreamMode() const { return streamMode_; }

 private:
  bool valid_ = false;
  int flags_ = 0;
  const char* streamMode_ = "";
};

#endif
