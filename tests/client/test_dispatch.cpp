// The dispatcher's rows: what each message type asks of the client, the local-only types a
// server may not send, and server messages whose counts and indexes would reach past what they
// carry or what the table holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/net/local_events.h"
#include "common/user_folder.h"
#include "common/protocol.h"
#include "tests/client/client_fixture.h"

namespace {
struct Row {
  bool remote;
  int type;
  std::vector<std::string> params;
  std::string calls;  // what the target records, "; " between calls
};

std::string Repeat(const std::string& s, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += s;
  return all;
}
}  // namespace

class Dispatch : public EventManagerTest {
 protected:
  // Applies one message alone and returns what the target recorded.
  std::string Apply(bool remote, int type, const std::vector<std::string>& params) {
    target.calls.clear();
    Message* m = Make(type, params);
    if (remote) CEventManager::PostFromServer(m);
    else CEventManager::Post(m);
    Frame(11);
    EXPECT_EQ(CEventManager::GetQueueLength(), 0);
    return target.Take();
  }
};

TEST_F(Dispatch, EachTypeCallsTheClientWithItsParameters) {
  target.containers = 3;
  const std::string s600 = Repeat("x", 600);
  const Row rows[] = {
      {false, CAMERA_YAW_MINUS, {"0.25"}, "AddCameraYaw -0.25"},
      {false, CAMERA_YAW_PLUS, {"0.5"}, "AddCameraYaw 0.5"},
      {false, CAMERA_PITCH_MINUS, {"1"}, "AddCameraPitch -1"},
      {false, CAMERA_PITCH_PLUS, {"2"}, "AddCameraPitch 2"},
      {false, CAMERA_ZOOM_MINUS, {"30"}, "AddCameraDistance -30"},
      {false, CAMERA_ZOOM_PLUS, {}, "AddCameraDistance 0"},
      {false, RELAYOUT_CONTAINERS, {}, "RelayoutContainers"},
      {true, START_REPLY, {"4"}, ""},
      {true, INIT_CONTAINER, {"1", "0", "10", "20", "30", "0", "90", "0", "1"}, "CreateContainer 1 0 10 20 30 0 90 0 1"},
      {true, INIT_PLAYER, {"Sud", "0", "500", "2000", "0", "0", "0", "0", "2"},
       "SetCameraPosition 0 500 2000; SetCameraTarget 0 0 0; AddCameraDistance 400"},
      {true, INIT_CARD, {"2", "12", "1", "7", "c07.png", "classic", "1"}, "CreateCard 2 12 1 7 c07.png classic 1"},
      {true, CARD_SIZE, {"60", "90"}, "SetCardSize 60 90"},
      {true, MOVE_CARD, {"12", "1", "3", "800", "0", "4"}, "MoveCard 12 1 3 800 0 4"},
      {true, MESSAGE, {"0", "Nord", "bonjour"}, "AddConsoleMessage Nord> bonjour"},
      {true, MESSAGE, {"1", "Ouest est parti"}, "AddConsoleMessage > Ouest est parti"},
      {true, MESSAGE, {"0", s600, "y"}, "AddConsoleMessage " + Repeat("x", 511)},
      {true, MIX, {"2"}, "PlaySound 8"},
      {true, BEST_MOVE, {"12"}, "PointCard 12"},
      {true, LEGAL_CARDS, {"2", "12", "7"}, "SetPlayableCards 12 7"},
      {true, LEGAL_CARDS, {"0"}, "SetPlayableCards"},
      {true, CONTAINER_POSITION, {"2", "1", "-2", "3"}, "SetContainerPosition 2 1 -2 3"},
      {true, CONTAINER_ROTATION, {"0", "0", "180", "0"}, "SetContainerRotation 0 0 180 0"},
      {true, FLIP_SELECTION, {"0", "1", "12"}, "FlipSelectedCard 1 12"},
      {true, PLAY_SOUND, {"gong"}, "PlaySound 10"},
      {false, QUIT, {}, "PushGameMenu"},
      {true, CREATE_TEXT, {"3", "100", "50", "Contrat : 80"}, "AddTableText 3 100 50 Contrat : 80"},
      {true, SET_TEXT, {"3", "Contrat : 90"}, "SetTableText 3 Contrat : 90"},
      {true, CLEAR_TEXT, {}, "ClearTableTexts"},
      {false, TOP_VIEW_ON, {}, "SetTopView 1"},
      {false, TOP_VIEW_OFF, {}, "SetTopView 0"},
      {true, PLAYER_JOINED, {"1"}, ""},  // the lobby refresh flag is off
      {true, CURRENT_PLAYER, {"2"}, ""},
      {false, OPEN_OPTIONS, {}, "PushGameOptions"},
      {false, OPEN_LEAVE_GAME, {}, "PushLeaveGame"},
      {false, OPEN_RULES, {}, "PushRules"},
      {true, JOIN_REPLY_STATUS_BEGIN, {}, ""},  // the waiting room is not current
      {true, 4242, {"1"}, ""},
  };
  for (const Row& r : rows) EXPECT_EQ(Apply(r.remote, r.type, r.params), r.calls) << "type " << r.type;
  EXPECT_EQ(CEventManager::GetRefusedCount(), 0);
}

