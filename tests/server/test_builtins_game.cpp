// A whole deal of a small trick-taking game over real TCP: the server deals with the shuffle, the
// cut and two deals, asks the human to bid in a script box, deals the rest, lets the human and
// three computer seats play eight tricks, keeps the team scores and closes the deal with the
// score table; the human's answer to it ends the game.
#include <poll.h>

#include <map>

#include "tests/server/server_harness.h"

namespace {

// Containers: 0 deck, 1 to 4 the hands of seats 0 to 3, 5 the trick, 6 and 7 the tricks won by
// teams Nous (seats 0, 2) and Eux (seats 1, 3). The highest value of a trick wins it for its team;
// with winnerLeads its seat leads the next trick, else the turn goes round. The human, seat 0,
// answers the score table.
std::string TrickScript(bool winnerLeads = false) {
  std::vector<std::string> lines = {
      "programInit",
      "{",
      "void OPEN()",
      "{",
      "int k;",
      "AddContainer(3,-1,0,0,0,0,0,0,0);",
      "AddContainer(1,0,0,0,-10,0,0,0,1);",
      "AddContainer(1,1,-10,0,0,0,90,0,1);",
      "AddContainer(1,2,0,0,10,0,180,0,1);",
      "AddContainer(1,3,10,0,0,0,270,0,1);",
      "AddContainer(2,-1,0,0,0,0,0,0,1);",
      "AddContainer(4,0,0,0,-20,0,0,0,0);",
      "AddContainer(4,1,0,0,20,0,0,0,0);",
      "AddTeam(\"Nous\");",
      "AddTeam(\"Eux\");",
      "AddPlayer(0,\"Sud\",0,20,-30,0,0,0,0,1);",
      "AddPlayer(1,\"Ouest\",-30,20,0,0,0,0,90,2);",
      "AddPlayer(0,\"Nord\",0,20,30,0,0,0,180,3);",
      "AddPlayer(1,\"Est\",30,20,0,0,0,0,270,4);",
      "CreateDialogBox(1,\"Enchere\");",
      "AddDialogBoxText(1,\"Prenez-vous ?\");",
      "AddDialogBoxOption(1,\"Prendre\");",
      "AddDialogBoxOption(1,\"Passer\");",
      "for (k=0;k<32;k++)",
      "InitCard(0,\"c\",0,k/8,k%8);",
      "}",
      "void LOOP()",
      "{",
      "}",
      "}",
      "programAction",
      "{",
      "int phase=0;",
      "int winner=0;",
      std::string("int winnerLeads=") + (winnerLeads ? "1;" : "0;"),
      "void OPEN()",
      "{",
      "mix(0);",
      "coupe(0);",
      "deal(0,3,1,4,1,1,1);",
      "deal(0,2,1,4,1,1,1);",
      "phase=0;",
      "initTurn();",
      "ShowDialogBox(1);",
      "}",
      "void LOOP()",
      "{",
      "int c;",
      "int v;",
      "ruleAction.accept=0;",
      "if (phase==0)",
      "{",
      "if (ruleAction.dialogAnswer>0)",
      "{",
      "ruleAction.contrat=ruleAction.dialogAnswer;",
      "ruleAction.dialogOn=0;",
      "deal(0,3,1,4,1,1,1);",
      "phase=1;",
      "}",
      "}",
      "else",
      "{",
      "if (phase==1)",
      "{",
      "c=ruleAction.player+1;",
      "if (ruleAction.container==c)",
      "{",
      "if (ruleAction.card>=0)",
      "{",
      "if (getNbCard(5)==0)",
      "{",
      "ruleAction.bestCardValue=-1;",
      "}",
      "v=getCardValue(c,ruleAction.card);",
      "if (v>ruleAction.bestCardValue)",
      "{",
      "ruleAction.bestCardValue=v;",
      "ruleAction.bestPlayer=ruleAction.player;",
      "}",
      "moveCard(c,ruleAction.card,ruleAction.card,5,0,1);",
      "ruleAction.count=0;",
      "ruleAction.accept=1;",
      "if (getNbCard(5)==4)",
      "{",
      "winner=getPlayerTeam(ruleAction.bestPlayer);",
      "addTeamScore(winner,10);",
      "moveCard(5,0,-1,6+winner,0,0);",
      "v=getNbCard(6)/4;",
      "setTextNum(1,\"Plis Nous\",v);",
      "if (winnerLeads==1)",
      "{",
      "if (getNbCard(6)+getNbCard(7)<32)",
      "{",
      "ruleAction.player=ruleAction.bestPlayer;",
      "ruleAction.accept=0;",
      "}",
      "}",
      "if (getNbCard(6)+getNbCard(7)==32)",
      "{",
      "nextTurn();",
      "ShowDialogScore(2,\"Scores\",\"Fin de la donne\");",
      "phase=2;",
      "ruleAction.player=0;",
      "ruleAction.accept=0;",
      "}",
      "}",
      "}",
      "}",
      "}",
      "else",
      "{",
      "if (ruleAction.dialogAnswer>0)",
      "{",
      "ruleAction.endGame=2;",
      "}",
      "}",
      "}",
      "}",
      "}",
      "programAI",
      "{",
      "void LOOP()",
      "{",
      "ruleAI.result=0;",
      "ruleAI.container=ruleAI.player+1;",
      "ruleAI.clic=2;",
      "}",
      "}",
  };
  return CrLf(lines);
}

// True when a message is waiting on the socket within the time given.
bool Waiting(SOCKET s, int milliseconds) {
  pollfd p{s, POLLIN, 0};
  return poll(&p, 1, milliseconds) > 0;
}

// The first card of the human's hand, container 1, in `where` (card id -> container); -1 when none.
int FirstCardOfTheHand(const std::map<int, int>& where) {
  for (const auto& [id, container] : where)
    if (container == 1) return id;
  return -1;
}

}  // namespace

