// Card faces. Everything is laid out in card units: x 0..55, y 0..85 from the top edge.
// The lower half of a card repeats its upper half turned about the centre, as printed cards do,
// so that the card reads the same from both ends.
#include "tools/assets/cards/card_faces.h"

#include <cmath>

#include "tools/assets/cards/card_art.h"

namespace assets {

namespace {

constexpr double kMidX = kCardWidth / 2, kMidY = kCardHeight / 2;

// Corner index: the rank above a small emblem, a fifth of the card's height in all, set in
// from the rounded corner.
constexpr double kIndexX = 8.8, kRankY = 11.2, kRankHeight = 8.0, kRankMaxWidth = 8.6;
constexpr double kIndexSuitY = 20.0, kIndexSuitHeight = 6.0;

// Pip grid of the number cards.
constexpr double kLeftColumn = 18.6, kRightColumn = kCardWidth - kLeftColumn;
constexpr double kTopRow = 14.5, kBottomRow = kCardHeight - kTopRow;
constexpr double kPipHeight = 9.6;

const Color kPaper = Hex(0xfdfcf7);
const Color kEdge = Hex(0xb4b7c0);
const Color kGold = Hex(0xc79a2e);
const Color kGoldDark = Hex(0x8a6414);
const Color kNavy = Hex(0x1c2a57);

Path CardOutline(double inset, bool hole = false) {
  Path p;
  p.AddRoundRect(inset, inset, kCardWidth - 2 * inset, kCardHeight - 2 * inset, kCornerRadiusX - inset * 0.5,
                 kCornerRadiusY - inset * 0.5, hole);
  return p;
}

// A frame line of the given width following a rectangle.
Path RectFrame(double x, double y, double w, double h, double width, double radius = 0) {
  Path p;
  p.AddRoundRect(x, y, w, h, radius, radius);
  p.AddRoundRect(x + width, y + width, w - 2 * width, h - 2 * width, std::fmax(0, radius - width),
                 std::fmax(0, radius - width), true);
  return p;
}

Path Ring(double cx, double cy, double r, double width) {
  Path p;
  p.AddCircle(cx, cy, r);
  p.AddCircle(cx, cy, r - width, true);
  return p;
}

void PaintPaper(CardPainter& card, Color paper) {
  Path all;
  all.AddRect(0, 0, kCardWidth, kCardHeight);
  card.Fill(all, paper);
  Path edge = CardOutline(0.25);
  edge.AddPath(CardOutline(0.95, true));
  card.Fill(edge, kEdge);
}

// The four corner indices: `text` in `ink`, above the emblem (or the star of the trumps). The
// top two read upright and the bottom two turned; a card fanned in a hand, of which only a strip
// shows, shows an upright index whichever side the strip is.
void PaintIndices(CardPainter& card, const std::string& text, const Paint& ink, const Path* emblem,
                  const Paint& emblemPaint) {
  const TextMask rank = RenderText(Face::kSansBold, 96, text);
  for (bool right : {false, true}) {
    const double indexX = right ? kCardWidth - kIndexX : kIndexX;
    for (bool turned : {false, true}) {
      TextPlacement at;
      at.cx = indexX;
      at.cy = kRankY;
      at.height = kRankHeight;
      at.maxWidth = kRankMaxWidth;
      if (turned) {
        at.cx = kCardWidth - at.cx;
        at.cy = kCardHeight - at.cy;
        at.halfTurn = true;
      }
      card.Text(rank, at, ink);
      if (!emblem) continue;
      Affine m = Affine::Scale(kIndexSuitHeight, kIndexSuitHeight).Then(Affine::Translate(indexX, kIndexSuitY));
      if (turned) m = m.Then(Affine::HalfTurnAbout(kMidX, kMidY));
      Path placed;
      placed.AddPath(*emblem, m);
      card.Fill(placed, emblemPaint);
    }
  }
}

void PaintSuitIndices(CardPainter& card, const CardSpec& c, IndexLanguage language) {
  const Path emblem = SuitShape(c.suit);
  PaintIndices(card, IndexText(c, language), Solid(SuitInk(c.suit)), &emblem, Solid(SuitInk(c.suit)));
}

// Pip positions of the number cards, as (column, row) fractions of the grid: column 0 left,
// 0.5 middle, 1 right; row 0 top, 1 bottom.
struct PipAt {
  double column, row;
};
std::vector<PipAt> PipLayout(int rank) {
  const double third = 1.0 / 3, sixth = 1.0 / 6;
  switch (rank) {
    case 2: return {{0.5, 0}, {0.5, 1}};
    case 3: return {{0.5, 0}, {0.5, 0.5}, {0.5, 1}};
    case 4: return {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    case 5: return {{0, 0}, {1, 0}, {0.5, 0.5}, {0, 1}, {1, 1}};
    case 6: return {{0, 0}, {1, 0}, {0, 0.5}, {1, 0.5}, {0, 1}, {1, 1}};
    case 7: return {{0, 0}, {1, 0}, {0.5, 0.25}, {0, 0.5}, {1, 0.5}, {0, 1}, {1, 1}};
    case 8: return {{0, 0}, {1, 0}, {0.5, 0.25}, {0, 0.5}, {1, 0.5}, {0.5, 0.75}, {0, 1}, {1, 1}};
    case 9:
      return {{0, 0}, {1, 0}, {0, third}, {1, third}, {0.5, 0.5}, {0, 2 * third}, {1, 2 * third}, {0, 1}, {1, 1}};
    case 10:
      return {{0, 0},         {1, 0},         {0.5, sixth},     {0, third}, {1, third},
              {0, 2 * third}, {1, 2 * third}, {0.5, 5 * sixth}, {0, 1},     {1, 1}};
    default: return {};
  }
}

void PaintPips(CardPainter& card, const CardSpec& c, IndexLanguage language) {
  PaintPaper(card, kPaper);
  PaintSuitIndices(card, c, language);
  if (c.rank == 1) {
    // The single emblem, large, on a faint halo with a fine ring around it.
    const double h = c.ace ? 27 : 24;
    card.Fill(Ring(kMidX, kMidY, 17.2, 0.45), WithAlpha(SuitInk(c.suit), 0.55f));
    Path halo;
    halo.AddCircle(kMidX, kMidY, 16.4);
    card.Fill(halo, RadialGradient({kMidX, kMidY}, 16.4, WithAlpha(SuitInk(c.suit), 0.07f), WithAlpha(SuitInk(c.suit), 0.0f)));
    card.Shadow(PlacedSuit(c.suit, kMidX, kMidY, h, false), 0.5, 0.8, 3.0, Hex(0x000000, 0.28f));
    card.Pip(c.suit, kMidX, kMidY, h, false);
    return;
  }
  for (const PipAt& p : PipLayout(c.rank)) {
    const double x = kLeftColumn + p.column * (kRightColumn - kLeftColumn);
    const double y = kTopRow + p.row * (kBottomRow - kTopRow);
    card.Pip(c.suit, x, y, kPipHeight, y > kMidY + 0.01);
  }
}

// --- Court cards ----------------------------------------------------------------------------

// The figure panel, inside the indices.
constexpr double kPanelX = 13.1, kPanelY = 6.2;
constexpr double kPanelW = kCardWidth - 2 * kPanelX, kPanelH = kCardHeight - 2 * kPanelY;

struct CourtLook {
  Color top, bottom;  // the panel's ground
  Color accent;       // the inner frame and the ornaments
};

CourtLook LookOf(int rank) {
  switch (rank) {
    case kKing: return {Hex(0xfbf0cf), Hex(0xeed49a), Hex(0xb8861f)};
    case kQueen: return {Hex(0xfbe8ee), Hex(0xefc4d1), Hex(0xa84a69)};
    case kKnight: return {Hex(0xe9f3e4), Hex(0xc6ddba), Hex(0x4f7f45)};
    default: return {Hex(0xe6eef9), Hex(0xc2d3ec), Hex(0x3f639b)};
  }
}

// Each rank's headdress or token, in a box 1 wide and about 0.7 tall centred on (0, 0).
Path CourtEmblem(int rank) {
  Path p;
  switch (rank) {
    case kKing:  // a crown of three points, each tipped with a pearl
      p.AddPolygon({{-0.42, 0.32}, {-0.48, -0.18}, {-0.2, 0.05}, {0, -0.3}, {0.2, 0.05}, {0.48, -0.18}, {0.42, 0.32}});
      p.AddCircle(-0.48, -0.2, 0.075);
      p.AddCircle(0, -0.33, 0.085);
      p.AddCircle(0.48, -0.2, 0.075);
      p.AddRect(-0.44, 0.26, 0.88, 0.1);
      break;
    case kQueen: {  // a coronet: a band under five pearls on a curve
      p.MoveTo(-0.45, 0.34);
      p.LineTo(-0.45, 0.12);
      p.QuadTo(0, -0.22, 0.45, 0.12);
      p.LineTo(0.45, 0.34);
      for (int i = 0; i < 5; ++i) {
        const double t = -0.4 + 0.2 * i;
        const double y = 0.12 - 0.34 * (1 - (t / 0.45) * (t / 0.45)) * 0.5 - 0.1;
        p.AddCircle(t, y, 0.07);
      }
      break;
    }
    case kKnight: {  // a horseshoe, open end down, with its nail holes
      p.MoveTo(-0.38, 0.36);
      p.CubicTo(-0.56, -0.02, -0.36, -0.36, 0, -0.36);
      p.CubicTo(0.36, -0.36, 0.56, -0.02, 0.38, 0.36);
      p.LineTo(0.2, 0.36);
      p.CubicTo(0.33, 0.02, 0.2, -0.18, 0, -0.18);
      p.CubicTo(-0.2, -0.18, -0.33, 0.02, -0.2, 0.36);
      p.AddRect(-0.44, 0.3, 0.26, 0.08);
      p.AddRect(0.18, 0.3, 0.26, 0.08);
      for (double side : {-1.0, 1.0}) {
        p.AddCircle(side * 0.33, 0.12, 0.03, true);
        p.AddCircle(side * 0.29, -0.1, 0.03, true);
        p.AddCircle(side * 0.14, -0.25, 0.03, true);
      }
      break;
    }
    default:  // the valet's plume: a feather leaning right
      p.MoveTo(-0.3, 0.36);
      p.CubicTo(-0.35, 0.0, -0.05, -0.3, 0.42, -0.36);
      p.CubicTo(0.3, -0.05, 0.1, 0.25, -0.3, 0.36);
      p.AddRect(-0.36, 0.28, 0.2, 0.08);
      break;
  }
  return p;
}

void PaintCourtHalf(CardPainter& card, const CardSpec& c, IndexLanguage language, const CourtLook& look,
                    bool turned) {
  const Affine half = turned ? Affine::HalfTurnAbout(kMidX, kMidY) : Affine();
  // Emblem of the rank, at the top of the half.
  const double emblemY = kPanelY + 6.4, emblemSize = 9.0;
  Path emblem;
  emblem.AddPath(CourtEmblem(c.rank),
                 Affine::Scale(emblemSize, emblemSize).Then(Affine::Translate(kMidX, emblemY)).Then(half));
  Path shadow;
  shadow.AddPath(emblem, Affine());
  card.Shadow(shadow, 0.3, 0.5, 1.5, Hex(0x000000, 0.3f));
  const double gy0 = turned ? kCardHeight - emblemY + 3 : emblemY - 3;
  const double gy1 = turned ? kCardHeight - emblemY - 3 : emblemY + 3;
  card.Fill(emblem, LinearGradient({0, gy0}, Shade(look.accent, 1.35), {0, gy1}, Shade(look.accent, 0.8)));

  // The rank letter, large, with the suit emblem below it.
  const TextMask letter = RenderText(Face::kSerifBold, 160, IndexText(c, language));
  TextPlacement at;
  at.cx = kMidX;
  at.cy = kPanelY + 17.2;
  at.height = 10.5;
  if (turned) {
    at.cx = kCardWidth - at.cx;
    at.cy = kCardHeight - at.cy;
    at.halfTurn = true;
  }
  card.Text(letter, at, Solid(Shade(SuitInk(c.suit), 0.92)));

  const double suitY = kPanelY + 28.6, suitH = 10.2;
  const double sy = turned ? kCardHeight - suitY : suitY;
  card.Shadow(PlacedSuit(c.suit, kMidX, sy, suitH, turned), 0.35, 0.6, 2.0, Hex(0x000000, 0.3f));
  card.Pip(c.suit, kMidX, sy, suitH, turned);
}

void PaintCourt(CardPainter& card, const CardSpec& c, IndexLanguage language) {
  PaintPaper(card, kPaper);
  PaintSuitIndices(card, c, language);
  const CourtLook look = LookOf(c.rank);
  Path panel;
  panel.AddRoundRect(kPanelX, kPanelY, kPanelW, kPanelH, 1.6, 1.6);
  card.Fill(panel, [&look](Vec2 p) {
    // The ground darkens toward the middle from both ends, so both halves match.
    const double t = 1 - std::fabs(p.y - kMidY) / (kPanelH / 2);
    return Mix(look.top, look.bottom, t);
  });
  // A faint diagonal lattice over the ground.
  Path lattice;
  for (double d = -kPanelH; d < kPanelW + kPanelH; d += 3.2) {
    lattice.AddLine({kPanelX + d, kPanelY}, {kPanelX + d - kPanelH * 0.6, kPanelY + kPanelH}, 0.22);
    lattice.AddLine({kPanelX + d - kPanelH * 0.6, kPanelY}, {kPanelX + d, kPanelY + kPanelH}, 0.22);
  }
  Canvas latticeLayer(kCardTextureSize, kCardTextureSize);
  latticeLayer.Fill(lattice, card.ToPixels(), WithAlpha(look.accent, 0.10f));
  // Kept inside the panel.
  card.Picture().Composite(latticeLayer, RasterizePath(panel, card.ToPixels(), kCardTextureSize, kCardTextureSize));
  // Frame: the suit's ink outside, the rank's accent inside.
  card.Fill(RectFrame(kPanelX, kPanelY, kPanelW, kPanelH, 0.55, 1.6), SuitInk(c.suit));
  card.Fill(RectFrame(kPanelX + 1.3, kPanelY + 1.3, kPanelW - 2.6, kPanelH - 2.6, 0.35, 0.8), look.accent);
  // The divider between the two halves, with a small lozenge in the middle.
  Path divider;
  divider.AddRect(kPanelX + 2.4, kMidY - 0.18, kPanelW - 4.8, 0.36);
  divider.AddPolygon({{kMidX, kMidY - 1.6}, {kMidX + 2.2, kMidY}, {kMidX, kMidY + 1.6}, {kMidX - 2.2, kMidY}});
  card.Fill(divider, look.accent);
  PaintCourtHalf(card, c, language, look, false);
  PaintCourtHalf(card, c, language, look, true);
}

// --- Trumps and the Excuse ------------------------------------------------------------------

const Color kTrumpTop = Hex(0xfbf3da), kTrumpBottom = Hex(0xefdcab);

void PaintTrumpGround(CardPainter& card) {
  Path all;
  all.AddRect(0, 0, kCardWidth, kCardHeight);
  card.Fill(all, [](Vec2 p) { return Mix(kTrumpTop, kTrumpBottom, 1 - std::fabs(p.y - kMidY) / kMidY); });
  Path edge = CardOutline(0.25);
  edge.AddPath(CardOutline(0.95, true));
  card.Fill(edge, Hex(0xa89368));
}

// An ornamental band across the card: a gold strip edged in deep red, carrying a chain of
// lozenges and pearls.
void PaintBand(CardPainter& card, double y, double h) {
  const double x0 = 15.6, x1 = kCardWidth - 15.6;
  Path strip;
  strip.AddRect(x0, y, x1 - x0, h);
  card.Fill(strip, LinearGradient({0, y}, Hex(0xe9c766), {0, y + h}, Hex(0xc2922c)));
  Path edges;
  edges.AddRect(x0, y, x1 - x0, 0.4);
  edges.AddRect(x0, y + h - 0.4, x1 - x0, 0.4);
  card.Fill(edges, Hex(0x7d1a22));
  Path chain;
  const double cy = y + h / 2, step = 2.8;
  const int n = static_cast<int>((x1 - x0) / step);
  const double start = kMidX - (n - 1) * step / 2;
  for (int i = 0; i < n; ++i) {
    const double cx = start + i * step;
    if (i % 2 == 0) {
      chain.AddPolygon({{cx, cy - h * 0.3}, {cx + 1.0, cy}, {cx, cy + h * 0.3}, {cx - 1.0, cy}});
    } else {
      chain.AddCircle(cx, cy, 0.45);
    }
  }
  card.Fill(chain, Hex(0x7d1a22));
}

// The medallion: a navy disc ringed in gold.
void PaintMedallion(CardPainter& card, double r) {
  Path disc;
  disc.AddCircle(kMidX, kMidY, r);
  card.Shadow(disc, 0.3, 0.6, 3.0, Hex(0x000000, 0.3f));
  card.Fill(disc, RadialGradient({kMidX - r * 0.3, kMidY - r * 0.35}, r * 1.5, Hex(0x35539a), Hex(0x141f45)));
  card.Fill(Ring(kMidX, kMidY, r, 1.1), LinearGradient({0, kMidY - r}, Hex(0xf0d27a), {0, kMidY + r}, Hex(0xa57a1f)));
  card.Fill(Ring(kMidX, kMidY, r - 1.9, 0.3), Hex(0xd9b457));
}

void PaintTrump(CardPainter& card, const CardSpec& c) {
  PaintTrumpGround(card);
  const Path star = StarShape();
  PaintIndices(card, IndexText(c, IndexLanguage::kFrench), Solid(kNavy), &star, Solid(Hex(0xb0821f)));
  PaintBand(card, 8.0, 4.6);
  PaintBand(card, kCardHeight - 8.0 - 4.6, 4.6);
  // Twelve rays behind the medallion.
  Path rays;
  for (int i = 0; i < 16; ++i) {
    const double a = i * 3.14159265358979 / 8;
    const double r0 = 14.5, r1 = 23;
    const double da = 0.07;
    rays.AddPolygon({{kMidX + r0 * std::cos(a - da), kMidY + r0 * std::sin(a - da)},
                     {kMidX + r1 * std::cos(a), kMidY + r1 * std::sin(a) * 1.1},
                     {kMidX + r0 * std::cos(a + da), kMidY + r0 * std::sin(a + da)}});
  }
  card.Fill(rays, WithAlpha(Hex(0xc0902a), 0.55f));
  PaintMedallion(card, 15.5);
  const TextMask number = RenderText(Face::kSerifBold, 200, std::to_string(c.rank));
  TextPlacement at;
  at.cx = kMidX;
  at.cy = kMidY;
  at.height = 14.0;
  at.maxWidth = 21.0;
  at.widthScale = 1.25;
  card.Text(number, at, LinearGradient({0, kMidY - 7}, Hex(0xfff3c4), {0, kMidY + 7}, Hex(0xe2b64e)));
}

void PaintExcuse(CardPainter& card) {
  PaintTrumpGround(card);
  const Path star = StarShape();
  PaintIndices(card, "", Solid(kNavy), nullptr, Solid(kNavy));
  // The corner marks are stars alone, at the height of the rank, in the four corners.
  for (bool right : {false, true}) {
    for (bool turned : {false, true}) {
      Affine m = Affine::Scale(8.0, 8.0).Then(Affine::Translate(right ? kCardWidth - kIndexX : kIndexX, kRankY + 1));
      if (turned) m = m.Then(Affine::HalfTurnAbout(kMidX, kMidY));
      Path s;
      s.AddPath(star, m);
      card.Fill(s, Solid(Hex(0xb0821f)));
    }
  }
  PaintBand(card, 8.0, 4.6);
  PaintBand(card, kCardHeight - 8.0 - 4.6, 4.6);
  PaintMedallion(card, 15.5);
  Path big;
  big.AddPath(star, Affine::Scale(19, 19).Then(Affine::Translate(kMidX, kMidY - 0.4)));
  card.Fill(big, LinearGradient({0, kMidY - 9}, Hex(0xfff0b8), {0, kMidY + 9}, Hex(0xdaa838)));
  const TextMask name = RenderText(Face::kSerifBold, 120, "EXCUSE");
  for (bool turned : {false, true}) {
    TextPlacement at;
    at.cx = kMidX;
    at.cy = turned ? kMidY - 20.5 : kMidY + 20.5;
    at.height = 4.0;
    at.maxWidth = 26;
    at.halfTurn = turned;
    card.Text(name, at, Solid(Hex(0x7d1a22)));
  }
}

}  // namespace

Canvas DrawCardFace(const CardSpec& card, IndexLanguage language) {
  CardPainter painter;
  switch (card.kind) {
    case CardKind::kPips: PaintPips(painter, card, language); break;
    case CardKind::kCourt: PaintCourt(painter, card, language); break;
    case CardKind::kTrump: PaintTrump(painter, card); break;
    case CardKind::kExcuse: PaintExcuse(painter); break;
  }
  return painter.Picture();
}

}  // namespace assets
