// The blitter family. One kernel template, instantiated per target layout,
// source layout and transform kind, so that the per-pixel loop holds no test
// of depth or tint; the few members with their own fast paths (whole-row
// copies, the two-pixels-per-word 5-6-5 blend) branch once per run. The
// common screen layouts (5-6-5, and 32-bit red 16, green 8, blue 0) have sets
// of their own with the shifts known at compile time; the draw target picks
// the set once, when it reads the surface's format.
#include "sprite/KrBlitters.h"

#include <string.h>

#include <type_traits>

#include "sprite/KrBlittersAvx512.h"
#include "sprite/KrBlittersSimd.h"

namespace {

// Transform kinds; the bits say what the kind does to a pixel.
enum { kTinted = 1, kWeighted = 2 };
enum Kind { kSimple = 0, kColor = kTinted, kAlpha = kWeighted, kFull = kTinted | kWeighted };

struct Pixel {
  int r, g, b, a;
};

// Colour transform of one channel. Sums above 255 saturate: the packed
// formats have no room for them, and a carry would spill into the
// neighbouring channel.
inline int Transform(int s, int multiply, int add) {
  const int v = add + ((multiply * s) >> 8);
  return v > 255 ? 255 : v;
}

// Blend of destination u toward v with weight w; the divisor is 256.
inline int Blend(int u, int v, int w) { return (u * (255 - w) + v * w) >> 8; }

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}
inline void Store16(uint8_t* p, uint16_t v) { memcpy(p, &v, 2); }
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

// ---- Sources ---------------------------------------------------------------

// Bytes blue, green, red, alpha.
struct Source4 {
  enum { kBytes = 4, kHasAlpha = 1 };
  explicit Source4(const KrDrawTarget*) {}
  Pixel Read(const uint8_t* p) const { return Pixel{p[2], p[1], p[0], p[3]}; }
};

// Bytes blue, green, red; opaque.
struct Source3 {
  enum { kBytes = 3, kHasAlpha = 0 };
  explicit Source3(const KrDrawTarget*) {}
  Pixel Read(const uint8_t* p) const { return Pixel{p[2], p[1], p[0], 255}; }
};

// Three bytes laid out like the 24-bit target's own pixels; opaque.
struct Source3InTargetOrder {
  enum { kBytes = 3, kHasAlpha = 0 };
  explicit Source3InTargetOrder(const KrDrawTarget* t)
      : redAt(t->redByte), greenAt(t->greenByte), blueAt(t->blueByte) {}
  Pixel Read(const uint8_t* p) const {
    return Pixel{p[redAt], p[greenAt], p[blueAt], 255};
  }
  int redAt, greenAt, blueAt;
};

// One 5-6-5 word, widened by plain shifts; opaque.
struct Source2 {
  enum { kBytes = 2, kHasAlpha = 0 };
  explicit Source2(const KrDrawTarget*) {}
  Pixel Read(const uint8_t* p) const {
    const unsigned v = Load16(p);
    return Pixel{int(v >> 11) << 3, int((v >> 5) & 0x3f) << 2,
                 int(v & 0x1f) << 3, 255};
  }
};

// ---- Targets ---------------------------------------------------------------

// Channels packed into a 16- or 32-bit word by shift and loss.
struct PackedLayout {
  explicit PackedLayout(const KrDrawTarget* t)
      : redMask(t->redMask), greenMask(t->greenMask), blueMask(t->blueMask),
        redShift(t->redShift), greenShift(t->greenShift),
        blueShift(t->blueShift), redLoss(t->redLoss),
        greenLoss(t->greenLoss), blueLoss(t->blueLoss) {}
  uint32_t Pack(int r, int g, int b) const {
    return (uint32_t(r >> redLoss) << redShift) |
           (uint32_t(g >> greenLoss) << greenShift) |
           (uint32_t(b >> blueLoss) << blueShift);
  }
  Pixel Unpack(uint32_t d) const {
    return Pixel{int(((d & redMask) >> redShift) << redLoss),
                 int(((d & greenMask) >> greenShift) << greenLoss),
                 int(((d & blueMask) >> blueShift) << blueLoss), 0};
  }
  uint32_t redMask, greenMask, blueMask;
  int redShift, greenShift, blueShift;
  int redLoss, greenLoss, blueLoss;
};

struct Target16 : PackedLayout {
  enum { kBytes = 2 };
  typedef Source3 ThreeByteSource;
  explicit Target16(const KrDrawTarget* t) : PackedLayout(t) {}
  Pixel Read(const uint8_t* p) const { return Unpack(Load16(p)); }
  void Write(uint8_t* p, int r, int g, int b, int) const {
    Store16(p, uint16_t(Pack(r, g, b)));
  }
};

