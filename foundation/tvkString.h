// The player's one string class: narrow text (8-bit characters, the usual
// case) or 16-bit text, its length and a cached short hash so that names make
// cheap map keys.
//
// Character correspondence, everywhere: a narrow byte becomes the 16-bit unit
// of its sign extension (0xE9 -> 0xFFE9); narrowing a unit keeps its low byte.
//
// A narrow buffer always holds at least max(32, length + 1) bytes and every
// byte after the text within its first 32 bytes is zero, so equality of short
// names is eight word comparisons. A 16-bit buffer holds length + 1 units.
// Buffers come from MemAlloc/MemRealloc and are released with MemFree; code
// that fills the fields directly (the stored-form reader) must allocate them
// the same way.
//
// No text is longer than MaxLength() characters: an append, a copy or a
// resize that would pass it keeps only the characters that fit, so that
// neither a length nor a buffer size ever overflows, whatever is appended.
#ifndef TVK_FOUNDATION_TVKSTRING_H
#define TVK_FOUNDATION_TVKSTRING_H

#include <cstddef>
#include <cstring>

class tvkString {
 public:
  static constexpr int npos = -1;
  static constexpr int kShortBufferSize = 32;
  // The most characters a text holds: the length is an int, and a buffer
  // holds one more for the terminator.
  static constexpr int kMaxLength = 0x7FFFFFFE;

  // The limit in force: kMaxLength, or a lower one set by a test.
  static int MaxLength();
  // Test hook: lowers the limit so that tests can reach it with small
  // texts; 0 restores kMaxLength. Set it while no other thread uses strings.
  static void SetMaxLengthForTest(int limit);

  tvkString();
  // maxLen > 0 copies at most maxLen characters; a null text gives an empty
  // string without buffer (narrow, resp. wide for 16-bit text).
  tvkString(const char* text, int maxLen = -1);
  tvkString(const unsigned short* text, int maxLen = -1);
  // Numbers print as the 32-bit values the stored games were made with.
  explicit tvkString(long n);
  explicit tvkString(unsigned long n);
  // Number text: integral values (within 1e-9 above an integer) as integers,
  // others as "%g"; zero padded to width, the sign counted in it.
  explicit tvkString(double v, int width);
  explicit tvkString(char c);
  tvkString(const tvkString& other);
  virtual ~tvkString();

  // Changing the text.
  void Clear();
  tvkString& operator=(const tvkString& other);
  void Append(const tvkString& other);
  void Append(const char* text);
  void Append(char c);
  void Append(const char* text, int n);
  tvkString& operator+=(const tvkString& other);
  void Lower();
  void TrimRight();
  void TrimLeft();
  void Erase(int pos, int count);
  void SetLength(int n);
  int Replace(const char* pattern, const char* replacement, int pos);
  int ReplaceAll(const char* pattern, const char* replacement);
  void Widen();
  void Narrow();
  bool NormalizeWidth();
  void UpdateHash();

  // Searching.
  int Find(const char* pattern, int pos) const;
  int Find(const unsigned short* pattern, int pos) const;
  int Find(char c, int pos) const;
  int Find(const tvkString& other, int pos) const;
  int FindNoCase(tvkString& pattern, int pos) const;
  // Distance from pos of the last occurrence at or after pos.
  int RFind(const char* pattern, int pos) const;
  int RFind(char c, int pos) const;
  int RFind(const unsigned short* pattern, int pos) const;

  // Comparing.
  bool Equals(const char* text) const;
  bool Equals(const unsigned short* text) const;
  bool operator==(const char* text) const;
  // Short narrow texts compare as their zero-filled first 32 bytes.
  bool operator==(const tvkString& other) const {
    if (length != other.length) return false;
    if (charBuf && other.charBuf && length <= kShortBufferSize) return memcmp(charBuf, other.charBuf, kShortBufferSize) == 0;
    return EqualsSlowPath(other);
  }
  bool operator!=(const tvkString& other) const { return !(*this == other); }
  int Compare(const tvkString& other, bool caseSensitive) const;
  bool operator<(const tvkString& other) const;
  bool operator>(const tvkString& other) const;

  // Reading.
  int operator[](int pos) const;
  unsigned short GetCharAt(int pos) const;
  tvkString SubString(int pos, int count) const;
  tvkString GetFilePath() const;
  tvkString GetFileName() const;
  // Never null; a wide string gets a narrow copy, a narrow one turns wide.
  const char* GetCharBuf();
  const unsigned short* GetWideBuf();
  bool IsBlank() const;
  bool IsNumeric() const;
  bool ContainsDot() const;

  // The hash rule of GlStringHash over this string's text (not the cache).
  unsigned int ComputeHash() const;

  // Zeroes the first 32 bytes of a narrow buffer of at least 32 bytes.
  static void ZeroShortBuffer(char* buffer);

  // Fields, read directly by the rest of the player.
  unsigned short* wideBuf;  // 16-bit text, zero-terminated, or null
  char* charBuf;            // narrow text, zero-terminated, or null
  int length;               // characters of the text
  int mode;                 // 0 narrow, 1 wide (-1 only inside the reader)
  int hash;                 // GlStringHash of the text for lengths 1..31, else 0

 private:
  bool EqualsSlowPath(const tvkString& other) const;
  void FreeNarrow();
  void FreeWide();
  void SetNarrowText(const char* text, int count);
  void SetWideText(const unsigned short* text, int count);
  void AppendNarrowText(const char* text, int count);
  void AppendWideUnits(const unsigned short* units, int count);
  bool ResizeNarrow(int newLength);
  void ShrinkNarrowAfterCut(int oldLength);
};

tvkString operator+(const tvkString& left, const tvkString& right);
tvkString operator+(const tvkString& left, char right);
tvkString operator+(const tvkString& left, const char* right);

// Text routines on zero-terminated narrow and 16-bit texts. Bytes meet units
// by the character correspondence (bytes sign-extended to 16 bits).
int tvkWideLength(const unsigned short* text);
int tvkNarrowLength(const char* text);
// Copies the text and its terminator.
void tvkWideCopy(unsigned short* dest, const unsigned short* source);
// Copies at most n units, stopping at a zero unit; always terminated.
void tvkWideCopyN(unsigned short* dest, const unsigned short* source, int n);
void tvkNarrowToWideCopy(unsigned short* dest, const char* source);
void tvkNarrowToWideCopyN(unsigned short* dest, const char* source, int n);
// Substring searches: pointer to the first occurrence in text, or null.
const unsigned short* tvkWideFind(const unsigned short* text, const unsigned short* pattern);
const unsigned short* tvkWideFindNarrow(const unsigned short* text, const char* pattern);
const char* tvkNarrowFindWide(const char* text, const unsigned short* pattern);
const unsigned short* tvkWideFindChar(const unsigned short* text, unsigned short unit);
// Difference of the first differing units (unsigned), 0 when equal.
int tvkWideCompare(const unsigned short* a, const unsigned short* b);
// Unit against the byte's signed value; 0 when equal up to the terminator.
int tvkWideCompareNarrow(const unsigned short* a, const char* b);
int tvkNarrowCompareWide(const char* a, const unsigned short* b);
// Compares with bit 0x20 set in both bytes.
int tvkNarrowCompareNoCase(const char* a, const char* b);

#endif
