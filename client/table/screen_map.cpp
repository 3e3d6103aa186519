// The picking ray run backwards into window pixels.
#include "client/table/screen_map.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "client/table/card.h"
#include "client/table/movable.h"

namespace {
float Part(const CVector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

double Determinant(const double* a, const double* b, const double* c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - b[0] * (a[1] * c[2] - a[2] * c[1]) + c[0] * (a[1] * b[2] - a[2] * b[1]);
}
}  // namespace

ScreenMap::ScreenMap(CEngine* renderer) : width(renderer->ScreenWidth()), height(renderer->ScreenHeight()) {
  camera = renderer->GetCamera()->GetPosition();
  const CVector3 corner = renderer->PickRay(0.0f, 0.0f);
  const CVector3 right = renderer->PickRay(static_cast<float>(width), 0.0f);
  const CVector3 down = renderer->PickRay(0.0f, static_cast<float>(height));
  for (int i = 0; i < 3; ++i) {
    origin[i] = double(Part(corner, i)) - Part(camera, i);
    perX[i] = (double(Part(right, i)) - Part(corner, i)) / width;
    perY[i] = (double(Part(down, i)) - Part(corner, i)) / height;
  }
}

bool ScreenMap::Project(const CVector3& point, Pixel* out) const {
  // point - camera = s * (origin + x * perX + y * perY), solved for s, s * x and s * y.
  double target[3];
  for (int i = 0; i < 3; ++i) target[i] = double(Part(point, i)) - Part(camera, i);
  const double det = Determinant(origin, perX, perY);
  if (std::fabs(det) < 1e-300) return false;
  const double s = Determinant(target, perX, perY) / det;
  if (s <= 0) return false;
  const double x = Determinant(origin, target, perY) / det / s;
  const double y = Determinant(origin, perX, target) / det / s;
  if (!(x >= 0 && y >= 0 && x < width && y < height)) return false;
  out->x = static_cast<int>(x), out->y = static_cast<int>(y);
  return true;
}

bool ScreenMap::Bounds(const CVector3* points, int count, PixelBounds* out) const {
  out->low = {INT_MAX, INT_MAX}, out->high = {INT_MIN, INT_MIN};
  for (int i = 0; i < count; ++i) {
    Pixel p;
    if (!Project(points[i], &p)) return false;
    out->low.x = std::min(out->low.x, p.x), out->low.y = std::min(out->low.y, p.y);
    out->high.x = std::max(out->high.x, p.x), out->high.y = std::max(out->high.y, p.y);
  }
  return count > 0;
}

bool ScreenMap::CardBounds(CCard& card, PixelBounds* out) const {
  const CMatrix pose = PoseMatrix(card.GetPosition(), card.GetOrientation());
  const float width = CCard::GetCardWidth(), height = CCard::GetCardHeight();
  CVector3 corners[4];
  for (int corner = 0; corner < 4; ++corner) {
    const CVector3 local{width * ((corner & 1) - 0.5f), CCard::GetCardThickness() * 0.5f,
                         height * ((corner >> 1) - 0.5f)};
    TransformPoint(&corners[corner], &local, &pose);
  }
  return Bounds(corners, 4, out);
}
