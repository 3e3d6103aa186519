// Row filters of PNG. The unfilter loops are the hot part of reading an image: each is
// specialised for its pixel size so the compiler keeps the left pixel in registers.
#include <cstdlib>
#include <cstring>

#include "lib3d/image/png_filters.h"

namespace {

inline uint8_t Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

template <int B>
void UnfilterSub(uint8_t* row, size_t n) {
  for (size_t i = B; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - B]);
}

void UnfilterUp(uint8_t* row, const uint8_t* prior, size_t n) {
  for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
}

template <int B>
void UnfilterAverage(uint8_t* row, const uint8_t* prior, size_t n) {
  for (size_t i = 0; i < B && i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + (prior[i] >> 1));
  for (size_t i = B; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + ((row[i - B] + prior[i]) >> 1));
}

template <int B>
void UnfilterPaeth(uint8_t* row, const uint8_t* prior, size_t n) {
  for (size_t i = 0; i < B && i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
  for (size_t i = B; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + Paeth(row[i - B], prior[i], prior[i - B]));
}

template <int B>
void Unfilter(int type, uint8_t* row, const uint8_t* prior, size_t n) {
  switch (type) {
    case 0:
      return;
    case 1:
      return UnfilterSub<B>(row, n);
    case 2:
      return UnfilterUp(row, prior, n);
    case 3:
      return UnfilterAverage<B>(row, prior, n);
    default:
      return UnfilterPaeth<B>(row, prior, n);
  }
}

}  // namespace

void UnfilterRow(int type, uint8_t* row, const uint8_t* prior, size_t rowBytes, int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 1:
      return Unfilter<1>(type, row, prior, rowBytes);
    case 3:
      return Unfilter<3>(type, row, prior, rowBytes);
    default:
      return Unfilter<4>(type, row, prior, rowBytes);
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
