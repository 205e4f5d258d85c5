#include "platform/render/SoftwareCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SIXTHS_HAS_AVX2_PATH 1
#endif

namespace sixths {
namespace {

constexpr std::uint32_t OPAQUE = 0xFF000000u;
constexpr std::int64_t ONE_FIXED = 1 << 16;

// All four channels of a premultiplied pixel times alpha / 256 (alpha 0..256).
inline std::uint32_t Scale(std::uint32_t p, std::uint32_t alpha) {
  const std::uint32_t rb = ((p & 0x00FF00FFu) * alpha >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = (((p >> 8) & 0x00FF00FFu) * alpha) & 0xFF00FF00u;
  return ag | rb;
}

// Premultiplied source over an opaque destination.
inline std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
  const std::uint32_t inverse = 256 - (src >> 24);
  const std::uint32_t rb = ((dst & 0x00FF00FFu) * inverse >> 8) & 0x00FF00FFu;
  const std::uint32_t g = ((dst & 0x0000FF00u) * inverse >> 8) & 0x0000FF00u;
  return ((src & 0x00FFFFFFu) + rb + g) | OPAQUE;
}

// Channel-wise a + (b - a) × t / 256 for premultiplied pixels, t in 0..256.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
  const std::uint32_t rbA = a & 0x00FF00FFu, rbB = b & 0x00FF00FFu;
  const std::uint32_t agA = (a >> 8) & 0x00FF00FFu, agB = (b >> 8) & 0x00FF00FFu;
  const std::uint32_t rb = ((rbA * (256 - t) + rbB * t) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = (agA * (256 - t) + agB * t) & 0xFF00FF00u;
  return ag | rb;
}

// Narrows [from, to) to the x for which lowest <= start + x × step < limit (16.16 fixed point).
void KeepWhereInside(std::int64_t start, std::int64_t step, std::int64_t lowest, std::int64_t limit, int& from, int& to) {
  auto floorDiv = [](std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  std::int64_t first = from, last = to;  // [first, last)
  if (step == 0) {
    if (start < lowest || start >= limit) last = first;
  } else if (step > 0) {
    first = std::max(first, -floorDiv(start - lowest, step));
    last = std::min(last, -floorDiv(start - limit, step));
  } else {
    first = std::max(first, floorDiv(start - limit, -step) + 1);
    last = std::min(last, floorDiv(start - lowest, -step) + 1);
  }
  from = static_cast<int>(first);
  to = static_cast<int>(std::max(first, last));
}

#if defined(__SSE2__)
// Lerp(Lerp(p00, p01, fx), Lerp(p10, p11, fx), fy) of the 2 × 2 texels at top and top + stride,
// with the four channels of both taps of a row in one register; bit for bit the scalar result,
// as four 16-bit lanes (the low half of the register).
inline __m128i BilinearLanesSse2(const std::uint32_t* top, std::ptrdiff_t stride, std::uint32_t fx, std::uint32_t fy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i upper = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), zero);
  const __m128i lower = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + stride)), zero);
  const __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - fx)), _mm_set1_epi16(static_cast<short>(fx)));
  const __m128i a = _mm_mullo_epi16(upper, wx);
  const __m128i b = _mm_mullo_epi16(lower, wx);
  // Left taps weighted plus right taps weighted: the upper row's result, then the lower row's.
  const __m128i rows = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), 8);
  const __m128i wy = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - fy)), _mm_set1_epi16(static_cast<short>(fy)));
  const __m128i c = _mm_mullo_epi16(rows, wy);
  return _mm_srli_epi16(_mm_add_epi16(c, _mm_unpackhi_epi64(c, c)), 8);
}

inline std::uint32_t PackedSse2(__m128i lanes) {
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, _mm_setzero_si128())));
}

// Scale(p, scale) (256: as it is) and then Over(p, dst) of a pixel held as four 16-bit lanes, lane
// by lane with the scalar arithmetic, so the pixel is the same; nothing when it ends up transparent.
inline void LandSse2(std::uint32_t& dst, __m128i p, std::uint32_t scale) {
  if (scale != 256) p = _mm_srli_epi16(_mm_mullo_epi16(p, _mm_set1_epi16(static_cast<short>(scale))), 8);
  const int a = _mm_extract_epi16(p, 3);
  if (a == 0) return;
  const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(dst)), _mm_setzero_si128());
  const __m128i under = _mm_srli_epi16(_mm_mullo_epi16(d, _mm_set1_epi16(static_cast<short>(256 - a))), 8);
  dst = PackedSse2(_mm_add_epi16(p, under)) | OPAQUE;
}

