// The card table's operations on the recording device: containers from INIT_CONTAINER (an
// unknown type keeps the indexes aligned), cards from INIT_CARD with the face-name check, card
// moves with their lift, speed and acknowledgement (at once when the move cannot be made),
// selection, the hold of a handful shown before it goes back to its hand, the texts, the
// options and the reset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "client/table/placement.h"
#include "client/table/trick_hold.h"
#include "common/user_folder.h"
#include "common/protocol.h"
#include "lib3d/render/texture_manager.h"
#include "tests/client_table/table_fixture.h"
#include "tests/sys/temp_folder.h"

namespace {

void ExpectSameRotation(const CQuaternion& a, const CQuaternion& b) {
  EXPECT_NEAR(std::fabs(CQuaternion::Dot(a, b)), 1.0f, 1e-5f);
}

using Table = TableOnRecorder;

TEST_F(Table, ContainersTakeTheServersAnglesAndKinds) {
  game->CreateContainer(0, 0, 10, 20, 30, 90, 0, 90, 1);
  game->CreateContainer(1, 0, 0, 0, 0, 0, 0, 0, 1);
  game->CreateContainer(5, 0, 0, 0, 0, 45, 45, 45, 1);
  ASSERT_EQ(game->GetContainerCount(), 3);
  CContainer* column = game->GetContainer(0);
  const CQuaternion qx = AxisAngle(CVector3{1, 0, 0}, 90 * 3.1415927f / 180);
  const CQuaternion qz = AxisAngle(CVector3{0, 0, 1}, 90 * 3.1415927f / 180);
  ExpectSameRotation(column->GetOrientation(), qx.Multiply(qz));
  EXPECT_FLOAT_EQ(column->GetPosition().z, 30);
  EXPECT_EQ(column->GetType(), CONTAINER_COLUMN);
  EXPECT_EQ(column->IsVisible(), 1);
  EXPECT_EQ(game->GetContainer(1)->GetType(), CONTAINER_HAND);
  EXPECT_EQ(game->GetContainer(1)->IsVisible(), 0);  // a hand is never visible
  CContainer* held = game->GetContainer(2);
  EXPECT_EQ(held->GetType(), CONTAINER_PLAYER);
  EXPECT_EQ(held->IsVisible(), 0);
  ExpectSameRotation(held->GetOrientation(), CQuaternion{1, 0, 0, 0});
  EXPECT_EQ(static_cast<CContainer*>(game->GetSeatContainer()), held);
}

TEST_F(Table, AnUnknownTypeTakesItsIndexAsAHiddenReserve) {
  game->CreateContainer(6, 0, 0, 0, 0, 0, 0, 0, 1);
  game->CreateContainer(-1, 0, 0, 0, 0, 0, 0, 0, 1);
  game->CreateContainer(4, 0, 0, 0, 0, 0, 0, 0, 1);
  ASSERT_EQ(game->GetContainerCount(), 3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(game->GetContainer(i)->GetType(), CONTAINER_RESERVE);
    EXPECT_EQ(game->GetContainer(i)->IsVisible(), 0);
  }
  // A card for container 2 lands in the row, where the server put it.
  EXPECT_EQ(game->CreateCard(2, 7, 0, 0, "", "", 1), 0);
  EXPECT_EQ(game->GetContainer(2)->Cards().size(), 1u);
  EXPECT_EQ(game->GetContainer(2)->GetType(), CONTAINER_ROW);
}

// The server's container numbers are the table's indexes, from 0 again after a reset, whatever
// containers were made before: a card made for a number, a move to it and a pick of it agree.
TEST_F(Table, ContainerNumbersAreTheTablesIndexesAlsoAfterAReset) {
  for (int i = 0; i < 3; ++i) game->CreateContainer(4, 0, 0, 0, 0, 0, 0, 0, 1);
  game->Reset();
  ASSERT_EQ(game->GetContainerCount(), 0);
  game->CreateContainer(4, 0, -300, 0, 0, 0, 0, 0, 1);
  game->CreateContainer(4, 0, 300, 0, 0, 0, 0, 0, 1);
  struct Case {
    int number, created;
  } cases[] = {{0, 0}, {1, 0}, {2, -1}, {-1, -1}, {3, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const size_t before = CCard::GetList().size();
    EXPECT_EQ(game->CreateCard(c.number, 10 + c.number, 0, 0, "", "", 1), c.created);
    if (c.created != 0) {
      EXPECT_EQ(CCard::GetList().size(), before);
      continue;
    }
    CCard* card = game->GetCardById(10 + c.number);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetContainerIndex(), c.number);
    EXPECT_EQ(game->GetContainer(c.number)->FindCard(10 + c.number), card);
  }
  EXPECT_EQ(game->MoveCard(10, 1, -1, 0, 1, 0), 0);
  EXPECT_EQ(game->GetCardById(10)->GetContainerIndex(), 1);
  EXPECT_EQ(game->GetContainer(1)->Cards().size(), 2u);
  EXPECT_TRUE(game->GetContainer(0)->Cards().empty());
}

// A trick just played is held in view when its gathering begins, for the pause or until a click;
// a score table that opens over it ends its hold, and one that has stood over it (the deal's
// last, gathered at the next deal) lets it go at once, also when the player asked for a click;
// a score table opened before the trick's cards were played leaves the hold as it was.
TEST_F(Table, ATrickIsHeldUnlessAScoreTableStandsOverIt) {
  constexpr int kHandType = 1, kPotType = 2, kPileType = 3;
  enum class ScoresOpen { kNever, kBeforeThePlay, kOverTheTrick, kDuringTheHold };
  struct Case {
    ScoresOpen scores;
    int untilClick;
    bool held;
  } cases[] = {{ScoresOpen::kNever, 0, true},         {ScoresOpen::kOverTheTrick, 0, false},
               {ScoresOpen::kBeforeThePlay, 0, true}, {ScoresOpen::kNever, 1, true},
               {ScoresOpen::kOverTheTrick, 1, false}, {ScoresOpen::kDuringTheHold, 0, false},
               {ScoresOpen::kDuringTheHold, 1, false}};
  game->SetSpeedCard(200);  // a move of 200 ms, the pause 1.2 s
  ASSERT_EQ(CTrickHold::GetPauseMs(), 1200u);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.scores)) + (c.untilClick ? " until a click" : ""));
    game->Reset();
    CTrickHold::Clear();
    CTrickHold::SetUntilClick(c.untilClick);
    game->CreateContainer(kHandType, 0, 0, 0, 200, 0, 0, 0, 1);
    game->CreateContainer(kPotType, -1, 0, 0, 0, 0, 0, 0, 1);
    game->CreateContainer(kPileType, 0, 300, 0, 200, 0, 0, 0, 1);
    ASSERT_EQ(game->CreateCard(0, 7, 0, 0, "", "", 1), 0);
    if (c.scores == ScoresOpen::kBeforeThePlay) CTrickHold::SeenInFull();
    ASSERT_EQ(game->MoveCard(7, 1, -1, 0, 1, 0), 0);  // played to the trick
    Settle();
    if (c.scores == ScoresOpen::kOverTheTrick) CTrickHold::SeenInFull();
    ASSERT_EQ(game->MoveCard(7, 2, -1, 0, 1, 0), 0);  // gathered to the pile
    if (c.scores == ScoresOpen::kDuringTheHold) {
      EXPECT_TRUE(CTrickHold::Holding());
      CTrickHold::SeenInFull();
    }
    EXPECT_EQ(CTrickHold::Holding(), c.held);
    out.now += 100;
    CMoveManager::Update();
    out.now += 500;
    CMoveManager::Update();
    // Within the pause a held card still lies on the trick; one that goes at once has landed.
    EXPECT_EQ(game->GetCardById(7)->IsMoving() || CTrickHold::Holding(), c.held);
    CTrickHold::Click();
    Settle();
    Settle();
    EXPECT_FALSE(game->GetCardById(7)->IsMoving());
  }
  CTrickHold::SetUntilClick(0);
  CTrickHold::Clear();
}

