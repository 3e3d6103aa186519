// Scores and their history, dialog boxes, the belote announcement box, the score table, table
// texts, container placement and sounds, run from rules scripts: what every human receives, the
// game's state afterwards and each built-in's result.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/script/program.h"
#include "tests/server/script_table.h"

namespace {

// Dialog boxes of the init program: box 3 with two texts and three options.
const char* const kDialogs =
    "CreateDialogBox(3,\"Enchere\");\r\n"
    "AddDialogBoxText(3,\"Vous prenez ?\");\r\n"
    "AddDialogBoxText(3,\"Atout coeur\");\r\n"
    "AddDialogBoxOption(3,\"Prendre\");\r\n"
    "AddDialogBoxOption(3,\"Passer\");\r\n"
    "AddDialogBoxOption(3,\"Sans atout\");\r\n";

}  // namespace

TEST(BuiltinsScores, KeepSeatTeamAndBonusScoresWithTheirHistory) {
  ScriptTable t(StandardInit(0),
                "int r;\r\n"
                "addTeamScore(0,20);\r\naddTeamScore(0,20);\r\naddTeamScore(1,-5);\r\n" + Report("nextTurn()") +
                    "addPlayerScore(2,7);\r\naddPlayerScore(2,5);\r\naddPlayerScore(9,5);\r\n"
                    "addBonusScore(10);\r\naddBonusScore(5);\r\n" + Report("setBonusScoreTeam(1)") +
                    Report("setBonusScoreTeam(7)") + Report("initTeamScore(1)") + Report("nextTurn()") +
                    Report("getTeamScore(0)") + Report("getTeamScore(1)") + Report("getTeamScore(2)") +
                    Report("getPlayerScore(2)") + Report("getPlayerScore(-1)") + Report("initPlayerScore(2)") +
                    Report("getPlayerScore(2)") + Report("initBonusScore()") + Report("unsetTeamScore(0)") +
                    Report("getTurn()"),
                "", 1);
  t.game->StartDeal();
  EXPECT_EQ(Results(t.Read(0)), (std::vector<int>{1, 1, 1, 1, 1, 40, 0, 0, 12, 0, 1, 0, 1, 1, 2}));
  Game& g = *t.game;
  ASSERT_EQ(g.scoreRows.size(), 2u);
  EXPECT_EQ(g.scoreRows[0].teamScores, (std::vector<int>{40, -5})) << "two adds of 20 then nextTurn give 40";
  EXPECT_EQ(g.scoreRows[1].teamScores, (std::vector<int>{0, 15}))
      << "the bonus goes to the turn score; initTeamScore clears only the total";
  EXPECT_EQ(g.scoreRows[1].seatScores, (std::vector<int>{0, 0, 12, 0}));
  EXPECT_EQ(g.scoreRows[0].seatCounted, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(g.scoreRows[1].seatCounted, (std::vector<int>{0, 1, 0, 1})) << "unsetTeamScore(0) clears seats 0 and 2";
  EXPECT_EQ(g.GetTeam(0)->GetTotal(), 40);
  EXPECT_EQ(g.GetTeam(0)->GetTurnScore(), 0);
  EXPECT_EQ(g.GetTeam(1)->GetTotal(), 0);
  EXPECT_EQ(g.bonusScore, 0);
  EXPECT_EQ(g.turnCount, 2);
}

TEST(BuiltinsScores, HistoryRowsHoldEverySeatAndTeam) {
  // Five teams of one seat each (a tarot table) and nine seats: no row is fixed at 8 seats and
  // 2 teams, and an empty history is left alone.
  std::string init = "AddContainer(3,-1,0,0,0,0,0,0,1);\r\n";
  for (int i = 0; i < 5; i++) init += "AddTeam(\"T" + std::to_string(i) + "\");\r\n";
  for (int i = 0; i < 9; i++) init += "AddPlayer(" + std::to_string(i % 5) + ",\"P" + std::to_string(i) + "\",0,0,0,0,0,0,0,0);\r\n";
  std::string open = "int r;\r\n" + Report("unsetTeamScore(0)");
  for (int i = 0; i < 9; i++) open += "addPlayerScore(" + std::to_string(i) + "," + std::to_string(i + 1) + ");\r\n";
  for (int i = 0; i < 5; i++) open += "addTeamScore(" + std::to_string(i) + "," + std::to_string(10 * i) + ");\r\n";
  open += "nextTurn();\r\nunsetTeamScore(4);\r\nShowDialogScore(8,\"Scores\",\"Fin\");\r\n";
  ScriptTable t(init, open, "", 1);
  t.game->StartDeal();
  const std::vector<std::string> got = t.Read(0);
  EXPECT_EQ(Results(got), std::vector<int>{1});
  ASSERT_EQ(t.game->scoreRows.size(), 1u);
  const ScoreRow& row = t.game->scoreRows[0];
  EXPECT_EQ(row.seatScores, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(row.teamScores, (std::vector<int>{0, 10, 20, 30, 40}));
  EXPECT_EQ(row.seatCounted, (std::vector<int>{1, 1, 1, 1, 0, 1, 1, 1, 1})) << "team 4 holds seat 4 only";
  // Seats are numbered in creation order; their teams are 0..4, 0..3.
  EXPECT_EQ(OfType(got, 5006), std::vector<std::string>{
                                   "5006|8|Scores|Fin|1|5|9|P0|0|P1|1|P2|2|P3|3|P4|4|P5|0|P6|1|P7|2|P8|3|"
                                   "0|10|20|30|40|0|10|20|30|40"});
}

TEST(BuiltinsScores, ScoreTableSendsTheTurnsThatFitAndEveryTotal) {
  const std::string many =
      "int k;\r\n"
      "for (k=1;k<=400;k++)\r\n{\r\naddTeamScore(0,k);\r\naddTeamScore(1,1000000+k);\r\nnextTurn();\r\n}\r\n";
  struct Case {
    const char* why;
    std::string open;
    std::string expected;  // whole message, or empty to check the cap only
  } cases[] = {
      {"no history: T = 0 and the totals", "ShowDialogScore(4,\"Score\",\"Total\");\r\n", "5006|4|Score|Total|0|2|4|0|0"},
      {"two turns", "addTeamScore(0,20);\r\nnextTurn();\r\naddTeamScore(1,7);\r\nnextTurn();\r\n"
                    "ShowDialogScore(4,\"Score\",\"\");\r\n",
       "5006|4|Score| |2|2|4|Sud|0|Ouest|1|Nord|0|Est|1|20|0|Sud|0|Ouest|1|Nord|0|Est|1|0|7|20|7"},
      {"400 turns: the most recent that fit", many + "ShowDialogScore(4,\"Score\",\"Total\");\r\n", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    ScriptTable t(StandardInit(0), k.open, "", 2);
    t.game->StartDeal();
    for (int h = 0; h < 2; h++) {
      const std::vector<std::string> boxes = t.Read(h, 5006);
      ASSERT_EQ(boxes.size(), 1u) << "every human gets the table";
      if (!k.expected.empty()) {
        EXPECT_EQ(boxes[0], k.expected);
        continue;
      }
      const std::string& box = boxes[0];
      EXPECT_LE(FrameSize(box), 4096) << "the frame stays within what the client keeps";
      const int kept = std::stoi(Field(box, 4));
      EXPECT_GT(kept, 10);
      EXPECT_LT(kept, 400);
      // One more turn (four names with their teams, two scores) would not have fitted.
      EXPECT_GT(FrameSize(box) + 39, 4096);
      // The first turn sent is turn 400 - kept + 1; each turn is 10 fields; the totals close it.
      EXPECT_EQ(std::stoi(Field(box, 7 + 8)), 400 - kept + 1);
      EXPECT_EQ(Field(box, 7 + 10 * kept), "80200");
      EXPECT_EQ(Field(box, 8 + 10 * kept), "400080200");
      EXPECT_EQ(std::count(box.begin(), box.end(), '|'), 6 + 10 * kept + 2);
    }
    EXPECT_EQ(t.R().dialogOn, 4);
    EXPECT_EQ(t.R().dialogAnswer, -1);
    EXPECT_EQ(t.R().accept, 0);
  }
}

TEST(BuiltinsDialogs, BoxesGoToTheirSeatsAndWaitForTheAnswer) {
  struct Case {
    const char* why;
    const char* open;
    int playerToAsk;            // ruleAction.player when the box opens
    std::vector<std::string> seat0, seat1;
    int result, dialogOn;
  } cases[] = {
      {"messageBox to every human", "messageBox(9,\"Titre\",\"Bonjour\",\"Ok\")", 0,
       {"5004|1|Titre|1|1|Bonjour|Ok"}, {"5004|1|Titre|1|1|Bonjour|Ok"}, 1, 9},
      {"empty texts travel as one blank, '|' as '/'", "messageBox(9,\"\",\"a|b\",\"\")", 0,
       {"5004|1| |1|1|a/b|"}, {"5004|1| |1|1|a/b|"}, 1, 9},
      {"a script box to the seat to play only", "ShowDialogBox(3)", 1, {},
       {"5004|1|Enchere|2|3|Vous prenez ?|Atout coeur|Prendre|Passer|Sans atout"}, 1, 3},
      {"a hidden option is not sent", "SetDialogBoxItemVisible(3,1,0);\r\nr=ShowDialogBox(3)", 0,
       {"5004|1|Enchere|2|2|Vous prenez ?|Atout coeur|Prendre|Sans atout"}, {}, 1, 3},
      {"an unknown box sends nothing and leaves no box open", "ShowDialogBox(5)", 0, {}, {}, 0, 0},
      {"options of an unknown box or beyond its options change nothing",
       "SetDialogBoxItemVisible(5,0,0);\r\nSetDialogBoxItemVisible(3,7,0);\r\nr=ShowDialogBox(3)", 0,
       {"5004|1|Enchere|2|3|Vous prenez ?|Atout coeur|Prendre|Passer|Sans atout"}, {}, 1, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    ScriptTable t(StandardInit(0) + kDialogs,
                  std::string("int r;\r\nruleAction.player=") + std::to_string(k.playerToAsk) + ";\r\nr=" + k.open +
                      ";\r\nsetTextNum(0,\"r\",r);\r\n",
                  "", 2);
    t.game->StartDeal();
    const std::vector<std::string> got0 = t.Read(0), got1 = t.Read(1);
    EXPECT_EQ(OfType(got0, 5004), k.seat0);
    EXPECT_EQ(OfType(got1, 5004), k.seat1);
    EXPECT_EQ(Results(got0), std::vector<int>{k.result});
    EXPECT_EQ(t.R().dialogOn, k.dialogOn);
    if (k.dialogOn) {
      EXPECT_EQ(t.R().dialogAnswer, -1);
      EXPECT_EQ(t.R().accept, 0);
    }
  }
}

TEST(BuiltinsDialogs, AnswersAreTakenFromTheSeatsAskedWithinTheOptionsSent) {
  ScriptTable t(StandardInit(0) + kDialogs, "SetDialogBoxItemVisible(3,1,0);\r\nShowDialogBox(3);\r\n", "", 2);
  t.game->StartDeal();
  EXPECT_FALSE(t.game->TakeDialogAnswer(1, 1)) << "seat 1 was not asked";
  EXPECT_FALSE(t.game->TakeDialogAnswer(0, 3)) << "only two options were sent";
  EXPECT_TRUE(t.game->TakeDialogAnswer(0, 2)) << "2 is the second option sent, the third of the box";
}

// The announcement box speaks the game's language: French (with its accents, in Latin-1) in a
// French game and any game of another language than English, English in an English one.
TEST(BuiltinsDialogs, BeloteAnnouncementTexts) {
  struct Case {
    const char* language;
    const char* args;  // mode, name, player, type, card, group
    const char* expected;
  } cases[] = {
      {"fr", "11,\"Annonce\",1,1,3,0", "5004|1|Annonce|2|1|Joueur Ouest :|Tierce au Valet|Oui"},
      {"fr", "11,\"Annonce\",0,1,1,0", "5004|1|Annonce|2|1|Joueur Sud :|Tierce au Neuf|Oui"},
      {"fr", "11,\"Annonce\",0,1,4,2", "5004|1|Annonce|2|1|Joueur Sud :|Tierce \xE0 la Dame|Oui"},
      {"fr", "11,\"Annonce\",0,1,6,2", "5004|1|Annonce|2|1|Joueur Sud :|Tierce \xE0 l'As|Oui"},
      {"fr", "11,\"Annonce\",2,2,1,0", "5004|1|Annonce|2|1|Joueur Nord :|Cinquante au Dix|Oui"},
      {"fr", "11,\"Annonce\",2,3,4,0", "5004|1|Annonce|2|1|Joueur Nord :|Cent \xE0 l'As|Oui"},
      {"fr", "11,\"Annonce\",3,4,5,0", "5004|1|Annonce|2|1|Joueur Est :|Carr\xE9 de Valets|Oui"},
      {"fr", "11,\"Annonce\",3,4,8,0", "5004|1|Annonce|2|1|Joueur Est :|Carr\xE9 d'As|Oui"},
      {"test", "11,\"Annonce\",3,4,3,0", "5004|1|Annonce|2|1|Joueur Est :|Carr\xE9 de Neuf|Oui"},
      {"en", "11,\"Announcement\",1,1,1,0", "5004|1|Announcement|2|1|Player Ouest:|Tierce to the Nine|Yes"},
      {"en", "11,\"Announcement\",0,1,4,2", "5004|1|Announcement|2|1|Player Sud:|Tierce to the Queen|Yes"},
      {"en", "11,\"Announcement\",2,2,5,0", "5004|1|Announcement|2|1|Player Nord:|Cinquante to the Ace|Yes"},
      {"en", "11,\"Announcement\",2,3,1,0", "5004|1|Announcement|2|1|Player Nord:|Cent to the Jack|Yes"},
      {"en", "11,\"Announcement\",3,4,5,0", "5004|1|Announcement|2|1|Player Est:|Four Jacks|Yes"},
      {"en", "11,\"Announcement\",3,4,6,0", "5004|1|Announcement|2|1|Player Est:|Four Queens|Yes"},
      // Codes and types that name no announcement leave the second line blank.
      {"fr", "11,\"Annonce\",3,4,1,0", "5004|1|Annonce|2|1|Joueur Est :| |Oui"},
      {"fr", "11,\"Annonce\",3,1,7,0", "5004|1|Annonce|2|1|Joueur Est :| |Oui"},
      {"en", "11,\"Announcement\",3,3,0,0", "5004|1|Announcement|2|1|Player Est:| |Yes"},
      {"fr", "11,\"Annonce\",0,5,1,0", "5004|1|Annonce|2|1|Joueur Sud :| |Oui"},
      {"fr", "11,\"Annonce\",9,1,1,0", "5004|1|Annonce|2|1|Joueur  :|Tierce au Neuf|Oui"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.language) + " " + k.args);
    ScriptTable t(StandardInit(0), std::string("int r;\r\n") + Report(std::string("ShowDialogBeloteAnnonce(") + k.args + ")"),
                  "", 1, "", "", k.language);
    t.game->StartDeal();
    const std::vector<std::string> got = t.Read(0);
    EXPECT_EQ(OfType(got, 5004), std::vector<std::string>{k.expected});
    EXPECT_EQ(Results(got), std::vector<int>{1});
    EXPECT_EQ(t.R().dialogOn, 11);
  }
}

// A seat's name as long as the frame itself still gives a box that reaches the client whole.
TEST(BuiltinsDialogs, AnAnnouncementOfASeatWithALongNameFitsOneFrame) {
  const std::string name(5000, 'n');
  std::string init = StandardInit(0);
  init.replace(init.find("\"Sud\""), 5, "\"" + name + "\"");
  ScriptTable t(init, "ShowDialogBeloteAnnonce(11,\"Annonce\",0,1,1,0);\r\n", "", 1);
  t.game->StartDeal();
  const std::vector<std::string> boxes = t.Read(0, 5004);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_LE(FrameSize(boxes[0]), 4096);
  EXPECT_EQ(boxes[0].substr(boxes[0].size() - 4), "|Oui");
}

TEST(BuiltinsDialogs, LongBoxesAreCutToOneFrame) {
  // 40 texts of 100 characters would make a frame of more than 4,000 bytes.
  std::string init = StandardInit(0) + "CreateDialogBox(6,\"Regles\");\r\n";
  const std::string line(100, 'x');
  for (int i = 0; i < 45; i++) init += "AddDialogBoxText(6,\"" + line + "\");\r\n";
  init += "AddDialogBoxOption(6,\"Lu\");\r\nAddDialogBoxOption(6,\"Encore\");\r\n";
  ScriptTable t(init, "ShowDialogBox(6);\r\n", "", 1);
  t.game->StartDeal();
  const std::vector<std::string> boxes = t.Read(0, 5004);
  ASSERT_EQ(boxes.size(), 1u);
  const std::string& box = boxes[0];
  EXPECT_LE(FrameSize(box), 4096);
  EXPECT_GT(FrameSize(box), 4000) << "as much text as fits is kept";
  const int n = std::stoi(Field(box, 3));
  EXPECT_LT(n, 45);
  EXPECT_EQ(Field(box, 4), "2");
  EXPECT_EQ(box.substr(box.size() - 10), "|Lu|Encore") << "the options are complete";
}

TEST(BuiltinsTexts, TextsContainersAndSounds) {
  struct Case {
    const char* call;
    std::vector<std::string> sent;
  } cases[] = {
      {"createText(3,10,20,\"Atout\")", {"6000|3|10|20|Atout"}},
      {"setText(3,\"Pique\")", {"6001|3|Pique"}},
      {"setTextNum(7,\"Points\",42)", {"6001|7|Points : 42"}},
      {"setTextNum(7,\"\",-5)", {"6001|7| : -5"}},
      {"clearText()", {"6002"}},
      {"playSound(\"carte\")", {"550|carte"}},
      {"setContainerPosition(2,5,6,7)", {"507|2|5|6|7"}},
      {"setContainerPosition(6,5,6,7)", {}},
      {"setContainerRotation(2,0,45,0)", {"508|2|0|45|0"}},
      {"setContainerRotation(-1,0,45,0)", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.call);
    ScriptTable t(StandardInit(0), std::string("int r;\r\nr=") + k.call + ";\r\nsetTextNum(99,\"r\",r);\r\n", "", 2);
    t.game->StartDeal();
    for (int h = 0; h < 2; h++) {
      std::vector<std::string> got = t.Read(h);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got.front(), "9002|0") << "the deal's CURRENT_PLAYER";
      EXPECT_EQ(got.back(), "6001|99|r : 1") << "every one of these answers 1";
      got.erase(got.begin());
      got.pop_back();
      EXPECT_EQ(got, k.sent);
    }
  }
}

// A number after its text: French sets a space before the colon, English none.
TEST(BuiltinsTexts, ANumberFollowsItsTextAsTheScriptsLanguageWrites) {
  const struct {
    const char* language;
    const char* sent;
  } cases[] = {{"fr", "6001|7|Points : 42"}, {"en", "6001|7|Points: 42"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.language);
    ScriptTable t(StandardInit(0), "setTextNum(7,\"Points\",42);\r\n", "", 1, "", "", k.language);
    t.game->StartDeal();
    const std::vector<std::string> got = t.Read(0);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), k.sent);
  }
}