// Two neighbouring pixels of a turned blit's interior at once: the bilinear samples at the 2 × 2
// taps from `a` and from `b`, scaled by scale / 256 and laid over dst[0] and dst[1], in the same
// 16-bit lanes and with the same arithmetic as BilinearLanesSse2 and LandSse2, so each pixel is
// bit for bit what the one-pixel path gives (a sample that ends up transparent leaves its pixel).
// Half the shuffles of two single pixels, and no scalar tests of the taps.
// `coords` holds the low 32 bits of the two samples' 16.16 coordinates, uA, uB, vA, vB: their
// fractions come out of it for both pixels at once.
inline void LandPairSse2(std::uint32_t* dst, const std::uint32_t* a, const std::uint32_t* b, std::ptrdiff_t stride,
                         __m128i coords, std::uint32_t scale) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i up = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
  const __m128i low = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + stride)),
                                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + stride)));
  const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(OPAQUE));
  // All eight taps transparent: nothing lands.
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(_mm_or_si128(up, low), alphaBits), zero)) == 0xFFFF) return;
  // The fractions (bits 8-15) as 16-bit lanes fxA, fxB, fyA, fyB, twice over.
  const __m128i fractions = _mm_and_si128(_mm_srli_epi32(coords, 8), _mm_set1_epi32(0xFF));
  const __m128i f = _mm_packs_epi32(fractions, fractions);
  const __m128i fullA = _mm_shufflelo_epi16(f, _MM_SHUFFLE(0, 0, 0, 0)), fullB = _mm_shufflelo_epi16(f, _MM_SHUFFLE(1, 1, 1, 1));
  const __m128i w256 = _mm_set1_epi16(256);
  const __m128i wxA = _mm_unpacklo_epi64(_mm_sub_epi16(w256, fullA), fullA);
  const __m128i wxB = _mm_unpacklo_epi64(_mm_sub_epi16(w256, fullB), fullB);
  const __m128i upA = _mm_mullo_epi16(_mm_unpacklo_epi8(up, zero), wxA);
  const __m128i upB = _mm_mullo_epi16(_mm_unpackhi_epi8(up, zero), wxB);
  const __m128i lowA = _mm_mullo_epi16(_mm_unpacklo_epi8(low, zero), wxA);
  const __m128i lowB = _mm_mullo_epi16(_mm_unpackhi_epi8(low, zero), wxB);
  // Left taps weighted plus right taps weighted: pixel A's four lanes, then pixel B's.
  const __m128i upper = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(upA, upB), _mm_unpackhi_epi64(upA, upB)), 8);
  const __m128i lower = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(lowA, lowB), _mm_unpackhi_epi64(lowA, lowB)), 8);
  const __m128i wyBottom = _mm_unpacklo_epi64(_mm_shufflelo_epi16(f, _MM_SHUFFLE(2, 2, 2, 2)), _mm_shufflelo_epi16(f, _MM_SHUFFLE(3, 3, 3, 3)));
  const __m128i wyTop = _mm_sub_epi16(w256, wyBottom);
  __m128i p = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(upper, wyTop), _mm_mullo_epi16(lower, wyBottom)), 8);
  if (scale != 256) p = _mm_srli_epi16(_mm_mullo_epi16(p, _mm_set1_epi16(static_cast<short>(scale))), 8);
  const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst));
  const __m128i under = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(old, zero), _mm_sub_epi16(w256, alpha)), 8);
  const __m128i landed = _mm_or_si128(_mm_packus_epi16(_mm_add_epi16(p, under), zero), alphaBits);
  // Bytes of 0xFF for a pixel whose sample is transparent: it keeps what was there.
  const __m128i keep = _mm_packs_epi16(_mm_cmpeq_epi16(alpha, zero), zero);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, landed)));
}
#endif

#if defined(SIXTHS_HAS_AVX2_PATH)
// Four pixels held as 16-bit lanes (two in each 128-bit half) packed side by side, made opaque.
__attribute__((target("avx2"))) inline __m128i PackedAvx2(__m256i lanes) {
  return _mm_or_si128(_mm_packus_epi16(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1)),
                      _mm_set1_epi32(static_cast<int>(OPAQUE)));
}

