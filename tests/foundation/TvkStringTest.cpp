// tvkString: a long random edit sequence against a plain model (text, mode,
// length, zero fill, hash), number texts, comparisons, searches, editing and
// the hardened corners (null texts, self-append, replace-all loops).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwctype>
#include <random>
#include <string>
#include <vector>

#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"

namespace {

// Sign-extends a byte to 16 bits, the rule the model uses for narrow characters: 0xE9 becomes int8
// -23 and then the unit 0xFFE9, while bytes below 0x80 keep their value.
char16_t Ext(unsigned char byte) { return static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(byte))); }

std::u16string UnitsOf(const std::string& bytes) {
  std::u16string units;
  for (char c : bytes) units.push_back(Ext(static_cast<unsigned char>(c)));
  return units;
}

// Adds the terminating zero the tvkString wide constructors read up to; the vector must outlive
// any pointer taken from data().
std::vector<unsigned short> Wide(const std::u16string& units) {
  std::vector<unsigned short> text(units.begin(), units.end());
  text.push_back(0);
  return text;
}

// The hash rule over the first 32 characters' 16-bit units.
uint32_t RuleHash(const std::u16string& units) {
  uint32_t h = 0;
  // Each unit is ORed in after a one-bit shift, so units overlap rather than being packed: for
  // "ab", 0x61 shifts to 0xC2, and ORing in 0x62 gives 0xE2.
  for (size_t i = 0; i < units.size() && i < 32; ++i) h = (h << 1) | units[i];
  return h;
}

std::string TextOf(const tvkString& s) {
  // Uses the stored length rather than strlen, so zero bytes added by SetLength are kept; a string
  // with no narrow buffer reads as empty.
  return s.charBuf ? std::string(s.charBuf, static_cast<size_t>(s.length)) : std::string();
}

std::u16string WideTextOf(const tvkString& s) {
  return s.wideBuf ? std::u16string(reinterpret_cast<const char16_t*>(s.wideBuf), static_cast<size_t>(s.length))
                   : std::u16string();
}

// ---------------------------------------------------------------------------
// The model: the characters as 16-bit units (narrow bytes sign-extended), the
// mode and whether the string holds text of its mode at all.

struct Model {
  // Narrow characters are stored sign-extended, the same way Ext does it, so both modes can be
  // compared unit by unit against the real string.
  std::u16string units;
  int mode = 0;
  // Separates "no text at all" (null buffer of the mode, as after Clear) from the empty text ""
  // and is needed because the two compare unequal.
  bool hasText = false;
};

bool AnyAtLeast256(const std::u16string& units) {
  for (char16_t u : units) {
    if (u >= 256) return true;
  }
  return false;
}

// What 16-bit text becomes after NormalizeWidth.
Model NormalizedWide(const std::u16string& units) {
  Model m;
  m.hasText = true;
  if (AnyAtLeast256(units)) {
    m.mode = 1;
    m.units = units;
  } else {
    // Units below 256 become bytes, and reading a byte back sign-extends it, so 0x00E9 becomes
    // 0xFFE9 in the model while 'a' stays 0x61.
    for (char16_t u : units) m.units.push_back(Ext(static_cast<unsigned char>(u & 0xFF)));
  }
  return m;
}

void ModelAppend(Model& m, const Model& o) {
  // A narrow target takes narrow text only when the other string has text; appending a string with
  // no text changes nothing.
  if (m.mode == 0) {
    if (o.mode == 0) {
      if (!o.hasText) return;
      m.units += o.units;
      m.hasText = true;
      return;
    }
    // Wide text onto narrow text always makes the target wide; a target with no text copies the
    // other's text instead of concatenating.
    m.mode = 1;
    if (!m.hasText) {
      if (o.hasText) {
        m.units = o.units;
        m.hasText = true;
      }
      return;
    }
  }
  // A wide target ignores another string with no text but otherwise concatenates, so a wide result
  // never narrows again here even when every unit is below 256.
  if (!o.hasText) return;
  m.units += o.units;
  m.hasText = true;
}

