// The containers' placement rules and their shifting insert and remove: column, row, reserve,
// hand fan, pot, the container pose messages, and the glides that follow an insert or a
// removal (run to their end on a fake clock).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "client/table/card.h"
#include "client/table/container.h"
#include "client/table/move_manager.h"
#include "client/table/placement.h"
#include "tests/client_table/table_outlets_recorder.h"

namespace {

constexpr float kH = 85.0f, kW = 55.0f;

// The turn of a card about the container's vertical axis: the azimuth of its local Z axis.
float TurnAboutY(const CQuaternion& q) {
  const CVector3 z = LocalZ(q);
  return std::atan2(z.x, z.z);
}
// The angle by which the card's face normal leans from straight up.
float Lean(const CQuaternion& q) { return std::acos(std::fmax(-1.0f, std::fmin(1.0f, LocalY(q).y))); }

void ExpectNear(const CVector3& a, const CVector3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectSameRotation(const CQuaternion& a, const CQuaternion& b) {
  // q and -q are the same rotation.
  const float dot = CQuaternion::Dot(a, b);
  EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << a.w << " " << a.x << " " << a.y << " " << a.z << " vs " << b.w << " "
                                           << b.x << " " << b.y << " " << b.z;
}

class Containers : public ::testing::Test {
 protected:
  Containers() {
    CCard::SetCardSize(55, 85);
    CMoveManager::Init();
    CMoveManager::RestartTiming();
  }
  ~Containers() override {
    CMoveManager::Release();
    CCard::FreeList();
  }

  CCard* AddCard(CContainer& c, int id, int faceUp = 1, int index = -1) {
    CVector3 p;
    CQuaternion q;
    c.PlacementOf(index, faceUp, p, q);
    // A container of no table: its cards name index 0.
    CCard* card = new CCard(nullptr, id, 0, 0, p.x, p.y, p.z, q.w, q.x, q.y, q.z, "", "", 0, faceUp);
    c.InsertCard(card, index);
    return card;
  }
  // Runs every pending glide to its end.
  void Settle() {
    out.now += 5000;
    CMoveManager::Update();
    ASSERT_EQ(CMoveManager::IsBusy(), 0);
  }

  OutletsRecorder out;
};

CQuaternion Turned(float ax, float ay, float az) { return OrientationFromDegrees(ax, ay, az); }

TEST_F(Containers, AColumnStepsAQuarterHeightAlongItsZAndARowAQuarterWidthAlongItsX) {
  const CQuaternion q = Turned(0, 90, 0);  // local Z = world +X, local X = world -Z
  CColumn column(0, 10, 0, 20, q.w, q.x, q.y, q.z, 1);
  CRow row(0, 10, 0, 20, q.w, q.x, q.y, q.z, 1);
  CVector3 p;
  CQuaternion o;
  column.PlacementOf(4, 1, p, o);
  ExpectNear(p, CVector3{10 + 85, 0, 20});
  EXPECT_NEAR(Lean(o), 0.05f, 1e-4);
  row.PlacementOf(1, 1, p, o);
  ExpectNear(p, CVector3{10, 0, 20 - 13.75f});
  EXPECT_NEAR(Lean(o), 0.05f, 1e-4);
}

// Nine cards to a line; the tenth starts the next line a third of a card height down the faces
// (local +Z, the pictures' tops being at -Z), lifted over the line before by the tilt across a
// card and two thicknesses.
TEST_F(Containers, ARowStartsANewLineDownTheFacesEveryNineCards) {
  CRow row(0, 0, 0, 0, 1, 0, 0, 0, 1);
  for (int id = 1; id <= 21; ++id) AddCard(row, id);
  const float lift = 55 * 0.05f + 2 * 0.5f, drop = 0.32f * 85;
  struct Case {
    int index;
    CVector3 at;
  } cases[] = {{0, {0, 0, 0}},
               {8, {8 * 13.75f, 0, 0}},
               {9, {0, lift, drop}},
               {11, {2 * 13.75f, lift, drop}},
               {20, {2 * 13.75f, 2 * lift, 2 * drop}},
               {-1, {3 * 13.75f, 2 * lift, 2 * drop}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    CVector3 p;
    CQuaternion o;
    row.PlacementOf(c.index, 1, p, o);
    ExpectNear(p, c.at);
    EXPECT_NEAR(Lean(o), 0.05f, 1e-4);
  }
}

TEST_F(Containers, AHandFansItsCardsByTheCountBeforeTheInsertion) {
  CHand hand(0, 0, 0, 0, 1, 0, 0, 0, 0);
  AddCard(hand, 1);
  AddCard(hand, 2);
  // A third card: positions 0, 1, 2 are placed with n = 2.
  const float expected[] = {-3.0f / 16, -1.0f / 16, 1.0f / 16};
  for (int i = 0; i < 3; ++i) {
    CVector3 p;
    CQuaternion q;
    hand.PlacementOf(i, 1, p, q);
    EXPECT_NEAR(TurnAboutY(q), expected[i], 1e-5) << i;
  }
}

// Up to eighteen cards a hand steps 1/8 radian from card to card; a larger one (tarot's 24 at
// three seats) closes its steps so that its fan is no wider than eighteen cards', its last cards
// as high over the fan's centre, clear of the plate under it.
TEST_F(Containers, AHandPastEighteenCardsIsNoWiderThanEighteen) {
  struct Case {
    int cards;
    float step;
  } cases[] = {{10, 0.125f}, {18, 0.125f}, {19, 0.125f * 19 / 20}, {24, 0.125f * 19 / 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cards) + " cards");
    CHand hand(0, 0, 0, 0, 1, 0, 0, 0, 0);
    for (int id = 1; id <= c.cards; ++id) AddCard(hand, id);
    std::vector<float> turns;
    for (int i = 0; i < c.cards; ++i) {
      CVector3 p;
      CQuaternion q;
      hand.PlacementOf(i, 1, p, q);
      turns.push_back(TurnAboutY(q));
    }
    for (size_t i = 1; i < turns.size(); ++i) EXPECT_NEAR(turns[i] - turns[i - 1], c.step, 1e-5) << i;
    EXPECT_NEAR(turns.front(), -(c.cards + 1) * c.step / 2, 1e-5);
    EXPECT_GE(turns.front(), -19 * 0.125f / 2 - 1e-5) << "wider than eighteen cards";
  }
}

TEST_F(Containers, ALoneCardInAHandLiesOffTheCentreTurnedBackASixteenth) {
  const CQuaternion q = Turned(0, 30, 0);
  CHand hand(0, 100, 5, -50, q.w, q.x, q.y, q.z, 0);
  CVector3 p;
  CQuaternion o;
  hand.PlacementOf(-1, 1, p, o);
  const CVector3 x = LocalX(q), z = LocalZ(q);
  ExpectNear(p, CVector3{100 + 5.309f * x.x - 84.834f * z.x, 5, -50 + 5.309f * x.z - 84.834f * z.z}, 2e-3f);
  EXPECT_NEAR(TurnAboutY(o) - TurnAboutY(q), -1.0f / 16, 1e-5);
  EXPECT_NEAR(Lean(o), 0.1f, 1e-4);
  hand.PlacementOf(-1, 0, p, o);
  EXPECT_NEAR(Lean(o), 2 * 3.1415927f - 3.2415926f, 1e-4);  // a half turn plus 0.1 about its long axis
}

TEST_F(Containers, AfterARemovalAHandIsPlacedWithTheNewCount) {
  CHand hand(0, 0, 0, 0, 1, 0, 0, 0, 0);
  for (int id = 1; id <= 4; ++id) AddCard(hand, id);
  Settle();
  CCard* removed = hand.RemoveCard(2);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->GetId(), 2);
  EXPECT_EQ(CMoveManager::IsBusy(), 3);
  Settle();
  const float expected[] = {-4.0f / 16, -2.0f / 16, 0.0f};
  ASSERT_EQ(hand.Cards().size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(TurnAboutY(hand.Cards()[i]->GetOrientation()), expected[i], 1e-5) << i;
}

TEST_F(Containers, FaceDownCardsAreTurnedAboutTheirLongAxis) {
  const CQuaternion q = Turned(0, 45, 0);
  CReserve reserve(0, 0, 0, 0, q.w, q.x, q.y, q.z, 1);
  CVector3 p;
  CQuaternion o;
  reserve.PlacementOf(-1, 0, p, o);
  ExpectSameRotation(o, AxisAngle(LocalZ(q), 3.1415927f).Multiply(q));
  reserve.PlacementOf(-1, 1, p, o);
  ExpectSameRotation(o, q);
}

TEST_F(Containers, AReserveStacksOneThicknessPerCard) {
  CReserve reserve(0, 3, 4, 5, 1, 0, 0, 0, 1);
  for (int id = 1; id <= 3; ++id) AddCard(reserve, id, 0);
  EXPECT_NEAR(reserve.Cards()[2]->GetPosition().y, 4 + 2 * 0.5f, 1e-5);
}

TEST_F(Containers, APotOverlapsItsCardsByHalfAWidthAndWrapsEveryEight) {
  const CQuaternion q = Turned(0, 90, 0);
  CPot pot(0, 10, 0, 0, q.w, q.x, q.y, q.z, 1);
  for (int id = 0; id < 10; ++id) AddCard(pot, id, id % 2);
  const CVector3 x = LocalX(q);
  for (int i : {0, 1, 7, 8, 9}) {
    SCOPED_TRACE(i);
    const float across = 0.5f * (i % 8) * kW;
    ExpectNear(pot.Cards()[i]->GetPosition(), CVector3{10 + across * x.x, i * 0.5f, across * x.z});
    ExpectSameRotation(pot.Cards()[i]->GetOrientation(), i % 2 ? q : Flip(q));
  }
}

TEST_F(Containers, AnIndexPastTheEndAppendsToARowButGoesToTheFrontOfAHand) {
  CRow row(0, 0, 0, 0, 1, 0, 0, 0, 1);
  CHand hand(0, 0, 0, 0, 1, 0, 0, 0, 0);
  for (int id = 1; id <= 3; ++id) {
    AddCard(row, id);
    AddCard(hand, 10 + id);
  }
  Settle();
  CCard* toRow = new CCard(nullptr, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0, "", "", 0, 1);
  row.InsertCard(toRow, 7);
  EXPECT_EQ(row.Cards().back(), toRow);
  EXPECT_EQ(CMoveManager::IsBusy(), 0);
  CCard* toHand = new CCard(nullptr, 14, 0, 0, 0, 0, 0, 1, 0, 0, 0, "", "", 1, 1);
  hand.InsertCard(toHand, 7);
  EXPECT_EQ(hand.Cards().front(), toHand);
  EXPECT_EQ(CMoveManager::IsBusy(), 3);
}

TEST_F(Containers, AnInsertInsideARowShiftsTheCardsBehindAndARemovalCloses) {
  CRow row(0, 0, 0, 0, 1, 0, 0, 0, 1);
  for (int id = 1; id <= 3; ++id) AddCard(row, id);
  CCard* card = new CCard(nullptr, 9, 0, 0, 0, 0, 0, 1, 0, 0, 0, "", "", 0, 1);
  row.InsertCard(card, 1);
  EXPECT_EQ(CMoveManager::IsBusy(), 2);
  Settle();
  EXPECT_NEAR(row.Cards()[3]->GetPosition().x, 3 * 13.75f, 1e-3);
  EXPECT_EQ(row.RemoveCard(9), card);
  EXPECT_EQ(CMoveManager::IsBusy(), 2);
  Settle();
  EXPECT_NEAR(row.Cards()[2]->GetPosition().x, 2 * 13.75f, 1e-3);
  EXPECT_TRUE(out.posted.empty());  // glides are never acknowledged
}

TEST_F(Containers, RemovingAnUnknownIdGivesNullAndMovesNothing) {
  CRow row(0, 0, 0, 0, 1, 0, 0, 0, 1);
  CHand hand(0, 0, 0, 0, 1, 0, 0, 0, 0);
  AddCard(row, 1);
  AddCard(hand, 2);
  Settle();
  EXPECT_EQ(row.RemoveCard(99), nullptr);
  EXPECT_EQ(hand.RemoveCard(99), nullptr);
  EXPECT_EQ(CMoveManager::IsBusy(), 0);
  EXPECT_EQ(row.Cards().size(), 1u);
}

TEST_F(Containers, PositionPilesEveryCardOnThePointAndRotationDropsTheTilt) {
  CColumn column(0, 0, 0, 0, 1, 0, 0, 0, 1);
  for (int id = 1; id <= 5; ++id) AddCard(column, id, id == 5 ? 0 : 1);
  column.SetPosition(30, 1, -40);
  for (CCard* card : column.Cards()) ExpectNear(card->GetPosition(), CVector3{30, 1, -40});
  ExpectNear(column.GetPosition(), CVector3{30, 1, -40});
  column.SetRotation(0, 90, 0);
  const CQuaternion q = OrientationFromDegrees(0, 90, 0);
  ExpectSameRotation(column.GetOrientation(), q);
  for (int i = 0; i < 4; ++i) ExpectSameRotation(column.Cards()[i]->GetOrientation(), q);
  ExpectSameRotation(column.Cards()[4]->GetOrientation(), Flip(q));
}

TEST_F(Containers, RelayoutPutsEveryCardOnItsPlacementAtOnce) {
  CRow row(0, 0, 0, 0, 1, 0, 0, 0, 1);
  for (int id = 1; id <= 3; ++id) AddCard(row, id);
  for (CCard* card : row.Cards()) card->GetPosition().Set(500, 500, 500);
  row.Relayout();
  EXPECT_NEAR(row.Cards()[2]->GetPosition().x, 2 * 13.75f, 1e-3);
  EXPECT_NEAR(row.Cards()[2]->GetPosition().y, 0, 1e-6);
}

TEST_F(Containers, ContainersAreDeletedThroughTheirBase) {
  // Each kind is destroyed through CContainer*, as the card table does.
  std::unique_ptr<CContainer> kinds[] = {
      std::make_unique<CColumn>(0, 0, 0, 0, 1, 0, 0, 0, 1), std::make_unique<CHand>(0, 0, 0, 0, 1, 0, 0, 0, 0),
      std::make_unique<CPot>(0, 0, 0, 0, 1, 0, 0, 0, 1), std::make_unique<CReserve>(0, 0, 0, 0, 1, 0, 0, 0, 1),
      std::make_unique<CRow>(0, 0, 0, 0, 1, 0, 0, 0, 1)};
  int id = 0;
  for (auto& kind : kinds) AddCard(*kind, id++);
  Settle();
  for (auto& kind : kinds) kind.reset();
  EXPECT_EQ(CCard::GetList().size(), 5u);  // the cards are the card list's
}

}  // namespace
