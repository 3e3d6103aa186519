// Card queries, selection and the seats' cut lists, run from rules scripts over a table that the
// test lays out: each built-in's answer, and what the seat concerned receives.
#include <gtest/gtest.h>

#include "tests/server/script_table.h"

namespace {

struct Query {
  const char* call;
  int expected;
};

// The action program's OPEN: each query's result reported as SET_TEXT {k, "r : <result>"}.
std::string Reports(const std::vector<Query>& queries) {
  std::string open = "int r;\r\n";
  for (size_t k = 0; k < queries.size(); k++)
    open += std::string("r=") + queries[k].call + ";\r\nsetTextNum(" + std::to_string(k) + ",\"r\",r);\r\n";
  return open;
}

void LayOut(Game& game);

// Runs the queries in the action program's OPEN over the laid-out table and checks each answer.
void ExpectAnswers(const std::vector<Query>& queries) {
  ScriptTable t(StandardInit(0), Reports(queries), "", 1);
  LayOut(*t.game);
  t.game->StartDeal();
  const std::vector<std::string> got = t.Read(0, 6001);
  ASSERT_EQ(got.size(), queries.size());
  for (size_t k = 0; k < queries.size(); k++)
    EXPECT_EQ(got[k], "6001|" + std::to_string(k) + "|r : " + std::to_string(queries[k].expected)) << queries[k].call;
}

// Container 1: group 1 with the values 1, 2, 3, 5, 6, 7 (ids 10..15, every other face up) and the
// card (2, 5) id 16; container 2: the card (3, 4) twice (ids 20, 21); container 3 empty;
// container 4: group 0 with the values 1, 2, 3, 4 (ids 40..43).
void LayOut(Game& game) {
  const int values[] = {1, 2, 3, 5, 6, 7};
  for (int i = 0; i < 6; i++) game.GetContainer(1)->AddCard("x", 10 + i, i % 2 == 0, 1, values[i]);
  game.GetContainer(1)->AddCard("x", 16, 1, 2, 5);
  game.GetContainer(2)->AddCard("x", 20, 1, 3, 4);
  game.GetContainer(2)->AddCard("x", 21, 1, 3, 4);
  for (int i = 0; i < 4; i++) game.GetContainer(4)->AddCard("x", 40 + i, 1, 0, i + 1);
}

}  // namespace

TEST(BuiltinsQueries, AnswerAboutTheTable) {
  const std::vector<Query> queries = {
      {"getNbCard(1)", 7},           {"getNbCard(3)", 0},           {"getNbCard(6)", -1},
      {"getNbCard(-1)", -1},         {"getIdCard(1,0)", 10},        {"getIdCard(1,-1)", 16},
      {"getIdCard(1,7)", -1},        {"getIdCard(9,0)", -1},        {"getIdCard(3,-1)", -1},
      {"getCardGroup(1,-1)", 2},     {"getCardGroup(1,7)", -1},     {"getCardValue(1,3)", 5},
      {"getCardValue(1,-1)", 5},     {"getCardValue(2,9)", -1},     {"getNbCardGroup(1,1)", 6},
      {"getNbCardGroup(1,9)", 0},    {"getNbCardGroup(8,1)", -1},   {"getNbCardValue(1,5)", 2},
      {"getNbCardValue(7,5)", -1},   {"findCard(2,3,4)", 2},        {"findCard(1,1,4)", 0},
      {"findCard(1,2,5)", 1},        {"findCard(9,1,1)", -1},       {"isCardVisible(1,0)", 1},
      {"isCardVisible(1,1)", 0},     {"isCardVisible(1,-1)", -1},   {"isCardVisible(1,7)", -1},
      {"isCardVisible(9,0)", -1},    {"isCardSelected(1,0)", 0},    {"isCardSelected(9,0)", 0},
      {"isCardSelected(1,7)", 0},    {"getNbCardSelected(1)", 0},   {"getNbCardSelected(9)", -1},
      {"getPlayerTeam(0)", 0},       {"getPlayerTeam(1)", 1},       {"getPlayerTeam(3)", 1},
      {"getPlayerTeam(-1)", -1},     {"getPlayerTeam(4)", -1},
  };
  ExpectAnswers(queries);
}

TEST(BuiltinsQueries, FindCardSuitGivesTheHighestRun) {
  const std::vector<Query> queries = {
      {"findCardSuit(1,3,1,7,1)", 5},   // runs 1-2-3 and 5-6-7: the higher wins
      {"findCardSuit(1,3,1,4,1)", 1},   // only 1-2-3 starts at or below 4 - 3 + 1
      {"findCardSuit(2,3,1,7,3)", -1},  // a container of 2 cards holds no run of 3
      {"findCardSuit(4,3,1,4,0)", 2},   // 1-2-3 and 2-3-4: the higher
      {"findCardSuit(1,4,1,7,1)", -1},
      {"findCardSuit(1,1,1,7,1)", 7},
      {"findCardSuit(1,1,1,6,1)", 6},
      {"findCardSuit(1,3,1,7,2)", -1},  // another group
      {"findCardSuit(1,3,5,4,1)", -1},  // an empty range
      {"findCardSuit(1,0,1,7,1)", -1},  // no run of no card
      {"findCardSuit(9,3,1,7,1)", -1},
      // The whole int range is searched at once, without overflow in end - nbcard + 1.
      {"findCardSuit(1,3,-2147483647,2147483647,1)", 5},
      {"findCardSuit(1,3,-2147483647,-2147483647,1)", -1},
  };
  ExpectAnswers(queries);
}

