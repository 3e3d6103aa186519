// The four suit emblems and a few ornaments as vector outlines, drawn in a unit box: the shape
// spans y from −0.5 (top) to 0.5 (bottom) and is centred on x = 0.
#pragma once

#include "tools/assets/raster/path.h"

namespace assets {

enum class Suit { kSpades, kHearts, kDiamonds, kClubs };

Path SuitShape(Suit suit);
bool IsRed(Suit suit);

// A five-pointed star, point up, in the same unit box.
Path StarShape();
}  // namespace assets
