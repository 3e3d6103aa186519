// A small synthesiser playing written-out songs: a soft pad on the chords, a bass, an
// electric-piano melody, plucked arpeggios and, for the table, light percussion, through a
// room reverb. Everything is written into a circular buffer one loop long.
#include "tools/assets/sound/music.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/assets/sound/synth.h"

namespace assets {

namespace {

constexpr int kRate = 22050;

double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

struct Note {
  double beat;    // start, in beats from the loop's start
  double beats;   // length
  int pitch;      // MIDI number
};

struct Song {
  double bpm;
  int bars;                               // of four beats
  std::vector<std::vector<int>> chords;   // one per bar, MIDI numbers, lowest first
  std::vector<int> bass;                  // the root of each bar
  std::vector<Note> melody;
  bool lively;                            // bass pattern, arpeggio speed and percussion
};

// A stereo loop being written: every sample position is taken modulo the loop's length.
class Loop {
 public:
  explicit Loop(size_t frames) : left_(frames, 0.0), right_(frames, 0.0) {}
  size_t Frames() const { return left_.size(); }
  void Add(size_t frame, double l, double r) {
    const size_t i = frame % left_.size();
    left_[i] += l;
    right_[i] += r;
  }
  std::vector<double>& Left() { return left_; }
  std::vector<double>& Right() { return right_; }

 private:
  std::vector<double> left_, right_;
};

// Equal-power pan, −1 left to 1 right.
void PanGains(double pan, double& l, double& r) {
  const double a = (pan + 1) * 0.25 * 3.14159265358979;
  l = std::cos(a);
  r = std::sin(a);
}

// One period of a mellow saw (harmonics falling as 1/k²), read with linear interpolation.
class MellowSaw {
 public:
  MellowSaw() : table_(kSize + 1) {
    for (int i = 0; i <= kSize; ++i) {
      double s = 0;
      for (int k = 1; k <= 6; ++k) s += std::sin(kTwoPi * k * i / kSize) / (k * k);
      table_[i] = s;
    }
  }
  // phase in periods, 0..1
  double At(double phase) const {
    const double x = phase * kSize;
    const int i = static_cast<int>(x);
    return table_[i] + (table_[i + 1] - table_[i]) * (x - i);
  }

 private:
  static constexpr int kSize = 2048;
  std::vector<double> table_;
};

// Pad: three slightly detuned voices of the mellow saw with a slow swell, held for the chord
// and released over the next.
void AddPadNote(Loop& loop, const MellowSaw& saw, double start, double length, double hz, double gain, double pan) {
  const double attack = 0.7, release = 1.2;
  const size_t first = static_cast<size_t>(start * kRate);
  const size_t count = static_cast<size_t>((length + release) * kRate);
  const double detune[3] = {-0.004, 0.0, 0.0045};
  const double spread[3] = {-0.6, 0.0, 0.6};
  double phase[3] = {0.0, 0.27, 0.61};
  double gl[3], gr[3], step[3];
  for (int v = 0; v < 3; ++v) {
    PanGains(std::clamp(pan + spread[v] * 0.5, -1.0, 1.0), gl[v], gr[v]);
    step[v] = hz * (1 + detune[v]) / kRate;
  }
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double env = std::min(1.0, t / attack);
    if (t > length) env *= std::exp(-(t - length) / (release / 4));
    double l = 0, r = 0;
    for (int v = 0; v < 3; ++v) {
      const double s = saw.At(phase[v]);
      phase[v] += step[v];
      if (phase[v] >= 1) phase[v] -= 1;
      l += s * gl[v];
      r += s * gr[v];
    }
    loop.Add(first + i, l * env * gain, r * env * gain);
  }
}

// Electric-piano tone: a sine carrier with a decaying sine modulator (two-operator FM).
void AddBellNote(Loop& loop, double start, double length, double hz, double gain, double pan) {
  const double tail = 1.4;
  const size_t first = static_cast<size_t>(start * kRate);
  const size_t count = static_cast<size_t>((length + tail) * kRate);
  double gl, gr;
  PanGains(pan, gl, gr);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double env = AttackDecay(t, 0.006, 0.9);
    if (t > length) env *= std::exp(-(t - length) / 0.15);
    const double index = 1.6 * std::exp(-t / 0.25) + 0.25;
    const double s = std::sin(kTwoPi * hz * t + index * std::sin(kTwoPi * hz * 2 * t));
    loop.Add(first + i, s * env * gain * gl, s * env * gain * gr);
  }
}