TEST(BuiltinsTexts, ALaterClientGetsTheStoredPositionButTheCreationRotation) {
  ScriptTable t(StandardInit(0), "setContainerPosition(2,5,6,7);\r\nsetContainerRotation(2,1,2,3);\r\n", "", 1);
  t.game->StartDeal();
  t.Read(0);
  const int late = t.AddHuman(2);
  const std::vector<std::string> table = t.Read(late, 420);
  ASSERT_EQ(table.size(), 6u);
  EXPECT_EQ(table[2], "420|1|1|5|6|7|0|90|0|1");
}

TEST(BuiltinsTurns, InitTurnEmptiesTheHistoryAndPlacesEveryHumanCamera) {
  ScriptTable t(StandardInit(0), "int r;\r\naddPlayerScore(0,3);\r\nnextTurn();\r\nnextTurn();\r\n" + Report("initTurn()") + Report("getTurn()"),
                "", 2);
  t.game->StartDeal();
  const std::vector<std::string> seat0 = t.Read(0), seat1 = t.Read(1);
  EXPECT_EQ(OfType(seat0, 421), std::vector<std::string>{"421|Sud|0|20|-30|0|0|0|0|1"});
  EXPECT_EQ(OfType(seat1, 421), std::vector<std::string>{"421|Ouest|-30|20|0|0|0|0|90|2"});
  EXPECT_EQ(Results(seat0), (std::vector<int>{1, 0}));
  EXPECT_TRUE(t.game->scoreRows.empty());
  EXPECT_EQ(t.game->GetPlayer(0)->GetScore(), 3) << "seat scores are not touched";
}