struct Target32 : PackedLayout {
  enum { kBytes = 4 };
  typedef Source3 ThreeByteSource;
  explicit Target32(const KrDrawTarget* t) : PackedLayout(t) {}
  Pixel Read(const uint8_t* p) const { return Unpack(Load32(p)); }
  void Write(uint8_t* p, int r, int g, int b, int) const {
    Store32(p, Pack(r, g, b));
  }
};

// The 5-6-5 layout with its shifts known at compile time (the handheld's
// screen).
struct Target565 {
  enum { kBytes = 2 };
  typedef Source3 ThreeByteSource;
  explicit Target565(const KrDrawTarget*) {}
  Pixel Read(const uint8_t* p) const {
    const unsigned d = Load16(p);
    return Pixel{int(d >> 11) << 3, int((d >> 5) & 0x3f) << 2, int(d & 0x1f) << 3, 0};
  }
  void Write(uint8_t* p, int r, int g, int b, int) const {
    Store16(p, uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)));
  }
};

// The 32-bit layout red 16, green 8, blue 0 with its shifts known at compile
// time (the common desktop screen); the top byte is written as 0, as packing
// leaves it.
struct Target8888 {
  enum { kBytes = 4 };
  typedef Source3 ThreeByteSource;
  explicit Target8888(const KrDrawTarget*) {}
  Pixel Read(const uint8_t* p) const { return Pixel{p[2], p[1], p[0], 0}; }
  void Write(uint8_t* p, int r, int g, int b, int) const {
    Store32(p, uint32_t(b) | (uint32_t(g) << 8) | (uint32_t(r) << 16));
  }
};

// One byte per channel at the channel's byte index.
struct Target24 {
  enum { kBytes = 3 };
  typedef Source3InTargetOrder ThreeByteSource;
  explicit Target24(const KrDrawTarget* t)
      : redAt(t->redByte), greenAt(t->greenByte), blueAt(t->blueByte) {}
  Pixel Read(const uint8_t* p) const {
    return Pixel{p[redAt], p[greenAt], p[blueAt], 0};
  }
  void Write(uint8_t* p, int r, int g, int b, int) const {
    p[redAt] = uint8_t(r);
    p[greenAt] = uint8_t(g);
    p[blueAt] = uint8_t(b);
  }
  int redAt, greenAt, blueAt;
};

// Bytes blue, green, red, alpha; the alpha byte records the weight written.
struct TargetMemory {
  enum { kBytes = 4 };
  typedef Source3 ThreeByteSource;
  explicit TargetMemory(const KrDrawTarget*) {}
  Pixel Read(const uint8_t* p) const { return Pixel{p[2], p[1], p[0], p[3]}; }
  void Write(uint8_t* p, int r, int g, int b, int a) const {
    p[0] = uint8_t(b);
    p[1] = uint8_t(g);
    p[2] = uint8_t(r);
    p[3] = uint8_t(a);
  }
};

// ---- The kernel ------------------------------------------------------------

template <class D>
inline void BlendInto(const D& target, uint8_t* dst, const Pixel& s, int w) {
  const Pixel u = target.Read(dst);
  target.Write(dst, Blend(u.r, s.r, w), Blend(u.g, s.g, w),
               Blend(u.b, s.b, w), w);
}

template <class D, class S, int K, bool SourceAlpha>
void Row(const KrDrawTarget* t, uint8_t* dst, const uint8_t* src, int count,
         const KrTint& tint) {
  const D target(t);
  const S source(t);
  const int mr = tint.multiply.red, mg = tint.multiply.green,
            mb = tint.multiply.blue;
  const int ar = tint.add.red, ag = tint.add.green, ab = tint.add.blue;
  const int alpha = tint.add.alpha;
  for (int i = 0; i < count; ++i, dst += D::kBytes, src += S::kBytes) {
    Pixel s = source.Read(src);
    if (K & kTinted) {
      s.r = Transform(s.r, mr, ar);
      s.g = Transform(s.g, mg, ag);
      s.b = Transform(s.b, mb, ab);
    }
    if (K & kWeighted) {
      const int w = SourceAlpha ? (s.a * alpha) >> 8 : alpha;
      BlendInto(target, dst, s, w);
    } else if (SourceAlpha && S::kHasAlpha && s.a != 255) {
      if (s.a != 0) BlendInto(target, dst, s, s.a);
    } else {
      target.Write(dst, s.r, s.g, s.b, 255);
    }
  }
}

// ---- Members with their own paths -------------------------------------------

bool Is565(const KrDrawTarget* t) {
  return t->redShift == 11 && t->greenShift == 5 && t->blueShift == 0 &&
         t->redLoss == 3 && t->greenLoss == 2 && t->blueLoss == 3;
}