bool IsBlankUnit(char16_t u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n'; }

void CheckAgainstModel(const tvkString& s, const Model& m, int step) {
  SCOPED_TRACE(testing::Message() << "step " << step << " mode " << m.mode);
  // Checks are fatal so the first difference stops the step, and the caller then leaves through
  // HasFatalFailure.
  ASSERT_EQ(s.mode, m.mode);
  ASSERT_EQ(s.length, static_cast<int>(m.units.size()));
  if (m.mode == 0) {
    // In narrow mode the narrow buffer exists exactly when the model has text, and no wide buffer
    // may be left over.
    ASSERT_EQ(s.charBuf != nullptr, m.hasText);
    ASSERT_EQ(s.wideBuf, nullptr);
    if (s.charBuf) {
      ASSERT_EQ(UnitsOf(TextOf(s)), m.units);
    }
  } else {
    ASSERT_EQ(s.wideBuf != nullptr, m.hasText);
    if (s.wideBuf) {
      ASSERT_EQ(WideTextOf(s), m.units);
      ASSERT_EQ(s.wideBuf[s.length], 0);
    }
    // A wide string may also carry a narrow copy; where it does, each byte must be the low byte of
    // the matching unit.
    if (s.charBuf) {
      for (int i = 0; i < s.length; ++i) ASSERT_EQ(static_cast<unsigned char>(s.charBuf[i]), m.units[i] & 0xFF);
    }
  }
  if (s.charBuf) {
    ASSERT_EQ(s.charBuf[s.length], 0);
    // The narrow buffer is expected to be zero from the end of the text up to byte 31, even for
    // short texts.
    for (int i = s.length; i < 32; ++i) ASSERT_EQ(s.charBuf[i], 0) << "zero fill at " << i;
  }
  uint32_t expected = RuleHash(m.units);
  // The stored hash follows the rule only for lengths 1 to 31 and is 0 otherwise, while
  // GlStringHash must give the rule value for every length.
  ASSERT_EQ(static_cast<uint32_t>(s.hash), m.units.size() >= 1 && m.units.size() <= 31 ? expected : 0u);
  ASSERT_EQ(GlStringHash(s).hashValue, expected);
  for (int i = 0; i < s.length; ++i) {
    // operator[] gives the unit in wide mode and the sign-extended byte in narrow mode, so a
    // narrow 0xE9 reads as -23.
    ASSERT_EQ(s[i], m.mode == 1 ? static_cast<int>(m.units[i]) : static_cast<int>(static_cast<int16_t>(m.units[i])));
  }
}

class RandomText {
 public:
  explicit RandomText(uint32_t seed) : random_(seed) {}

  // Takes a modulo of the generator output; n must be positive, and every caller passes at least
  // 1.
  int Below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

  std::string Narrow(int maxLength) {
    // Holds blanks for the trim steps, capital letters for Lower and the bytes 0x80 to 0xFF that
    // sign-extension changes.
    static const unsigned char kBytes[] = {'a', 'b', 'Z', 'Q', '.', '/', ' ', '\t', '\n', 'x', '7', 0xE9, 0x80, 0xFF};
    std::string text;
    int n = Below(maxLength + 1);
    for (int i = 0; i < n; ++i) text.push_back(static_cast<char>(kBytes[Below(sizeof kBytes)]));
    return text;
  }

  std::u16string Units(int maxLength) {
    // Mixes units below 256 (which normalize to bytes) with units at or above 256 (which keep a
    // text wide); 0xFFE9 is the sign-extended form of the byte 0xE9.
    static const char16_t kUnits[] = {u'a', u'B', u' ', u'\r', 0x00E9, 0x00C0, 0x0100, 0x4E2D, 0xFFE9, 0x0391, u'9'};
    std::u16string text;
    int n = Below(maxLength + 1);
    for (int i = 0; i < n; ++i) text.push_back(kUnits[Below(sizeof kUnits / sizeof kUnits[0])]);
    return text;
  }

  // A random other string and its model.
  void Other(tvkString& other, Model& model) {
    // Six kinds of other string cover narrow text, wide text that may narrow, text that stays
    // wide, the empty text, no text and a single character.
    switch (Below(6)) {
      case 0: {
        std::string text = Narrow(12);
        other = tvkString(text.c_str());
        model = Model{UnitsOf(text), 0, true};
        break;
      }
      case 1: {
        std::u16string units = Units(12);
        other = tvkString(Wide(units).data());
        model = NormalizedWide(units);
        // An assignment keeps a wide source's width rule; check the source.
        break;
      }
      case 2: {
        std::u16string units = Units(12);
        // A unit at or above 256 keeps the text wide after normalizing, so the model can hold the
        // units exactly in mode 1.
        units.push_back(0x4E2D);  // stays wide
        tvkString built(Wide(units).data());
        other = built;
        model = Model{units, 1, true};
        break;
      }
      case 3:
        other = tvkString("");
        model = Model{u"", 0, true};
        break;
      case 4:
        // Clear leaves the string with no text, which the default Model stands for.
        other.Clear();
        model = Model{};
        break;
      default: {
        char c = static_cast<char>("aZ \xE9"[Below(4)]);
        other = tvkString(c);
        model = Model{UnitsOf(std::string(1, c)), 0, true};
        break;
      }
    }
  }

 private:
  std::mt19937 random_;
};

void RunRandomEdits(uint32_t seed, bool startWide, int steps) {
  RandomText random(seed);
  tvkString s;
  Model m;
  if (startWide) {
    std::u16string units = u"\u4E2Dstart";
    s = tvkString(Wide(units).data());
    m = Model{units, 1, true};
  }
  int stepsNarrow = 0, stepsWide = 0;
  for (int step = 0; step < steps; ++step) {
    // Seventeen ops have their own case and the default is op 17, so the tail append comes up
    // about one step in eighteen.
    int op = random.Below(18);
    switch (op) {
      case 0: {
        tvkString other;
        Model om;
        random.Other(other, om);
        ASSERT_EQ(other.mode, om.mode);
        s.Append(other);
        ModelAppend(m, om);
        break;
      }
      case 1: {
        std::string text = random.Narrow(6);
        s.Append(text.c_str());
        ModelAppend(m, Model{UnitsOf(text), 0, true});
        break;
      }
      case 2: {
        char c = static_cast<char>("q\xE9 "[random.Below(3)]);
        s.Append(c);
        ModelAppend(m, Model{UnitsOf(std::string(1, c)), 0, true});
        break;
      }
      case 3: {
        // The position runs from -1 to past the end and the count from -1 to 6; with a negative
        // argument, or with no text, the string is expected to stay as it is. With 5 units, pos 4
        // and count 3 remove only the last unit.
        int pos = random.Below(s.length + 4) - 1;
        int count = random.Below(8) - 1;
        s.Erase(pos, count);
        if (pos >= 0 && count >= 0 && m.hasText) {
          size_t from = std::min<size_t>(pos, m.units.size());
          size_t to = std::min<size_t>(static_cast<size_t>(pos) + count, m.units.size());
          m.units.erase(from, to - from);
        }
        break;
      }
      case 4: {
        int n = random.Below(s.length + 6) - 1;
        s.SetLength(n);
        if (n >= 0) {
          // Growing pads with zero units, and a string with no text gains text of its current
          // mode.
          m.units.resize(n, 0);
          m.hasText = true;
        }
        break;
      }
      case 5:
        s.TrimLeft();
        if (m.hasText) {
          size_t k = 0;
          while (k < m.units.size() && IsBlankUnit(m.units[k])) ++k;
          m.units.erase(0, k);
        }
        break;
      case 6:
        s.TrimRight();
        if (m.hasText) {
          while (!m.units.empty() && IsBlankUnit(m.units.back())) m.units.pop_back();
        }
        break;
      case 7:
        s.Lower();
        if (m.hasText) {
          for (char16_t& u : m.units) {
            // Wide mode lowers every unit iswupper accepts by adding 32 (0x0391 becomes 0x03B1);
            // narrow mode lowers only 'A' to 'Z', so 0xC0 stays.
            if (m.mode == 1 && iswupper(static_cast<wint_t>(u))) u = static_cast<char16_t>(u + 32);
            if (m.mode == 0 && u >= 'A' && u <= 'Z') u = static_cast<char16_t>(u + 32);
          }
        }
        break;
      case 8:
        s.Widen();
        // Widen leaves a string with no text in narrow mode.
        if (m.mode == 0 && m.hasText) m.mode = 1;
        break;
      case 9:
        s.Narrow();  // never loses the text of the mode
        break;
      case 10: {
        bool wide = s.NormalizeWidth();
        if (m.mode == 1 && m.hasText) {
          m = NormalizedWide(m.units);
        } else {
          m.mode = 0;
          // After NormalizeWidth a narrow string has text only if a narrow buffer is left, so the
          // model reads that from the string itself.
          if (!s.charBuf) m.hasText = false;
        }
        ASSERT_EQ(wide, m.mode == 1);
        break;
      }
      case 11: {
        // GetCharBuf is expected to return a buffer even with no text; only with text are its low
        // bytes compared.
        const char* text = s.GetCharBuf();
        ASSERT_NE(text, nullptr);
        for (size_t i = 0; i < m.units.size() && m.hasText; ++i) {
          ASSERT_EQ(static_cast<unsigned char>(text[i]), m.units[i] & 0xFF);
        }
        break;
      }
      case 12: {
        const unsigned short* text = s.GetWideBuf();
        ASSERT_NE(text, nullptr);
        // GetWideBuf widens narrow text in place, and the units it returns must equal the model's
        // units.
        if (m.mode == 0 && m.hasText) m.mode = 1;
        if (m.hasText) {
          ASSERT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text), m.units.size()), m.units);
        }
        break;
      }
      case 13: {
        tvkString copy(s);
        s = copy;
        // Copying applies the width rule to wide text, and a wide string with no text copies to a
        // narrow string with no text.
        if (m.mode == 1 && m.hasText) m = NormalizedWide(m.units);
        if (m.mode == 1 && !m.hasText) m = Model{};
        break;
      }
      case 14: {
        tvkString other;
        Model om;
        random.Other(other, om);
        s = other;
        // Assigning a string with no text gives the default model, whatever mode the source had.
        m = om.hasText ? om : Model{};
        break;
      }
      case 15: {
        int pos = random.Below(s.length + 3) - 1;
        int count = random.Below(6) - 1;
        tvkString piece = s.SubString(pos, count);
        int len = static_cast<int>(m.units.size());
        Model pm{u"", 0, true};
        // A count of 0 or less takes the rest of the text. With 5 units, pos 2 and count 0 take
        // units 2 to 4; pos 4 and count 3 run past the end and give the empty text.
        int n = count <= 0 ? len - pos : count;
        if (pos >= 0 && pos < len && static_cast<long long>(pos) + n <= len && m.hasText) {
          std::u16string part = m.units.substr(pos, n);
          size_t zero = part.find(char16_t(0));
          // The substring ends at the first zero unit, such as one added by SetLength.
          if (zero != std::u16string::npos) part.resize(zero);
          pm = m.mode == 1 ? NormalizedWide(part) : Model{part, 0, true};
        }
        CheckAgainstModel(piece, pm, step);
        s = piece;
        m = pm;
        break;
      }
      case 16:
        s.Append(s);
        // The model is appended to a copy of itself, in step with the string appending itself.
        ModelAppend(m, Model(m));
        break;
      default:
        s += tvkString("tail.");
        ModelAppend(m, Model{u"tail.", 0, true});
        break;
    }
    CheckAgainstModel(s, m, step);
    // A fatal failure inside CheckAgainstModel returns only from that helper, so the loop has to
    // stop here itself.
    if (testing::Test::HasFatalFailure()) return;
    (m.mode == 1 ? stepsWide : stepsNarrow)++;

    // A copy is equal wherever the width rules keep the characters: a wide
    // text whose units all lie below 256 but some at 0x80 or above turns
    // into bytes that stand for other units.
    bool someHighByteUnit = false;
    for (char16_t u : m.units) someHighByteUnit = someHighByteUnit || (u >= 0x80 && u < 0x100);
    bool copyKeepsCharacters = m.mode == 0 || AnyAtLeast256(m.units) || !someHighByteUnit;
    if (copyKeepsCharacters) {
      // With the wide units 0x0041 and 0x00E9, the copy narrows to the bytes 0x41 and 0xE9, the
      // second of which reads as 0xFFE9, so the copy would not compare equal.
      ASSERT_TRUE(s == tvkString(s)) << "step " << step;
    }

    if (s.length > 60) {
      // Keeps only the last ten characters so the text stays short; a count of 0 takes everything
      // to the end.
      s = s.SubString(s.length - 10, 0);
      std::u16string part = m.units.substr(m.units.size() - 10);
      size_t zero = part.find(char16_t(0));
      if (zero != std::u16string::npos) part.resize(zero);
      m = m.mode == 1 ? NormalizedWide(part) : Model{part, 0, true};
      CheckAgainstModel(s, m, step);
    }
  }
  // Each mode must account for more than a tenth of the steps, so the run has really exercised
  // both the narrow and the wide rules.
  EXPECT_GT(stepsNarrow, steps / 10);
  EXPECT_GT(stepsWide, steps / 10);
}

