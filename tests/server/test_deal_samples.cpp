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

namespace {

// A trick game of 32 cards in four suits: eight cards to each hand, face down; a card must follow
// the suit led when the hand holds one; each trick of four goes face down to container 6.
std::string TrickInit() { return StandardInit(32) + "AddContainer(3,-1,0,0,0,0,0,0,0);\r\n"; }
const char* const kTrickGlobals = "int led;\r\nint g;\r\n";
const char* const kTrickOpen =
    "mix(0);\r\n"
    "deal(0,8,1,4,1,0,1);\r\n"
    "ruleAction.action=1;\r\n"
    "ruleAction.player=0;\r\n";
const char* const kTrickLoop =
    "if (ruleAction.container==ruleAction.player+1)\r\n{\r\n"
    "if (ruleAction.card!=-1)\r\n{\r\n"
    "g=getCardGroup(ruleAction.container,ruleAction.card);\r\n"
    "if (getNbCard(5)==0)\r\n{\r\nled=g;\r\n}\r\n"
    "if (g==led)\r\n{\r\nruleAction.accept=1;\r\n}\r\n"
    "if (getNbCardGroup(ruleAction.container,led)==0)\r\n{\r\nruleAction.accept=1;\r\n}\r\n"
    "if (ruleAction.accept==1)\r\n{\r\n"
    "moveCard(ruleAction.container,ruleAction.card,ruleAction.card,5,0,1);\r\n"
    "ruleAction.count=0;\r\n"
    "ruleAction.variable1=led;\r\n"
    "if (getNbCard(5)==4)\r\n{\r\nmoveCard(5,0,3,6,0,0);\r\n}\r\n"
    "if (getNbCard(6)==32)\r\n{\r\nruleAction.endGame=1;\r\n}\r\n"
    "}\r\n}\r\n}\r\n";
// The computer follows with its last card of the suit led, or plays its first card.
const char* const kTrickAI =
    "int k;\r\nint r;\r\nint c;\r\n"
    "c=ruleAI.player+1;\r\n"
    "r=0;\r\n"
    "if (getNbCard(5)>0)\r\n{\r\n"
    "for (k=0;k<getNbCard(c);k++)\r\n{\r\n"
    "if (getCardGroup(c,k)==ruleAI.variable1)\r\n{\r\nr=k;\r\n}\r\n"
    "}\r\n}\r\n"
    "ruleAI.result=r;\r\n"
    "ruleAI.container=c;\r\n"
    "ruleAI.clic=2;\r\n";

std::multiset<int> Ids(const Game& game, int container) {
  std::multiset<int> ids;
  const Container* c = game.GetContainer(container);
  for (int i = 0; i < c->GetSize(); i++) ids.insert(c->GetCard(i)->GetId());
  return ids;
}

std::set<int> Groups(const Game& game, int container) {
  std::set<int> groups;
  const Container* c = game.GetContainer(container);
  for (int i = 0; i < c->GetSize(); i++) groups.insert(c->GetCard(i)->GetGroup());
  return groups;
}

// The trick game with a human at seat 0 who plays like the computers, its acknowledgements
// taken as given; it notes each seat that did not follow the suit led.
class TrickTable {
 public:
  explicit TrickTable(uint32_t seed) : table(TrickInit(), kTrickOpen, kTrickLoop, 1, kTrickGlobals, kTrickAI) {
    game().random.Seed(seed);
    game().StartDeal();
  }
  Game& game() { return *table.game; }

  // One card played by the seat to play; false once the deal has ended.
  bool PlayOne() {
    RuleAction& R = *game().GetRuleAction();
    if (R.endGame != 0) return false;
    const int seat = R.player;
    const std::multiset<int> before = Ids(game(), seat + 1);
    const bool leads = game().GetContainer(5)->GetSize() == 0;
    const int led = R.variable1;
    game().GetPlayer(0)->SetOwedMoveEnds(0);
    if (seat == 0) {
      const Container* hand = game().GetContainer(1);
      int pick = 0;
      for (int k = 0; !leads && k < hand->GetSize(); k++)
        if (hand->GetCard(k)->GetGroup() == led) pick = k;
      Message m;
      m.SetType(ACTION);
      m.AddInt(2);
      m.AddInt(1);
      m.AddInt(hand->GetCard(pick)->GetId());
      R.type = 1;
      game().Go(&m, 0);
    } else {
      game().ResumeAfterMoveEnds(0);
    }
    table.Read(0);
    const std::multiset<int> after = Ids(game(), seat + 1);
    if (after.size() + 1 != before.size()) return false;
    int played = -1;
    for (int id : before)
      if (!after.count(id)) played = id;
    const int group = played / 8;  // the init gives card k the group k / 8
    if (!leads && group != led) voids.insert({seat, led});
    return true;
  }

  ScriptTable table;
  std::set<std::pair<int, int>> voids;  // (seat, suit) seen not followed
};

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
  ScriptTable table(TrickInit(), kTrickOpen, kTrickLoop, 0, kTrickGlobals, kTrickAI);
  RandomGenerator draw;
  EXPECT_FALSE(table.game->SampleForSeat(0, draw, 5)) << "no deal has started";
  TrickTable t(2);
  EXPECT_FALSE(t.game().SampleForSeat(-1, draw, 5));
  EXPECT_FALSE(t.game().SampleForSeat(4, draw, 5));
  EXPECT_TRUE(t.game().SampleForSeat(3, draw, 5));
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
