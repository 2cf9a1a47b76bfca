// AVX-512 paths of the blitters (F, BW and VL): sixteen pixels per vector,
// and masked loads and stores so that the ends of runs (and the short runs
// of sprite edges) cost no scalar loop and few branches on their length. Not in
// the x86-64 baseline: the draw target installs the sets that call these
// only when the processor and the system have them (SupportsAvx512). The
// results are those of the baseline paths, bit for bit. Internal to the
// sprite engine: the blitter family, and frame drawing where
// KrThreeByteExpansionLevel allows it.
#ifndef TVK_SPRITE_KRBLITTERSAVX512_H
#define TVK_SPRITE_KRBLITTERSAVX512_H

#include "sprite/KrBlittersSimd.h"

#if defined(TVK_HAVE_SSSE3_PATHS)
#include <immintrin.h>

// GCC 12 reports the deliberately undefined vectors inside its own AVX-512
// intrinsics as possibly uninitialised wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define TVK_HAVE_AVX512_PATHS 1
#define TVK_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,ssse3")))

namespace kr_simd {

inline bool SupportsAvx512() {
  __builtin_cpu_init();  // may run before the runtime's own initialisation
  // The runtime's answer includes the system's saving of the vector state.
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("ssse3");
}

// The first n (0..16) 32-bit lanes.
TVK_AVX512 inline __mmask16 FirstLanes16(int n) {
  return __mmask16(n >= 16 ? 0xFFFFu : (1u << n) - 1u);
}
// The first n (0..64) bytes.
TVK_AVX512 inline __mmask64 FirstBytes(int n) {
  return n >= 64 ? ~__mmask64(0) : (__mmask64(1) << n) - 1u;
}

TVK_AVX512 inline __m512i Load512(const uint8_t* p) { return _mm512_loadu_si512(p); }
TVK_AVX512 inline void Store512(uint8_t* p, __m512i v) { _mm512_storeu_si512(p, v); }

// count >= 1 4-byte words copied: up to sixteen under a mask, up to 64 by
// blocks of sixteen from both ends (all loaded before any is stored, so the
// overlap between them is harmless), longer rows by blocks with the last
// one ending at the row's end.
TVK_AVX512 inline void CopyWordsAvx512(uint8_t* dst, const uint8_t* src, int count) {
  if (count <= 16) {
    const __mmask16 k = FirstLanes16(count);
    _mm512_mask_storeu_epi32(dst, k, _mm512_maskz_loadu_epi32(k, src));
    return;
  }
  const size_t n = size_t(count) * 4;
  if (count <= 32) {
    const __m512i a = Load512(src), b = Load512(src + n - 64);
    Store512(dst, a);
    Store512(dst + n - 64, b);
    return;
  }
  if (count <= 64) {
    const __m512i a = Load512(src), b = Load512(src + 64);
    const __m512i c = Load512(src + n - 128), d = Load512(src + n - 64);
    Store512(dst, a);
    Store512(dst + 64, b);
    Store512(dst + n - 128, c);
    Store512(dst + n - 64, d);
    return;
  }
  size_t i = 0;
  for (; i + 64 < n; i += 64) Store512(dst + i, Load512(src + i));
  Store512(dst + n - 64, Load512(src + n - 64));
}

// Sixteen 3-byte pixels (blue, green, red) from the first `bytes` bytes at
// src (the rest read as 0) as the 32-bit lanes 0x00RRGGBB: each 128-bit lane
// first takes the twelve bytes of its four pixels, then one byte shuffle
// spreads them.
TVK_AVX512 inline __m512i Gather3x16(const uint8_t* src, __mmask64 bytes) {
  const __m512i raw = _mm512_maskz_loadu_epi8(bytes, src);
  const __m512i lanes = _mm512_permutexvar_epi32(
      _mm512_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0), raw);
  return _mm512_shuffle_epi8(
      lanes, _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7,
                                                  8, -1, 9, 10, 11, -1)));
}

// count >= 1 opaque 3-byte pixels as the words 0x00RRGGBB | top.
TVK_AVX512 inline void Expand3Avx512(uint8_t* dst, const uint8_t* src, int count,
                                     uint32_t top) {
  const __m512i topBytes = _mm512_set1_epi32(int(top));
  for (; count >= 16; count -= 16, dst += 64, src += 48)
    _mm512_storeu_si512(dst, _mm512_or_si512(Gather3x16(src, FirstBytes(48)), topBytes));
  if (count > 0)
    _mm512_mask_storeu_epi32(
        dst, FirstLanes16(count),
        _mm512_or_si512(Gather3x16(src, FirstBytes(3 * count)), topBytes));
}