TEST(TvkStringModel, RandomEditsStartingNarrow) { RunRandomEdits(7, false, 30000); }
TEST(TvkStringModel, RandomEditsStartingWide) { RunRandomEdits(99, true, 30000); }
// Even seeds start wide and odd seeds start narrow, so five short runs begin in each mode.
TEST(TvkStringModel, RandomEditsOtherSeeds) {
  for (uint32_t seed = 1000; seed < 1010; ++seed) {
    RunRandomEdits(seed, seed % 2 == 0, 3000);
    if (HasFatalFailure()) return;
  }
}

// ---------------------------------------------------------------------------
// Construction and number texts.

TEST(TvkString, ConstructionFromTexts) {
  tvkString none;
  EXPECT_EQ(none.charBuf, nullptr);
  EXPECT_EQ(none.wideBuf, nullptr);
  EXPECT_EQ(none.length, 0);
  EXPECT_EQ(none.mode, 0);
  EXPECT_EQ(none.hash, 0);

  // A null narrow text gives a narrow string with no text, while a null wide text gives mode 1
  // with length 0.
  tvkString nullNarrow(static_cast<const char*>(nullptr));
  EXPECT_EQ(nullNarrow.charBuf, nullptr);
  EXPECT_EQ(nullNarrow.mode, 0);
  tvkString nullWide(static_cast<const unsigned short*>(nullptr));
  EXPECT_EQ(nullWide.wideBuf, nullptr);
  EXPECT_EQ(nullWide.mode, 1);
  EXPECT_EQ(nullWide.length, 0);

  tvkString bounded("abcdef", 3);
  EXPECT_EQ(TextOf(bounded), "abc");
  // A count past the end stops at the terminator, and a count of 0 means the whole text.
  tvkString shorter("ab", 10);
  EXPECT_EQ(TextOf(shorter), "ab");
  tvkString whole("abcdef", 0);
  EXPECT_EQ(TextOf(whole), "abcdef");

  std::vector<unsigned short> low = Wide(u"wide");
  // Wide text whose units all lie below 256 is stored narrow.
  tvkString narrowed(low.data());
  EXPECT_EQ(narrowed.mode, 0);
  EXPECT_EQ(TextOf(narrowed), "wide");
  std::vector<unsigned short> high = Wide(u"x\u4E2Dyz");
  tvkString wide(high.data(), 3);
  EXPECT_EQ(wide.mode, 1);
  EXPECT_EQ(WideTextOf(wide), u"x\u4E2Dy");

  // A zero character still counts as one character of text.
  tvkString zero('\0');
  EXPECT_EQ(zero.length, 1);
  ASSERT_NE(zero.charBuf, nullptr);
  EXPECT_EQ(zero.charBuf[0], 0);
}

