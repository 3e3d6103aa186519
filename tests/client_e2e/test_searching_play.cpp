// Whole games as a new player meets them, the computer seats searching as they do in a player's
// game (no limit set on their drawn deals), the cards at the usual speed and the hint turned on,
// every click and key given by the X server (XTEST): New game, the game's row, Launch, each
// question box answered with its first button, the card the hint marks played when seat 0 is to
// play, five deals to their score tables and into the sixth (a tarot game ends once each seat has
// dealt: another one follows). Meanwhile the table never stops answering while it plays (the
// client's loop serves each snapshot within two seconds while a computer is to play or cards move)
// and keeps drawing while cards fly; the hint marks a card of the hand at each of seat 0's turns,
// one it may play; a tarot score table's totals add up to nothing; every deal deals seat 0 its
// whole hand again, and in belote and coinche the last deal's trick, read under the score table,
// is not held again. In the sixth deal Escape opens the in-game menu and Continue closes it; then
// either the window's close button ends the client and its server, or the server is killed while
// the computers play, the client tells it and the close button ends the client from the main
// menu. Screenshots of each deal's first turn with its hint, of a trick taken, of every score
// table and of the first box of each kind are kept; the waits measured are printed.
#include <csignal>
#include <map>
#include <set>

#include "tests/client_e2e/road.h"

#include "tests/client_e2e/x_input.h"

namespace {
constexpr int kHand = 1;
constexpr int kDeals = 5;  // played to their score tables, then the next one dealt

enum class Ending { CloseButton, ServerLost };

struct SearchingGame {
  const char* script;
  const char* lang;
  int width, height;
  size_t handCards;  // seat 0's hand when the play begins
  int seats;         // tarot: its seats, each dealing once a game; 0 for belote and coinche
  Ending ending;
};

std::string Name(const testing::TestParamInfo<SearchingGame>& info) {
  return std::string(info.param.script) + "_" + info.param.lang + "_" + std::to_string(info.param.width);
}

void PrintTo(const SearchingGame& game, std::ostream* out) {
  *out << game.script << " in " << game.lang << " at " << game.width << "x" << game.height;
}

class SearchingPlay : public Road, public testing::WithParamInterface<SearchingGame> {
 protected:
  bool RealClickAt(int x, int y) { return ::RealClickAt(run, input_, x, y); }
  bool RealClick(const SnapshotLine& widget) { return RealClickOn(run, input_, widget); }
  bool RealClickWidget(const std::string& className, const std::string& where = "dialog") {
    const Snapshot s = Snap();
    const SnapshotLine* w = s.Widget(className, where);
    if (!w) return ADD_FAILURE() << "no " << className << " in:\n" << s.text, false;
    return RealClick(*w);
  }

  // A snapshot, timed: the longest wait for one while the table plays (no dialog over it, a
  // computer to play or cards moving) is kept, with what the snapshot saw.
  Snapshot Snap(bool picks = false) {
    const auto asked = Clock::now();
    const Snapshot s = picks ? run.SnapWithPicks() : run.Snap();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
    const SnapshotLine* seat = s.Find("seat");
    const bool playing = s.DialogClass().empty() && s.Find("game") && s.Find("game")->Int("running") == 1 && seat &&
                         (seat->Int("to_play") != 0 || !Idle(s));
    if (playing && waited > longestAnswer_) {
      longestAnswer_ = waited;
      longestAnswerSeen_ = "seat " + std::to_string(seat->Int("to_play")) + " to play, box \"" + BoxClass(s) +
                           "\", " + (s.Find("moves") ? s.Find("moves")->Get("busy") : "?") + " moving, " +
                           std::to_string(CardsIn(s, kHand).size()) + " cards in hand";
    }
    return s;
  }