// count >= 1 opaque 3-byte pixels packed to 5-6-5.
TVK_AVX512 inline __m256i Pack3To565x16(const uint8_t* src, __mmask64 bytes) {
  const __m512i v = Gather3x16(src, bytes);
  const __m512i r = _mm512_and_si512(_mm512_srli_epi32(v, 8), _mm512_set1_epi32(0xF800));
  const __m512i g = _mm512_and_si512(_mm512_srli_epi32(v, 5), _mm512_set1_epi32(0x07E0));
  const __m512i b = _mm512_and_si512(_mm512_srli_epi32(v, 3), _mm512_set1_epi32(0x001F));
  return _mm512_cvtepi32_epi16(_mm512_or_si512(_mm512_or_si512(r, g), b));
}
TVK_AVX512 inline void Pack3To565Avx512(uint8_t* dst, const uint8_t* src, int count) {
  for (; count >= 16; count -= 16, dst += 32, src += 48)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), Pack3To565x16(src, FirstBytes(48)));
  if (count > 0)
    _mm256_mask_storeu_epi16(dst, FirstLanes16(count), Pack3To565x16(src, FirstBytes(3 * count)));
}

// The last 1..3 pixels of a 4-byte-source run onto a 32-bit target, by the
// same group formula as Row32, one pixel per vector.
template <int Kind, bool SourceAlpha, bool Memory>
TVK_AVX512 inline void Tail32(uint8_t* dst, const uint8_t* src, int count,
                              const Tint16& t) {
  for (; count > 0; --count, dst += 4, src += 4) {
    int sv, dv;
    memcpy(&sv, src, 4);
    memcpy(&dv, dst, 4);
    const int out = _mm_cvtsi128_si32(
        Mix32<Kind, SourceAlpha, Memory>(_mm_cvtsi32_si128(sv), _mm_cvtsi32_si128(dv), t));
    memcpy(dst, &out, 4);
  }
}

// ---- Sixteen pixels at a time onto a 32-bit target --------------------------
// Mix32 widened to 512 bits: the byte unpacks and packs work within 128-bit
// lanes, as Mix32's do within its one lane, so pixels keep their places.

TVK_AVX512 inline __m512i Lanes512(__m128i v) { return _mm512_broadcast_i32x4(v); }

TVK_AVX512 inline __m512i TransformHigh512(__m512i sHigh, const Tint16& t) {
  const __m512i v = _mm512_add_epi16(Lanes512(t.add), _mm512_mulhi_epu16(sHigh, Lanes512(t.multiply)));
  return _mm512_min_epi16(v, _mm512_set1_epi16(255));
}

TVK_AVX512 inline __m512i Blend512(__m512i u, __m512i v, __m512i w) {
  const __m512i u255 = _mm512_sub_epi16(_mm512_slli_epi16(u, 8), u);
  return _mm512_srli_epi16(_mm512_add_epi16(u255, _mm512_mullo_epi16(_mm512_sub_epi16(v, u), w)), 8);
}

template <int Kind, bool Memory>
TVK_AVX512 inline __m512i Unblended32x16(__m512i s, const Tint16& t) {
  __m512i out = s;
  if (Kind & 1) {
    const __m512i zero = _mm512_setzero_si512();
    out = _mm512_packus_epi16(TransformHigh512(_mm512_unpacklo_epi8(zero, s), t),
                              TransformHigh512(_mm512_unpackhi_epi8(zero, s), t));
  }
  return Memory ? _mm512_or_si512(out, _mm512_set1_epi32(int(0xFF000000u)))
                : _mm512_and_si512(out, _mm512_set1_epi32(0x00FFFFFF));
}

