// Deals as a seat might find them: the cards it does not know dealt again among the places that
// hold them, each keeping its count, and kept only when the moves of the deal so far stay legal,
// so that a seat seen not to follow suit holds no card of that suit in any of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/message.h"
#include "common/protocol.h"
#include "server/game.h"
#include "tests/server/script_table.h"
#include "tests/server/table_state.h"
#include "tests/server/trick_table.h"

namespace {

TEST(DealSamples, KeepCountsAndWhatTheSeatKnowsAndGiveNoCardOfASuitASeatDidNotFollow) {
  TrickTable t(3);
  for (int played = 0; played < 20; played++) ASSERT_TRUE(t.PlayOne()) << "card " << played;
  ASSERT_FALSE(t.voids.empty()) << "the seed's deal shows no seat failing to follow";
  Game& game = t.game();
  const std::vector<int> tableBefore = TableState(game);
  const uint32_t randomBefore = game.random.State();

  constexpr int kSeat = 2;
  RandomGenerator draw;
  draw.Seed(41);
  std::set<std::multiset<int>> handsSeen;
  for (int n = 0; n < 12; n++) {
    std::unique_ptr<Game> sample = game.SampleForSeat(kSeat, draw, 200);
    ASSERT_TRUE(sample) << "sample " << n;
    for (int c = 0; c < game.GetNbContainers(); c++)
      EXPECT_EQ(sample->GetContainer(c)->GetSize(), game.GetContainer(c)->GetSize()) << "container " << c;
    EXPECT_EQ(Ids(*sample, kSeat + 1), Ids(game, kSeat + 1)) << "the seat's own hand";
    EXPECT_EQ(Ids(*sample, 6), Ids(game, 6)) << "the tricks played";
    EXPECT_EQ(Ids(*sample, 5), Ids(game, 5)) << "the trick on the table";
    for (const auto& [seat, suit] : t.voids) {
      if (seat == kSeat) continue;
      EXPECT_FALSE(Groups(*sample, seat + 1).count(suit)) << "seat " << seat << " suit " << suit;
    }
    EXPECT_EQ(sample->GetRuleAction()->player, game.GetRuleAction()->player);
    handsSeen.insert(Ids(*sample, 1));
  }
  EXPECT_GT(handsSeen.size(), 1u) << "the unknown cards were never dealt again";
  EXPECT_EQ(TableState(game), tableBefore);
  EXPECT_EQ(game.random.State(), randomBefore);
  EXPECT_EQ(CurrentGame, &game);
}

TEST(DealSamples, TheSameSeedGivesTheSameSamples) {
  TrickTable t(9);
  for (int played = 0; played < 13; played++) ASSERT_TRUE(t.PlayOne());
  std::vector<std::vector<int>> runs[2];
  for (auto& run : runs) {
    RandomGenerator draw;
    draw.Seed(5);
    for (int n = 0; n < 6; n++) {
      std::unique_ptr<Game> sample = t.game().SampleForSeat(1, draw, 200);
      ASSERT_TRUE(sample);
      run.push_back(TableState(*sample));
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST(DealSamples, ASampledDealPlaysOutToItsEnd) {
  TrickTable t(4);
  for (int played = 0; played < 9; played++) ASSERT_TRUE(t.PlayOne());
  RandomGenerator draw;
  draw.Seed(1);
  std::unique_ptr<Game> sample = t.game().SampleForSeat(3, draw, 200);
  ASSERT_TRUE(sample);
  EXPECT_TRUE(sample->PlayOutDeal());
  EXPECT_EQ(sample->GetContainer(6)->GetSize(), 32);
  EXPECT_EQ(t.game().GetContainer(6)->GetSize(), 8);
}

TEST(DealSamples, NoneForASeatThatIsNoSeatNorBeforeADeal) {
  ScriptTable table(TrickInit(), kTrickOpen, kTrickLoop, 0, kTrickGlobals, TrickAI());
  RandomGenerator draw;
  EXPECT_FALSE(table.game->SampleForSeat(0, draw, 5)) << "no deal has started";
  TrickTable t(2);
  EXPECT_FALSE(t.game().SampleForSeat(-1, draw, 5));
  EXPECT_FALSE(t.game().SampleForSeat(4, draw, 5));
  EXPECT_TRUE(t.game().SampleForSeat(3, draw, 5));
}

// Once a draw has failed on each step that rules a card out of a hand, the lessons asked of the
// action program place every later draw so that the deal so far replays at the first try, where
// draws without lessons often fail.
TEST(DealSamples, LessonsPlaceEveryCardWhereTheHistoryLetsItLie) {
  TrickTable t(3);
  for (int played = 0; played < 22; played++) ASSERT_TRUE(t.PlayOne());
  ASSERT_GE(t.voids.size(), 2u);
  Game& game = t.game();
  constexpr int kSeat = 2;
  RandomGenerator draw;
  draw.Seed(8);
  SampleLessons lessons;
  for (int n = 0; n < 4; n++) ASSERT_TRUE(game.SampleForSeat(kSeat, draw, 50, &lessons)) << "learning draw " << n;
  EXPECT_FALSE(lessons.steps.empty());
  int firstTries = 0, plainFirstTries = 0;
  for (int n = 0; n < 20; n++) {
    std::unique_ptr<Game> sample = game.SampleForSeat(kSeat, draw, 1, &lessons);
    firstTries += sample != nullptr;
    for (const auto& [seat, suit] : t.voids)
      if (sample && seat != kSeat) {
        EXPECT_FALSE(Groups(*sample, seat + 1).count(suit)) << "seat " << seat;
      }
    plainFirstTries += game.SampleForSeat(kSeat, draw, 1) != nullptr;
  }
  EXPECT_EQ(firstTries, 20);
  EXPECT_LT(plainFirstTries, 15) << "draws without lessons replay as often: the deal shows nothing";
}

// Seat 1 turns its greatest card face up as the deal starts and takes it back: a deal drawn for
// seat 0 must show seat 0 that card again, so no draw gives seat 1 a greater one (its replay would
// turn that one up instead), where a draw by chance alone often does. The draws are refused for
// what they would show, and the ones kept show the card seen.
TEST(DealSamples, ADrawnDealShowsTheSeatTheCardsItSawAndNoOthers) {
  constexpr int kSeat = 0, kShower = 1, kDraws = 20;
  for (uint32_t seed = 1; seed <= 30; seed++) {
    TrickTable t(seed, TrickAI(), nullptr, ShowingOpen());
    Game& game = t.game();
    const Card* top = game.GetContainer(kShower + 1)->GetCard(0);
    ASSERT_TRUE(top);
    const int shownGroup = top->GetGroup(), shownValue = top->GetValue();
    const auto above = [&](const Card* card) {
      return card->GetGroup() > shownGroup || (card->GetGroup() == shownGroup && card->GetValue() > shownValue);
    };
    int greaterUnseen = 0;  // in the hands of seats 2 and 3
    for (int c : {3, 4})
      for (int i = 0; i < game.GetContainer(c)->GetSize(); i++) greaterUnseen += above(game.GetContainer(c)->GetCard(i));
    if (greaterUnseen < 4) continue;
    for (int played = 0; played < 4; played++) ASSERT_TRUE(t.PlayOne());
    RandomGenerator draw;
    draw.Seed(3);
    SampleLessons lessons;
    int kept = 0;
    for (int n = 0; n < kDraws; n++) {
      std::unique_ptr<Game> sample = game.SampleForSeat(kSeat, draw, 50, &lessons);
      if (!sample) continue;
      kept++;
      const Container* hand = sample->GetContainer(kShower + 1);
      for (int i = 0; i < hand->GetSize(); i++)
        EXPECT_FALSE(above(hand->GetCard(i))) << "seed " << seed << ", draw " << n << ": card " << hand->GetCard(i)->GetId()
                                              << " lies above the card seat 1 showed";
    }
    EXPECT_EQ(kept, kDraws) << "seed " << seed;
    EXPECT_GT(lessons.shownOtherwise, 0u) << "no draw would have shown another card: the deal tests nothing";
    return;
  }
  FAIL() << "no seed leaves four cards above seat 1's greatest in the hands seat 0 does not see";
}

// A deal whose moves show cards past the history's room (here a card turned face up from one
// place to another 1.2 million times as the deal starts) keeps no history, as a deal with too
// many steps: the draws give way, and nothing grows without bound.
TEST(DealSamples, ADealShowingCardsPastItsRoomKeepsNoHistory) {
  const std::string open = std::string(kTrickOpen) +
                           "moveCard(1,0,0,5,0,1);\r\nfor (g=0;g<600000;g++)\r\n{\r\n"
                           "moveCard(5,0,0,6,0,1);\r\nmoveCard(6,0,0,5,0,1);\r\n}\r\nmoveCard(5,0,0,1,0,0);\r\n";
  RandomGenerator draw;
  draw.Seed(1);
  for (const bool shownPastRoom : {true, false}) {
    ScriptTable table(TrickInit(), shownPastRoom ? open : kTrickOpen, kTrickLoop, 0, kTrickGlobals, TrickAI());
    table.game->StartDeal();
    ASSERT_EQ(table.game->GetContainer(1)->GetSize(), 8) << "the deal was cut short";
    EXPECT_EQ(table.game->SampleForSeat(2, draw, 5) == nullptr, shownPastRoom);
  }
}

// Two cards that neither the seat nor the history shows change places before the deal, and the
// deal goes the same way as the seat sees it: the draws and lessons for the seat are the same,
// also where a hand shows one of its cards to every seat (the card shown being the same).
TEST(DealSamples, CardsTheSeatHasNotSeenPlayNoPartInTheDrawsOrTheLessons) {
  for (const std::string& open : {std::string(kTrickOpen), ShowingOpen()}) {
  constexpr int kSeat = 2, kPlayed = 18;
  static int first = -1, second = -1;
  const auto swapped = [](Game& game) { SwapInDeck(game, first, second); };
  // What the seat saw: its hand, the cards played, and the card seat 1 showed as the deal began
  // (its greatest then: the first card of its hand once a trick has gone).
  const auto view = [](TrickTable& t, int shown) {
    return std::vector<std::multiset<int>>{Ids(t.game(), kSeat + 1), Ids(t.game(), 5), Ids(t.game(), 6), {shown}};
  };
  const auto shownBy = [&open](TrickTable& t) {
    return open == kTrickOpen ? -1 : t.game().GetContainer(2)->GetCard(0)->GetId();
  };
  const auto draws = [](Game& game) {
    RandomGenerator draw;
    draw.Seed(12);
    SampleLessons lessons;
    std::vector<std::vector<int>> states;
    for (int n = 0; n < 6; n++) {
      std::unique_ptr<Game> sample = game.SampleForSeat(kSeat, draw, 50, &lessons);
      states.push_back(sample ? TableState(*sample) : std::vector<int>{});
    }
    return std::make_pair(states, lessons.AskedSteps());
  };
  int compared = 0;
  for (uint32_t seed = 1; seed <= 12 && compared < 2; seed++) {
    TrickTable plain(seed, TrickAI(), nullptr, open);
    const int shown = shownBy(plain);
    std::vector<std::pair<int, int>> unseen;  // the cards left in seats 1 and 3 after the play
    for (int played = 0; played < kPlayed; played++) ASSERT_TRUE(plain.PlayOne());
    if (plain.voids.empty()) continue;
    for (int a : Ids(plain.game(), 2))
      for (int b : Ids(plain.game(), 4))
        if (a / 8 == b / 8) unseen.push_back({a, b});  // of one suit: the same moves stay legal
    for (const auto& [a, b] : unseen) {
      first = a;
      second = b;
      TrickTable changed(seed, TrickAI(), swapped, open);
      const int changedShown = shownBy(changed);
      bool same = true;
      for (int played = 0; played < kPlayed && same; played++) same = changed.PlayOne();
      if (!same || view(changed, changedShown) != view(plain, shown) || Ids(changed.game(), 2) == Ids(plain.game(), 2))
        continue;
      EXPECT_EQ(draws(changed.game()), draws(plain.game())) << "seed " << seed << (shown == -1 ? "" : ", a card shown");
      compared++;
      break;
    }
  }
  EXPECT_EQ(compared, 2) << (open == kTrickOpen ? "" : "a card shown");
  }
}

struct KnowledgeCase {
  const char* name;
  std::string moves;  // the action program's OPEN
  std::vector<uint64_t> hand, pile, pot;  // the seats that know each card of seat 1's hand, container 6, the pot
};

class Knowledge : public ::testing::TestWithParam<KnowledgeCase> {};

// Seat 1's hand gets a card shown to all, then one from the face-down deck.
const std::string kShownThenHidden = "moveCard(0,0,0,5,0,1);\r\nmoveCard(5,0,0,2,0,0);\r\nmoveCard(0,0,0,2,0,0);\r\n";

TEST_P(Knowledge, ASeatKnowsWhatItSawAndLosesTrackOfAPlaceItSawACardLeaveUnseen) {
  const KnowledgeCase c = GetParam();
  ScriptTable table(TrickInit(), c.moves, "", 0);
  table.game->StartDeal();
  auto masks = [&](int container) {
    std::vector<uint64_t> known;
    const Container* place = table.game->GetContainer(container);
    for (int i = 0; i < place->GetSize(); i++) known.push_back(place->GetCard(i)->GetKnownTo());
    return known;
  };
  EXPECT_EQ(masks(2), c.hand);
  EXPECT_EQ(masks(6), c.pile);
  EXPECT_EQ(masks(5), c.pot);
  for (uint64_t known : masks(0)) EXPECT_EQ(known, 0u) << "a card of the face-down deck";
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Knowledge,
    ::testing::Values(
        KnowledgeCase{"ShownThenHidden", kShownThenHidden, {0b0010, 0b1111}, {}, {}},
        KnowledgeCase{"OneLeavesFaceDown", kShownThenHidden + "moveCard(2,0,0,6,0,0);\r\n", {0b0010}, {0b0010}, {}},
        KnowledgeCase{"OneIsPlayedFaceUp", kShownThenHidden + "moveCard(2,0,0,5,0,1);\r\n", {0b1111}, {}, {0b1111}}),
    [](const ::testing::TestParamInfo<KnowledgeCase>& info) { return std::string(info.param.name); });

}  // namespace
