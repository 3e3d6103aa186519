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
}  // namespace wrapping