// LandPairSse2 for four neighbouring pixels: each 128-bit half of the registers holds what the
// pair step holds for pixels 0 and 1, and 2 and 3, so every lane does the same arithmetic and each
// pixel is bit for bit what the pair step gives. `coords` is uA uB vA vB | uC uD vC vD.
// Each lerp is one multiply-add of a channel's two taps, interleaved, with the weights 256 - f and
// f: the sum is the pair step's two 16-bit products added, which never exceeds 255 × 256.
__attribute__((target("avx2"))) inline void LandQuadAvx2(std::uint32_t* dst, __m256i up, __m256i low, __m256i coords,
                                                         std::uint32_t scale) {
  const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(OPAQUE));
  // All sixteen taps transparent: nothing lands.
  if (_mm256_testz_si256(_mm256_or_si256(up, low), alphaBits)) return;
  // Each coordinate's fraction f (bits 8-15) as the 16-bit pair 256 - f, f.
  const __m256i f = _mm256_shuffle_epi8(coords, _mm256_setr_epi8(1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1, 1, -1, 1, -1,
                                                                  5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1));
  const __m256i w = _mm256_add_epi16(_mm256_sign_epi16(f, _mm256_set1_epi32(0x0001FFFF)), _mm256_set1_epi32(256));
  const __m256i wxA = _mm256_shuffle_epi32(w, _MM_SHUFFLE(0, 0, 0, 0)), wxB = _mm256_shuffle_epi32(w, _MM_SHUFFLE(1, 1, 1, 1));
  const __m256i wyA = _mm256_shuffle_epi32(w, _MM_SHUFFLE(2, 2, 2, 2)), wyB = _mm256_shuffle_epi32(w, _MM_SHUFFLE(3, 3, 3, 3));
  // A pixel's left and right taps channel by channel: the first pixel of each half, then the second.
  const __m256i pairA = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1,
                                         3, -1, 7, -1);
  const __m256i pairB = _mm256_add_epi8(pairA, _mm256_set1_epi16(8));
  const __m256i upA = _mm256_madd_epi16(_mm256_shuffle_epi8(up, pairA), wxA);
  const __m256i upB = _mm256_madd_epi16(_mm256_shuffle_epi8(up, pairB), wxB);
  const __m256i lowA = _mm256_madd_epi16(_mm256_shuffle_epi8(low, pairA), wxA);
  const __m256i lowB = _mm256_madd_epi16(_mm256_shuffle_epi8(low, pairB), wxB);
  // The rows' results shifted down by 8 and interleaved channel by channel, upper then lower.
  const __m256i rows = _mm256_setr_epi8(1, -1, 9, -1, 3, -1, 11, -1, 5, -1, 13, -1, 7, -1, 15, -1, 1, -1, 9, -1, 3, -1, 11, -1, 5, -1, 13,
                                        -1, 7, -1, 15, -1);
  const __m256i columnA = _mm256_shuffle_epi8(_mm256_packus_epi32(upA, lowA), rows);
  const __m256i columnB = _mm256_shuffle_epi8(_mm256_packus_epi32(upB, lowB), rows);
  __m256i p = _mm256_srli_epi16(_mm256_packus_epi32(_mm256_madd_epi16(columnA, wyA), _mm256_madd_epi16(columnB, wyB)), 8);
  if (scale != 256) p = _mm256_srli_epi16(_mm256_mullo_epi16(p, _mm256_set1_epi16(static_cast<short>(scale))), 8);
  const __m256i zero = _mm256_setzero_si256();
  // Every tap opaque (most of a sixth's inside): each sample's alpha is the blit's own, so what
  // shows through is one fraction of what was there, and nothing when the blit is opaque.
  if (_mm256_testc_si256(_mm256_and_si256(up, low), alphaBits)) {
    if (scale == 256) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), PackedAvx2(p));
      return;
    }
    const auto shown = static_cast<short>(256 - ((255 * scale) >> 8));
    const __m128i was = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m256i under = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(was), _mm256_set1_epi16(shown)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), PackedAvx2(_mm256_add_epi16(p, under)));
    return;
  }
  const __m256i w256 = _mm256_set1_epi16(256);
  const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
  const __m256i under = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(old), _mm256_sub_epi16(w256, alpha)), 8);
  // Bytes of 0xFF for a pixel whose sample is transparent: it keeps what was there.
  const __m256i clear = _mm256_cmpeq_epi16(alpha, zero);
  const __m128i keep = _mm_packs_epi16(_mm256_castsi256_si128(clear), _mm256_extracti128_si256(clear, 1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_blendv_epi8(PackedAvx2(_mm256_add_epi16(p, under)), old, keep));
}

// The interior of a turned blit's row four pixels at a time from x while four fit before `to`;
// returns the first pixel left, with u and v moved on to it. Inside, the coordinates are
// non-negative and below the bitmap's size in 32-bit lanes, so the four taps' offsets
// (v >> 16) × bw + (u >> 16) come from one multiply-add of their whole parts (bw and bh below 2^15).
__attribute__((target("avx2"))) int LandRowAvx2(std::uint32_t* dst, const std::uint32_t* texels, int bw, int x, int to,
                                                std::int64_t& u, std::int64_t& v, std::int64_t du, std::int64_t dv,
                                                std::uint32_t scale) {
  if (x + 4 > to) return x;
  auto low = [](std::int64_t c) { return static_cast<int>(static_cast<std::uint32_t>(c)); };
  __m256i coords = _mm256_set_epi32(low(v + 3 * dv), low(v + 2 * dv), low(u + 3 * du), low(u + 2 * du), low(v + dv), low(v),
                                    low(u + du), low(u));
  const __m256i fourSteps = _mm256_set_epi32(low(4 * dv), low(4 * dv), low(4 * du), low(4 * du), low(4 * dv), low(4 * dv),
                                             low(4 * du), low(4 * du));
  // u's and v's whole parts side by side (the first pixel of each half, then the second), then
  // u + v × bw in their 32-bit lanes.
  const __m256i wholes = _mm256_setr_epi8(2, 3, 10, 11, 6, 7, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, 2, 3, 10, 11, 6, 7, 14, 15, -1, -1,
                                          -1, -1, -1, -1, -1, -1);
  const __m256i rowStep = _mm256_set1_epi32(bw << 16 | 1);
  auto taps = [](const std::uint32_t* first, const std::uint32_t* second) {
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first))),
                                         reinterpret_cast<const double*>(second)));
  };
  alignas(32) std::int32_t at[8];
  int steps = 0;
  for (; x + 4 <= to; x += 4, ++steps, coords = _mm256_add_epi32(coords, fourSteps)) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_madd_epi16(_mm256_shuffle_epi8(coords, wholes), rowStep));
    const std::uint32_t *a = texels + at[0], *b = texels + at[1], *c = texels + at[4], *d = texels + at[5];
    const __m256i upper = _mm256_inserti128_si256(_mm256_castsi128_si256(taps(a, b)), taps(c, d), 1);
    const __m256i lower = _mm256_inserti128_si256(_mm256_castsi128_si256(taps(a + bw, b + bw)), taps(c + bw, d + bw), 1);
    LandQuadAvx2(dst + x, upper, lower, coords, scale);
  }
  u += 4 * du * steps;
  v += 4 * dv * steps;
  return x;
}

