// Vector paths of the blitters under 4-byte sources: four pixels at a time
// for 32-bit pixels laid out as the bytes blue, green, red, x (screens with
// red 16, green 8, blue 0, and memory targets), eight at a time for 5-6-5
// screens. They compute exactly the scalar kernel's formulas: every
// intermediate fits a 16-bit lane (a product of two bytes is at most 65025,
// and so is a blend's sum). Baseline SSE2, so every x86-64 build has them;
// other machines use the scalar kernel alone. Internal to the blitter
// family; included by KrBlitters.cpp only.
#ifndef TVK_SPRITE_KRBLITTERSSIMD_H
#define TVK_SPRITE_KRBLITTERSSIMD_H

#include <stdint.h>
#include <string.h>

#include "sprite/KrTint.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#include <tmmintrin.h>

namespace kr_simd {

// Byte 3 of a pixel as a mask of its whole 32-bit lane.
inline __m128i AlphaIs(__m128i pixels, int value) {
  const __m128i alphaBytes = _mm_srli_epi32(pixels, 24);
  return _mm_cmpeq_epi32(alphaBytes, _mm_set1_epi32(value));
}

inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
  return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

struct Tint16 {
  __m128i multiply, add, alpha;  // 16-bit lanes in pixel order b, g, r, a
  explicit Tint16(const KrTint& t)
      : multiply(_mm_setr_epi16(t.multiply.blue, t.multiply.green, t.multiply.red, 0,
                                t.multiply.blue, t.multiply.green, t.multiply.red, 0)),
        add(_mm_setr_epi16(t.add.blue, t.add.green, t.add.red, 0, t.add.blue,
                           t.add.green, t.add.red, 0)),
        alpha(_mm_set1_epi16(t.add.alpha)) {}
};

// T(s) = min(255, add + (multiply x s) >> 8) in every colour lane, from
// the source bytes unpacked into the high halves of the lanes (s << 8), so
// that the high half of the product is already (multiply x s) >> 8.
inline __m128i TransformHigh(__m128i sHigh, const Tint16& t) {
  const __m128i v = _mm_add_epi16(t.add, _mm_mulhi_epu16(sHigh, t.multiply));
  return _mm_min_epi16(v, _mm_set1_epi16(255));
}
// The same for the low or high four bytes of s.
inline __m128i TransformLow8(__m128i s, const Tint16& t) {
  return TransformHigh(_mm_unpacklo_epi8(_mm_setzero_si128(), s), t);
}
inline __m128i TransformHigh8(__m128i s, const Tint16& t) {
  return TransformHigh(_mm_unpackhi_epi8(_mm_setzero_si128(), s), t);
}

// (u x (255 - w) + v x w) >> 8 in every lane, as (255 u + (v - u) w) >> 8
// with one multiply: the sum lies in 0..65025, so computing it modulo 2^16
// (where a negative (v - u) w wraps) gives it exactly.
inline __m128i Blend(__m128i u, __m128i v, __m128i w) {
  const __m128i u255 = _mm_sub_epi16(_mm_slli_epi16(u, 8), u);
  return _mm_srli_epi16(_mm_add_epi16(u255, _mm_mullo_epi16(_mm_sub_epi16(v, u), w)), 8);
}

// Kind bits as in the scalar kernel: 1 tinted, 2 weighted by the tint alpha.
// Memory targets write the weight (or 255) into byte 3; screen targets write
// 0 there, as packing leaves it.

// Four source pixels written unblended: transformed when tinted, byte 3 as
// the target keeps it.
template <int Kind, bool Memory>
inline __m128i Unblended32(__m128i s, const Tint16& t) {
  __m128i out = s;
  if (Kind & 1) out = _mm_packus_epi16(TransformLow8(s, t), TransformHigh8(s, t));
  return Memory ? _mm_or_si128(out, _mm_set1_epi32(int(0xFF000000u)))
                : _mm_and_si128(out, _mm_set1_epi32(0x00FFFFFF));
}

// Four target pixels d after four source pixels s are drawn over them.
template <int Kind, bool SourceAlpha, bool Memory>
inline __m128i Mix32(__m128i s, __m128i d, const Tint16& t) {
  const bool tinted = (Kind & 1) != 0;
  const bool weighted = (Kind & 2) != 0;
  if (!weighted && !SourceAlpha) return Unblended32<Kind, Memory>(s, t);
  const __m128i zero = _mm_setzero_si128();
  // The weight of each pixel, once in its 32-bit lane, then spread over
  // the pixel's four 16-bit lanes.
  __m128i w32;
  if (weighted && SourceAlpha)
    w32 = _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(s, 24), t.alpha), 8);
  else if (weighted)
    w32 = _mm_srli_epi32(t.alpha, 16);
  else
    w32 = _mm_srli_epi32(s, 24);
  const __m128i wPairs = _mm_or_si128(w32, _mm_slli_epi32(w32, 16));
  const __m128i wLo = _mm_unpacklo_epi32(wPairs, wPairs), wHi = _mm_unpackhi_epi32(wPairs, wPairs);
  const __m128i sLo = tinted ? TransformLow8(s, t) : _mm_unpacklo_epi8(s, zero);
  const __m128i sHi = tinted ? TransformHigh8(s, t) : _mm_unpackhi_epi8(s, zero);
  const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
  __m128i out = _mm_and_si128(_mm_packus_epi16(Blend(dLo, sLo, wLo), Blend(dHi, sHi, wHi)),
                              _mm_set1_epi32(0x00FFFFFF));
  if (Memory) out = _mm_or_si128(out, _mm_slli_epi32(w32, 24));
  if (SourceAlpha && !weighted) {
    __m128i whole = _mm_packus_epi16(sLo, sHi);
    whole = Memory ? _mm_or_si128(whole, _mm_set1_epi32(int(0xFF000000u)))
                   : _mm_and_si128(whole, _mm_set1_epi32(0x00FFFFFF));
    out = Select(AlphaIs(s, 255), whole, out);
    out = Select(AlphaIs(s, 0), d, out);
  }
  return out;
}

