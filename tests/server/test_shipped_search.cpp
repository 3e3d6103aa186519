// The search on shipped belote mid-deal, South a human on a real connection: the deals drawn for
// a seat keep every place's count, its own hand and what it saw, and give no seat a card of a
// suit it did not follow; the search leaves the table, its generator, its scores and South's
// messages as they were; the same seed gives the same card; changing only cards South has not
// seen leaves South's choice the same, of a card and of its take; and belote's take and
// coinche's opening bid are the search's answers where the programs ask it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/computer_deal.h"
#include "bench/script_text.h"
#include "common/message.h"
#include "common/protocol.h"
#include "server/card_search.h"
#include "server/game.h"
#include "server/server_frame.h"
#include "platform/sys/sockets.h"
#include "tests/server/script_table.h"
#include "tests/server/table_state.h"
#include "tests/server/trick_table.h"

namespace {

// Belote's containers: the seats' hands 1 to 4, the trick 5, the teams' piles 6 and 7.
constexpr int kTrick = 5;

// The human at the seat answers the box it is shown; false when the box takes no such answer.
bool AnswerBox(Game& game, int seat, int answer) {
  if (!game.TakeDialogAnswer(seat, answer)) return false;
  RuleAction& R = *game.GetRuleAction();
  R.type = 1;
  R.dialogAnswer = answer;
  R.accept = 1;
  Message m;
  m.SetType(DIALOG_RESULT);
  m.AddInt(answer);
  game.Go(&m, seat);
  return true;
}

// Shipped belote with South (seat 0) human: South answers each box with its last option (a pass)
// and plays the search's card; the computers play by their programs.
class BeloteTable {
 public:
  BeloteTable(uint32_t seed, const std::pair<int, int>& swapped = {-1, -1})
      : table(ReadText(std::string(GAME_FOLDER) + "/games/fr/belote.pl"), 1) {
    game().random.Seed(seed);
    if (swapped.first != -1) SwapInDeck(game(), swapped.first, swapped.second);
    game().StartDeal();
  }
  Game& game() { return *table.game; }

  // Plays on until South is to play its card number `card` (0 the first) of a deal that was
  // taken; false when the deal ends first.
  bool ToSouthsCard(int card) {
    RuleAction& R = *game().GetRuleAction();
    for (int steps = 0; steps < 2000 && R.endGame == 0; steps++) {
      game().GetPlayer(0)->SetOwedMoveEnds(0);
      // The other hands' announcements, as the play starts with every hand whole.
      if (announced.empty() && game().GetContainer(2)->GetSize() == 8 && game().GetContainer(3)->GetSize() == 8 &&
          game().GetContainer(4)->GetSize() == 8 && game().GetContainer(kTrick)->GetSize() == 0) {
        for (int c : {2, 3, 4}) {
          for (int combination : Combinations(c)) announced.push_back(combination);
          announced.push_back(-1);
        }
      }
      if (R.player == 0 && R.action == 1 && R.dialogOn == 0 && game().GetContainer(1)->GetSize() > 0) {
        if (southCards == card) return true;
        PlaySouth(SearchCard(game(), 0, {4, 60000, 5}));
      } else if (!AnswerSouth()) {
        game().ResumeAfterMoveEnds(0);
      }
      table.Read(0);
    }
    return false;
  }

  void PlaySouth(int position) {
    const Container* hand = game().GetContainer(1);
    Message m;
    m.SetType(ACTION);
    m.AddInt(2);
    m.AddInt(1);
    m.AddInt(hand->GetCard(position < 0 ? 0 : position)->GetId());
    game().GetRuleAction()->type = 1;
    game().Go(&m, 0);
    southCards++;
  }

  // What South has seen: its hand, the cards played, the trump, the taker, the seat to play, and
  // what the other hands' announcements may tell it (each hand's sequences of three or more and
  // its four of a kind as the play starts).
  std::vector<int> SouthsView() {
    const RuleAction& R = *game().GetRuleAction();
    std::vector<int> view = {R.atout, R.mainPlayer, R.player, -1};
    for (int c : {1, kTrick, 6, 7}) {
      for (int id : Ids(game(), c)) view.push_back(id);
      view.push_back(-1);
    }
    view.insert(view.end(), announced.begin(), announced.end());
    return view;
  }

  // The announcements the hand of container c holds: for each suit, the values that end a
  // sequence of three or more (with its length), and the values held four times.
  std::vector<int> Combinations(int c) {
    bool held[5][9] = {};
    const Container* cards = game().GetContainer(c);
    for (int k = 0; k < cards->GetSize(); k++)
      held[cards->GetCard(k)->GetGroup() % 5][cards->GetCard(k)->GetValue() % 9] = true;
    std::vector<int> combinations;
    for (int g = 1; g < 5; g++)
      for (int v = 1, run = 0; v < 9; v++) {
        run = held[g][v] ? run + 1 : 0;
        if (run >= 3 && (v == 8 || !held[g][v + 1])) combinations.push_back(100 * g + 10 * v + run);
      }
    for (int v = 1; v < 9; v++)
      if (held[1][v] && held[2][v] && held[3][v] && held[4][v]) combinations.push_back(1000 + v);
    return combinations;
  }

  ScriptTable table;
  std::vector<int> announced;  // what the other hands' announcements say, once the play starts

 private:
  bool AnswerSouth() {
    for (int answer = 10; answer >= 1; answer--)
      if (AnswerBox(game(), 0, answer)) return true;
    return false;
  }

