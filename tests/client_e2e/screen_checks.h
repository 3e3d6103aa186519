// What a player sees in the client's own screenshot, measured loosely enough that a change of
// lighting or layout does not matter but a lost texture or a misplaced panel does: the share of
// the window that shows the green felt, the light card and its ink inside a region, a
// dialog's panel standing out from what lies around it where the snapshot places it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/client_e2e/client_run.h"

struct PixelRegion {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1 and y1 excluded
};

// The region clipped to the screenshot.
inline PixelRegion Clip(const Screenshot& shot, PixelRegion r) {
  r.x0 = std::max(r.x0, 0), r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, shot.width), r.y1 = std::min(r.y1, shot.height);
  return r;
}

// The share of the region's pixels that pass the test, from 0 to 1.
template <typename Test>
double ShareOf(const Screenshot& shot, PixelRegion r, Test test) {
  r = Clip(shot, r);
  long passed = 0, total = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x, ++total)
      if (test(shot.At(x, y))) ++passed;
  return total ? static_cast<double>(passed) / total : 0.0;
}

inline PixelRegion WholeShot(const Screenshot& shot) { return {0, 0, shot.width, shot.height}; }

// The felt: green well above red and blue.
inline bool IsFelt(const uint8_t* p) { return p[1] >= 60 && p[1] > p[0] + 30 && p[1] > p[2] + 30; }
// A card's white ground.
inline bool IsLight(const uint8_t* p) { return p[0] >= 190 && p[1] >= 190 && p[2] >= 190; }
// The ink of a card's face: what is dark, red or blue and not the felt (between the cards of a
// fan, or in their shadow).
inline bool IsInk(const uint8_t* p) {
  if (IsFelt(p)) return false;
  const int luminance = (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
  const bool red = p[0] >= 140 && p[1] < 90 && p[2] < 90;
  const bool blue = p[2] > p[0] + 60;
  return luminance < 110 || red || blue;
}

// The red of the card backs.
inline bool IsBack(const uint8_t* p) { return p[0] >= 90 && p[0] > p[1] + 50 && p[0] > p[2] + 40; }

// The mean colour of the region, as red, green and blue.
struct MeanColour {
  double r = 0, g = 0, b = 0;
};
inline MeanColour Mean(const Screenshot& shot, PixelRegion r) {
  r = Clip(shot, r);
  MeanColour m;
  long n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x, ++n) {
      const uint8_t* p = shot.At(x, y);
      m.r += p[0], m.g += p[1], m.b += p[2];
    }
  if (n) m.r /= n, m.g /= n, m.b /= n;
  return m;
}
inline double Distance(const MeanColour& a, const MeanColour& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The panel of the snapshot's dialog (keyword "dialog" or "box") in the screenshot: its title
// bar a blue band along its top, and its body unlike what lies just outside each side edge.
// "" when it looks so, else what does not.
inline std::string PanelProblem(const Screenshot& shot, const SnapshotLine& panel) {
  const int x = panel.Int("x"), y = panel.Int("y"), w = panel.Int("w"), h = panel.Int("h");
  if (w <= 40 || h <= 60) return "the panel is too small to measure";
  constexpr int kBand = 6, kGap = 4;
  const MeanColour title = Mean(shot, {x + w / 20, y + 6, x + w / 6, y + 16});
  if (!(title.b > title.r + 30 && title.b > 90)) return "no blue title bar at the panel's top";
  const int y0 = y + h / 3, y1 = y + 2 * h / 3;
  const MeanColour insideLeft = Mean(shot, {x + kGap, y0, x + kGap + kBand, y1});
  const MeanColour outsideLeft = Mean(shot, {x - kGap - kBand, y0, x - kGap, y1});
  const MeanColour insideRight = Mean(shot, {x + w - kGap - kBand, y0, x + w - kGap, y1});
  const MeanColour outsideRight = Mean(shot, {x + w + kGap, y0, x + w + kGap + kBand, y1});
  if (Distance(insideLeft, outsideLeft) < 30) return "the panel's left edge does not stand out";
  if (Distance(insideRight, outsideRight) < 30) return "the panel's right edge does not stand out";
  return "";
}
