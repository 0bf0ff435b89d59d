#include "engine/render/SoftBlit.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {

bool SoftTarget(const SDL_Surface* target) {
  // A window's surface is often XRGB: the same bytes, its fourth channel unused.
  return target && (target->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                    target->format->format == SDL_PIXELFORMAT_RGB888 || SoftRedFirst(target));
}

bool SoftRedFirst(const SDL_Surface* target) {
  return target &&
         (target->format->format == SDL_PIXELFORMAT_ABGR8888 || target->format->format == SDL_PIXELFORMAT_BGR888);
}

Uint32 SoftPictureFormat(const SDL_Surface* target) {
  return SoftRedFirst(target) ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888;
}

namespace {
// x / 255 for x in 0 .. 255 * 255, rounded.
inline uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Bilinear weights are 7-bit (0 .. 128 along each axis), so the four corner weights add up to
// 1 << 14 and a weighted texel fits a signed 16 x 16-bit product.
constexpr int kWeightBits = 7;
constexpr uint32_t kWeightOne = 1u << kWeightBits;
constexpr int kSumShift = 2 * kWeightBits;

// What every pixel of one quad shares.
struct Kernel {
  const uint32_t* texels = nullptr;
  size_t pitch = 0;
  int sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
  // Channel multipliers (blue, green, red, alpha), the colour ones premultiplied by the alpha.
  uint32_t tint[4] = {255, 255, 255, 255};
  bool tinted = false;
};

// One output pixel from the four texels around the sample point (fx, fy in 16.16 texels),
// blended over d; solid: the four texels are known opaque and the tint leaves them so.
// The plain and the vector forms do the same integer arithmetic and give the same result.
template <bool Clamp>
inline void Corners(const Kernel& k, int32_t fx, int32_t fy, uint32_t& p00, uint32_t& p10, uint32_t& p01,
                    uint32_t& p11) {
  int ix = fx >> 16, iy = fy >> 16;
  int x0 = ix, x1 = ix + 1, yA = iy, yB = iy + 1;
  if constexpr (Clamp) {
    x0 = std::clamp(x0, k.sx0, k.sx1), x1 = std::clamp(x1, k.sx0, k.sx1);
    yA = std::clamp(yA, k.sy0, k.sy1), yB = std::clamp(yB, k.sy0, k.sy1);
  }
  const uint32_t* rowA = k.texels + static_cast<size_t>(yA) * k.pitch;
  const uint32_t* rowB = k.texels + static_cast<size_t>(yB) * k.pitch;
  p00 = rowA[x0], p10 = rowA[x1], p01 = rowB[x0], p11 = rowB[x1];
}

// The plain form keeps a pixel's blue and red, and its green and alpha, in the two 32-bit lanes of
// a 64-bit word each (channel 0 and 2 of ARGB, 1 and 3): every step then works on two channels
// at once, a weighted texel, a tint or a blend in one multiplication, with no lane reaching into
// the other (a weighted sum is below 1 << 22, a product of two channels below 1 << 16).
constexpr uint64_t kLanes = 0x000000ff000000ffull;
constexpr uint64_t Lanes(uint32_t v) { return uint64_t(v) | (uint64_t(v) << 32); }
inline uint64_t BlueRed(uint32_t p) { return (uint64_t(p) | (uint64_t(p) << 16)) & kLanes; }
inline uint64_t GreenAlpha(uint32_t p) { return ((uint64_t(p) >> 8) | (uint64_t(p) << 8)) & kLanes; }
inline uint32_t FromLanes(uint64_t br, uint64_t ga) { return uint32_t(br | (br >> 16) | (ga << 8) | (ga >> 8)); }
// Div255 in both lanes (each up to 255 * 255).
inline uint64_t Div255Lanes(uint64_t x) {
  const uint64_t h = x + Lanes(128);
  return ((h + (h >> 8)) >> 8) & kLanes;
}
// min(255, x) in both lanes (each up to 510).
inline uint64_t Saturate255Lanes(uint64_t x) {
  const uint64_t over = (x >> 8) & Lanes(1);
  return (x | (over * 255)) & kLanes;
}

// The plain tint, then the blend over d, of a pixel's channels in lanes.
[[gnu::always_inline]] inline uint32_t FinishPlain(const Kernel& k, uint64_t br, uint64_t ga, uint32_t d, bool solid) {
  if (k.tinted) {
    if (k.tint[0] == k.tint[3] && k.tint[1] == k.tint[3] && k.tint[2] == k.tint[3]) {  // faded, not coloured
      br = Div255Lanes(br * k.tint[3]), ga = Div255Lanes(ga * k.tint[3]);
    } else {
      br = Div255Lanes((br & 255) * k.tint[0] | ((br >> 32) * k.tint[2]) << 32);
      ga = Div255Lanes((ga & 255) * k.tint[1] | ((ga >> 32) * k.tint[3]) << 32);
    }
  }
  const auto alpha = static_cast<uint32_t>(ga >> 32);
  if (!solid && alpha != 255) {
    const uint32_t inv = 255 - alpha;
    br = Saturate255Lanes(br + Div255Lanes(BlueRed(d) * inv));
    ga = Saturate255Lanes(ga + Div255Lanes(GreenAlpha(d) * inv));
  }
  return FromLanes(br, ga);
}

// A texel's four channels in the four 16-bit lanes of a 64-bit word.
inline uint64_t Spread(uint32_t p) {
  uint64_t x = uint64_t(p);
  x = (x | (x << 16)) & 0x0000ffff0000ffffull;
  return (x | (x << 8)) & 0x00ff00ff00ff00ffull;
}

[[gnu::always_inline]] inline uint32_t MixPlain(const Kernel& k, uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11,
                                                uint32_t wx, uint32_t wy, uint32_t d, bool solid) {
  // The weighted sum (1 - wy) ((1 - wx) p00 + wx p10) + wy ((1 - wx) p01 + wx p11), exactly the
  // sum of each texel by its corner's weight: first across, four channels at once (each below
  // 1 << 15), then down, two at once.
  const uint64_t top = Spread(p00) * (kWeightOne - wx) + Spread(p10) * wx;
  const uint64_t bottom = Spread(p01) * (kWeightOne - wx) + Spread(p11) * wx;
  constexpr uint64_t kHalves = 0x0000ffff0000ffffull, kRound = Lanes(1u << (kSumShift - 1));
  const uint64_t br = (top & kHalves) * (kWeightOne - wy) + (bottom & kHalves) * wy + kRound;
  const uint64_t ga = ((top >> 16) & kHalves) * (kWeightOne - wy) + ((bottom >> 16) & kHalves) * wy + kRound;
  return FinishPlain(k, (br >> kSumShift) & kLanes, (ga >> kSumShift) & kLanes, d, solid);
}

// One premultiplied texel laid over d: what MixPlain gives a sample on a texel centre.
[[gnu::always_inline]] inline uint32_t LayPlain(const Kernel& k, uint32_t p, uint32_t d, bool solid) {
  if (!k.tinted && (solid || p >> 24 == 255)) return p;
  return FinishPlain(k, BlueRed(p), GreenAlpha(p), d, solid);
}

#if defined(__SSE2__)
// x / 255 rounded, in each 16-bit lane (x up to 255 * 255).
inline __m128i Div255x8(__m128i x) {
  const __m128i h = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(h, _mm_srli_epi16(h, 8)), 8);
}

