// Shuffles, the cut, deals and card moves, run from rules scripts: what every human receives, the
// table afterwards and each built-in's result.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "server/random.h"
#include "tests/server/script_table.h"

namespace {

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; i++) v.push_back(i);
  return v;
}

// Whether a container is in descending card order, greatest first.
bool SortedDescending(const Game& game, int container) {
  const Container* c = game.GetContainer(container);
  for (int i = 1; i < c->GetSize(); i++)
    if (CompareCards(c->GetCard(i - 1), c->GetCard(i)) < 0) return false;
  return true;
}

}  // namespace

TEST(BuiltinsDeal, DealsPassByPassSortedInOneChain) {
  struct Case {
    const char* why;
    int cards;             // in the deck
    const char* call;
    int result;
    int moved;             // MOVE_CARD messages to each human
    std::vector<int> firstDestinations;  // destination of the first moves, in order
  } cases[] = {
      {"4 x 6 x 3 from 71 cards is refused", 71, "deal(0,3,1,4,6,1,1)", 0, 0, {}},
      {"4 x 6 x 3 from 72 cards empties the source", 72, "deal(0,3,1,4,6,1,1)", 1, 72, {1, 1, 1, 2, 2, 2, 3}},
      {"a start at the last destination serves it first", 72, "deal(0,3,1,4,6,1,4)", 1, 72,
       {4, 4, 4, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4}},
      {"a start beyond the destinations wraps at once", 32, "deal(0,1,1,2,2,1,5)", 1, 4, {5, 1, 5, 1}},
      {"the 32-bit product of the counts wraps to 0: refused", 32, "deal(0,65536,1,4,65536,1,1)", 0, 0, {}},
      {"negative counts are refused", 32, "deal(0,-1,1,4,-1,1,1)", 0, 0, {}},
      {"no destination is refused", 32, "deal(0,1,1,0,1,1,1)", 0, 0, {}},
      {"destinations past the table are refused", 32, "deal(0,1,3,4,1,1,3)", 0, 0, {}},
      {"a start outside the table is refused", 32, "deal(0,1,1,4,1,1,9)", 0, 0, {}},
      {"nothing to deal succeeds and moves nothing", 32, "deal(0,0,1,4,1000000000,1,1)", 1, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    ScriptTable t(StandardInit(k.cards), "int r;\r\n" + Report(k.call), "", 2);
    t.game->StartDeal();
    for (int h = 0; h < 2; h++) {
      const std::vector<std::string> got = t.Read(h);
      EXPECT_EQ(Results(got), std::vector<int>{k.result});
      const std::vector<std::string> moves = OfType(got, 501);
      ASSERT_EQ(static_cast<int>(moves.size()), k.moved);
      for (size_t i = 0; i < k.firstDestinations.size(); i++) {
        EXPECT_EQ(std::stoi(Field(moves[i], 1)), k.cards - 1 - static_cast<int>(i))
            << "the card dealt is the last of the source";
        EXPECT_EQ(std::stoi(Field(moves[i], 2)), k.firstDestinations[i]) << moves[i];
      }
      for (const std::string& m : moves) EXPECT_EQ(m.substr(m.size() - 8), "|300|1|2") << "300 ms, face up, chain 2";
    }
    EXPECT_EQ(t.game->GetMoveCards(), 2 * k.moved) << "every human owes one MOVE_END per card";
    if (k.result == 0) {
      EXPECT_EQ(t.Ids(0), Range(0, k.cards - 1)) << "a refused deal moves nothing";
    }
  }
}

TEST(BuiltinsDeal, SeventyTwoCardsGiveEighteenSortedPerSeat) {
  ScriptTable t(StandardInit(72), "deal(0,3,1,4,6,0,1);\r\n", "", 1);
  t.game->StartDeal();
  EXPECT_EQ(t.game->GetContainer(0)->GetSize(), 0);
  for (int c = 1; c <= 4; c++) {
    EXPECT_EQ(t.game->GetContainer(c)->GetSize(), 18);
    EXPECT_TRUE(SortedDescending(*t.game, c));
  }
  // Each MOVE_CARD names the position the card took at that moment.
  ScriptTable u(StandardInit(8), "dealNoSort(0,2,1,2,2,1,1);\r\n", "", 1);
  u.game->StartDeal();
  EXPECT_EQ(OfType(u.Read(0), 501),
            (std::vector<std::string>{"501|7|1|0|300|1|2", "501|6|1|1|300|1|2", "501|5|2|0|300|1|2",
                                      "501|4|2|1|300|1|2", "501|3|1|2|300|1|2", "501|2|1|3|300|1|2",
                                      "501|1|2|2|300|1|2", "501|0|2|3|300|1|2"}));
  EXPECT_EQ(u.Ids(1), (std::vector<int>{7, 6, 3, 2}));
  EXPECT_EQ(u.Ids(2), (std::vector<int>{5, 4, 1, 0}));
}

TEST(BuiltinsMoveCard, ClampsPositionsAndMovesRanges) {
  // Before each case the script moves cards 3..7 of the deck face down to container 1 (chain 2):
  // container 0 holds 0, 1, 2 and container 1 holds 3, 4, 5, 6, 7; the case runs in chain 3.
  struct Case {
    const char* why;
    const char* call;
    std::vector<std::string> moves;
    int src, dst;
    std::vector<int> source, destination;
  } cases[] = {
      {"0 to -1 moves the whole source", "moveCard(1,0,-1,5,0,1)",
       {"501|3|5|0|800|1|3", "501|4|5|1|800|1|3", "501|5|5|2|800|1|3", "501|6|5|3|800|1|3",
        "501|7|5|4|800|1|3"},
       1, 5, {}, {3, 4, 5, 6, 7}},
      {"a last card past the end is clamped to 0", "moveCard(1,0,9,5,0,1)", {"501|3|5|0|800|1|3"}, 1, 5,
       {4, 5, 6, 7}, {3}},
      {"first and last are exchanged; the fast move takes 300 ms", "moveCardFast(1,3,1,5,0,0)",
       {"501|4|5|0|300|0|3", "501|5|5|1|300|0|3", "501|6|5|2|300|0|3"}, 1, 5, {3, 7}, {4, 5, 6}},
      {"position -1 goes before the last card, the next ones after the first", "moveCard(0,0,1,1,-1,1)",
       {"501|0|1|4|800|1|3", "501|1|1|5|800|1|3"}, 0, 1, {2}, {3, 4, 5, 6, 0, 1, 7}},
      {"position -1 in an empty destination goes first, then in order", "moveCard(1,0,1,5,-1,1)",
       {"501|3|5|0|800|1|3", "501|4|5|1|800|1|3"}, 1, 5, {5, 6, 7}, {3, 4}},
      {"a position past the end is clamped to 0", "moveCard(0,0,0,1,9,1)", {"501|0|1|0|800|1|3"}, 0, 1, {1, 2},
       {0, 3, 4, 5, 6, 7}},
      {"visible -1 turns a face-down first card up, and every card with it", "moveCard(0,0,2,5,0,-1)",
       {"501|0|5|0|800|1|3", "501|1|5|1|800|1|3", "501|2|5|2|800|1|3"}, 0, 5, {}, {0, 1, 2}},
      {"containers outside the table become 0", "moveCard(9,0,0,-4,0,1)", {"501|0|0|0|800|1|3"}, 0, 0, {0, 1, 2},
       {0, 1, 2}},
      {"an empty source moves nothing", "moveCard(5,0,-1,1,0,1)", {}, 5, 1, {}, {3, 4, 5, 6, 7}},
      {"a sorted move puts each card at its place", "moveCardSort(1,0,1,0,1)",
       {"501|3|0|0|800|1|3", "501|4|0|0|800|1|3"}, 1, 0, {5, 6, 7}, {4, 3, 0, 1, 2}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    ScriptTable t(StandardInit(8), std::string("int r;\r\nmoveCard(0,3,7,1,0,0);\r\n") + Report(k.call), "", 1);
    t.game->StartDeal();
    const std::vector<std::string> got = t.Read(0);
    std::vector<std::string> moves = OfType(got, 501);
    ASSERT_GE(moves.size(), 5u);
    EXPECT_EQ(moves[0], "501|3|1|0|800|0|2");
    moves.erase(moves.begin(), moves.begin() + 5);
    EXPECT_EQ(moves, k.moves);
    EXPECT_EQ(Results(got), std::vector<int>{0}) << "the moveCard family answers 0";
    EXPECT_EQ(t.Ids(k.src), k.source);
    EXPECT_EQ(t.Ids(k.dst), k.destination);
    for (const std::string& m : k.moves) {
      const Card* card = t.game->GetContainer(k.dst)->CardById(std::stoi(Field(m, 1)));
      ASSERT_NE(card, nullptr);
      EXPECT_EQ(card->GetVisible(), std::stoi(Field(m, 5))) << "the card shows the face it was sent with";
    }
  }
}

namespace {

// Every card of the table in order: its id, face, selection, and the seats that know where it
// lies and that saw it this deal.
std::vector<uint64_t> CardsAndKnowledge(const Game& game) {
  std::vector<uint64_t> state;
  for (int c = 0; c < game.GetNbContainers(); c++) {
    state.push_back(~uint64_t{0});
    for (const Card* card : game.GetContainer(c)->Cards())
      state.insert(state.end(), {static_cast<uint64_t>(card->GetId()), static_cast<uint64_t>(card->GetVisible()),
                                 static_cast<uint64_t>(card->GetSelected()), card->GetKnownTo(), card->GetSeenBy()});
  }
  return state;
}

// The call, made after the table's moves at a table without humans and at one where seat 0 is
// human, answers `result` and leaves both tables alike, the same seats knowing the same cards.
void ExpectAlikeWhetherOrNotTold(const std::string& table, const char* call, int result) {
  SCOPED_TRACE(call);
  const std::string open = "int r;\r\n" + table + Report(call);
  ScriptTable unseen(StandardInit(32), open, "", 0);
  ScriptTable told(StandardInit(32), open, "", 1);
  unseen.game->StartDeal();
  told.game->StartDeal();
  EXPECT_EQ(CardsAndKnowledge(*unseen.game), CardsAndKnowledge(*told.game));
  EXPECT_EQ(Results(told.Read(0)), std::vector<int>{result});
  EXPECT_EQ(unseen.game->GetBreak(), told.game->GetBreak());
}

}  // namespace

TEST(BuiltinsMoveCard, ARangeMovesAlikeWhetherOrNotAHumanIsTold) {
  // Seat 0 holds four cards face up (seen by it alone), the pot four face up (seen by all), seat 1
  // four face down and a selected one; the deck keeps the rest face down, its first four seen by
  // all as they went back from the pot.
  const std::string table =
      "moveCard(0,0,3,1,0,1);\r\nmoveCard(0,0,3,5,0,1);\r\nmoveCard(0,0,3,2,0,0);\r\n"
      "flipCardSelection(1,2,1);\r\nmoveCard(0,0,3,5,4,1);\r\nmoveCard(5,4,7,0,0,0);\r\n";
  const char* calls[] = {
      "moveCard(0,0,5,2,0,0)",      // cards known to all lose track as they go face down
      "moveCard(5,0,-1,2,0,0)",     // the pot, known to all, into a hand face down
      "moveCardFast(5,1,2,0,0,0)",  // part of the pot face down to the deck
      "moveCard(1,1,2,5,0,1)",      // from a hand to the pot face up
      "moveCard(2,0,-1,0,3,0)",     // a hand its owner alone saw, face down into the deck
      "moveCard(2,1,3,1,-1,1)",     // from one hand to another, before its last card
      "moveCard(0,0,2,3,1,1)",      // from the deck to a hand face up
      "moveCard(5,2,1,4,0,-1)",     // the range turned over, first and last exchanged
      "moveCard(1,0,9,0,0,0)",      // a last card past the end: the first only
  };
  for (const char* call : calls) ExpectAlikeWhetherOrNotTold(table, call, 0);
}

TEST(BuiltinsDeal, DealsAlikeWhetherOrNotAHumanIsTold) {
  // The deck's last eight cards went face up to the pot and back face down, so every seat knows
  // where they lie; seat 1 holds two cards face up, seen by it alone; the pot keeps two face up.
  const std::string table =
      "moveCard(0,24,31,5,0,1);\r\nmoveCard(5,0,7,0,24,0);\r\nmoveCard(0,0,1,2,0,1);\r\n"
      "moveCard(0,0,1,5,0,1);\r\n";
  const char* calls[] = {
      "deal(0,3,1,4,2,0,1)",       // face down: the seats that see no card leave lose track of the deck
      "deal(0,2,1,4,3,1,3)",       // face up, started at the third hand
      "dealNoSort(0,1,1,2,5,0,4)", // unsorted, to two hands, the start past them wrapping at once
      "deal(5,1,1,2,1,0,2)",       // the pot, known to all, face down into two hands
      "deal(0,2,0,4,3,0,1)",       // the deck among its own destinations: card by card
      "deal(0,1,1,2,2,0,0)",       // the deck its own start, outside the destinations
      "deal(2,1,3,2,1,0,5)",       // a hand seen by its owner alone, to the pot first, then a hand
  };
  for (const char* call : calls) ExpectAlikeWhetherOrNotTold(table, call, 1);
}

TEST(BuiltinsMoveCard, MovesWithinOneContainerKeepTheRange) {
  struct Case {
    const char* why;
    const char* call;
    std::vector<int> after;
  } cases[] = {
      {"position 3 to 1 leaves it at 1", "moveCard(1,3,3,1,1,1)", {0, 3, 1, 2, 4}},
      {"position 1 to 3 leaves it at 2", "moveCard(1,1,1,1,3,1)", {0, 2, 1, 3, 4}},
      {"two cards to an earlier place move together", "moveCard(1,3,4,1,0,1)", {3, 4, 0, 1, 2}},
      {"three cards to the front keep their order", "moveCard(1,2,4,1,0,1)", {2, 3, 4, 0, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    ScriptTable t(StandardInit(5), std::string("dealNoSort(0,5,1,1,1,0,1);\r\n") + k.call + ";\r\n", "", 1);
    // dealNoSort takes from the end: container 1 holds 4, 3, 2, 1, 0; rename by position.
    t.game->StartDeal();
    const std::vector<int> ids = t.Ids(1);
    std::vector<int> positions;
    for (int id : ids) positions.push_back(4 - id);
    EXPECT_EQ(positions, k.after);
  }
}

TEST(BuiltinsMoveCard, ChainsAndAcknowledgements) {
  ScriptTable t(StandardInit(8),
                "moveCard(0,0,0,1,0,1);\r\nmoveCard(0,0,0,1,0,1);\r\nbreak();\r\nmoveCard(0,0,0,1,0,1);\r\n", "", 2);
  t.game->StartDeal();
  EXPECT_EQ(OfType(t.Read(1), 501),
            (std::vector<std::string>{"501|0|1|0|800|1|2", "501|1|1|0|800|1|3", "501|2|1|0|800|1|3"}))
      << "two calls carry two chains; break() makes the next call continue the previous one";
  EXPECT_EQ(t.game->GetMoveCards(), 6);
}

TEST(BuiltinsMix, MixAndCut) {
  {
    ScriptTable t(StandardInit(32), "int r;\r\n" + Report("mix(6)") + Report("mix(0)") + "moveCard(0,0,0,1,0,1);\r\n",
                  "", 1);
    t.game->StartDeal();
    const std::vector<std::string> got = t.Read(0);
    EXPECT_EQ(Results(got), (std::vector<int>{0, 1})) << "mix of the number of containers answers 0";
    EXPECT_EQ(OfType(got, 504), std::vector<std::string>{"504|0"}) << "only the valid mix is sent";
    ASSERT_EQ(OfType(got, 501).size(), 1u);
    EXPECT_EQ(OfType(got, 501)[0].substr(OfType(got, 501)[0].size() - 2), "|2") << "mix resets the chain to 1";
    std::vector<int> ids = t.Ids(0);
    ids.push_back(t.Ids(1)[0]);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, Range(0, 31)) << "the shuffle keeps every card";
  }
  {
    ScriptTable t(StandardInit(32), "int r;\r\n" + Report("coupe(0)") + Report("coupe(7)"), "", 1);
    RandomSeed(1234);
    const int r = RandomNext();
    RandomSeed(1234);
    t.game->StartDeal();
    const std::vector<std::string> got = t.Read(0);
    EXPECT_EQ(Results(got), (std::vector<int>{1, 0}));
    EXPECT_TRUE(OfType(got, 501).empty() && OfType(got, 504).empty()) << "the cut sends nothing";
    const int n = 16 - 4 + r % 8;
    std::vector<int> expected = Range(0, 31);
    std::rotate(expected.begin(), expected.begin() + n, expected.end());
    EXPECT_EQ(t.Ids(0), expected) << n << " cards from the top go under";
    EXPECT_GE(n, 12);
    EXPECT_LE(n, 19);
  }
  {
    ScriptTable t(StandardInit(3), "int r;\r\n" + Report("coupe(0)"), "", 1);
    t.game->StartDeal();
    EXPECT_EQ(Results(t.Read(0)), std::vector<int>{1});
    EXPECT_EQ(t.Ids(0), (std::vector<int>{0, 1, 2})) << "fewer than 4 cards do not move";
  }
}

TEST(BuiltinsMoveSelected, MovesTheSelectedCardsInSourceOrder) {
  struct Case {
    const char* why;
    const char* call;
    std::vector<std::string> moves;
    std::vector<int> destination;
  } cases[] = {
      {"to the end, in the source's order", "moveSelectedCard(0,5,1)",
       {"501|1|5|1|800|1|3", "501|4|5|2|800|1|3", "501|6|5|3|800|1|3"}, {7, 1, 4, 6}},
      {"the visible argument goes out as given", "moveSelectedCard(0,5,0)",
       {"501|1|5|1|800|0|3", "501|4|5|2|800|0|3", "501|6|5|3|800|0|3"}, {7, 1, 4, 6}},
      {"sorted", "moveSelectedCardSort(0,5,1)",
       {"501|1|5|1|800|1|3", "501|4|5|1|800|1|3", "501|6|5|1|800|1|3"}, {7, 6, 4, 1}},
      {"an invalid destination moves nothing", "moveSelectedCard(0,9,1)", {}, {7}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    ScriptTable t(StandardInit(8),
                  std::string("int r;\r\nflipCardSelection(0,0,1);\r\nflipCardSelection(0,0,4);\r\n"
                              "flipCardSelection(0,0,6);\r\n") +
                      "moveCardFast(0,7,7,5,0,1);\r\n" + Report(k.call),
                  "", 1);
    // The fast move (chain 2) gives the destination card 7 first; the case runs in chain 3.
    t.game->StartDeal();
    const std::vector<std::string> got = t.Read(0);
    std::vector<std::string> moves = OfType(got, 501);
    ASSERT_GE(moves.size(), 1u);
    EXPECT_EQ(moves[0], "501|7|5|0|300|1|2");
    moves.erase(moves.begin());
    EXPECT_EQ(moves, k.moves);
    EXPECT_EQ(Results(got), std::vector<int>{1});
    EXPECT_EQ(t.Ids(5), k.destination);
    for (int i = 0; i < t.game->GetContainer(5)->GetSize(); i++)
      EXPECT_EQ(t.game->GetContainer(5)->GetCard(i)->GetSelected(), 0) << "every card arrives unselected";
  }
  ScriptTable t(StandardInit(8), "int r;\r\n" + Report("moveSelectedCard(5,0,1)"), "", 1);
  t.game->StartDeal();
  EXPECT_EQ(Results(t.Read(0)), std::vector<int>{1}) << "an empty source answers 1";
}
