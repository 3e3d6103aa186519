// The menus in a client object against a loopback peer standing for the server and against the
// real server in process: the script list, the create exchange and its refusals, Back, the rules
// viewer's reading, the settings applied and kept in config.ini, and the screen size changed
// only when the main menu's settings are left with another size.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "client/net/reply_wait.h"
#include "client/sound_manager.h"
#include "client/table/move_manager.h"
#include "client/ui/create_dialog.h"
#include "client/ui/game_dialog_box.h"
#include "client/ui/game_menu_dialog.h"
#include "client/ui/lan_wait_dialog.h"
#include "client/ui/main_menu.h"
#include "client/ui/option_dialogs.h"
#include "client/ui/rules_dialog.h"
#include "common/protocol.h"
#include "tests/client_ui/ui_client.h"
#include "tests/server/server_harness.h"

namespace {

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

class Menus : public UiClientTest {
 protected:
  Menus() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void SetUp() override { client.PushDialog(new CMaindialog(GetText(0))); }
  void TearDown() override { DropReplyWait(); }
  CDialog* Current() { return client.GetCurrentDialog(); }
  // The frames of the loop while a reply is awaited, a millisecond apart, until the wait is over
  // (10 s at most).
  void ServeReply() {
    for (int i = 0; i < 10000 && ReplyAwaited(); ++i) {
      ServeReplyWait();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(ReplyAwaited());
  }
  void ClickId(int id) {
    CDialog* d = Current();
    ASSERT_NE(d, nullptr);
    CComponent* w = d->FindComponent(id);
    ASSERT_NE(w, nullptr) << "no widget " << id;
    Click(d, w);
  }
  // New game (or the widget `button` of the current dialog) with the peer answering the script
  // list with these names after its opening.
  void NewGame(const std::vector<std::string>& names, int opening = SCRIPT_REPLY_BEGIN, int button = 2) {
    std::thread server([&] {
      ASSERT_TRUE(peer.Accept());
      EXPECT_EQ(peer.Next(), "100");
      peer.Send(opening, opening == SCRIPT_REPLY ? std::vector<std::string>{"dropped"} : std::vector<std::string>{});
      for (const std::string& n : names) peer.Send(SCRIPT_REPLY, {n});
      peer.Send(SCRIPT_REPLY_END);
    });
    ClickId(button);
    ServeReply();
    server.join();
  }
  CCreateListbox* ScriptList() { return dynamic_cast<CCreateListbox*>(Current()->FindComponent(4)); }
  // Launch with the peer answering CREATE_REQUEST by this reply (none: silence).
  std::string Launch(const std::vector<std::string>* reply) {
    std::string request;
    std::thread server([&] {
      request = peer.Next();
      if (reply) peer.Send(CREATE_REPLY, *reply);
    });
    ClickId(2);
    ServeReply();
    server.join();
    return request;
  }
  LoopbackPeer peer;
};

TEST_F(Menus, TheScriptListKeepsTheServersOrderAndDropsTheFirstMessage) {
  NewGame({"tarot", "belote", std::string(300, 'z')}, SCRIPT_REPLY);
  CCreateListbox* list = ScriptList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Scripts(), (std::vector<std::string>{"tarot", "belote", std::string(300, 'z')}));
  EXPECT_EQ(list->GetSelected(), 0);
  EXPECT_EQ(Current()->title, GetText(9));
}

TEST_F(Menus, TheNewGameDialogIsBuiltFromTheNamesWithoutAnExchange) {
  CCreateDialog dialog("title", {"belote", "tarot"});
  auto* list = dynamic_cast<CCreateListbox*>(dialog.FindComponent(4));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Scripts(), (std::vector<std::string>{"belote", "tarot"}));
  EXPECT_EQ(list->GetSelected(), 0);
  EXPECT_STREQ(dialog.SelectedScript(), "belote");
}