inline int FloorDiv256(int x) { return x >= 0 ? x >> 8 : -((-x + 255) >> 8); }

// Blend of raw 5-6-5 fields: the plain form and the biased form (the bias of
// 64 keeps the difference positive, which the paired lanes need).
inline unsigned PlainField(int s, int d, int a) {
  return unsigned(d + FloorDiv256(a * (s - d)));
}
inline unsigned BiasedField(int s, int d, int a) {
  return unsigned(d + ((a * (s - d + 64)) >> 8) - (a >> 2));
}

template <unsigned (*Field)(int, int, int)>
inline uint16_t Blend565(unsigned s, unsigned d, int a) {
  const unsigned r = Field(int(s >> 11), int(d >> 11), a);
  const unsigned g = Field(int((s >> 5) & 0x3f), int((d >> 5) & 0x3f), a);
  const unsigned b = Field(int(s & 0x1f), int(d & 0x1f), a);
  return uint16_t((r << 11) | (g << 5) | b);
}

// Two pixels per 32-bit word: every 16-bit lane gets the biased form.
inline uint32_t Blend565Pair(uint32_t s, uint32_t d, uint32_t a) {
  const uint32_t quarter = (a >> 2) * 0x10001u;
  const uint32_t g_s = (s >> 5) & 0x3f003fu, g_d = (d >> 5) & 0x3f003fu;
  const uint32_t r_s = (s >> 11) & 0x1f001fu, r_d = (d >> 11) & 0x1f001fu;
  const uint32_t b_s = s & 0x1f001fu, b_d = d & 0x1f001fu;
  const uint32_t g = g_d + (((a * (g_s + 0x400040u - g_d)) >> 8) & 0xff00ffu) - quarter;
  const uint32_t r = r_d + (((a * (r_s + 0x400040u - r_d)) >> 8) & 0xff00ffu) - quarter;
  const uint32_t b = b_d + (((a * (b_s + 0x400040u - b_d)) >> 8) & 0xff00ffu) - quarter;
  return (r << 11) | (g << 5) | b;
}

void AlphaBlend565Row(uint8_t* dst, const uint8_t* src, int count, int a) {
  const bool dstAligned = (uintptr_t(dst) & 3) == 0;
  const bool srcAligned = (uintptr_t(src) & 3) == 0;
  if (dstAligned != srcAligned) {
    for (; count > 0; --count, dst += 2, src += 2)
      Store16(dst, Blend565<BiasedField>(Load16(src), Load16(dst), a));
    return;
  }
  if (!dstAligned) {
    Store16(dst, Blend565<PlainField>(Load16(src), Load16(dst), a));
    dst += 2;
    src += 2;
    --count;
  }
  for (; count >= 2; count -= 2, dst += 4, src += 4)
    Store32(dst, Blend565Pair(Load32(src), Load32(dst), uint32_t(a)));
  if (count > 0) Store16(dst, Blend565<PlainField>(Load16(src), Load16(dst), a));
}

// Leading pixels done by the vector paths (whole groups of four or eight)
// where the target's layout has one; the kernel finishes the run.
template <class D, int K, bool SourceAlpha>
int VectorPrefix(uint8_t* dst, const uint8_t* src, int count,
                 const KrTint& tint) {
#if defined(TVK_HAVE_SIMD_ROW32)
  if (count < 4) return 0;
  if (std::is_same<D, TargetMemory>::value)
    return kr_simd::Row32<K, SourceAlpha, true>(dst, src, count, tint);
  if (std::is_same<D, Target8888>::value)
    return kr_simd::Row32<K, SourceAlpha, false>(dst, src, count, tint);
  if (std::is_same<D, Target565>::value && count >= 8)
    return kr_simd::Row565<K, SourceAlpha>(dst, src, count, tint);
#endif
  return 0;
}

// The layouts with vector paths for 4-byte sources.
template <class D>
struct HasVectorRow {
  enum {
    value = std::is_same<D, TargetMemory>::value ||
            std::is_same<D, Target8888>::value ||
            std::is_same<D, Target565>::value
  };
};

// A row of 4-byte words copied as it is. Short rows are common (sprite
// edges); a call to memcpy would cost more than the copy.
inline void CopyWords(uint8_t* dst, const uint8_t* src, int count) {
  const size_t bytes = size_t(count) * 4;
#if defined(TVK_HAVE_SIMD_ROW32)
  if (bytes >= 16 && bytes <= 64) {
    kr_simd::CopyBlocks(dst, src, bytes);
    return;
  }
#endif
  if (count <= 2) {
    for (; count > 0; --count, dst += 4, src += 4) Store32(dst, Load32(src));
    return;
  }
  memcpy(dst, src, bytes);
}