  // The box's button that reads the text clicked, and the box gone (or another in its place).
  bool AnswerWithClick(const Snapshot& s, const SnapshotLine& button) {
    const int serial = s.Find("box")->Int("serial");
    if (!RealClick(button)) return false;
    if (run.WaitFor([&](const Snapshot& t) { return !t.Find("box") || t.Find("box")->Int("serial", 0) != serial; },
                    std::chrono::seconds(5)))
      return true;
    return ADD_FAILURE() << "the box stayed after its answer: " << run.Last().text, false;
  }

  // Seat 0 to play: waits for the hint's card, which may come after the turn while the server
  // searches; -1 when the turn passed first (a box came, or seat 0 only seemed to be to play),
  // a failure when no hint came.
  int AwaitTheHint(int deal) {
    const auto turnAt = Clock::now();
    int hinted = -1;
    run.WaitFor([&](const Snapshot& t) {
      const SnapshotLine* best = t.Find("best_move");
      hinted = best && SeatZeroToPlay(t) ? best->Int("card") : -1;
      return hinted >= 0 || !SeatZeroToPlay(t);
    }, std::chrono::seconds(10));
    if (hinted < 0 && SeatZeroToPlay(run.Last()))
      ADD_FAILURE() << "no hint in deal " << deal << " after 10 s:\n" << run.Last().text;
    if (hinted >= 0)
      longestHint_ = std::max(longestHint_, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - turnAt));
    return hinted;
  }

  // Seat 0 to play: the hint's card played by a click where the picking finds it; with `shoot`,
  // the table with its hint is kept in a screenshot first. False when no card was played.
  bool PlayTheHintedCard(int deal, bool shoot = false) {
    const int hinted = AwaitTheHint(deal);
    if (hinted < 0) return false;
    if (shoot) run.Ok("wait 2"), Shoot();
    const Snapshot picked = Snap(true);
    const SnapshotLine* card = picked.Find("card", "id", std::to_string(hinted));
    if (!card || card->Int("container") != kHand) return ADD_FAILURE() << "the hint marks a card off the hand: " << hinted, false;
    EXPECT_EQ(card->Int("playable"), 1) << "the hinted card " << hinted << " may not be played, deal " << deal;
    const std::string pick = card->Get("pick");
    if (pick.empty()) return ADD_FAILURE() << "the picking finds the hinted card nowhere:\n" << picked.text, false;
    ++hints_;
    if (!RealClickAt(std::atoi(pick.c_str()), std::atoi(pick.c_str() + pick.find(',') + 1))) return false;
    const bool left = run.WaitFor([&](const Snapshot& t) {
      const SnapshotLine* now = t.Find("card", "id", std::to_string(hinted));
      return BoxClass(t) != "" || (now && now->Int("container") != kHand);
    }, std::chrono::seconds(5));
    if (!left) ADD_FAILURE() << "the clicked card " << hinted << " stayed in the hand: " << run.Last().text;
    // The pointer off the hand, above the table, as a player takes it away.
    input_.MoveTo(GetParam().width / 2, 20);
    return left;
  }

