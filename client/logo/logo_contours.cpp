#include "client/logo/logo_contours.h"

namespace {
constexpr float kTerminatorZ = -0.5f;

float Distance(const CVector3& a, const CVector3& b) {
  const CVector3 d{a.x - b.x, a.y - b.y, a.z - b.z};
  return d.Length();
}
}  // namespace

LogoContourList ReadLogoOutline(const float* table, size_t floatCount) {
  LogoContourList contours;
  const size_t triplets = table ? floatCount / 3 : 0;
  size_t i = 0;
  while (i < triplets) {
    LogoContour contour;
    for (; i < triplets && table[3 * i + 2] >= kTerminatorZ; ++i)
      contour.points.push_back(CVector3{table[3 * i], table[3 * i + 1], table[3 * i + 2]});
    contours.push_back(std::move(contour));
    ++i;  // past the terminator
    if (i < triplets && table[3 * i + 2] < kTerminatorZ) break;
  }
  for (LogoContour& contour : contours) contour.closed = ContourIsClosed(contour);
  return contours;
}

LogoContourList BuildLogoContours() { return ReadLogoOutline(LogoOutlineTable, LogoOutlineTableLength); }

uint8_t ContourIsClosed(const LogoContour& contour) {
  if (contour.points.empty()) return 0;
  return Distance(contour.points.front(), contour.points.back()) < kLogoSamePoint ? 1 : 0;
}

void CleanContour(LogoContour* contour) {
  contour->closed = ContourIsClosed(*contour);
  std::vector<CVector3>& points = contour->points;
  if (points.empty()) return;
  size_t kept = 1;
  for (size_t i = 1; i < points.size(); ++i) {
    if (Distance(points[i], points[kept - 1]) < kLogoSamePoint) continue;
    points[kept++] = points[i];
  }
  points.resize(kept);
}