// Whole groups of four; returns the pixels done. Groups that are all clear
// or all opaque under source alpha skip the blend.
template <int Kind, bool SourceAlpha, bool Memory>
int Row32(uint8_t* dst, const uint8_t* src, int count, const KrTint& tint) {
  const bool weighted = (Kind & 2) != 0;
  const Tint16 t(tint);
  const int groups = count / 4;
  for (int i = 0; i < groups; ++i, dst += 16, src += 16) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    __m128i* const out = reinterpret_cast<__m128i*>(dst);
    if (!weighted && !SourceAlpha) {
      _mm_storeu_si128(out, Unblended32<Kind, Memory>(s, t));
      continue;
    }
    if (SourceAlpha && !weighted) {
      if (_mm_movemask_epi8(AlphaIs(s, 0)) == 0xFFFF) continue;
      if (_mm_movemask_epi8(AlphaIs(s, 255)) == 0xFFFF) {
        _mm_storeu_si128(out, Unblended32<Kind, Memory>(s, t));
        continue;
      }
    }
    _mm_storeu_si128(out, Mix32<Kind, SourceAlpha, Memory>(s, _mm_loadu_si128(out), t));
  }
  return groups * 4;
}

// Eight pixels at a time onto a 5-6-5 target, the channels held in planes
// (one vector of eight 16-bit lanes per channel).
struct Planes {
  __m128i r, g, b;
};

// Eight 4-byte source pixels (lo: the first four, hi: the last four) split
// into channel planes and an alpha plane.
inline Planes SplitSource(__m128i lo, __m128i hi, __m128i* alpha) {
  const __m128i byteMask = _mm_set1_epi32(0xFF);
  Planes p;
  p.b = _mm_packs_epi32(_mm_and_si128(lo, byteMask), _mm_and_si128(hi, byteMask));
  p.g = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 8), byteMask),
                        _mm_and_si128(_mm_srli_epi32(hi, 8), byteMask));
  p.r = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 16), byteMask),
                        _mm_and_si128(_mm_srli_epi32(hi, 16), byteMask));
  *alpha = _mm_packs_epi32(_mm_srli_epi32(lo, 24), _mm_srli_epi32(hi, 24));
  return p;
}

// Eight 5-6-5 pixels widened by plain shifts.
inline Planes Split565(__m128i d) {
  Planes p;
  p.r = _mm_slli_epi16(_mm_srli_epi16(d, 11), 3);
  p.g = _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(d, 5), _mm_set1_epi16(0x3f)), 2);
  p.b = _mm_slli_epi16(_mm_and_si128(d, _mm_set1_epi16(0x1f)), 3);
  return p;
}

inline __m128i Pack565(const Planes& p) {
  const __m128i r = _mm_slli_epi16(_mm_srli_epi16(p.r, 3), 11);
  const __m128i g = _mm_slli_epi16(_mm_srli_epi16(p.g, 2), 5);
  return _mm_or_si128(_mm_or_si128(r, g), _mm_srli_epi16(p.b, 3));
}

inline __m128i TransformPlane(__m128i s, int multiply, int add) {
  const __m128i v = _mm_add_epi16(_mm_set1_epi16(short(add)),
                                  _mm_srli_epi16(_mm_mullo_epi16(s, _mm_set1_epi16(short(multiply))), 8));
  return _mm_min_epi16(v, _mm_set1_epi16(255));
}

