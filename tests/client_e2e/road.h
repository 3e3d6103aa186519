// The steps every whole-program road takes with the real client: the start past the intro to
// the main menu with its server listening, widgets clicked by class, dialogs and boxes waited
// for, the messages the client sent, config.ini and the rules files read as the client shows
// them, and the end by Exit with every process gone. Also what a player sees in a screenshot:
// the felt's colour, a card's face, a dialog's panel.
#pragma once

#include <algorithm>
#include <fstream>
#include <set>
#include <utility>

#include "tests/client_e2e/client_run.h"
#include "tests/client_e2e/screen_checks.h"

constexpr int kSpaceKey = 32, kEscapeKey = 27;
constexpr int kWheelDownButton = 5;
constexpr int kActionMessage = 500, kDialogResultMessage = 5005;
// A client asked to end (its close button, SIGTERM) ends within a second; room is left for a
// loaded machine, and more for the sanitized build, whose leak check at exit scans the whole heap.
#ifdef CARDTABLE_SANITIZED
constexpr auto kClientEndLimit = std::chrono::milliseconds(4000);
#else
constexpr auto kClientEndLimit = std::chrono::milliseconds(2000);
#endif

inline std::string BoxClass(const Snapshot& s) { return s.Find("box") ? s.Find("box")->Get("class") : ""; }

// Messages of that type the client has sent so far.
inline int CountSent(const Snapshot& s, int type) {
  const SnapshotLine* counts = s.Find("sent_counts");
  return counts ? counts->Int(std::to_string(type), 0) : 0;
}

// The last messages the client sent, oldest first (the driver keeps no move acknowledgement).
inline std::vector<std::string> Sent(const Snapshot& s) {
  std::vector<std::string> out;
  for (const SnapshotLine& l : s.lines)
    if (l.keyword == "sent" && !l.values.empty()) out.push_back(l.values.begin()->first);
  return out;
}

// The value config.ini holds for a key; "" when absent.
inline std::string Config(const ClientRun& run, const std::string& key) {
  std::ifstream in(run.UserFolder() + "config.ini");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

// The rules file's lines as the viewer shows them: control characters as blanks.
inline std::vector<std::string> RulesLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    line += '\n';
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    lines.push_back(line);
  }
  return lines;
}

// The cards of the container (by its index), in their order.
inline std::vector<const SnapshotLine*> CardsIn(const Snapshot& s, int container) {
  return s.All("card", "container", std::to_string(container));
}

// The cards the server's messages put in the container, with their side up.
inline std::set<std::pair<int, int>> ServerCardsIn(const Snapshot& s, int container) {
  std::set<std::pair<int, int>> cards;
  for (const SnapshotLine* c : s.All("server_card", "container", std::to_string(container)))
    cards.emplace(c->Int("id"), c->Int("up"));
  return cards;
}

// The cards the client's table holds in the container, with their side up.
inline std::set<std::pair<int, int>> ClientCardsIn(const Snapshot& s, int container) {
  std::set<std::pair<int, int>> cards;
  for (const SnapshotLine* c : CardsIn(s, container)) cards.emplace(c->Int("id"), c->Int("up"));
  return cards;
}

// The seat whose plate's middle lies nearest the screen point "x,y" (a card's pick), -1 for
// none; `onPlate` tells whether the point lies on a plate.
inline int NearestPlate(const Snapshot& s, const std::string& pick, bool* onPlate = nullptr) {
  const int x = std::atoi(pick.c_str()), y = std::atoi(pick.c_str() + pick.find(',') + 1);
  int nearest = -1;
  long best = LONG_MAX;
  if (onPlate) *onPlate = false;
  for (const SnapshotLine* p : s.All("plate")) {
    const int px = p->Int("x"), py = p->Int("y"), pw = p->Int("w"), ph = p->Int("h");
    if (onPlate && x >= px && x < px + pw && y >= py && y < py + ph) *onPlate = true;
    const long dx = px + pw / 2 - x, dy = py + ph / 2 - y;
    if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, nearest = p->Int("seat");
  }
  return nearest;
}