TEST(BuiltinsGame, AWholeDealWithABiddingBoxAndAScoreTable) {
  GameFolder folder;
  folder.AddScript("plis", TrickScript());
  TestServer server(folder.Path());
  TestClient human(server.port);
  human.Send(CREATE_REQUEST, {"plis", "Moi"});
  const std::vector<std::string> table = human.Until("422|0|31|");
  ASSERT_EQ(table.front().compare(0, 6, "301|1|"), 0);
  EXPECT_EQ(OfType(table, 420).size(), 8u);
  EXPECT_EQ(OfType(table, 421), std::vector<std::string>{"421|Sud|0|20|-30|0|0|0|0|1"});
  human.Send(START_REQUEST);
  human.Send(START_PARAM, {"1000"});

  // The human acknowledges every move, answers every box with its first button and, whenever the
  // server waits for it, plays the first card of its hand.
  std::map<int, int> where;  // card id -> container, from the MOVE_CARDs
  std::vector<std::string> all;
  int moves = 0, plays = 0;
  bool ended = false;
  for (int step = 0; step < 5000 && !ended; step++) {
    if (!Waiting(human.s, 150)) {
      const int card = FirstCardOfTheHand(where);
      ASSERT_NE(card, -1) << "the server waits, yet the human has no card to play";
      human.Send(ACTION, {"2", "1", std::to_string(card)});
      plays++;
      continue;
    }
    const std::string m = human.Next();
    ASSERT_FALSE(m.empty());
    all.push_back(m);
    const int type = std::stoi(m.substr(0, m.find('|')));
    if (type == MOVE_CARD) {
      const size_t a = m.find('|') + 1, b = m.find('|', a), c = m.find('|', b + 1);
      where[std::stoi(m.substr(a, b - a))] = std::stoi(m.substr(b + 1, c - b - 1));
      human.Send(MOVE_END);
      moves++;
    } else if (type == DIALOG_BOX || type == SCORE_BOX) {
      human.Send(DIALOG_RESULT, {"1"});
    } else if (type == END_GAME) {
      ended = true;
    }
  }
  ASSERT_TRUE(ended) << "the game did not end";

  // The deal: the seat to play, the shuffle, 20 cards in one chain, the camera, the bidding box
  // to the human and the start reply.
  ASSERT_GE(all.size(), 25u);
  EXPECT_EQ(all[0], "9002|0");
  EXPECT_EQ(all[1], "504|0");
  for (int i = 2; i < 22; i++) EXPECT_EQ(all[i].compare(0, 4, "501|"), 0) << all[i];
  EXPECT_EQ(all[22], "421|Sud|0|20|-30|0|0|0|0|1");
  EXPECT_EQ(all[23], "5004|1|Enchere|1|2|Prenez-vous ?|Prendre|Passer");
  EXPECT_EQ(all[24], "306|4");
  EXPECT_EQ(OfType(all, DIALOG_BOX).size(), 1u);
  EXPECT_EQ(moves, 20 + 12 + 32 + 32) << "deals, plays and the tricks gathered";
  EXPECT_EQ(plays, 8) << "the human plays once per trick, never out of turn";
  int gathered = 0;
  for (const auto& [id, container] : where) gathered += container == 6 || container == 7;
  EXPECT_EQ(gathered, 32);

  // The score table: one turn, the seats with their teams, the turn's scores, then the totals.
  const std::vector<std::string> scores = OfType(all, SCORE_BOX);
  ASSERT_EQ(scores.size(), 1u);
  const std::string prefix = "5006|2|Scores|Fin de la donne|1|2|4|Sud|0|Ouest|1|Nord|0|Est|1|";
  ASSERT_EQ(scores[0].compare(0, prefix.size(), prefix), 0) << scores[0];
  const std::string rest = scores[0].substr(prefix.size());
  int nous = 0, eux = 0, totalNous = 0, totalEux = 0;
  ASSERT_EQ(sscanf(rest.c_str(), "%d|%d|%d|%d", &nous, &eux, &totalNous, &totalEux), 4);
  EXPECT_EQ(nous + eux, 80) << "eight tricks of 10";
  EXPECT_EQ(totalNous, nous);
  EXPECT_EQ(totalEux, eux);
  EXPECT_EQ(OfType(all, SET_TEXT).size(), 8u);
  EXPECT_EQ(OfType(all, SET_TEXT).back(), "6001|1|Plis Nous : " + std::to_string(nous / 10));
}