  int southCards = 0;
};

TEST(ShippedSearch, DrawsKeepCountsWhatTheSeatSawAndNoCardOfASuitNotFollowed) {
  int checked = 0;
  for (uint32_t seed = 1; seed <= 6; seed++) {
    BeloteTable t(seed);
    if (!t.ToSouthsCard(5)) continue;  // a deal thrown in
    Game& game = t.game();
    std::vector<std::pair<int, int>> voids;  // (seat, suit) the seat did not follow
    for (int seat = 1; seat < 4; seat++)
      for (int suit = 1; suit <= 4; suit++)
        if (game.GetPlayer(seat)->HasCoupe(suit)) voids.push_back({seat, suit});
    RandomGenerator draw;
    draw.Seed(seed);
    SampleLessons lessons;
    for (int n = 0; n < 8; n++) {
      std::unique_ptr<Game> sample = game.SampleForSeat(0, draw, 200, &lessons);
      ASSERT_TRUE(sample) << "seed " << seed << " draw " << n;
      for (int c = 0; c < game.GetNbContainers(); c++)
        EXPECT_EQ(sample->GetContainer(c)->GetSize(), game.GetContainer(c)->GetSize()) << "container " << c;
      for (int c : {1, kTrick, 6, 7}) EXPECT_EQ(Ids(*sample, c), Ids(game, c)) << "container " << c;
      for (const auto& [seat, suit] : voids)
        EXPECT_FALSE(Groups(*sample, seat + 1).count(suit)) << "seed " << seed << " seat " << seat << " suit " << suit;
      checked++;
    }
  }
  EXPECT_GE(checked, 24);
}

// The history of a later deal starts where that deal started, not where the first one did.
TEST(ShippedSearch, DrawsOfALaterDealReplayThatDeal) {
  int checked = 0;
  for (uint32_t seed = 1; seed <= 4; seed++) {
    BeloteTable t(seed);
    if (!t.ToSouthsCard(8 + 3)) continue;  // the game ended first
    Game& game = t.game();
    ASSERT_GE(game.turnCount, 1) << "seed " << seed << ": South's twelfth card comes in a later deal";
    RandomGenerator draw;
    draw.Seed(seed);
    for (int seat = 0; seat < 4; seat++) {
      SampleLessons lessons;
      std::unique_ptr<Game> sample = game.SampleForSeat(seat, draw, 200, &lessons);
      ASSERT_TRUE(sample) << "seed " << seed << " seat " << seat;
      for (int c = 0; c < game.GetNbContainers(); c++)
        EXPECT_EQ(sample->GetContainer(c)->GetSize(), game.GetContainer(c)->GetSize()) << "container " << c;
      for (int c : {seat + 1, kTrick, 6, 7}) EXPECT_EQ(Ids(*sample, c), Ids(game, c)) << "container " << c;
      EXPECT_EQ(sample->turnCount, game.turnCount);
      checked++;
    }
  }
  EXPECT_GE(checked, 8);
}

TEST(ShippedSearch, LeavesTheTableAloneAndReplaysBySeed) {
  BeloteTable t(2);
  ASSERT_TRUE(t.ToSouthsCard(3));
  Game& game = t.game();
  const std::vector<int> table = TableState(game);
  const uint32_t random = game.random.State();
  const int totals[2] = {game.GetTeam(0)->GetTotal(), game.GetTeam(1)->GetTotal()};
  const size_t rows = game.scoreRows.size();
  t.table.Read(0);

  const int chosen = SearchCard(game, 0, {8, 60000, 3});
  ASSERT_NE(chosen, -1);
  std::unique_ptr<Game> trial = game.Copy();
  const int id = game.GetContainer(1)->GetCard(chosen)->GetId();
  trial->PlayMove(1, chosen, 2, 1);
  EXPECT_EQ(trial->GetContainer(1)->IndexOfId(id), -1) << "the table plays the chosen card";
  EXPECT_EQ(SearchCard(game, 0, {8, 60000, 3}), chosen);
  EXPECT_EQ(TableState(game), table);
  EXPECT_EQ(game.random.State(), random);
  EXPECT_EQ(game.GetTeam(0)->GetTotal(), totals[0]);
  EXPECT_EQ(game.GetTeam(1)->GetTotal(), totals[1]);
  EXPECT_EQ(game.scoreRows.size(), rows);
  EXPECT_TRUE(t.table.Read(0).empty()) << "the search sent South nothing";
}

// South, a computer, is asked first whether it takes the turned card, North a human on a real
// connection: the search answers take (1) or pass (2), the same under the same seed, and leaves
// the table, its generator, its scores and North's messages as they were.
TEST(ShippedSearch, AnswersTheTakeAndLeavesTheTableAlone) {
  for (uint32_t seed = 1; seed <= 2; seed++) {
    ScriptTable table(ReadText(std::string(GAME_FOLDER) + "/games/fr/belote.pl"), 0);
    const int north = table.AddHuman(2);
    Game& game = *table.game;
    game.random.Seed(seed);
    StartTheFirstDeal(game);  // South answers the game's length first
    ASSERT_EQ(game.GetRuleAction()->player, 0) << "South bids first";
    game.PlayAI();
    const int own = game.GetRuleAI()->variable5;
    ASSERT_TRUE(own == 1 || own == 2) << "the program's answer";
    table.Read(north);
    const std::vector<int> state = TableState(game);
    const uint32_t random = game.random.State();

    const int chosen = SearchAnswer(game, 0, {8, 60000, 3, own}, 1, 2);
    EXPECT_TRUE(chosen == 1 || chosen == 2) << "seed " << seed << ": " << chosen;
    EXPECT_EQ(SearchAnswer(game, 0, {8, 60000, 3, own}, 1, 2), chosen);
    EXPECT_EQ(TableState(game), state);
    EXPECT_EQ(game.random.State(), random);
    EXPECT_EQ(game.GetTeam(0)->GetTotal(), 0);
    EXPECT_EQ(game.GetTeam(1)->GetTotal(), 0);
    EXPECT_TRUE(game.scoreRows.empty());
    EXPECT_TRUE(table.Read(north).empty()) << "the search sent North nothing";
  }
}

// Two cards of one suit and neighbouring values in two computers' hands change places before
// the deal; where South's view at its card is the same, so is the search's choice.
TEST(ShippedSearch, CardsSouthHasNotSeenPlayNoPartInItsChoice) {
  int compared = 0;
  for (uint32_t seed = 1; seed <= 8 && compared < 3; seed++) {
    BeloteTable plain(seed);
    if (!plain.ToSouthsCard(2)) continue;
    const int choice = SearchCard(plain.game(), 0, {6, 60000, 9});
    const Container* west = plain.game().GetContainer(2);
    const Container* north = plain.game().GetContainer(3);
    for (int i = 0; i < west->GetSize() && compared < 3; i++)
      for (int j = 0; j < north->GetSize(); j++) {
        const Card* a = west->GetCard(i);
        const Card* b = north->GetCard(j);
        if (a->GetGroup() != b->GetGroup() || std::abs(a->GetValue() - b->GetValue()) != 1) continue;
        BeloteTable changed(seed, {a->GetId(), b->GetId()});
        if (!changed.ToSouthsCard(2) || changed.SouthsView() != plain.SouthsView()) continue;
        ASSERT_NE(Ids(changed.game(), 2), Ids(plain.game(), 2)) << "West's hand changed";
        EXPECT_EQ(SearchCard(changed.game(), 0, {6, 60000, 9}), choice) << "seed " << seed;
        compared++;
        break;
      }
  }
  EXPECT_GE(compared, 2) << "no deal kept South's view when unseen cards changed";
}

// Belote's hands are announced as the play starts (each four, each run of three or more), a step
// that asks for cards a hand held: no seat's lessons keep a card out of the place it really lies
// in, where the card alone beside the seen cards would have been refused.
TEST(ShippedSearch, LessonsNeverKeepACardOutOfWhereItLies) {
  size_t learnt = 0;
  for (uint32_t seed = 1; seed <= 6; seed++) {
    BeloteTable t(seed);
    if (!t.ToSouthsCard(2)) continue;
    Game& game = t.game();
    for (int seat = 0; seat < 4; seat++) {
      RandomGenerator draw;
      draw.Seed(seed);
      SampleLessons lessons;
      for (int n = 0; n < 8; n++) game.SampleForSeat(seat, draw, 50, &lessons);
      learnt += lessons.steps.size();
      for (int id : UnseenBySeat(game, seat))
        EXPECT_FALSE(lessons.Excludes(id, id)) << "seed " << seed << " seat " << seat << " card " << id;
    }
  }
  EXPECT_GT(learnt, 0u) << "no draw failed: the test asks nothing";
}

// South a human on a real connection, the computers bidding before him as the server handles his
// message, inside the batch that holds its frames until the message is handled: as each computer
// starts its decision, South has already been sent that it is that seat's
// turn, so that his table does not show his own turn while the computers think.
TEST(ShippedSearch, TheHumanIsToldWhoseTurnItIsBeforeAComputerThinks) {
  int computers = 0;
  for (uint32_t seed = 1; seed <= 4; seed++) {
    ScriptTable table(ReadText(std::string(GAME_FOLDER) + "/games/fr/tarot.pl"), 1);
    Game& game = *table.game;
    game.random.Seed(seed);
    game.StartDeal();
    table.Read(0);
    const SOCKET south = table.ClientSocket(0);
    game.computerDecisionWatch = [&](int seat, bool done) {
      if (done) return;
      int told = -1;  // the last seat South was told is to play
      while (WaitReadable(south, 0) == 1) {
        std::unique_ptr<Message> m(Message::Read(south));
        if (!m) break;
        if (m->GetType() == CURRENT_PLAYER) told = m->GetInt(0);
      }
      EXPECT_EQ(told, seat) << "seed " << seed;
      computers++;
    };
    {
      ServerFrameBatch frames;
      game.GetPlayer(0)->SetOwedMoveEnds(0);
      game.ResumeAfterMoveEnds(0);
    }
    game.computerDecisionWatch = nullptr;
  }
  EXPECT_GE(computers, 3) << "no computer bid before South";
}

// The first bid of a shipped game, South a computer and North a human on a real connection:
// where South's program asks the search, its bid is the search's answer over the box's answers
// for that question from the same seed and deals (its rules' bid preferred), and the same bid
// comes again; elsewhere it is the rules' bid. Belote's take is 1 (take) or 2 (pass), from the
// seed 7 + the round; coinche's opening asks about one contract level v, the answers v+1 to v+4
// its suits and v alone a pass (0), from the seed 7 + v.
struct FirstBidCase {
  const char* game;
  // The answers searched, their seed and the rules' bid among them, from the rules' bid.
  void (*question)(int rulesBid, int* first, int* last, uint32_t* seed, int* preferred);
  int (*fromAnswer)(int answer, int first);  // the bid the program makes of the search's answer
};

const FirstBidCase kFirstBids[] = {
    {"belote",
     [](int rulesBid, int* first, int* last, uint32_t* seed, int* preferred) {
       *first = 1;
       *last = 2;
       *seed = 7 + 2;
       *preferred = rulesBid;
     },
     [](int answer, int) { return answer; }},
    {"coinche",
     [](int rulesBid, int* first, int* last, uint32_t* seed, int* preferred) {
       const int level = rulesBid > 0 ? rulesBid - rulesBid % 10 : 80;
       *first = level;
       *last = level + 4;
       *seed = 7 + static_cast<uint32_t>(level);
       *preferred = rulesBid > 0 ? rulesBid : level;
     },
     [](int answer, int first) { return answer == first ? 0 : answer; }},
};

TEST(ShippedSearch, TheFirstBidIsTheSearchsAnswerWhereTheProgramAsksIt) {
  for (const FirstBidCase& c : kFirstBids) {
    int asked = 0, ruled = 0;
    for (uint32_t seed = 1; seed <= 12; seed++) {
      ScriptTable table(ReadText(std::string(GAME_FOLDER) + "/games/fr/" + c.game + ".pl"), 0);
      const int north = table.AddHuman(2);
      Game& game = *table.game;
      game.random.Seed(seed);
      StartTheFirstDeal(game);  // South answers the game's length first
      ASSERT_EQ(game.GetRuleAction()->player, 0) << c.game << ": South bids first";
      table.Read(north);
      const std::vector<int> state = TableState(game);

      game.SetSearchSampleLimit(0);
      game.PlayAI();
      const int rulesBid = game.GetRuleAI()->variable5;
      game.SetSearchSampleLimit(4);
      const uint64_t searches = ThreadSearchTally().searches;
      game.PlayAI();
      const int bid = game.GetRuleAI()->variable5;
      if (ThreadSearchTally().searches == searches) {
        EXPECT_EQ(bid, rulesBid) << c.game << " seed " << seed;
        ruled++;
        continue;
      }
      asked++;
      int first, last, preferred;
      uint32_t searchSeed;
      c.question(rulesBid, &first, &last, &searchSeed, &preferred);
      const int answer = SearchAnswer(game, 0, {4, MaxSearchMilliseconds, searchSeed, preferred}, first, last);
      ASSERT_GE(answer, first) << c.game << " seed " << seed;
      EXPECT_EQ(bid, c.fromAnswer(answer, first)) << c.game << " seed " << seed;
      game.PlayAI();
      EXPECT_EQ(game.GetRuleAI()->variable5, bid) << c.game << " seed " << seed << ": the same bid again";
      EXPECT_EQ(TableState(game), state) << c.game;
      EXPECT_TRUE(table.Read(north).empty()) << c.game << ": the search sent North nothing";
    }
    EXPECT_GT(asked, 0) << c.game << ": no hand was close enough to ask the search";
    EXPECT_GT(ruled, 0) << c.game << ": every hand asked the search";
  }
}

// Belote's dealer speaks last in the second round: after seven passes his own pass throws the
// deal in, worth nothing to either team, so his program names the suit the search finds best for
// his team over the deals drawn (no answer of the rules preferred, from the seed 7 + 64 x the
// seat + the round), a pass only when none ends above nothing. West, a human on a real connection
// who passes in the first round, deals the first deal and every fourth after it; the others bid
// by their rules.
TEST(ShippedSearch, TheDealerLastInTheSecondRoundNamesTheSearchsBestSuit) {
  constexpr int kWest = 3;
  int reached = 0, namedWhereTheRulesPass = 0;
  for (uint32_t seed = 1; seed <= 40; seed++) {
    ScriptTable table(ReadText(std::string(GAME_FOLDER) + "/games/fr/belote.pl"), 0);
    table.AddHuman(kWest);
    Game& game = *table.game;
    game.SetSearchSampleLimit(0);
    game.random.Seed(seed);
    StartTheFirstDeal(game);
    RuleAction& R = *game.GetRuleAction();
    for (int steps = 0; steps < 100 && R.endGame == 0 && !(R.player == kWest && R.action == 3); steps++) {
      if (R.player == kWest && R.action == 2 && AnswerBox(game, kWest, 2)) continue;  // a pass
      game.GetPlayer(kWest)->SetOwedMoveEnds(0);
      R.type = 2;
      game.Go(nullptr, -1);
    }
    // Somebody took, or West is not the dealer of the deal dealt again; every seat is told the
    // first bidder, on the dealer's right.
    if (R.endGame != 0 || R.player != kWest || R.action != 3 || R.firstPlayer != 0) continue;
    reached++;
    bool asked = false;
    const int rulesBid = ProgramAnswer(game, 0, &asked);
    const int bid = ProgramAnswer(game, 4, &asked);
    EXPECT_TRUE(asked) << "seed " << seed;
    const int answer = SearchAnswer(game, kWest, {4, MaxSearchMilliseconds, 7 + 64 * kWest + 3, -1}, 0, 4);
    ASSERT_GE(answer, 0) << "seed " << seed;
    EXPECT_EQ(bid, answer) << "seed " << seed;
    if (bid != 0 && bid != R.atout && rulesBid == 0) namedWhereTheRulesPass++;
  }
  EXPECT_GE(reached, 2) << "too few deals reached the dealer after seven passes";
  EXPECT_GT(namedWhereTheRulesPass, 0) << "the dealer never took where his rules pass";
}

// Tarot at four, South a human and the dealer: when the three seats before him pass, South's
// program, who speaks last, bids the search's answer among a pass, a petite and a garde from the
// seed of its hand, since a pass throws the deal in: with no answer preferred for a weak hand, the
// petite standing unless another answer ends clearly better for a hand a little below the rules'
// petite, where the search's best mean would pass. The passes before him, and a South whose
// rules bid, ask the search nothing.
TEST(ShippedSearch, TarotsLastBidderAfterThreePassesTakesWhatTheSearchPrefers) {
  int asked = 0, ruled = 0, petiteStood = 0;
  for (uint32_t seed = 1; seed <= 200 && (asked < 3 || ruled < 1 || petiteStood < 1); seed++) {
    ScriptTable table(ReadText(std::string(GAME_FOLDER) + "/games/fr/tarot.pl"), 0);
    table.AddHuman(0);
    Game& game = *table.game;
    RuleAction& R = *game.GetRuleAction();
    game.random.Seed(seed);
    game.SetSearchSampleLimit(4);
    const uint64_t before = ThreadSearchTally().searches;
    StartTheFirstDeal(game);
    ASSERT_EQ(R.player, 1) << "East bids first";
    // East, North and West bid, then South is to speak.
    for (int steps = 0; steps < 20 && R.player != 0 && R.contrat == 0 && R.endGame == 0; steps++) {
      game.GetPlayer(0)->SetOwedMoveEnds(0);
      game.ResumeAfterMoveEnds(0);
      table.Read(0);
    }
    if (R.contrat != 0 || R.endGame != 0) continue;
    ASSERT_EQ(R.player, 0) << "seed " << seed;
    EXPECT_EQ(ThreadSearchTally().searches, before) << "seed " << seed << ": a pass before the last searched";
    const std::vector<int> state = TableState(game);
    const uint64_t searches = ThreadSearchTally().searches;
    game.PlayAI();
    const int bid = game.GetRuleAI()->variable5;
    if (ThreadSearchTally().searches == searches) {
      EXPECT_GT(bid, 0) << "seed " << seed << ": a pass that throws the deal in, unsearched";
      ruled++;
      continue;
    }
    asked++;
    const int best = SearchAnswer(game, 0, {4, MaxSearchMilliseconds, 1 * 128 + 100, -1}, 0, 2);
    const int standing = SearchAnswer(game, 0, {4, MaxSearchMilliseconds, 1 * 128 + 100, 1}, 0, 2);
    ASSERT_GE(best, 0) << "seed " << seed;
    EXPECT_TRUE(bid == best || bid == standing) << "seed " << seed << ": bid " << bid;
    petiteStood += bid == 1 && best == 0;
    EXPECT_EQ(TableState(game), state) << "seed " << seed;
  }
  EXPECT_GE(asked, 3) << "too few deals came to South after three passes";
  EXPECT_GE(ruled, 1) << "no South bid by its rules after three passes";
  EXPECT_GE(petiteStood, 1) << "no petite stood where the search's best mean passes";
}

// Belote's first bidder, South a computer: a card of West's and one of North's change places
// before the deal; South's hand and the turned card stay, and so does South's searched take.
TEST(ShippedSearch, CardsSouthHasNotSeenPlayNoPartInItsTake) {
  constexpr int kTurned = 8;
  const auto firstBid = [](uint32_t seed, const std::pair<int, int>& swapped, std::vector<int>* view,
                           std::pair<int, int>* unseen, bool* asked) {
    ScriptTable table(ReadText(std::string(GAME_FOLDER) + "/games/fr/belote.pl"), 0);
    table.AddHuman(2);
    Game& game = *table.game;
    game.random.Seed(seed);
    if (swapped.first != -1) SwapInDeck(game, swapped.first, swapped.second);
    StartTheFirstDeal(game);
    view->clear();
    for (int c : {1, kTurned})
      for (int id : Ids(game, c)) view->push_back(id);
    *unseen = {*Ids(game, 2).begin(), *Ids(game, 3).begin()};
    return ProgramAnswer(game, 4, asked);
  };
  int compared = 0;
  for (uint32_t seed = 1; seed <= 12 && compared < 3; seed++) {
    std::vector<int> view, changedView;
    std::pair<int, int> unseen, unused;
    bool asked = false, askedAgain = false;
    const int take = firstBid(seed, {-1, -1}, &view, &unseen, &asked);
    if (!asked) continue;
    const int changedTake = firstBid(seed, unseen, &changedView, &unused, &askedAgain);
    ASSERT_EQ(changedView, view) << "seed " << seed << ": South's view changed";
    ASSERT_NE(unused, unseen) << "seed " << seed << ": West's and North's cards changed places";
    EXPECT_TRUE(askedAgain);
    EXPECT_EQ(changedTake, take) << "seed " << seed;
    compared++;
  }
  EXPECT_GE(compared, 2) << "too few hands asked the search";
}

// Tarot at five: the seat whose hand holds the card the taker called (`called` as the table's
// call, a suit 1 to 4 for its king, 5 to 8 for its queen); -1 when no hand holds it.
int CalledCardHolder(const Game& game, int called) {
  const int suit = called > 4 ? called - 4 : called, rank = called > 4 ? 13 : 14;
  for (int s = 0; s < 5; s++)
    for (int i = 0; i < game.GetContainer(s + 1)->GetSize(); i++) {
      const Card* card = game.GetContainer(s + 1)->GetCard(i);
      if (card->GetGroup() == suit && card->GetValue() == rank) return s;
    }
  return -1;
}

// At five the holder of the called card is the taker's hidden partner: the tricks he takes before
// it falls lie on the defence's pile in a container of their own. A defender's drawn deals give
// the called card to any seat the deal so far allows, not only to its real holder, so that where
// those tricks lie teaches the search nothing the seat could not see.
TEST(ShippedSearch, AtFiveTheHiddenPartnerIsNotLearntFromWhereHisTricksLie) {
  constexpr int kPartnerTricks = 12;
  int checked = 0;
  for (uint32_t seed = 1; seed <= 60 && checked < 3; seed++) {
    RandomSeed(seed);
    Game game("tarot5", "fr", GAME_FOLDER);
    ASSERT_TRUE(game.IsReady());
    game.KeepDealHistory();
    game.Init();
    game.StartDeal();
    RuleAction& R = *game.GetRuleAction();
    for (int calls = 0; calls < 20000 && R.endGame != 2 && game.GetContainer(kPartnerTricks)->GetSize() == 0; ++calls) {
      R.type = 2;
      game.Go(nullptr, -1);
    }
    if (game.GetContainer(kPartnerTricks)->GetSize() == 0) continue;  // no trick of a hidden partner
    const int suit = R.atout > 4 ? R.atout - 4 : R.atout;
    const int taker = R.mainPlayer;
    const auto holderIn = [&](const Game& g) { return CalledCardHolder(g, R.atout); };
    const int partner = holderIn(game);
    ASSERT_GE(partner, 0) << "seed " << seed << ": the hidden partner's card is in a hand";
    for (int observer = 0; observer < 5; observer++) {
      if (observer == taker || observer == partner) continue;
      // The seats the observer cannot rule out: neither the taker nor itself, nor seen void in the suit.
      int candidates = 0;
      for (int s = 0; s < 5; s++) candidates += s != taker && s != observer && !game.GetPlayer(s)->HasCoupe(suit);
      if (candidates < 2) continue;
      RandomGenerator draw;
      draw.Seed(seed);
      SampleLessons lessons;
      std::set<int> holders;
      for (int n = 0; n < 24; n++)
        if (std::unique_ptr<Game> sample = game.SampleForSeat(observer, draw, 200, &lessons)) holders.insert(holderIn(*sample));
      EXPECT_GT(holders.size(), 1u) << "seed " << seed << " seat " << observer << ": the drawn deals always give the "
                                    << "called card to its real holder";
      checked++;
      break;
    }
  }
  EXPECT_GE(checked, 2) << "too few deals with a hidden partner's trick";
}

// At five the hidden partner's pile lies on the defence's and looks one with it. An Excuse played
// by a seat of that spot into a trick the taker's pile takes goes back to the spot, and no low card
// comes in exchange while the called card has not fallen, though the spot holds one, whether a
// defender or the hidden partner played it: the exchange shows nothing of whose pile owes it.
TEST(ShippedSearch, AtFiveTheExcuseIsPaidForAlikeByTheDefenceAndTheHiddenPartner) {
  constexpr int kTrick = 8, kTakerTricks = 9, kDefenceTricks = 10, kPartnerTricks = 12;
  const auto isLow = [](const Card* card) {
    const int g = card->GetGroup(), v = card->GetValue();
    return (g >= 1 && g <= 4 && v <= 10) || (g == 5 && v > 1 && v < 21);
  };
  const auto excuseIn = [](const Game& game, int c) {
    const Container* place = game.GetContainer(c);
    for (int i = 0; i < place->GetSize(); i++)
      if (place->GetCard(i)->GetGroup() == 6) return true;
    return false;
  };
  int byPartner = 0, byDefender = 0;
  for (uint32_t seed = 1; seed <= 250; seed++) {
    RandomSeed(seed);
    Game game("tarot5", "fr", GAME_FOLDER);
    ASSERT_TRUE(game.IsReady());
    game.SetSearchSampleLimit(0);
    game.Init();
    game.StartDeal();
    RuleAction& R = *game.GetRuleAction();
    // The table as each computer decision starts: the trick's last card is played between two.
    struct Before {
      bool excuseWaitsForTheLastCard = false, lowOnTheSpot = false;
      int takerPile = 0, partnerPile = 0;
    } before;
    // The called card is still in a hand: it has not fallen.
    const auto calledUnplayed = [&] { return CalledCardHolder(game, R.atout) >= 0; };
    game.computerDecisionWatch = [&](int, bool done) {
      if (done) return;
      if (before.excuseWaitsForTheLastCard && before.lowOnTheSpot && !excuseIn(game, kTrick) && calledUnplayed()) {
        const bool toPartner = excuseIn(game, kPartnerTricks), toDefence = excuseIn(game, kDefenceTricks);
        const int gained = game.GetContainer(kTakerTricks)->GetSize() - before.takerPile;
        // A trick of the taker's pile, the hidden partner's pile not joining it at the same time.
        const bool joined = game.GetContainer(kPartnerTricks)->GetSize() < before.partnerPile;
        if ((toPartner || toDefence) && gained >= 4 && !joined) {
          (toPartner ? byPartner : byDefender)++;
          EXPECT_EQ(gained, 4) << "seed " << seed << ": the Excuse gone back to the "
                               << (toPartner ? "hidden partner's" : "defence's") << " pile is paid for at once";
        }
      }
      before.excuseWaitsForTheLastCard = excuseIn(game, kTrick) && game.GetContainer(kTrick)->GetSize() == 4;
      before.takerPile = game.GetContainer(kTakerTricks)->GetSize();
      before.partnerPile = game.GetContainer(kPartnerTricks)->GetSize();
      before.lowOnTheSpot = false;
      for (int c : {kDefenceTricks, kPartnerTricks})
        for (int i = 0; i < game.GetContainer(c)->GetSize(); i++)
          before.lowOnTheSpot |= isLow(game.GetContainer(c)->GetCard(i));
    };
    for (int calls = 0; calls < 100 && R.endGame != 2; ++calls) {
      R.type = 2;
      game.Go(nullptr, -1);
    }
  }
  EXPECT_GE(byPartner, 3) << "too few Excuses of a hidden partner in tricks of the taker's pile";
  EXPECT_GE(byDefender, 3) << "too few Excuses of a defender in tricks of the taker's pile";
}

// Each hand's cards as dealt at five: id, suit and value.
using DealtHands = std::vector<std::map<int, std::pair<int, int>>>;

DealtHands HandsOf(const Game& game) {
  DealtHands dealt(5);
  for (int s = 0; s < 5; s++)
    for (int i = 0; i < game.GetContainer(s + 1)->GetSize(); i++) {
      const Card* card = game.GetContainer(s + 1)->GetCard(i);
      dealt[static_cast<size_t>(s)][card->GetId()] = {card->GetGroup(), card->GetValue()};
    }
  return dealt;
}

// The pairs of a card of hand a and one of hand b that are plain cards of one suit and
// neighbouring values below the jack: swapped, they change little of either hand.
std::vector<std::pair<int, int>> NeighbourSwaps(const DealtHands& dealt, int a, int b) {
  std::vector<std::pair<int, int>> swaps;
  for (const auto& [idA, faceA] : dealt[static_cast<size_t>(a)])
    for (const auto& [idB, faceB] : dealt[static_cast<size_t>(b)])
      if (faceA.first <= 4 && faceA.first == faceB.first && faceA.second <= 10 && faceB.second <= 10 &&
          std::abs(faceA.second - faceB.second) == 1)
        swaps.emplace_back(idA, idB);
  return swaps;
}

// Tarot at five from the seed, the searches of its programs limited to that many deals, two cards
// of the deck first changing places when asked: the deal is started and `watch` sees each
// computer decision (the seat, false before it and true after) until it returns true or the deal
// ends. The hands as dealt.
DealtHands PlayFive(uint32_t seed, const std::pair<int, int>& swapped, int sampleLimit,
                    const std::function<bool(Game&, int, bool)>& watch) {
  RandomSeed(seed);
  Game game("tarot5", "fr", GAME_FOLDER);
  if (!game.IsReady()) return {};
  game.SetSearchSampleLimit(sampleLimit);
  game.KeepDealHistory();
  game.Init();
  if (swapped.first != -1) SwapInDeck(game, swapped.first, swapped.second);
  game.StartDeal();
  RuleAction& R = *game.GetRuleAction();
  DealtHands dealt;
  bool reached = false;
  game.computerDecisionWatch = [&](int seat, bool done) {
    if (reached) return;
    if (dealt.empty()) dealt = HandsOf(game);
    reached = watch(game, seat, done);
  };
  for (int calls = 0; calls < 2000 && !reached && R.endGame == 0; calls++) {
    R.type = 2;
    game.Go(nullptr, -1);
  }
  game.computerDecisionWatch = nullptr;
  return dealt;
}

// Tarot at five by the programs' rules, two cards of the deck first changing places when asked,
// played to the first card of the first seat after the call that neither took nor is the one
// searching nothing (a forced card): there that seat's view (its hand, the answers heard, the
// call, the cards it saw at each place and each place's count), the hands as dealt, and its
// searched card, twice under one seed, the table left as it was.
struct FiveSeatChoice {
  bool reached = false;
  int seat = -1, taker = -1;
  std::vector<int> view;
  DealtHands dealt;
  int choice = -1, again = -1;
  bool tableKept = false;
};

FiveSeatChoice AfterTheCall(uint32_t seed, const std::pair<int, int>& swapped = {-1, -1}) {
  FiveSeatChoice at;
  std::vector<int> heard;  // each answer without a card: its seat and its answer
  at.dealt = PlayFive(seed, swapped, 0, [&](Game& game, int seat, bool done) {
    const RuleAction& R = *game.GetRuleAction();
    if (done) {
      if (game.GetRuleAI()->mode != 1) heard.insert(heard.end(), {seat, game.GetRuleAI()->variable5});
      return false;
    }
    if (R.action != 1 || R.variable1 != 1 || R.atout < 1 || seat == R.mainPlayer ||
        game.GetContainer(seat + 1)->GetSize() != 15 || LegalCards(game, seat).size() < 2)
      return false;
    at.reached = true;
    at.seat = seat;
    at.taker = R.mainPlayer;
    at.view = heard;
    at.view.insert(at.view.end(), {-1, R.atout, R.mainPlayer, R.contrat, -1});
    for (int c = 0; c < game.GetNbContainers(); c++) {
      std::vector<int> seen;
      for (int i = 0; i < game.GetContainer(c)->GetSize(); i++) {
        const Card* card = game.GetContainer(c)->GetCard(i);
        if ((card->GetKnownTo() | card->GetSeenBy()) >> seat & 1) seen.push_back(card->GetId());
      }
      std::sort(seen.begin(), seen.end());
      at.view.push_back(game.GetContainer(c)->GetSize());
      at.view.insert(at.view.end(), seen.begin(), seen.end());
      at.view.push_back(-1);
    }
    const std::vector<int> table = TableState(game);
    at.choice = SearchCard(game, seat, {8, MaxSearchMilliseconds, 11});
    at.again = SearchCard(game, seat, {8, MaxSearchMilliseconds, 11});
    at.tableKept = TableState(game) == table;
    return true;
  });
  return at;
}

// At five the taker's call is the answer his program gave, carried with his move: the deals drawn
// for a defender replay it whatever hand they give him. A plain card of the taker's and one of
// the same suit and a neighbouring low value of another seat's (neither the defender's) change
// places before the deal: where the defender's view stays the same, so does its searched card,
// and the same seed gives the same card again.
TEST(ShippedSearch, AtFiveCardsADefenderHasNotSeenPlayNoPartInItsChoiceAfterTheCall) {
  int compared = 0;
  for (uint32_t seed = 1; seed <= 30 && compared < 3; seed++) {
    const FiveSeatChoice plain = AfterTheCall(seed);
    if (!plain.reached) continue;
    ASSERT_NE(plain.choice, -1) << "seed " << seed;
    EXPECT_EQ(plain.again, plain.choice) << "seed " << seed << ": the same seed, the same card";
    EXPECT_TRUE(plain.tableKept) << "seed " << seed;
    bool done = false;
    for (int other = 0; other < 5 && !done; other++) {
      if (other == plain.seat || other == plain.taker) continue;
      for (const std::pair<int, int>& swap : NeighbourSwaps(plain.dealt, plain.taker, other)) {
        const FiveSeatChoice changed = AfterTheCall(seed, swap);
        if (!changed.reached || changed.seat != plain.seat || changed.view != plain.view) continue;
        ASSERT_NE(changed.dealt, plain.dealt) << "seed " << seed << ": the taker's hand changed";
        EXPECT_EQ(changed.choice, plain.choice) << "seed " << seed << ", seat " << plain.seat;
        compared++;
        done = true;
        break;
      }
    }
  }
  EXPECT_GE(compared, 2) << "too few deals kept the defender's view when the taker's unseen cards changed";
}

// Tarot at five, the programs' searches limited to 8 deals, two cards of the deck first changing
// places when asked, played to the taker's call: the taker, what he had heard (every answer before
// the call, then his hand), the hands as dealt, his call and whether his program asked the search.
struct FiveSeatCall {
  bool reached = false, searched = false;
  int taker = -1, call = -1;
  std::vector<int> view;
  DealtHands dealt;
};

FiveSeatCall TheCall(uint32_t seed, const std::pair<int, int>& swapped = {-1, -1}) {
  FiveSeatCall at;
  uint64_t searchesBefore = 0;
  at.dealt = PlayFive(seed, swapped, 8, [&](Game& game, int seat, bool done) {
    const RuleAI& A = *game.GetRuleAI();
    if (!done) {
      searchesBefore = ThreadSearchTally().searches;
      return false;
    }
    if (A.mode != 10 || A.variable1 != 7) {
      at.view.insert(at.view.end(), {seat, A.variable5});
      return false;
    }
    at.reached = true;
    at.taker = seat;
    at.call = A.variable5;
    at.searched = ThreadSearchTally().searches != searchesBefore;
    for (int id : Ids(game, seat + 1)) at.view.push_back(id);
    return true;
  });
  return at;
}

// At five a computer taker's call is searched among the four kings, or the four queens once he
// holds the four kings (FFT rules, the game for five), and reads only what he has seen: a card of
// each of two other seats, of one suit and neighbouring low values, change places before the
// deal; where the taker heard the same answers and holds the same hand, he calls the same card.
TEST(ShippedSearch, AtFiveCardsTheTakerHasNotSeenPlayNoPartInHisCall) {
  int compared = 0, searched = 0;
  for (uint32_t seed = 1; seed <= 30 && compared < 3; seed++) {
    const FiveSeatCall plain = TheCall(seed);
    if (!plain.reached) continue;
    searched += plain.searched;
    ASSERT_GE(plain.call, 1) << "seed " << seed;
    ASSERT_LE(plain.call, 8) << "seed " << seed;
    int kings = 0;
    for (const auto& card : plain.dealt[static_cast<size_t>(plain.taker)]) kings += card.second.second == 14;
    EXPECT_EQ(plain.call > 4, kings == 4) << "seed " << seed << ": a queen is called with the four kings only";
    bool done = false;
    for (int a = 0; a < 5 && !done; a++)
      for (int b = a + 1; b < 5 && !done; b++) {
        if (a == plain.taker || b == plain.taker) continue;
        for (const std::pair<int, int>& swap : NeighbourSwaps(plain.dealt, a, b)) {
          const FiveSeatCall changed = TheCall(seed, swap);
          if (!changed.reached || changed.taker != plain.taker || changed.view != plain.view) continue;
          ASSERT_NE(changed.dealt, plain.dealt) << "seed " << seed << ": the other hands changed";
          EXPECT_EQ(changed.call, plain.call) << "seed " << seed << ", taker " << plain.taker;
          compared++;
          done = true;
          break;
        }
      }
  }
  EXPECT_GE(compared, 2) << "too few deals kept the taker's view when other hands changed";
  EXPECT_GE(searched, 2) << "too few calls asked the search";
}

// A deal thrown in (every seat passed) is gathered, cut and dealt again: what a seat held in it
// tells it nothing of where those cards lie in the next deal, so that its drawn deals move them
// among the hands it cannot see as they move any other unseen card.
TEST(ShippedSearch, CardsHeldInADealThrownInAreUnseenInTheNext) {
  for (const char* script : {"belote", "coinche", "tarot", "tarot3", "tarot5"}) {
    int checked = 0;
    for (uint32_t seed = 1; seed <= 40 && checked < 2; seed++) {
      RandomSeed(seed);
      Game game(script, "fr", GAME_FOLDER);
      ASSERT_TRUE(game.IsReady()) << script;
      game.SetSearchSampleLimit(0);
      game.KeepDealHistory();
      game.Init();
      game.StartDeal();
      const int seats = game.GetNbPlayers();
      const auto seatOfHand = [&](int c) {
        for (int s = 0; s < seats; s++)
          if (game.GetPlayer(s)->GetContainer() == c) return s;
        return -1;
      };
      // Where each card lay in a hand last, kept while it waits in the pack: a card played or laid
      // anywhere else is no longer followed. Deals go on until a card comes from the pack to a hand
      // other than the one it lay in, the deal it lay in thrown in.
      std::map<int, int> lastHand, heldBefore;
      RuleAction& R = *game.GetRuleAction();
      for (int steps = 0; steps < 400 && R.endGame != 2 && heldBefore.empty(); ++steps) {
        R.type = 2;
        game.Go(nullptr, -1);
        for (int c = 1; c < game.GetNbContainers(); c++)
          for (int id : Ids(game, c)) {
            const int seat = seatOfHand(c);
            const auto was = lastHand.find(id);
            if (seat == -1) {
              if (was != lastHand.end()) lastHand.erase(was);
              continue;
            }
            if (was != lastHand.end() && was->second != seat) heldBefore[id] = was->second;
            lastHand[id] = seat;
          }
      }
      std::map<int, int> before;  // the hand each card lies in now
      for (int s = 0; s < seats; s++)
        for (int id : Ids(game, game.GetPlayer(s)->GetContainer())) before[id] = s;
      if (heldBefore.empty() || R.endGame != 0) continue;
      for (int observer = 0; observer < seats; observer++) {
        std::vector<int> carried;  // held by the observer last deal, now in another hand
        for (const auto& [id, seat] : heldBefore)
          if (seat == observer && before.at(id) != observer) carried.push_back(id);
        if (carried.empty()) continue;
        RandomGenerator draw;
        draw.Seed(seed);
        SampleLessons lessons;
        int stayed = 0, drawn = 0;
        for (int n = 0; n < 12; n++) {
          std::unique_ptr<Game> sample = game.SampleForSeat(observer, draw, 200, &lessons);
          if (!sample) continue;
          drawn++;
          for (int id : carried)
            stayed += sample->GetContainer(game.GetPlayer(before.at(id))->GetContainer())->CardById(id) != nullptr;
        }
        ASSERT_GT(drawn, 0) << script << " seed " << seed << " seat " << observer;
        // Left unseen, a card stays in its hand in about one draw of the hands it may lie in.
        EXPECT_LT(4 * stayed, 3 * drawn * static_cast<int>(carried.size()))
            << script << " seed " << seed << " seat " << observer << ": the drawn deals keep the cards the seat "
            << "held in the deal thrown in where they really lie";
      }
      checked++;
    }
    EXPECT_GE(checked, 1) << script << ": no deal thrown in";
  }
}

}  // namespace

