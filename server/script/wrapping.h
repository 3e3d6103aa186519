// Int arithmetic of the rules language: it wraps like the machine's, without undefined
// behaviour (INT_MIN / -1 gives INT_MIN, INT_MIN % -1 gives 0).
#pragma once

#include <cstdint>

namespace wrapping {
inline int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t Mul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t Neg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
inline int32_t Quotient(int32_t a, int32_t d) { return d == -1 ? Neg(a) : a / d; }
inline int32_t Remainder(int32_t a, int32_t d) { return d == -1 ? 0 : a % d; }

// Division by a divisor d known in advance (2 or more) without a division instruction: with
// inverse = DivisorInverse(d) (2^64 / d rounded up), the same quotient and remainder as a / d
// and a % d for every a: the 128-bit product |a| * inverse holds the quotient in its high word,
// and in its low word the fraction that times d gives the remainder (exact for 32-bit numbers).
inline uint64_t DivisorInverse(uint32_t d) { return UINT64_MAX / d + 1; }
inline uint32_t Magnitude(int32_t a) {
  return a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
}
inline int32_t QuotientByInverse(int32_t a, uint64_t inverse) {
  const uint32_t q = static_cast<uint32_t>((static_cast<unsigned __int128>(inverse) * Magnitude(a)) >> 64);
  return a < 0 ? -static_cast<int32_t>(q) : static_cast<int32_t>(q);
}
inline int32_t RemainderByInverse(int32_t a, uint64_t inverse, uint32_t d) {
  const uint64_t fraction = inverse * Magnitude(a);
  const uint32_t r = static_cast<uint32_t>((static_cast<unsigned __int128>(fraction) * d) >> 64);
  return a < 0 ? -static_cast<int32_t>(r) : static_cast<int32_t>(r);
}
}  // namespace wrapping