[[gnu::always_inline]] inline uint32_t MixVector(const Kernel& k, const __m128i& tint, uint32_t p00, uint32_t p10,
                                                 uint32_t p01, uint32_t p11, uint32_t wx, uint32_t wy, uint32_t d,
                                                 bool solid) {
  const __m128i zero = _mm_setzero_si128();
  // Texel pairs interleaved channel by channel, widened to 16 bits: b00 b10 g00 g10 ...
  const __m128i top =
      _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p00)), _mm_cvtsi32_si128(int(p10))), zero);
  const __m128i bottom =
      _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p01)), _mm_cvtsi32_si128(int(p11))), zero);
  const uint32_t w00 = (kWeightOne - wx) * (kWeightOne - wy), w10 = wx * (kWeightOne - wy),
                 w01 = (kWeightOne - wx) * wy, w11 = wx * wy;
  __m128i sum = _mm_add_epi32(_mm_madd_epi16(top, _mm_set1_epi32(int(w00 | (w10 << 16)))),
                              _mm_madd_epi16(bottom, _mm_set1_epi32(int(w01 | (w11 << 16)))));
  sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (kSumShift - 1))), kSumShift);
  __m128i c = _mm_packs_epi32(sum, zero);  // b g r a in the low four 16-bit lanes
  if (k.tinted) c = Div255x8(_mm_mullo_epi16(c, tint));
  const auto alpha = static_cast<uint32_t>(_mm_extract_epi16(c, 3));
  if (!solid && alpha != 255) {
    const __m128i under = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(d)), zero);
    c = _mm_add_epi16(c, Div255x8(_mm_mullo_epi16(under, _mm_set1_epi16(static_cast<short>(255 - alpha)))));
  }
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(c, c)));
}

// The weighted sum of the four texels around (fx, fy), as MixVector makes it, where both columns
// and both rows lie inside the region (no clamping): each row's pair in one load. b g r a in four
// 32-bit lanes.
[[gnu::always_inline]] inline __m128i SumVector(const Kernel& k, int32_t fx, int32_t fy) {
  const __m128i zero = _mm_setzero_si128();
  const uint32_t* rowA = k.texels + static_cast<size_t>(fy >> 16) * k.pitch + (fx >> 16);
  __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowA));
  __m128i bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rowA + k.pitch));
  top = _mm_unpacklo_epi8(_mm_unpacklo_epi8(top, _mm_srli_si128(top, 4)), zero);
  bottom = _mm_unpacklo_epi8(_mm_unpacklo_epi8(bottom, _mm_srli_si128(bottom, 4)), zero);
  const uint32_t wx = static_cast<uint32_t>(fx >> (16 - kWeightBits)) & (kWeightOne - 1),
                 wy = static_cast<uint32_t>(fy >> (16 - kWeightBits)) & (kWeightOne - 1);
  const __m128i across = _mm_set1_epi32(static_cast<int>((kWeightOne - wx) | (wx << 16)));
  const __m128i sum =
      _mm_add_epi32(_mm_madd_epi16(top, _mm_mullo_epi16(across, _mm_set1_epi16(short(kWeightOne - wy)))),
                    _mm_madd_epi16(bottom, _mm_mullo_epi16(across, _mm_set1_epi16(short(wy)))));
  return _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (kSumShift - 1))), kSumShift);
}

// Two neighbouring output pixels at once, with no branch: dst[0] from (fx, fy) and dst[1] from
// (fx + dfx, fy + dfy), the same pixels MixVector gives (a clear sample leaves d as it is, an
// opaque one adds nothing of it).
[[gnu::always_inline]] inline void SampleVectorPair(const Kernel& k, const __m128i& tint8, int32_t fx, int32_t fy,
                                                    int32_t dfx, int32_t dfy, uint32_t* dst, bool solid) {
  const __m128i zero = _mm_setzero_si128();
  __m128i c = _mm_packs_epi32(SumVector(k, fx, fy), SumVector(k, fx + dfx, fy + dfy));  // two pixels' b g r a
  if (k.tinted) c = Div255x8(_mm_mullo_epi16(c, tint8));
  if (!solid) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xff), 0xff);
    const __m128i under = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst)), zero);
    c = _mm_add_epi16(c, Div255x8(_mm_mullo_epi16(under, _mm_sub_epi16(_mm_set1_epi16(255), alpha))));
  }
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(c, c));
}

// Premultiplied texels laid one to one over d, two at a time: what MixVector gives a sample
// on a texel centre (clear texels leave d as it is).
[[gnu::always_inline]] inline void LayVectorPair(const Kernel& k, const __m128i& tint8, const uint32_t* texels,
                                                 uint32_t* dst) {
  const __m128i zero = _mm_setzero_si128();
  __m128i c = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels)), zero);
  if (k.tinted) c = Div255x8(_mm_mullo_epi16(c, tint8));
  const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xff), 0xff);
  const __m128i under = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst)), zero);
  c = _mm_add_epi16(c, Div255x8(_mm_mullo_epi16(under, _mm_sub_epi16(_mm_set1_epi16(255), alpha))));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(c, c));
}

