// The logo intro's images: three sphere maps that colour its materials, the light shafts'
// streaks and the lightning strip.
#pragma once

#include "tools/assets/raster/canvas.h"

namespace assets {

enum class LogoMetal { kGold, kSilver, kRuby };

// 128 × 128, opaque: a lit sphere in the metal's colour, looked up by the surface normal
// (u, v = 0.5 + 0.5 · (n.x, n.y)), lit from the top left; beyond the sphere, its rim colour.
Canvas DrawSphereMap(LogoMetal metal);
// 128 × 128, opaque: warm white streaks along u, the same on every row.
Canvas DrawLightStreaks();
// 128 × 128, with alpha: every row alike, a white-blue core at u = 0.5 fading to nothing at
// both sides.
Canvas DrawBoltStrip();

}  // namespace assets