TEST_F(Table, CardsAreBuiltAtTheEndOfTheirContainer) {
  game->CreateContainer(4, 0, 100, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(game->CreateCard(0, 1, 2, 3, "", "", 1), 0);
  EXPECT_EQ(game->CreateCard(0, 2, 2, 4, "", "", 0), 0);
  EXPECT_EQ(game->CreateCard(5, 3, 0, 0, "", "", 1), -1);
  CCard* second = game->GetCardById(2);
  ASSERT_NE(second, nullptr);
  EXPECT_NEAR(second->GetPosition().x, 100 + 13.75f, 1e-3);
  EXPECT_EQ(second->IsFaceUp(), 0);
  EXPECT_EQ(second->GetContainerIndex(), 0);
  EXPECT_EQ(CCard::GetList().size(), 2u);
}

TEST_F(Table, OnlyPlainNamesLoadAFacePicture) {
  struct Case {
    const char* face;
    const char* set;
    bool loads;
  } cases[] = {
      {"7s.png", "classic", true}, {"t21.png", "tarot", true}, {"../x.png", "classic", false},
      {"a/b.png", "classic", false}, {"a\\b.png", "classic", false}, {".x.png", "classic", false},
      {"a\x01.png", "classic", false}, {"", "classic", false}, {"7s.png", "..", false},
      {"7s.png", "", false}, {"7s.png", nullptr, false}, {nullptr, "classic", false},
  };
  game->CreateContainer(3, 0, 0, 0, 0, 0, 0, 0, 1);
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face ? c.face : "(null)") + " in " + (c.set ? c.set : "(null)"));
    ASSERT_EQ(game->CreateCard(0, ++id, 0, 0, c.face, c.set, 1), 0);  // every card is built
    EXPECT_EQ(game->GetCardById(id)->GetFaceTexture() != -1, c.loads);
  }
  EXPECT_EQ(game->GetContainer(0)->Cards().size(), std::size(cases));
}