TEST_F(Dispatch, TheDialogsOpenOnlyInARunningGameWithoutAQuestionBox) {
  target.boxSerial = 3;
  for (int type : {int(QUIT), int(OPEN_OPTIONS), int(OPEN_RULES), int(OPEN_LEAVE_GAME)})
    EXPECT_EQ(Apply(false, type, {}), "") << type;
  target.boxSerial = 0;
  target.gameRunning = false;
  for (int type : {int(QUIT), int(OPEN_OPTIONS), int(OPEN_RULES), int(OPEN_LEAVE_GAME)})
    EXPECT_EQ(Apply(false, type, {}), "") << type;
  EXPECT_EQ(Apply(true, BEST_MOVE, {"1"}), "");
  EXPECT_EQ(Apply(true, LEGAL_CARDS, {"1", "1"}), "");
  target.containers = 1;
  EXPECT_EQ(Apply(true, FLIP_SELECTION, {"0", "0", "1"}), "");
  target.gameRunning = true;
  target.cardTable = false;
  EXPECT_EQ(Apply(false, OPEN_RULES, {}), "");
}

TEST_F(Dispatch, SeatPlatesFollowStartReplyAndCurrentPlayer) {
  struct Case {
    int players, seat, plate;
  };
  // The plate is the seat's own at every number of seats; a seat the table does not have puts
  // the ring on seat 0.
  const Case cases[] = {{4, 3, 3}, {3, 2, 2}, {2, 0, 0}, {2, 1, 1}, {2, 3, 0},
                        {1, 0, 0}, {5, 4, 4}, {5, 5, 0}, {4, -1, 0}, {0, 2, 0}};
  for (const Case& c : cases) {
    Apply(true, START_REPLY, {std::to_string(c.players)});
    Apply(true, CURRENT_PLAYER, {std::to_string(c.seat)});
    EXPECT_EQ(CEventManager::GetNbPlayer(), c.players);
    EXPECT_EQ(CEventManager::GetCurrentPlayer(), c.plate) << c.players << " players, seat " << c.seat;
  }
}

// The server may leave its current player on the dealer while it asks seat 0 to bid: the ring
// is on seat 0 while a box waits for its answer, and on the server's current player again once
// it is answered or another box takes its place.
TEST_F(Dispatch, TheRingIsOnSeatZeroWhileABoxWaitsForItsAnswer) {
  LoopbackPeer server;  // the answer goes there
  ASSERT_TRUE(server.ConnectClient());
  Apply(true, START_REPLY, {"4"});
  Apply(true, CURRENT_PLAYER, {"3"});
  struct Step {
    bool remote;
    int type;
    std::vector<std::string> params;
    int plate;
    const char* why;
  };
  const Step steps[] = {
      {true, DIALOG_BOX, {"1", "Premier tour", "0", "2", "Prendre", "Passer"}, 0, "asked"},
      {true, CURRENT_PLAYER, {"1"}, 0, "still asked"},
      {false, DIALOG_RESULT, {"2", "1"}, 1, "answered: the server's current player"},
      {true, DIALOG_BOX, {"0", "Annonce", "1", "1", "Tierce", "Ok"}, 1, "a box that waits for no answer"},
      {true, DIALOG_BOX, {"1", "Premier tour", "0", "2", "Prendre", "Passer"}, 0, "asked again"},
      {true, SCORE_BOX, {"1", "S", "t", "0", "0", "0"}, 1, "a score table in its place"},
  };
  for (const Step& step : steps) {
    Apply(step.remote, step.type, step.params);
    EXPECT_EQ(CEventManager::GetCurrentPlayer(), step.plate) << step.why;
  }
  EXPECT_EQ(server.Next(), "5005|2");
  EXPECT_FALSE(CNetwork::MustQuit());
}