// A trick's winner leads the next one: the players are told whose turn it is as soon as the
// trick is complete, before they have shown its gathering, so that the winner can be marked
// while the trick lies there. The human holds back its acknowledgements of the moves that
// gather each trick until the server has nothing more to say: the seat told last by then is the
// one the server asks once they have come.
TEST(BuiltinsGame, TheTricksWinnerIsNamedBeforeItsTrickIsGathered) {
  GameFolder folder;
  folder.AddScript("plis", TrickScript(true));
  TestServer server(folder.Path());
  TestClient human(server.port);
  human.Send(CREATE_REQUEST, {"plis", "Moi"});
  human.Until("422|0|31|");
  human.Send(START_REQUEST);
  human.Send(START_PARAM, {"1000"});

  std::map<int, int> where;  // card id -> container, from the MOVE_CARDs
  int toPlay = -1;           // the seat to play told last
  std::vector<int> named;    // the seat to play while each trick's gathering was not acknowledged
  std::vector<int> asked;    // the seat to play told first once it was
  int gatheringHeld = 0, tricks = 0;
  bool acknowledged = false, ended = false;
  for (int step = 0; step < 5000 && !ended; step++) {
    if (!Waiting(human.s, 150)) {
      if (gatheringHeld > 0) {
        named.push_back(toPlay);
        for (; gatheringHeld > 0; --gatheringHeld) human.Send(MOVE_END);
        acknowledged = true;
        continue;
      }
      const int card = FirstCardOfTheHand(where);
      ASSERT_NE(card, -1) << "the server waits, yet the human has no card to play";
      human.Send(ACTION, {"2", "1", std::to_string(card)});
      continue;
    }
    const std::string m = human.Next();
    ASSERT_FALSE(m.empty());
    const int type = std::stoi(m.substr(0, m.find('|')));
    if (type == MOVE_CARD) {
      const size_t a = m.find('|') + 1, b = m.find('|', a), c = m.find('|', b + 1);
      const int to = std::stoi(m.substr(b + 1, c - b - 1));
      where[std::stoi(m.substr(a, b - a))] = to;
      if (to == 6 || to == 7) {
        if (gatheringHeld++ == 0) tricks++;
      } else {
        human.Send(MOVE_END);
      }
    } else if (type == CURRENT_PLAYER) {
      toPlay = std::stoi(m.substr(m.find('|') + 1));
      if (acknowledged) asked.push_back(toPlay);
      acknowledged = false;
    } else if (type == DIALOG_BOX || type == SCORE_BOX) {
      human.Send(DIALOG_RESULT, {"1"});
    } else if (type == END_GAME) {
      ended = true;
    }
  }
  ASSERT_TRUE(ended) << "the game did not end";
  EXPECT_EQ(tricks, 8);
  ASSERT_GE(named.size(), 7u) << "the gathering of every trick before the deal's last was held";
  named.resize(7);
  asked.resize(7, -1);
  EXPECT_EQ(named, asked) << "each trick's winner, told before its gathering was shown";
}
