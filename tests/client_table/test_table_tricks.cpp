// The tricks of a deal of belote as the card table shows them, against the project's real
// server on a real GL context: every card played lies in front of the seat whose hand it left,
// the finished trick stays where it lay for the pause before it goes to its winner's pile (or
// until a click, when the player asks for it), and the last trick is shown again on demand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <memory>

#include "client/table/trick_hold.h"
#include "client/ui/game_dialog_box.h"
#include "tests/client_table/table_server_fixture.h"

namespace {
// The containers of belote: the hands of seats 0 to 3, the trick, the piles of the two teams.
constexpr int kFirstHand = 1, kTrick = 5, kFirstPile = 6;

class TricksOnTheTable : public TableOnServer {
 protected:
  void TearDown() override {
    CTrickHold::SetUntilClick(0);
    TableOnServer::TearDown();
  }

  // The container that holds the card now; -1 when none.
  int HolderOf(int cardId) {
    for (int c = 0; c < game->GetContainerCount(); ++c)
      if (game->GetContainer(c)->FindCard(cardId)) return c;
    return -1;
  }

  // One frame, after which every card that has just left a hand for the trick is remembered
  // with the seat it came from.
  void FrameNotingPlays() {
    std::map<int, int> before;
    for (CCard* card : CCard::GetList()) before[card->GetId()] = HolderOf(card->GetId());
    Frame();
    for (CCard* card : CCard::GetList()) {
      const int was = before[card->GetId()];
      if (was >= kFirstHand && was < kFirstHand + 4 && HolderOf(card->GetId()) == kTrick)
        playedFrom[card->GetId()] = was;
    }
  }

  // Answers the box with its first button and plays the card the server advises when seat 0
  // is to play and nothing moves.
  void PlayAsSeatZero() {
    const bool settled = !CMoveManager::IsBusy() && CEventManager::GetQueueLength() == 0;
    if (target->boxSerial != 0 && settled) {
      PostDialogResult(1, target->boxSerial);
      return;
    }
    CCard* best = CCard::GetBestMove();
    if (settled && best && CEventManager::GetCurrentPlayer() == 0 && HolderOf(best->GetId()) == kFirstHand &&
        best->GetId() != lastPlayed) {
      lastPlayed = best->GetId();
      CNetwork::Send(Make(ACTION, {"2", std::to_string(kFirstHand), std::to_string(best->GetId())}));
    }
  }

