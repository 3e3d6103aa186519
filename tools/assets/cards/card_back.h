// The back shared by every card, and the strip that colours the card's rim.
#pragma once

#include "tools/assets/raster/canvas.h"

namespace assets {

// 256 × 256, opaque: a white margin round a deep red field of lattice work with a rosette in
// the middle, symmetric across both axes, since the back is seen mirrored.
Canvas DrawCardBack();
// 32 × 32, one off-white colour: the rim reads a single row of it.
Canvas DrawCardSide();

}  // namespace assets
