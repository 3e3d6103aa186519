// Scripts that misbehave never stop the server: a seat to play left out of range, computers that
// keep the turn among themselves for ever, a loop that never ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/script/program.h"
#include "tests/server/server_harness.h"

namespace {

// Three seats, Sud (human) and two computers, one container. Sud's left click is accepted; the
// computers never accept and hand the turn to each other with a seat number out of range
// (6 - p: 5 for seat 1, 4 for seat 2). A right click starts a loop that never ends. The
// computers' own program runs aiBody.
std::string MisbehavingScript(const std::string& aiBody = "ruleAI.clic=2;") {
  return CrLf({
      "programInit", "{", "void OPEN()", "{", "AddContainer(1,0,0,0,0,0,0,0,1);", "AddTeam(\"T\");",
      "AddPlayer(0,\"Sud\",0,0,0,0,0,0,0,0);", "AddPlayer(0,\"Est\",0,0,0,0,0,0,0,0);",
      "AddPlayer(0,\"Ouest\",0,0,0,0,0,0,0,0);", "}", "void LOOP()", "{", "}", "}",
      "programAction", "{", "void OPEN()", "{", "}", "void LOOP()", "{",
      "if (ruleAction.type==2)", "{", "ruleAction.player=6-ruleAction.player;", "}",
      "if (ruleAction.clic==2)", "{", "ruleAction.accept=1;", "}",
      "if (ruleAction.clic==4)", "{", "while (1==1)", "{", "ruleAction.variable1=ruleAction.variable1+1;", "}", "}",
      "}", "}",
      "programAI", "{", "void LOOP()", "{", aiBody, "}", "}",
  });
}

}  // namespace

TEST(MisbehavingScripts, TheServerServesOn) {
  GameFolder folder;
  folder.AddScript("boucle", MisbehavingScript());
  TestServer server(folder.Path());
  TestClient c(server.port);
  c.Send(CREATE_REQUEST, {"boucle", "moi"});
  ASSERT_EQ(c.Next().substr(0, 6), "301|1|");
  c.Until("450|");
  c.Send(START_REQUEST);
  EXPECT_EQ(c.Until("306|"), (std::vector<std::string>{"9002|0", "306|3"}));

  // Sud passes the turn; the computers hand it to each other, always to a seat that exists,
  // until the chain is cut; then the server goes on.
  c.Send(ACTION, {"2", "0", "-1"});
  c.Send(MESSAGE, {"0", "encore"});
  std::vector<std::string> got = c.Until("502|");
  ASSERT_GT(got.size(), 1000u);
  EXPECT_EQ(got[0], "9002|0");
  for (size_t i = 1; i + 1 < got.size(); i++) ASSERT_EQ(got[i], i % 2 ? "9002|1" : "9002|2") << i;
  EXPECT_EQ(got.back(), "502|0|Sud|encore");
  EXPECT_LE(got.size(), 10000u + 2);

  // The chain stopped on a computer's turn; a MOVE_END owed by nobody does not restart it.
  c.Send(MOVE_END);
  c.Send(MESSAGE, {"0", "toujours"});
  EXPECT_EQ(c.Next(), "502|0|Sud|toujours");
}

// A run that never ends is cut and the server serves on: Sud's right click runs a loop that never
// ends; or Sud passes the turn to computers that keep it and whose every run loops for ever, and
// the computers stop at the first turn cut short.
TEST(MisbehavingScripts, ALoopThatNeverEndsIsCut) {
  struct Case {
    const char* aiBody;
    const char* click;
    size_t mostMessages;
  };
  for (const Case& k : {Case{"ruleAI.clic=2;", "4", 2}, Case{"while (1==1)\r\n{\r\nruleAI.clic=2;\r\n}", "2", 4}}) {
    GameFolder folder;
    folder.AddScript("boucle", MisbehavingScript(k.aiBody));
    TestServer server(folder.Path());
    TestClient c(server.port);
    c.SetReadTimeout(30);
    c.Send(CREATE_REQUEST, {"boucle", "moi"});
    ASSERT_EQ(c.Next().substr(0, 6), "301|1|");
    c.Until("450|");
    c.Send(START_REQUEST);
    c.Until("306|");
    c.Send(ACTION, {k.click, "0", "-1"});
    c.Send(MESSAGE, {"0", "encore"});
    std::vector<std::string> got = c.Until("502|");
    EXPECT_EQ(got.front(), "9002|0") << k.aiBody;
    EXPECT_LE(got.size(), k.mostMessages) << k.aiBody;
    EXPECT_EQ(got.back(), "502|0|Sud|encore") << k.aiBody;
  }
}

// Computers whose every turn stays within its own budget but who keep the turn for ever share one
// budget for all the turns a message sets off: the chain stops long before its count cap.
TEST(MisbehavingScripts, ComputerTurnsShareOneBudget) {
  SetRunInstructionBudget(100000);
  GameFolder folder;
  folder.AddScript("boucle", MisbehavingScript(
      "ruleAI.variable1=0;\r\nwhile (ruleAI.variable1<20000)\r\n{\r\nruleAI.variable1=ruleAI.variable1+1;\r\n}"));
  TestServer server(folder.Path());
  TestClient c(server.port);
  c.SetReadTimeout(30);
  c.Send(CREATE_REQUEST, {"boucle", "moi"});
  ASSERT_EQ(c.Next().substr(0, 6), "301|1|");
  c.Until("450|");
  c.Send(START_REQUEST);
  c.Until("306|");
  c.Send(ACTION, {"2", "0", "-1"});
  c.Send(MESSAGE, {"0", "encore"});
  std::vector<std::string> got = c.Until("502|");
  SetRunInstructionBudget(kRunInstructionBudget);
  EXPECT_GT(got.size(), 3u);    // the computers did play a few turns,
  EXPECT_LT(got.size(), 100u);  // not ten thousand of them
  EXPECT_EQ(got.back(), "502|0|Sud|encore");
}
