// Card drawing helpers.
#include "tools/assets/cards/card_art.h"

namespace assets {

// Callers draw in card units; toPixels_ stretches each axis by its own factor to fill the square
// texture.
CardPainter::CardPainter()
    : canvas_(kCardTextureSize, kCardTextureSize),
      toPixels_(Affine::Scale(kCardTextureSize / kCardWidth, kCardTextureSize / kCardHeight)) {}

void CardPainter::Fill(const Path& path, const Paint& paint, float opacity) {
  canvas_.Fill(path, toPixels_, paint, opacity);
}

void CardPainter::Shadow(const Path& path, double dx, double dy, double blur, Color color) {
  // The offset is applied before toPixels_, so dx and dy are in card units, while blur is passed
  // on unscaled.
  const Mask m = RasterizePath(path, Affine::Translate(dx, dy).Then(toPixels_), canvas_.Width(), canvas_.Height());
  canvas_.Fill(Blurred(m, blur, canvas_.Width(), canvas_.Height()), Solid(color), Affine());
}

void CardPainter::Text(const TextMask& text, const TextPlacement& at, const Paint& paint) {
  // The placed mask is already in pixels, so the inverse lets a paint given in card units still
  // line up.
  canvas_.Fill(PlaceText(text, at, toPixels_, canvas_.Width(), canvas_.Height()), paint, toPixels_.Inverse());
}

Path PlacedSuit(Suit suit, double cx, double cy, double height, bool turned) {
  // Scaling comes first, about the origin; after the move it would shift the centre too.
  Affine m = Affine::Scale(height, height).Then(Affine::Translate(cx, cy));
  if (turned) m = m.Then(Affine::HalfTurnAbout(cx, cy));
  Path p;
  p.AddPath(SuitShape(suit), m);
  return p;
}

Color SuitInk(Suit suit) { return IsRed(suit) ? Hex(0xc8182a) : Hex(0x17181c); }

Paint SuitPaint(Suit suit, double top, double bottom) {
  if (IsRed(suit)) return LinearGradient({0, top}, Hex(0xe4303f), {0, bottom}, Hex(0xa90f1e));
  return LinearGradient({0, top}, Hex(0x454850), {0, bottom}, Hex(0x0b0c0f));
}

void CardPainter::Pip(Suit suit, double cx, double cy, double height, bool turned) {
  // The gradient ignores turned: with cy 10 and height 4 it runs from 8 to 12 either way.
  Fill(PlacedSuit(suit, cx, cy, height, turned), SuitPaint(suit, cy - height / 2, cy + height / 2));
}

}  // namespace assets