template <int Kind, bool SourceAlpha, bool Memory>
TVK_AVX512 inline __m512i Mix32x16(__m512i s, __m512i d, const Tint16& t) {
  const bool tinted = (Kind & 1) != 0;
  const bool weighted = (Kind & 2) != 0;
  if (!weighted && !SourceAlpha) return Unblended32x16<Kind, Memory>(s, t);
  const __m512i zero = _mm512_setzero_si512();
  const __m512i alpha = _mm512_srli_epi32(s, 24);
  __m512i w32;
  if (weighted && SourceAlpha)
    w32 = _mm512_srli_epi32(_mm512_mullo_epi16(alpha, Lanes512(t.alpha)), 8);
  else if (weighted)
    w32 = _mm512_set1_epi32(_mm_cvtsi128_si32(_mm_srli_epi32(t.alpha, 16)));
  else
    w32 = alpha;
  const __m512i wPairs = _mm512_or_si512(w32, _mm512_slli_epi32(w32, 16));
  const __m512i wLo = _mm512_unpacklo_epi32(wPairs, wPairs), wHi = _mm512_unpackhi_epi32(wPairs, wPairs);
  const __m512i sLo = tinted ? TransformHigh512(_mm512_unpacklo_epi8(zero, s), t) : _mm512_unpacklo_epi8(s, zero);
  const __m512i sHi = tinted ? TransformHigh512(_mm512_unpackhi_epi8(zero, s), t) : _mm512_unpackhi_epi8(s, zero);
  const __m512i dLo = _mm512_unpacklo_epi8(d, zero), dHi = _mm512_unpackhi_epi8(d, zero);
  __m512i out = _mm512_and_si512(_mm512_packus_epi16(Blend512(dLo, sLo, wLo), Blend512(dHi, sHi, wHi)),
                                 _mm512_set1_epi32(0x00FFFFFF));
  if (Memory) out = _mm512_or_si512(out, _mm512_slli_epi32(w32, 24));
  if (SourceAlpha && !weighted) {
    __m512i whole = _mm512_packus_epi16(sLo, sHi);
    whole = Memory ? _mm512_or_si512(whole, _mm512_set1_epi32(int(0xFF000000u)))
                   : _mm512_and_si512(whole, _mm512_set1_epi32(0x00FFFFFF));
    out = _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(alpha, _mm512_set1_epi32(255)), out, whole);
    out = _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(alpha, zero), out, d);
  }
  return out;
}

// A run sixteen pixels at a time, the last 8..15 under a mask; returns the
// pixels done (fewer than 8 are left to the caller). Under source alpha, a
// group all clear is skipped and one all opaque needs no blend.
template <int Kind, bool SourceAlpha, bool Memory>
TVK_AVX512 int Row32x16(uint8_t* dst, const uint8_t* src, int count, const Tint16& t) {
  const bool weighted = (Kind & 2) != 0;
  int done = 0;
  for (; done + 16 <= count; done += 16, dst += 64, src += 64) {
    const __m512i s = _mm512_loadu_si512(src);
    if (SourceAlpha && !weighted) {
      const __m512i alpha = _mm512_srli_epi32(s, 24);
      if (_mm512_cmpeq_epi32_mask(alpha, _mm512_setzero_si512()) == 0xFFFF) continue;
      if (_mm512_cmpeq_epi32_mask(alpha, _mm512_set1_epi32(255)) == 0xFFFF) {
        _mm512_storeu_si512(dst, Unblended32x16<Kind, Memory>(s, t));
        continue;
      }
    }
    const __m512i d = (weighted || SourceAlpha) ? _mm512_loadu_si512(dst) : _mm512_setzero_si512();
    _mm512_storeu_si512(dst, Mix32x16<Kind, SourceAlpha, Memory>(s, d, t));
  }
  const int left = count - done;
  if (left >= 8) {
    const __mmask16 k = FirstLanes16(left);
    const __m512i s = _mm512_maskz_loadu_epi32(k, src);
    const __m512i d = _mm512_maskz_loadu_epi32(k, dst);
    _mm512_mask_storeu_epi32(dst, k, Mix32x16<Kind, SourceAlpha, Memory>(s, d, t));
    done += left;
  }
  return done;
}

// ---- Sixteen pixels at a time onto a 5-6-5 target ---------------------------
// The planes of Row565 widened to sixteen 16-bit lanes; the arithmetic is
// the same, lane for lane.
struct Planes16 {
  __m256i r, g, b;
};

// One channel byte (at shift) of sixteen 4-byte pixels, as 16-bit lanes in
// pixel order.
TVK_AVX512 inline __m256i ChannelOf16(__m512i pixels, int shift) {
  return _mm512_cvtepi32_epi16(
      _mm512_and_si512(_mm512_srl_epi32(pixels, _mm_cvtsi32_si128(shift)), _mm512_set1_epi32(0xFF)));
}

TVK_AVX512 inline __m256i Blend16(__m256i u, __m256i v, __m256i w) {
  const __m256i u255 = _mm256_sub_epi16(_mm256_slli_epi16(u, 8), u);
  return _mm256_srli_epi16(_mm256_add_epi16(u255, _mm256_mullo_epi16(_mm256_sub_epi16(v, u), w)), 8);
}

TVK_AVX512 inline __m256i TransformPlane16(__m256i s, int multiply, int add) {
  const __m256i v = _mm256_add_epi16(
      _mm256_set1_epi16(short(add)),
      _mm256_srli_epi16(_mm256_mullo_epi16(s, _mm256_set1_epi16(short(multiply))), 8));
  return _mm256_min_epi16(v, _mm256_set1_epi16(255));
}

