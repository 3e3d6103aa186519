// Card moves on a fake clock: steps of 10 ms with catch-up, the straight path with the
// orientation one step behind, the moves of one card and of one chain in their order, and the
// acknowledgement of server moves (chain 0 included) against the silence of the containers'
// glides, and the pause of a finished trick before its gathering moves go.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "client/table/card.h"
#include "client/table/move.h"
#include "client/table/move_manager.h"
#include "client/table/trick_hold.h"
#include "common/protocol.h"
#include "tests/client_table/table_outlets_recorder.h"

namespace {

class Moves : public ::testing::Test {
 protected:
  Moves() {
    CMoveManager::Init();
    CMoveManager::RestartTiming();
  }
  ~Moves() override {
    CMoveManager::Release();
    CCard::FreeList();
  }

  // A card with no face picture at the origin, unrotated.
  CCard* NewCard(int id = 1) { return new CCard(nullptr, id, 0, 0, 0, 0, 0, 1, 0, 0, 0, "", "", 0, 1); }

  // Advances the clock by ms and runs the move manager once.
  void Frame(uint32_t ms) {
    out.now += ms;
    CMoveManager::Update();
  }

  OutletsRecorder out;
};

CMove* MoveTo(CCard* card, float x, int ms, int notify = 0, bool server = false) {
  return new CMove(card, x, 0, 0, 1, 0, 0, 0, ms, notify, server);
}

TEST_F(Moves, ShortDurationsJumpToTheTargetOnTheFirstStep) {
  for (int ms : {0, 5, 10, 19}) {
    SCOPED_TRACE(ms);
    CCard* card = NewCard();
    card->GetPosition().x = 0;
    CMoveManager::Add(MoveTo(card, 100, ms));
    Frame(11);
    EXPECT_FLOAT_EQ(card->GetPosition().x, 100);
    EXPECT_EQ(CMoveManager::IsBusy(), 0);
  }
}

TEST_F(Moves, EightHundredMillisecondsTakeEightySteps_EndingOnTheEightyFirst) {
  CCard* card = NewCard();
  CMoveManager::Add(MoveTo(card, 80, 800));
  for (int step = 1; step <= 80; ++step) {
    Frame(11);  // one pass: 11 ms elapsed, 1 carried
    out.now -= 1;
    ASSERT_NEAR(card->GetPosition().x, step, 1e-3) << step;
    ASSERT_EQ(CMoveManager::IsBusy(), 1) << step;
    ASSERT_EQ(card->IsMoving(), 1);
  }
  Frame(11);
  EXPECT_EQ(CMoveManager::IsBusy(), 0);
  EXPECT_FLOAT_EQ(card->GetPosition().x, 80);
  EXPECT_EQ(card->IsMoving(), 0);
}

TEST_F(Moves, TheOrientationLagsOneStepBehindThePosition) {
  CCard* card = NewCard();
  CQuaternion turned;
  turned.SetAxisAngle(0, 1, 0, 1.0f);
  CMoveManager::Add(new CMove(card, 40, 0, 0, turned.w, turned.x, turned.y, turned.z, 40, 0, false));
  Frame(11);
  EXPECT_NEAR(card->GetPosition().x, 10, 1e-4);
  EXPECT_NEAR(card->GetOrientation().w, 1, 1e-6);  // slerp at 0/4
  out.now -= 1;
  Frame(11);
  CQuaternion expected;
  expected.SetAxisAngle(0, 1, 0, 0.25f);
  EXPECT_NEAR(card->GetOrientation().w, expected.w, 1e-5);
  EXPECT_NEAR(card->GetOrientation().y, expected.y, 1e-5);
}

TEST_F(Moves, ASlowFrameRunsOnePassPerTenMillisecondsAndCarriesTheRest) {
  CCard* card = NewCard();
  CMoveManager::Add(MoveTo(card, 100, 100));  // 10 units a step
  Frame(55);
  EXPECT_NEAR(card->GetPosition().x, 50, 1e-3);
  Frame(5);  // 5 carried + 5 = 10: not more than one step, so nothing runs
  EXPECT_NEAR(card->GetPosition().x, 50, 1e-3);
  Frame(1);
  EXPECT_NEAR(card->GetPosition().x, 60, 1e-3);
}

TEST_F(Moves, ASecondMoveOfTheSameCardWaitsAndStartsInTheStepTheFirstEnds) {
  CCard* card = NewCard();
  CQuaternion half;
  half.SetAxisAngle(0, 1, 0, 2.0f);
  CMoveManager::Add(new CMove(card, 20, 0, 0, half.w, half.x, half.y, half.z, 20, 0, false));
  CMoveManager::Add(MoveTo(card, 40, 20));  // starts from the orientation the card has now
  Frame(11);
  Frame(10);
  EXPECT_NEAR(card->GetPosition().x, 20, 1e-4);
  EXPECT_EQ(CMoveManager::IsBusy(), 2);
  Frame(10);  // the first ends; the second takes its first step in the same pass
  EXPECT_EQ(CMoveManager::IsBusy(), 1);
  EXPECT_NEAR(card->GetPosition().x, 30, 1e-4);
  EXPECT_NEAR(card->GetOrientation().w, 1, 1e-6);  // slerp from the identity it was made with
  Frame(10);
  Frame(10);
  EXPECT_EQ(CMoveManager::IsBusy(), 0);
  EXPECT_NEAR(card->GetPosition().x, 40, 1e-4);
}

TEST_F(Moves, AOneStepGlideWaitsForTheMoveThatAnimatesItsCardAndHasTheLastWord) {
  CCard* card = NewCard();
  CMoveManager::Add(MoveTo(card, 100, 800, 1, true));  // a server move
  Frame(11);
  CMoveManager::Add(MoveTo(card, 50, 10));  // a hand re-placing the card meanwhile
  Frame(100);
  EXPECT_NEAR(card->GetPosition().x, 11 * 1.25f, 1e-3);  // still on the server move's line: 11 steps
  EXPECT_EQ(CMoveManager::IsBusy(), 2);
  Frame(2000);
  EXPECT_EQ(CMoveManager::IsBusy(), 0);
  EXPECT_FLOAT_EQ(card->GetPosition().x, 50);
}

TEST_F(Moves, ServerMovesSendMoveEndWhenTheyEnd_ChainZeroToo) {
  for (int chain : {7, 0}) {
    SCOPED_TRACE(chain);
    out.Forget();
    CCard* card = NewCard();
    CMoveManager::Add(MoveTo(card, 10, 10, chain, true));
    Frame(11);
    const std::vector<OutletEvent> expected = {{MOVE_END, 0, 0}};
    EXPECT_EQ(out.sent, expected);
    EXPECT_TRUE(out.posted.empty());
  }
}

// Two server moves added in one frame, 10 steps each: the second card's place after the first
// step tells whether it waited.
TEST_F(Moves, ServerMovesOfOneChainOrOfOneCardRunOneAfterAnother_OthersSideBySide) {
  struct Case {
    int secondCard, firstChain, secondChain;
    float secondAfterOneStep;
    const char* why;
  };
  const Case cases[] = {
      {2, 5, 5, 0, "two cards of one chain"},
      {2, 3, 4, 20, "two chains"},
      {2, 1, 1025, 20, "chain numbers are not folded onto each other"},
      {2, 0, 0, 20, "chain 0 is unordered"},
      {1, 53, 2, 10, "one card in two chains: in the order they came, the first one's step"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CMoveManager::Clear();
    CCard::FreeList();
    out.Forget();
    CCard* first = NewCard(1);
    CCard* second = c.secondCard == 1 ? first : NewCard(2);
    CMoveManager::Add(MoveTo(first, 100, 100, c.firstChain, true));
    CMoveManager::Add(MoveTo(second, 200, 100, c.secondChain, true));
    Frame(11);
    EXPECT_NEAR(second->GetPosition().x, c.secondAfterOneStep, 1e-3);
    Frame(5000);
    EXPECT_EQ(CMoveManager::IsBusy(), 0);
    EXPECT_FLOAT_EQ(second->GetPosition().x, 200);  // the later move has the last word
    EXPECT_EQ(out.sent.size(), 2u);
  }
}

// The gather of the last deal and the deal of the next come together: a card's deal waits for
// its gather, and the moves of the deal's chain behind it wait too, so that each chain still
// shows its moves in the order they came.
TEST_F(Moves, AMoveHeldBackByItsCardHoldsBackTheRestOfItsChain) {
  CCard* gathered = NewCard(1);
  CCard* other = NewCard(2);
  CMoveManager::Add(MoveTo(gathered, -100, 100, 53, true));  // gathered into the deck
  CMoveManager::Add(MoveTo(gathered, 100, 100, 2, true));    // then dealt
  CMoveManager::Add(MoveTo(other, 100, 100, 2, true));       // dealt after it
  Frame(101);  // ten steps: the gather on its last one
  EXPECT_NEAR(gathered->GetPosition().x, -100, 1e-3);
  EXPECT_FLOAT_EQ(other->GetPosition().x, 0);
  Frame(10);  // the gather ends and the deal of its card begins
  EXPECT_NEAR(gathered->GetPosition().x, -80, 1e-3);
  EXPECT_FLOAT_EQ(other->GetPosition().x, 0);
  EXPECT_EQ(out.sent.size(), 1u);
  Frame(100);  // the deal of the first card ends; the next of its chain begins
  EXPECT_FLOAT_EQ(gathered->GetPosition().x, 100);
  EXPECT_NEAR(other->GetPosition().x, 10, 1e-3);
  Frame(1000);
  EXPECT_EQ(out.sent.size(), 3u);
}

// The server sends a trick's last card and the trick's gathering at once: the last card's own
// gathering waits behind its move to the trick, and the trick stays in view for the whole pause
// from the moment that card lands, not from the moment the gathering came. The hold's record
// (read by the test driver) counts it ended with that rest.
TEST_F(Moves, ATricksPauseRunsFromTheLandingOfItsLastCard) {
  CTrickHold::SetCardSpeed(200);  // the pause: 1.2 s
  CTrickHold::SetUntilClick(0);
  CCard* first = NewCard(1);  // at rest where the trick shows it
  first->GetPosition().x = 10;
  CCard* last = NewCard(2);
  last->GetPosition().x = -50;
  CMoveManager::Add(MoveTo(last, -10, 200, 1, true));  // played
  const long endedBefore = CTrickHold::HoldsEnded();
  CTrickHold::Begin();
  for (CCard* card : {first, last}) {
    CMove* gather = MoveTo(card, 100, 200, 0, true);
    gather->HoldForTrick();
    CMoveManager::Add(gather);
  }
  uint32_t landedAt = 0, leftAt = 0;
  for (int frame = 0; frame < 200 && leftAt == 0; ++frame) {
    Frame(10);
    if (landedAt == 0 && std::fabs(last->GetPosition().x + 10) < 1e-3) landedAt = out.now;
    if (std::fabs(first->GetPosition().x - 10) > 1e-3) leftAt = out.now;
  }
  ASSERT_NE(landedAt, 0u) << "the last card never landed";
  ASSERT_NE(leftAt, 0u) << "the trick never went";
  // to the grain of the 10 ms steps
  EXPECT_GE(leftAt - landedAt, 1190u) << "the trick went before its pause's end";
  EXPECT_LE(leftAt - landedAt, 1220u) << "the trick stayed longer than its pause";
  EXPECT_EQ(CTrickHold::HoldsEnded(), endedBefore + 1);
  EXPECT_GE(CTrickHold::LastRestMs(), 1200u);
  EXPECT_LE(CTrickHold::LastRestMs(), 1220u);
  Frame(1000);
  EXPECT_FLOAT_EQ(first->GetPosition().x, 100);
  EXPECT_FLOAT_EQ(last->GetPosition().x, 100);
  CTrickHold::Clear();
}

TEST_F(Moves, GlidesPostNothingButEveryMovePlaysAPickUpAndALandingSound) {
  CCard* card = NewCard();
  CMoveManager::Add(MoveTo(card, 10, 10));
  ASSERT_EQ(out.sounds.size(), 1u);
  EXPECT_GE(out.sounds[0], 2);
  EXPECT_LE(out.sounds[0], 4);
  Frame(11);
  EXPECT_TRUE(out.posted.empty());
  ASSERT_EQ(out.sounds.size(), 2u);
  EXPECT_GE(out.sounds[1], 5);
  EXPECT_LE(out.sounds[1], 7);
}

TEST_F(Moves, IsBusyCountsWaitingMovesAndClearSendsNothing) {
  CCard* card = NewCard();
  CMoveManager::Add(MoveTo(card, 10, 500, 3, true));
  CMoveManager::Add(MoveTo(card, 20, 500, 4, true));
  Frame(11);
  EXPECT_EQ(CMoveManager::IsBusy(), 2);
  CMoveManager::Clear();
  EXPECT_EQ(CMoveManager::IsBusy(), 0);
  Frame(1000);
  EXPECT_TRUE(out.posted.empty());
  EXPECT_TRUE(out.sent.empty());
}

}  // namespace