// A score table costs its run the fields it builds: a loop that shows a long history for ever
// ends with the run's budget after a bounded number of tables.
TEST(BuiltinsScores, ScoreTablesInALoopEndWithTheBudget) {
  SetRunInstructionBudget(1000000);
  ScriptTable t(StandardInit(0),
                "int k;\r\nfor (k=0;k<20;k++)\r\nnextTurn();\r\n"
                "while (1==1)\r\n{\r\nShowDialogScore(1,\"t\",\"m\");\r\n"
                "ruleAction.variable1=ruleAction.variable1+1;\r\n}\r\n",
                "", 0);
  t.game->StartDeal();
  SetRunInstructionBudget(kRunInstructionBudget);
  EXPECT_GT(t.R().variable1, 0);
  EXPECT_LT(t.R().variable1, 10000) << "each table of 20 turns builds more than a hundred fields";
}

// The deal's breakdown: each line once, in the order its text first came, with the points it
// gives each team added up and the teams it gives nothing left blank; a team that is none of the
// game's makes a line of text alone. Every human gets the lines right before the score table,
// which spends them; a deal keeps at most sixteen lines.
TEST(BuiltinsScores, TheDealsBreakdownGoesJustBeforeItsScoreTableOnce) {
  std::string sixteen;
  for (int k = 0; k < 20; k++) sixteen += "addScoreLine(\"L" + std::to_string(k) + "\",0," + std::to_string(k) + ");\r\n";
  struct Case {
    const char* why;
    std::string open;
    std::vector<std::string> lines;
  } cases[] = {
      {"points added up, blanks, a text line",
       "addScoreLine(\"Points\",0,90);\r\naddScoreLine(\"Points\",1,72);\r\naddScoreLine(\"Belote\",1,20);\r\n"
       "addScoreLine(\"Points\",0,5);\r\naddScoreLine(\"Contrat rempli\",-1,0);\r\naddScoreLine(\"Autre\",9,4);\r\n",
       {"5007|Points|2|1|95|1|72", "5007|Belote|2|0|0|1|20", "5007|Contrat rempli|2|0|0|0|0", "5007|Autre|2|0|0|0|0"}},
      {"no line", "", {}},
      {"twenty lines, sixteen kept", sixteen, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    ScriptTable t(StandardInit(0), k.open + "ShowDialogScore(4,\"Score\",\"Total\");\r\nShowDialogScore(5,\"Score\",\"Encore\");\r\n", "", 2);
    t.game->StartDeal();
    for (int h = 0; h < 2; h++) {
      std::vector<std::string> got;
      for (const std::string& m : t.Read(h))
        if (m.rfind("5007|", 0) == 0 || m.rfind("5006|", 0) == 0) got.push_back(m.substr(0, 5) == "5006|" ? "box" : m);
      ASSERT_EQ(got.size(), (k.lines.empty() && !k.open.empty() ? 16u : k.lines.size()) + 2);
      EXPECT_EQ(got[got.size() - 2], "box");
      EXPECT_EQ(got.back(), "box") << "the second table has no breakdown";
      if (!k.lines.empty()) {
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end() - 2), k.lines);
      } else if (!k.open.empty()) {
        EXPECT_EQ(got[15], "5007|L15|2|1|15|0|0");
      }
    }
    EXPECT_EQ(t.game->scoreLines.Size(), 0u);
  }
}