// OverRow's and BlendRow's loops eight pixels at a time: the same lanes as their four-pixel steps
// in each 128-bit half, so the pixels are identical. Each returns the first pixel left.
__attribute__((target("avx2"))) int OverRowAvx2(std::uint32_t* row, int x, int to, std::uint32_t src) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i inverse = _mm256_set1_epi16(static_cast<short>(256 - (src >> 24)));
  const __m256i colour = _mm256_set1_epi32(static_cast<int>(src & 0x00FFFFFFu));
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(OPAQUE));
  for (; x + 8 <= to; x += 8) {
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
    const __m256i low = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inverse), 8);
    const __m256i high = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inverse), 8);
    const __m256i blended = _mm256_add_epi8(_mm256_packus_epi16(low, high), colour);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), _mm256_or_si256(blended, opaque));
  }
  return x;
}

// Source lanes scaled by scale / 256 (256: as they are) over destination lanes.
__attribute__((target("avx2"))) inline __m256i BlendLanesAvx2(__m256i s, __m256i d, std::uint32_t scale) {
  if (scale != 256) s = _mm256_srli_epi16(_mm256_mullo_epi16(s, _mm256_set1_epi16(static_cast<short>(scale))), 8);
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  return _mm256_add_epi16(s, _mm256_srli_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(256), a)), 8));
}

__attribute__((target("avx2"))) int BlendRowAvx2(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t scale) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(OPAQUE));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i low = BlendLanesAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), scale);
    const __m256i high = BlendLanesAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), scale);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(_mm256_packus_epi16(low, high), opaque));
  }
  return i;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

#if defined(__SSE2__)
// Over(shades[cover[k]], dst[k]) for four pixels, in 16-bit lanes with Over's arithmetic (as
// BlendRow); a pixel of no coverage keeps what was there.
inline void CoverageOverSse2(std::uint32_t* dst, const std::uint8_t* cover, const std::uint32_t* shades) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  const __m128i s = _mm_set_epi32(static_cast<int>(shades[cover[3]]), static_cast<int>(shades[cover[2]]),
                                  static_cast<int>(shades[cover[1]]), static_cast<int>(shades[cover[0]]));
  const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
  auto over = [&](__m128i src, __m128i d) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_add_epi16(src, _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), 8));
  };
  const __m128i low = over(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(old, zero));
  const __m128i high = over(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(old, zero));
  const __m128i landed = _mm_or_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(static_cast<int>(OPAQUE)));
  std::uint32_t four;
  std::memcpy(&four, cover, sizeof four);
  const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(four));
  const __m128i keep = _mm_cmpeq_epi32(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero), zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, landed)));
}
#endif

// Premultiplied source pixels, each scaled by scale / 256 (256: as they are), over the row.
void BlendRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t scale) {
  int i = 0;
#if defined(SIXTHS_HAS_AVX2_PATH)
  if (HasAvx2()) i = BlendRowAvx2(dst, src, count, scale);
#endif
#if defined(__SSE2__)
  // Two pixels per 64-bit half in 16-bit lanes; the same arithmetic as Scale and Over, so the
  // pixels are identical to the scalar loop's.
  const __m128i zero = _mm_setzero_si128();
  const __m128i factor = _mm_set1_epi16(static_cast<short>(scale));
  const __m128i full = _mm_set1_epi16(256);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(OPAQUE));
  auto blend = [&](__m128i s, __m128i d) {
    if (scale != 256) s = _mm_srli_epi16(_mm_mullo_epi16(s, factor), 8);
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_add_epi16(s, _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), 8));
  };
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i low = blend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i high = blend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(low, high), opaque));
  }
#endif
  for (; i < count; ++i) dst[i] = Over(scale == 256 ? src[i] : Scale(src[i], scale), dst[i]);
}

inline std::uint32_t Premultiplied(Rgba c) {
  const std::uint32_t a = c.a;
  return a << 24 | (c.r * a / 255) << 16 | (c.g * a / 255) << 8 | (c.b * a / 255);
}

// Every pixel of [from, to) set to one opaque value.
void FillOpaque(std::uint32_t* row, int from, int to, std::uint32_t value) {
  // wchar_t is 32 bits here, and the C library's wmemset is vectorised.
  static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
  wchar_t fill;
  std::memcpy(&fill, &value, sizeof fill);
  std::wmemset(reinterpret_cast<wchar_t*>(row + from), fill, static_cast<std::size_t>(to - from));
}

// One premultiplied colour over every pixel of [from, to).
void OverRow(std::uint32_t* row, int from, int to, std::uint32_t src) {
  int x = from;
#if defined(SIXTHS_HAS_AVX2_PATH)
  if (HasAvx2()) x = OverRowAvx2(row, x, to, src);
#endif
#if defined(__SSE2__)
  // Four pixels at a time in 16-bit lanes; the same arithmetic as Over, so the pixels are identical.
  const __m128i zero = _mm_setzero_si128();
  const __m128i inverse = _mm_set1_epi16(static_cast<short>(256 - (src >> 24)));
  const __m128i colour = _mm_set1_epi32(static_cast<int>(src & 0x00FFFFFFu));
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(OPAQUE));
  for (; x + 4 <= to; x += 4) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inverse), 8);
    const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inverse), 8);
    // The alpha lane is overwritten by the opaque mask, so its product does not matter.
    const __m128i blended = _mm_add_epi8(_mm_packus_epi16(low, high), colour);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_or_si128(blended, opaque));
  }