// No card moves and no message waits in the client's queue.
inline bool Idle(const Snapshot& s) {
  const SnapshotLine* moves = s.Find("moves");
  return moves && moves->Int("busy") == 0 && moves->Int("queue") == 0;
}

// Seat 0 is to play, no card moves and no box is open. A game whose seats the server has not
// given yet (its creation's reply read, its first messages still on the way) names seat 0 too.
inline bool SeatZeroToPlay(const Snapshot& s) {
  const SnapshotLine* seat = s.Find("seat");
  return seat && seat->Int("players") > 0 && seat->Int("to_play") == 0 && Idle(s) && BoxClass(s).empty();
}

// The texts of the items of the current snapshot's lists.
inline std::vector<std::string> Items(const Snapshot& s) {
  std::vector<std::string> items;
  for (const SnapshotLine* l : s.All("item")) items.push_back(l->Get("text"));
  return items;
}

// The scripts of the new-game list's rows, in their order.
inline std::vector<std::string> ListedScripts(const Snapshot& s) {
  std::vector<std::string> scripts;
  for (const SnapshotLine* l : s.All("item")) scripts.push_back(l->Get("script"));
  return scripts;
}
// The shipped scripts in the server's list's order, and the games' names the list shows for
// them in each language.
inline const std::vector<std::string> kShippedScripts = {"belote", "coinche", "tarot", "tarot3", "tarot5"};
inline const std::vector<std::string> kFrenchGameNames = {"Belote", "Coinche (belote contr\xe9" "e)",
                                                          "Tarot \xe0 quatre", "Tarot \xe0 trois", "Tarot \xe0 cinq"};
inline const std::vector<std::string> kEnglishGameNames = {"Belote", "Coinche (belote contr\xe9" "e)", "Tarot for four",
                                                           "Tarot for three", "Tarot for five"};

// The text of the widget of that class in the current dialog (or box); "" when absent.
inline std::string WidgetText(const Snapshot& s, const std::string& className, const std::string& where = "dialog") {
  const SnapshotLine* w = s.Widget(className, where);
  return w ? w->Get("text") : "";
}

// The texts of the box's widgets of that class, in their order.
inline std::vector<std::string> BoxLabels(const Snapshot& s, const std::string& className) {
  std::vector<std::string> texts;
  for (const SnapshotLine* w : s.All("widget", "in", "box"))
    if (w->Get("class") == className) texts.push_back(w->Get("text"));
  return texts;
}

// The button of the question box or score table that reads the text; null when none does.
inline const SnapshotLine* BoxButton(const Snapshot& s, const std::string& text) {
  for (const SnapshotLine* w : s.All("widget", "in", "box")) {
    const std::string kind = w->Get("class");
    if ((kind == "GameDialogButton" || kind == "ScoreDialogButton") && w->Get("text") == text) return w;
  }
  return nullptr;
}

// The question box covers no seat's plate: each plate's name badge lies wholly outside the box,
// as the snapshot gives both in window pixels. The game's first question may come before its
// seats are known (a loaded machine shows it a frame or two early): then there is no plate yet.
inline void ExpectBoxClearOfThePlates(const Snapshot& s) {
  const SnapshotLine* box = s.Find("box");
  ASSERT_TRUE(box);
  const std::vector<const SnapshotLine*> plates = s.All("plate");
  const SnapshotLine* seats = s.Find("seat");
  if (seats && seats->Int("players") > 0) {
    EXPECT_FALSE(plates.empty()) << s.text;
  }
  for (const SnapshotLine* p : plates) {
    const bool apart = p->Int("x") + p->Int("w") <= box->Int("x") || box->Int("x") + box->Int("w") <= p->Int("x") ||
                       p->Int("y") + p->Int("h") <= box->Int("y") || box->Int("y") + box->Int("h") <= p->Int("y");
    EXPECT_TRUE(apart) << "the box \"" << box->Get("title") << "\" covers the plate of seat " << p->Int("seat");
  }
}

