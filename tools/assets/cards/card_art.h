// Drawing on a card: a picture laid out in card units (55 wide, 85 tall, y down from the top
// edge) and squeezed into a square texture, as the card's mesh stretches the whole texture
// over the whole card. Shared by the faces and the back.
#pragma once

#include "tools/assets/raster/canvas.h"
#include "tools/assets/raster/suit_shapes.h"
#include "tools/assets/raster/text_masks.h"

namespace assets {

constexpr double kCardWidth = 55, kCardHeight = 85;
constexpr int kCardTextureSize = 256;

// The mesh rounds each corner by a quarter ellipse of these radii (0.15 of the half sides).
constexpr double kCornerRadiusX = 0.15 * kCardWidth / 2, kCornerRadiusY = 0.15 * kCardHeight / 2;

class CardPainter {
 public:
  CardPainter();

  Canvas& Picture() { return canvas_; }
  const Affine& ToPixels() const { return toPixels_; }

  void Fill(const Path& path, const Paint& paint, float opacity = 1.0f);
  void Fill(const Path& path, Color color, float opacity = 1.0f) { Fill(path, Solid(color), opacity); }
  // A soft shadow of the path, moved by (dx, dy) card units and blurred by `blur` pixels.
  void Shadow(const Path& path, double dx, double dy, double blur, Color color);
  void Text(const TextMask& text, const TextPlacement& at, const Paint& paint);

  // A suit emblem `height` tall centred on (cx, cy), lit from the top; turned: a half turn.
  void Pip(Suit suit, double cx, double cy, double height, bool turned);

 private:
  Canvas canvas_;
  Affine toPixels_;
};

// The emblem's outline placed as CardPainter::Pip places it.
Path PlacedSuit(Suit suit, double cx, double cy, double height, bool turned);
// The colours of a suit: the ink of indices and the top and bottom of an emblem's gradient.
Color SuitInk(Suit suit);
Paint SuitPaint(Suit suit, double top, double bottom);

}  // namespace assets
