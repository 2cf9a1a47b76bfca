// Every blitter at every depth it serves, against a per-pixel oracle built
// here from the pixel formulas (widening, transform, blend, packing), over a
// grid of source and destination pixels, alphas, tints, run lengths and
// start alignments.
#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "sprite/KrBlitters.h"
#include "sprite/KrDrawTarget.h"
#include "sprite/KrTint.h"

namespace {

// ---- Target formats ---------------------------------------------------------

struct Format {
  const char* name;
  int bits;  // 16, 24, 32; 0 for the memory target
  Uint32 rmask, gmask, bmask, amask;
};

const Format kFormats[] = {
    {"16-565", 16, 0xF800, 0x07E0, 0x001F, 0},
    {"16-555", 16, 0x7C00, 0x03E0, 0x001F, 0},
    {"24-rgb", 24, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {"24-bgr", 24, 0x0000FF, 0x00FF00, 0xFF0000, 0},
    {"32-rgb", 32, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {"32-bgr", 32, 0x0000FF, 0x00FF00, 0xFF0000, 0},
    {"32-rgba", 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF},
    {"memory", 0, 0, 0, 0, 0},
};

int LowestBit(Uint32 mask) {
  int n = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++n;
  }
  return n;
}
int BitCount(Uint32 mask) {
  int n = 0;
  for (; mask; mask >>= 1) n += mask & 1;
  return n;
}

// The oracle's own view of a channel: where it lives and how many bits it
// keeps, derived from the mask alone.
struct Channel {
  Uint32 mask;
  int shift, loss;
  explicit Channel(Uint32 m) : mask(m), shift(LowestBit(m)), loss(8 - BitCount(m)) {}
  Uint32 Pack(int v) const { return Uint32(v >> loss) << shift; }
  int Unpack(Uint32 d) const { return int(((d & mask) >> shift) << loss); }
};

struct Rgba {
  int r, g, b, a;
};

// ---- Sources ----------------------------------------------------------------

// Source pixel i widened to 8-bit channels.
Rgba SourcePixel(const uint8_t* src, int bytes, int i, const Format& f) {
  const uint8_t* p = src + i * bytes;
  if (bytes == 4) return Rgba{p[2], p[1], p[0], p[3]};
  if (bytes == 3) {
    if (f.bits == 24)  // 24-bit targets read 3-byte sources in their own order
      return Rgba{p[LowestBit(f.rmask) / 8], p[LowestBit(f.gmask) / 8],
                  p[LowestBit(f.bmask) / 8], 255};
    return Rgba{p[2], p[1], p[0], 255};
  }
  const unsigned v = unsigned(p[0]) | (unsigned(p[1]) << 8);
  return Rgba{int(v >> 11) << 3, int((v >> 5) & 63) << 2, int(v & 31) << 3, 255};
}

// ---- Oracle -----------------------------------------------------------------

int T(int s, int m, int k) {
  const int v = k + ((m * s) >> 8);
  return v > 255 ? 255 : v;  // a sum above 255 saturates
}
int B(int u, int v, int w) { return (u * (255 - w) + v * w) >> 8; }

enum { kSimple, kColor, kAlpha, kFull };

struct Oracle {
  const Format& f;
  int bytes;  // target bytes per pixel
  Channel r, g, b;
  explicit Oracle(const Format& format)
      : f(format), bytes(format.bits ? format.bits / 8 : 4), r(format.rmask),
        g(format.gmask), b(format.bmask) {}

  Uint32 Load(const uint8_t* p) const {
    Uint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
  }
  void Store(uint8_t* p, Uint32 v) const {
    for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
  }

  Rgba Read(const uint8_t* p) const {
    if (f.bits == 0) return Rgba{p[2], p[1], p[0], p[3]};
    if (f.bits == 24)
      return Rgba{p[r.shift / 8], p[g.shift / 8], p[b.shift / 8], 0};
    const Uint32 d = Load(p);
    return Rgba{r.Unpack(d), g.Unpack(d), b.Unpack(d), 0};
  }
  void Write(uint8_t* p, int cr, int cg, int cb, int alpha) const {
    if (f.bits == 0) {
      p[0] = uint8_t(cb);
      p[1] = uint8_t(cg);
      p[2] = uint8_t(cr);
      p[3] = uint8_t(alpha);
    } else if (f.bits == 24) {
      p[r.shift / 8] = uint8_t(cr);
      p[g.shift / 8] = uint8_t(cg);
      p[b.shift / 8] = uint8_t(cb);
    } else {
      Store(p, r.Pack(cr) | g.Pack(cg) | b.Pack(cb));
    }
  }
  void BlendAt(uint8_t* p, Rgba s, int w) const {
    const Rgba u = Read(p);
    Write(p, B(u.r, s.r, w), B(u.g, s.g, w), B(u.b, s.b, w), w);
  }

  bool Is565() const { return f.bits == 16 && f.rmask == 0xF800; }
  bool IsCopyLayout32() const { return f.bits == 32 && f.rmask == 0xFF0000 && f.gmask == 0xFF00 && f.bmask == 0xFF; }

  // The 5-6-5 field blend of the 16-bit Alpha NoAlpha blitter.
  static int FloorDiv256(int x) { return x >= 0 ? x / 256 : -((-x + 255) / 256); }
  static int Plain(int s, int d, int a) { return d + FloorDiv256(a * (s - d)); }
  static int Biased(int s, int d, int a) { return d + ((a * (s - d + 64)) >> 8) - (a >> 2); }
  static unsigned Fields(unsigned s, unsigned d, int a, bool biased) {
    int (*form)(int, int, int) = biased ? Biased : Plain;
    const int fr = form(int(s >> 11), int(d >> 11), a);
    const int fg = form(int((s >> 5) & 63), int((d >> 5) & 63), a);
    const int fb = form(int(s & 31), int(d & 31), a);
    return unsigned((fr << 11) | (fg << 5) | fb);
  }

  // Expected destination row after a blit of `count` pixels at dst.
  void Run(uint8_t* dst, const uint8_t* src, int srcBytes, int count, int kind,
           bool sourceAlpha, const KrTint& tint) const {
    const int A = tint.add.alpha;
    if (srcBytes < 2 || srcBytes > 4) return;
    const bool raw565 = Is565() && srcBytes == 2 && kind == kAlpha && !sourceAlpha;
    const bool dstAligned = (uintptr_t(dst) & 3) == 0;
    const bool srcAligned = (uintptr_t(src) & 3) == 0;
    for (int i = 0; i < count; ++i) {
      uint8_t* p = dst + i * bytes;
      const uint8_t* sp = src + i * srcBytes;
      if (raw565) {
        bool biased;
        if (dstAligned != srcAligned) {
          biased = true;
        } else {
          const int first = dstAligned ? 0 : 1;  // index where pairs start
          const int pairedEnd = first + ((count - first) / 2) * 2;
          biased = i >= first && i < pairedEnd;
        }
        const unsigned s = unsigned(sp[0]) | (unsigned(sp[1]) << 8);
        const unsigned d = unsigned(p[0]) | (unsigned(p[1]) << 8);
        Store(p, Fields(s, d, A, biased));
        continue;
      }
      // Members that copy the source as it is.
      if (kind == kSimple && !sourceAlpha && IsCopyLayout32() && srcBytes == 4) {
        memcpy(p, sp, 4);
        continue;
      }
      if (kind == kSimple && !sourceAlpha && IsCopyLayout32() && srcBytes == 2) {
        const Uint32 v = Uint32(sp[0]) | (Uint32(sp[1]) << 8);
        const Uint32 r5 = v >> 11, g6 = (v >> 5) & 63, b5 = v & 31;
        Store(p, (r5 << 19) | (g6 << 10) | (b5 << 3) | 0x30103u);
        continue;
      }
      if (kind == kSimple && !sourceAlpha && f.bits == 0 && srcBytes == 4) {
        memcpy(p, sp, 4);
        continue;
      }
      Rgba s = SourcePixel(src, srcBytes, i, f);
      if (kind == kColor || kind == kFull) {
        s.r = T(s.r, tint.multiply.red, tint.add.red);
        s.g = T(s.g, tint.multiply.green, tint.add.green);
        s.b = T(s.b, tint.multiply.blue, tint.add.blue);
      }
      if (kind == kAlpha || kind == kFull) {
        const int w = sourceAlpha ? (s.a * A) >> 8 : A;
        BlendAt(p, s, w);
      } else if (sourceAlpha && srcBytes == 4) {
        if (s.a == 255)
          Write(p, s.r, s.g, s.b, 255);
        else if (s.a != 0)
          BlendAt(p, s, s.a);
      } else {
        Write(p, s.r, s.g, s.b, 255);
      }
    }
  }
};

// ---- Test surfaces ----------------------------------------------------------

const int kRowPixels = 48;

// Which set a test target carries: the one the target installs (the
// processor's best level), or the one a processor of a lower level gets.
const int kInstalledSet = -1;

struct TargetUnderTest {
  SDL_Surface* surface = 0;
  std::vector<uint8_t> memory;
  KrDrawTarget target;

  explicit TargetUnderTest(const Format& f, int rowPixels = kRowPixels,
                           int level = kInstalledSet) {
    const KrBlitterSet* set = 0;
    if (f.bits == 0) {
      memory.assign(size_t(rowPixels) * 4, 0);
      EXPECT_TRUE(target.InitFromMemory(memory.data(), rowPixels, 1));
      if (level != kInstalledSet) set = KrMemoryBlitterSetFor(KrSimdLevel(level));
    } else {
      surface = SDL_CreateRGBSurface(SDL_SWSURFACE, rowPixels, 1, f.bits,
                                     f.rmask, f.gmask, f.bmask, f.amask);
      target.Init(surface);
      if (level != kInstalledSet) set = KrScreenBlitterSetFor(target, KrSimdLevel(level));
    }
    if (set) {
      memcpy(target.blitters, set->blitters, sizeof target.blitters);
      target.steppedCopy = set->steppedCopy;
    }
  }
  ~TargetUnderTest() {
    if (surface) SDL_FreeSurface(surface);
  }
  uint8_t* Row() const { return static_cast<uint8_t*>(target.pixels); }
};

// Channel values that reach the edges of every formula.
const int kChannelGrid[] = {0, 1, 7, 8, 127, 128, 200, 254, 255};
const int kAlphaGrid[] = {0, 1, 64, 127, 128, 200, 254, 255};

void FillRandom(std::mt19937& rng, uint8_t* p, size_t n, bool alphaBytes) {
  for (size_t i = 0; i < n; ++i) {
    const bool isAlpha = alphaBytes && (i % 4) == 3;
    if (rng() % 2)
      p[i] = uint8_t(rng());
    else if (isAlpha)
      p[i] = uint8_t(kAlphaGrid[rng() % (sizeof kAlphaGrid / sizeof kAlphaGrid[0])]);
    else
      p[i] = uint8_t(kChannelGrid[rng() % (sizeof kChannelGrid / sizeof kChannelGrid[0])]);
  }
}

// Sprite-like alpha: runs of clear, opaque and partial pixels, so that
// whole groups of four pixels share one alpha.
void BandAlpha(std::mt19937& rng, uint8_t* p, size_t pixels) {
  size_t i = 0;
  while (i < pixels) {
    const int choice = int(rng() % 3);
    const uint8_t alpha = choice == 0 ? 0 : choice == 1 ? 255 : uint8_t(rng());
    const size_t run = 1 + rng() % 9;
    for (size_t k = 0; k < run && i < pixels; ++k, ++i) p[i * 4 + 3] = alpha;
  }
}

std::vector<KrTint> TintGrid() {
  std::vector<KrTint> tints;
  KrTint t;
  tints.push_back(t);  // identity
  const int settings[][7] = {
      {128, 0, 128, 0, 128, 0, 255},     // colour only, darkening
      {255, 100, 200, 30, 0, 255, 255},  // colour only, adds that saturate
      {255, 0, 255, 0, 255, 0, 128},     // alpha only
      {255, 0, 255, 0, 255, 0, 1},       // alpha only, nearly clear
      {255, 0, 255, 0, 255, 0, 0},       // alpha only, clear
      {255, 0, 255, 0, 255, 0, 254},     // alpha only, nearly opaque
      {64, 10, 255, 250, 128, 128, 77},  // both
      {0, 255, 255, 0, 17, 3, 200},      // both
  };
  for (const auto& s : settings) {
    t.Set(s[0], s[1], s[2], s[3], s[4], s[5], s[6]);
    tints.push_back(t);
  }
  return tints;
}

std::string Hex(const uint8_t* p, int n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
    s += ' ';
  }
  return s;
}

const char* const kKindNames[] = {"Simple", "Color", "Alpha", "Full"};

KrTint TintWith(int multiply, int add, int alpha) {
  KrTint t;
  t.Set(multiply, add, multiply, add, multiply, add, alpha);
  return t;
}

const int kShortCounts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 31, 33, 45};
// Past the chunks of long rows (64 pixels) and past one memcpy call.
const int kLongRowPixels = 300;
const int kLongCounts[] = {65, 129, 296};

