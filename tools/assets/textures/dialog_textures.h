// The textures of the dialogs and their widgets, and the pointer. Each is stretched over its
// widget without keeping proportions, so its structure runs along one axis or is a thin frame.
// None carries text; the colours are chosen for the contrast of the texts drawn over them.
#pragma once

#include "tools/assets/raster/canvas.h"

namespace assets {

Canvas DrawDialogBar();          // 64 × 64, opaque: the title bar
Canvas DrawDialogBack();         // 256 × 256: menu and settings bodies, deep navy
Canvas DrawQuestionBack();       // 256 × 256: the server's question boxes, deep burgundy, thin where the hand lies
Canvas DrawScoreBack();          // 256 × 256: the score table, near-black green
Canvas DrawButton(bool pressed); // 64 × 64: blue-grey, or amber under the pointer
Canvas DrawListBack();           // 64 × 64, opaque: the sunken rows area of a list box
Canvas DrawListSelect();         // 64 × 64, opaque: the band of the selected row over the rows' ground
Canvas DrawListArrow(bool up);   // 32 × 32, opaque: the scroll arrows
Canvas DrawListScroll();         // 32 × 32, opaque: the scroll trough
Canvas DrawPointer();            // 32 × 32: the arrow, its tip at texel (0, 0)

// Texel rows of the score table's texture under the seat names, and under its five deal rows:
// the body spans dialog y 20 to 500 over 256 rows.
constexpr int kScoreNamesFirstRow = 2, kScoreNamesLastRow = 19;
int ScoreTexelRow(int dialogY);

}  // namespace assets