TEST_F(Menus, ASilentServerEndsTheListAtTheLimitWithWhatCame) {
  std::thread server([&] {
    ASSERT_TRUE(peer.Accept());
    EXPECT_EQ(peer.Next(), "100");
    peer.Send(SCRIPT_REPLY_BEGIN);
    peer.Send(SCRIPT_REPLY, {"belote"});
  });
  const auto start = std::chrono::steady_clock::now();
  ClickId(2);
  ServeReply();
  server.join();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ExchangeTimeoutMs - 50));
  ASSERT_NE(ScriptList(), nullptr);
  EXPECT_EQ(ScriptList()->Scripts(), (std::vector<std::string>{"belote"}));
}

// Escape while a reply is awaited gives the wait up: during the list the main menu stays with
// nothing over it, during the creation the new-game dialog closes; either way the connection
// closes and a reply that comes later changes nothing.
TEST_F(Menus, EscapeGivesUpTheAwaitedReplyAndClosesTheConnection) {
  std::thread server([&] {
    ASSERT_TRUE(peer.Accept());
    EXPECT_EQ(peer.Next(), "100");
  });
  const auto expectGivenUp = [&] {
    ASSERT_TRUE(ReplyAwaited());
    EXPECT_TRUE(client.EscapeCurrentDialog());
    EXPECT_FALSE(ReplyAwaited());
    EXPECT_TRUE(peer.ClientClosed());
    EXPECT_EQ(Current()->title, GetText(0));
    EXPECT_EQ(client.GetDialogDepth(), 0);
  };
  ClickId(2);
  server.join();
  expectGivenUp();

  NewGame({"belote"});
  std::thread creation([&] { EXPECT_EQ(peer.Next(), "300|belote|" + std::string(GetText(14))); });
  ClickId(2);
  creation.join();
  expectGivenUp();
  EXPECT_FALSE(game->IsRunning());
  EXPECT_FALSE(ServeReplyWait());
}

// The refusal box of a New game that brought no list: its title and its two lines.
void ExpectNewGameRefusal(CDialog* box, int firstLine) {
  ASSERT_NE(dynamic_cast<CNewGameRefusal*>(box), nullptr) << (box ? box->title : "no dialog");
  EXPECT_EQ(box->title, GetText(16));
  auto* label = dynamic_cast<CLabel*>(box->FindComponent(2));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, std::string(GetText(firstLine)) + "\n" + GetText(firstLine + 1));
}

TEST_F(Menus, NoServerGivesTheConnectionErrorOverTheMainMenu) {
  UseGamePort(1);
  ClickId(2);
  ExpectNewGameRefusal(Current(), kNoConnectionLine);
  EXPECT_EQ(Current()->title, "Erreur");
  ClickId(3);
  EXPECT_EQ(Current()->title, GetText(0));
  EXPECT_EQ(client.GetDialogDepth(), 0);
}

