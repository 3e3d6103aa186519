// Small building blocks of sound synthesis: a seeded noise source, biquad filters, envelopes.
// Everything is computed from fixed seeds, so a sound comes out the same on every build.
#pragma once

#include <cstdint>

namespace assets {

constexpr double kTwoPi = 6.28318530717958647692;

// A 32-bit xorshift generator: the same numbers on every machine.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  double Uniform() { return (Next() >> 8) * (1.0 / 16777216.0); }  // 0..1
  double White() { return 2 * Uniform() - 1; }                      // -1..1

 private:
  uint32_t state_;
};

// A second-order filter (the audio cookbook's forms), direct form I.
class Biquad {
 public:
  static Biquad LowPass(double rate, double cutoff, double q = 0.7071);
  static Biquad HighPass(double rate, double cutoff, double q = 0.7071);
  static Biquad BandPass(double rate, double centre, double q);

  Biquad(double b0, double b1, double b2, double a1, double a2) : b0_(b0), b1_(b1), b2_(b2), a1_(a1), a2_(a2) {}

  // Takes another filter's coefficients and keeps this one's state: a glide without clicks.
  void TakeTuning(const Biquad& o) {
    b0_ = o.b0_;
    b1_ = o.b1_;
    b2_ = o.b2_;
    a1_ = o.a1_;
    a2_ = o.a2_;
  }

  double Run(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_, b1_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Attack–decay envelope: rises linearly over `attack` seconds, then decays exponentially
// with time constant `decay`.
double AttackDecay(double t, double attack, double decay);

}  // namespace assets