class TableMoves : public TableOnRecorder {
 protected:
  TableMoves() {
    game->CreateContainer(3, 0, 0, 0, 0, 0, 0, 0, 1);  // 0: reserve on the table
    game->CreateContainer(4, 0, 300, 0, 0, 0, 0, 0, 1);  // 1: row
    game->CreateCard(0, 1, 0, 0, "", "", 1);
    game->CreateCard(0, 2, 0, 0, "", "", 1);
    out.Forget();
  }
};

TEST_F(TableMoves, AMovedCardLyingLowIsLiftedToSixtyAsItsMoveBeginsAndAHighOneGlidesFromWhereItIs) {
  CCard* low = game->GetCardById(1);
  CCard* high = game->GetCardById(2);
  low->GetPosition().y = 10;
  high->GetPosition().y = 80;
  // The last card of the reserve first, so that no card of it glides aside.
  ASSERT_EQ(game->MoveCard(2, 1, 0, 800, 1, 6), 0);
  ASSERT_EQ(game->MoveCard(1, 1, 1, 800, 1, 5), 0);
  // The containers are the server's at once; the cards still lie where they were.
  EXPECT_EQ(low->GetContainerIndex(), 1);
  EXPECT_EQ(game->GetContainer(1)->Cards().size(), 2u);
  EXPECT_TRUE(game->GetContainer(0)->Cards().empty());
  EXPECT_FLOAT_EQ(low->GetPosition().y, 10);
  // The first step starts from the lifted height, 1/80 of the way to the row's.
  CVector3 lowTarget, highTarget;
  CQuaternion q;
  game->GetContainer(1)->PlacementOf(1, 1, lowTarget, q);
  game->GetContainer(1)->PlacementOf(0, 1, highTarget, q);
  out.now += 11;
  CMoveManager::Update();
  EXPECT_NEAR(low->GetPosition().y, 60 + (lowTarget.y - 60) / 80, 1e-4);
  EXPECT_NEAR(high->GetPosition().y, 80 + (highTarget.y - 80) / 80, 1e-4);
}