class Road : public testing::Test {
 protected:
  void TearDown() override { run.Stop(); }

  // The window's size the client starts with (config.ini's Width and Height).
  int screenWidth = 1024, screenHeight = 768;

  // The client started in that language (full screen or in a window), its intro cut by a key, the main menu up and
  // the server it started listening (without serverListens, only the main loop running); false (with a failure or
  // a skip) when not.
  bool StartToMainMenu(const std::string& lang, bool fullScreen = false, bool serverListens = true) {
    if (!run.Start(lang, screenWidth, screenHeight, fullScreen)) {
      if (std::getenv("CI")) ADD_FAILURE() << run.Why();
      else std::printf("skipped: %s\n", run.Why().c_str());
      return false;
    }
    if (!run.Ok("key up " + std::to_string(kSpaceKey))) return ADD_FAILURE() << run.Why(), false;
    if (!run.WaitFor([](const Snapshot& s) { return s.Phase() == "main"; }, std::chrono::seconds(10)))
      return ADD_FAILURE() << "no main loop: " << run.Last().text, false;
    if (!serverListens) return true;  // the test's own box may already stand over the menu
    if (!WaitDialog("CMaindialog")) return false;
    // The server the client started may still be starting on a busy machine.
    const auto portLimit = Clock::now() + std::chrono::seconds(10);
    while (!run.PortAnswers() && Clock::now() < portLimit)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!run.PortAnswers()) return ADD_FAILURE() << "the client's server does not listen", false;
    return true;
  }

  // Clicks a widget of the current dialog (or box) by class; false when it is not there.
  bool ClickWidget(const std::string& className, const std::string& where = "dialog") {
    const Snapshot s = run.Snap();
    const SnapshotLine* w = s.Widget(className, where);
    if (!w) ADD_FAILURE() << "no " << className << " in:\n" << s.text;
    const bool clicked = w && run.Click(*w);
    if (w && !clicked) ADD_FAILURE() << "the click on " << className << " failed: " << run.Why();
    return clicked;
  }

  // New game's list: a press on the row of that script; false (with a failure) when the list
  // lacks it or the row is not selected after the press.
  bool ChooseScript(const std::string& script) {
    const Snapshot s = run.Snap();
    const std::vector<std::string> items = ListedScripts(s);
    const int row = static_cast<int>(std::find(items.begin(), items.end(), script) - items.begin());
    const SnapshotLine* list = s.Widget("CCreateListbox");
    if (!list || row == static_cast<int>(items.size())) return ADD_FAILURE() << "no " << script << " in:\n" << s.text, false;
    const int rowHeight = list->Int("h") / list->Int("rows");
    if (!run.ClickAt(list->Int("x") + list->Int("w") / 3, list->Int("y") + rowHeight * row + rowHeight / 2))
      return ADD_FAILURE() << run.Why(), false;
    if (run.Snap().Widget("CCreateListbox")->Int("selected") == row) return true;
    return ADD_FAILURE() << script << " is not selected: " << run.Last().text, false;
  }

  // New game with that script chosen, its rules read line by line against the language's
  // rules text, then Launch: true once the table runs with all its cards.
  bool LaunchAfterItsRules(const std::string& lang, const std::string& script, size_t cards) {
    if (!ChooseScript(script) || !ClickWidget("CCreateRulesButton") || !WaitDialog("CRulesDialog")) return false;
    EXPECT_EQ(Items(run.Last()), RulesLines(std::string(GAME_FOLDER) + "/games/" + lang + "/" + script + ".txt"));
    if (!ClickWidget("CRulesOkButton") || !WaitDialog("CCreateDialog") || !ClickWidget("CCreateLaunchButton")) return false;
    if (run.WaitFor([cards](const Snapshot& t) { return t.DialogClass().empty() && t.Find("game") &&
                                                        t.Find("game")->Int("running") == 1 && t.All("card").size() == cards; },
                    std::chrono::seconds(10)))
      return true;
    return ADD_FAILURE() << script << " did not start: " << run.Last().text, false;
  }

  bool WaitDialog(const std::string& className) {
    if (run.WaitFor([&](const Snapshot& s) { return s.DialogClass() == className; }, std::chrono::seconds(10)))
      return true;
    if (run.AwaitExit(std::chrono::seconds(1)))
      ADD_FAILURE() << "the client ended, status " << run.ExitStatus() << " (signal " << WTERMSIG(run.ExitStatus())
                    << ")";
    else
      ADD_FAILURE() << "no " << className << ":\n" << run.Last().text;
    return false;
  }

  // Clicks the box's button that reads the text and waits for the box to go; false when there
  // is no such button or the box stays.
  bool AnswerBox(const std::string& text) {
    const Snapshot s = run.Snap();
    const SnapshotLine* button = BoxButton(s, text);
    if (!button) return ADD_FAILURE() << "no button " << text << " in:\n" << s.text, false;
    const int serial = s.Find("box")->Int("serial");
    if (!run.Click(*button)) return ADD_FAILURE() << run.Why(), false;
    if (!run.WaitFor([&](const Snapshot& t) { return !t.Find("box") || t.Find("box")->Int("serial", 0) != serial; },
                     std::chrono::seconds(5)))
      return ADD_FAILURE() << "the box stayed after its answer: " << run.Last().text, false;
    return true;
  }

  // Plays the card as seat 0: a click where the picking finds it, then the card seen leaving its
  // container (or a box opened). False when the picking finds it nowhere; a failure when the
  // card stays.
  bool PlayCard(int id) {
    std::string from;
    if (!run.ClickCard(id, &from)) return false;
    const std::string key = std::to_string(id);
    const bool moved = run.WaitFor([&](const Snapshot& t) {
      const SnapshotLine* card = t.Find("card", "id", key);
      return BoxClass(t) != "" || (card && card->Get("container") != from);
    }, std::chrono::seconds(5));
    if (!moved) ADD_FAILURE() << "the clicked card " << id << " did not move: " << run.Last().text;
    return moved;
  }

  // Follows the server's advice for seat 0: keeps the last card it pointed at and, when seat 0 is
  // to play and no card moves, plays it. True when a card was played.
  bool PlayAdvisedCard(const Snapshot& s) {
    const SnapshotLine* seat = s.Find("seat");
    const SnapshotLine* moves = s.Find("moves");
    const SnapshotLine* best = s.Find("best_move");
    if (best && best->Int("card") >= 0) advised_ = best->Int("card");
    if (!seat || !moves || seat->Int("to_play") != 0 || moves->Int("busy") != 0 || moves->Int("queue") != 0 ||
        advised_ < 0 || !PlayCard(advised_))
      return false;
    advised_ = -1;
    return true;
  }

  // Clicks a card of seat 0's hand that the rules may refuse, seat 0 being to play: true when
  // the server took it (it left the hand; the advice is spent then), false when it stayed and
  // the refusal's line (the table text `refusalText`) told why, in `why`. A failure when neither
  // came.
  bool TryCard(int id, int refusalText, std::string* why) {
    std::string from;
    if (!run.ClickCard(id, &from)) return ADD_FAILURE() << "the picking finds card " << id << " nowhere", false;
    const std::string key = std::to_string(id), text = std::to_string(refusalText);
    const auto told = [&](const Snapshot& t) {
      const SnapshotLine* line = t.Find("text", "id", text);
      return line && line->Get("text") != " " && !line->Get("text").empty();
    };
    const bool settled = run.WaitFor([&](const Snapshot& t) {
      const SnapshotLine* card = t.Find("card", "id", key);
      return told(t) || (card && card->Get("container") != from);
    }, std::chrono::seconds(5));
    if (!settled) return ADD_FAILURE() << "card " << id << " neither played nor refused: " << run.Last().text, false;
    if (!told(run.Last())) {
      advised_ = -1;
      return true;
    }
    *why = run.Last().Find("text", "id", text)->Get("text");
    return false;
  }

  // The client's screenshot of what it shows now, kept in the build folder at the run's end.
  Screenshot Shoot() {
    Screenshot shot;
    if (!run.TakeScreenshot(&shot)) ADD_FAILURE() << "no screenshot came: " << run.Why();
    return shot;
  }

  // The panel of the dialog (keyword "dialog") or box ("box") of the snapshot, seen where the
  // snapshot places it.
  void ExpectPanel(const Screenshot& shot, const Snapshot& s, const std::string& keyword) {
    const SnapshotLine* panel = s.Find(keyword);
    ASSERT_TRUE(panel && panel->Get("class") != "") << "no " << keyword << " in:\n" << s.text;
    EXPECT_EQ(PanelProblem(shot, *panel), "") << panel->Get("class") << " in " << shot.path;
  }

  // The table as a player sees it with no dialog over it: the felt over a fifth of the window
  // at least, where seat 0's face-up cards lie (their pick points and a margin) the light
  // ground of the faces and their ink, and where another seat's cards lie the red of the backs.
  void ExpectTableTextured(const Screenshot& shot, int hand, int otherHand) {
    EXPECT_GT(ShareOf(shot, WholeShot(shot), IsFelt), 0.2) << "little felt in " << shot.path;
    const PixelRegion faces = CardsRegion(shot, hand, 1), backs = CardsRegion(shot, otherHand, 0);
    ASSERT_LT(faces.x0, faces.x1) << "the picking finds no face-up card in container " << hand;
    ASSERT_LT(backs.x0, backs.x1) << "the picking finds no face-down card in container " << otherHand;
    EXPECT_GT(ShareOf(shot, faces, IsLight), 0.15) << "the faces are not light in " << shot.path;
    EXPECT_GT(ShareOf(shot, faces, IsInk), 0.015) << "the faces are blank in " << shot.path;
    EXPECT_GT(ShareOf(shot, backs, IsBack), 0.2) << "the backs are not red in " << shot.path;
  }

  // Escape while no box is open: the in-game menu (a box of the next deal may come first; it
  // is answered with its first button).
  bool OpenGameMenu() {
    for (int tries = 0; tries < 5; ++tries) {
      if (BoxClass(run.Snap()) == "GameDialogBox") run.Click(*run.Last().Widget("GameDialogButton", "box"));
      run.Ok("key down " + std::to_string(kEscapeKey));
      run.Ok("key up " + std::to_string(kEscapeKey));
      if (run.WaitFor([](const Snapshot& t) { return t.DialogClass() == "CGameMenuDialog"; }, std::chrono::seconds(5)))
        return true;
    }
    ADD_FAILURE() << "no in-game menu: " << run.Last().text;
    return false;
  }

  // The in-game menu's Quit: the leave box, Escape back to the menu with the game still on, then
  // Quit and Yes: EXIT the last message sent, the main menu back, no game left.
  void EndGameFromMenu() {
    const int exitsSent = CountSent(run.Snap(), 850);
    ASSERT_TRUE(ClickWidget("CEndGameButton"));
    ASSERT_TRUE(WaitDialog("CLeaveGameDialog"));
    ASSERT_TRUE(run.Ok("key down " + std::to_string(kEscapeKey)) && run.Ok("key up " + std::to_string(kEscapeKey)));
    ASSERT_TRUE(WaitDialog("CGameMenuDialog"));
    EXPECT_EQ(run.Last().Find("game")->Int("running"), 1);
    EXPECT_EQ(CountSent(run.Last(), 850), exitsSent);
    ASSERT_TRUE(ClickWidget("CEndGameButton"));
    ASSERT_TRUE(WaitDialog("CLeaveGameDialog"));
    ASSERT_TRUE(ClickWidget("CLeaveYesButton"));
    ASSERT_TRUE(WaitDialog("CMaindialog"));
    EXPECT_EQ(Sent(run.Last()).back(), "\"850\"");
    EXPECT_EQ(BoxClass(run.Last()), "");
    EXPECT_EQ(run.Last().Find("game")->Int("running"), 0);
  }

  // From the main menu: Exit; the box that asks whether to quit.
  bool OpenExitDialog() { return ClickWidget("CExitButton") && WaitDialog("CExitdialog"); }

  // Yes in the exit box: the client, its server and every process of the run end.
  void ConfirmExit() {
    const auto quitAt = Clock::now();
    run.Click(*run.Last().Widget("CYesbutton"));
    ASSERT_TRUE(run.AwaitExit(std::chrono::seconds(10)));
    while (run.PortAnswers() && Clock::now() - quitAt < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(run.PortAnswers());
    while (!run.ProcessesInFolder().empty() && Clock::now() - quitAt < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(run.ProcessesInFolder().empty());
  }

  // Seat 0's face-up hand in the middle, the seat on its right (who plays after it at a table
  // that plays to the right) on the screen's right, the one on its left on the left.
  void ExpectHandsOnTheirSides(const Screenshot& shot, int hand, int rightHand, int leftHand) {
    const PixelRegion own = CardsRegion(shot, hand, 1), right = CardsRegion(shot, rightHand, 0),
                      left = CardsRegion(shot, leftHand, 0);
    EXPECT_GT(right.x0, (own.x0 + own.x1) / 2) << "container " << rightHand << " is not on the right in " << shot.path;
    EXPECT_LT(left.x1, (own.x0 + own.x1) / 2) << "container " << leftHand << " is not on the left in " << shot.path;
  }

  ClientRun run;

 private:
  // The pixels where the cards of the container that lie face up (or down) are found by the
  // picking, with a margin; empty (x0 >= x1) when none is found.
  PixelRegion CardsRegion(const Screenshot& shot, int container, int up) {
    std::vector<int> ids;
    const Snapshot now = run.Snap();
    for (const SnapshotLine* c : CardsIn(now, container))
      if (c->Int("up") == up) ids.push_back(c->Int("id"));
    PixelRegion region{shot.width, shot.height, 0, 0};
    if (ids.empty()) return region;
    constexpr int kMargin = 24;
    const Snapshot picked = run.SnapWithPicks(ids);
    for (const SnapshotLine* c : CardsIn(picked, container)) {
      const std::string pick = c->Get("pick");
      if (pick.empty() || c->Int("up") != up) continue;
      const int x = std::atoi(pick.c_str()), y = std::atoi(pick.c_str() + pick.find(',') + 1);
      region.x0 = std::min(region.x0, x - kMargin), region.y0 = std::min(region.y0, y - kMargin);
      region.x1 = std::max(region.x1, x + kMargin), region.y1 = std::max(region.y1, y + kMargin);
    }
    return region;
  }

  int advised_ = -1;
};

// A road played in each language at each window size: its parameter, how a failure names it, the
// four looks and the test names they give ("fr_1024", ...).
struct Look {
  const char* lang;
  int width, height;
};
inline void PrintTo(const Look& look, std::ostream* out) {
  *out << look.lang << " " << look.width << "x" << look.height;
}
inline const Look kBothLanguagesAndSizes[] = {{"fr", 1024, 768}, {"en", 1024, 768}, {"fr", 800, 600}, {"en", 800, 600}};
inline std::string LookName(const testing::TestParamInfo<Look>& info) {
  return std::string(info.param.lang) + "_" + std::to_string(info.param.width);
}