// A list with no name, whole or cut short by the exchange's time-out or the server's close:
// the connection closed and a box over the main menu that says why. Try again asks the server
// once more (a list then opens the new-game dialog); Back and Escape leave the main menu alone.
TEST_F(Menus, AListWithNoNameIsToldInABoxThatTriesAgain) {
  enum class End { kWhole, kSilent, kClosed };
  struct Case {
    End end;
    bool opened;  // SCRIPT_REPLY_BEGIN sent
    int line;
  } cases[] = {{End::kWhole, true, kListEmptyLine},
               {End::kSilent, true, kListTimedOutLine},
               {End::kSilent, false, kListTimedOutLine},
               {End::kClosed, true, kListTimedOutLine}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    std::thread server([&] {
      ASSERT_TRUE(peer.Accept());
      EXPECT_EQ(peer.Next(), "100");
      if (c.opened) peer.Send(SCRIPT_REPLY_BEGIN);
      if (c.end == End::kWhole) peer.Send(SCRIPT_REPLY_END);
      if (c.end == End::kClosed) peer.CloseConnection();
    });
    const auto start = std::chrono::steady_clock::now();
    ClickId(2);
    ServeReply();
    server.join();
    if (c.end == End::kSilent) {
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ExchangeTimeoutMs - 50));
    }
    ExpectNewGameRefusal(Current(), c.line);
    EXPECT_EQ(client.GetDialogDepth(), 1) << "the main menu lies below it";
    EXPECT_FALSE(CNetwork::IsConnected());
    if (c.end != End::kClosed) {
      EXPECT_TRUE(peer.ClientClosed());
    }

    // Try again: this time the list comes.
    NewGame({"belote"}, SCRIPT_REPLY_BEGIN, 4);
    ASSERT_NE(ScriptList(), nullptr) << Current()->title;
    EXPECT_EQ(ScriptList()->Scripts(), (std::vector<std::string>{"belote"}));
    EXPECT_EQ(client.GetDialogDepth(), 1) << "the box went, the main menu lies below the list";
    ClickId(3);  // the new-game dialog's Back
    EXPECT_EQ(Current()->title, GetText(0));
  }
  // Escape on the box is its Back.
  std::thread server([&] {
    ASSERT_TRUE(peer.Accept());
    EXPECT_EQ(peer.Next(), "100");
    peer.Send(SCRIPT_REPLY_BEGIN);
    peer.Send(SCRIPT_REPLY_END);
  });
  ClickId(2);
  ServeReply();
  server.join();
  ExpectNewGameRefusal(Current(), kListEmptyLine);
  EXPECT_TRUE(client.EscapeCurrentDialog());
  client.DeletePendingDialogs();
  EXPECT_EQ(Current()->title, GetText(0));
  EXPECT_EQ(client.GetDialogDepth(), 0);
  EXPECT_EQ(ComponentCount, 4) << "only the main menu's buttons are left";
}

// Escape on a menu's dialog is its way back: the rules viewer's OK, the settings' Back (both),
// New game's Back, the exit box's No; the dialog below comes back, and nothing else changes.
TEST_F(Menus, EscapeOnAMenuDialogIsItsWayBack) {
  const std::vector<std::string> scripts = {"belote"};
  struct Case {
    const char* what;
    std::function<CDialog*()> open;
    bool overTheGameMenu;
  } cases[] = {
      {"the rules", [] { return new CRulesDialog(GetText(17), "belote"); }, false},
      {"the rules from the game menu", [] { return new CRulesDialog(GetText(17), "belote"); }, true},
      {"the settings", [] { return new COptionMenuDialog(GetText(6)); }, false},
      {"the game's settings", [] { return new COptionMenuDialogGame(GetText(6)); }, true},
      {"New game", [&] { return new CCreateDialog(GetText(9), scripts); }, false},
      {"the exit box", [] { return new CExitdialog(GetText(8)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.overTheGameMenu) client.PushDialog(new CGameMenuDialog(GetText(24)));
    CDialog* below = Current();
    const int depth = client.GetDialogDepth();
    const CDialogHost::VideoSound video = client.GetVideoSound();
    client.PushDialog(c.open());
    EXPECT_TRUE(client.EscapeCurrentDialog());
    client.DeletePendingDialogs();
    EXPECT_EQ(Current(), below);
    EXPECT_EQ(client.GetDialogDepth(), depth);
    EXPECT_EQ(client.GetVideoSound().width, video.width) << "the screen size stays";
    EXPECT_FALSE(CNetwork::IsConnected());
    if (c.overTheGameMenu) client.PopDialog(), client.DeletePendingDialogs();
    EXPECT_EQ(Current()->title, GetText(0));
  }
}

TEST_F(Menus, ARefusalSendsExitClosesTheSocketAndShowsTheBoxOverTheMainMenu) {
  struct Case {
    bool silent;
    std::vector<std::string> reply;
  } cases[] = {{false, {"0"}}, {true, {}}};
  for (const Case& c : cases) {
    NewGame({"belote"});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Launch(c.silent ? nullptr : &c.reply), "300|belote|" + std::string(GetText(14)));
    if (c.silent) {
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ExchangeTimeoutMs - 50));
    }
    EXPECT_EQ(peer.Next(), "850");
    EXPECT_TRUE(peer.ClientClosed());
    EXPECT_FALSE(CNetwork::IsConnected());
    EXPECT_EQ(Current()->title, GetText(16));
    ClickId(3);
    EXPECT_EQ(Current()->title, GetText(0));
    EXPECT_FALSE(game->IsRunning());
  }
}