#if defined(__x86_64__)
#define VELMORA_SOFTBLIT_AVX2 1
// Whether the processor runs AVX2 (asked once).
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// x / 255 rounded, in each 16-bit lane (x up to 255 * 255).
[[gnu::target("avx2")]] inline __m256i Div255x16(__m256i x) {
  const __m256i h = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(h, _mm256_srli_epi16(h, 8)), 8);
}

// Two pixels' weighted sums, rounded, b g r a (32 bits each) a pixel per 128 bits: up and down hold
// their upper and lower rows' texel pairs (16-bit, channel by channel), weights every pixel's
// (w00, w10) pair and then every pixel's (w01, w11); pick names the two pixels' pairs in it.
[[gnu::target("avx2")]] inline __m256i PairSumsAvx2(__m256i up, __m256i down, __m256i weights, __m256i pick) {
  const __m256i wUp = _mm256_permutevar8x32_epi32(weights, pick);
  const __m256i wDown = _mm256_permutevar8x32_epi32(weights, _mm256_add_epi32(pick, _mm256_set1_epi32(4)));
  const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(up, wUp), _mm256_madd_epi16(down, wDown));
  return _mm256_srli_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(1 << (kSumShift - 1))), kSumShift);
}

// The pairs of texels at four offsets into a row (two 32-bit texels each), in offset order.
[[gnu::target("avx2")]] inline __m256i TexelPairsAvx2(const uint32_t* row, const int32_t* offsets) {
  auto pair = [row, offsets](int i) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offsets[i])); };
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(pair(0), pair(1))),
                                 _mm_unpacklo_epi64(pair(2), pair(3)), 1);
}

// Four neighbouring output pixels at once, with no branch: dst[i] from (fx + i dfx, fy + i dfy),
// the same pixels SampleVectorPair gives.
[[gnu::target("avx2")]] inline void SampleVectorQuad(const Kernel& k, int32_t fx, int32_t fy, int32_t dfx, int32_t dfy,
                                                     uint32_t* dst, bool solid) {
  // The four sample points, their texels' offsets and their weights, a pixel a lane.
  const __m128i step = _mm_setr_epi32(0, 1, 2, 3);
  const __m128i sx = _mm_add_epi32(_mm_set1_epi32(fx), _mm_mullo_epi32(step, _mm_set1_epi32(dfx)));
  const __m128i sy = _mm_add_epi32(_mm_set1_epi32(fy), _mm_mullo_epi32(step, _mm_set1_epi32(dfy)));
  const __m128i at =
      _mm_add_epi32(_mm_mullo_epi32(_mm_srai_epi32(sy, 16), _mm_set1_epi32(int(k.pitch))), _mm_srai_epi32(sx, 16));
  const __m128i weightMask = _mm_set1_epi32(int(kWeightOne - 1)), one = _mm_set1_epi32(int(kWeightOne));
  const __m128i wx = _mm_and_si128(_mm_srai_epi32(sx, 16 - kWeightBits), weightMask);
  const __m128i wy = _mm_and_si128(_mm_srai_epi32(sy, 16 - kWeightBits), weightMask);
  const __m128i ux = _mm_sub_epi32(one, wx), uy = _mm_sub_epi32(one, wy);
  // Each pixel's (w00, w10) and (w01, w11) as 16-bit pairs.
  const __m128i top = _mm_or_si128(_mm_mullo_epi32(ux, uy), _mm_slli_epi32(_mm_mullo_epi32(wx, uy), 16));
  const __m128i bottom = _mm_or_si128(_mm_mullo_epi32(ux, wy), _mm_slli_epi32(_mm_mullo_epi32(wx, wy), 16));
  const __m256i weights = _mm256_inserti128_si256(_mm256_castsi128_si256(top), bottom, 1);
  // Each pixel's pair of texels in the upper row and in the lower, then interleaved channel by
  // channel (b0 b1 g0 g1 r0 r1 a0 a1) and widened: pixels 0 and 2, 1 and 3 side by side.
  // Loaded one pixel at a time: gathers wait longer on some processors.
  alignas(16) int32_t offsets[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(offsets), at);
  const __m256i order = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7,
                                         8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i upper = _mm256_shuffle_epi8(TexelPairsAvx2(k.texels, offsets), order);
  const __m256i lower = _mm256_shuffle_epi8(TexelPairsAvx2(k.texels + k.pitch, offsets), order);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i sums02 = PairSumsAvx2(_mm256_unpacklo_epi8(upper, zero), _mm256_unpacklo_epi8(lower, zero), weights,
                                      _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2));
  const __m256i sums13 = PairSumsAvx2(_mm256_unpackhi_epi8(upper, zero), _mm256_unpackhi_epi8(lower, zero), weights,
                                      _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3));
  // 16-bit b g r a of the pixels 0, 1 (low 128 bits), 2, 3 (high).
  __m256i c = _mm256_packs_epi32(sums02, sums13);
  if (k.tinted) {
    const __m256i tint = _mm256_setr_epi16(short(k.tint[0]), short(k.tint[1]), short(k.tint[2]), short(k.tint[3]),
                                           short(k.tint[0]), short(k.tint[1]), short(k.tint[2]), short(k.tint[3]),
                                           short(k.tint[0]), short(k.tint[1]), short(k.tint[2]), short(k.tint[3]),
                                           short(k.tint[0]), short(k.tint[1]), short(k.tint[2]), short(k.tint[3]));
    c = Div255x16(_mm256_mullo_epi16(c, tint));
  }
  if (!solid) {
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, 0xff), 0xff);
    const __m256i under = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst)));
    c = _mm256_add_epi16(c, Div255x16(_mm256_mullo_epi16(under, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha))));
  }
  const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(c, c), 0x08);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(bytes));
}
#endif
#endif

// Output pixels to a stretch that is tested at once for clear or solid texels.
constexpr int kStretch = 8;
constexpr int kLongStretch = 32;
// A band's rows are drawn a column of this many pixels at a time, so that the texels they read
// stay in the nearest cache from one row to the next.
constexpr int kColumn = 64;