TEST_F(Dispatch, TheWaitingRoomGetsItsLinesOnlyWhileItIsCurrent) {
  target.currentDialogId = 102;
  EXPECT_EQ(Apply(true, JOIN_REPLY_STATUS_BEGIN, {}), "ClearWaitingRoom");
  EXPECT_EQ(Apply(true, JOIN_REPLY_STATUS_TEAM, {"Equipe 1"}), "");
  EXPECT_STREQ(CEventManager::GetLobbyPrefix(), "Equipe 1");
  EXPECT_EQ(Apply(true, JOIN_REPLY_STATUS_PLAYER, {"Sud", "1"}), "AddWaitingRoomLine Equipe 1 : Sud / Human");
  EXPECT_EQ(Apply(true, JOIN_REPLY_STATUS_PLAYER, {"Nord", "2"}), "AddWaitingRoomLine Equipe 1 : Nord / AI");
  EXPECT_EQ(Apply(true, JOIN_REPLY_STATUS_TEAM, {Repeat("e", 300)}), "");
  EXPECT_EQ(std::string(CEventManager::GetLobbyPrefix()).size(), 255u);
  EXPECT_EQ(Apply(true, JOIN_REPLY_STATUS_PLAYER, {Repeat("s", 400), "1"}).size(),
            std::string("AddWaitingRoomLine ").size() + 511);
  target.currentDialogId = 100;
  EXPECT_EQ(Apply(true, JOIN_REPLY_STATUS_BEGIN, {}), "");
  EXPECT_EQ(Apply(true, JOIN_REPLY_STATUS_PLAYER, {"Sud", "1"}), "");
}

TEST_F(Dispatch, ScreenCapturesNameTheCapturesFolderWithARunningCounter) {
  std::snprintf(GamePath, sizeof GamePath, "/tmp/user/");
  EXPECT_EQ(Apply(false, SCREEN_CAPTURE, {}), "Screenshot /tmp/user/captures/capture_00_");
  EXPECT_EQ(Apply(false, SCREEN_CAPTURE, {}), "Screenshot /tmp/user/captures/capture_01_");
}

TEST_F(Dispatch, TheServerCannotSendTheClientsOwnEvents) {
  target.containers = 1;
  const int localOnly[] = {CAMERA_YAW_MINUS, CAMERA_YAW_PLUS, CAMERA_PITCH_MINUS, CAMERA_PITCH_PLUS,
                           CAMERA_ZOOM_MINUS, CAMERA_ZOOM_PLUS, RELAYOUT_CONTAINERS, SCRIPT_REQUEST,
                           CREATE_REQUEST, JOIN_REQUEST, ACTION, MOVE_END, QUIT, DIALOG_RESULT, TOP_VIEW_ON,
                           TOP_VIEW_OFF, OPEN_OPTIONS, OPEN_RULES, OPEN_LEAVE_GAME, SCREEN_CAPTURE};
  target.boxSerial = 5;
  for (int type : localOnly) EXPECT_EQ(Apply(true, type, {"9", "5"}), "") << type;
  EXPECT_EQ(CEventManager::GetRefusedCount(), static_cast<int>(std::size(localOnly)));
  EXPECT_EQ(target.boxSerial, 5);
  // END_GAME is taken from both.
  target.calls.clear();
  CEventManager::PostFromServer(Make(END_GAME, {"0"}));
  Frame(11);
  EXPECT_NE(target.Take().find("PushMainMenu"), std::string::npos);
}