TEST_F(Menus, LaunchStartsTheGameThenTheReceiveThread) {
  NewGame({"belote", "tarot"});
  ScriptList()->selected = 1;
  const std::string id(70, 'g');
  const std::vector<std::string> reply = {"1", id};
  EXPECT_EQ(Launch(&reply), "300|tarot|" + std::string(GetText(14)));
  EXPECT_EQ(peer.Next(), "305");
  EXPECT_EQ(peer.Next(), "2000|1000");
  EXPECT_TRUE(CNetwork::IsThreadRunning());
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(ComponentCount, 0);
  EXPECT_TRUE(game->IsRunning());
  EXPECT_EQ(std::string(game->GetGameId()), id.substr(0, 63));
  EXPECT_EQ(client.GetGameName(), "tarot");
}

TEST_F(Menus, APipeInThePlayerNameTravelsAsASlash) {
  TextTable[14] = "Jo|eur";
  NewGame({"belote"});
  EXPECT_EQ(Launch(nullptr), "300|belote|Jo/eur");
}

// A list with no name opens no new-game dialog; one built without a name still asks for one.
TEST_F(Menus, LaunchOrRulesWithoutAScriptAsksForOne) {
  client.PushDialog(new CCreateDialog(GetText(9), {}));
  CDialog* create = Current();
  for (int button : {2, 6}) {
    ClickId(button);
    EXPECT_EQ(Current()->title, GetText(13));
    ClickId(3);
    EXPECT_EQ(Current(), create);
  }
}

TEST_F(Menus, BackClosesTheConnectionAndLeavesNoDescriptorBehind) {
  NewGame({"belote"});
  ClickId(3);
  EXPECT_TRUE(peer.ClientClosed());
  EXPECT_EQ(Current()->title, GetText(0));
  peer.CloseConnection();
  const int open = OpenDescriptors();
  for (int i = 0; i < 3; ++i) {
    NewGame({"belote"});
    ClickId(3);
  }
  peer.CloseConnection();
  EXPECT_EQ(OpenDescriptors(), open);
}

TEST_F(Menus, CardSpeedStepsAndIsKeptAtEachClick) {
  ClickId(5);
  CDialog* settings = Current();
  EXPECT_EQ(settings->title, GetText(6));
  game->SetSpeedCard(400);
  client.PopDialog();
  ClickId(5);
  settings = Current();
  auto* speed = dynamic_cast<CButtonOption*>(settings->FindComponent(5));
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->CurrentCode(), 54);
  for (int ms : {300, 200, 100, 10, 400}) {
    Click(settings, speed, SDL_BUTTON_RIGHT);  // any button steps an option
    EXPECT_EQ(game->GetSpeedCard(), ms);
    EXPECT_EQ(user.Config("SpeedCard"), std::to_string(ms));
  }
}

TEST_F(Menus, SoundMusicAndBestMoveAreAppliedAndKept) {
  client.Sound = 1;
  client.Music = 1;
  game->SetShowBestMove(0);
  ClickId(5);
  CDialog* settings = Current();
  Click(settings, settings->FindComponent(3));
  EXPECT_EQ(client.Sound, 0);
  EXPECT_EQ(SoundManager::Get()->GetSoundVolume(), 0);
  EXPECT_EQ(user.Config("Sound"), "0");
  Click(settings, settings->FindComponent(3));
  EXPECT_EQ(SoundManager::Get()->GetSoundVolume(), 128);
  Click(settings, settings->FindComponent(4));
  EXPECT_EQ(client.Music, 0);
  EXPECT_EQ(user.Config("Music"), "0");
  Click(settings, settings->FindComponent(6));
  EXPECT_EQ(game->GetShowBestMove(), 1);
  EXPECT_EQ(user.Config("ShowBestMove"), "1");
}