// One quad being drawn.
struct Blit {
  const SoftPicture* pic = nullptr;
  Kernel k;
  bool opaqueTint = false;
#if defined(__SSE2__)
  __m128i tint{}, tint8{};  // the tint for one pixel, and for two
#endif
  int32_t dfx = 0, dfy = 0;  // sample step per output pixel, 16.16 texels

  template <bool Vector>
  [[gnu::always_inline]] uint32_t Mix(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t wx, uint32_t wy,
                                      uint32_t d, bool solid) const {
#if defined(__SSE2__)
    if constexpr (Vector) return MixVector(k, tint, p00, p10, p01, p11, wx, wy, d, solid);
#endif
    return MixPlain(k, p00, p10, p01, p11, wx, wy, d, solid);
  }

  // Output pixels from .. to of a row whose pixel `from` samples at fx, fy.
  // Whether the samples of n pixels from (fx, fy) on, with their neighbours, reach only clear texels.
  [[nodiscard]] bool Clear(int32_t fx, int32_t fy, int n) const {
    const int32_t fxEnd = fx + (n - 1) * dfx, fyEnd = fy + (n - 1) * dfy;
    const int tx0 = std::clamp(std::min(fx, fxEnd) >> 16, k.sx0, k.sx1),
              tx1 = std::clamp((std::max(fx, fxEnd) >> 16) + 1, k.sx0, k.sx1);
    const int ty0 = std::clamp(std::min(fy, fyEnd) >> 16, k.sy0, k.sy1),
              ty1 = std::clamp((std::max(fy, fyEnd) >> 16) + 1, k.sy0, k.sy1);
    return !pic->MayHaveInk(tx0, ty0, tx1, ty1);
  }

  template <bool Vector, bool Avx2 = false>
  void Span(uint32_t* dst, int from, int to, int32_t fx, int32_t fy) const {
    for (int px = from; px <= to;) {
      // Clear ground is passed over a long stretch at a time.
      if (to - px + 1 >= kLongStretch && Clear(fx, fy, kLongStretch)) {
        px += kLongStretch, fx += kLongStretch * dfx, fy += kLongStretch * dfy;
        continue;
      }
      const int n = std::min(kStretch, to - px + 1);
      // The texels this stretch's samples and their neighbours reach.
      const int32_t fxEnd = fx + (n - 1) * dfx, fyEnd = fy + (n - 1) * dfy;
      const int tx0 = std::min(fx, fxEnd) >> 16, tx1 = (std::max(fx, fxEnd) >> 16) + 1;
      const int ty0 = std::min(fy, fyEnd) >> 16, ty1 = (std::max(fy, fyEnd) >> 16) + 1;
      const int cx0 = std::clamp(tx0, k.sx0, k.sx1), cx1 = std::clamp(tx1, k.sx0, k.sx1);
      const int cy0 = std::clamp(ty0, k.sy0, k.sy1), cy1 = std::clamp(ty1, k.sy0, k.sy1);
      if (!pic->MayHaveInk(cx0, cy0, cx1, cy1)) {
        px += n, fx += n * dfx, fy += n * dfy;
        continue;
      }
      const bool solid = opaqueTint && pic->Opaque(cx0, cy0, cx1, cy1);
      uint32_t flat = 0;
      if (solid && pic->Flat(cx0, cy0, cx1, cy1, flat)) {  // every sample is that one colour
        if (k.tinted) flat = MixPlain(k, flat, flat, flat, flat, 0, 0, 0, true);
        std::fill(dst + px, dst + px + n, flat);
        px += n, fx += n * dfx, fy += n * dfy;
        continue;
      }
      const bool clamp = tx0 < k.sx0 || tx1 > k.sx1 || ty0 < k.sy0 || ty1 > k.sy1;
      int i = 0;
#if defined(VELMORA_SOFTBLIT_AVX2)
      if constexpr (Avx2)
        if (!clamp)
          for (; i + 3 < n; i += 4, px += 4, fx += 4 * dfx, fy += 4 * dfy)
            SampleVectorQuad(k, fx, fy, dfx, dfy, dst + px, solid);
#endif
#if defined(__SSE2__)
      if constexpr (Vector)
        if (!clamp)
          for (; i + 1 < n; i += 2, px += 2, fx += 2 * dfx, fy += 2 * dfy)
            SampleVectorPair(k, tint8, fx, fy, dfx, dfy, dst + px, solid);
#endif
      for (; i < n; ++i, ++px, fx += dfx, fy += dfy) {
        uint32_t p00, p10, p01, p11;
        if (clamp)
          Corners<true>(k, fx, fy, p00, p10, p01, p11);
        else
          Corners<false>(k, fx, fy, p00, p10, p01, p11);
        if ((p00 | p10 | p01 | p11) == 0) continue;  // all four clear
        const uint32_t wx = static_cast<uint32_t>(fx >> (16 - kWeightBits)) & (kWeightOne - 1),
                       wy = static_cast<uint32_t>(fy >> (16 - kWeightBits)) & (kWeightOne - 1);
        dst[px] = Mix<Vector>(p00, p10, p01, p11, wx, wy, solid ? 0 : dst[px], solid);
      }
    }
  }

#if defined(VELMORA_SOFTBLIT_AVX2)
  // Span with AVX2, four pixels at a time, everything it calls inlined into it.
  [[gnu::target("avx2"), gnu::flatten]] void SpanAvx2(uint32_t* dst, int from, int to, int32_t fx, int32_t fy) const {
    Span<true, true>(dst, from, to, fx, fy);
  }
#endif