TEST(TvkString, NumberTexts) {
  struct Case {
    double v;
    int width;
    const char* expected;
  };
  // A width pads with zeros after any sign up to that many characters, and a negative width is
  // ignored. Values very near an integer print as that integer, and large non-integers fall back
  // to the %g form, as 123456789.5 does.
  const Case cases[] = {
      {-3.0, 4, "-003"},
      {2.5, 0, "2.5"},
      {7.0000000001, 0, "7"},
      {0.0, 0, "0"},
      {-0.0, 0, "0"},
      {42.0, 5, "00042"},
      {-2.5, 6, "-002.5"},
      {0.5, 3, "0.5"},
      {6.5, 0, "6.5"},
      {6.9999999999, 0, "7"},     // just below an integer: %g rounds
      {-2.9999999999, 0, "-3"},   // just above -3: the integer it lies above
      {-3.0000000001, 0, "-3"},   // just below -3: %g
      {-1.5, 0, "-1.5"},
      {1e-12, 0, "0"},
      {123456789.5, 0, "1.23457e+08"},
      {2147483647.0, 0, "2147483647"},
      {2147483648.0, 0, "2147483648"},   // beyond a 32-bit long
      {-2147483649.0, 0, "-2147483649"},
      {3e9, 0, "3000000000"},
      {-3e9, 12, "-03000000000"},
      {1e20, 0, "1e+20"},
      {-1e20, 0, "-1e+20"},
      {5.0, -3, "5"},
  };
  for (const Case& c : cases) {
    tvkString text(c.v, c.width);
    EXPECT_EQ(TextOf(text), c.expected) << c.v << " width " << c.width;
    EXPECT_EQ(text.length, static_cast<int>(strlen(c.expected)));
    for (int i = text.length; i < 32; ++i) ASSERT_EQ(text.charBuf[i], 0);
    // The hash of a number text follows the same rule as any narrow text of the same characters.
    EXPECT_EQ(static_cast<uint32_t>(text.hash), RuleHash(UnitsOf(c.expected)));
  }
}

TEST(TvkString, NumberTextsNeverExceed63Characters) {
  tvkString wide(5.0, 1000);
  // The zero padding stops at 63 characters in all, the sign included: 62 zeros and '5', or '-',
  // 61 zeros and '5'.
  EXPECT_EQ(TextOf(wide), std::string(62, '0') + "5");
  tvkString negative(-5.0, 1000);
  EXPECT_EQ(TextOf(negative), "-" + std::string(61, '0') + "5");
  tvkString fraction(0.25, 64);
  EXPECT_EQ(TextOf(fraction), std::string(59, '0') + "0.25");
}

TEST(TvkString, IntegerTextsKeep32BitValues) {
  EXPECT_EQ(TextOf(tvkString(-5L)), "-5");
  EXPECT_EQ(TextOf(tvkString(2147483647L)), "2147483647");
  // Signed longs keep only their low 32 bits as a signed value, so 2^31 prints as -2147483648 and
  // 2^32 + 7 as 7.
  EXPECT_EQ(TextOf(tvkString(2147483648L)), "-2147483648");
  EXPECT_EQ(TextOf(tvkString(4294967296L + 7)), "7");
  // Unsigned longs keep their low 32 bits as an unsigned value, so 4294967297 prints as 1.
  EXPECT_EQ(TextOf(tvkString(4294967295UL)), "4294967295");
  EXPECT_EQ(TextOf(tvkString(4294967297UL)), "1");
}

// ---------------------------------------------------------------------------
// Equality and ordering.

