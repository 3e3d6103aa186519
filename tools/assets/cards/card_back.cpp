// The card back and rim. Laid out in card units like the faces (x 0..55, y 0..85); every shape
// is placed symmetrically about the card's centre lines.
#include "tools/assets/cards/card_back.h"

#include <cmath>

#include "tools/assets/cards/card_art.h"

namespace assets {

namespace {

constexpr double kMidX = kCardWidth / 2, kMidY = kCardHeight / 2;
constexpr double kPi = 3.14159265358979323846;

const Color kField = Hex(0x8c1c2c), kFieldDark = Hex(0x5e0f1b);
const Color kGoldLine = Hex(0xd6b25a);

Path FrameBetween(double inset, double width, double radius) {
  Path p;
  p.AddRoundRect(inset, inset, kCardWidth - 2 * inset, kCardHeight - 2 * inset, radius, radius);
  const double in = inset + width;
  p.AddRoundRect(in, in, kCardWidth - 2 * in, kCardHeight - 2 * in, std::fmax(0, radius - width),
                 std::fmax(0, radius - width), true);
  return p;
}

// The rosette: eight petals round a disc, each petal an ellipse pointing outwards.
Path Rosette(double r) {
  Path petals;
  for (int i = 0; i < 8; ++i) {
    Path petal;
    petal.AddEllipse(0, -r * 0.55, r * 0.2, r * 0.45);
    petals.AddPath(petal, Affine::Rotate(i * kPi / 4).Then(Affine::Translate(kMidX, kMidY)));
  }
  return petals;
}

}  // namespace

Canvas DrawCardBack() {
  CardPainter card;
  Path all;
  all.AddRect(0, 0, kCardWidth, kCardHeight);
  card.Fill(all, Hex(0xfbfaf5));
  Path edge;
  edge.AddRoundRect(0.25, 0.25, kCardWidth - 0.5, kCardHeight - 0.5, kCornerRadiusX, kCornerRadiusY);
  edge.AddRoundRect(0.95, 0.95, kCardWidth - 1.9, kCardHeight - 1.9, kCornerRadiusX - 0.5, kCornerRadiusY - 0.5, true);
  card.Fill(edge, Hex(0xb4b7c0));

  // The red field, darker toward its rim.
  const double fieldInset = 3.2;
  Path field;
  field.AddRoundRect(fieldInset, fieldInset, kCardWidth - 2 * fieldInset, kCardHeight - 2 * fieldInset, 2.6, 2.6);
  card.Fill(field, [](Vec2 p) {
    const double dx = (p.x - kMidX) / kMidX, dy = (p.y - kMidY) / kMidY;
    return Mix(kField, kFieldDark, std::sqrt(dx * dx + dy * dy) * 0.75);
  });

  // Lattice: two families of diagonal lines through the centre, and a small lozenge at
  // every crossing, clipped to the field.
  Canvas lattice(kCardTextureSize, kCardTextureSize);
  Path lines, knots;
  const double step = 4.6, slope = 1.35;
  for (int k = -24; k <= 24; ++k) {
    const double off = k * step;
    lines.AddLine({kMidX + off - 60, kMidY - 60 * slope}, {kMidX + off + 60, kMidY + 60 * slope}, 0.32);
    lines.AddLine({kMidX + off + 60, kMidY - 60 * slope}, {kMidX + off - 60, kMidY + 60 * slope}, 0.32);
  }
  for (int i = -14; i <= 14; ++i) {
    for (int j = -14; j <= 14; ++j) {
      if ((i + j) % 2 != 0) continue;
      const double cx = kMidX + i * step / 2, cy = kMidY + j * step * slope / 2;
      knots.AddPolygon({{cx, cy - 0.9}, {cx + 0.7, cy}, {cx, cy + 0.9}, {cx - 0.7, cy}});
    }
  }
  lattice.Fill(lines, card.ToPixels(), WithAlpha(Hex(0xe7a0a8), 0.35f));
  lattice.Fill(knots, card.ToPixels(), WithAlpha(kGoldLine, 0.75f));
  card.Picture().Composite(lattice, RasterizePath(field, card.ToPixels(), kCardTextureSize, kCardTextureSize));

  // Gold frames: a fine one along the field's edge and a double one inside it.
  card.Fill(FrameBetween(fieldInset + 0.7, 0.35, 2.0), kGoldLine);
  card.Fill(FrameBetween(fieldInset + 1.6, 0.7, 1.4), kGoldLine);

  // The medallion: an oval in the field's colour ringed in gold, holding the rosette.
  const double rx = 13.5, ry = 17.5;
  Path oval;
  oval.AddEllipse(kMidX, kMidY, rx, ry);
  card.Shadow(oval, 0, 0, 4.0, Hex(0x000000, 0.45f));
  card.Fill(oval, RadialGradient({kMidX, kMidY}, ry, Hex(0xa32436), Hex(0x6a1220)));
  Path ring;
  ring.AddEllipse(kMidX, kMidY, rx, ry);
  ring.AddEllipse(kMidX, kMidY, rx - 0.9, ry - 0.9, true);
  ring.AddEllipse(kMidX, kMidY, rx - 1.7, ry - 1.7);
  ring.AddEllipse(kMidX, kMidY, rx - 2.0, ry - 2.0, true);
  // Gold shaded about the centre rather than from one side, to keep both symmetries.
  card.Fill(ring, [ry](Vec2 p) { return Mix(Hex(0xf2d787), Hex(0xb08326), std::fabs(p.y - kMidY) / ry); });
  card.Fill(Rosette(10.5), RadialGradient({kMidX, kMidY}, 10.5, Hex(0xf7e3a2), Hex(0xb3842a)));
  Path heart;
  heart.AddCircle(kMidX, kMidY, 2.3);
  card.Fill(heart, Hex(0x7a1422));
  Path pearl;
  pearl.AddCircle(kMidX, kMidY, 1.2);
  card.Fill(pearl, kGoldLine);
  // Four small lozenges on the axes, between the oval and the frame.
  Path marks;
  for (double sy : {-1.0, 1.0}) {
    const double cy = kMidY + sy * (ry + 5.5);
    marks.AddPolygon({{kMidX, cy - 2.2}, {kMidX + 1.5, cy}, {kMidX, cy + 2.2}, {kMidX - 1.5, cy}});
  }
  for (double sx : {-1.0, 1.0}) {
    const double cx = kMidX + sx * (rx + 4.6);
    marks.AddPolygon({{cx, kMidY - 1.8}, {cx + 1.2, kMidY}, {cx, kMidY + 1.8}, {cx - 1.2, kMidY}});
  }
  card.Fill(marks, kGoldLine);
  return card.Picture();
}

Canvas DrawCardSide() { return Canvas(32, 32, Hex(0xecebe4)); }

}  // namespace assets