TEST_F(Dispatch, HostileCountsAndIndexesAreClampedOrRefused) {
  target.containers = 2;
  target.moveResult = -1;  // as the table answers a move it cannot apply
  struct Case {
    int type;
    std::vector<std::string> params;
    std::string calls;
    bool refused;
  };
  const Case cases[] = {
      // DIALOG_BOX: n and m are clamped to what the message carries.
      {DIALOG_BOX, {"1", "Titre", "1000000", "5", "a", "b"}, "OpenQuestionBox 1 Titre 2 0", false},
      {DIALOG_BOX, {"1", "Titre", "1", "2147483647", "a", "b", "c"}, "OpenQuestionBox 2 Titre 1 2", false},
      {DIALOG_BOX, {"1", "Titre", "-5", "-2", "a"}, "OpenQuestionBox 3 Titre 0 0", false},
      {DIALOG_BOX, {"1", "Titre", "2"}, "", true},
      // SCORE_BOX: T, N and P against the count and the limits.
      {SCORE_BOX, {"1", "S", "t", "2147483647", "64", "64"}, "", true},
      {SCORE_BOX, {"1", "S", "t", "-1", "1", "1"}, "", true},
      {SCORE_BOX, {"1", "S", "t", "1000000", "0", "0"}, "", true},
      {SCORE_BOX, {"1", "S", "t", "1", "65", "0"}, "", true},
      {SCORE_BOX, {"1", "S", "t", "1", "1", "1", "Sud", "0", "10"}, "", true},  // the total is missing
      {SCORE_BOX, {"1", "S", "t", "1", "1", "1", "Sud", "1", "10", "10"}, "", true},  // team 1 of 1
      {SCORE_BOX, {"1", "S", "t", "1", "1", "1", "Sud", "0", "10", "10"}, "OpenScoreBox 4 1 1 1", false},
      {SCORE_BOX, {"1", "S", "t", "0", "0", "0"}, "OpenScoreBox 5 0 0 0", false},
      // Sizes, container types and indexes.
      {CARD_SIZE, {"0", "85"}, "", true},
      {CARD_SIZE, {"55", "-85"}, "", true},
      {INIT_CARD, {"2", "1", "1", "1", "a.png", "classic", "1"}, "", true},
      {INIT_CARD, {"-1", "1", "1", "1", "a.png", "classic", "1"}, "", true},
      {CONTAINER_POSITION, {"2147483647", "0", "0", "0"}, "", true},
      {CONTAINER_ROTATION, {"-2147483648", "0", "0", "0"}, "", true},
      {FLIP_SELECTION, {"0", "5", "1"}, "", true},
      // LEGAL_CARDS carries exactly its count of ids.
      {LEGAL_CARDS, {"3", "1", "2"}, "", true},
      {LEGAL_CARDS, {"1", "1", "2"}, "", true},
      {LEGAL_CARDS, {"-1"}, "", true},
      {LEGAL_CARDS, {"2147483647", "1"}, "", true},
      {LEGAL_CARDS, {}, "", true},
      // A move to no container reaches the table, which acknowledges it at once.
      {MOVE_CARD, {"1", "7", "0", "300", "1", "3"}, "MoveCard 1 7 0 300 1 3", false},
      // An unknown container type still takes its index; the table hides it.
      {INIT_CONTAINER, {"6", "0", "0", "0", "0", "0", "0", "0", "1"}, "CreateContainer 6 0 0 0 0 0 0 0 1", false},
      // Missing parameters.
      {INIT_CARD, {"0", "1", "1", "1"}, "", true},
      {MOVE_CARD, {"1", "0"}, "", true},
      {CREATE_TEXT, {"1", "2", "3"}, "", true},
      {MESSAGE, {"0"}, "", true},
      {INIT_CONTAINER, {}, "", true},
      {INIT_PLAYER, {"Sud", "1", "2"}, "", true},
      // A text that is there but empty is a text.
      {MESSAGE, {"0", "Nord", ""}, "AddConsoleMessage Nord> ", false},
  };
  int refused = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Apply(true, c.type, c.params), c.calls) << c.type << " with " << c.params.size() << " parameters";
    if (c.refused) ++refused;
    EXPECT_EQ(CEventManager::GetRefusedCount(), refused) << c.type;
  }
}