TEST(TvkString, EqualityCases) {
  tvkString trimmed("abc  ");
  trimmed.TrimRight();
  EXPECT_TRUE(trimmed == tvkString("abc"));

  // A string with no text equals only another string with no text, never the empty text.
  EXPECT_FALSE(tvkString() == tvkString(""));
  EXPECT_TRUE(tvkString() == tvkString());
  EXPECT_TRUE(tvkString() != tvkString(""));

  // Forty characters is past the 31 that get a stored hash, so these comparisons rely on the
  // characters themselves.
  std::string forty(40, 'k');
  forty[17] = 'Q';
  tvkString narrow(forty.c_str());
  tvkString widened(narrow);
  widened.GetWideBuf();
  EXPECT_EQ(widened.mode, 1);
  EXPECT_TRUE(narrow == widened);
  EXPECT_TRUE(widened == narrow);
  std::string other = forty;
  other[30] = 'm';
  tvkString widenedOther(other.c_str());
  widenedOther.GetWideBuf();
  EXPECT_FALSE(narrow == widenedOther);

  // A zero byte is a character: it does not match the empty text.
  EXPECT_FALSE(tvkString('\0') == tvkString(""));
  EXPECT_FALSE(tvkString("ab") == tvkString("abc"));

  // Bytes 0x80-0xFF match no unit in the mixed comparison of long texts.
  std::string accented(40, 'e');
  accented[3] = '\xE9';
  tvkString accentedNarrow(accented.c_str());
  tvkString accentedWide(accentedNarrow);
  accentedWide.Widen();
  EXPECT_FALSE(accentedNarrow == accentedWide);
}

TEST(TvkString, WideEqualityAndTheNarrowCopy) {
  std::vector<unsigned short> units = Wide(u"\u4E2D\u0141B");
  tvkString wide(units.data());
  tvkString copy(wide);
  uint32_t hashBefore = static_cast<uint32_t>(wide.hash);
  EXPECT_EQ(hashBefore, RuleHash(u"\u4E2D\u0141B"));
  // The narrow copy of wide text holds the low byte of each unit: 0x4E2D gives 0x2D, 0x0141 gives
  // 0x41 and 'B' stays.
  EXPECT_STREQ(wide.GetCharBuf(), "\x2D\x41" "B");
  // Reading the narrow copy changes neither the hash nor the equality.
  EXPECT_EQ(static_cast<uint32_t>(wide.hash), hashBefore);
  EXPECT_TRUE(wide == copy);
  EXPECT_TRUE(wide.Equals(units.data()));
  // Wide text does not equal the narrow "abc" through Equals, even with the same characters.
  EXPECT_FALSE(tvkString("abc").Equals(Wide(u"abc").data()));
  // Widen keeps the 16-bit text of a string that is wide already.
  wide.Widen();
  EXPECT_EQ(WideTextOf(wide), u"\u4E2D\u0141B");
}

TEST(TvkString, EqualsWithNarrowTextAndNullTexts) {
  tvkString name("hero");
  EXPECT_TRUE(name == "hero");
  EXPECT_FALSE(name == "hera");
  EXPECT_FALSE(name == "xero");
  // A null narrow text equals only a string with no text.
  EXPECT_FALSE(name == static_cast<const char*>(nullptr));
  EXPECT_TRUE(tvkString() == static_cast<const char*>(nullptr));
  EXPECT_FALSE(tvkString() == "");
  EXPECT_TRUE(name.Equals("hero"));
  EXPECT_FALSE(name.Equals(static_cast<const char*>(nullptr)));
  tvkString wide(Wide(u"hero").data());
  wide.GetWideBuf();
  EXPECT_TRUE(wide == "hero");
  EXPECT_FALSE(wide.Equals(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(wide.Equals(static_cast<const unsigned short*>(nullptr)));
  tvkString nullWide(static_cast<const unsigned short*>(nullptr));
  EXPECT_TRUE(nullWide.Equals(static_cast<const unsigned short*>(nullptr)));
}

TEST(TvkString, CompareAndOrdering) {
  struct Case {
    const char* a;
    const char* b;
    bool caseSensitive;
    int sign;
  };
  const Case cases[] = {
      {"abc", "abc", true, 0},  {"abc", "abd", true, -1}, {"b", "abc", true, 1},   {"ABC", "abc", false, 0},
      {"ABC", "abc", true, -1}, {"ab", "abc", true, -1},  {"\xE9", "z", true, 1}, {"[", "{", false, -1},
  };
  auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(tvkString(c.a).Compare(tvkString(c.b), c.caseSensitive)), c.sign) << c.a << " " << c.b;
  }
  EXPECT_EQ(tvkString().Compare(tvkString(), true), 0);
  EXPECT_EQ(tvkString().Compare(tvkString("a"), true), -1);
  EXPECT_EQ(tvkString("a").Compare(tvkString(), true), 1);
  tvkString wide(Wide(u"a\u0100").data());
  // Compare returns the difference of the first units that differ, here 0x100 - 'b' = 158; against
  // a string with no text it returns the first unit, 'a' = 97.
  EXPECT_EQ(wide.Compare(tvkString("ab"), true), 0x100 - 'b');
  EXPECT_EQ(wide.Compare(tvkString(), true), 'a');

  EXPECT_TRUE(tvkString("abc") < tvkString("abd"));
  EXPECT_TRUE(tvkString("abd") > tvkString("abc"));
  EXPECT_TRUE(tvkString("a") < tvkString("\xE9"));  // unsigned bytes
  EXPECT_TRUE(tvkString() < tvkString(""));
  EXPECT_FALSE(tvkString() < tvkString());
  EXPECT_FALSE(tvkString() > tvkString());
  // Ordering between a narrow and a wide string gives false both ways.
  EXPECT_FALSE(tvkString("a") < wide);  // modes differ
  EXPECT_FALSE(wide > tvkString("a"));
  tvkString wide2(Wide(u"a\u0101").data());
  EXPECT_TRUE(wide < wide2);
}

// ---------------------------------------------------------------------------
// Reading.