  // Output pixels from .. to of a row that shows texel row ty one to one, texel x = px + dx.
  template <bool Vector>
  void ExactSpan(uint32_t* dst, int from, int to, int ty, int dx) const {
    const uint32_t* row = k.texels + size_t(ty) * k.pitch + dx;                // indexed by output x
    if (!k.tinted && opaqueTint && pic->Opaque(from + dx, ty, to + dx, ty)) {  // a solid row: one copy
      std::copy(row + from, row + to + 1, dst + from);
      return;
    }
    for (int px = from; px <= to;) {
      const int n = std::min(kStretch, to - px + 1);
      const int tx = px + dx;
      if (!pic->MayHaveInk(tx, ty, tx + n - 1, ty)) {
        px += n;
        continue;
      }
      const bool solid = opaqueTint && pic->Opaque(tx, ty, tx + n - 1, ty);
      if (solid && !k.tinted) {
        std::copy(row + px, row + px + n, dst + px);
        px += n;
        continue;
      }
      int i = 0;
#if defined(__SSE2__)
      if constexpr (Vector)
        for (; i + 1 < n; i += 2, px += 2) LayVectorPair(k, tint8, row + px, dst + px);
#endif
      for (; i < n; ++i, ++px) {
        const uint32_t p = row[px];
        if (p != 0) dst[px] = LayPlain(k, p, solid ? 0 : dst[px], solid);
      }
    }
  }
};

}  // namespace

uint64_t SoftPicture::NextSerial() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

SoftPicture::SoftPicture(const uint32_t* argb, int width, int height, int pitch)
    : w_(std::max(0, width)), h_(std::max(0, height)) {
  if (!argb || w_ == 0 || h_ == 0) {
    w_ = h_ = 0;
    return;
  }
  texels_.resize(size_t(w_) * size_t(h_));
  Build(argb, pitch, texels_.data());
}

SoftPicture::SoftPicture(std::shared_ptr<SDL_Surface> argb) {
  if (!argb || (argb->format->format != SDL_PIXELFORMAT_ARGB8888 && argb->format->format != SDL_PIXELFORMAT_ABGR8888) ||
      argb->pitch != argb->w * 4 || argb->w <= 0 || argb->h <= 0)
    return;
  w_ = argb->w, h_ = argb->h;
  surface_ = std::move(argb);
  auto* texels = static_cast<uint32_t*>(surface_->pixels);
  Build(texels, w_, texels);
}

void SoftPicture::Build(const uint32_t* argb, int pitch, uint32_t* texels) {
  bw_ = (w_ + kBlock - 1) / kBlock, bh_ = (h_ + kBlock - 1) / kBlock;
  std::vector<uint8_t> inked(size_t(bw_) * size_t(bh_), 0), seeThrough(inked.size(), 0), varied(inked.size(), 0);
  flat_.assign(inked.size(), 0);
  for (int y = 0; y < h_; ++y) {
    const uint32_t* in = argb + size_t(y) * size_t(pitch);
    const size_t blockRow = size_t(y / kBlock) * size_t(bw_);
    for (int x = 0; x < w_; ++x) {
      const size_t b = blockRow + size_t(x / kBlock);
      if (x % kBlock == 0 && y % kBlock == 0) flat_[b] = in[x];
      if (in[x] != flat_[b] || in[x] >> 24 != 255) varied[b] = 1;
    }
  }
  for (int y = 0; y < h_; ++y) {
    const uint32_t* in = argb + size_t(y) * size_t(pitch);
    uint32_t* out = texels + size_t(y) * size_t(w_);  // each texel is read before it is written
    const size_t blockRow = size_t(y / kBlock) * size_t(bw_);
    for (int x = 0; x < w_; ++x) {
      const uint32_t p = in[x], a = p >> 24;
      const size_t b = blockRow + size_t(x / kBlock);
      if (a != 255) seeThrough[b] = 1;
      if (a == 0) {
        out[x] = 0;
        continue;
      }
      inked[b] = 1;
      out[x] = a == 255 ? p
                        : (a << 24) | (Div255(((p >> 16) & 255) * a) << 16) | (Div255(((p >> 8) & 255) * a) << 8) |
                              Div255((p & 255) * a);
    }
  }
  const size_t stride = size_t(bw_) + 1;
  inked_.assign(stride * (size_t(bh_) + 1), 0);
  seeThrough_.assign(inked_.size(), 0);
  varied_.assign(inked_.size(), 0);
  for (int by = 0; by < bh_; ++by)
    for (int bx = 0; bx < bw_; ++bx) {
      const size_t at = (size_t(by) + 1) * stride + size_t(bx) + 1, b = size_t(by) * size_t(bw_) + size_t(bx);
      inked_[at] = inked[b] + inked_[at - 1] + inked_[at - stride] - inked_[at - stride - 1];
      seeThrough_[at] = seeThrough[b] + seeThrough_[at - 1] + seeThrough_[at - stride] - seeThrough_[at - stride - 1];
      varied_[at] = varied[b] + varied_[at - 1] + varied_[at - stride] - varied_[at - stride - 1];
    }
}

namespace {
// The bands a thread draws: every parts-th from its part on, or the next one not yet taken.
struct Bands {
  int part = 0, parts = 1;
  SoftBandQueue* queue = nullptr;
  int taken = 0;
  // The next band at or after `first` (each once, in increasing order).
  int Next(int first) {
    if (queue) return first + queue->taken.fetch_add(1, std::memory_order_relaxed);
    return first + ((part - first) % parts + parts) % parts + parts * taken++;
  }
};

bool DrawQuad(SDL_Surface* target, const SDL_Rect& clip, const SoftQuad& q, Bands bands, SoftBlitPath path);
}  // namespace

bool BlitQuad(SDL_Surface* target, const SDL_Rect& clip, const SoftQuad& q, int part, int parts, SoftBlitPath path) {
  return DrawQuad(target, clip, q, Bands{part, std::max(1, parts)}, path);
}

bool BlitQuad(SDL_Surface* target, const SDL_Rect& clip, const SoftQuad& q, SoftBandQueue& queue, SoftBlitPath path) {
  return DrawQuad(target, clip, q, Bands{0, 1, &queue}, path);
}

