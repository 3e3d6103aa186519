// The tricks of a deal of belote as the card table shows them, against the project's real
// server on a real GL context: every card played lies in front of the seat whose hand it left,
// the finished trick stays where it lay for the pause before it goes to its winner's pile (or
// until a click, when the player asks for it), and the last trick is shown again on demand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "client/table/trick_hold.h"
#include "client/ui/game_dialog_box.h"
#include "server/random.h"
#include "tests/client_table/table_server_fixture.h"

namespace {
// The containers of belote: the hands of seats 0 to 3, the trick, the piles of the two teams.
constexpr int kFirstHand = 1, kTrick = 5, kFirstPile = 6;
constexpr uint32_t kDealWithUnplayableCards = 1;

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

  // One frame, after which every card that has just left a hand is remembered with the seat it
  // came from, in the order of the plays, whatever container holds it by then: the trick takes
  // a card at once and may give it to the winner's pile in the same frame, while the card still
  // shows where it was played.
  void FrameNotingPlays() {
    std::map<int, int> before;
    for (CCard* card : CCard::GetList()) before[card->GetId()] = HolderOf(card->GetId());
    Frame();
    for (CCard* card : CCard::GetList()) {
      const int was = before[card->GetId()];
      if (was >= kFirstHand && was < kFirstHand + 4 && HolderOf(card->GetId()) != was &&
          !playedFrom.count(card->GetId())) {
        playedFrom[card->GetId()] = was;
        plays.push_back(card->GetId());
      }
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

  // Where the card lies from the trick's point: along the way to the hand it came from, and
  // across it.
  void OffsetFromTrick(int cardId, float& along, float& across) {
    CContainer* trick = game->GetContainer(kTrick);
    const CVector3 hand = game->GetContainer(playedFrom[cardId])->GetPosition();
    CVector3 toHand{hand.x - trick->GetPosition().x, 0.0f, hand.z - trick->GetPosition().z};
    toHand.Normalize();
    const CVector3 at = Difference(game->GetCardById(cardId)->GetPosition(), trick->GetPosition());
    along = at.x * toHand.x + at.z * toHand.z;
    across = at.x * toHand.z - at.z * toHand.x;
  }

  // How far from the trick's point a card played from that hand rests: 0.6 card heights, the
  // player's own (South's) card 0.45, clear of the fan tilted up in front of it.
  float ReachOf(int cardId) {
    return (playedFrom[cardId] == kFirstHand ? 0.45f : 0.6f) * CCard::GetCardHeight();
  }

  // The card rests between the trick's point and the hand it came from, about half a card
  // height from the point.
  bool RestsBeforeItsSeat(int cardId) {
    if (game->GetCardById(cardId)->IsMoving()) return false;
    float along = 0.0f, across = 0.0f;
    OffsetFromTrick(cardId, along, across);
    return std::fabs(along - ReachOf(cardId)) <= 0.05f && std::fabs(across) <= 0.05f;
  }

  // Frames until the four cards played from `first` on all rest before their seats, or 20 s
  // of real time; then `trick` holds them in the order they were played.
  bool PlayToAFullTrick(size_t first, std::vector<int>& trick) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && !CNetwork::MustQuit()) {
      if (plays.size() >= first + 4) {
        trick.assign(plays.begin() + static_cast<std::ptrdiff_t>(first),
                     plays.begin() + static_cast<std::ptrdiff_t>(first + 4));
        bool resting = true;
        for (int id : trick) resting = resting && RestsBeforeItsSeat(id);
        if (resting) return true;
      }
      PlayAsSeatZero();
      FrameNotingPlays();
      if (!CMoveManager::IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Each card of the trick lies face up before the seat it came from, the four from four seats.
  void ExpectInFrontOfTheirSeats(const std::vector<int>& trick) {
    std::set<int> seats;
    for (int id : trick) {
      float along = 0.0f, across = 0.0f;
      OffsetFromTrick(id, along, across);
      EXPECT_NEAR(along, ReachOf(id), 0.05f) << "card " << id;
      EXPECT_NEAR(across, 0.0f, 0.05f) << "card " << id;
      // Face up as it shows: the gathering move has already turned the card's side for the pile.
      const CQuaternion& shows = game->GetCardById(id)->GetOrientation();
      EXPECT_GT(DotProduct(LocalY(shows), LocalY(game->GetContainer(kTrick)->GetOrientation())), 0.99f)
          << "card " << id << " lies face down";
      seats.insert(playedFrom[id]);
    }
    EXPECT_EQ(seats.size(), 4u) << "the trick's cards came from four seats";
  }

  // The poses of the trick's cards now.
  std::map<int, CVector3> PosesOf(const std::vector<int>& trick) {
    std::map<int, CVector3> poses;
    for (int id : trick) poses[id] = game->GetCardById(id)->GetPosition();
    return poses;
  }

  // Whether the card has left the pose it had.
  bool HasLeft(int cardId, const CVector3& was) {
    const CVector3& p = game->GetCardById(cardId)->GetPosition();
    return std::fabs(p.x - was.x) > 0.01f || std::fabs(p.y - was.y) > 0.01f || std::fabs(p.z - was.z) > 0.01f;
  }

  // Every card of the trick rests in one pile, on the place of its position there.
  void ExpectInOnePile(const std::vector<int>& trick) {
    const int pile = HolderOf(trick[0]);
    ASSERT_TRUE(pile == kFirstPile || pile == kFirstPile + 1) << pile;
    CContainer* container = game->GetContainer(pile);
    for (int id : trick) {
      EXPECT_EQ(HolderOf(id), pile) << "the trick went to one pile";
      CCard* card = game->GetCardById(id);
      EXPECT_FALSE(card->IsMoving()) << "card " << id;
      const std::vector<CCard*>& held = container->Cards();
      const auto at = std::find(held.begin(), held.end(), card);
      if (at == held.end()) continue;
      CVector3 p;
      CQuaternion q;
      container->PlacementOf(static_cast<int>(at - held.begin()), card->IsFaceUp(), p, q);
      EXPECT_NEAR(card->GetPosition().x, p.x, 0.05f) << "card " << id;
      EXPECT_NEAR(card->GetPosition().y, p.y, 0.05f) << "card " << id;
      EXPECT_NEAR(card->GetPosition().z, p.z, 0.05f) << "card " << id;
    }
  }

  std::map<int, int> playedFrom;  // card id -> the hand it was played from
  std::vector<int> plays;         // the cards in the order they left their hands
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
  std::vector<int> trickCards;
  ASSERT_TRUE(PlayToAFullTrick(0, trickCards)) << "no full trick";
  const uint32_t completeAt = Now();
  ExpectInFrontOfTheirSeats(trickCards);
  Screenshot("TricksOnTheTable.trick");

  // The server gathers it at once; the table keeps it in view for the pause, not lifted, then
  // every card of it glides to the winner's pile.
  const std::map<int, CVector3> resting = PosesOf(trickCards);
  const auto anyLeft = [&] {
    for (int id : trickCards)
      if (HasLeft(id, resting.at(id))) return true;
    return false;
  };
  const auto allGone = [&] {
    for (int id : trickCards)
      if (!HasLeft(id, resting.at(id)) || game->GetCardById(id)->IsMoving()) return false;
    return true;
  };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  uint32_t leftAt = 0;
  while (!allGone() && std::chrono::steady_clock::now() < end) {
    FrameNotingPlays();
    if (anyLeft() && leftAt == 0) leftAt = Now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(leftAt, 0u) << "the trick never left where it lay";
  EXPECT_GE(leftAt - completeAt, 1160u) << "the trick left before its pause's end";
  EXPECT_LE(leftAt - completeAt, 1260u) << "the trick stayed longer than its pause";
  ExpectInOnePile(trickCards);

  // The last trick: these four cards, shown again where they lay.
  // (in the order the server gathered them, which need not be the order of the plays)
  std::vector<int> lastTrick = game->LastTrickCards(), played = trickCards;
  std::sort(lastTrick.begin(), lastTrick.end());
  std::sort(played.begin(), played.end());
  EXPECT_EQ(lastTrick, played);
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
  std::vector<int> second;
  ASSERT_TRUE(PlayToAFullTrick(4, second)) << "no second trick";
  EXPECT_EQ(game->IsLastTrickShown(), 0) << "the view closes when the play goes on";
  ExpectInFrontOfTheirSeats(second);
  const std::map<int, CVector3> kept = PosesOf(second);
  const uint32_t keptFrom = Now();
  while (Now() - keptFrom < 5000) FrameNotingPlays();
  EXPECT_TRUE(CTrickHold::WaitsForClick());
  for (int id : second) EXPECT_FALSE(HasLeft(id, kept.at(id))) << "card " << id << " went without a click";
  EXPECT_TRUE(CTrickHold::Click());
  EXPECT_FALSE(CTrickHold::WaitsForClick());
  EXPECT_FALSE(CTrickHold::Click()) << "one click ends one hold";
  const uint32_t clickedAt = Now();
  const auto secondGone = [&] {
    for (int id : second)
      if (!HasLeft(id, kept.at(id)) || game->GetCardById(id)->IsMoving()) return false;
    return true;
  };
  while (!secondGone() && Now() - clickedAt < 5000) FrameNotingPlays();
  EXPECT_TRUE(secondGone()) << "the click let it go";
  ExpectInOnePile(second);

  EXPECT_FALSE(CNetwork::MustQuit());
  CNetwork::Disconnect();
  EXPECT_EQ(server.Stop(), 0);
}

// Brightness of a pixel: its three channels summed.
int Brightness(uint32_t pixel) { return int(pixel & 0xFF) + int(pixel >> 8 & 0xFF) + int(pixel >> 16 & 0xFF); }

// At each of seat 0's turns the server names the cards it may play, all of its own hand and the
// hint among them; the others are drawn darker while the pointer is over the hand or when the
// setting asks so always, never otherwise, and a card played ends the marks.
TEST_F(TricksOnTheTable, ThePlayableCardsAreMarkedOnHoverOrAlwaysUntilSeatZeroPlays) {
  ServerFolder folder;
  TestServer server(folder.folder.Path());
  ASSERT_GT(server.port, 0);
  UseGamePort(server.port);
  game->SetSpeedCard(10);
  // A deal of the seeded generator in which seat 0 must follow suit with cards of others in
  // hand at some turn: an unseeded deal lets it play every card of its hand now and then.
  RandomSeed(kDealWithUnplayableCards);
  StartGame("belote");
  int turns = 0, withUnplayable = 0;
  while (turns < 8) {
    PlayUntil([&] {
      if (target->boxSerial != 0) PostDialogResult(1, target->boxSerial);
      return CEventManager::GetCurrentPlayer() == 0 && CCard::GetBestMove() && CCard::GetPlayableContainer() != -1;
    });
    if (CCard::GetPlayableContainer() == -1) break;
    CContainer* hand = game->GetContainer(kFirstHand);
    ++turns;
    SCOPED_TRACE("turn " + std::to_string(turns));
    EXPECT_EQ(CCard::GetPlayableContainer(), kFirstHand);
    EXPECT_TRUE(CCard::GetBestMove()->IsPlayable()) << "the hint is a card it may play";
    std::vector<CCard*> unplayable;
    for (CCard* card : hand->Cards())
      if (!card->IsPlayable()) unplayable.push_back(card);
    withUnplayable += !unplayable.empty();

    struct Case {
      const char* what;
      int always;
      CCard* hovered;
      bool marked;
    };
    const Case cases[] = {
        {"nothing hovered", 0, nullptr, false},
        {"a card of the hand hovered", 0, hand->Cards().back(), true},
        {"a card of another hand hovered", 0, game->GetContainer(kFirstHand + 2)->Cards().front(), false},
        {"the setting on, nothing hovered", 1, nullptr, true},
    };
    gfxtest::Frame plain;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      game->SetPlayableMarksAlways(c.always);
      CCard::SetHovered(c.hovered);
      const gfxtest::Frame frame = Screenshot("TricksOnTheTable.playable");
      for (CCard* card : hand->Cards()) EXPECT_EQ(card->IsMarkedUnplayable(), c.marked && !card->IsPlayable());
      for (CCard* card : CCard::GetList()) {
        if (card->GetContainerIndex() != kFirstHand) {
          EXPECT_FALSE(card->IsMarkedUnplayable());
        }
      }
      if (c.hovered || unplayable.empty()) continue;
      if (!c.marked) {
        plain = frame;
        continue;
      }
      // The marks only darken: some pixels of the hand, none brighter.
      int darker = 0, brighter = 0;
      for (size_t i = 0; i < frame.pixels.size(); ++i) {
        const int change = Brightness(frame.pixels[i]) - Brightness(plain.pixels[i]);
        darker += change < -30;
        brighter += change > 3;
      }
      EXPECT_GT(darker, 200);
      EXPECT_EQ(brighter, 0);
    }
    game->SetPlayableMarksAlways(0);
    CCard::SetHovered(nullptr);

    // The card played ends the marks, in the frame it leaves the hand.
    const int played = CCard::GetBestMove()->GetId();
    CNetwork::Send(Make(ACTION, {"2", std::to_string(kFirstHand), std::to_string(played)}));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (hand->FindCard(played) && std::chrono::steady_clock::now() < end) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(hand->FindCard(played)) << "the card was not played";
    EXPECT_EQ(CCard::GetPlayableContainer(), -1);
    for (CCard* card : hand->Cards()) EXPECT_FALSE(card->IsPlayable());
  }
  EXPECT_EQ(turns, 8) << "seat 0 played a whole deal";
  EXPECT_GT(withUnplayable, 0) << "some turn had cards it could not play";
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
    PlayUntilTheDealsFirstQuestion();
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
