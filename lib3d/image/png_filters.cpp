// Row filters of PNG. Undoing them is the hot part of reading an image after the DEFLATE
// decoder: 3- and 4-byte pixels go through SSE2, one pixel per step, with the left pixel
// kept in a register; other sizes through loops specialised per pixel size.
// Every loop reads a byte of src before it writes a dst byte that may cover it.
#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib3d/image/png_filters.h"

namespace {

inline uint8_t Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

void UnfilterUp(const uint8_t* src, uint8_t* dst, const uint8_t* prior, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_add_epi8(x, b));
  }
#endif
  for (; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] + prior[i]);
}

template <int B>
void UnfilterScalar(int type, const uint8_t* src, uint8_t* dst, const uint8_t* prior, size_t n) {
  switch (type) {
    case 0:
      if (dst != src) std::memmove(dst, src, n);
      return;
    case 1:
      for (size_t i = 0; i < B && i < n; ++i) dst[i] = src[i];
      for (size_t i = B; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] + dst[i - B]);
      return;
    case 2:
      return UnfilterUp(src, dst, prior, n);
    case 3:
      for (size_t i = 0; i < B && i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] + (prior[i] >> 1));
      for (size_t i = B; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] + ((dst[i - B] + prior[i]) >> 1));
      return;
    default:
      for (size_t i = 0; i < B && i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] + prior[i]);
      for (size_t i = B; i < n; ++i) {
        dst[i] = static_cast<uint8_t>(src[i] + Paeth(dst[i - B], prior[i], prior[i - B]));
      }
      return;
  }
}

#if defined(__SSE2__)

// Moves of W bytes through general registers; a 3-byte memcpy through a stack word would
// stall on store forwarding at every pixel.
template <int W>
inline __m128i Load(const uint8_t* p) {
  uint32_t v;
  if (W == 4) {
    std::memcpy(&v, p, 4);
  } else {
    v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
  }
  return _mm_cvtsi32_si128(static_cast<int>(v));
}

template <int W>
inline void Store(uint8_t* p, __m128i pixel) {
  const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(pixel));
  if (W == 4) {
    std::memcpy(p, &v, 4);
  } else {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
  }
}

// Calls step(i, width) for the pixels of a row. 3-byte pixels move 4 bytes at a time except
// the last: the spare byte written lands on the next pixel's place in dst, which that pixel
// then rewrites, or on a src byte already read.
template <int B, class Step>
inline void ForEachPixel(size_t n, Step step) {
  size_t i = 0;
  if (B == 3) {
    for (; i + B < n; i += B) step(i, std::integral_constant<int, 4>());
  }
  for (; i < n; i += B) step(i, std::integral_constant<int, B>());
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

inline __m128i Abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

template <int B>
void UnfilterPixels(int type, const uint8_t* src, uint8_t* dst, const uint8_t* prior, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a = zero;  // the unfiltered pixel to the left
  switch (type) {
    case 0:
    case 2:
      return UnfilterScalar<B>(type, src, dst, prior, n);
    case 1:
      return ForEachPixel<B>(n, [&](size_t i, auto width) {
        constexpr int W = decltype(width)::value;
        a = _mm_add_epi8(a, Load<W>(src + i));
        Store<W>(dst + i, a);
      });
    case 3: {
      const __m128i ones = _mm_set1_epi8(1);
      return ForEachPixel<B>(n, [&](size_t i, auto width) {
        constexpr int W = decltype(width)::value;
        const __m128i b = Load<W>(prior + i);
        // (a + b) >> 1: the rounded-up average less the carry of the odd sums.
        const __m128i average = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), ones));
        a = _mm_add_epi8(Load<W>(src + i), average);
        Store<W>(dst + i, a);
      });
    }
    default: {
      // Paeth in 16-bit lanes: pa = |b - c|, pb = |a - c|, pc = |a + b - 2c|; ties go to a,
      // then b.
      __m128i c = zero;
      return ForEachPixel<B>(n, [&](size_t i, auto width) {
        constexpr int W = decltype(width)::value;
        const __m128i b = _mm_unpacklo_epi8(Load<W>(prior + i), zero);
        const __m128i x = _mm_unpacklo_epi8(Load<W>(src + i), zero);
        const __m128i towardsB = _mm_sub_epi16(b, c);
        const __m128i towardsA = _mm_sub_epi16(a, c);
        const __m128i pa = Abs16(towardsB);
        const __m128i pb = Abs16(towardsA);
        const __m128i pc = Abs16(_mm_add_epi16(towardsB, towardsA));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        const __m128i nearest =
            Select(_mm_cmpeq_epi16(smallest, pa), a, Select(_mm_cmpeq_epi16(smallest, pb), b, c));
        // Lanes hold bytes with zero high halves: a byte add wraps each sample mod 256.
        a = _mm_add_epi8(nearest, x);
        Store<W>(dst + i, _mm_packus_epi16(a, a));
        c = b;
      });
    }
  }
}

#endif

}  // namespace

void UnfilterRow(int type, const uint8_t* src, uint8_t* dst, const uint8_t* prior, size_t rowBytes,
                 int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 1:
      return UnfilterScalar<1>(type, src, dst, prior, rowBytes);
#if defined(__SSE2__)
    case 3:
      return UnfilterPixels<3>(type, src, dst, prior, rowBytes);
    default:
      return UnfilterPixels<4>(type, src, dst, prior, rowBytes);
#else
    case 3:
      return UnfilterScalar<3>(type, src, dst, prior, rowBytes);
    default:
      return UnfilterScalar<4>(type, src, dst, prior, rowBytes);
#endif
  }
}

void FilterRow(int type, const uint8_t* row, const uint8_t* prior, size_t rowBytes, int bytesPerPixel,
               uint8_t* out) {
  const size_t b = static_cast<size_t>(bytesPerPixel);
  for (size_t i = 0; i < rowBytes; ++i) {
    const int left = i >= b ? row[i - b] : 0;
    const int up = prior[i];
    const int upLeft = i >= b ? prior[i - b] : 0;
    int predicted = 0;
    switch (type) {
      case 1:
        predicted = left;
        break;
      case 2:
        predicted = up;
        break;
      case 3:
        predicted = (left + up) >> 1;
        break;
      case 4:
        predicted = Paeth(left, up, upLeft);
        break;
      default:
        break;
    }
    out[i] = static_cast<uint8_t>(row[i] - predicted);
  }
}