TEST_F(Dispatch, ScoreTablesArriveWhole) {
  // Two deals of four seats in two teams; the last block's names and teams stay.
  const std::vector<std::string> params = {
      "1", "Scores", "Manche 2", "2", "2", "4",
      "Sud", "0", "Ouest", "1", "Nord", "0", "Est", "1", "80", "82",
      "S", "0", "O", "1", "N", "0", "E", "1", "162", "0",
      "242", "82"};
  EXPECT_EQ(Apply(true, SCORE_BOX, params), "OpenScoreBox 1 2 2 4");
  const ScoreTable& t = target.lastScores;
  EXPECT_EQ(t.title, "Scores");
  EXPECT_EQ(t.text, "Manche 2");
  EXPECT_EQ(t.seatNames, (std::vector<std::string>{"S", "O", "N", "E"}));
  EXPECT_EQ(t.seatTeams, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(t.turnScores, (std::vector<std::vector<int>>{{80, 82}, {162, 0}}));
  EXPECT_EQ(t.totals, (std::vector<int>{242, 82}));
}

// The breakdown lines that come before a score table stand under it, in their order; a line
// whose counts do not hold is refused and the others still come; the next table has none of them.
TEST_F(Dispatch, TheBreakdownLinesGoWithTheNextScoreTable) {
  const std::vector<std::string> table = {"1", "Scores", "Contrat rempli", "0", "2", "0", "162", "0"};
  struct Case {
    std::vector<std::string> params;
    bool refused;
  } cases[] = {
      {{"Points des plis", "2", "1", "92", "1", "70"}, false},
      {{"Belote", "2", "0", "0", "1", "20"}, false},
      {{"Trop court", "2", "1", "5"}, true},
      {{"Drapeau", "1", "2", "5"}, true},
      {{"Trop d'equipes", "65"}, true},
      {{"Negatif", "-1"}, true},
      {{"Contrat rempli", "0"}, false},
  };
  int refused = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Apply(true, SCORE_LINE, c.params), "");
    refused += c.refused;
    EXPECT_EQ(CEventManager::GetRefusedCount(), refused) << c.params[0];
  }
  EXPECT_EQ(Apply(true, SCORE_BOX, table), "OpenScoreBox 1 0 2 0");
  const std::vector<ScoreTableLine>& lines = target.lastScores.lines;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "Points des plis");
  EXPECT_EQ(lines[0].given, (std::vector<int>{1, 1}));
  EXPECT_EQ(lines[0].points, (std::vector<int>{92, 70}));
  EXPECT_EQ(lines[1].given, (std::vector<int>{0, 1}));
  EXPECT_EQ(lines[1].points[1], 20);
  EXPECT_EQ(lines[2].text, "Contrat rempli");
  EXPECT_TRUE(lines[2].given.empty());
  EXPECT_EQ(Apply(true, SCORE_BOX, table), "OpenScoreBox 2 0 2 0");
  EXPECT_TRUE(target.lastScores.lines.empty());
}

TEST_F(Dispatch, QuestionBoxesCarryTheirTextsAndOptions) {
  EXPECT_EQ(Apply(true, DIALOG_BOX, {"1", "Enchères", "2", "3", "Atout : coeur", "Prenez-vous ?", "Prendre", "Passer",
                                     "Deux"}),
            "OpenQuestionBox 1 Enchères 2 3");
  EXPECT_EQ(target.lastBox.answerExpected, 1);
  EXPECT_EQ(target.lastBox.texts, (std::vector<std::string>{"Atout : coeur", "Prenez-vous ?"}));
  EXPECT_EQ(target.lastBox.options, (std::vector<std::string>{"Prendre", "Passer", "Deux"}));
  // A second box replaces the first under a new serial.
  EXPECT_EQ(Apply(true, DIALOG_BOX, {"0", "Annonce", "1", "1", "Belote", "Ok"}), "OpenQuestionBox 2 Annonce 1 1");
}
