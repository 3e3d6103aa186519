// Text as coverage masks, rendered by SDL_ttf (which needs no display), and placed into a
// picture by its ink: the box the glyphs actually mark, not the font's line box.
// SDL_ttf and FreeType are not safe to call from several threads; every call here is
// serialised, and the masks it returns are plain data that any thread may draw.
#pragma once

#include <string>

#include "tools/assets/raster/canvas.h"

namespace assets {

struct TextMask {
  Mask mask;                          // x0 = y0 = 0: the rendered line, rows top first
  int inkX0 = 0, inkY0 = 0;           // the ink's bounds within it, end exclusive
  int inkX1 = 0, inkY1 = 0;
  bool Empty() const { return inkX1 <= inkX0 || inkY1 <= inkY0; }
};

// Sets the folder holding the DejaVu fonts; false when SDL_ttf cannot start or a font of the
// folder does not open.
bool InitText(const std::string& fontFolder);
void QuitText();

// The fonts the generator uses, all from Debian's fonts-dejavu-core.
enum class Face { kSansBold, kSerifBold };

// Renders a UTF-8 line; an empty mask when the font or the text cannot be rendered.
TextMask RenderText(Face face, int pointSize, const std::string& utf8);

// Where a text's ink goes, in the picture's drawing space (the space toPixels maps to pixels):
// centred on (cx, cy), `height` tall, and squeezed sideways when wider than maxWidth
// (0: no limit). halfTurn turns it about its centre (the lower index of a card).
struct TextPlacement {
  double cx = 0, cy = 0, height = 10, maxWidth = 0;
  double widthScale = 1;  // extra sideways stretch (< 1 narrows)
  bool halfTurn = false;
};

// The mask of the placed text in picture pixels, ready for Canvas::Fill.
Mask PlaceText(const TextMask& text, const TextPlacement& at, const Affine& toPixels, int pictureWidth,
               int pictureHeight);

}  // namespace assets
