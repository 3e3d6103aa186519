// Containers the clients see as one: a pile whose owner must not show lies on the pile it looks
// like, and what the clients are told over real TCP is the same whichever of the two holds the
// cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "server/game.h"
#include "tests/server/server_harness.h"

namespace {

// Containers: 0 deck, 1 Sud's hand, 2 Nord's hand, 3 pot, 4 the defence's pile, 5 a pile shown as
// the defence's. The deal's opening lays the eight cards on `pile` (4 or 5) in every way a script can, with
// cards of the defence's own between them, places both piles, and for pile 5 passes one of its
// cards to the defence's. A click on a card of pile 4 as the clients know it puts it on the pot.
std::string PilesScript(int pile) {
  const std::string p = std::to_string(pile);
  std::vector<std::string> lines = {
      "programInit", "{", "void OPEN()", "{",
      "AddContainer(3,-1,0,0,0,0,0,0,0);",
      "AddContainer(1,0,0,0,10,0,0,0,1);",
      "AddContainer(1,1,0,0,-10,0,180,0,1);",
      "AddContainer(2,-1,1,2,3,4,5,6,1);",
      "AddContainer(3,-1,50,0,50,0,180,0,0);",
      "AddContainer(3,-1,50,0,50,0,180,0,0);",
      "ShowContainerAs(5,4);",
      "AddTeam(\"Nous\");", "AddTeam(\"Eux\");",
      "AddPlayer(0,\"Sud\",0,20,30,0,0,0,0,1);",
      "AddPlayer(1,\"Nord\",0,20,-30,0,0,0,180,2);",
      "SetCardSize(64,96);"};
  for (int k = 0; k < 8; k++)
    lines.push_back("InitCard(0,\"" + std::to_string(7 + k % 4) + (k < 4 ? "s" : "h") + "\",0," +
                    std::to_string(k / 4) + "," + std::to_string(7 + k % 4) + ");");
  for (const char* l : {"}", "void LOOP()", "{", "}", "}", "programAction", "{", "void OPEN()", "{"})
    lines.push_back(l);
  for (const std::string& l : {"moveCardFast(0,0,1," + p + ",0,0);", std::string("moveCardFast(0,0,1,4,0,0);"),
                               "moveCardFast(0,0,0," + p + ",0,0);", "moveCard(0,0,0," + p + ",-1,0);",
                               "moveCard(0,0,0," + p + ",1,0);", "moveCardSort(0,0,0," + p + ",0);",
                               std::string("setContainerPosition(4,60,0,60);"),
                               std::string("setContainerPosition(5,60,0,60);")})
    lines.push_back(l);
  if (pile == 5) {
    lines.push_back("break();");
    lines.push_back("moveCardFast(5,0,0,4,0,0);");
  }
  for (const char* l : {"}", "void LOOP()", "{", "ruleAction.action=1;", "if (ruleAction.card>=0)", "{",
                        "moveCard(ruleAction.container,ruleAction.card,ruleAction.card,3,-1,1);", "}", "}", "}",
                        "programAI", "{", "void LOOP()", "{", "ruleAI.result=-1;", "}", "}"})
    lines.push_back(l);
  return CrLf(lines);
}

// What Sud's client and a client joining at Nord are told of a game of that script: the table, the
// deal's opening, a click on card 0 (laid first on the pile) named in pile 4, and Nord's table.
std::vector<std::string> WhatTheClientsHear(int port, const std::string& script) {
  std::vector<std::string> heard;
  TestClient sud(port);
  sud.Send(CREATE_REQUEST, {script, "moi"});
  const std::string reply = sud.Next();
  EXPECT_EQ(reply.substr(0, 6), "301|1|");
  const std::string id = reply.substr(6);
  for (const std::string& m : sud.Until("422|0|7|")) heard.push_back(m);
  sud.Send(START_REQUEST);
  sud.Send(START_PARAM, {"1000"});
  const std::vector<std::string> opening = sud.Until("306|");
  for (const std::string& m : opening) heard.push_back(m);
  sud.AckMoves(opening);
  sud.Send(ACTION, {"2", "4", "0"});
  const std::vector<std::string> click = sud.Until("501|0|");
  for (const std::string& m : click) heard.push_back(m);
  sud.AckMoves(click);
  TestClient nord(port);
  nord.Send(JOIN_REQUEST, {id, "1", "b"});
  for (const std::string& m : nord.Until("406|")) heard.push_back("Nord " + m);
  return heard;
}

TEST(ShownContainers, TheClientsHearTheSameWhicheverPileHoldsTheCards) {
  GameFolder folder;
  folder.AddScript("open", PilesScript(4));
  folder.AddScript("hidden", PilesScript(5));
  TestServer server(folder.Path());
  const std::vector<std::string> open = WhatTheClientsHear(server.port, "open");
  const std::vector<std::string> hidden = WhatTheClientsHear(server.port, "hidden");
  EXPECT_EQ(hidden, open);

  // Both piles are one for the clients: container 5 stands where 4 stands with no marker, and no
  // card, move or place names it; the eight cards laid on the piles go on top of pile 4, one
  // after another, and card 0 leaves it for the pot.
  EXPECT_EQ(hidden[4], "420|3|-1|50|0|50|0|180|0|0");
  EXPECT_EQ(hidden[5], "420|3|-1|50|0|50|0|180|0|0");
  std::vector<std::string> toThePile;
  for (const std::string& m : hidden) {
    int card = -1, dst = -1, position = -1;
    if (sscanf(m.c_str(), "501|%d|%d|%d|", &card, &dst, &position) == 3) {
      EXPECT_NE(dst, 5) << m;
      if (dst == 4) toThePile.push_back(std::to_string(card) + "@" + std::to_string(position));
    }
    EXPECT_EQ(m.find("507|5|"), std::string::npos) << m;
    EXPECT_EQ(m.find("422|5|"), std::string::npos) << m;
  }
  EXPECT_EQ(toThePile, (std::vector<std::string>{"0@0", "1@1", "2@2", "3@3", "4@4", "5@5", "6@6", "7@7"}));
  EXPECT_EQ(std::count_if(hidden.begin(), hidden.end(),
                          [](const std::string& m) { return m.compare(0, 8, "501|0|3|") == 0; }),
            1);
  // The joiner finds the seven cards left on the piles in pile 4, in the order of their ids.
  std::vector<std::string> joinerPile;
  for (const std::string& m : hidden)
    if (m.compare(0, 11, "Nord 422|4|") == 0) joinerPile.push_back(m.substr(11, m.find('|', 11) - 11));
  EXPECT_EQ(joinerPile, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
}

// The server's side of it: what may be shown as what.
TEST(ShownContainers, AContainerIsShownAsAnotherStandingAsItself) {
  GameFolder folder;
  folder.AddScript("open", PilesScript(4));
  Game game("open", "fr", folder.Path());
  ASSERT_TRUE(game.IsReady());
  game.Init();
  EXPECT_EQ(game.ShownIndex(5), 4);
  EXPECT_TRUE(game.IsShownWithOthers(4));
  const struct {
    int container, shownAs, done;
  } cases[] = {
      {5, 5, 0},   // itself
      {9, 4, 0},   // no such container
      {3, -1, 0},  // nor such
      {3, 5, 0},   // one shown as another
      {4, 2, 0},   // one others are shown as
      {3, 4, 1},   // a second one on the pile
      {5, 2, 1},   // shown elsewhere now
  };
  for (const auto& c : cases)
    EXPECT_EQ(game.ShowContainerAs(c.container, c.shownAs), c.done) << c.container << " as " << c.shownAs;
  EXPECT_EQ(game.ShownIndex(3), 4);
  EXPECT_EQ(game.ShownIndex(5), 2);
  EXPECT_EQ(game.ShownIndex(0), 0);
  EXPECT_EQ(game.ShownIndex(-3), -3);
}

}  // namespace