// A move takes the card speed for the server's usual 800 ms, and its share of the card speed for
// a faster move (the gathers at a deal's end, 300 ms); a duration out of range counts as usual.
TEST_F(TableMoves, AMoveTakesTheCardSpeedOrItsShareForTheServersFasterMoves) {
  struct Case {
    int speed, duration, ms;
  } cases[] = {{800, 800, 800}, {200, 800, 200}, {800, 300, 300}, {200, 300, 70},
               {400, 5000, 400}, {400, 0, 400}, {400, -300, 400}, {100, 300, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.speed) + " ms cards, " + std::to_string(c.duration) + " ms from the server");
    game->SetSpeedCard(c.speed);
    CMoveManager::RestartTiming();
    ASSERT_EQ(game->MoveCard(1, 1, 0, c.duration, 1, 1), 0);
    out.now += 10 * (c.ms / 10) + 1;  // every step but the final one
    CMoveManager::Update();
    EXPECT_EQ(CMoveManager::IsBusy(), 1);
    out.now += 10;
    CMoveManager::Update();
    EXPECT_EQ(CMoveManager::IsBusy(), 0);
    ASSERT_EQ(game->MoveCard(1, 0, -1, 800, 1, 1), 0);  // back for the next case
    Settle();
  }
}

TEST_F(TableMoves, ServerMovesAreAcknowledgedWhenTheyEnd_ChainZeroIncluded) {
  ASSERT_EQ(game->MoveCard(1, 1, 0, 300, 1, 0), 0);
  EXPECT_TRUE(out.sent.empty());
  Settle();
  const std::vector<OutletEvent> expected = {{MOVE_END, 0, 0}};
  EXPECT_EQ(out.sent, expected);
  EXPECT_TRUE(out.posted.empty());
}

