// The logo's outline as contours: the built-in outline table read into polylines in the z = 0
// plane, each marked open or closed. The list is a plain value: every read gives a fresh list,
// and the extrusion cleans its own copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib3d/engine.h"

// Points closer than this are one point; a contour whose ends are this close is closed.
constexpr float kLogoSamePoint = 0.00001f;

struct LogoContour {
  std::vector<CVector3> points;
  uint8_t closed = 0;
};

using LogoContourList = std::vector<LogoContour>;

// The built-in outline: float triplets (x, y, z). A triplet with z < -0.5 ends a contour, and a
// second one right after it ends the table.
extern const float LogoOutlineTable[];
extern const size_t LogoOutlineTableLength;  // in floats

// Reads an outline table of floatCount floats. The table also ends where its floats end, even
// without its double terminator; a trailing partial triplet is ignored.
LogoContourList ReadLogoOutline(const float* table, size_t floatCount);
// The built-in outline table as contours.
LogoContourList BuildLogoContours();

// 1 when the contour's first and last points lie less than kLogoSamePoint apart; 0 for an empty one.
uint8_t ContourIsClosed(const LogoContour& contour);
// Sets the closed flag again, then removes every point lying within kLogoSamePoint of the last
// point kept before it.
void CleanContour(LogoContour* contour);
