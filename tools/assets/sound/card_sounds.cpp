// Sound effects made of shaped noise.
#include "tools/assets/sound/card_sounds.h"

#include <algorithm>
#include <cmath>

#include "tools/assets/sound/synth.h"

namespace assets {

namespace {

constexpr int kRate = 22050;

Audio Blank(double seconds) {
  Audio a;
  a.rate = kRate;
  a.channels = 1;
  a.samples.assign(static_cast<size_t>(seconds * kRate), 0.0f);
  return a;
}

// Scales the clip so that its loudest sample reaches `peak`, and fades out its last
// milliseconds so that it ends on silence.
void Finish(Audio& a, double peak) {
  float top = 0;
  for (float s : a.samples) top = std::max(top, std::fabs(s));
  const double k = top > 0 ? peak / top : 0;
  const size_t n = a.samples.size(), fade = std::min<size_t>(n, kRate / 200);
  for (size_t i = 0; i < n; ++i) {
    double g = k;
    if (i + fade >= n) g *= static_cast<double>(n - i) / fade;
    a.samples[i] = static_cast<float>(a.samples[i] * g);
  }
}

// One noise burst added into the clip at `start` seconds, through a band-pass whose centre
// glides from f0 to f1 over the burst.
void AddSwish(Audio& a, Noise& noise, double start, double attack, double decay, double f0, double f1, double q,
              double gain) {
  const size_t first = static_cast<size_t>(start * kRate);
  const double length = attack + 6 * decay;
  const size_t count = static_cast<size_t>(length * kRate);
  Biquad hp = Biquad::HighPass(kRate, 300);
  Biquad bp = Biquad::BandPass(kRate, f0, q);
  for (size_t i = 0; i < count && first + i < a.samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The glide retunes the filter every 64 samples; its state carries on.
    if (i % 64 == 0) bp.TakeTuning(Biquad::BandPass(kRate, f0 + (f1 - f0) * std::min(1.0, t / length), q));
    const double s = bp.Run(hp.Run(noise.White())) * AttackDecay(t, attack, decay) * gain;
    a.samples[first + i] += static_cast<float>(s);
  }
}

}  // namespace

Audio PickSound(int variant) {
  static const struct {
    double length, attack, decay, f0, f1, gain;
  } kLooks[3] = {{0.16, 0.018, 0.030, 2200, 4200, 1.0}, {0.18, 0.025, 0.034, 1800, 3600, 1.0},
                 {0.14, 0.012, 0.026, 2600, 5000, 1.0}};
  const auto& look = kLooks[(variant - 1 + 3) % 3];
  Audio a = Blank(look.length);
  Noise noise(0x5a17u + variant * 7919u);
  AddSwish(a, noise, 0, look.attack, look.decay, look.f0, look.f1, 0.9, look.gain);
  // A faint first touch of the fingers on the card.
  AddSwish(a, noise, 0, 0.002, 0.004, 5000, 5000, 1.5, 0.5);
  Finish(a, 0.55);
  return a;
}

Audio DropSound(int variant) {
  static const struct {
    double body, snap, thump;
  } kLooks[3] = {{520, 3400, 130}, {440, 2900, 115}, {600, 3900, 145}};
  const auto& look = kLooks[(variant - 1 + 3) % 3];
  Audio a = Blank(0.16);
  Noise noise(0x0d20u + variant * 104729u);
  AddSwish(a, noise, 0, 0.001, 0.008, look.snap, look.snap * 0.7, 0.8, 1.0);   // the slap
  AddSwish(a, noise, 0, 0.002, 0.022, look.body, look.body * 0.8, 1.2, 1.6);   // the card's body
  for (size_t i = 0; i < a.samples.size(); ++i) {                               // the table's thump
    const double t = static_cast<double>(i) / kRate;
    a.samples[i] += static_cast<float>(0.35 * std::sin(kTwoPi * look.thump * t) * AttackDecay(t, 0.002, 0.018));
  }
  Finish(a, 0.6);
  return a;
}

Audio ShuffleSound() {
  Audio a = Blank(1.45);
  Noise noise(0x3a11e1u);
  // The riffle: cards flicking off the thumbs, faster in the middle, each a tiny burst.
  double t = 0.05;
  while (t < 1.0) {
    const double phase = t / 1.0;
    const double gap = 0.034 - 0.022 * std::sin(3.14159265 * phase);
    const double jitter = (noise.Uniform() - 0.5) * 0.004;
    const double gain = 0.55 + 0.45 * noise.Uniform();
    AddSwish(a, noise, t, 0.0008, 0.0035, 3200 + 1200 * noise.Uniform(), 2800, 1.1, gain);
    t += gap + jitter;
  }
  // The two halves pushed together.
  AddSwish(a, noise, 1.04, 0.03, 0.07, 1600, 900, 0.8, 1.4);
  Finish(a, 0.6);
  return a;
}

Audio ClickSound() {
  Audio a = Blank(0.03);
  Noise noise(0xc11cu);
  for (size_t i = 0; i < a.samples.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double tone = std::sin(kTwoPi * 2000 * t) * AttackDecay(t, 0.0005, 0.0045) +
                        0.35 * std::sin(kTwoPi * 3150 * t) * AttackDecay(t, 0.0005, 0.0025);
    const double tick = noise.White() * AttackDecay(t, 0.0001, 0.0006) * 0.4;
    a.samples[i] = static_cast<float>(tone + tick);
  }
  Finish(a, 0.5);
  return a;
}

}  // namespace assets