  // Frames until the trick holds four cards at rest, or 20 s of real time.
  bool PlayToAFullTrick() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && !CNetwork::MustQuit()) {
      if (CContainer* trick = game->GetContainer(kTrick)) {
        bool resting = trick->Cards().size() == 4;
        for (CCard* card : trick->Cards()) resting = resting && !card->IsMoving();
        if (resting) return true;
      }
      PlayAsSeatZero();
      FrameNotingPlays();
      if (!CMoveManager::IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Each card of the trick lies between the trick's point and the hand it came from, just over
  // half a card height from the point.
  void ExpectInFrontOfTheirSeats() {
    CContainer* trick = game->GetContainer(kTrick);
    for (CCard* card : trick->Cards()) {
      ASSERT_TRUE(playedFrom.count(card->GetId())) << "card " << card->GetId() << " came from no hand";
      const CVector3 hand = game->GetContainer(playedFrom[card->GetId()])->GetPosition();
      CVector3 toHand{hand.x - trick->GetPosition().x, 0.0f, hand.z - trick->GetPosition().z};
      toHand.Normalize();
      const CVector3 at = Difference(card->GetPosition(), trick->GetPosition());
      const float along = at.x * toHand.x + at.z * toHand.z;
      const float across = at.x * toHand.z - at.z * toHand.x;
      EXPECT_NEAR(along, 0.6f * CCard::GetCardHeight(), 0.05f) << "card " << card->GetId();
      EXPECT_NEAR(across, 0.0f, 0.05f) << "card " << card->GetId();
      EXPECT_EQ(card->IsFaceUp(), 1);
    }
  }

  std::map<int, int> playedFrom;  // card id -> the hand it was played from
  int lastPlayed = -1;
};

TEST_F(TricksOnTheTable, EachCardLiesBeforeItsSeatAndTheTrickWaitsBeforeItsPile) {
  ServerFolder folder;
  TestServer server(folder.folder.Path());
  ASSERT_GT(server.port, 0);
  UseGamePort(server.port);
  game->SetSpeedCard(200);  // the pause: 1.2 s
  ASSERT_EQ(CTrickHold::GetPauseMs(), 1200u);
  StartGame("belote");

  // The first trick: four cards from four seats, each before its own.
  ASSERT_TRUE(PlayToAFullTrick()) << "no full trick";
  ExpectInFrontOfTheirSeats();
  std::set<int> seats;
  for (CCard* card : game->GetContainer(kTrick)->Cards()) seats.insert(playedFrom[card->GetId()]);
  EXPECT_EQ(seats.size(), 4u);
  Screenshot("TricksOnTheTable.trick");

  // The server gathers it at once; the table keeps it in view for the pause, not lifted.
  std::vector<int> trickCards;
  std::map<int, CVector3> resting;
  for (CCard* card : game->GetContainer(kTrick)->Cards()) {
    trickCards.push_back(card->GetId());
    resting[card->GetId()] = card->GetPosition();
  }
  const auto inTrick = [&] {
    int n = 0;
    for (int id : trickCards) n += HolderOf(id) == kTrick;
    return n;
  };
  const auto anyLeft = [&] {
    for (int id : trickCards) {
      const CVector3& p = game->GetCardById(id)->GetPosition();
      if (std::fabs(p.x - resting[id].x) > 0.01f || std::fabs(p.y - resting[id].y) > 0.01f ||
          std::fabs(p.z - resting[id].z) > 0.01f)
        return true;
    }
    return false;
  };
  const auto anyMoving = [&] {
    for (int id : trickCards)
      if (game->GetCardById(id)->IsMoving()) return true;
    return false;
  };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  uint32_t gatheredAt = 0, leftAt = 0;
  while ((inTrick() > 0 || anyMoving()) && std::chrono::steady_clock::now() < end) {
    FrameNotingPlays();
    if (inTrick() < 4 && gatheredAt == 0) gatheredAt = Now();
    if (anyLeft() && leftAt == 0) leftAt = Now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(gatheredAt, 0u) << "the trick was never gathered";
  EXPECT_GE(leftAt - gatheredAt, 1160u) << "the trick left before its pause's end";
  EXPECT_LE(leftAt - gatheredAt, 1260u) << "the trick stayed longer than its pause";
  const int pile = HolderOf(trickCards[0]);
  ASSERT_TRUE(pile == kFirstPile || pile == kFirstPile + 1) << pile;
  for (int id : trickCards) EXPECT_EQ(HolderOf(id), pile) << "the trick went to one pile";

  // The last trick: these four cards, shown again where they lay.
  EXPECT_EQ(game->LastTrickCards(), trickCards);
  EXPECT_EQ(game->IsLastTrickShown(), 0);
  game->ToggleLastTrick();
  EXPECT_EQ(game->IsLastTrickShown(), 1);
  const gfxtest::Frame shown = Screenshot("TricksOnTheTable.last_trick");
  game->ToggleLastTrick();
  const gfxtest::Frame hidden = Screenshot("TricksOnTheTable.last_trick_closed");
  // Where the trick lay the faces show again: more light pixels than with the view closed.
  const auto light = [](const gfxtest::Frame& f) {
    int n = 0;
    const int width = static_cast<int>(f.width), height = static_cast<int>(f.height);
    for (int y = height / 3; y < 2 * height / 3; ++y)
      for (int x = width / 3; x < 2 * width / 3; ++x) {
        const uint32_t c = f.At(x, y);
        n += (c >> 16 & 255) > 200 && (c >> 8 & 255) > 200 && (c & 255) > 200;
      }
    return n;
  };
  EXPECT_GT(light(shown), light(hidden) + 200) << light(shown) << " " << light(hidden);

  // Until a click: the next trick stays as long as the player does not click.
  CTrickHold::SetUntilClick(1);
  game->ToggleLastTrick();
  ASSERT_TRUE(PlayToAFullTrick()) << "no second trick";
  EXPECT_EQ(game->IsLastTrickShown(), 0) << "the view closes when the play goes on";
  ExpectInFrontOfTheirSeats();
  const int second = game->GetContainer(kTrick)->Cards()[0]->GetId();
  const CVector3 at = game->GetCardById(second)->GetPosition();
  while (HolderOf(second) == kTrick) FrameNotingPlays();
  const uint32_t keptFrom = Now();
  while (Now() - keptFrom < 5000) FrameNotingPlays();
  EXPECT_TRUE(CTrickHold::WaitsForClick());
  EXPECT_NEAR(game->GetCardById(second)->GetPosition().z, at.z, 0.01f) << "the trick went without a click";
  EXPECT_TRUE(CTrickHold::Click());
  EXPECT_FALSE(CTrickHold::WaitsForClick());
  EXPECT_FALSE(CTrickHold::Click()) << "one click ends one hold";
  const uint32_t clickedAt = Now();
  while ((HolderOf(second) == kTrick || game->GetCardById(second)->IsMoving() ||
          game->GetCardById(second)->GetPosition().z == at.z) && Now() - clickedAt < 5000)
    FrameNotingPlays();
  EXPECT_GT(std::fabs(game->GetCardById(second)->GetPosition().z - at.z), 10.0f) << "the click let it go";

  EXPECT_FALSE(CNetwork::MustQuit());
  CNetwork::Disconnect();
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace

namespace {
class HandOnTheTable : public TableOnServer {};

// The server deals each hand sorted, greatest card first; South's hand lays its first card on the
// right, so that from its player's eye it reads from left to right by suit and rank (in tarot
// the suits, then the trumps from the 1 to the 21, the Excuse last), and it faces his eye.
TEST_F(HandOnTheTable, SouthsHandFacesItsPlayerAndReadsFromItsLastCardToItsFirst) {
  for (const char* script : {"belote", "tarot"}) {
    SCOPED_TRACE(script);
    ServerFolder folder;
    TestServer server(folder.folder.Path());
    ASSERT_GT(server.port, 0);
    UseGamePort(server.port);
    target->KillGameDialog();  // the box of the game before
    StartGame(script);
    PlayUntil([&] { return target->boxSerial != 0; });
    ASSERT_NE(target->boxSerial, 0) << "no question reached seat 0";
    CContainer* hand = game->GetContainer(1);
    ASSERT_NE(hand, nullptr);
    ASSERT_GE(hand->Cards().size(), 5u);
    // The first card lies to the right of the last as the seat's camera sees them.
    Screenshot(std::string("HandOnTheTable.") + script);
    const ScreenPoint first = Project(hand->Cards().front()->GetPosition());
    const ScreenPoint last = Project(hand->Cards().back()->GetPosition());
    EXPECT_GT(first.x, last.x);
    CVector3 toEye = Difference(renderer->GetCamera()->GetPosition(), hand->GetPosition());
    toEye.Normalize();
    EXPECT_GT(DotProduct(LocalY(hand->GetOrientation()), toEye), 0.87f) << "the hand does not face its player";
    CNetwork::Disconnect();
    EXPECT_EQ(server.Stop(), 0);
    game->Reset();
  }
}
}  // namespace
