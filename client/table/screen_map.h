// Where world points and cards fall in the window: the picking ray run backwards (the ray's
// point at view depth 1 is affine in the pixel, so the rays through three corners of the window
// give the whole map).
#pragma once

#include "lib3d/engine.h"

class CCard;

struct Pixel {
  int x = -1, y = -1;
};

// The window pixels from low to high, both included.
struct PixelBounds {
  Pixel low, high;
};

class ScreenMap {
 public:
  explicit ScreenMap(CEngine* renderer);
  // The pixel under which the point lies; false when it is behind the camera or off the window.
  bool Project(const CVector3& point, Pixel* out) const;
  // The pixels round the points: the least and greatest of them. False when one is behind the
  // camera or off the window.
  bool Bounds(const CVector3* points, int count, PixelBounds* out) const;
  // The pixels round the card's face where it rests: the least and greatest of its four
  // corners. False when a corner is behind the camera or off the window.
  bool CardBounds(CCard& card, PixelBounds* out) const;

 private:
  int width, height;
  CVector3 camera;
  double origin[3], perX[3], perY[3];
};
