// Card faces: white cards with corner indices and pips, court cards with a framed figure
// panel, tarot trumps on a tinted ground with their number in a medallion, and the Excuse.
#pragma once

#include "tools/assets/cards/card_names.h"
#include "tools/assets/raster/canvas.h"

namespace assets {

// The face of one card as its 256 × 256 texture (opaque).
Canvas DrawCardFace(const CardSpec& card, IndexLanguage language);

}  // namespace assets
