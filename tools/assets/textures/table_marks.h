// The marks drawn on the table: the best-move arrow, the drop-zone outlines, the ring under
// the seat to play and the seat plates.
#pragma once

#include <string>

#include "tools/assets/raster/canvas.h"

namespace assets {

Canvas DrawBestMoveArrow();                    // 64 × 64: points at the picture's bottom edge
Canvas DrawContainerMark(bool selected);       // 128 × 128: a card's outline, hollow
Canvas DrawSeatRing();                         // 256 × 256: a soft golden ring
// 256 × 256: a badge with the seat's name, transparent round it so that the ring shows.
Canvas DrawSeatPlate(const std::string& utf8Name);

// The seat names of the plates, in plate order north, south, east, west, north-east and
// north-west (the two far seats of a five-seat table).
constexpr int kSeatPlateCount = 6;
struct SeatPlateNames {
  const char* language;                // the code in the file names: north_fr.png
  const char* names[kSeatPlateCount];  // UTF-8
};
extern const SeatPlateNames kSeatPlateNames[2];
extern const char* const kSeatPlateFiles[kSeatPlateCount];  // "north", "south", ..., "northwest"

}  // namespace assets