TEST_F(Menus, TheScreenSizeChangesOnlyWhenLeftWithAnotherSize) {
  client.Width = 800;
  client.Height = 600;
  ClickId(5);
  CDialog* settings = Current();
  auto* size = dynamic_cast<CButtonOption*>(settings->FindComponent(2));
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->CurrentCode(), 11);
  for (int i = 0; i < 4; ++i) Click(settings, size);  // round to 800x600 again
  EXPECT_EQ(user.Config("Width"), "800");
  log.Clear();
  ClickId(9);
  for (const d3d8::RecordedCall& call : log.calls) EXPECT_NE(call.text.rfind("SetViewport", 0), 0u) << call.text;
  // 1024x768, and the main menu dragged away: Back re-creates the mode and re-centres it
  CDialog* menu = Current();
  menu->x = 0;
  ClickId(5);
  settings = Current();
  Click(settings, settings->FindComponent(2));
  EXPECT_EQ(user.Config("Width"), "1024");
  EXPECT_EQ(user.Config("Height"), "768");
  log.Clear();
  ClickId(9);
  bool viewport = false;
  for (const d3d8::RecordedCall& call : log.calls) viewport = viewport || call.text.rfind("SetViewport", 0) == 0;
  EXPECT_TRUE(viewport);
  EXPECT_EQ(client.Width, 1024);
  EXPECT_EQ(Current(), menu);
  EXPECT_EQ(menu->GetX(), 250);
}

TEST_F(Menus, ExitAsksAndYesEndsTheLoop) {
  ClickId(7);
  EXPECT_EQ(Current()->title, GetText(20));
  ClickId(4);
  EXPECT_EQ(Current()->title, GetText(0));
  ClickId(7);
  ClickId(3);
  EXPECT_FALSE(client.IsRunning());
}

// Quit asks first in the corner's leave box: No and Escape go back to the menu with nothing
// queued, Yes closes every dialog and ends the game through the queue.
TEST_F(Menus, TheInGameMenuOpensItsDialogsAndQuitAsksBeforeTheQueueEndsTheGame) {
  client.KillAllDialogs();
  client.SetGameName("belote");
  client.PushDialog(new CGameMenuDialog(GetText(24)));
  ClickId(3);
  EXPECT_EQ(Current()->title, GetText(6));
  EXPECT_EQ(Current()->FindComponent(2), nullptr);  // no screen size in a game
  ClickId(9);
  EXPECT_EQ(Current()->title, GetText(24));
  Click(Current(), Current()->Components()[2]);  // Rules, the second widget with id 2
  EXPECT_EQ(Current()->title, GetText(17));
  ClickId(2);
  CDialog* menu = Current();
  for (const bool escape : {false, true}) {
    ClickId(4);
    ASSERT_NE(dynamic_cast<CLeaveGameDialog*>(Current()), nullptr) << "Quit opened no leave box";
    EXPECT_EQ(Current()->title, GetText(5));
    if (escape) {
      EXPECT_TRUE(Current()->CloseOnEscape());
    } else {
      ClickId(4);  // No
    }
    EXPECT_EQ(Current(), menu);
    EXPECT_EQ(CEventManager::GetQueueLength(), 0);
  }
  ClickId(4);
  ClickId(3);  // Yes
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(CEventManager::GetQueueLength(), 1);
}

TEST_F(Menus, AboutShowsTheCreditsOverTheWholeScreen) {
  ClickId(6);
  CDialog* about = Current();
  EXPECT_EQ(about->title, GetText(40));
  EXPECT_EQ(about->width, 800);
  EXPECT_EQ(about->GetX(), 0);
  auto* label = dynamic_cast<CLabel*>(about->FindComponent(2));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->x, 250);
  EXPECT_EQ(label->text, CreditsText());
  for (const char* unused : {"zlib", "libpng"})  // the program reads its pictures itself
    EXPECT_EQ(CreditsText().find(unused), std::string::npos) << unused;
  EXPECT_EQ(about->FindComponent(3)->y, 550);
  ClickId(3);
  EXPECT_EQ(Current()->title, GetText(0));
}