// Eight 5-6-5 target pixels d after eight source pixels (sLo, sHi) are
// drawn over them.
template <int Kind, bool SourceAlpha>
inline __m128i Mix565(__m128i sLo, __m128i sHi, __m128i d, const KrTint& tint) {
  const bool tinted = (Kind & 1) != 0;
  const bool weighted = (Kind & 2) != 0;
  __m128i a;
  Planes s = SplitSource(sLo, sHi, &a);
  if (tinted) {
    s.r = TransformPlane(s.r, tint.multiply.red, tint.add.red);
    s.g = TransformPlane(s.g, tint.multiply.green, tint.add.green);
    s.b = TransformPlane(s.b, tint.multiply.blue, tint.add.blue);
  }
  const __m128i whole = Pack565(s);
  if (!weighted && !SourceAlpha) return whole;
  const Planes u = Split565(d);
  const __m128i tintAlpha = _mm_set1_epi16(tint.add.alpha);
  __m128i w;
  if (weighted && SourceAlpha)
    w = _mm_srli_epi16(_mm_mullo_epi16(a, tintAlpha), 8);
  else if (weighted)
    w = tintAlpha;
  else
    w = a;
  Planes blended;
  blended.r = Blend(u.r, s.r, w);
  blended.g = Blend(u.g, s.g, w);
  blended.b = Blend(u.b, s.b, w);
  __m128i out = Pack565(blended);
  if (SourceAlpha && !weighted) {
    const __m128i zero = _mm_setzero_si128();
    out = Select(_mm_cmpeq_epi16(a, _mm_set1_epi16(255)), whole, out);
    out = Select(_mm_cmpeq_epi16(a, zero), d, out);
  }
  return out;
}

// Whole groups of eight; returns the pixels done. Under source alpha, a
// group all clear is skipped and one all opaque needs no blend.
template <int Kind, bool SourceAlpha>
int Row565(uint8_t* dst, const uint8_t* src, int count, const KrTint& tintIn) {
  const bool weighted = (Kind & 2) != 0;
  // A local copy: the stores through dst could otherwise alias the tint,
  // and its broadcasts would be redone for every group.
  const KrTint tint = tintIn;
  const int groups = count / 8;
  for (int i = 0; i < groups; ++i, dst += 16, src += 32) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    __m128i* const out = reinterpret_cast<__m128i*>(dst);
    if (SourceAlpha && !weighted) {
      const __m128i alpha = _mm_packs_epi32(_mm_srli_epi32(lo, 24), _mm_srli_epi32(hi, 24));
      const int clear = _mm_movemask_epi8(_mm_cmpeq_epi16(alpha, _mm_setzero_si128()));
      if (clear == 0xFFFF) continue;
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(alpha, _mm_set1_epi16(255))) == 0xFFFF) {
        _mm_storeu_si128(out, Mix565<Kind & 1, false>(lo, hi, _mm_setzero_si128(), tint));
        continue;
      }
    }
    const __m128i d = (weighted || SourceAlpha) ? _mm_loadu_si128(out) : _mm_setzero_si128();
    _mm_storeu_si128(out, Mix565<Kind, SourceAlpha>(lo, hi, d, tint));
  }
  return groups * 8;
}

// ---- Opaque 3-byte sources (bytes blue, green, red) -------------------------
//
// Four 3-byte pixels go into the 32-bit lanes of a vector as 0x??RRGGBB
// from one 16-byte load: either a load starting at the first pixel
// (Front: reads 4 bytes past the group) or one ending at the group's end
// (Back: reads 4 bytes before it). A run is done in groups of eight: the
// first four of each group by Front, the last four by Back, so that no load
// leaves the run's 3 x count bytes; the last group ends at the run's end and
// may overlap the one before (it writes the same values again).

// Pixels from bytes 0-11 of x.
inline __m128i Gather3(__m128i x) {
  const __m128i ab = _mm_unpacklo_epi32(x, _mm_srli_si128(x, 3));
  const __m128i cd = _mm_unpacklo_epi32(_mm_srli_si128(x, 6), _mm_srli_si128(x, 9));
  return _mm_unpacklo_epi64(ab, cd);
}
inline __m128i Front3(const uint8_t* p) {
  return Gather3(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
inline __m128i Back3(const uint8_t* p) {
  return Gather3(_mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 4)), 4));
}

