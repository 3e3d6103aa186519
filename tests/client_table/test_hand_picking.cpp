// Which card of a fanned hand the pointer picks, against what a real frame shows under it: the
// hand of the south seat as belote lays it out, eight cards with faces of one plain colour each,
// drawn on llvmpipe from the south seat's camera. The colour under the pointer names the card
// on top there, and the pick must give that card, in the zones where neighbours overlap too.
// A hovered or selected card is drawn raised, and both the hover and the click follow the frame
// as drawn: the hover raises a card that still shows under the pointer once raised (none on the
// strip that a raised card uncovers and covers again when it falls), and the click meets the
// card the frame shows, raised cards and all, which after the hover is the hovered card. The
// hint's arrow stands over the part of its card that the fan leaves in sight.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "client/table/movable.h"
#include "client/table/placement.h"
#include "tests/client_table/face_set_folder.h"
#include "tests/client_table/gl_table_fixture.h"

namespace {

constexpr int kCards = 8;
// One plain face colour per card, far apart in hue so that the lit faces still tell apart.
constexpr uint32_t kFaceColours[kCards] = {0xFFFF0000, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF,
                                           0xFF0000FF, 0xFFFF00FF, 0xFFFF8000, 0xFF8000FF};
constexpr int kNoCard = kShowsDarkness, kUnclear = kShowsUnclear;

// A card set "hand" whose faces c0.png .. c7.png are plain colours.
std::vector<std::pair<std::string, gfxtest::Frame>> HandFaces() {
  std::vector<std::pair<std::string, gfxtest::Frame>> faces;
  for (int i = 0; i < kCards; ++i) faces.emplace_back("c" + std::to_string(i) + ".png", PlainPicture(64, 64, kFaceColours[i]));
  return faces;
}

const std::vector<uint32_t> kFaces(kFaceColours, kFaceColours + kCards);

// The card shown at (x, y), kNoCard over the black ground, kUnclear on a rim, an edge or
// anything else: the pick ray runs through a pixel corner, so a pixel on an edge could go either
// way.
int CardShownAround(const gfxtest::Frame& f, int x, int y) { return ColourShownAround(f, x, y, kFaces); }

class HandPicking : public TableOnGl {
 protected:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();
    SetUpIn(data.Path().c_str());
    // The south seat's hand and camera, as the belote script places them.
    game->CreateContainer(1, 0, 200, 0, -425, 0, 180, 0, 1);
    for (int i = 0; i < kCards; ++i)
      ASSERT_EQ(game->CreateCard(0, 100 + i, 0, i, ("c" + std::to_string(i) + ".png").c_str(), "hand", 1), 0);
    SettleMoves();
    CCamera& camera = *renderer->GetCamera();
    camera.SetPosition(200, 400, -725);
    camera.SetTarget(200, 0, -175);
    camera.AddDistance(400);  // as the seat's INIT_PLAYER leaves it
  }

  CCard* Card(int i) { return game->GetCardById(100 + i); }
  // The card index the pick gives at (x, y), or kNoCard; the hovered card is left as it was.
  int PickAt(ScreenPoint p) {
    CCard* hovered = CCard::GetHovered();
    const int id = game->PickCard(p.x, p.y);
    CCard::SetHovered(hovered);
    return id < 0 ? kNoCard : id - 100;
  }
  // The card on top at (x, y) with no card raised, or kNoCard; the hover and selection are left as
  // they were.
  int RestingPick(ScreenPoint p) {
    CCard* hovered = CCard::GetHovered();
    std::vector<int> selected;
    for (int i = 0; i < kCards; ++i) selected.push_back(Card(i)->IsSelected()), Card(i)->SetSelected(0);
    CCard::SetHovered(nullptr);
    const int id = game->PickCardAsDrawn(p.x, p.y);
    for (int i = 0; i < kCards; ++i) Card(i)->SetSelected(selected[i]);
    CCard::SetHovered(hovered);
    return id < 0 ? kNoCard : id - 100;
  }
  // How many cards, at their resting places, lie under the pointer.
  int CardsUnder(ScreenPoint p) {
    int count = 0;
    for (int i = 0; i < kCards; ++i) {
      for (int j = 0; j < kCards; ++j) Card(j)->SetMoving(j != i);  // moving cards are not picked
      count += PickAt(p) == i;
    }
    for (int j = 0; j < kCards; ++j) Card(j)->SetMoving(0);
    return count;
  }
  // The pixel under the point (u, v) of card i's face, u across the width and v along the height
  // in half sizes (v = -1 is the top edge of the picture), with the card at `position`.
  ScreenPoint OnFace(int i, float u, float v, const CVector3& position) {
    const CQuaternion& q = Card(i)->GetOrientation();
    const CVector3 p = Sum(Sum(position, (u * CCard::GetCardWidth() / 2) * LocalX(q)),
                           Sum((CCard::GetCardThickness() / 2) * LocalY(q), (v * CCard::GetCardHeight() / 2) * LocalZ(q)));
    return Project(p);
  }
  ScreenPoint OnRestingFace(int i, float u, float v) { return OnFace(i, u, v, Card(i)->GetPosition()); }
  // The same on the card as it is drawn raised: 0.2 card heights towards its top edge.
  ScreenPoint OnRaisedFace(int i, float u, float v) {
    const CVector3 raise = (0.2f * CCard::GetCardHeight()) * LocalZ(Card(i)->GetOrientation());
    return OnFace(i, u, v, Difference(Card(i)->GetPosition(), raise));
  }
  // The screen box round the corners of every card at rest, and raised too when asked.
  void HandBounds(bool raisedToo, ScreenPoint& low, ScreenPoint& high) {
    low = high = OnRestingFace(0, 0, 0);
    for (int i = 0; i < kCards; ++i)
      for (float u : {-1.0f, 1.0f})
        for (float v : {-1.0f, 1.0f})
          for (const ScreenPoint& p : {OnRestingFace(i, u, v), raisedToo ? OnRaisedFace(i, u, v) : OnRestingFace(i, u, v)}) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
          }
  }
  FaceSetFolder data{"hand", HandFaces()};
};