// Opaque 3-byte pixels (blue, green, red) as the words 0x00RRGGBB | top:
// the 32-bit layout red 16, green 8, blue 0 (top 0) and memory targets
// (top 0xff000000, alpha 255).
inline void Expand3Row(uint8_t* dst, const uint8_t* src, int count,
                       uint32_t top) {
#if defined(TVK_HAVE_SIMD_ROW32)
  if (count >= 6) {
    kr_simd::Expand3(dst, src, count, top);
    return;
  }
#endif
  for (; count > 0; --count, dst += 4, src += 3)
    Store32(dst, uint32_t(src[0]) | (uint32_t(src[1]) << 8) |
                     (uint32_t(src[2]) << 16) | top);
}

// Opaque 3-byte pixels packed to 5-6-5.
inline void Pack3To565Row(uint8_t* dst, const uint8_t* src, int count) {
#if defined(TVK_HAVE_SIMD_ROW32)
  if (count >= 8) {
    kr_simd::Pack3To565(dst, src, count);
    return;
  }
#endif
  for (; count > 0; --count, dst += 2, src += 3)
    Store16(dst, uint16_t(((src[2] >> 3) << 11) | ((src[1] >> 2) << 5) |
                          (src[0] >> 3)));
}

// Whole-row copies where the source already has the target's layout.
template <class D, int K, bool SourceAlpha>
bool CopyRow(uint8_t* dst, const uint8_t* src, int8_t sourceBytes, int count) {
  if (K != kSimple) return false;
  if (std::is_same<D, Target565>::value && sourceBytes == 2) {
    memcpy(dst, src, size_t(count) * 2);
    return true;
  }
  if (std::is_same<D, Target24>::value && sourceBytes == 3) {
    memcpy(dst, src, size_t(count) * 3);
    return true;
  }
  if (std::is_same<D, TargetMemory>::value && !SourceAlpha && sourceBytes == 4) {
    CopyWords(dst, src, count);
    return true;
  }
  return false;
}

// Opaque 3-byte sources under the simple kinds (which write every such pixel
// unblended, with or without source alpha), packed at compile time.
template <class D, int K>
bool CopyThreeByteRow(uint8_t* dst, const uint8_t* src, int count) {
  if (K != kSimple) return false;
  if (std::is_same<D, Target8888>::value) {
    Expand3Row(dst, src, count, 0);
    return true;
  }
  if (std::is_same<D, TargetMemory>::value) {
    Expand3Row(dst, src, count, 0xff000000u);
    return true;
  }
  if (std::is_same<D, Target565>::value) {
    Pack3To565Row(dst, src, count);
    return true;
  }
  return false;
}

template <class D, int K, bool SourceAlpha>
void BlitFourByteRow(const KrDrawTarget* t, uint8_t* dst, const uint8_t* src,
                     int count, const KrTint& tint) {
  if (CopyRow<D, K, SourceAlpha>(dst, src, 4, count)) return;
  const int done = VectorPrefix<D, K, SourceAlpha>(dst, src, count, tint);
  Row<D, Source4, K, SourceAlpha>(t, dst + done * D::kBytes, src + done * 4,
                                  count - done, tint);
}

// Runs this long or longer of opaque 3-byte pixels under a transform go
// through the vector paths: widened to 4-byte pixels with alpha 255 (which
// every kind treats as the opaque 3-byte pixel it was) a chunk at a time.
const int kWidenFrom = 8;
const int kWidenChunk = 64;

// Kept out of line: its chunk buffer would otherwise give every call of
// the blitter that inlines it a large stack frame, which short runs pay for.
#if defined(__GNUC__) || defined(__clang__)
#define TVK_OUT_OF_LINE __attribute__((noinline))
#else
#define TVK_OUT_OF_LINE
#endif

template <class D, int K, bool SourceAlpha>
TVK_OUT_OF_LINE void BlitWidenedRow(const KrDrawTarget* t, uint8_t* dst, const uint8_t* src,
                    int count, const KrTint& tint) {
  uint8_t wide[kWidenChunk * 4];
  while (count > 0) {
    const int n = count < kWidenChunk ? count : kWidenChunk;
    Expand3Row(wide, src, n, 0xff000000u);
    BlitFourByteRow<D, K, SourceAlpha>(t, dst, wide, n, tint);
    dst += n * D::kBytes;
    src += n * 3;
    count -= n;
  }
}