// A deal's breakdown holds its own lines only, however many the deal before held and whatever
// their texts: a line the deal before also gave starts again from nothing given to any team.
TEST(BuiltinsScores, EachDealsBreakdownHoldsOnlyItsOwnLines) {
  ScriptTable t(StandardInit(0),
                "d=d+1;\r\n"
                "if (d==1)\r\n{\r\naddScoreLine(\"Points faits par la defense\",1,62);\r\n"
                "addScoreLine(\"Belote et rebelote annoncees\",0,20);\r\naddScoreLine(\"Dix de der\",0,10);\r\n}\r\n"
                "if (d==2)\r\n{\r\naddScoreLine(\"Belote et rebelote annoncees\",1,20);\r\n"
                "addScoreLine(\"Capot\",-1,0);\r\n}\r\n"
                "ShowDialogScore(4,\"Score\",\"Total\");\r\n",
                "", 1, "int d;\r\n");
  const auto lines = [&] {
    std::vector<std::string> got;
    for (const std::string& m : t.Read(0))
      if (m.rfind("5007|", 0) == 0) got.push_back(m);
    return got;
  };
  t.game->StartDeal();
  EXPECT_EQ(lines().size(), 3u);
  t.game->StartDeal();
  EXPECT_EQ(lines(), (std::vector<std::string>{"5007|Belote et rebelote annoncees|2|0|0|1|20", "5007|Capot|2|0|0|0|0"}));
}