TEST_F(HandPicking, ThePickGivesTheCardThatShowsUnderThePointer) {
  const gfxtest::Frame frame = Screenshot("HandPicking.resting");
  struct Case {
    const char* what;
    int card;
    float u, v;
    bool overlap;  // the point lies on two cards or more
  } cases[] = {
      {"the middle of the first card", 0, 0.0f, 0.0f, false},
      {"the middle of the last card", 7, 0.0f, 0.0f, false},
      {"the left of a middle card, where its neighbour lies too", 3, -0.7f, 0.0f, true},
      {"the right of the same card", 3, 0.7f, 0.0f, true},
      {"low on the right of a card, towards the fan's point", 4, 0.6f, 0.6f, true},
      {"the top right corner of a card, the fan's widest part", 4, 0.75f, -0.8f, true},
      {"the top left corner of the first card", 0, -0.8f, -0.85f, false},
      {"the top right corner of the last card", 7, 0.8f, -0.85f, false},
      {"beside the first card", 0, -1.6f, 0.0f, false},
      {"above the last card", 7, 0.0f, -1.4f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenPoint p = OnRestingFace(c.card, c.u, c.v);
    const int shown = CardShownAround(frame, p.x, p.y);
    ASSERT_NE(shown, kUnclear) << "at " << p.x << ", " << p.y;
    EXPECT_EQ(PickAt(p), shown) << "at " << p.x << ", " << p.y;
    if (c.overlap) {
      EXPECT_GE(CardsUnder(p), 2) << "at " << p.x << ", " << p.y;
    }
  }

  // Every clear pixel over the hand and round it, every third pixel each way.
  ScreenPoint low, high;
  HandBounds(false, low, high);
  int checked = 0, onCards = 0;
  for (int y = low.y - 10; y <= high.y + 10; y += 3)
    for (int x = low.x - 10; x <= high.x + 10; x += 3) {
      const int shown = CardShownAround(frame, x, y);
      if (shown == kUnclear) continue;
      ++checked;
      onCards += shown >= 0;
      ASSERT_EQ(PickAt({x, y}), shown) << "at " << x << ", " << y;
    }
  EXPECT_GT(onCards, 500);
  EXPECT_GT(checked, onCards);
}

// The hint's arrow stands over the card it names: right under the arrow's middle, at the top of
// the faces, the frame shows that card, for each card of the fan.
TEST_F(HandPicking, TheHintsArrowStandsOverTheCardItNames) {
  const gfxtest::Frame frame = Screenshot("HandPicking.hint");
  const CVector3 middle = CCard::MarkerMiddle();
  for (int i = 0; i < kCards; ++i) {
    SCOPED_TRACE("card " + std::to_string(i));
    const ScreenPoint p = OnRestingFace(i, middle.x / (CCard::GetCardWidth() / 2), -0.8f);
    EXPECT_EQ(CardShownAround(frame, p.x, p.y), i) << "at " << p.x << ", " << p.y;
  }
}

// The hover from a card already raised: each case's pointer, the card hovered after the pick, and
// the frame drawn then shows the picked card under the pointer.
TEST_F(HandPicking, TheHoverRaisesACardThatStillShowsUnderThePointer) {
  struct Case {
    const char* what;
    bool selected;  // card 4 raised by the server's selection, else by the hover
    bool onRaised;  // (u, v) on card 4 as drawn raised, else as it rests
    float u, v;
    int hoveredAfter;  // the card hovered after the pick: 4, kNoCard for none, kUnclear for a neighbour
  } cases[] = {
      {"the top edge of the hovered card, beyond where it rests", false, true, 0.0f, -0.9f, 4},
      {"the top left corner of the hovered card, raised", false, true, -0.6f, -0.85f, 4},
      {"the right of the hovered card, over the card it covers", false, true, 0.7f, -0.2f, 4},
      {"the middle of the hovered card, under the cards that cover it", false, true, 0.0f, 0.0f, kUnclear},
      {"the strip the hover uncovers at the card's resting bottom right", false, false, 0.9f, 0.75f, kNoCard},
      {"the top edge of a selected card, beyond where it rests", true, true, 0.0f, -0.9f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCard::SetHovered(c.selected ? nullptr : Card(4));
    Card(4)->SetSelected(c.selected);
    const gfxtest::Frame before = Screenshot("HandPicking.raised");  // the frame also sets the projection
    const ScreenPoint p = c.onRaised ? OnRaisedFace(4, c.u, c.v) : OnRestingFace(4, c.u, c.v);
    ASSERT_NE(CardShownAround(before, p.x, p.y), kUnclear) << "at " << p.x << ", " << p.y;
    const int id = game->PickCard(p.x, p.y);
    const int picked = id < 0 ? kNoCard : id - 100;
    const CCard* hovered = CCard::GetHovered();
    const int hoveredAfter = hovered ? hovered->GetId() - 100 : kNoCard;
    if (c.hoveredAfter == kUnclear) {
      EXPECT_NE(hoveredAfter, 4);
      EXPECT_NE(hoveredAfter, kNoCard);
    } else {
      EXPECT_EQ(hoveredAfter, c.hoveredAfter);
    }
    if (hovered) {
      EXPECT_EQ(hoveredAfter, picked) << "the hover raises another card than the one picked";
    }
    const gfxtest::Frame after = Screenshot("HandPicking.hover");
    const int shown = CardShownAround(after, p.x, p.y);
    ASSERT_NE(shown, kUnclear) << "at " << p.x << ", " << p.y;
    EXPECT_EQ(picked, shown) << "at " << p.x << ", " << p.y;
    EXPECT_EQ(game->PickCardAsDrawn(p.x, p.y) - 100, shown) << "the click meets another card than the hover";
  }
  Card(4)->SetSelected(0);
  CCard::SetHovered(nullptr);
}

// The click's pick, against the frame as drawn with a card hovered and another selected: every
// clear pixel over the hand names the card the click meets, the narrow strips included.
TEST_F(HandPicking, AClickMeetsTheCardTheFrameShowsWithItsRaisedCards) {
  struct Case {
    const char* what;
    int hovered, selected;
    bool uncoversANeighbour;  // the raise shows part of a card that the hovered one covers at rest
  } cases[] = {
      {"a middle card hovered", 4, -1, true},
      {"the first card hovered, a middle one selected", 0, 5, false},
      {"the last card hovered, the first selected", 7, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCard::SetHovered(Card(c.hovered));
    if (c.selected >= 0) Card(c.selected)->SetSelected(1);
    const gfxtest::Frame raised = Screenshot("HandPicking.click");
    ScreenPoint low, high;
    HandBounds(true, low, high);
    int onCards = 0, onHoveredStrip = 0;
    for (int y = low.y - 10; y <= high.y + 10; y += 2)
      for (int x = low.x - 10; x <= high.x + 10; x += 2) {
        const int shown = CardShownAround(raised, x, y);
        if (shown == kUnclear) continue;
        onCards += shown >= 0;
        const int clicked = game->PickCardAsDrawn(x, y);
        ASSERT_EQ(clicked < 0 ? kNoCard : clicked - 100, shown) << "at " << x << ", " << y;
        // Where the hovered card rests on top but its raise shows a neighbour.
        onHoveredStrip += shown >= 0 && shown != c.hovered && RestingPick({x, y}) == c.hovered;
        // The hover moved there and the click after it meet the same card.
        const int hovered = game->PickCard(x, y);
        ASSERT_EQ(game->PickCardAsDrawn(x, y), hovered) << "at " << x << ", " << y;
        if (CCard::GetHovered()) {
          ASSERT_EQ(CCard::GetHovered()->GetId(), hovered) << "at " << x << ", " << y;
        }
        CCard::SetHovered(Card(c.hovered));
      }
    EXPECT_GT(onCards, 1000);
    EXPECT_EQ(onHoveredStrip > 0, c.uncoversANeighbour) << onHoveredStrip << " points of uncovered strips";
    EXPECT_EQ(CCard::GetHovered(), Card(c.hovered)) << "the click's pick leaves the hover";
    if (c.selected >= 0) Card(c.selected)->SetSelected(0);
  }
  CCard::SetHovered(nullptr);
}

}  // namespace