// 0x??RRGGBB lanes packed to 5-6-5 (red 11, green 5, blue 0) in the low
// halves, sign-extended so that the signed narrowing keeps every value.
inline __m128i Pack3To565Lanes(__m128i v) {
  const __m128i r = _mm_and_si128(_mm_srli_epi32(v, 8), _mm_set1_epi32(0xF800));
  const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 5), _mm_set1_epi32(0x07E0));
  const __m128i b = _mm_and_si128(_mm_srli_epi32(v, 3), _mm_set1_epi32(0x001F));
  const __m128i word = _mm_or_si128(_mm_or_si128(r, g), b);
  return _mm_srai_epi32(_mm_slli_epi32(word, 16), 16);
}
inline __m128i Narrow565(__m128i lo, __m128i hi) {
  return _mm_packs_epi32(Pack3To565Lanes(lo), Pack3To565Lanes(hi));
}

inline void Store128(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Expand3<suffix>(dst, src, count >= 6, top): each pixel as the word
// 0x00RRGGBB | top. Pack3To565<suffix>(dst, src, count >= 8): each pixel as
// its 5-6-5 word. The same bodies for each way of gathering.
#define TVK_DEFINE_THREE_BYTE_ROWS(SUFFIX, ATTRIBUTES, FRONT, BACK)            \
  ATTRIBUTES inline void Expand3##SUFFIX(uint8_t* dst, const uint8_t* src,     \
                                         int count, uint32_t top) {            \
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);                         \
    const __m128i topBytes = _mm_set1_epi32(int(top));                         \
    int j = 0;                                                                 \
    for (; j < count - 8; j += 8) {                                            \
      Store128(dst + 4 * j, _mm_or_si128(_mm_and_si128(FRONT(src + 3 * j), colour), topBytes)); \
      Store128(dst + 4 * j + 16,                                               \
               _mm_or_si128(_mm_and_si128(BACK(src + 3 * j + 12), colour), topBytes)); \
    }                                                                          \
    j = count >= 8 ? count - 8 : 0;                                            \
    Store128(dst + 4 * j, _mm_or_si128(_mm_and_si128(FRONT(src + 3 * j), colour), topBytes)); \
    Store128(dst + 4 * (count - 4),                                            \
             _mm_or_si128(_mm_and_si128(BACK(src + 3 * (count - 4)), colour), topBytes)); \
  }                                                                            \
  ATTRIBUTES inline void Pack3To565##SUFFIX(uint8_t* dst, const uint8_t* src,  \
                                            int count) {                       \
    for (int j = 0; j < count - 8; j += 8)                                     \
      Store128(dst + 2 * j, Narrow565(FRONT(src + 3 * j), BACK(src + 3 * j + 12))); \
    const int j = count - 8;                                                   \
    Store128(dst + 2 * j, Narrow565(FRONT(src + 3 * j), BACK(src + 3 * j + 12))); \
  }

TVK_DEFINE_THREE_BYTE_ROWS(, , Front3, Back3)

// Copies n >= 16 bytes in 16-byte blocks, the last block ending at n
// (overlapping the one before): short rows cost no call.
inline void CopyBlocks(uint8_t* dst, const uint8_t* src, size_t n) {
  size_t i = 0;
  for (; i + 16 < n; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 16),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 16)));
}

// ---- The same 3-byte rows with SSSE3's byte shuffle --------------------------
// One shuffle gathers four pixels. Not in the x86-64 baseline: the draw
// target installs the sets that call these only when the processor has
// SSSE3 (SupportsSsse3).
#if defined(__GNUC__) || defined(__clang__)
#define TVK_HAVE_SSSE3_PATHS 1

inline bool SupportsSsse3() {
  __builtin_cpu_init();  // may run before the runtime's own initialisation
  return __builtin_cpu_supports("ssse3") != 0;
}

#define TVK_SSSE3 __attribute__((target("ssse3")))

TVK_SSSE3 inline __m128i Front3Ssse3(const uint8_t* p) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                          _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
}
TVK_SSSE3 inline __m128i Back3Ssse3(const uint8_t* p) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 4)),
                          _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1));
}

TVK_DEFINE_THREE_BYTE_ROWS(Ssse3, TVK_SSSE3, Front3Ssse3, Back3Ssse3)

// Any count of opaque 3-byte pixels as 0x00RRGGBB | top: rows too short for
// the shuffle's groups one pixel at a time.
TVK_SSSE3 inline void Expand3RowSsse3(uint8_t* dst, const uint8_t* src, int count,
                                      uint32_t top) {
  if (count >= 6) {
    Expand3Ssse3(dst, src, count, top);
    return;
  }
  for (; count > 0; --count, dst += 4, src += 3) {
    const uint32_t v = uint32_t(src[0]) | (uint32_t(src[1]) << 8) | (uint32_t(src[2]) << 16) | top;
    memcpy(dst, &v, 4);
  }
}

#endif

}  // namespace kr_simd

#define TVK_HAVE_SIMD_ROW32 1
#endif

#endif
