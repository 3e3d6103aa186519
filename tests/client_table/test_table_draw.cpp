// What the table draws and picks, on the recording device: the raise of hovered and selected
// cards and the best-move marker read from the world matrix the card hands the renderer, the
// seat plates and their ring read from the world transforms the device receives, and picking
// through the renderer's real pointer ray and the mesh's face pick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "client/table/placement.h"
#include "tests/client_table/table_fixture.h"

namespace {

CVector3 Translation(const CMatrix& m) { return CVector3{m.m[12], m.m[13], m.m[14]}; }

void ExpectNear(const CVector3& a, const CVector3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

using Drawing = TableOnRecorder;

TEST_F(Drawing, HoveredAndSelectedCardsRiseOnceAlongTheirContainersDirection) {
  struct Case {
    const char* what;
    int type, faceUp;
    bool hovered, selected;
    int height;
    CVector3 offset;
  } cases[] = {
      {"column, face up, hovered", 0, 1, true, false, 85, {17, 0, 0}},
      {"column, face down, hovered", 0, 0, true, false, 85, {17, 0, 0}},
      {"hand, face up, selected", 1, 1, false, true, 85, {0, 0, -17}},
      {"reserve, both", 3, 1, true, true, 85, {0, 0, -17}},
      {"row, neither", 4, 1, false, false, 85, {0, 0, 0}},
      {"pot, hovered, after CARD_SIZE 60 x 90", 2, 1, true, false, 90, {0, 0, -18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCard::SetCardSize(55, c.height);
    // Face down as the containers lay it: a half turn about the card's long axis.
    const CQuaternion q = c.faceUp ? CQuaternion{1, 0, 0, 0} : Flip(CQuaternion{1, 0, 0, 0});
    CCard* card = new CCard(&r, 1, 0, 0, 5, 1, 7, q.w, q.x, q.y, q.z, "", "", 0, c.faceUp);
    CCard::SetHovered(c.hovered ? card : nullptr);
    card->SetSelected(c.selected);
    card->Draw(c.type, 1.0f);
    ExpectNear(Translation(r.world), CVector3{5 + c.offset.x, 1 + c.offset.y, 7 + c.offset.z});
    CCard::FreeList();
  }
  CCard::SetCardSize(55, 85);
}

TEST_F(Drawing, TheCardsMaterialsTakeTheAlphaOfTheDraw) {
  CCard::SetSharedBack(r.LoadTexture("back.png"));
  CCard::SetSharedSide(r.LoadTexture("side.png"));
  CCard* card = new CCard(&r, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, "", "", 0, 1);
  card->Draw(5, 0.5f);
  EXPECT_FLOAT_EQ(r.GetMaterial(CCard::GetSharedBack())->diffuse[3], 0.5f);
  EXPECT_FLOAT_EQ(r.GetMaterial(CCard::GetSharedSide())->ambient[3], 0.5f);
  card->Draw(0, 1.0f);
  EXPECT_FLOAT_EQ(r.GetMaterial(CCard::GetSharedBack())->diffuse[3], 1.0f);
}

TEST_F(Drawing, TheBestMoveMarkerLiesBeyondTheTopEdgeFurtherWhenHovered) {
  CCard* card = new CCard(&r, 1, 0, 0, 5, 1, 7, 1, 0, 0, 0, "", "", 0, 1);
  game->SetShowBestMove(0);
  CCard::SetBestMove(card);
  CCard::DrawBestMove();
  ExpectNear(Translation(r.world), CVector3{5, 1, 7 - 10});
  CCard::SetHovered(card);
  card->SetSelected(1);
  CCard::DrawBestMove();
  ExpectNear(Translation(r.world), CVector3{5, 1, 7 - 27});
  CCard::SetHovered(nullptr);
  CCard::DrawBestMove();
  ExpectNear(Translation(r.world), CVector3{5, 1, 7 - 10});  // the selection plays no part
}

// A handful going back to its hand stays on the row for a while: the hint on one of its cards
// points at the card's place in the hand, where a click plays it, not at the row.
TEST_F(Drawing, TheHintOnACardHeldOnTheRowPointsAtItsPlaceInTheHand) {
  game->CreateContainer(1, 0, 200, 40, -500, -40, 180, 0, 1);
  game->CreateContainer(4, -1, 495, 0, -435, 0, 180, 0, 1);
  for (int id = 0; id < 10; ++id) ASSERT_EQ(game->CreateCard(0, id, 5, id + 1, "", "", 1), 0);
  for (int id : {6, 7, 8}) ASSERT_EQ(game->MoveCard(id, 1, -1, 0, 1, 0), 0);
  Settle();
  for (int id : {6, 7, 8}) ASSERT_EQ(game->MoveCard(id, 0, -1, 0, 1, 0), 0);
  CCard* hinted = game->GetCardById(7);
  const CVector3 onRow = hinted->GetPosition();
  CVector3 inHand;
  CQuaternion turn;
  game->GetContainer(0)->PlacementOf(7, 1, inHand, turn);
  ASSERT_GT(Difference(onRow, inHand).Length(), 100.0f) << "the card is not held on the row";
  game->SetShowBestMove(1);
  game->PointCard(7);
  game->Draw();
  const CVector3 marker = Translation(r.world);
  EXPECT_LT(Difference(marker, inHand).Length(), 20.0f) << "the hint is not at the card's place in the hand";
  EXPECT_GT(Difference(marker, onRow).Length(), 100.0f) << "the hint points at the row";
  ExpectNear(hinted->GetPosition(), onRow);  // the card itself stays where it is held
}

// The translations of the world transforms the device received, in order.
std::vector<CVector3> WorldTranslations(const std::vector<std::string>& calls) {
  std::vector<CVector3> out;
  for (const std::string& line : calls) {
    if (line.rfind("SetTransform(WORLD", 0) != 0) continue;
    std::string numbers = line.substr(line.find('[') + 1);
    for (char& ch : numbers)
      if (ch == '|' || ch == ']' || ch == ')') ch = ' ';
    std::istringstream in(numbers);
    float m[16] = {};
    for (float& v : m) in >> v;
    out.push_back(CVector3{m[12], m[13], m[14]});
  }
  return out;
}

// Each seat's plate stands at the compass point its hand faces from the table's middle, named
// after it, whatever the seat's number: belote's West on seat 1, tarot's East on seat 1 (play
// to the right), three and five seats; the ring is under the plate of the seat to play.
TEST_F(Drawing, SeatPlatesStandWhereTheSeatsHandsAreWithTheRingUnderTheSeatToPlay) {
  const CVector3 north{200, 2, 125}, south{200, 2, -475}, east{-160, 2, -175}, west{560, 2, -175},
      northEast{60, 2, 125}, northWest{340, 2, 125};
  const auto ring = [](CVector3 plate) { return CVector3{plate.x, 1, plate.z}; };
  struct Hand {
    int seat, x, z, angle;
  };
  const Hand south0{0, 200, -500, 180}, left{0, 500, -175, 90}, right{0, -100, -175, 270}, far{0, 200, 75, 0},
      farRight{0, 60, 75, 0}, farLeft{0, 340, 75, 0};
  const auto seat = [](Hand h, int s) { return Hand{s, h.x, h.z, h.angle}; };
  struct Case {
    const char* what;
    std::vector<Hand> hands;
    int players, toPlay;
    std::vector<CVector3> draws;
  } cases[] = {
      {"four seats, West on seat 1", {south0, seat(left, 1), seat(far, 2), seat(right, 3)}, 4, 1,
       {north, south, east, ring(west), west}},
      {"four seats to the right, East on seat 1", {south0, seat(right, 1), seat(far, 2), seat(left, 3)}, 4, 1,
       {north, south, ring(east), east, west}},
      {"four seats, North to play", {south0, seat(right, 1), seat(far, 2), seat(left, 3)}, 4, 2,
       {ring(north), north, south, east, west}},
      {"three seats, West to play", {south0, seat(right, 1), seat(left, 2)}, 3, 2, {south, east, ring(west), west}},
      {"five seats, north-east to play",
       {south0, seat(right, 1), seat(farRight, 2), seat(farLeft, 3), seat(left, 4)}, 5, 2,
       {south, east, west, ring(northEast), northEast, northWest}},
      {"five seats, north-west to play",
       {south0, seat(right, 1), seat(farRight, 2), seat(farLeft, 3), seat(left, 4)}, 5, 3,
       {south, east, west, northEast, ring(northWest), northWest}},
      {"a hand of a seat the table does not have", {south0, seat(right, 1), seat(left, 2), seat(far, 3)}, 3, 0,
       {ring(south), south, east, west}},
      {"two seats", {south0, seat(far, 1)}, 2, 1, {ring(north), north, south}},
      {"no hand, no plate", {}, 4, 0, {}},
  };
  SeatPulseAngle() = 0;  // ring scale 1.2
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game->Reset();
    for (const Hand& h : c.hands) game->CreateContainer(CONTAINER_HAND, h.seat, h.x, 0, h.z, 0, h.angle, 0, 1);
    game->CreateContainer(CONTAINER_POT, -1, 200, 0, -175, 0, 180, 0, 1);  // the trick: no plate
    std::vector<CContainer*> containers;
    for (int k = 0; k < game->GetContainerCount(); ++k) containers.push_back(game->GetContainer(k));
    SetNbPlayer(c.players);
    SetCurrentPlayer(c.toPlay);
    recording.Forget();
    CPlayer::DrawSeatPlates(containers);
    const std::vector<CVector3> drawn = WorldTranslations(recording.Calls());
    ASSERT_EQ(drawn.size(), c.draws.size());
    for (size_t i = 0; i < drawn.size(); ++i) ExpectNear(drawn[i], c.draws[i]);
  }
}

// Picking, with the camera at its menu view (0, 500, 2000) looking at the origin: the screen's
// centre pixel looks along the ray to the origin.
class Picking : public TableOnRecorder {
 protected:
  Picking() {
    game->CreateContainer(3, 0, 0, 0, 0, 0, 0, 0, 1);     // 0: reserve at the origin
    game->CreateContainer(3, 0, 0, 250, 1000, 0, 0, 0, 1);  // 1: reserve halfway to the eye
    game->CreateContainer(1, 0, 0, 125, 1500, 0, 0, 0, 1);  // 2: hand nearer still
    game->CreateContainer(5, 0, 0, 0, 0, 0, 0, 0, 0);     // 3: held cards
    BeginFrame();
  }
  int PickCentre() { return game->PickCard(400, 300); }
  int PickContainerCentre() { return game->PickContainer(400, 300); }
};

TEST_F(Picking, TheNearerOfTwoCardsOnTheRayWins) {
  game->CreateCard(1, 20, 0, 0, "", "", 1);  // halfway, made first
  game->CreateCard(0, 10, 0, 0, "", "", 1);  // at the origin
  EXPECT_EQ(PickCentre(), 20);
  EXPECT_EQ(CCard::GetHovered(), game->GetCardById(20));
}

TEST_F(Picking, OnEqualDistanceTheEarlierCardWins) {
  game->CreateCard(0, 11, 0, 0, "", "", 1);
  CCard* twin = new CCard(&r, 12, 0, 0, 0, 0, 0, 1, 0, 0, 0, "", "", 0, 1);
  EXPECT_EQ(twin->GetPosition().y, game->GetCardById(11)->GetPosition().y);
  EXPECT_EQ(PickCentre(), 11);
}

TEST_F(Picking, AMovingCardIsSkippedAndTheOneUnderItPicked) {
  game->CreateCard(0, 10, 0, 0, "", "", 1);
  game->CreateCard(1, 20, 0, 0, "", "", 1);
  game->GetCardById(20)->SetMoving(1);
  EXPECT_EQ(PickCentre(), 10);
}

TEST_F(Picking, AHeldCardIsNeverPicked) {
  game->CreateCard(3, 30, 0, 0, "", "", 1);
  CCard* held = game->GetCardById(30);
  held->GetPosition().Set(0, 250, 1000);  // right on the ray
  EXPECT_EQ(PickCentre(), -1);
  EXPECT_EQ(CCard::GetHovered(), nullptr);
}

TEST_F(Picking, AHoveredCardIsPickedAtItsRestingPlace) {
  game->CreateCard(0, 10, 0, 0, "", "", 1);
  ASSERT_EQ(PickCentre(), 10);
  EXPECT_EQ(PickCentre(), 10);  // drawn raised, picked where it lies
}

TEST_F(Picking, ThePointerMissingEveryCardFindsNone) {
  game->CreateCard(0, 10, 0, 0, "", "", 1);
  EXPECT_EQ(game->PickCard(5, 5), -1);
}

TEST_F(Picking, ContainerPickingSkipsHandsHeldCardsAndHiddenContainers) {
  EXPECT_EQ(PickContainerCentre(), 1);  // the hand in front is skipped
  EXPECT_EQ(CContainer::GetHovered(), game->GetContainer(1));
  game->CreateContainer(4, 0, 0, 260, 1000, 0, 0, 0, 0);  // hidden, nearer
  EXPECT_EQ(PickContainerCentre(), 1);
}

TEST_F(Picking, HeldCardsFollowThePointerFromItsPositionAtCreation) {
  out.pointerX = 200;
  out.pointerY = 150;
  game->CreateContainer(5, 0, 0, 0, 0, 0, 0, 0, 0);
  CPlayer* held = game->GetSeatContainer();
  EXPECT_EQ(held->GetScreenX(), 200);
  EXPECT_EQ(held->GetScreenY(), 150);
  CVector3 p;
  CQuaternion q;
  held->PlacementOf(0, 1, p, q);
  const CVector3 eye = r.GetCamera()->GetPosition();
  CVector3 toward = Difference(r.PickRay(200, 150), eye);
  toward.Normalize();
  ExpectNear(p, Sum(eye, 800.0f * toward), 1e-2f);
  game->SetMousePosition(600, 450);
  EXPECT_EQ(held->GetScreenX(), 600);
}

}  // namespace