#endif
  for (; x < to; ++x) row[x] = Over(src, row[x]);
}

// The colour of row y of a vertical gradient over `covered`.
inline Rgba GradientRowColour(const PixelBox& covered, int y, Rgba top, Rgba bottom) {
  const float span = static_cast<float>(std::max(covered.bottom - covered.top - 1, 1));
  return top.Lerp(bottom, static_cast<float>(y - covered.top) / span);
}

}  // namespace

PixelBox PixelBox::Intersect(const PixelBox& o) const {
  return PixelBox{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
}

PixelBox PixelBox::Covering(const PixelRect& r) {
  return PixelBox{static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                  static_cast<int>(std::lround(r.x + r.width)), static_cast<int>(std::lround(r.y + r.height))};
}

void SoftwareCanvas::SetTarget(std::uint32_t* pixels, int width, int height, int pitchPixels) {
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  pitch_ = pitchPixels;
  ClearClip();
}

void SoftwareCanvas::SetClip(const PixelBox& clip) { clip_ = clip.Intersect(PixelBox{0, 0, width_, height_}); }

void SoftwareCanvas::ClearClip() { clip_ = PixelBox{0, 0, width_, height_}; }

void SoftwareCanvas::FillRow(std::uint32_t* row, int from, int to, Rgba color) {
  if (color.a == 255) {
    FillOpaque(row, from, to, OPAQUE | static_cast<std::uint32_t>(color.r) << 16 | static_cast<std::uint32_t>(color.g) << 8 | color.b);
    return;
  }
  OverRow(row, from, to, Premultiplied(color));
}

void SoftwareCanvas::FillRect(const PixelRect& rect, Rgba color) {
  if (pixels_ == nullptr || color.a == 0) return;
  const PixelBox box = PixelBox::Covering(rect).Intersect(clip_);
  // A rectangle beside the clip has rows but no columns in it.
  if (box.IsEmpty()) return;
  for (int y = box.top; y < box.bottom; ++y) FillRow(pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_, box.left, box.right, color);
}

void SoftwareCanvas::FillGradient(const PixelRect& rect, Rgba top, Rgba bottom) {
  if (pixels_ == nullptr) return;
  const PixelBox covered = PixelBox::Covering(rect);
  const PixelBox box = covered.Intersect(clip_);
  if (box.IsEmpty()) return;
  for (int y = box.top; y < box.bottom; ++y) {
    FillRow(pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_, box.left, box.right, GradientRowColour(covered, y, top, bottom));
  }
}

void SoftwareCanvas::FillGradientVeiled(const PixelRect& rect, Rgba top, Rgba bottom, const Rgba* veils, int count) {
  if (pixels_ == nullptr) return;
  const PixelBox covered = PixelBox::Covering(rect);
  const PixelBox box = covered.Intersect(clip_);
  if (box.IsEmpty()) return;
  for (int y = box.top; y < box.bottom; ++y) {
    const Rgba c = GradientRowColour(covered, y, top, bottom);
    std::uint32_t value = OPAQUE | static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
    for (int i = 0; i < count; ++i) {
      // What FillRow does to each pixel of the row.
      if (veils[i].a == 255) value = OPAQUE | (Premultiplied(veils[i]) & 0x00FFFFFFu);
      else if (veils[i].a != 0) value = Over(Premultiplied(veils[i]), value);
    }
    FillOpaque(pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_, box.left, box.right, value);
  }
}

void SoftwareCanvas::FillVeils(const Rgba* veils, int count) {
  if (pixels_ == nullptr || clip_.IsEmpty()) return;
  for (int y = clip_.top; y < clip_.bottom; ++y) {
    std::uint32_t* row = pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_;
    // A row stays in the first-level cache from one colour to the next.
    for (int i = 0; i < count; ++i) {
      if (veils[i].a != 0) FillRow(row, clip_.left, clip_.right, veils[i]);
    }
  }
}

void SoftwareCanvas::Blit(const SpanBitmap& bitmap, int x, int y, std::uint8_t alpha) {
  if (pixels_ == nullptr || alpha == 0 || bitmap.IsEmpty()) return;
  const int firstRow = std::max(0, clip_.top - y);
  const int lastRow = std::min(bitmap.Height(), clip_.bottom - y);
  const std::uint32_t scale = static_cast<std::uint32_t>(alpha) + 1;
  for (int row = firstRow; row < lastRow; ++row) {
    std::uint32_t* dst = pixels_ + static_cast<std::ptrdiff_t>(y + row) * pitch_;
    for (const SpanBitmap::Run* run = bitmap.RunsBegin(row); run != bitmap.RunsEnd(row); ++run) {
      const int from = std::max(x + static_cast<int>(run->x), clip_.left);
      const int to = std::min(x + static_cast<int>(run->x + run->length), clip_.right);
      if (from >= to) continue;
      if (run->fill) {
        // One opaque colour: what Over of each of its pixels would give.
        if (alpha == 255) {
          FillOpaque(dst, from, to, run->offset);
        } else {
          OverRow(dst, from, to, Scale(run->offset, scale));
        }
        continue;
      }
      const std::uint32_t* s = bitmap.Pixels() + run->offset + (from - x - static_cast<int>(run->x));
      if (run->opaque && alpha == 255) {
        std::memcpy(dst + from, s, static_cast<std::size_t>(to - from) * 4);
      } else {
        BlendRow(dst + from, s, to - from, alpha == 255 ? 256u : scale);
      }
    }
  }
}

void SoftwareCanvas::BlitCoverage(const CoverageBitmap& bitmap, int x, int y, std::uint8_t alpha) {
  if (pixels_ == nullptr || alpha == 0 || bitmap.IsEmpty()) return;
  const int firstRow = std::max(0, clip_.top - y);
  const int lastRow = std::min(bitmap.Height(), clip_.bottom - y);
  const int from = std::max(x, clip_.left);
  const int to = std::min(x + bitmap.Width(), clip_.right);
  if (firstRow >= lastRow || from >= to) return;
  const Rgba c = bitmap.Colour();
  // Key 0 is never a colour's: its top byte is the opacity, which is not 0 here.
  const std::uint32_t key = static_cast<std::uint32_t>(alpha) << 24 | static_cast<std::uint32_t>(c.r) << 16 |
                            static_cast<std::uint32_t>(c.g) << 8 | c.b;
  if (key != shadesKey_) {
    // The premultiplied pixel of each coverage as a tinted bitmap stores it, scaled as Blit scales it.
    const std::uint32_t scale = static_cast<std::uint32_t>(alpha) + 1;
    for (std::uint32_t a = 0; a < 256; ++a) {
      const std::uint32_t p = Premultiplied(Rgba{c.r, c.g, c.b, static_cast<std::uint8_t>(a)});
      shades_[a] = alpha == 255 ? p : Scale(p, scale);
    }
    shadesKey_ = key;
  }
  const std::uint32_t* const shades = shades_.data();
  const std::uint32_t solid = shades[255];
  const int count = to - from;
  for (int row = firstRow; row < lastRow; ++row) {
    std::uint32_t* dst = pixels_ + static_cast<std::ptrdiff_t>(y + row) * pitch_ + from;
    const std::uint8_t* cover = bitmap.Row(row) + (from - x);
    int i = 0;
    // Eight pixels at a time: most of a text's box is empty, much of the rest fully covered.
    for (; i + 8 <= count; i += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, cover + i, sizeof eight);
      if (eight == 0) continue;
      if (eight == ~std::uint64_t{0} && alpha == 255) {
        std::fill_n(dst + i, 8, solid);
        continue;
      }
#if defined(__SSE2__)
      CoverageOverSse2(dst + i, cover + i, shades);
      CoverageOverSse2(dst + i + 4, cover + i + 4, shades);
#else
      for (int k = i; k < i + 8; ++k) {
        if (cover[k] != 0) dst[k] = Over(shades[cover[k]], dst[k]);
      }
#endif
    }
    for (; i < count; ++i) {
      if (cover[i] != 0) dst[i] = Over(shades[cover[i]], dst[i]);
    }
  }
}