// Runs every blitter of one format over the whole grid; stops at the first
// mismatch with a description of the case.
void CheckFormat(const Format& f, int level = kInstalledSet,
                 int rowPixels = kRowPixels,
                 std::vector<int> counts = std::vector<int>(std::begin(kShortCounts),
                                                            std::end(kShortCounts))) {
  TargetUnderTest under(f, rowPixels, level);
  ASSERT_TRUE(under.target.CanBlit()) << f.name << " level " << level;
  const Oracle oracle(f);
  const int tb = oracle.bytes;
  std::mt19937 rng(1234 + f.bits);
  const std::vector<KrTint> tints = TintGrid();
  std::vector<uint8_t> source(size_t(rowPixels) * 4 + 16);
  std::vector<uint8_t> expected(size_t(rowPixels) * 4);
  const int rowBytes = rowPixels * tb;

  for (int entry = 0; entry < KrDrawTarget::kBlitterCount; ++entry) {
    const KrBlitter blit = under.target.GetBlitterAt(entry);
    ASSERT_TRUE(blit != 0);
    const int kind = entry % 4;
    const bool sourceAlpha = entry >= 4;
    for (int srcBytes = 2; srcBytes <= 4; ++srcBytes) {
      for (const KrTint& tint : tints) {
        for (int dstX = 0; dstX < 4; ++dstX) {
          for (int srcSkew = 0; srcSkew < 4; srcSkew += (srcBytes == 3 ? 1 : 2)) {
            for (int count : counts) {
              uint8_t* row = under.Row();
              FillRandom(rng, row, size_t(rowBytes), f.bits == 0);
              FillRandom(rng, source.data(), source.size(), srcBytes == 4);
              if (srcBytes == 4 && rng() % 2) BandAlpha(rng, source.data() + srcSkew, size_t(rowPixels));
              const uint8_t* src = source.data() + srcSkew;
              memcpy(expected.data(), row, size_t(rowBytes));
              oracle.Run(expected.data() + dstX * tb, src, srcBytes, count,
                         kind, sourceAlpha, tint);
              // The oracle's alignment rule needs the real address parity.
              if ((uintptr_t(expected.data()) & 3) != (uintptr_t(row) & 3)) {
                FAIL() << "expected buffer alignment differs";
              }
              blit(&under.target, row + dstX * tb, src, int8_t(srcBytes), count, tint);
              if (memcmp(expected.data(), row, size_t(rowBytes)) != 0) {
                int at = 0;
                while (expected[at] == row[at]) ++at;
                const int px = at / tb;
                FAIL() << f.name << " level " << level << " " << kKindNames[kind]
                       << (sourceAlpha ? "_Alpha" : "_NoAlpha") << " src "
                       << srcBytes << " bytes, dstX " << dstX << " srcSkew "
                       << srcSkew << " count " << count << " tint mul "
                       << int(tint.multiply.red) << "," << int(tint.multiply.green)
                       << "," << int(tint.multiply.blue) << " add "
                       << int(tint.add.red) << "," << int(tint.add.green) << ","
                       << int(tint.add.blue) << " alpha " << int(tint.add.alpha)
                       << ": pixel " << px << " expected "
                       << Hex(&expected[px * tb], tb) << "got "
                       << Hex(&row[px * tb], tb) << " source pixel "
                       << Hex(src + (px - dstX) * srcBytes, srcBytes)
                       << " (run starts at " << dstX << ")";
              }
            }
          }
        }
      }
    }
  }
}