TVK_AVX512 inline __m256i Pack565x16(const Planes16& p) {
  const __m256i r = _mm256_slli_epi16(_mm256_srli_epi16(p.r, 3), 11);
  const __m256i g = _mm256_slli_epi16(_mm256_srli_epi16(p.g, 2), 5);
  return _mm256_or_si256(_mm256_or_si256(r, g), _mm256_srli_epi16(p.b, 3));
}

// Sixteen 5-6-5 target pixels d after sixteen 4-byte source pixels are
// drawn over them.
template <int Kind, bool SourceAlpha>
TVK_AVX512 inline __m256i Mix565x16(__m512i pixels, __m256i d, const KrTint& tint) {
  const bool tinted = (Kind & 1) != 0;
  const bool weighted = (Kind & 2) != 0;
  const __m256i a = _mm512_cvtepi32_epi16(_mm512_srli_epi32(pixels, 24));
  Planes16 s;
  s.r = ChannelOf16(pixels, 16);
  s.g = ChannelOf16(pixels, 8);
  s.b = ChannelOf16(pixels, 0);
  if (tinted) {
    s.r = TransformPlane16(s.r, tint.multiply.red, tint.add.red);
    s.g = TransformPlane16(s.g, tint.multiply.green, tint.add.green);
    s.b = TransformPlane16(s.b, tint.multiply.blue, tint.add.blue);
  }
  const __m256i whole = Pack565x16(s);
  if (!weighted && !SourceAlpha) return whole;
  Planes16 u;
  u.r = _mm256_slli_epi16(_mm256_srli_epi16(d, 11), 3);
  u.g = _mm256_slli_epi16(_mm256_and_si256(_mm256_srli_epi16(d, 5), _mm256_set1_epi16(0x3f)), 2);
  u.b = _mm256_slli_epi16(_mm256_and_si256(d, _mm256_set1_epi16(0x1f)), 3);
  const __m256i tintAlpha = _mm256_set1_epi16(tint.add.alpha);
  __m256i w;
  if (weighted && SourceAlpha)
    w = _mm256_srli_epi16(_mm256_mullo_epi16(a, tintAlpha), 8);
  else if (weighted)
    w = tintAlpha;
  else
    w = a;
  Planes16 blended;
  blended.r = Blend16(u.r, s.r, w);
  blended.g = Blend16(u.g, s.g, w);
  blended.b = Blend16(u.b, s.b, w);
  __m256i result = Pack565x16(blended);
  if (SourceAlpha && !weighted) {
    result = _mm256_mask_blend_epi16(_mm256_cmpeq_epi16_mask(a, _mm256_set1_epi16(255)), result, whole);
    result = _mm256_mask_blend_epi16(_mm256_cmpeq_epi16_mask(a, _mm256_setzero_si256()), result, d);
  }
  return result;
}

// A whole run, sixteen pixels at a time, the last 8..15 under a mask;
// returns the pixels done (fewer than 8 are left to the caller).
template <int Kind, bool SourceAlpha>
TVK_AVX512 int Row565x16(uint8_t* dst, const uint8_t* src, int count, const KrTint& tintIn) {
  const bool weighted = (Kind & 2) != 0;
  const KrTint tint = tintIn;  // as in Row565: no reloads after each store
  int done = 0;
  for (; done + 16 <= count; done += 16, dst += 32, src += 64) {
    const __m512i pixels = _mm512_loadu_si512(src);
    __m256i* const out = reinterpret_cast<__m256i*>(dst);
    if (SourceAlpha && !weighted) {
      const __m512i alpha = _mm512_srli_epi32(pixels, 24);
      if (_mm512_cmpeq_epi32_mask(alpha, _mm512_setzero_si512()) == 0xFFFF) continue;
      if (_mm512_cmpeq_epi32_mask(alpha, _mm512_set1_epi32(255)) == 0xFFFF) {
        _mm256_storeu_si256(out, Mix565x16<Kind & 1, false>(pixels, _mm256_setzero_si256(), tint));
        continue;
      }
    }
    const __m256i d = (weighted || SourceAlpha) ? _mm256_loadu_si256(out) : _mm256_setzero_si256();
    _mm256_storeu_si256(out, Mix565x16<Kind, SourceAlpha>(pixels, d, tint));
  }
  const int left = count - done;
  if (left >= 8) {
    const __mmask16 k = FirstLanes16(left);
    const __m512i pixels = _mm512_maskz_loadu_epi32(k, src);
    const __m256i d = _mm256_maskz_loadu_epi16(k, dst);
    _mm256_mask_storeu_epi16(dst, k, Mix565x16<Kind, SourceAlpha>(pixels, d, tint));
    done += left;
  }
  return done;
}

}  // namespace kr_simd

#endif

#endif