void SoftwareCanvas::BlitScaled(const SpanBitmap& bitmap, const PixelRect& destination, std::uint8_t alpha) {
  if (pixels_ == nullptr || alpha == 0 || bitmap.IsEmpty() || destination.width <= 0 || destination.height <= 0) return;
  const PixelBox box = PixelBox::Covering(destination).Intersect(clip_);
  const float sx = static_cast<float>(bitmap.Width()) / destination.width;
  const float sy = static_cast<float>(bitmap.Height()) / destination.height;
  const std::uint32_t scale = static_cast<std::uint32_t>(alpha) + 1;
  for (int y = box.top; y < box.bottom; ++y) {
    const int row = std::clamp(static_cast<int>((static_cast<float>(y) + 0.5f - destination.y) * sy), 0, bitmap.Height() - 1);
    const std::uint32_t* src = bitmap.Row(row);
    std::uint32_t* dst = pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_;
    for (int x = box.left; x < box.right; ++x) {
      const int col = std::clamp(static_cast<int>((static_cast<float>(x) + 0.5f - destination.x) * sx), 0, bitmap.Width() - 1);
      const std::uint32_t p = alpha == 255 ? src[col] : Scale(src[col], scale);
      if ((p >> 24) != 0) dst[x] = Over(p, dst[x]);
    }
  }
}

PixelBox SoftwareCanvas::RotatedBounds(const SpanBitmap& bitmap, PixelPoint pivot, PixelPoint centre, float degrees,
                                       float zoom) {
  const float radians = degrees * std::numbers::pi_v<float> / 180.f;
  // Screen y points down, so a counter-clockwise turn on screen is clockwise in these coordinates.
  const float c = std::cos(radians), s = std::sin(radians);
  const float w = static_cast<float>(bitmap.Width()), h = static_cast<float>(bitmap.Height());
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const PixelPoint corner : {PixelPoint{0, 0}, PixelPoint{w, 0}, PixelPoint{0, h}, PixelPoint{w, h}}) {
    const float dx = (corner.x - pivot.x) * zoom, dy = (corner.y - pivot.y) * zoom;
    const float x = centre.x + dx * c + dy * s;
    const float y = centre.y - dx * s + dy * c;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  return PixelBox{static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)), static_cast<int>(std::ceil(maxX)),
                  static_cast<int>(std::ceil(maxY))};
}