namespace {
bool DrawQuad(SDL_Surface* target, const SDL_Rect& clip, const SoftQuad& q, Bands bands, SoftBlitPath path) {
  if (!SoftTarget(target) || !q.picture) return false;
  const SoftPicture& pic = *q.picture;
  SDL_Rect src = q.src;
  {
    SDL_Rect whole{0, 0, pic.width(), pic.height()};
    if (!SDL_IntersectRect(&src, &whole, &src)) return true;
  }
  const float det = q.u.x * q.v.y - q.u.y * q.v.x;
  if (std::abs(det) < 1e-6f || q.tint.a == 0) return true;
  // Output bounds of the parallelogram, clipped.
  Vector2 c[4] = {q.tl, q.tl + q.u, q.tl + q.v, q.tl + q.u + q.v};
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (auto& p : c)
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  SDL_Rect out{0, 0, target->w, target->h};
  SDL_Rect bounds;
  if (!SDL_IntersectRect(&out, &clip, &bounds)) return true;
  const int y0 = std::max(bounds.y, static_cast<int>(std::floor(minY)));
  const int y1 = std::min(bounds.y + bounds.h, static_cast<int>(std::ceil(maxY)));
  const int xl = std::max(bounds.x, static_cast<int>(std::floor(minX)));
  const int xr = std::min(bounds.x + bounds.w, static_cast<int>(std::ceil(maxX)));
  if (y0 >= y1 || xl >= xr) return true;

  // Quad coordinates (a along u, b along v, both 0 to 1) of an output point p:
  // a = ((p - tl) x v) / det, b = (u x (p - tl)) / det; linear in p.
  const float dax = q.v.y / det, day = -q.v.x / det;
  const float dbx = -q.u.y / det, dby = q.u.x / det;
  // Source texel coordinates: a runs from su0 to su1, b from sv0 to sv1.
  const float su0 = static_cast<float>(q.flipX ? src.x + src.w : src.x);
  const float su1 = static_cast<float>(q.flipX ? src.x : src.x + src.w);
  const float sv0 = static_cast<float>(q.flipY ? src.y + src.h : src.y);
  const float sv1 = static_cast<float>(q.flipY ? src.y : src.y + src.h);
  const float du = su1 - su0, dv = sv1 - sv0;

  Blit b;
  b.pic = &pic;
  Kernel& k = b.k;
  k.texels = pic.texels();
  k.pitch = size_t(pic.width());
  k.sx0 = src.x, k.sx1 = src.x + src.w - 1, k.sy0 = src.y, k.sy1 = src.y + src.h - 1;
  const uint32_t ta = q.tint.a;
  k.tint[0] = Div255(q.tint.b * ta), k.tint[1] = Div255(q.tint.g * ta), k.tint[2] = Div255(q.tint.r * ta);
  k.tint[3] = ta;
  if (SoftRedFirst(target)) std::swap(k.tint[0], k.tint[2]);  // channels in the target's order
  k.tinted = (q.tint.r & q.tint.g & q.tint.b & q.tint.a) != 255;
  b.opaqueTint = ta == 255;
  bool vector = false;
#if defined(__SSE2__)
  vector = path != SoftBlitPath::Plain;
  b.tint = _mm_setr_epi16(short(k.tint[0]), short(k.tint[1]), short(k.tint[2]), short(k.tint[3]), 0, 0, 0, 0);
  b.tint8 = _mm_unpacklo_epi64(b.tint, b.tint);
#else
  (void)path;
#endif
  b.dfx = static_cast<int32_t>(std::lround(dax * du * 65536.0f));
  b.dfy = static_cast<int32_t>(std::lround(dbx * dv * 65536.0f));
  auto* dstBase = static_cast<uint8_t*>(target->pixels);
  auto rowAt = [&](int py) {
    return reinterpret_cast<uint32_t*>(dstBase + static_cast<size_t>(py) * static_cast<size_t>(target->pitch));
  };
  // Upright, unmirrored, at its own size on whole pixels: each pixel is one texel.
  const int tlx = static_cast<int>(std::lround(q.tl.x)), tly = static_cast<int>(std::lround(q.tl.y));
  const bool exact = q.OneToOne() && SDL_RectEquals(&src, &q.src);

  // Where a row's pixels inside the quad start and end, and where its first one samples.
  struct Row {
    int first = 0, last = -1;
    int32_t fx = 0, fy = 0;
  };
  // A row's span and first sample are worked out from the quad's own left edge, whatever the
  // clip, and stepped from there in whole pixels: a part of the output drawn alone gets the same
  // pixels as the whole (the frame's changed parts are drawn again alone).
  const int ownLeft = static_cast<int>(std::floor(minX)), ownRight = static_cast<int>(std::ceil(maxX));
  auto rowSpan = [&](int py) {
    Row r;
    const float cy = static_cast<float>(py) + 0.5f - q.tl.y;
    const float ax = static_cast<float>(ownLeft) + 0.5f - q.tl.x;
    float a0 = ax * dax + cy * day, b0 = ax * dbx + cy * dby;  // at pixel ownLeft
    // The pixels of this row whose centres fall inside: 0 <= a0 + k dax <= 1, likewise b.
    float kLo = 0, kHi = static_cast<float>(ownRight - ownLeft);
    auto within = [&](float s0, float ds) {
      if (std::abs(ds) < 1e-12f) {
        if (s0 < 0 || s0 > 1) kHi = -1;
        return;
      }
      float k0 = (0 - s0) / ds, k1 = (1 - s0) / ds;
      if (k0 > k1) std::swap(k0, k1);
      kLo = std::max(kLo, k0), kHi = std::min(kHi, k1);
    };
    within(a0, dax);
    within(b0, dbx);
    if (kHi < kLo) return r;
    const int first = ownLeft + static_cast<int>(std::ceil(kLo - 1e-4f));
    r.last = std::min(xr - 1, ownLeft + static_cast<int>(std::floor(kHi + 1e-4f)));
    r.first = std::max(xl, first);
    if (r.first > r.last) return r;
    const float kf = static_cast<float>(first - ownLeft);
    const float a = a0 + kf * dax, bb = b0 + kf * dbx;
    // Sample positions in 16.16 fixed point, texel centres at .5, stepped to the clip's edge.
    r.fx = static_cast<int32_t>(std::lround((su0 + a * du - 0.5f) * 65536.0f)) + (r.first - first) * b.dfx;
    r.fy = static_cast<int32_t>(std::lround((sv0 + bb * dv - 0.5f) * 65536.0f)) + (r.first - first) * b.dfy;
    return r;
  };

#if defined(VELMORA_SOFTBLIT_AVX2)
  const bool avx2 = path == SoftBlitPath::Best && HasAvx2();
#endif
  auto draw = [&](auto vectorTag) {
    constexpr bool V = decltype(vectorTag)::value;
    // This part's bands of rows.
    const int firstBand = y0 / kSoftBlitBand;
    for (int band = bands.Next(firstBand); band * kSoftBlitBand < y1; band = bands.Next(firstBand)) {
      const int r0 = std::max(y0, band * kSoftBlitBand), r1 = std::min(y1, (band + 1) * kSoftBlitBand);
      if (exact) {
        const int from = std::max(xl, tlx), to = std::min(xr - 1, tlx + src.w - 1);
        if (from <= to)
          for (int py = r0; py < r1; ++py) b.ExactSpan<V>(rowAt(py), from, to, src.y + py - tly, src.x - tlx);
        continue;
      }
      Row rows[kSoftBlitBand];
      int lo = xr, hi = xl - 1;
      for (int py = r0; py < r1; ++py) {
        rows[py - r0] = rowSpan(py);
        if (rows[py - r0].first <= rows[py - r0].last)
          lo = std::min(lo, rows[py - r0].first), hi = std::max(hi, rows[py - r0].last);
      }
      for (int cx = lo; cx <= hi; cx += kColumn)
        for (int py = r0; py < r1; ++py) {
          const Row& r = rows[py - r0];
          const int from = std::max(r.first, cx), to = std::min(r.last, cx + kColumn - 1);
          if (from > to) continue;
          const int32_t skip = from - r.first;
#if defined(VELMORA_SOFTBLIT_AVX2)
          if (V && avx2) {
            b.SpanAvx2(rowAt(py), from, to, r.fx + skip * b.dfx, r.fy + skip * b.dfy);
            continue;
          }
#endif
          b.Span<V>(rowAt(py), from, to, r.fx + skip * b.dfx, r.fy + skip * b.dfy);
        }
    }
  };
  if (vector)
    draw(std::true_type{});
  else
    draw(std::false_type{});
  return true;
}
}  // namespace