// The blitter entry: one dispatch per run on the source size and the fast
// paths, then the kernel.
template <class D, int K, bool SourceAlpha>
void Blit(const KrDrawTarget* t, uint8_t* dst, const uint8_t* src,
          int8_t sourceBytes, int count, const KrTint& tint) {
  if (count <= 0) return;
  switch (sourceBytes) {
    case 4:
      BlitFourByteRow<D, K, SourceAlpha>(t, dst, src, count, tint);
      return;
    case 3:
      if (CopyRow<D, K, SourceAlpha>(dst, src, 3, count)) return;
      if (CopyThreeByteRow<D, K>(dst, src, count)) return;
      if (HasVectorRow<D>::value && count >= kWidenFrom) {
        BlitWidenedRow<D, K, SourceAlpha>(t, dst, src, count, tint);
        return;
      }
      Row<D, typename D::ThreeByteSource, K, SourceAlpha>(t, dst, src, count, tint);
      return;
    case 2:
      if (CopyRow<D, K, SourceAlpha>(dst, src, 2, count)) return;
      if (std::is_same<D, Target565>::value && K == kAlpha && !SourceAlpha) {
        AlphaBlend565Row(dst, src, count, tint.add.alpha);
        return;
      }
      Row<D, Source2, K, SourceAlpha>(t, dst, src, count, tint);
      return;
    default:
      return;
  }
}

// 5-6-5 widened with fill bits, for the 32-bit layout red 16, green 8,
// blue 0.
inline void Widen565WithFill(uint8_t* dst, const uint8_t* src, int count) {
  for (; count > 0; --count, dst += 4, src += 2) {
    const uint32_t v = Load16(src);
    const uint32_t r5 = v >> 11, g6 = (v >> 5) & 0x3f, b5 = v & 0x1f;
    Store32(dst, (g6 << 10) | (r5 << 19) | (b5 << 3) | 0x30103u);
  }
}

// "32B_Simple_NoAlpha": red 16, green 8, blue 0 lets a 4-byte row be copied
// as whole words (source alpha in the top byte), and a 5-6-5 word widens
// with fill bits. Target is the layout that packs 3-byte sources: Target8888
// when the channels lose no bits (every real screen), else the generic one.
template <class Target>
void Blit32BSimpleNoAlpha(const KrDrawTarget* t, uint8_t* dst,
                          const uint8_t* src, int8_t sourceBytes, int count,
                          const KrTint& tint) {
  if (count <= 0) return;
  switch (sourceBytes) {
    case 4:
      CopyWords(dst, src, count);
      return;
    case 3:
      if (std::is_same<Target, Target8888>::value)
        Expand3Row(dst, src, count, 0);
      else
        Row<Target, Source3, kSimple, false>(t, dst, src, count, tint);
      return;
    case 2:
      Widen565WithFill(dst, src, count);
      return;
    default:
      return;
  }
}

#if defined(TVK_HAVE_SSSE3_PATHS)
// The members that take opaque 3-byte rows, with the SSSE3 shuffle for
// those rows; every other source goes the way of the baseline member.
TVK_SSSE3 void Blit8888SimpleNoAlphaSsse3(const KrDrawTarget* t, uint8_t* dst,
                                          const uint8_t* src, int8_t sourceBytes,
                                          int count, const KrTint& tint) {
  if (sourceBytes == 4 && count > 0) {
    CopyWords(dst, src, count);
    return;
  }
  if (sourceBytes == 3 && count > 0) {
    kr_simd::Expand3RowSsse3(dst, src, count, 0);
    return;
  }
  Blit32BSimpleNoAlpha<Target8888>(t, dst, src, sourceBytes, count, tint);
}

template <bool SourceAlpha>
TVK_SSSE3 void Blit565SimpleSsse3(const KrDrawTarget* t, uint8_t* dst,
                                  const uint8_t* src, int8_t sourceBytes,
                                  int count, const KrTint& tint) {
  if (sourceBytes == 3 && count > 0) {
    if (count >= 8) {
      kr_simd::Pack3To565Ssse3(dst, src, count);
      return;
    }
    for (; count > 0; --count, dst += 2, src += 3)
      Store16(dst, uint16_t(((src[2] >> 3) << 11) | ((src[1] >> 2) << 5) | (src[0] >> 3)));
    return;
  }
  Blit<Target565, kSimple, SourceAlpha>(t, dst, src, sourceBytes, count, tint);
}
#endif

