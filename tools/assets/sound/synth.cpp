// Filter coefficients and envelopes.
#include "tools/assets/sound/synth.h"

#include <cmath>

namespace assets {

namespace {

Biquad Normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
  return Biquad(b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0);
}

}  // namespace

Biquad Biquad::LowPass(double rate, double cutoff, double q) {
  const double w = kTwoPi * cutoff / rate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
  return Normalised((1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
}

Biquad Biquad::HighPass(double rate, double cutoff, double q) {
  const double w = kTwoPi * cutoff / rate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
  return Normalised((1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
}

Biquad Biquad::BandPass(double rate, double centre, double q) {
  const double w = kTwoPi * centre / rate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
  return Normalised(alpha, 0, -alpha, 1 + alpha, -2 * cw, 1 - alpha);
}

double AttackDecay(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

}  // namespace assets