  // A tarot score table: the Total row's numbers add up to nothing.
  void ExpectZeroSumTotals(const Snapshot& s, int deal) {
    std::map<int, std::vector<const SnapshotLine*>> rows;
    for (const SnapshotLine* w : s.All("widget", "in", "box"))
      if (w->Get("class") == "ScoreDialogLabel") rows[w->Int("y")].push_back(w);
    for (auto& [y, row] : rows) {
      std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->Int("x") < b->Int("x"); });
      if (row[0]->Get("text") != "Total") continue;
      int sum = 0;
      for (size_t k = 1; k < row.size(); ++k) sum += std::atoi(row[k]->Get("text").c_str());
      EXPECT_GT(row.size(), 3u) << "deal " << deal << ": " << s.text;
      EXPECT_EQ(sum, 0) << "the totals of deal " << deal << " do not add up to nothing:\n" << s.text;
      return;
    }
    ADD_FAILURE() << "no Total row in deal " << deal << ":\n" << s.text;
  }

  // The server the client started: the process of the run that is not the client.
  pid_t ServerPid() {
    for (pid_t pid : run.ProcessesInFolder())
      if (pid != run.ClientPid()) return pid;
    return -1;
  }

  // From the main menu: New game, the game's row and Launch, each clicked.
  bool LaunchWithClicks() {
    if (!RealClickWidget("CNewButton") || !WaitDialog("CCreateDialog")) return false;
    const Snapshot s = Snap();
    const std::vector<std::string> items = ListedScripts(s);
    const int row = static_cast<int>(std::find(items.begin(), items.end(), GetParam().script) - items.begin());
    const SnapshotLine* list = s.Widget("CCreateListbox");
    if (!list || row == static_cast<int>(items.size())) return ADD_FAILURE() << "no " << GetParam().script << " in:\n" << s.text, false;
    const int rowHeight = list->Int("h") / list->Int("rows");
    if (!RealClickAt(list->Int("x") + list->Int("w") / 3, list->Int("y") + rowHeight * row + rowHeight / 2)) return false;
    if (!run.WaitFor([&](const Snapshot& t) { return t.Widget("CCreateListbox")->Int("selected") == row; },
                     std::chrono::seconds(5)))
      return ADD_FAILURE() << "the row of " << GetParam().script << " is not selected", false;
    if (!RealClickWidget("CCreateLaunchButton")) return false;
    // The table comes once the server has made the game: the menus' wait, not the table's.
    const auto launchedAt = Clock::now();
    if (!run.WaitFor([](const Snapshot& t) { return t.DialogClass().empty() && t.Find("game") && t.Find("game")->Int("running") == 1; },
                     std::chrono::seconds(10)))
      return ADD_FAILURE() << GetParam().script << " did not start: " << run.Last().text, false;
    longestLaunch_ = std::max(longestLaunch_, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - launchedAt));
    return true;
  }

  // The close button: the client ends by itself with status 0, its server with it.
  void ExpectTheCloseButtonEndsEverything() {
    const auto closedAt = Clock::now();
    input_.Close();
    ASSERT_TRUE(run.AwaitExit(std::chrono::seconds(10))) << "the client still runs 10 s after its close button";
    EXPECT_TRUE(WIFEXITED(run.ExitStatus()) && WEXITSTATUS(run.ExitStatus()) == 0) << run.Output();
    while (!run.ProcessesInFolder().empty() && Clock::now() - closedAt < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(run.ProcessesInFolder().empty()) << "the server outlived the client";
  }

  XInput input_;
  std::chrono::milliseconds longestAnswer_{0}, longestHint_{0}, longestLaunch_{0};
  std::string longestAnswerSeen_;
  int hints_ = 0;
};