// The waiting room is built whole though nothing opens it: it asks for the seats, and the
// dispatcher fills its list while it is current.
TEST_F(Menus, TheWaitingRoomAsksForTheSeatsAndTakesTheirLines) {
  ASSERT_TRUE(peer.ConnectClient());
  game->SetGameId("42");
  client.PushDialog(new CLANWaitDialog(GetText(35)));
  EXPECT_EQ(peer.Next(), "400|42");
  EXPECT_EQ(client.GetCurrentDialogId(), 102);
  auto* address = dynamic_cast<CLabel*>(Current()->FindComponent(100));
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->text, std::string(GetText(36)) + " 127.0.0.1");
  for (auto m : std::vector<std::pair<int, std::vector<std::string>>>{
           {JOIN_REPLY_STATUS_BEGIN, {}}, {JOIN_REPLY_STATUS_TEAM, {"Nord-Sud"}},
           {JOIN_REPLY_STATUS_PLAYER, {"Joueur", "1"}}, {JOIN_REPLY_STATUS_PLAYER, {"Nord", "2"}}}) {
    CEventManager::PostFromServer(Make(m.first, m.second));
    Step();
  }
  auto* players = dynamic_cast<CListbox*>(Current()->FindComponent(5));
  ASSERT_NE(players, nullptr);
  EXPECT_EQ(players->items, (std::vector<std::string>{"Nord-Sud : Joueur / Human", "Nord-Sud : Nord / AI"}));
  ClickId(2);  // Play
  EXPECT_EQ(peer.Next(), "305");
  EXPECT_EQ(peer.Next(), "2000|1000");
  EXPECT_EQ(Current(), nullptr);
}

// The rules viewer reads "games/<language>/<script>.txt" from the working folder.
class Rules : public Menus {
 protected:
  void SetUp() override {
    Menus::SetUp();
    mkdir((user.temp / "games").c_str(), 0755);
    mkdir((user.temp / "games/fr").c_str(), 0755);
    EXPECT_EQ(symlink(GAME_FOLDER "/data", (user.temp / "data").c_str()), 0);
    EXPECT_EQ(chdir(user.temp.Path().c_str()), 0);
  }
  std::vector<std::string> Lines(const std::string& script) {
    client.PushDialog(new CRulesDialog(GetText(17), script));
    auto* list = dynamic_cast<CListbox*>(Current()->FindComponent(3));
    EXPECT_NE(list, nullptr);
    std::vector<std::string> items = list ? list->items : std::vector<std::string>{};
    client.PopDialog();
    return items;
  }
};

TEST_F(Rules, LinesArePiecesOf255WithControlsAsBlanks) {
  WriteFileText(user.temp / "games/fr/r.txt", std::string(300, 'a') + "\n\tR\xe8gle\r\n\n");
  const std::vector<std::string> expected = {std::string(255, 'a'), std::string(45, 'a') + " ",
                                             " R\xe8gle  ", " "};
  EXPECT_EQ(Lines("r"), expected);
}

TEST_F(Rules, AMissingFileOrANameLeavingTheFolderGivesTheThreeLines) {
  WriteFileText(user.temp / "secret.txt", "secret\n");
  const std::vector<std::string> notFound = {"Erreur :", "", "R\xe8gles non trouv\xe9" "es..."};
  for (const char* name : {"absent", "../../secret", "..", ".hidden", "a/b", "a\\b", "x\ny", ""})
    EXPECT_EQ(Lines(name), notFound) << name;
}