TEST(TvkString, CharacterAccessUsesTheCorrespondence) {
  tvkString s("x\xE9");
  // operator[] sign-extends the byte to -23, whereas GetCharAt gives the 16-bit unit 0xFFE9; both
  // give 0 outside the text.
  EXPECT_EQ(s[1], -23);
  EXPECT_EQ(s.GetCharAt(1), 0xFFE9);
  EXPECT_EQ(s[2], 0);
  EXPECT_EQ(s[-1], 0);
  EXPECT_EQ(s.GetCharAt(5), 0);
  tvkString wide(Wide(u"\u4E2D").data());
  EXPECT_EQ(wide[0], 0x4E2D);
  EXPECT_EQ(wide.GetCharAt(0), 0x4E2D);
}

TEST(TvkString, SubStringsAndPathParts) {
  tvkString hello("hello");
  // A range past the end gives the empty text rather than a shorter piece, and so does a negative
  // position.
  EXPECT_TRUE(hello.SubString(2, 10) == tvkString(""));
  EXPECT_TRUE(hello.SubString(1, 0) == tvkString("ello"));
  EXPECT_TRUE(hello.SubString(1, 3) == tvkString("ell"));
  EXPECT_TRUE(hello.SubString(-1, 2) == tvkString(""));
  EXPECT_TRUE(hello.SubString(5, 0) == tvkString(""));
  EXPECT_TRUE(tvkString().SubString(0, 0) == tvkString(""));

  tvkString path("dir\\sub/file.txt");
  // In this path the split falls at the backslash, not at the later slash.
  EXPECT_TRUE(path.GetFileName() == tvkString("sub/file.txt"));
  EXPECT_TRUE(path.GetFilePath() == tvkString("dir"));
  EXPECT_TRUE(tvkString("file.txt").GetFileName() == tvkString("file.txt"));
  EXPECT_TRUE(tvkString("file.txt").GetFilePath() == tvkString(""));
  // A separator at position 0 leaves an empty path.
  EXPECT_TRUE(tvkString("/file").GetFilePath() == tvkString(""));
  EXPECT_TRUE(tvkString("a/b/c").GetFilePath() == tvkString("a/b"));
  EXPECT_TRUE(tvkString("a/b/").GetFileName() == tvkString(""));
}

TEST(TvkString, Searches) {
  tvkString text("a/b/c/d");
  EXPECT_EQ(text.RFind('/', 3), 2);
  EXPECT_EQ(text.RFind('/', 0), 5);
  EXPECT_EQ(text.RFind('x', 0), tvkString::npos);
  EXPECT_EQ(text.RFind('/', 7), tvkString::npos);
  EXPECT_EQ(text.RFind("b/", 0), 2);
  EXPECT_EQ(text.Find("/c", 0), 3);
  EXPECT_EQ(text.Find("/c", 4), tvkString::npos);
  EXPECT_EQ(text.Find('/', 2), 3);
  EXPECT_EQ(text.Find("a", -1), tvkString::npos);
  EXPECT_EQ(text.Find("a", 7), tvkString::npos);
  // A null pattern, a negative start or a start at the end gives npos.
  EXPECT_EQ(text.Find(static_cast<const char*>(nullptr), 0), tvkString::npos);
  EXPECT_EQ(tvkString().Find("a", 0), tvkString::npos);

  // Mixed widths: bytes sign-extended against units.
  tvkString wide(Wide(u"x\u4E2D\uFFE9b").data());
  // Narrow patterns are sign-extended before they are matched against units, so "\xE9" finds
  // 0xFFE9; an empty pattern is found at the start.
  EXPECT_EQ(wide.Find("\xE9" "b", 0), 2);
  EXPECT_EQ(wide.Find('b', 1), 3);
  EXPECT_EQ(wide.Find("", 1), 1);
  EXPECT_EQ(wide.Find("bb", 0), tvkString::npos);
  std::vector<unsigned short> pattern = Wide(u"\u4E2D");
  EXPECT_EQ(wide.Find(pattern.data(), 0), 1);
  EXPECT_EQ(wide.RFind(pattern.data(), 0), 1);
  tvkString narrow("q\xE9z");
  EXPECT_EQ(narrow.Find(Wide(u"\uFFE9z").data(), 0), 1);
  // The byte 0xE9 stands for 0xFFE9, so the unit 0x00E9 does not match it.
  EXPECT_EQ(narrow.Find(Wide(u"\u00E9z").data(), 0), tvkString::npos);
  EXPECT_EQ(narrow.Find(tvkString("z"), 0), 2);
  EXPECT_EQ(wide.Find(tvkString("b"), 0), 3);
  tvkString wideNeedle(Wide(u"\uFFE9z\u4E2D").data());
  // A wide needle holding a unit at or above 256 cannot occur in a narrow text.
  EXPECT_EQ(narrow.Find(wideNeedle, 0), tvkString::npos);

  tvkString pattern2("HERO");
  EXPECT_EQ(tvkString("the Hero").FindNoCase(pattern2, 0), 4);
  EXPECT_TRUE(pattern2 == tvkString("hero"));
}

TEST(TvkString, Predicates) {
  EXPECT_TRUE(tvkString().IsBlank());
  EXPECT_TRUE(tvkString(" \t\r\n").IsBlank());
  EXPECT_FALSE(tvkString(" x ").IsBlank());
  // The empty text counts as numeric, while a minus sign makes a text non-numeric.
  EXPECT_TRUE(tvkString("").IsNumeric());
  EXPECT_TRUE(tvkString("12.5").IsNumeric());
  EXPECT_FALSE(tvkString("-1").IsNumeric());
  EXPECT_TRUE(tvkString("enemy.12").ContainsDot());
  EXPECT_FALSE(tvkString("enemy").ContainsDot());
  EXPECT_FALSE(tvkString().ContainsDot());
}

// ---------------------------------------------------------------------------
// Editing corners.