// A container of more cards than a hand: 150 cards of group 1, the values 1..100 and again 1..50.
TEST(BuiltinsQueries, FindCardSuitReadsALargeContainer) {
  const std::vector<Query> queries = {
      {"findCardSuit(3,3,1,200,1)", 98},
      {"findCardSuit(3,100,1,200,1)", 1},
      {"findCardSuit(3,101,1,200,1)", -1},
  };
  ScriptTable t(StandardInit(0), Reports(queries), "", 1);
  for (int i = 0; i < 150; i++) t.game->GetContainer(3)->AddCard("x", 100 + i, 1, 1, i % 100 + 1);
  t.game->StartDeal();
  const std::vector<std::string> got = t.Read(0, 6001);
  ASSERT_EQ(got.size(), queries.size());
  for (size_t k = 0; k < queries.size(); k++)
    EXPECT_EQ(got[k], "6001|" + std::to_string(k) + "|r : " + std::to_string(queries[k].expected)) << queries[k].call;
}

TEST(BuiltinsSelection, FlipsAndClearsSelections) {
  // Seat 0 is human, seat 2 a computer.
  const std::vector<Query> queries = {
      {"flipCardSelection(0,1,0)", 1},  {"isCardSelected(1,0)", 1},      {"flipCardSelection(0,1,0)", 0},
      {"isCardSelected(1,0)", 0},       {"flipCardSelection(0,1,2)", 1}, {"flipCardSelection(2,1,3)", 1},
      {"getNbCardSelected(1)", 2},      {"flipCardSelection(0,9,0)", -1}, {"flipCardSelection(0,1,7)", -1},
      {"flipCardSelection(0,1,-1)", -1}, {"unSelectAllCard(0,2)", 1},     {"unSelectAllCard(0,1)", 1},
      {"getNbCardSelected(1)", 0},      {"unSelectAllCard(0,9)", 1},
  };
  ScriptTable t(StandardInit(0), Reports(queries), "", 1);
  LayOut(*t.game);
  t.game->StartDeal();
  const std::vector<std::string> got = t.Read(0);
  std::vector<std::string> flips, results;
  for (const std::string& m : got) {
    if (m.compare(0, 4, "510|") == 0) flips.push_back(m);
    if (m.compare(0, 5, "6001|") == 0) results.push_back(m);
  }
  ASSERT_EQ(results.size(), queries.size());
  for (size_t k = 0; k < queries.size(); k++)
    EXPECT_EQ(results[k], "6001|" + std::to_string(k) + "|r : " + std::to_string(queries[k].expected))
        << queries[k].call;
  // Two flips of card 10 and one of card 12 go to seat 0; the computer seat's flip of card 13 is
  // not sent; unSelectAllCard lowers 12 and 13, each with a message to the seat named.
  EXPECT_EQ(flips, (std::vector<std::string>{"510|0|1|10", "510|0|1|10", "510|0|1|12", "510|0|1|12", "510|0|1|13"}));
}

TEST(BuiltinsCoupes, SeatsKeepTheirCutLists) {
  // hasPlayerCoupe belongs to the computer-play program; its answers come back in variable1..5.
  ScriptTable t(StandardInit(0), "", "", 1, "",
                "ruleAI.variable1=hasPlayerCoupe(0,2);\r\n"
                "setPlayerCoupe(0,2);\r\n"
                "setPlayerCoupe(0,2);\r\n"
                "setPlayerCoupe(9,2);\r\n"
                "ruleAI.variable2=hasPlayerCoupe(0,2)*10+hasPlayerCoupe(1,2);\r\n"
                "ruleAI.variable3=hasPlayerCoupe(9,2)+hasPlayerCoupe(-1,2)+hasPlayerCoupe(0,3);\r\n");
  t.game->StartDeal();
  t.game->PlayAI();
  const RuleAction& r = t.R();
  EXPECT_EQ(r.variable1, 0);
  EXPECT_EQ(r.variable2, 10);
  EXPECT_EQ(r.variable3, 0);
  ScriptTable u(StandardInit(0), "int r;\r\nsetPlayerCoupe(1,4);\r\nr=resetPlayerCoupe();\r\nsetTextNum(0,\"r\",r);\r\n", "",
                1, "", "ruleAI.variable1=hasPlayerCoupe(1,4);\r\n");
  u.game->GetPlayer(0)->AddCoupe(4);
  u.game->StartDeal();
  EXPECT_EQ(u.Read(0, 6001), std::vector<std::string>{"6001|0|r : 1"});
  u.game->PlayAI();
  EXPECT_EQ(u.R().variable1, 0);
  EXPECT_EQ(u.game->GetPlayer(0)->HasCoupe(4), 0) << "every seat's list is emptied";
}