#if defined(TVK_HAVE_AVX512_PATHS)
// The AVX-512 members: 4-byte rows onto the layouts with vector paths go
// sixteen pixels at a time (the last 8..15 under a mask), then by the
// baseline's groups and kernel; opaque 3-byte rows under the simple kinds by
// masked 16-pixel expansions; everything else goes the baseline way.
template <class D, int K, bool SourceAlpha>
TVK_AVX512 void FourByteRowAvx512(uint8_t* dst, const uint8_t* src, int count,
                                  const KrTint& tint) {
  const bool memory = std::is_same<D, TargetMemory>::value;
  if (std::is_same<D, Target565>::value) {
    // Sixteen at a time (the last 8..15 masked), then the kernel for runs
    // under eight, as the baseline member does.
    const int done = kr_simd::Row565x16<K, SourceAlpha>(dst, src, count, tint);
    Row<D, Source4, K, SourceAlpha>(0, dst + 2 * done, src + 4 * done, count - done, tint);
    return;
  }
  if (memory && K == kSimple && !SourceAlpha) {
    kr_simd::CopyWordsAvx512(dst, src, count);
    return;
  }
  const kr_simd::Tint16 t(tint);
  int done = kr_simd::Row32x16<K, SourceAlpha, memory>(dst, src, count, t);
  if (count - done >= 4)
    done += kr_simd::Row32<K, SourceAlpha, memory>(dst + 4 * done, src + 4 * done, count - done, tint);
  if (done == count) return;
  // Untransformed pixels: the kernel's early outs for clear and opaque
  // pixels beat a vector blend of every pixel.
  if (K == kSimple)
    Row<D, Source4, K, SourceAlpha>(0, dst + 4 * done, src + 4 * done, count - done, tint);
  else
    kr_simd::Tail32<K, SourceAlpha, memory>(dst + 4 * done, src + 4 * done, count - done, t);
}

template <class D, int K>
TVK_AVX512 bool ThreeByteRowAvx512(uint8_t* dst, const uint8_t* src, int count) {
  if (K != kSimple) return false;
  if (std::is_same<D, Target565>::value)
    kr_simd::Pack3To565Avx512(dst, src, count);
  else
    kr_simd::Expand3Avx512(dst, src, count,
                           std::is_same<D, TargetMemory>::value ? 0xff000000u : 0u);
  return true;
}

template <class D, int K, bool SourceAlpha>
TVK_AVX512 void BlitAvx512(const KrDrawTarget* t, uint8_t* dst, const uint8_t* src,
                           int8_t sourceBytes, int count, const KrTint& tint) {
  if (count > 0 && sourceBytes == 4) {
    FourByteRowAvx512<D, K, SourceAlpha>(dst, src, count, tint);
    return;
  }
  if (count > 0 && sourceBytes == 3 && ThreeByteRowAvx512<D, K>(dst, src, count)) return;
  Blit<D, K, SourceAlpha>(t, dst, src, sourceBytes, count, tint);
}

// "32B_Simple_NoAlpha" on the full-byte layout: whole words copied,
// 3-byte pixels expanded.
TVK_AVX512 void Blit8888SimpleNoAlphaAvx512(const KrDrawTarget* t, uint8_t* dst,
                                            const uint8_t* src, int8_t sourceBytes,
                                            int count, const KrTint& tint) {
  if (count > 0 && sourceBytes == 4) {
    kr_simd::CopyWordsAvx512(dst, src, count);
    return;
  }
  if (count > 0 && sourceBytes == 3) {
    kr_simd::Expand3Avx512(dst, src, count, 0);
    return;
  }
  Blit32BSimpleNoAlpha<Target8888>(t, dst, src, sourceBytes, count, tint);
}
#endif

// Stepped copies: each pixel as the set's Simple NoAlpha writes it, taking
// every step-th source pixel.
template <KrBlitter Simple, int TargetBytes>
void SteppedCopy(const KrDrawTarget* t, uint8_t* dst, const uint8_t* src,
                 int8_t sourceBytes, int step, int count) {
  if (sourceBytes < 2 || sourceBytes > 4) return;
  static const KrTint identity;
  for (; count > 0; --count, dst += TargetBytes, src += step * sourceBytes)
    Simple(t, dst, src, sourceBytes, 1, identity);
}

#define TVK_BLITTER_ROW(D)                                                   \
  {Blit<D, kSimple, false>, Blit<D, kColor, false>, Blit<D, kAlpha, false>,  \
   Blit<D, kFull, false>,   Blit<D, kSimple, true>, Blit<D, kColor, true>,   \
   Blit<D, kAlpha, true>,   Blit<D, kFull, true>}
#define TVK_BLITTER_ROW_32B(D, SimpleNoAlpha)                                \
  {SimpleNoAlpha,           Blit<D, kColor, false>, Blit<D, kAlpha, false>,  \
   Blit<D, kFull, false>,   Blit<D, kSimple, true>, Blit<D, kColor, true>,   \
   Blit<D, kAlpha, true>,   Blit<D, kFull, true>}