// South a human on a real connection and three computers that each play their first card in
// turn, seat 2's program thinking for milliseconds before each card (a loop), the others answering
// at once. From their second card on, the computers that answered at once send whose turn it is
// with their move, and the one that thinks sends it before it thinks; either way South reads each
// computer's turn before its move.
TEST(ShippedSearch, OnlyAComputerThatThinksIsPrecededByItsTurn) {
  const std::string actionLoop =
      "ruleAction.action=1;\r\nif (ruleAction.count>=4)\r\n{\r\nruleAction.count=0;\r\n}\r\n"
      "own=ruleAction.player+1;\r\nif (ruleAction.container==own)\r\n{\r\nif (ruleAction.card>=0)\r\n{\r\n"
      "moveCard(own,ruleAction.card,ruleAction.card,5,-1,1);\r\nruleAction.accept=1;\r\n}\r\n}\r\n";
  const std::string aiLoop =
      "int k;\r\nint x;\r\nif (ruleAI.player==2)\r\n{\r\nfor (k=0;k<3000000;k++)\r\n{\r\nx=k;\r\n}\r\n}\r\n"
      "ruleAI.result=0;\r\nruleAI.container=ruleAI.player+1;\r\nruleAI.clic=2;\r\n";
  ScriptTable table(StandardInit(), "mix(0);\r\ndeal(0,2,1,4,4,1,1);\r\n", actionLoop, 1, "int own=0;\r\n", aiLoop);
  Game& game = *table.game;
  game.StartDeal();
  table.Read(0);
  const SOCKET south = table.ClientSocket(0);
  std::vector<int> told;  // South's CURRENT_PLAYERs and MOVE_CARDs, as seat and -1 for a move
  const auto readSouth = [&] {
    while (WaitReadable(south, 0) == 1) {
      std::unique_ptr<Message> m(Message::Read(south));
      if (!m) break;
      if (m->GetType() == CURRENT_PLAYER) told.push_back(m->GetInt(0));
      if (m->GetType() == MOVE_CARD) told.push_back(-1);
    }
  };
  int toldBefore[4] = {}, decisions[4] = {};
  game.computerDecisionWatch = [&](int seat, bool done) {
    if (done) return;
    readSouth();
    if (++decisions[seat] == 1) return;  // a seat's first decision is always preceded
    if (!told.empty() && told.back() == seat) toldBefore[seat]++;
  };
  constexpr int Rounds = 5;
  for (int round = 0; round < Rounds; round++) {
    ASSERT_EQ(table.R().player, 0) << "round " << round;
    const Container* hand = game.GetContainer(1);
    ASSERT_GT(hand->GetSize(), 0);
    Message click;
    click.SetType(ACTION);
    click.AddInt(2);
    click.AddInt(1);
    click.AddInt(hand->GetCard(0)->GetId());
    {
      ServerFrameBatch frames;
      game.GetPlayer(0)->SetOwedMoveEnds(0);  // South has seen every move so far
      game.GetRuleAction()->type = 1;
      game.Go(&click, 0);
    }
    for (int computer = 1; computer <= 3; computer++) {
      ServerFrameBatch frames;
      game.GetPlayer(0)->SetOwedMoveEnds(0);
      game.ResumeAfterMoveEnds(0);
    }
  }
  game.computerDecisionWatch = nullptr;
  readSouth();
  for (int seat = 1; seat <= 3; seat++) ASSERT_EQ(decisions[seat], Rounds) << "seat " << seat;
  EXPECT_EQ(toldBefore[2], Rounds - 1) << "the thinking seat's turn waited for its move";
  // A quick decision that the machine held up past the mark is preceded the next time: most are not.
  EXPECT_LT(toldBefore[1] + toldBefore[3], Rounds - 1) << "the quick seats' turns went ahead of their moves";
  // Every computer move South reads comes after South was told that seat's turn.
  int current = -1, computerMoves = 0;
  for (int entry : told) {
    if (entry >= 0) {
      current = entry;
    } else if (current > 0) {
      computerMoves++;
      current = -2;  // one move a turn
    }
  }
  EXPECT_EQ(computerMoves, 3 * Rounds);
}