// A game's name is its rules text's first line, without the blanks round it; the script's own
// name stands in when the text says nothing or cannot be read.
TEST_F(Rules, AGamesNameIsTheFirstLineOfItsRulesText) {
  WriteFileText(user.temp / "secret.txt", "Secret\n");
  const struct Case {
    const char* script;
    bool file;
    std::string text, title;
  } cases[] = {
      {"t3", true, "Tarot \xe0 trois\r\n\nLe tarot...\n", "Tarot \xe0 trois"},
      {"b", true, "  \tBelote \t\n", "Belote"},
      {"nl", true, "Sans fin de ligne", "Sans fin de ligne"},
      {"long", true, std::string(300, 'x') + "\n", std::string(255, 'x')},
      {"nul", true, std::string("Ta\0rot\n", 7), "Ta"},
      {"blank", true, " \t \r\nTarot\n", "blank"},
      {"empty", true, "", "empty"},
      {"absent", false, "", "absent"},
      {"../../secret", false, "", "../../secret"},
  };
  for (const Case& c : cases) {
    if (c.file) WriteFileText(user.temp / ("games/fr/" + std::string(c.script) + ".txt"), c.text);
    EXPECT_EQ(GameTitle("fr", c.script), c.title) << c.script;
  }
  EXPECT_EQ(GameTitle("../..", "secret"), "secret");
}

// The list shows the games' names, and the script of the row chosen is what Launch and Rules
// take.
TEST_F(Rules, TheNewGameListShowsTheNamesAndChoosesTheScripts) {
  WriteFileText(user.temp / "games/fr/g1.txt", "Jeu un\nR\xe8gles\n");
  CCreateDialog dialog("title", {"g1", "g2"});
  auto* list = dynamic_cast<CListbox*>(dialog.FindComponent(4));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->items, (std::vector<std::string>{"Jeu un", "g2"}));
  EXPECT_STREQ(dialog.SelectedScript(), "g1");
  list->selected = 1;
  EXPECT_STREQ(dialog.SelectedScript(), "g2");
}

// The whole road against the real server: the list, Launch, the table through the queue and the
// first question box answered once.
TEST_F(Menus, NewGameAgainstTheRealServerReachesAQuestionAndAnswersIt) {
  TempFolder serverFolder;
  WriteFileText(serverFolder / "game.ini", "[Game]\r\nLang=fr\r\n");
  ASSERT_EQ(symlink(GAME_FOLDER "/games", (serverFolder / "games").c_str()), 0);
  ASSERT_EQ(symlink(GAME_FOLDER "/server_listscripts_fr.txt", (serverFolder / "server_listscripts_fr.txt").c_str()), 0);
  TestServer server(serverFolder.Path());
  ASSERT_GT(server.port, 0);
  UseGamePort(server.port);
  ExchangeTimeoutMs = 5000;
  CMoveManager::Init();
  game->SetSpeedCard(10);
  ClickId(2);
  ServeReply();
  CCreateListbox* list = ScriptList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Scripts(), (std::vector<std::string>{"belote", "coinche", "tarot", "tarot3", "tarot5"}));
  EXPECT_EQ(list->items, (std::vector<std::string>{"Belote", "Coinche (belote contr\xe9" "e)", "Tarot \xe0 quatre",
                                                   "Tarot \xe0 trois", "Tarot \xe0 cinq"}));
  ClickId(2);
  ServeReply();
  ASSERT_EQ(Current(), nullptr);
  ASSERT_TRUE(CNetwork::IsThreadRunning());
  GameDialogBox* box = nullptr;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!box && std::chrono::steady_clock::now() < end && !CNetwork::MustQuit()) {
    Step(10);
    CMoveManager::Update();
    box = dynamic_cast<GameDialogBox*>(client.GetGameDialog());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(box, nullptr) << "no question reached seat 0";
  EXPECT_GT(game->GetContainerCount(), 0);
  ASSERT_FALSE(box->buttons.empty());
  Click(box, box->buttons[0]);
  Click(box, box->buttons[0]);
  EXPECT_EQ(CEventManager::GetQueueLength() >= 1, true);
  for (int i = 0; i < 50 && client.GetGameDialog() == box; ++i) Step(10);
  EXPECT_NE(client.GetGameDialog(), box);
  CNetwork::Disconnect();
  CMoveManager::Release();
  UseGamePort(server.port);
}

}  // namespace