TEST(TvkString, TrimmingBlanksLeavesTheEmptyText) {
  tvkString right("   ");
  right.TrimRight();
  // Trimming a text made only of blanks leaves the empty text, not a string with no text.
  EXPECT_TRUE(right == tvkString(""));
  tvkString left("   ");
  left.TrimLeft();
  EXPECT_TRUE(left == tvkString(""));
  tvkString long_(("  " + std::string(50, 'w') + "  ").c_str());
  long_.TrimLeft();
  long_.TrimRight();
  EXPECT_EQ(TextOf(long_), std::string(50, 'w'));
}

TEST(TvkString, AppendOfWideTextToAnEmptyStringCopiesIt) {
  std::vector<unsigned short> units = Wide(u"\u0391b");
  tvkString wide(units.data());
  tvkString s;
  s.Append(wide);
  // Appending wide text to a string with no text copies it, mode included.
  EXPECT_EQ(s.mode, 1);
  EXPECT_EQ(WideTextOf(s), u"\u0391b");
  EXPECT_TRUE(s == wide);

  // The result stays wide even when every unit is below 256.
  tvkString narrowStart("ab");
  narrowStart.Append(wide);
  narrowStart.Append("cd");
  EXPECT_EQ(narrowStart.mode, 1);
  EXPECT_EQ(WideTextOf(narrowStart), u"ab\u0391bcd");
  // Once wide, further narrow appends keep the string wide, and no narrow copy is kept.
  EXPECT_EQ(narrowStart.charBuf, nullptr);
}

TEST(TvkString, CopyOfAWidenedStringIsNarrowAgain) {
  tvkString s("plain");
  s.GetWideBuf();
  EXPECT_EQ(s.mode, 1);
  tvkString copy(s);
  // A copy or an assignment of widened text whose units are all below 256 comes out narrow again.
  EXPECT_EQ(copy.mode, 0);
  EXPECT_EQ(TextOf(copy), "plain");
  tvkString assigned;
  assigned = s;
  EXPECT_EQ(assigned.mode, 0);
}

TEST(TvkString, NarrowAndNormalizeWidthKeepANarrowText) {
  tvkString s("keep me");
  s.Narrow();
  EXPECT_EQ(TextOf(s), "keep me");
  // NormalizeWidth returns false when the result is narrow and leaves the text as it was.
  EXPECT_FALSE(s.NormalizeWidth());
  EXPECT_EQ(TextOf(s), "keep me");
  EXPECT_EQ(s.mode, 0);
}

TEST(TvkString, AppendToItselfInBothModes) {
  tvkString narrow(std::string(40, 'n').c_str());
  // Appending a string to itself must read the source before it grows, in both modes.
  narrow.Append(narrow);
  EXPECT_EQ(TextOf(narrow), std::string(80, 'n'));
  tvkString wide(Wide(u"\u4E2Dw").data());
  wide += wide;
  EXPECT_EQ(WideTextOf(wide), u"\u4E2Dw\u4E2Dw");
}

TEST(TvkString, SetLengthGrowsWithZerosAndShrinksWithTheZeroFill) {
  tvkString s("abcdef");
  s.SetLength(3);
  EXPECT_TRUE(s == tvkString("abc"));
  s.SetLength(40);
  EXPECT_EQ(s.length, 40);
  // Growing pads with zero bytes that count toward the length; -1 changes nothing.
  EXPECT_EQ(TextOf(s), std::string("abc") + std::string(37, '\0'));
  s.SetLength(-1);
  EXPECT_EQ(s.length, 40);
  tvkString empty;
  empty.SetLength(2);
  EXPECT_EQ(TextOf(empty), std::string(2, '\0'));
}

TEST(TvkString, ReplaceAndReplaceAll) {
  tvkString s("hello world");
  // Replace returns the position of the replacement, here the 'o' at 7 as the first one at or
  // after 5, or npos when nothing matches or the pattern is null.
  EXPECT_EQ(s.Replace("o", "0", 5), 7);
  EXPECT_EQ(TextOf(s), "hello w0rld");
  EXPECT_EQ(s.Replace("o", "0", 20), tvkString::npos);
  EXPECT_EQ(s.Replace("zz", "0", 0), tvkString::npos);
  EXPECT_EQ(s.Replace(nullptr, "0", 0), tvkString::npos);
  EXPECT_EQ(s.Replace("h", "", 0), 0);
  EXPECT_EQ(TextOf(s), "ello w0rld");

  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* result;
    int returned;
  };
  // ReplaceAll returns the position of the last replacement in the result, or 0 when there is
  // none. For "banana" with "a" to "aa", the last "aa" starts at 7 in "baanaanaa".
  const Case cases[] = {
      {"hello world", "l", "L", "heLLo worLd", 9},
      {"banana", "a", "aa", "baanaanaa", 7},     // the replacement holds the pattern
      {"banana", "an", "xan", "bxanxana", 4},
      {"abb", "ab", "a", "a", 0},                // searched again from the last replacement
      {"xyz", "q", "r", "xyz", 0},
      {"aaa", "a", "", "", 0},
      {"abc", "", "x", "abc", 0},                // an empty pattern replaces nothing
  };
  for (const Case& c : cases) {
    tvkString t(c.text);
    EXPECT_EQ(t.ReplaceAll(c.pattern, c.replacement), c.returned) << c.text << " " << c.pattern;
    EXPECT_EQ(TextOf(t), c.result) << c.text << " " << c.pattern;
  }
  tvkString none;
  // A string with no text gives npos.
  EXPECT_EQ(none.ReplaceAll("a", "b"), tvkString::npos);
}

TEST(TvkString, LowerInBothModes) {
  tvkString narrow("MiXeD \xC0");
  narrow.Lower();
  // Narrow Lower changes only 'A' to 'Z', so 0xC0 stays.
  EXPECT_EQ(TextOf(narrow), "mixed \xC0");
  tvkString wide(Wide(u"AB\u4E2D").data());
  wide.GetCharBuf();
  wide.Lower();
  EXPECT_EQ(WideTextOf(wide), u"ab\u4E2D");
  // Lowering wide text drops the narrow copy made before it and recomputes the hash from the
  // lowered units.
  EXPECT_EQ(wide.charBuf, nullptr);
  EXPECT_EQ(static_cast<uint32_t>(wide.hash), RuleHash(u"ab\u4E2D"));
}

