// Drives tvkString and a name-keyed GlMap with operations read from the
// input: positions, counts, widths and texts are whatever the bytes say.
// Besides memory errors it stops on a broken invariant: the zero fill of a
// narrow buffer, a stale cached hash, a map item its own key cannot find.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/GlMap.h"
#include "foundation/GlStringHash.h"
#include "foundation/tvkString.h"

namespace {

// Drives two tvkString slots and a name-keyed GlMap with up to 400 operations chosen by input
// bytes, feeding them positions, counts, texts and numbers straight from the input. Input reads
// bytes and returns 0 once the data runs out, so every operation always gets complete operands.
// After each step CheckString checks both strings' terminators, zero padding and cached hash.
// Strings over 2048 characters are cleared. The default case checks that every key the map lists
// can be found again.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  // Past the end it returns 0 without advancing, so reads never fail.
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Range -128 to 127, so negative positions and counts reach the methods.
  int SmallInt() { return static_cast<int>(static_cast<int8_t>(Byte())); }
  // At most 47 characters, fewer if the input ends; zero bytes are dropped so c_str holds the
  // whole text.
  std::string Text() {
    int n = Byte() % 48;
    std::string text;
    for (int i = 0; i < n && !Empty(); ++i) {
      char c = static_cast<char>(Byte());
      if (c != 0) text.push_back(c);
    }
    return text;
  }
  // Up to 23 little-endian units, zeros dropped, then a terminating zero.
  std::vector<unsigned short> Units() {
    int n = Byte() % 24;
    std::vector<unsigned short> units;
    for (int i = 0; i < n && !Empty(); ++i) {
      unsigned short u = static_cast<unsigned short>(Byte() | (Byte() << 8));
      if (u != 0) units.push_back(u);
    }
    units.push_back(0);
    return units;
  }
  // Eight little-endian bytes taken as raw bits, so NaN, infinities and subnormals all occur.
  double Number() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(Byte()) << (8 * i);
    double v;
    memcpy(&v, &bits, sizeof v);
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void Check(bool holds) {
  if (!holds) abort();
}

// For a narrow buffer, every byte from length up to kShortBufferSize must be zero; the hash is
// cached only for lengths 1 to 31, e.g. a 40-character string must hold hash 0.
void CheckString(const tvkString& s) {
  Check(s.length >= 0);
  Check(s.mode == 0 || s.mode == 1);
  if (s.charBuf) {
    Check(s.charBuf[s.length] == 0);
    for (int i = s.length; i < tvkString::kShortBufferSize; ++i) Check(s.charBuf[i] == 0);
  }
  if (s.wideBuf) Check(s.wideBuf[s.length] == 0);
  uint32_t expected = s.ComputeHash();
  Check(static_cast<uint32_t>(s.hash) == (s.length >= 1 && s.length <= 31 ? expected : 0u));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  tvkString strings[2];
  GlMap<tvkString, int, GlStringHash> map(in.Byte(), 60);
  int steps = 0;
  while (!in.Empty() && steps++ < 400) {
    // Both picks may hit the same slot, so self-append and self-comparison get exercised.
    tvkString& s = strings[in.Byte() & 1];
    tvkString& other = strings[in.Byte() & 1];
    switch (in.Byte() % 30) {
      case 0: s = tvkString(in.Text().c_str(), in.SmallInt()); break;
      case 1: s = tvkString(in.Units().data(), in.SmallInt()); break;
      case 2: s.Append(other); break;
      case 3: s.Append(in.Text().c_str()); break;
      case 4: s.Append(static_cast<char>(in.Byte())); break;
      case 5: s.Erase(in.SmallInt(), in.SmallInt()); break;
      case 6: s.SetLength(in.SmallInt()); break;
      case 7: s.TrimLeft(); break;
      case 8: s.TrimRight(); break;
      case 9: s.Lower(); break;
      case 10: {
        std::string pattern = in.Text();
        std::string replacement = in.Text();
        s.Replace(pattern.c_str(), replacement.c_str(), in.SmallInt());
        break;
      }
      case 11: {
        std::string pattern = in.Text();
        std::string replacement = in.Text();
        s.ReplaceAll(pattern.c_str(), replacement.c_str());
        break;
      }
      case 12: s = s.SubString(in.SmallInt(), in.SmallInt()); break;
      case 13: s.Widen(); break;
      case 14: s.Narrow(); break;
      case 15: s.NormalizeWidth(); break;
      case 16: Check(s.GetCharBuf() != nullptr); break;
      case 17: Check(s.GetWideBuf() != nullptr); break;
      case 18: {
        int pos = in.SmallInt();
        int found = s.Find(in.Text().c_str(), pos);
        // Any match position must lie within 0..length.
        Check(found == tvkString::npos || (found >= 0 && found <= s.length));
        found = s.Find(other, pos);
        Check(found == tvkString::npos || (found >= 0 && found <= s.length));
        found = s.Find(in.Units().data(), pos);
        Check(found == tvkString::npos || (found >= 0 && found <= s.length));
        break;
      }
      case 19: {
        int pos = in.SmallInt();
        // The low bit is set so the searched character is never zero; a match must be a real
        // index.
        int found = s.RFind(static_cast<char>(in.Byte() | 1), pos);
        Check(found == tvkString::npos || (found >= 0 && found < s.length));
        s.RFind(in.Units().data(), pos);
        break;
      }
      case 20: {
        bool equal = s == other;
        // Equality must be symmetric.
        Check(equal == (other == s));
        (void)s.Compare(other, in.Byte() & 1);
        (void)(s < other);
        (void)(s == in.Text().c_str());
        break;
      }
      // Formatting any double must fit in 63 characters.
      case 21: s = tvkString(in.Number(), in.SmallInt()); Check(s.length <= 63); break;
      case 22: {
        double v = in.Number();
        long n;
        // Reuses the eight number bytes as a long, signed or unsigned.
        memcpy(&n, &v, sizeof n);
        s = in.Byte() & 1 ? tvkString(n) : tvkString(static_cast<unsigned long>(n));
        break;
      }
      case 23: s = s.GetFilePath(); break;
      case 24: s = s.GetFileName(); break;
      case 25: map.Add(s, in.SmallInt()); break;
      case 26: map.Remove(s); break;
      case 27: {
        tvkString lowered(in.Text().c_str());
        (void)s.FindNoCase(lowered, in.SmallInt());
        break;
      }
      case 28: s += s; break;
      // GetKeys returns a null-terminated list; each key must find its item, and the count must
      // equal numItems.
      default: {
        tvkString** keys = map.GetKeys();
        int count = 0;
        for (; keys[count]; ++count) Check(map.Find(*keys[count]) != nullptr);
        Check(count == map.numItems);
        break;
      }
    }
    for (tvkString& text : strings) {
      CheckString(text);
      // Appending the two strings to each other doubles them: keep the
      // run's time bounded.
      if (text.length > 2048) text.Clear();
    }
  }
  return 0;
}