TEST_F(TableMoves, AMoveThatCannotBeMadeIsAcknowledgedAtOnce) {
  struct Case {
    const char* what;
    int card, destination;
  } cases[] = {{"unknown card", 99, 1}, {"destination -1", 1, -1}, {"destination past the end", 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    out.Forget();
    EXPECT_EQ(game->MoveCard(c.card, c.destination, 0, 300, 1, 3), -1);
    const std::vector<OutletEvent> expected = {{MOVE_END, 0, 0}};
    EXPECT_EQ(out.sent, expected);
    EXPECT_EQ(CMoveManager::IsBusy(), 0);
  }
  EXPECT_EQ(game->GetContainer(0)->Cards().size(), 2u);  // the card stayed where it was
}

TEST_F(TableMoves, AMovedCardArrivesUnselectedNoLongerHoveredNorAdvised) {
  CCard* card = game->GetCardById(1);
  game->FlipSelectedCard(0, 1);
  CCard::SetHovered(card);
  game->PointCard(1);
  ASSERT_EQ(card->IsSelected(), 1);
  game->MoveCard(1, 1, 0, 300, 1, 1);
  EXPECT_EQ(card->IsSelected(), 0);
  EXPECT_EQ(CCard::GetHovered(), nullptr);
  EXPECT_EQ(CCard::GetBestMove(), nullptr);  // the hint's arrow does not follow it off the hand
  // A move from elsewhere leaves the hint; the move of another card out of the hint's container
  // spends it too (the seat played another card).
  game->PointCard(1);
  game->MoveCard(2, 1, 0, 300, 1, 2);
  EXPECT_EQ(CCard::GetBestMove(), card);
  game->MoveCard(2, 0, 0, 300, 1, 3);
  EXPECT_EQ(CCard::GetBestMove(), nullptr);
}

TEST_F(TableMoves, FlipSelectedCardTogglesWithAClick) {
  CCard* card = game->GetCardById(2);
  game->FlipSelectedCard(0, 2);
  EXPECT_EQ(card->IsSelected(), 1);
  game->FlipSelectedCard(0, 2);
  EXPECT_EQ(card->IsSelected(), 0);
  EXPECT_EQ(out.sounds, (std::vector<int>{9, 9}));
  game->FlipSelectedCard(1, 2);  // not in that container
  game->FlipSelectedCard(7, 2);  // no such container
  EXPECT_EQ(out.sounds.size(), 2u);
  EXPECT_EQ(card->IsSelected(), 0);
}

TEST_F(TableMoves, BestMovePointsAtTheCardInTheContainers) {
  game->PointCard(2);
  EXPECT_EQ(CCard::GetBestMove(), game->GetCardById(2));
  game->PointCard(42);
  EXPECT_EQ(CCard::GetBestMove(), nullptr);
}

// The cards a hand shows on a row (a handful) stay in view there for a trick's pause, or until
// the player's click when he asks so, before they go back to that hand; cards the row shows
// from elsewhere (a chien) or that go on to another hand do not wait.
TEST_F(TableMoves, AHandfulShownOnARowStaysThereForATricksPauseBeforeGoingBackToItsHand) {
  game->CreateContainer(1, 0, 0, 0, -300, 0, 0, 0, 1);    // 2: a hand
  game->CreateContainer(1, 1, 300, 0, -300, 0, 0, 0, 1);  // 3: another hand
  game->SetSpeedCard(100);  // the pause: its shortest, 0.6 s
  struct Case {
    const char* what;
    int from, back;
    bool untilClick, held;
  } cases[] = {
      {"a hand's handful back to it", 2, 2, false, true},
      {"a hand's handful back to it at a click", 2, 2, true, true},
      {"the table's cards to a hand", 0, 2, false, false},
      {"a hand's cards on to another hand", 2, 3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTrickHold::SetUntilClick(c.untilClick);
    // Two cards shown, the first one to go back first, as the server sends them.
    for (int id : {1, 2}) ASSERT_EQ(game->MoveCard(id, c.from, -1, 800, 1, 1), 0);
    Settle();
    ASSERT_EQ(game->MoveCard(1, 1, 0, 800, 1, 2), 0);
    ASSERT_EQ(game->MoveCard(2, 1, 1, 800, 1, 2), 0);
    Settle();
    CVector3 onRow, secondOnRow;
    CQuaternion q;
    game->GetContainer(1)->PlacementOf(0, 1, onRow, q);
    game->GetContainer(1)->PlacementOf(1, 1, secondOnRow, q);
    ASSERT_EQ(game->MoveCard(1, c.back, -1, 800, 1, 3), 0);
    ASSERT_EQ(game->MoveCard(2, c.back, -1, 800, 1, 3), 0);
    CCard* card = game->GetCardById(1);
    CCard* second = game->GetCardById(2);
    uint32_t landedAt = 0, leftAt = 0;
    for (int frame = 0; frame < 400 && leftAt == 0; ++frame) {
      out.now += 10;
      CMoveManager::Update();
      const bool there = std::fabs(card->GetPosition().x - onRow.x) < 1e-3f && std::fabs(card->GetPosition().z - onRow.z) < 1e-3f;
      if (landedAt == 0 && there) landedAt = out.now;
      if (landedAt != 0 && !there) leftAt = out.now;
      if (c.held && leftAt == 0) {
        EXPECT_NEAR(second->GetPosition().x, secondOnRow.x, 1e-3f) << "the rest of the handful closed up on the row";
      }
      if (c.untilClick && landedAt != 0 && out.now - landedAt == 2000) {
        EXPECT_TRUE(CTrickHold::Click());
      }
    }
    ASSERT_NE(landedAt, 0u) << "the card never lay on the row";
    ASSERT_NE(leftAt, 0u) << "the card never left the row";
    if (!c.held) {
      EXPECT_LE(leftAt - landedAt, 20u);
    } else if (!c.untilClick) {
      EXPECT_GE(leftAt - landedAt, 590u);
      EXPECT_LE(leftAt - landedAt, 620u);
    } else {
      EXPECT_GE(leftAt - landedAt, 2000u) << "it went before the click";
      EXPECT_LE(leftAt - landedAt, 2020u);
    }
    Settle();
    EXPECT_EQ(card->GetContainerIndex(), c.back);
    EXPECT_EQ(second->GetContainerIndex(), c.back);
  }
  CTrickHold::SetUntilClick(0);
  CTrickHold::Clear();
}

// The markers', the seat plates' and the best-move marker's textures are let go with their
// buffers, also when the device could not make a buffer.
TEST_F(Table, MarkerAndPlateTexturesGoEvenWhenTheirBuffersCouldNotBeMade) {
  CPlayer::FreeTextures();
  CContainer::FreeTextures();
  CCard::FreeTextures();
  const int32_t textures = r.textures->Count();
  for (int failing = 0; failing <= 4; ++failing) {
    SCOPED_TRACE(failing);
    recording.Forget();
    // 0: none; 1 the containers' marker's, 2 and 3 the plates', 4 the best-move marker's.
    recording.log.failCreateVertexBufferAt = failing;
    CContainer::InitTextures();
    CPlayer::InitTextures("fr");
    CCard::InitTextures(&r);
    recording.log.failCreateVertexBufferAt = 0;
    EXPECT_EQ(r.textures->Count(), textures + 10);
    CPlayer::FreeTextures();
    CContainer::FreeTextures();
    CCard::FreeTextures();
    EXPECT_EQ(r.textures->Count(), textures);
  }
  CContainer::InitTextures();
  CPlayer::InitTextures("fr");
  CCard::InitTextures(&r);
}

TEST_F(Table, TextsAreAddedSetOnceByIdCutAndNullReadsEmpty) {
  game->AddText(1, 10, 20, "first");
  game->AddText(1, 30, 40, "second");
  game->AddText(2, 0, 0, nullptr);
  game->SetText(1, "changed");
  game->SetText(9, "nobody");
  ASSERT_EQ(game->Texts().size(), 3u);
  EXPECT_STREQ(game->Texts()[0].text, "changed");
  EXPECT_STREQ(game->Texts()[1].text, "second");
  EXPECT_STREQ(game->Texts()[2].text, "");
  EXPECT_EQ(game->Texts()[0].sprite, -1);
  const std::string tooLong(300, 'x');
  game->SetText(2, tooLong.c_str());
  EXPECT_EQ(std::strlen(game->Texts()[2].text), 255u);
  game->SetText(2, nullptr);
  EXPECT_STREQ(game->Texts()[2].text, "");
  game->ClearTexts();
  EXPECT_TRUE(game->Texts().empty());
}

TEST_F(Table, TheOptionsAreWrittenToTheSettingsFile) {
  game->SetSpeedCard(350);
  game->SetShowBestMove(1);
  const std::string config = ReadFileText(user / "config.ini");
  EXPECT_EQ(game->GetSpeedCard(), 350);
  EXPECT_EQ(game->GetShowBestMove(), 1);
  EXPECT_NE(config.find("SpeedCard=350"), std::string::npos) << config;
  EXPECT_NE(config.find("ShowBestMove=1"), std::string::npos) << config;
}

TEST_F(Table, ResetEmptiesTheTableForTheNextGame) {
  game->CreateContainer(4, 0, 0, 0, 0, 0, 0, 0, 1);
  game->CreateContainer(5, 0, 0, 0, 0, 0, 0, 0, 0);
  game->CreateCard(0, 1, 0, 0, "", "", 1);
  game->CreateCard(0, 2, 0, 0, "", "", 1);
  game->AddText(1, 0, 0, "score");
  game->PointCard(1);
  game->SetRunning(1);
  game->MoveCard(1, 1, 0, 0, 1, 4);
  CEventManager::Post(new Message(MIX, 0));
  r.GetCamera()->SetPosition(0, 400, -550);
  out.Forget();

  game->Reset();

  EXPECT_EQ(game->IsRunning(), 0);
  EXPECT_EQ(game->GetContainerCount(), 0);
  EXPECT_EQ(game->GetSeatContainer(), nullptr);
  EXPECT_TRUE(CCard::GetList().empty());
  EXPECT_EQ(CCard::GetBestMove(), nullptr);
  EXPECT_TRUE(game->Texts().empty());
  EXPECT_EQ(CMoveManager::IsBusy(), 0);
  EXPECT_EQ(CEventManager::GetQueueLength(), 0);
  EXPECT_EQ(out.music, (std::vector<std::string>{"stop", "play 0"}));
  const CVector3 eye = r.GetCamera()->GetPosition(), target = r.GetCamera()->GetTarget();
  EXPECT_NEAR(eye.y, 500, 1e-3);
  EXPECT_NEAR(eye.z, 2000, 1e-3);
  EXPECT_NEAR(target.x * target.x + target.y * target.y + target.z * target.z, 0, 1e-6);
  game->CreateContainer(3, 0, 0, 0, 0, 0, 0, 0, 1);
  ASSERT_EQ(game->GetContainerCount(), 1);
  EXPECT_EQ(game->GetContainer(0)->GetType(), 3);
  EXPECT_TRUE(out.posted.empty());
}

}  // namespace