TEST_P(SearchingPlay, FiveDealsAndIntoTheSixth) {
  const SearchingGame& game = GetParam();
  screenWidth = game.width, screenHeight = game.height;
  run.SetClientEnvironment("CARDTABLE_SEARCH_SAMPLES", "");  // the computers search as in a player's game
  run.AddConfigLines("ShowBestMove=1\r\nSpeedCard=200\r\n");  // the hint on, cards at the usual speed
  if (!StartToMainMenu(game.lang)) {
    if (!HasFailure()) GTEST_SKIP() << run.Why();
    return;
  }
  ASSERT_TRUE(input_.HasXTest()) << "the display has no XTEST extension";
  ASSERT_TRUE(input_.FindWindow(kClientCaption)) << "no client window";
  ASSERT_TRUE(LaunchWithClicks());

  int deals = 0, games = 0, firstTurnShot = -1, trickShot = -1;
  bool sinceScores = false;  // a score table answered, seat 0 yet to play in the next deal
  std::set<std::string> boxesShot;
  long drawnWhileFlying = -1;  // the drawn count at the last snapshot that saw a card fly
  int flyingSnaps = 0, flyingDrawn = 0;  // snapshots that saw a card fly, and those a frame came between
  const auto end = Clock::now() + std::chrono::seconds(840);
  while (Clock::now() < end && !HasFailure()) {
    const Snapshot s = Snap();
    ASSERT_FALSE(s.lines.empty()) << "the driver stopped answering";
    if (s.DialogClass() == "CMaindialog") {
      // The game's end: a tarot game ends once each seat has dealt; then another game.
      if (game.seats) {
        EXPECT_EQ(deals % game.seats, 0) << "the tarot game ended after " << deals << " deals";
      }
      ++games;
      ASSERT_TRUE(LaunchWithClicks());
      continue;
    }
    ASSERT_NE(s.DialogClass(), "CMsgdialog") << "a message box in deal " << deals + 1 << ":\n" << s.text;
    const std::string box = BoxClass(s);
    if (box == "ScoreDialogBox") {
      ++deals;
      Shoot();
      if (game.seats) ExpectZeroSumTotals(s, deals);
      ASSERT_TRUE(AnswerWithClick(s, *s.Widget("ScoreDialogButton", "box")));
      sinceScores = true;
      continue;
    }
    if (box == "GameDialogBox") {
      if (boxesShot.insert(s.Find("box")->Get("title")).second) Shoot();
      ASSERT_TRUE(AnswerWithClick(s, *s.Widget("GameDialogButton", "box")));
      continue;
    }
    const SnapshotLine* moves = s.Find("moves");
    const SnapshotLine* state = s.Find("state");
    if (moves && moves->Int("busy") > 0) {
      const long drawn = state->Int("drawn");
      if (drawnWhileFlying >= 0) ++flyingSnaps, flyingDrawn += drawn > drawnWhileFlying;
      drawnWhileFlying = drawn;
    } else {
      drawnWhileFlying = -1;
    }
    const SnapshotLine* trick = s.Find("last_trick");
    // No trick is finished before seat 0 plays: the last deal's, read under the score table,
    // goes without a pause (in tarot a handful going back is held too).
    if (!game.seats && sinceScores && trick) {
      EXPECT_EQ(trick->Int("holding"), 0) << "the last deal's trick held again in deal " << deals + 1;
    }
    if (trickShot != deals && trick && trick->Int("holding") == 1) {
      // A trick taken, held before it goes to its winner, once the messages that came with it
      // (the seat to play next, its winner) are read.
      run.WaitFor([](const Snapshot& t) {
        return t.Find("moves")->Int("queue") == 0 || t.Find("last_trick")->Int("holding") == 0;
      }, std::chrono::seconds(1));
      Shoot();
      trickShot = deals;
    }
    if (SeatZeroToPlay(s)) {
      const bool firstTurn = firstTurnShot != deals && CardsIn(s, kHand).size() == game.handCards;
      if (firstTurn && deals == kDeals) {
        // The sixth deal dealt and seat 0 to play its first card, its hint shown.
        if (AwaitTheHint(deals + 1) < 0) continue;
        EXPECT_EQ(ClientCardsIn(run.Last(), kHand), ServerCardsIn(run.Last(), kHand)) << "deal " << deals + 1;
        firstTurnShot = deals;
        break;
      }
      const bool played = PlayTheHintedCard(deals + 1, firstTurn);
      sinceScores = sinceScores && !played;
      if (played && firstTurn) {
        EXPECT_EQ(ClientCardsIn(s, kHand), ServerCardsIn(s, kHand)) << "deal " << deals + 1;
        firstTurnShot = deals;
      }
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(deals, kDeals) << "deals played:\n" << run.Last().text;
  ASSERT_EQ(firstTurnShot, kDeals) << "the sixth deal did not come to seat 0's turn";
  std::printf("%s: %d games, %d hints, the longest wait for one %lld ms; the longest wait for the table's answer %lld ms (%s); "
              "%d of %d snapshots during flights saw a frame drawn since the one before; the longest launch %lld ms\n",
              testing::PrintToString(game).c_str(), games + 1, hints_, static_cast<long long>(longestHint_.count()),
              static_cast<long long>(longestAnswer_.count()), longestAnswerSeen_.c_str(), flyingDrawn, flyingSnaps,
              static_cast<long long>(longestLaunch_.count()));
  EXPECT_LT(longestAnswer_, std::chrono::milliseconds(2000)) << "the table froze while it played";
  EXPECT_GT(flyingDrawn, flyingSnaps / 2) << "the table stopped drawing while cards flew";

  // Escape: the in-game menu over the table; Continue: the table again.
  Shoot();
  input_.Key(XK_Escape);
  ASSERT_TRUE(WaitDialog("CGameMenuDialog"));
  Shoot();
  ASSERT_TRUE(RealClickWidget("CContinueButton"));
  ASSERT_TRUE(run.WaitFor([](const Snapshot& t) { return t.DialogClass().empty(); }, std::chrono::seconds(5)))
      << run.Last().text;
  EXPECT_EQ(run.Last().Find("game")->Int("running"), 1);

  if (game.ending == Ending::ServerLost) {
    // Seat 0 plays, and while a computer thinks its server is killed: the box over the main menu.
    ASSERT_TRUE(run.WaitFor(SeatZeroToPlay, std::chrono::seconds(10))) << run.Last().text;
    ASSERT_TRUE(PlayTheHintedCard(kDeals + 1)) << run.Last().text;
    const pid_t server = ServerPid();
    ASSERT_GT(server, 0);
    ASSERT_EQ(kill(server, SIGKILL), 0);
    ASSERT_TRUE(run.WaitFor([](const Snapshot& t) { return t.DialogClass() == "CMsgdialog"; }, std::chrono::seconds(10)))
        << "no box for the lost server: " << run.Last().text;
    EXPECT_EQ(run.Last().Find("game")->Int("running"), 0);
    ExpectPanel(Shoot(), run.Last(), "dialog");
    ASSERT_TRUE(RealClickWidget("COkbutton"));
    ASSERT_TRUE(WaitDialog("CMaindialog"));
  }
  ExpectTheCloseButtonEndsEverything();
}

// The suite plays one game of each family; the long set (ctest -L long, about an hour of plays
// side by side with the rest) plays every game in both languages and both sizes.
#ifdef CARDTABLE_EVERY_SEARCHING_PLAY
INSTANTIATE_TEST_SUITE_P(
    EachGameInBothLanguagesAndSizes, SearchingPlay,
    testing::Values(SearchingGame{"belote", "en", 800, 600, 8, 0, Ending::ServerLost},
                    SearchingGame{"coinche", "en", 1024, 768, 8, 0, Ending::CloseButton},
                    SearchingGame{"tarot", "fr", 1024, 768, 18, 4, Ending::CloseButton},
                    SearchingGame{"tarot", "en", 800, 600, 18, 4, Ending::ServerLost},
                    SearchingGame{"tarot3", "fr", 800, 600, 24, 3, Ending::ServerLost},
                    SearchingGame{"tarot3", "en", 1024, 768, 24, 3, Ending::CloseButton},
                    SearchingGame{"tarot5", "fr", 1024, 768, 15, 5, Ending::CloseButton}),
    Name);
#else
INSTANTIATE_TEST_SUITE_P(
    OneGameOfEachFamily, SearchingPlay,
    testing::Values(SearchingGame{"belote", "fr", 1024, 768, 8, 0, Ending::CloseButton},
                    SearchingGame{"coinche", "fr", 800, 600, 8, 0, Ending::ServerLost},
                    SearchingGame{"tarot5", "en", 800, 600, 15, 5, Ending::ServerLost}),
    Name);
#endif
}  // namespace