// A search on a real game sends what waits for the players before it starts, for its card as for
// its answer: South, a human on a real connection, reads the frame held by the batch while the
// batch is still open.
TEST(ShippedSearch, ASearchSendsWhatWaitsBeforeItStarts) {
  const std::function<void(const Game&)> searches[] = {
      [](const Game& game) { SearchCard(game, 1, SearchBudget{1, 10, 1, -1}); },
      [](const Game& game) { SearchAnswer(game, 1, SearchBudget{1, 10, 1, -1}, 0, 1); },
  };
  for (const auto& search : searches) {
    ScriptTable table(StandardInit(), "", "", 1);
    Game& game = *table.game;
    table.Read(0);
    const SOCKET south = table.ClientSocket(0);
    ServerFrameBatch frames;
    Message turn;
    turn.SetType(CURRENT_PLAYER);
    turn.AddInt(1);
    game.SendToHumans(turn);
    EXPECT_EQ(WaitReadable(south, 0), 0) << "the batch holds the frame";
    search(game);
    ASSERT_EQ(WaitReadable(south, 2000), 1) << "the search kept the frame";
    std::unique_ptr<Message> m(Message::Read(south));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetType(), CURRENT_PLAYER);
    EXPECT_EQ(m->GetInt(0), 1);
  }
}