// Plucked string (Karplus–Strong): a burst of noise circulating in a delay line of one period,
// averaged on each pass so the high harmonics die first.
void AddPluck(Loop& loop, Noise& noise, double start, double hz, double gain, double pan, double seconds) {
  const size_t period = std::max<size_t>(2, static_cast<size_t>(kRate / hz + 0.5));
  std::vector<double> line(period);
  Biquad soften = Biquad::LowPass(kRate, 2600);
  for (double& v : line) v = soften.Run(noise.White());
  const size_t first = static_cast<size_t>(start * kRate);
  const size_t count = static_cast<size_t>(seconds * kRate);
  double gl, gr;
  PanGains(pan, gl, gr);
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t next = (at + 1) % period;
    const double out = line[at];
    line[at] = 0.996 * 0.5 * (line[at] + line[next]);
    at = next;
    const double fade = i + 400 > count ? static_cast<double>(count - i) / 400 : 1.0;
    loop.Add(first + i, out * gain * gl * fade, out * gain * gr * fade);
  }
}

// Bass: a sine with a touch of its octave, plucked.
void AddBassNote(Loop& loop, double start, double length, double hz, double gain) {
  const size_t first = static_cast<size_t>(start * kRate);
  const size_t count = static_cast<size_t>((length + 0.2) * kRate);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double env = AttackDecay(t, 0.01, 0.9);
    if (t > length) env *= std::exp(-(t - length) / 0.05);
    const double s = std::sin(kTwoPi * hz * t) + 0.25 * std::sin(kTwoPi * 2 * hz * t);
    loop.Add(first + i, s * env * gain, s * env * gain);
  }
}

void AddKick(Loop& loop, double start, double gain) {
  const size_t first = static_cast<size_t>(start * kRate);
  double phase = 0;
  for (size_t i = 0; i < static_cast<size_t>(0.22 * kRate); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += kTwoPi * (48 + 60 * std::exp(-t / 0.03)) / kRate;
    const double s = std::sin(phase) * AttackDecay(t, 0.002, 0.07);
    loop.Add(first + i, s * gain, s * gain);
  }
}

void AddNoiseHit(Loop& loop, Noise& noise, double start, double centre, double decay, double gain, double pan) {
  const size_t first = static_cast<size_t>(start * kRate);
  Biquad bp = Biquad::BandPass(kRate, centre, 0.9);
  double gl, gr;
  PanGains(pan, gl, gr);
  for (size_t i = 0; i < static_cast<size_t>((0.002 + 6 * decay) * kRate); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double s = bp.Run(noise.White()) * AttackDecay(t, 0.002, decay);
    loop.Add(first + i, s * gain * gl, s * gain * gr);
  }
}