bool FillTriangles(SDL_Surface* target, const SDL_Rect& clip, const SDL_Vertex* corners, size_t count, int part,
                   int parts, SoftBlitPath path) {
  if (!SoftTarget(target)) return false;
  parts = std::max(1, parts);
#if !defined(__SSE2__)
  (void)path;
#endif
  SDL_Rect out{0, 0, target->w, target->h}, bounds;
  if (!SDL_IntersectRect(&out, &clip, &bounds)) return true;
  const bool redFirst = SoftRedFirst(target);
  auto* dstBase = static_cast<uint8_t*>(target->pixels);
  for (size_t t = 0; t + 2 < count; t += 3) {
    const SDL_Vertex* v = corners + t;
    const float x0 = v[0].position.x, y0 = v[0].position.y, x1 = v[1].position.x, y1 = v[1].position.y,
                x2 = v[2].position.x, y2 = v[2].position.y;
    const float area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (!(std::abs(area) > 1e-6f)) continue;
    const float ownLeft = std::floor(std::min({x0, x1, x2})), ownRight = std::ceil(std::max({x0, x1, x2}));
    const int top = std::max(bounds.y, static_cast<int>(std::floor(std::min({y0, y1, y2}))));
    const int bottom = std::min(bounds.y + bounds.h, static_cast<int>(std::ceil(std::max({y0, y1, y2}))));
    // Edge i runs from corner i + 1 to corner i + 2; its function is the weight of corner i times the
    // area: e_i(x, y) = ka_i x + kb_i y + kc_i, positive inside.
    float ka[3], kb[3], kc[3];
    for (int i = 0; i < 3; ++i) {
      const SDL_FPoint& a = v[(i + 1) % 3].position;
      const SDL_FPoint& b = v[(i + 2) % 3].position;
      ka[i] = (a.y - b.y) / area, kb[i] = (b.x - a.x) / area, kc[i] = (a.x * b.y - b.x * a.y) / area;
    }
    // Each channel (in the target's order: blue, green, red, alpha, or red first) is linear across
    // the triangle: ca x + cb y + cc.
    float ca[4], cb[4], cc[4];
    for (int k = 0; k < 4; ++k) {
      auto channel = [k, redFirst](const SDL_Color& col) {
        return float(k == 0   ? (redFirst ? col.r : col.b)
                     : k == 1 ? col.g
                     : k == 2 ? (redFirst ? col.b : col.r)
                              : col.a);
      };
      ca[k] = cb[k] = cc[k] = 0;
      for (int i = 0; i < 3; ++i) {
        const float value = channel(v[i].color);
        ca[k] += ka[i] * value, cb[k] += kb[i] * value, cc[k] += kc[i] * value;
      }
    }
    // Where each edge crosses a row: x = xm y + xq (edges along the row bound nothing).
    float xm[3], xq[3];
    for (int i = 0; i < 3; ++i)
      if (ka[i] != 0) xm[i] = -kb[i] / ka[i], xq[i] = -kc[i] / ka[i];
    const int firstBand = top / kSoftBlitBand;
    for (int band = firstBand + ((part - firstBand) % parts + parts) % parts; band * kSoftBlitBand < bottom;
         band += parts)
      for (int py = std::max(top, band * kSoftBlitBand); py < std::min(bottom, (band + 1) * kSoftBlitBand); ++py) {
        const float cy = static_cast<float>(py) + 0.5f;
        // Pixel centres x + 0.5 in [lo, hi) have every weight at least 0 (from the triangle's own
        // bounds, whatever the clip).
        float lo = ownLeft, hi = ownRight;
        for (int i = 0; i < 3; ++i) {
          if (ka[i] > 0)
            lo = std::max(lo, xm[i] * cy + xq[i]);
          else if (ka[i] < 0)
            hi = std::min(hi, xm[i] * cy + xq[i]);
          else if (kb[i] * cy + kc[i] < 0)
            hi = lo;
        }
        if (!(lo < hi)) continue;
        const int own = static_cast<int>(std::ceil(lo - 0.5f));
        const int first = std::max(bounds.x, own);
        const int end = std::min(bounds.x + bounds.w, static_cast<int>(std::ceil(hi - 0.5f)));
        if (first >= end) continue;
        // Channels at the row's own first pixel's centre and their step per pixel, stepped to the
        // clip's edge as the whole row steps them: a part drawn alone gets the same colours.
        float c[4], dc[4];
        const float cx = static_cast<float>(own) + 0.5f;
        for (int k = 0; k < 4; ++k) c[k] = ca[k] * cx + cb[k] * cy + cc[k], dc[k] = ca[k];
        for (int px = own; px < first; ++px)
          for (int k = 0; k < 4; ++k) c[k] += dc[k];
        auto* dst = reinterpret_cast<uint32_t*>(dstBase + static_cast<size_t>(py) * static_cast<size_t>(target->pitch));
#if defined(__SSE2__)
        if (path != SoftBlitPath::Plain) {
          // The same arithmetic four channels at a time.
          const __m128i zero = _mm_setzero_si128();
          __m128 cv = _mm_loadu_ps(c);
          const __m128 dcv = _mm_loadu_ps(dc), half = _mm_set1_ps(0.5f);
          for (int px = first; px < end; ++px, cv = _mm_add_ps(cv, dcv)) {
            const __m128i si = _mm_cvttps_epi32(_mm_add_ps(cv, half));
            __m128i s16 = _mm_packs_epi32(si, zero);
            s16 = _mm_unpacklo_epi8(_mm_packus_epi16(s16, zero), zero);  // clamped to 0 .. 255
            const int sa = _mm_extract_epi16(s16, 3);
            if (sa == 0) continue;
            const __m128i alpha = _mm_setr_epi16(short(sa), short(sa), short(sa), 255, 0, 0, 0, 0);
            __m128i o = Div255x8(_mm_mullo_epi16(s16, alpha));
            const __m128i under = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(dst[px])), zero);
            o = _mm_add_epi16(o, Div255x8(_mm_mullo_epi16(under, _mm_set1_epi16(short(255 - sa)))));
            dst[px] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(o, o)));
          }
          continue;
        }