void SoftwareCanvas::BlitRotated(const SpanBitmap& bitmap, PixelPoint pivot, PixelPoint centre, float degrees,
                                 std::uint8_t alpha, float zoom) {
  if (pixels_ == nullptr || alpha == 0 || bitmap.IsEmpty() || !(zoom > 0.0f)) return;
  const PixelBox box = RotatedBounds(bitmap, pivot, centre, degrees, zoom).Intersect(clip_);
  if (box.IsEmpty()) return;
  const double radians = static_cast<double>(degrees) * std::numbers::pi / 180.0;
  // The frame-to-bitmap steps shrink as the bitmap is drawn larger (exactly the unscaled ones at 1).
  const double c = std::cos(radians) / static_cast<double>(zoom), s = std::sin(radians) / static_cast<double>(zoom);
  // Bitmap coordinates in 16.16 fixed point: along a frame row they grow by (du, dv) per pixel, and
  // u(x) = rowU + x × du exactly, so a pixel's sample never depends on where the clip starts.
  const std::int64_t du = std::llround(c * ONE_FIXED), dv = std::llround(s * ONE_FIXED);
  const int bw = bitmap.Width(), bh = bitmap.Height();
  const std::uint32_t scale = static_cast<std::uint32_t>(alpha) + 1;
  const std::uint32_t* texels = bitmap.Texels();
  auto texel = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
    return (x < 0 || y < 0 || x >= bw || y >= bh) ? 0u : texels[y * bw + x];
  };
  // The bilinear sample p lands on dst: written as it is when all four taps were opaque.
  auto land = [&](std::uint32_t& dst, std::uint32_t p, bool opaqueTaps) {
    if (alpha == 255 && opaqueTaps) {
      dst = p | OPAQUE;
      return;
    }
    if (alpha != 255) p = Scale(p, scale);
    if ((p >> 24) != 0) dst = Over(p, dst);
  };
  auto put = [&](std::uint32_t& dst, std::uint32_t p00, std::uint32_t p01, std::uint32_t p10, std::uint32_t p11,
                 std::int64_t u, std::int64_t v) {
    if (((p00 | p01 | p10 | p11) >> 24) == 0) return;
    const auto fx = static_cast<std::uint32_t>((u >> 8) & 0xFF), fy = static_cast<std::uint32_t>((v >> 8) & 0xFF);
    land(dst, Lerp(Lerp(p00, p01, fx), Lerp(p10, p11, fx), fy), ((p00 & p01 & p10 & p11) >> 24) == 0xFF);
  };
  // reachFrom[r] and reachTo[r]: the columns [from, to) where bitmap rows r - 1 and r (those that
  // exist) have a visible texel, from the runs; empty as [INT_MAX, INT_MIN).
  // The tables depend on the bitmap alone; the emblem's six sixths (and a blit replayed box by box)
  // turn one bitmap again and again.
  const std::size_t tableSize = 4 * static_cast<std::size_t>(bh + 1);
  Reach* reach = nullptr;
  for (Reach& r : reaches_) {
    if (r.serial == bitmap.Serial() && r.table.size() == tableSize) reach = &r;
  }
  const bool known = reach != nullptr;
  if (!known) {
    reach = &*std::min_element(reaches_.begin(), reaches_.end(), [](const Reach& a, const Reach& b) { return a.used < b.used; });
    reach->table.assign(tableSize, 0);
    reach->serial = bitmap.Serial();
  }
  reach->used = ++reachUses_;
  int* const reachFrom = reach->table.data();
  int* const reachTo = reachFrom + bh + 1;
  for (int r = 0; r <= bh && !known; ++r) {
    int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
    for (int row = std::max(r - 1, 0); row <= std::min(r, bh - 1); ++row) {
      if (bitmap.RunsBegin(row) == bitmap.RunsEnd(row)) continue;
      const SpanBitmap::Run& last = *(bitmap.RunsEnd(row) - 1);
      lo = std::min(lo, static_cast<int>(bitmap.RunsBegin(row)->x));
      hi = std::max(hi, static_cast<int>(last.x + last.length));
    }
    reachFrom[r] = lo;
    reachTo[r] = hi;
  }
  // The same over the rows r - BLOCK / 2 .. r + BLOCK / 2. A step moves the taps by at most a texel
  // each way, so the taps of BLOCK neighbouring frame pixels lie in the rows within BLOCK / 2 of the
  // middle pixel's: when all their columns lie outside what those rows hold, none is visible.
  constexpr int BLOCK = 16;
  int* const nearFrom = reachFrom + 2 * (bh + 1);
  int* const nearTo = reachFrom + 3 * (bh + 1);
  for (int r = 0; r <= bh && !known; ++r) {
    int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
    for (int near = std::max(r - BLOCK / 2, 0); near <= std::min(r + BLOCK / 2, bh); ++near) {
      lo = std::min(lo, reachFrom[near]);
      hi = std::max(hi, reachTo[near]);
    }
    nearFrom[r] = lo;
    nearTo[r] = hi;
  }
  const bool byBlocks = std::abs(du) <= ONE_FIXED && std::abs(dv) <= ONE_FIXED;
  // Whether any of the 2 × 2 taps of frame pixel x may be visible (x inside the row's [from, to)).
  auto reaches = [&](std::int64_t rowU, std::int64_t rowV, int x) {
    const std::int64_t u = rowU + x * du, v = rowV + x * dv;
    const auto x0 = static_cast<int>(u >> 16);
    const auto r = static_cast<std::size_t>((v >> 16) + 1);
    return reachFrom[r] <= x0 + 1 && x0 < reachTo[r];
  };
  // The same for any of the BLOCK pixels from x (all inside the row's [from, to)); each block is
  // tested on its own, so the tests of a row's end overlap rather than wait for one another.
  auto blockReaches = [&](std::int64_t rowU, std::int64_t rowV, int x) {
    const auto first = static_cast<int>((rowU + x * du) >> 16), last = static_cast<int>((rowU + (x + BLOCK - 1) * du) >> 16);
    const auto r = static_cast<std::size_t>(((rowV + (x + BLOCK / 2) * dv) >> 16) + 1);
    return std::max(first, last) + 1 >= nearFrom[r] && std::min(first, last) < nearTo[r];
  };
  for (int y = box.top; y < box.bottom; ++y) {
    // The frame pixel's centre taken back into the bitmap, less half a texel for the bilinear taps.
    const double dy = static_cast<double>(y) + 0.5 - static_cast<double>(centre.y);
    const double dx0 = 0.5 - static_cast<double>(centre.x);
    const std::int64_t rowU = std::llround((static_cast<double>(pivot.x) + dx0 * c - dy * s - 0.5) * ONE_FIXED);
    const std::int64_t rowV = std::llround((static_cast<double>(pivot.y) + dx0 * s + dy * c - 0.5) * ONE_FIXED);
    // Where any of the four taps lands on the bitmap, and where all four do (no bounds checks).
    int from = box.left, to = box.right;
    KeepWhereInside(rowU, du, -ONE_FIXED, bw * ONE_FIXED, from, to);
    KeepWhereInside(rowV, dv, -ONE_FIXED, bh * ONE_FIXED, from, to);
    // The ends of the row where every tap falls on nothing land nothing; cut them off before any
    // texel is read (a turned sixth leaves much of its bitmap's box empty).
    if (byBlocks) {
      while (to - from >= BLOCK && !blockReaches(rowU, rowV, from)) from += BLOCK;
      while (to - from >= BLOCK && !blockReaches(rowU, rowV, to - BLOCK)) to -= BLOCK;
    }
    while (from < to && !reaches(rowU, rowV, from)) ++from;
    while (to > from && !reaches(rowU, rowV, to - 1)) --to;
    if (from >= to) continue;
    int innerFrom = from, innerTo = to;
    KeepWhereInside(rowU, du, 0, (bw - 1) * ONE_FIXED, innerFrom, innerTo);
    KeepWhereInside(rowV, dv, 0, (bh - 1) * ONE_FIXED, innerFrom, innerTo);
    if (innerFrom >= innerTo) innerFrom = innerTo = to;
    std::uint32_t* dst = pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_;
    auto edge = [&](int x) {
      const std::int64_t u = rowU + x * du, v = rowV + x * dv;
      const std::int64_t x0 = u >> 16, y0 = v >> 16;
      put(dst[x], texel(x0, y0), texel(x0 + 1, y0), texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), u, v);
    };
    for (int x = from; x < innerFrom; ++x) edge(x);
    std::int64_t u = rowU + innerFrom * du, v = rowV + innerFrom * dv;
    int x = innerFrom;