// A room: four feedback combs and two all-passes per side (Schroeder), with the sides' delays
// a little apart for width. Run twice round the loop so the echoes of the end fall on the start.
void AddReverb(Loop& loop, double wet) {
  struct Comb {
    std::vector<double> line;
    size_t at = 0;
    double damp = 0;
  };
  auto runSide = [&](std::vector<double>& side, int offset) {
    const size_t combLengths[4] = {1116, 1188, 1277, 1356};
    const size_t allLengths[2] = {556, 441};
    std::vector<Comb> combs(4);
    for (int c = 0; c < 4; ++c) combs[c].line.assign((combLengths[c] + offset) / 2, 0.0);
    std::vector<std::vector<double>> alls(2);
    std::vector<size_t> allAt(2, 0);
    for (int a = 0; a < 2; ++a) alls[a].assign((allLengths[a] + offset) / 2, 0.0);
    const std::vector<double> dry = side;
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < dry.size(); ++i) {
        const double in = dry[i] * 0.25;
        double out = 0;
        for (Comb& c : combs) {
          const double y = c.line[c.at];
          c.damp = y * 0.6 + c.damp * 0.4;
          c.line[c.at] = in + c.damp * 0.80;
          c.at = (c.at + 1) % c.line.size();
          out += y;
        }
        for (int a = 0; a < 2; ++a) {
          const double buffered = alls[a][allAt[a]];
          const double y = -out + buffered;
          alls[a][allAt[a]] = out + buffered * 0.5;
          allAt[a] = (allAt[a] + 1) % alls[a].size();
          out = y;
        }
        if (pass == 1) side[i] = dry[i] + wet * out;
      }
    }
  };
  runSide(loop.Left(), 0);
  runSide(loop.Right(), 46);
}

Audio Render(const Song& song, uint32_t seed) {
  const double beat = 60.0 / song.bpm;
  const double loopSeconds = song.bars * 4 * beat;
  Loop loop(static_cast<size_t>(std::lround(loopSeconds * kRate)));
  Noise noise(seed);
  const MellowSaw saw;

  for (int bar = 0; bar < song.bars; ++bar) {
    const double t0 = bar * 4 * beat;
    const std::vector<int>& chord = song.chords[bar];
    for (size_t k = 0; k < chord.size(); ++k) {
      AddPadNote(loop, saw, t0, 4 * beat, MidiHz(chord[k]), 0.042, -0.5 + static_cast<double>(k) / chord.size());
    }
    const double root = MidiHz(song.bass[bar]);
    if (song.lively) {
      // Root, its repeat on the and of two, the fifth on three, the octave on four.
      AddBassNote(loop, t0, 1.4 * beat, root, 0.18);
      AddBassNote(loop, t0 + 1.5 * beat, 0.45 * beat, root, 0.14);
      AddBassNote(loop, t0 + 2 * beat, 0.9 * beat, root * 1.4983, 0.15);
      AddBassNote(loop, t0 + 3 * beat, 0.9 * beat, root * 2, 0.12);
    } else {
      AddBassNote(loop, t0, 2.8 * beat, root, 0.17);
      AddBassNote(loop, t0 + 3 * beat, 0.9 * beat, root * 1.4983, 0.11);
    }
    // Arpeggio over the chord an octave up: eighths at the table, quarters for the menu.
    static const int kPattern[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    const int steps = song.lively ? 8 : 4;
    for (int s = 0; s < steps; ++s) {
      const int note = chord[kPattern[(s * (8 / steps)) % 8] % chord.size()] + 12;
      const double at = t0 + s * (4.0 / steps) * beat;
      AddPluck(loop, noise, at, MidiHz(note), song.lively ? 0.10 : 0.12, (s % 2) ? 0.45 : -0.45, 1.6);
    }
    if (song.lively) {
      for (int s = 0; s < 8; ++s) {
        const double at = t0 + s * 0.5 * beat;
        AddNoiseHit(loop, noise, at, 7500, 0.012, (s % 2) ? 0.22 : 0.12, 0.3);  // shaker, offbeats up
      }
      AddKick(loop, t0, 0.30);
      AddKick(loop, t0 + 2 * beat, 0.26);
      AddNoiseHit(loop, noise, t0 + beat, 1800, 0.02, 0.28, -0.2);      // rim on two
      AddNoiseHit(loop, noise, t0 + 3 * beat, 1800, 0.02, 0.28, -0.2);  // and four
    }
  }
  for (const Note& n : song.melody) {
    AddBellNote(loop, n.beat * beat, n.beats * beat * 0.95, MidiHz(n.pitch), 0.22, 0.1);
  }
  AddReverb(loop, song.lively ? 0.22 : 0.32);

  // Gentle low cut against rumble, then scale the loudest sample to −2 dB.
  Audio a;
  a.rate = kRate;
  a.channels = 2;
  a.samples.resize(loop.Frames() * 2);
  double top = 0;
  for (size_t i = 0; i < loop.Frames(); ++i) top = std::max({top, std::fabs(loop.Left()[i]), std::fabs(loop.Right()[i])});
  const double k = top > 0 ? 0.79 / top : 0;
  for (size_t i = 0; i < loop.Frames(); ++i) {
    a.samples[2 * i] = static_cast<float>(loop.Left()[i] * k);
    a.samples[2 * i + 1] = static_cast<float>(loop.Right()[i] * k);
  }
  return a;
}

// Melody notes written bar by bar: {beat within the bar, beats, pitch}.
std::vector<Note> Bars(const std::vector<std::vector<Note>>& bars) {
  std::vector<Note> out;
  for (size_t b = 0; b < bars.size(); ++b) {
    for (Note n : bars[b]) {
      n.beat += 4.0 * b;
      out.push_back(n);
    }
  }
  return out;
}

}  // namespace