const KrBlitterSet kSet16 = {TVK_BLITTER_ROW(Target16),
                             SteppedCopy<Blit<Target16, kSimple, false>, 2>};
const KrBlitterSet kSet565 = {TVK_BLITTER_ROW(Target565),
                              SteppedCopy<Blit<Target565, kSimple, false>, 2>};
const KrBlitterSet kSet24 = {TVK_BLITTER_ROW(Target24),
                             SteppedCopy<Blit<Target24, kSimple, false>, 3>};
const KrBlitterSet kSet32 = {TVK_BLITTER_ROW(Target32),
                             SteppedCopy<Blit<Target32, kSimple, false>, 4>};
// Shifts 16, 8, 0 with channels narrower than a byte: the copy member, the
// generic kernel for the rest.
const KrBlitterSet kSet32B = {
    TVK_BLITTER_ROW_32B(Target32, Blit32BSimpleNoAlpha<Target32>),
    SteppedCopy<Blit32BSimpleNoAlpha<Target32>, 4>};
const KrBlitterSet kSet8888 = {
    TVK_BLITTER_ROW_32B(Target8888, Blit32BSimpleNoAlpha<Target8888>),
    SteppedCopy<Blit32BSimpleNoAlpha<Target8888>, 4>};
#if defined(TVK_HAVE_SSSE3_PATHS)
const KrBlitterSet kSet8888Ssse3 = {
    TVK_BLITTER_ROW_32B(Target8888, Blit8888SimpleNoAlphaSsse3),
    SteppedCopy<Blit8888SimpleNoAlphaSsse3, 4>};
const KrBlitterSet kSet565Ssse3 = {
    {Blit565SimpleSsse3<false>, Blit<Target565, kColor, false>,
     Blit<Target565, kAlpha, false>, Blit<Target565, kFull, false>,
     Blit565SimpleSsse3<true>, Blit<Target565, kColor, true>,
     Blit<Target565, kAlpha, true>, Blit<Target565, kFull, true>},
    SteppedCopy<Blit565SimpleSsse3<false>, 2>};
#else
const KrBlitterSet& kSet8888Ssse3 = kSet8888;
const KrBlitterSet& kSet565Ssse3 = kSet565;
#endif
const KrBlitterSet kSetMemory = {
    TVK_BLITTER_ROW(TargetMemory),
    SteppedCopy<Blit<TargetMemory, kSimple, false>, 4>};

#if defined(TVK_HAVE_AVX512_PATHS)
#define TVK_AVX512_ROW(D, SimpleNoAlpha)                                          \
  {SimpleNoAlpha,                 BlitAvx512<D, kColor, false>,                   \
   BlitAvx512<D, kAlpha, false>,  BlitAvx512<D, kFull, false>,                    \
   BlitAvx512<D, kSimple, true>,  BlitAvx512<D, kColor, true>,                    \
   BlitAvx512<D, kAlpha, true>,   BlitAvx512<D, kFull, true>}
const KrBlitterSet kSet8888Avx512 = {
    TVK_AVX512_ROW(Target8888, Blit8888SimpleNoAlphaAvx512),
    SteppedCopy<Blit8888SimpleNoAlphaAvx512, 4>};
const KrBlitterSet kSet565Avx512 = {
    TVK_AVX512_ROW(Target565, (BlitAvx512<Target565, kSimple, false>)),
    SteppedCopy<BlitAvx512<Target565, kSimple, false>, 2>};
const KrBlitterSet kSetMemoryAvx512 = {
    TVK_AVX512_ROW(TargetMemory, (BlitAvx512<TargetMemory, kSimple, false>)),
    SteppedCopy<BlitAvx512<TargetMemory, kSimple, false>, 4>};
#undef TVK_AVX512_ROW
#else
const KrBlitterSet& kSet8888Avx512 = kSet8888Ssse3;
const KrBlitterSet& kSet565Avx512 = kSet565Ssse3;
const KrBlitterSet& kSetMemoryAvx512 = kSetMemory;
#endif

// The best level this processor runs, found once.
KrSimdLevel DetectSimdLevel() {
#if defined(TVK_HAVE_AVX512_PATHS)
  if (kr_simd::SupportsAvx512()) return kSimdAvx512;
#endif
#if defined(TVK_HAVE_SSSE3_PATHS)
  if (kr_simd::SupportsSsse3()) return kSimdSsse3;
#endif
  return kSimdBaseline;
}

#undef TVK_BLITTER_ROW
#undef TVK_BLITTER_ROW_32B