class BlitterOracle : public testing::TestWithParam<int> {};

TEST_P(BlitterOracle, EveryBlitterMatchesThePixelFormulas) {
  CheckFormat(kFormats[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(AllDepths, BlitterOracle,
                         testing::Range(0, int(sizeof kFormats / sizeof kFormats[0])),
                         [](const testing::TestParamInfo<int>& info) {
                           std::string n = kFormats[info.param].name;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

std::string FormatTestName(const testing::TestParamInfo<int>& info) {
  std::string n = kFormats[info.param].name;
  for (char& c : n)
    if (c == '-') c = '_';
  return n;
}

// The sets processors of every lower level get (the baseline, SSSE3):
// those this machine can run.
class BlitterOracleLowerLevels : public testing::TestWithParam<int> {};

TEST_P(BlitterOracleLowerLevels, EveryBlitterMatchesThePixelFormulas) {
  if (KrBestSimdLevel() == kSimdBaseline)
    GTEST_SKIP() << "a baseline-only processor has no lower level: the installed sets are checked "
                    "by the other oracle tests";
  for (int level = kSimdBaseline; level < KrBestSimdLevel(); ++level)
    CheckFormat(kFormats[GetParam()], level);
}

INSTANTIATE_TEST_SUITE_P(AllDepths, BlitterOracleLowerLevels,
                         testing::Range(0, int(sizeof kFormats / sizeof kFormats[0])),
                         FormatTestName);

// Runs longer than the widening chunk and the inline block copy.
class BlitterOracleLongRuns : public testing::TestWithParam<int> {};

TEST_P(BlitterOracleLongRuns, EveryBlitterMatchesThePixelFormulas) {
  const std::vector<int> counts(std::begin(kLongCounts), std::end(kLongCounts));
  CheckFormat(kFormats[GetParam()], kInstalledSet, kLongRowPixels, counts);
  // On a baseline-only processor the installed sets above are all there is.
  for (int level = kSimdBaseline; level < KrBestSimdLevel(); ++level)
    CheckFormat(kFormats[GetParam()], level, kLongRowPixels, counts);
}

INSTANTIATE_TEST_SUITE_P(AllDepths, BlitterOracleLongRuns,
                         testing::Range(0, int(sizeof kFormats / sizeof kFormats[0])),
                         FormatTestName);

// The draw target installs the sets that pack the common layouts at compile
// time, and the SSSE3 or AVX-512 members only where the processor has them;
// either way the names stay those of the depth.
TEST(Blitters, SetChoiceFollowsLayoutAndProcessor) {
  for (const Format& f : kFormats) {
    if (f.bits == 0) continue;
    TargetUnderTest installed(f);
    EXPECT_EQ(KrScreenBlitterSetFor(installed.target, KrBestSimdLevel()),
              KrScreenBlitterSet(installed.target)) << f.name;
    EXPECT_EQ(KrScreenBlitterSet(installed.target)->blitters[0], installed.target.blitters[0]) << f.name;
    const KrBlitterSet* baseline = KrScreenBlitterSetFor(installed.target, kSimdBaseline);
    ASSERT_TRUE(baseline) << f.name;
    const bool special = (f.bits == 16 && f.rmask == 0xF800) || (f.bits == 32 && f.rmask == 0xFF0000);
    for (int level = kSimdSsse3; level <= kSimdAvx512; ++level) {
      const KrBlitterSet* set = KrScreenBlitterSetFor(installed.target, KrSimdLevel(level));
      ASSERT_TRUE(set) << f.name;
      for (int k = 0; k < KrDrawTarget::kBlitterCount; ++k)
        EXPECT_STREQ(KrBlitterNameText(baseline->blitters[k]), KrBlitterNameText(set->blitters[k]))
            << f.name << " level " << level << " entry " << k;
      // Levels above the processor's give its own sets.
      if (level > KrBestSimdLevel()) {
        EXPECT_EQ(set, KrScreenBlitterSet(installed.target)) << f.name;
      }
      if (!special) {
        EXPECT_EQ(baseline, set) << f.name;
      }
    }
  }
  // A 32-bit layout with red 16, green 8, blue 0 but 7-bit channels keeps
  // the copy member and the generic packing.
  const Format narrow = {"32-rgb777", 32, 0x7F0000, 0x007F00, 0x00007F, 0};
  TargetUnderTest under(narrow);
  EXPECT_STREQ("32B_Simple_NoAlpha", KrBlitterNameText(under.target.blitters[0]));
  EXPECT_STREQ("32_Full_Alpha", KrBlitterNameText(under.target.blitters[KrDrawTarget::kFullAlpha]));
}

TEST(Blitters, NarrowChannelsWithTheCopyLayoutMatchThePixelFormulas) {
  // Packing with losses, not the full-byte kernel: only the 4- and 2-byte
  // copies of Simple NoAlpha are exempt (as for every 16/8/0 layout).
  const Format narrow = {"32-rgb777", 32, 0x7F0000, 0x007F00, 0x00007F, 0};
  TargetUnderTest under(narrow);
  const Oracle oracle(narrow);
  std::mt19937 rng(99);
  uint8_t src[48 * 3];
  FillRandom(rng, src, sizeof src, false);
  std::vector<uint8_t> expected(kRowPixels * 4);
  FillRandom(rng, under.Row(), kRowPixels * 4, false);
  memcpy(expected.data(), under.Row(), expected.size());
  for (int entry : {int(KrDrawTarget::kSimpleNoAlpha), int(KrDrawTarget::kColorNoAlpha)}) {
    const KrTint tint = entry == KrDrawTarget::kSimpleNoAlpha ? KrTint() : TintWith(128, 3, 255);
    oracle.Run(expected.data(), src, 3, 40, entry, false, tint);
    under.target.GetBlitterAt(entry)(&under.target, under.Row(), src, 3, 40, tint);
    EXPECT_EQ(0, memcmp(expected.data(), under.Row(), expected.size())) << "entry " << entry;
  }
}

// ---- Edge cases called out for the blend formulas ---------------------------

TEST(Blitters, TransparentSourcePixelUnderEachAlphaKind) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  KrDrawTarget target(s);
  const uint8_t src[4] = {10, 20, 30, 0};  // alpha 0
  KrTint opaqueColour;
  opaqueColour.Set(255, 5, 255, 5, 255, 5, 255);
  KrTint identity;
  struct Case {
    int entry;
    const KrTint* tint;
    Uint32 expected;
  } cases[] = {
      // Simple and Color Alpha leave the pixel as it was.
      {KrDrawTarget::kSimpleAlpha, &identity, 0x00C86432},
      {KrDrawTarget::kColorAlpha, &opaqueColour, 0x00C86432},
      // Alpha and Full Alpha blend with weight 0: (u x 255) >> 8.
      {KrDrawTarget::kAlphaAlpha, &identity,
       Uint32(((0xC8 * 255) >> 8) << 16 | ((0x64 * 255) >> 8) << 8 | ((0x32 * 255) >> 8))},
      {KrDrawTarget::kFullAlpha, &opaqueColour,
       Uint32(((0xC8 * 255) >> 8) << 16 | ((0x64 * 255) >> 8) << 8 | ((0x32 * 255) >> 8))},
  };
  for (const Case& c : cases) {
    *static_cast<Uint32*>(s->pixels) = 0x00C86432;
    target.GetBlitterAt(c.entry)(&target, static_cast<uint8_t*>(s->pixels), src, 4, 1, *c.tint);
    EXPECT_EQ(c.expected, *static_cast<Uint32*>(s->pixels)) << "entry " << c.entry;
  }
  SDL_FreeSurface(s);
}

TEST(Blitters, AlphaNoAlphaAtFullTintAlphaIsOneStepDark) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  KrDrawTarget target(s);
  const uint8_t src[4] = {200, 100, 255, 255};
  KrTint tint;  // alpha 255, so never chosen by GetBlitter for this entry
  *static_cast<Uint32*>(s->pixels) = 0;
  target.GetBlitterAt(KrDrawTarget::kAlphaNoAlpha)(
      &target, static_cast<uint8_t*>(s->pixels), src, 4, 1, tint);
  EXPECT_EQ(Uint32((254u << 16) | (99u << 8) | 199u), *static_cast<Uint32*>(s->pixels));
  SDL_FreeSurface(s);
}

TEST(Blitters, OtherSourceSizesAndEmptyRunsWriteNothing) {
  const KrTint tints[] = {KrTint(), TintWith(255, 90, 255)};
  for (const Format& f : kFormats) {
    TargetUnderTest under(f);
    const int bytes = f.bits ? f.bits / 8 : 4;
    uint8_t src[64];
    memset(src, 0x33, sizeof src);
    for (int entry = 0; entry < KrDrawTarget::kBlitterCount; ++entry) {
      for (const KrTint& tint : tints) {
        for (int sourceBytes : {-1, 0, 1, 5, 8}) {
          memset(under.Row(), 0xA5, size_t(kRowPixels * bytes));
          under.target.GetBlitterAt(entry)(&under.target, under.Row(), src, int8_t(sourceBytes), 8, tint);
          for (int i = 0; i < kRowPixels * bytes; ++i)
            ASSERT_EQ(0xA5, under.Row()[i]) << f.name << " entry " << entry << " source " << sourceBytes;
        }
        memset(under.Row(), 0xA5, size_t(kRowPixels * bytes));
        under.target.GetBlitterAt(entry)(&under.target, under.Row(), src, 4, 0, tint);
        under.target.GetBlitterAt(entry)(&under.target, under.Row(), src, 4, -3, tint);
        for (int i = 0; i < kRowPixels * bytes; ++i) ASSERT_EQ(0xA5, under.Row()[i]) << f.name;
      }
    }
  }
}

TEST(Blitters, SaturatedAddStaysInItsChannel) {
  // A transform sum above 255 must not carry into the next channel: pure
  // red with red add 255 stays pure red at full strength.
  for (const Format& f : kFormats) {
    TargetUnderTest under(f);
    const Oracle oracle(f);
    KrTint tint;
    tint.Set(255, 255, 255, 0, 255, 0, 255);
    ASSERT_TRUE(tint.HasColor());
    const uint8_t src[4] = {0, 0, 255, 255};
    memset(under.Row(), 0, 8);
    under.target.GetBlitter(false, tint)(&under.target, under.Row(), src, 4, 1, tint);
    const Rgba got = oracle.Read(under.Row());
    const int fullRed = f.bits == 0 || f.bits == 24 ? 255 : 255 >> oracle.r.loss << oracle.r.loss;
    EXPECT_EQ(fullRed, got.r) << f.name;
    EXPECT_EQ(0, got.g) << f.name;
    EXPECT_EQ(0, got.b) << f.name;
  }
}

}  // namespace