Audio MenuMusic() {
  Song s;
  s.bpm = 96;
  s.bars = 8;
  // F major: Fmaj7 Dm7 Gm7 C7 | Fmaj7 Am7 B♭ C7
  s.chords = {{53, 57, 60, 64}, {50, 57, 60, 65}, {55, 58, 62, 65}, {48, 55, 58, 64},
              {53, 57, 60, 64}, {57, 60, 64, 67}, {53, 58, 62, 65}, {52, 55, 58, 64}};
  s.bass = {41, 38, 43, 36, 41, 45, 46, 36};
  s.melody = Bars({{{0, 1, 69}, {1, 1, 72}, {2, 2, 76}},
                   {{0, 1.5, 74}, {1.5, 0.5, 72}, {2, 2, 69}},
                   {{0, 1, 70}, {1, 1, 74}, {2, 1, 77}, {3, 1, 74}},
                   {{0, 3, 76}},
                   {{0, 1, 72}, {1, 1, 69}, {2, 1, 72}, {3, 1, 77}},
                   {{0, 2, 76}, {2, 1, 79}, {3, 1, 76}},
                   {{0, 1.5, 74}, {1.5, 0.5, 77}, {2, 2, 81}},
                   {{0, 2, 79}, {2, 2, 76}}});
  s.lively = false;
  return Render(s, 0x6d656e75u);
}

Audio GameMusic() {
  Song s;
  s.bpm = 112;
  s.bars = 8;
  // C major: C Am F G | C Em F G7
  s.chords = {{55, 60, 64, 67}, {57, 60, 64, 69}, {57, 60, 65, 69}, {55, 59, 62, 67},
              {55, 60, 64, 67}, {55, 59, 64, 67}, {57, 60, 65, 69}, {55, 59, 62, 65}};
  s.bass = {36, 45, 41, 43, 36, 40, 41, 43};
  s.melody = Bars({{{0, 0.5, 76}, {0.5, 0.5, 79}, {1, 1, 84}, {2, 1, 79}, {3, 1, 76}},
                   {{0, 1.5, 81}, {1.5, 0.5, 79}, {2, 2, 76}},
                   {{0, 0.5, 77}, {0.5, 0.5, 81}, {1, 1, 84}, {2, 1, 81}, {3, 1, 77}},
                   {{0, 3, 79}, {3, 1, 74}},
                   {{0, 1, 76}, {1, 1, 79}, {2, 0.5, 76}, {2.5, 0.5, 74}, {3, 1, 72}},
                   {{0, 1, 71}, {1, 1, 76}, {2, 2, 79}},
                   {{0, 1, 81}, {1, 0.5, 79}, {1.5, 0.5, 77}, {2, 1, 76}, {3, 1, 74}},
                   {{0, 2, 74}, {2, 1, 77}, {3, 1, 71}}});
  s.lively = true;
  return Render(s, 0x6a657531u);
}

}  // namespace assets