// KrBlitterName's table: every screen set with the depth its names carry.
struct NamedSet {
  const KrBlitterSet* set;
  int depth;  // 0: 16 bits, 1: 24 bits, 2: 32 bits
};
const NamedSet kNamedSets[] = {
    {&kSet16, 0},  {&kSet565, 0},       {&kSet565Ssse3, 0},   {&kSet565Avx512, 0},
    {&kSet24, 1},  {&kSet32, 2},        {&kSet32B, 2},        {&kSet8888, 2},
    {&kSet8888Ssse3, 2}, {&kSet8888Avx512, 2}};

const char* const kNames[3][KrDrawTarget::kBlitterCount] = {
    {"16_Simple_NoAlpha", "16_Color_NoAlpha", "16_Alpha_NoAlpha",
     "16_Full_NoAlpha", "16_Simple_Alpha", "16_Color_Alpha", "16_Alpha_Alpha",
     "16_Full_Alpha"},
    {"24_Simple_NoAlpha", "24_Color_NoAlpha", "24_Alpha_NoAlpha",
     "24_Full_NoAlpha", "24_Simple_Alpha", "24_Color_Alpha", "24_Alpha_Alpha",
     "24_Full_Alpha"},
    {"32_Simple_NoAlpha", "32_Color_NoAlpha", "32_Alpha_NoAlpha",
     "32_Full_NoAlpha", "32_Simple_Alpha", "32_Color_Alpha", "32_Alpha_Alpha",
     "32_Full_Alpha"}};

bool Is8888(const KrDrawTarget& t) {
  return t.redShift == 16 && t.greenShift == 8 && t.blueShift == 0 &&
         t.redLoss == 0 && t.greenLoss == 0 && t.blueLoss == 0;
}

}  // namespace

void KrNullBlitter(const KrDrawTarget*, uint8_t*, const uint8_t*, int8_t, int,
                   const KrTint&) {}
void KrNullSteppedBlitter(const KrDrawTarget*, uint8_t*, const uint8_t*, int8_t,
                          int, int) {}

KrSimdLevel KrBestSimdLevel() {
  static const KrSimdLevel best = DetectSimdLevel();
  return best;
}

const KrBlitterSet* KrScreenBlitterSet(const KrDrawTarget& target) {
  return KrScreenBlitterSetFor(target, KrBestSimdLevel());
}

const KrBlitterSet* KrScreenBlitterSetFor(const KrDrawTarget& target,
                                          KrSimdLevel level) {
  if (level > KrBestSimdLevel()) level = KrBestSimdLevel();
  switch (target.bytesPerPixel) {
    case 2:
      if (!Is565(&target)) return &kSet16;
      return level == kSimdAvx512 ? &kSet565Avx512
             : level == kSimdSsse3 ? &kSet565Ssse3
                                   : &kSet565;
    case 3:
      return &kSet24;
    case 4:
      if (target.redShift != 16 || target.greenShift != 8 || target.blueShift != 0)
        return &kSet32;
      if (!Is8888(target)) return &kSet32B;
      return level == kSimdAvx512 ? &kSet8888Avx512
             : level == kSimdSsse3 ? &kSet8888Ssse3
                                   : &kSet8888;
    default:
      return 0;
  }
}

const KrBlitterSet* KrMemoryBlitterSet() { return KrMemoryBlitterSetFor(KrBestSimdLevel()); }

const KrBlitterSet* KrMemoryBlitterSetFor(KrSimdLevel level) {
  return level >= kSimdAvx512 && KrBestSimdLevel() >= kSimdAvx512 ? &kSetMemoryAvx512
                                                                  : &kSetMemory;
}

int KrThreeByteExpansionLevel(KrBlitter blitter) {
#if defined(TVK_HAVE_AVX512_PATHS)
  if (blitter == Blit8888SimpleNoAlphaAvx512) return kSimdAvx512;
#endif
#if defined(TVK_HAVE_SSSE3_PATHS)
  if (blitter == Blit8888SimpleNoAlphaSsse3) return kSimdSsse3;
#endif
  (void)blitter;
  return -1;
}

const char* KrBlitterNameText(KrBlitter blitter) {
  if (!blitter) return "error";
  if (blitter == kSet32B.blitters[KrDrawTarget::kSimpleNoAlpha] ||
      blitter == kSet8888.blitters[KrDrawTarget::kSimpleNoAlpha] ||
      blitter == kSet8888Ssse3.blitters[KrDrawTarget::kSimpleNoAlpha] ||
      blitter == kSet8888Avx512.blitters[KrDrawTarget::kSimpleNoAlpha])
    return "32B_Simple_NoAlpha";
  for (const NamedSet& named : kNamedSets)
    for (int k = 0; k < KrDrawTarget::kBlitterCount; ++k)
      if (named.set->blitters[k] == blitter) return kNames[named.depth][k];
  return "error";
}
