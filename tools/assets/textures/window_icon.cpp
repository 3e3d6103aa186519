// The window icon, drawn four times larger than it is stored and then averaged down, so that
// its edges stay smooth at 64 pixels.
#include "tools/assets/textures/window_icon.h"

#include "tools/assets/cards/card_back.h"
#include "tools/assets/raster/suit_shapes.h"

namespace assets {

namespace {

constexpr int kDrawn = 256;
constexpr int kStored = 64;
constexpr double kPi = 3.14159265358979323846;
// A card in its own space: 0..kCardW across, 0..kCardH down, turned about its bottom middle.
constexpr double kCardW = 118, kCardH = 164, kCorner = 13;

Affine CardToPixels(double degrees, double pivotX, double pivotY) {
  return Affine::Translate(-kCardW / 2, -kCardH)
      .Then(Affine::Rotate(degrees * kPi / 180))
      .Then(Affine::Translate(pivotX, pivotY));
}

Path CardShape() {
  Path p;
  p.AddRoundRect(0, 0, kCardW, kCardH, kCorner, kCorner);
  return p;
}

void DrawShadow(Canvas* c, const Affine& toPixels) {
  c->Fill(Blurred(RasterizePath(CardShape(), toPixels.Then(Affine::Translate(3, 6)), kDrawn, kDrawn), 6.0, kDrawn,
                  kDrawn),
          Solid(Hex(0x000000, 0.45f)), Affine());
}

void DrawEdge(Canvas* c, const Affine& toPixels, Color color) {
  Path edge;
  edge.AddRoundRect(0, 0, kCardW, kCardH, kCorner, kCorner);
  edge.AddRoundRect(3, 3, kCardW - 6, kCardH - 6, kCorner - 3, kCorner - 3, true);
  c->Fill(edge, toPixels, color);
}

}  // namespace

Canvas DrawWindowIcon() {
  Canvas c(kDrawn, kDrawn);
  const Affine back = CardToPixels(-15, 106, 226);
  const Affine front = CardToPixels(11, 150, 230);

  DrawShadow(&c, back);
  const Canvas pattern = DrawCardBack();
  const Affine cardToPattern = Affine::Scale(pattern.Width() / kCardW, pattern.Height() / kCardH);
  c.Fill(RasterizePath(CardShape(), back, kDrawn, kDrawn),
         [&pattern](Vec2 p) { return pattern.At(static_cast<int>(p.x), static_cast<int>(p.y)); },
         back.Inverse().Then(cardToPattern));
  DrawEdge(&c, back, Hex(0x3a0c10, 0.8f));

  DrawShadow(&c, front);
  c.Fill(CardShape(), front, LinearGradient({0, 0}, Hex(0xffffff), {0, kCardH}, Hex(0xe9e4da)));
  DrawEdge(&c, front, Hex(0x6a6458, 0.9f));
  const Affine heart = Affine::Scale(86, 86).Then(Affine::Translate(kCardW / 2, kCardH / 2)).Then(front);
  c.Fill(SuitShape(Suit::kHearts), heart,
         LinearGradient({0, -0.5}, Hex(0xe8323c), {0, 0.5}, Hex(0xa3101c)));
  return c.Resampled(kStored, kStored);
}

}  // namespace assets
