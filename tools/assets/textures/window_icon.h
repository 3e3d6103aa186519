// The program's window icon.
#pragma once

#include "tools/assets/raster/canvas.h"

namespace assets {

// 64 × 64, transparent round the shapes: two cards fanned out, the shared back behind and a
// white face with a red heart in front.
Canvas DrawWindowIcon();

}  // namespace assets