#endif
        for (int px = first; px < end; ++px) {
          uint32_t s[4];
          for (int k = 0; k < 4; ++k)
            s[k] = static_cast<uint32_t>(std::clamp(c[k] + 0.5f, 0.0f, 255.0f)), c[k] += dc[k];
          const uint32_t sa = s[3];
          if (sa == 0) continue;
          const uint32_t d = dst[px], inv = 255 - sa;
          uint32_t o = 0;
          for (int k = 0; k < 4; ++k) {
            const uint32_t src = k == 3 ? sa : Div255(s[k] * sa);
            o |= std::min<uint32_t>(255, src + Div255(((d >> (8 * k)) & 255) * inv)) << (8 * k);
          }
          dst[px] = o;
        }
      }
  }
  return true;
}

bool BlitCoverage(SDL_Surface* target, const SDL_Rect& clip, const SDL_Surface* texels, const SDL_Rect& src, int x,
                  int y, SDL_Color tint) {
  if (!SoftTarget(target) || !texels || texels->format->BytesPerPixel != 4) return false;
  // The texels' own bounds, then the clip and the target.
  SDL_Rect from{0, 0, texels->w, texels->h}, part;
  if (!SDL_IntersectRect(&from, &src, &part)) return true;
  SDL_Rect to{x + part.x - src.x, y + part.y - src.y, part.w, part.h}, out{0, 0, target->w, target->h}, area, drawn;
  if (!SDL_IntersectRect(&out, &clip, &area) || !SDL_IntersectRect(&to, &area, &drawn)) return true;
  const int sx = part.x + drawn.x - to.x, sy = part.y + drawn.y - to.y;
  const uint32_t alphaShift = texels->format->Ashift;
  // The tint in the target's order: blue, green, red (or red first), alpha from the top byte.
  const bool redFirst = SoftRedFirst(target);
  const uint32_t c0 = redFirst ? tint.r : tint.b, c1 = tint.g, c2 = redFirst ? tint.b : tint.r;
  // A frame without alpha (XRGB, XBGR) keeps its fourth byte zero, as SDL's copy leaves it.
  const bool alpha = target->format->Amask != 0;
  // White at full alpha is copied unmodulated, which SDL blends with its pixel-alpha blitter:
  // two channels at a time, each step divided by 256.
  const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
  for (int row = 0; row < drawn.h; ++row) {
    const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(texels->pixels) +
                                                       size_t(sy + row) * size_t(texels->pitch)) +
                     sx;
    auto* px = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                           size_t(drawn.y + row) * size_t(target->pitch)) +
               drawn.x;
    for (int i = 0; i < drawn.w; ++i) {
      const uint32_t cover = (in[i] >> alphaShift) & 0xff;
      if (cover == 0) continue;
      const uint32_t d = px[i];
      if (plain) {
        if (cover == 255) {
          px[i] = alpha ? 0xffffffffu : 0x00ffffffu;
          continue;
        }
        const uint32_t outer = ((d & 0xff00ff) + (((0xff00ff - (d & 0xff00ff)) * cover) >> 8)) & 0xff00ff;
        const uint32_t middle = ((d & 0xff00) + (((0xff00 - (d & 0xff00)) * cover) >> 8)) & 0xff00;
        const uint32_t top = alpha ? cover + (((d >> 24) * (cover ^ 0xff)) >> 8) : 0;
        px[i] = outer | middle | top << 24;
        continue;
      }
      // Else as SDL's blit with colour and alpha modulation: the modulated alpha, the colour
      // premultiplied by it, then the blend over what is there, each step's division truncated.
      const uint32_t a = cover * tint.a / 255, keep = 255 - a;
      uint32_t s0 = c0, s1 = c1, s2 = c2;
      if (a < 255) s0 = s0 * a / 255, s1 = s1 * a / 255, s2 = s2 * a / 255;
      const uint32_t d0 = s0 + keep * (d & 0xff) / 255, d1 = s1 + keep * ((d >> 8) & 0xff) / 255,
                     d2 = s2 + keep * ((d >> 16) & 0xff) / 255, d3 = alpha ? a + keep * (d >> 24) / 255 : 0;
      px[i] = d0 | d1 << 8 | d2 << 16 | d3 << 24;
    }
  }
  return true;
}

}  // namespace engine