#if defined(__SSE2__)
    const std::uint32_t pairScale = alpha == 255 ? 256u : scale;
    // Only the low bits matter for the fractions, so 32-bit lanes that wrap are exact.
    auto low = [](std::int64_t c) { return static_cast<int>(static_cast<std::uint32_t>(c)); };
#if defined(SIXTHS_HAS_AVX2_PATH)
    if (HasAvx2() && bw < (1 << 15) && bh < (1 << 15)) x = LandRowAvx2(dst, texels, bw, x, innerTo, u, v, du, dv, pairScale);
#endif
    __m128i coords = _mm_set_epi32(low(v + dv), low(v), low(u + du), low(u));
    const __m128i twoSteps = _mm_set_epi32(low(2 * dv), low(2 * dv), low(2 * du), low(2 * du));
    for (; x + 2 <= innerTo; x += 2, u += 2 * du, v += 2 * dv, coords = _mm_add_epi32(coords, twoSteps)) {
      const std::int64_t u1 = u + du, v1 = v + dv;
      LandPairSse2(dst + x, texels + (v >> 16) * bw + (u >> 16), texels + (v1 >> 16) * bw + (u1 >> 16), bw, coords, pairScale);
    }
#endif
    for (; x < innerTo; ++x, u += du, v += dv) {
      const std::uint32_t* top = texels + (v >> 16) * bw + (u >> 16);
#if defined(__SSE2__)
      const std::uint32_t p00 = top[0], p01 = top[1], p10 = top[bw], p11 = top[bw + 1];
      if (((p00 | p01 | p10 | p11) >> 24) == 0) continue;
      const auto fx = static_cast<std::uint32_t>((u >> 8) & 0xFF), fy = static_cast<std::uint32_t>((v >> 8) & 0xFF);
      const __m128i sample = BilinearLanesSse2(top, bw, fx, fy);
      // Blended in the same registers: the fades draw the spinning emblem translucent every frame.
      if (alpha == 255 && ((p00 & p01 & p10 & p11) >> 24) == 0xFF) dst[x] = PackedSse2(sample) | OPAQUE;
      else LandSse2(dst[x], sample, alpha == 255 ? 256u : scale);
#else
      put(dst[x], top[0], top[1], top[bw], top[bw + 1], u, v);
#endif
    }
    for (int x = innerTo; x < to; ++x) edge(x);
  }
}

}  // namespace sixths