TEST(TvkString, OperatorPlus) {
  tvkString base("enemy");
  EXPECT_TRUE(base + "." == tvkString("enemy."));
  EXPECT_TRUE(base + '.' + tvkString(12L) == tvkString("enemy.12"));
  // operator+ builds a new string and leaves its left operand unchanged.
  EXPECT_TRUE(base == tvkString("enemy"));
}

TEST(TvkString, SharedEmptyBuffers) {
  tvkString none;
  // A string with no text still hands out empty buffers, and reading the wide one leaves it
  // narrow.
  ASSERT_NE(none.GetCharBuf(), nullptr);
  EXPECT_STREQ(none.GetCharBuf(), "");
  ASSERT_NE(none.GetWideBuf(), nullptr);
  EXPECT_EQ(none.GetWideBuf()[0], 0);
  EXPECT_EQ(none.mode, 0);
}

// ---------------------------------------------------------------------------
// The length limit: lowered for the test, every way a text grows keeps the
// characters that fit and nothing past them.

class LoweredLimit {
 public:
  // Lowers the limit for as long as the object lives; the destructor passes 0, which the later
  // test shows brings back kMaxLength.
  explicit LoweredLimit(int limit) { tvkString::SetMaxLengthForTest(limit); }
  ~LoweredLimit() { tvkString::SetMaxLengthForTest(0); }
};

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::u16string RepeatUnits(const std::u16string& piece, int times) {
  std::u16string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(TvkString, NoTextGrowsPastTheLimit) {
  const int kLimit = 100;
  const std::u16string alpha = u"\u0391";
  const struct {
    const char* what;
    // A captureless lambda turns into this function pointer, so each case builds its string afresh
    // after the limit is lowered.
    tvkString (*build)();
    std::u16string whole;  // the text without a limit
    int mode;
  } cases[] = {
      {"narrow onto narrow",
       [] {
         tvkString s(std::string(60, 'a').c_str());
         s.Append(std::string(60, 'b').c_str());
         return s;
       },
       UnitsOf(std::string(60, 'a') + std::string(60, 'b')), 0},
      {"narrow by count",
       [] {
         tvkString s(std::string(90, 'a').c_str());
         s.Append(std::string(50, 'c').c_str(), 30);
         return s;
       },
       UnitsOf(std::string(90, 'a') + std::string(30, 'c')), 0},
      {"a character onto a full text",
       [] {
         tvkString s(std::string(100, 'a').c_str());
         s.Append('!');
         return s;
       },
       UnitsOf(std::string(100, 'a') + "!"), 0},
      {"wide onto narrow",
       [] {
         tvkString s(std::string(60, 'a').c_str());
         s.Append(tvkString(Wide(RepeatUnits(u"\u0391", 80)).data()));
         return s;
       },
       UnitsOf(std::string(60, 'a')) + RepeatUnits(alpha, 80), 1},
      {"narrow onto wide",
       [] {
         tvkString s(Wide(RepeatUnits(u"\u0391", 70)).data());
         s.Append(std::string(50, 'z').c_str());
         return s;
       },
       RepeatUnits(alpha, 70) + UnitsOf(std::string(50, 'z')), 1},
      {"wide onto wide",
       [] {
         tvkString s(Wide(RepeatUnits(u"\u0391", 70)).data());
         s.Append(tvkString(Wide(RepeatUnits(u"\u4E2D", 70)).data()));
         return s;
       },
       RepeatUnits(alpha, 70) + RepeatUnits(u"\u4E2D", 70), 1},
      {"onto itself",
       [] {
         tvkString s(std::string(70, 'n').c_str());
         s.Append(s);
         return s;
       },
       UnitsOf(std::string(140, 'n')), 0},
      {"made from a longer narrow text", [] { return tvkString(std::string(150, 'q').c_str()); },
       UnitsOf(std::string(150, 'q')), 0},
      {"made from a longer wide text", [] { return tvkString(Wide(RepeatUnits(u"\u4E2D", 150)).data()); },
       RepeatUnits(u"\u4E2D", 150), 1},
      {"a report on every turn",
       [] {
         tvkString s;
         for (int i = 0; i < 10000; ++i) s.Append("Illegal division by zero\n");
         return s;
       },
       UnitsOf(Repeat("Illegal division by zero\n", 10000)), 0},
      {"resized past the limit",
       [] {
         tvkString s("abc");
         s.SetLength(1000);
         return s;
       },
       UnitsOf(std::string("abc") + std::string(997, '\0')), 0},
      {"replacements that lengthen it",
       [] {
         tvkString s(std::string(60, 'x').c_str());
         s.ReplaceAll("x", "yy");
         return s;
       },
       UnitsOf(std::string(120, 'y')), 0},
      {"a sum", [] { return tvkString(std::string(60, 'a').c_str()) + tvkString(std::string(60, 'b').c_str()); },
       UnitsOf(std::string(60, 'a') + std::string(60, 'b')), 0},
  };
  LoweredLimit lowered(kLimit);
  ASSERT_EQ(tvkString::MaxLength(), kLimit);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tvkString s = c.build();
    // Each result must hold exactly the first kLimit units of its uncapped text, in the expected
    // mode, with the zero fill and hash rules still in force.
    Model m{c.whole.substr(0, size_t(kLimit)), c.mode, true};
    CheckAgainstModel(s, m, 0);
  }
}

TEST(TvkString, TheLimitIsRestored) {
  { LoweredLimit lowered(10); }
  EXPECT_EQ(tvkString::MaxLength(), tvkString::kMaxLength);
  tvkString s(std::string(500, 'r').c_str());
  // With the default limit back in force, 500 characters appended to themselves reach 1000, so
  // that limit is at least 1000.
  s.Append(s);
  EXPECT_EQ(s.length, 1000);
}

}  // namespace
