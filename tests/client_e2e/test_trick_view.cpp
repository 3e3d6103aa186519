// A deal followed as a player follows it, through the real client and the server it starts:
// every full trick shows each card in front of the seat that played it (South's lowest on the
// screen, North's highest, East's, who plays after South, on the right, West's on the left), the
// finished trick stays until a click when the settings ask so (in French) or for its pause (in
// English, where the settings also mark the playable cards always), while it waits for the
// click a line in the window's corner says so, clear of the cards, plates and texts, and goes
// once clicked (never shown in the pause), the last trick comes back with Tab and with the corner's
// fourth button, the tricks taken are written on the table (clear of the corner buttons) and
// piled beside a seat of the side that took them, and the score table says how the deal was
// scored. Screenshots of each step are kept in the build folder.
#include <map>
#include <set>
#include <sstream>

#include "tests/client_e2e/road.h"

namespace {
constexpr int kTabKey = 9;
// The fourth corner row, in the top-right corner: this far from the window's right edge.
constexpr int kCornerButtonInset = 50, kLastTrickButtonY = 112, kCornerButtonsWidth = 100;
// The piles of tricks taken by North-South and by East-West, after the trick.
constexpr int kFirstPile = 6;

struct Game {
  const char* lang;
  const char* script;
  int trick;          // the trick's container
  bool untilClick;    // the TrickClick setting the road chooses
  const char* count;  // the start of the table text of the tricks taken
  // The starts of the score table's line for a contract made, a capot and a dedans.
  const char* made;
  const char* capot;
  const char* dedans;
};

class TrickView : public Road, public testing::WithParamInterface<Game> {
 protected:
  // The seat whose hand each card was last seen in.
  void NoteHands(const Snapshot& s) {
    for (int seat = 0; seat < 4; ++seat)
      for (const SnapshotLine* c : CardsIn(s, 1 + seat)) seatOf[c->Int("id")] = seat;
  }

  // The four cards of the finished trick while the table keeps it in view, those already
  // handed to the winner's pile (their moves held) and those still in the trick; empty when no
  // trick is kept.
  std::vector<int> KeptTrick(const Snapshot& s) {
    if (!s.Find("last_trick") || s.Find("last_trick")->Int("holding") != 1) return {};
    std::vector<int> ids;
    for (const std::string& id : LastTrickIds(s)) ids.push_back(std::atoi(id.c_str()));
    for (const SnapshotLine* c : CardsIn(s, GetParam().trick)) ids.push_back(c->Int("id"));
    std::sort(ids.begin(), ids.end());
    return ids.size() == 4 ? ids : std::vector<int>{};
  }

  // Each team's pile of tricks taken lies beside one of its own seats: the seat plate nearest
  // each of its cards on the screen is one of that team's (North-South's pile 6: seats 0 and 2;
  // East-West's pile 7: seats 1 and 3). False when no pile card could be picked yet.
  bool ExpectEachPileBesideItsSide() {
    const Snapshot s = run.SnapWithPicks();
    bool checked = false;
    for (int team = 0; team < 2; ++team)
      for (const SnapshotLine* c : CardsIn(s, kFirstPile + team)) {
        const std::string pick = c->Get("pick");
        if (pick.empty()) continue;
        const int nearest = NearestPlate(s, pick);
        EXPECT_EQ(nearest % 2, team) << "a card of team " << team << "'s pile at " << pick << " lies nearest seat "
                                     << nearest << "'s plate";
        checked = true;
      }
    return checked;
  }

  // The seat ringed while each trick lay held is its winner, who leads the next trick: read from
  // the client's records of the server's moves (the cards laid on the trick in their order, those
  // dealt to each hand) and of the ring on each hold's last frame, so that no hold or trick passes
  // unseen between two snapshots of a slow build.
  void ExpectEachHoldToRingTheNextLeader(const Snapshot& s) {
    const auto numbers = [](const std::string& list) {
      std::vector<int> out;
      std::stringstream in(list);
      for (std::string n; std::getline(in, n, ',');) out.push_back(std::atoi(n.c_str()));
      return out;
    };
    const auto arrivals = [&](int container) {
      const SnapshotLine* line = s.Find("server_arrivals", "container", std::to_string(container));
      return line ? numbers(line->Get("cards")) : std::vector<int>{};
    };
    std::map<int, int> dealtTo;
    for (int seat = 0; seat < 4; ++seat)
      for (int id : arrivals(1 + seat)) dealtTo[id] = seat;
    const std::vector<int> laid = arrivals(GetParam().trick), rings = numbers(s.Find("hold_rings")->Get("seats"));
    const size_t tricks = laid.size() / 4;
    ASSERT_GE(tricks, 7u) << s.text;
    // The last trick may be read under the score table, without a hold of its own.
    ASSERT_GE(rings.size(), tricks - 1) << s.text;
    for (size_t t = 0; t + 1 < tricks; ++t) {
      const int leader = dealtTo.count(laid[4 * (t + 1)]) ? dealtTo[laid[4 * (t + 1)]] : -1;
      EXPECT_EQ(rings[t], leader) << "the ring stood on seat " << rings[t] << " while trick " << t + 1
                                  << " was held, and seat " << leader << " leads the next";
    }
  }

  std::set<std::string> LastTrickIds(const Snapshot& t) {
    std::set<std::string> got;
    std::stringstream list(LastTrick(t));
    for (std::string id; std::getline(list, id, ',');) got.insert(id);
    return got;
  }

  // Each card of the trick where its seat sits: South's lowest, North's highest, East's (seat 1,
  // on South's right) rightmost, West's (seat 3) leftmost, as the picking finds them on the
  // screen (s is a snapshot taken with their picks).
  void ExpectInFrontOfTheirSeats(const Snapshot& s, const std::vector<int>& ids) {
    std::map<int, std::pair<int, int>> at;  // seat -> pick point
    for (int id : ids) {
      const SnapshotLine* c = s.Find("card", "id", std::to_string(id));
      ASSERT_TRUE(c && !c->Get("pick").empty()) << "card " << id << " is nowhere on the screen";
      ASSERT_TRUE(seatOf.count(id)) << "card " << id << " came from no hand";
      const std::string pick = c->Get("pick");
      at[seatOf[id]] = {std::atoi(pick.c_str()), std::atoi(pick.c_str() + pick.find(',') + 1)};
    }
    ASSERT_EQ(at.size(), 4u) << "the trick does not hold one card of each seat";
    EXPECT_GT(at[0].second, at[2].second) << "South's card is not below North's";
    EXPECT_GT(at[0].second, at[1].second);
    EXPECT_GT(at[0].second, at[3].second);
    EXPECT_GT(at[1].first, at[0].first) << "East's card is not on the right";
    EXPECT_GT(at[1].first, at[3].first);
    EXPECT_LT(at[3].first, at[0].first) << "West's card is not on the left";
  }

  // The score table's line says how the deal was scored and its numbers agree with it. Seat 0
  // took in the first round, so the first column is the taker's team's.
  void ExpectTheScoreTableToExplainTheDeal(const Snapshot& s) {
    std::vector<std::string> labels;
    for (const SnapshotLine* w : s.All("widget", "in", "box"))
      if (w->Get("class") == "ScoreDialogLabel") labels.push_back(w->Get("text"));
    ASSERT_GE(labels.size(), 6u) << s.text;
    const auto total = std::find(labels.begin(), labels.end(), "Total");
    ASSERT_GE(labels.end() - total, 3) << s.text;
    const int taker = std::atoi(total[1].c_str()), defence = std::atoi(total[2].c_str());
    const std::string& line = labels[0];
    const auto starts = [&](const char* prefix) { return line.rfind(prefix, 0) == 0; };
    ASSERT_TRUE(starts(GetParam().made) || starts(GetParam().capot) || starts(GetParam().dedans)) << line;
    if (starts(GetParam().made)) {
      EXPECT_GT(taker, defence) << line;
    }
    if (starts(GetParam().capot)) {
      EXPECT_GE(taker, 252) << line;
    }
    if (starts(GetParam().dedans)) {
      EXPECT_TRUE(taker == 0 || taker == 20) << line << ": the taker keeps his belote only";
      EXPECT_GE(defence, 162) << line;
    }
  }

  // The click cue's window pixels; empty (x0 >= x1) when it is not shown.
  static PixelRegion ClickCue(const Snapshot& s) {
    const SnapshotLine* cue = s.Find("click_cue");
    if (!cue || cue->Int("shown") != 1) return {};
    return {cue->Int("x"), cue->Int("y"), cue->Int("x") + cue->Int("w"), cue->Int("y") + cue->Int("h")};
  }

  // While the trick waits for the click the cue is written inside the window (light letters in
  // the screenshot) and covers no card, table text, seat plate or the ring that pulses round a
  // plate (half the plate's width out each side, its height below) (s: a snapshot with every
  // card's picks, taken with the screenshot).
  void ExpectTheClickCueToHideNothing(const Screenshot& shot, const Snapshot& s) {
    const PixelRegion cue = ClickCue(s);
    ASSERT_LT(cue.x0, cue.x1) << "no click cue while the trick waits for the click:\n" << s.text;
    const int width = s.Find("settings")->Int("Width"), height = s.Find("settings")->Int("Height");
    EXPECT_TRUE(cue.x0 >= 0 && cue.y0 >= 0 && cue.x1 <= width && cue.y1 <= height) << "the cue leaves the window";
    EXPECT_GT(ShareOf(shot, cue, IsLight), 0.015) << "the cue is not written in " << shot.path;
    const auto overlaps = [&](const PixelRegion& r) {
      return r.x0 < cue.x1 && cue.x0 < r.x1 && r.y0 < cue.y1 && cue.y0 < r.y1;
    };
    for (const SnapshotLine* c : s.All("card")) {
      const std::string b = c->Get("bounds");
      if (b.empty()) continue;
      PixelRegion r;
      ASSERT_EQ(std::sscanf(b.c_str(), "%d,%d,%d,%d", &r.x0, &r.y0, &r.x1, &r.y1), 4) << b;
      EXPECT_FALSE(overlaps(r)) << "the cue covers card " << c->Get("id") << " at " << b;
    }
    for (const SnapshotLine* p : s.All("plate")) {
      const int w = p->Int("w"), h = p->Int("h");
      const PixelRegion r{p->Int("x") - w / 2, p->Int("y") - h / 2, p->Int("x") + w + w / 2, p->Int("y") + 2 * h};
      EXPECT_FALSE(overlaps(r)) << "the cue covers seat " << p->Get("seat") << "'s plate or its ring";
    }
    for (const SnapshotLine* t : s.All("text")) {
      if (t->Int("w") <= 0) continue;
      const int x = t->Int("x") * width / 800, y = t->Int("y") * width / 800;
      EXPECT_FALSE(overlaps({x, y, x + t->Int("w"), y + 24 * width / 800})) << "the cue covers " << t->Get("text");
    }
  }

  std::string LastTrick(const Snapshot& s) const { return s.Find("last_trick") ? s.Find("last_trick")->Get("cards") : ""; }
  int LastTrickShown(const Snapshot& s) { return s.Find("last_trick") ? s.Find("last_trick")->Int("shown") : -1; }

  std::map<int, int> seatOf;
};

TEST_P(TrickView, EachTrickLiesBeforeItsPlayersStaysAndComesBack) {
  const Game& game = GetParam();
  if (!StartToMainMenu(game.lang)) {
    if (!HasFailure()) GTEST_SKIP() << run.Why();
    return;
  }

  // The end of a trick in the settings, kept in config.ini.
  ASSERT_TRUE(ClickWidget("CSettingsButton"));
  ASSERT_TRUE(WaitDialog("COptionMenuDialog"));
  EXPECT_EQ(run.Last().Find("settings")->Int("TrickClick"), 0);
  if (game.untilClick) {
    ASSERT_TRUE(ClickWidget("COptionTrickEnd"));
    run.Ok("wait 2");
    EXPECT_EQ(run.Snap().Find("settings")->Int("TrickClick"), 1);
    EXPECT_EQ(Config(run, "TrickClick"), "1");
  } else {
    // The playable cards marked always, not only while the pointer is over the hand.
    EXPECT_EQ(Config(run, "PlayableMarks"), "0");
    ASSERT_TRUE(ClickWidget("COptionPlayableMarks"));
    run.Ok("wait 2");
    EXPECT_EQ(Config(run, "PlayableMarks"), "1");
  }
  ExpectPanel(Shoot(), run.Snap(), "dialog");
  ASSERT_TRUE(ClickWidget("COptionBackButton"));
  ASSERT_TRUE(WaitDialog("CMaindialog"));

  // New game: the script of the road, launched.
  ASSERT_TRUE(ClickWidget("CNewButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));
  const std::vector<std::string> scripts = ListedScripts(run.Last());
  const int row = static_cast<int>(std::find(scripts.begin(), scripts.end(), game.script) - scripts.begin());
  ASSERT_LT(row, static_cast<int>(scripts.size()));
  const SnapshotLine list = *run.Last().Widget("CCreateListbox");
  const int rowHeight = list.Int("h") / list.Int("rows");
  ASSERT_TRUE(run.ClickAt(list.Int("x") + list.Int("w") / 3, list.Int("y") + row * rowHeight + rowHeight / 2));
  ASSERT_EQ(run.Snap().Widget("CCreateListbox")->Int("selected"), row);
  ASSERT_TRUE(ClickWidget("CCreateLaunchButton"));

  int tricks = 0, clicks = 0, tabViews = 0, buttonViews = 0;
  bool underScores = false;  // the last trick held was read under the score table, not clicked
  std::string lastTrickSeen;
  bool countSeen = false, pilesSeen = false;
  const auto end = Clock::now() + std::chrono::seconds(75);
  while (Clock::now() < end && !HasFailure()) {
    Snapshot s = run.Snap();
    ASSERT_FALSE(s.lines.empty()) << "the driver stopped answering";
    if (BoxClass(s) == "ScoreDialogBox") break;
    NoteHands(s);
    for (const SnapshotLine* t : s.All("text")) {
      if (t->Get("text").rfind(game.count, 0) != 0) continue;
      countSeen = true;
      // The corner buttons, shown while the pointer is in the corner, leave the count whole.
      const int width = s.Find("settings")->Int("Width"), right = t->Int("x") * width / 800 + t->Int("w");
      if (t->Int("w") > 0) {
        EXPECT_LE(right, width - kCornerButtonsWidth) << t->Get("text") << " ends under the corner buttons";
      }
    }
    if (BoxClass(s) == "GameDialogBox") {
      ASSERT_TRUE(AnswerBox(s.Widget("GameDialogButton", "box")->Get("text")));
      continue;
    }
    const std::vector<int> trick = KeptTrick(s);
    if (!trick.empty() && std::to_string(trick[0]) != lastTrickSeen) {
      lastTrickSeen = std::to_string(trick[0]);
      ++tricks;
      // The deal's last trick may be read under the score table, which can open between two
      // snapshots and ends the trick's hold: then it is not on the table any more.
      const Snapshot picked = run.SnapWithPicks(trick);
      if (BoxClass(picked) == "ScoreDialogBox") {
        underScores = true;
        break;
      }
      ExpectInFrontOfTheirSeats(picked, trick);
      if (tricks <= 2) Shoot();
      if (game.untilClick) {
        // The trick waits for the click, however long the player looks at it; the deal's last
        // trick may be read under the score table instead, which ends its hold.
        ASSERT_TRUE(run.WaitFor([](const Snapshot& t) {
          return t.Find("last_trick")->Int("waits_click") == 1 || BoxClass(t) == "ScoreDialogBox";
        }, std::chrono::seconds(10)))
            << run.Last().text;
        if (BoxClass(run.Last()) == "ScoreDialogBox") {
          underScores = true;
          break;
        }
        run.Ok("wait 60");
        EXPECT_EQ(KeptTrick(run.Snap()), trick) << "the trick left without a click";
        if (tricks <= 2) {
          const Screenshot shot = Shoot();
          ExpectTheClickCueToHideNothing(shot, run.SnapWithPicks());
        } else {
          EXPECT_LT(ClickCue(run.Last()).x0, ClickCue(run.Last()).x1) << "no click cue: " << run.Last().text;
        }
        const PixelRegion cue = ClickCue(run.Last());
        ASSERT_TRUE(run.ClickAt(run.Last().Find("settings")->Int("Width") / 2, run.Last().Find("settings")->Int("Height") / 3));
        ++clicks;
        ASSERT_TRUE(run.WaitFor([](const Snapshot& t) { return t.Find("click_cue")->Int("shown") == 0; },
                                std::chrono::seconds(5)))
            << "the cue stayed after the click: " << run.Last().text;
        if (tricks == 1) {
          const Screenshot shot = Shoot();
          EXPECT_LT(ShareOf(shot, cue, IsLight), 0.002) << "the cue is still written in " << shot.path;
        }
      } else {
        EXPECT_EQ(run.Snap().Find("click_cue")->Int("shown"), 0) << "a cue to click in the pause";
      }
      // The trick goes to its winner; it is the last trick then, its cards in the order they
      // were gathered.
      std::set<std::string> ids;
      for (int id : trick) ids.insert(std::to_string(id));
      ASSERT_TRUE(run.WaitFor([&](const Snapshot& t) { return LastTrickIds(t) == ids; }, std::chrono::seconds(10)))
          << run.Last().text;
      if (!pilesSeen && run.WaitFor(Idle, std::chrono::seconds(5))) pilesSeen = ExpectEachPileBesideItsSide();
      if (tricks == 1 || tricks == 3) {
        // Tab, then the corner's fourth button: the view opens and closes.
        const bool byTab = tricks == 1;
        if (byTab) {
          run.Ok("key down " + std::to_string(kTabKey));
          run.Ok("key up " + std::to_string(kTabKey));
        } else {
          const int width = run.Last().Find("settings")->Int("Width");
          ASSERT_TRUE(run.ClickAt(width - kCornerButtonInset, kLastTrickButtonY));
        }
        if (run.WaitFor([&](const Snapshot& t) { return LastTrickShown(t) == 1; }, std::chrono::seconds(3))) {
          Shoot();
          (byTab ? tabViews : buttonViews)++;
          // Tab closes it, unless the next card played has closed it already.
          if (LastTrickShown(run.Snap()) == 1 && CardsIn(run.Last(), game.trick).empty()) {
            run.Ok("key down " + std::to_string(kTabKey));
            run.Ok("key up " + std::to_string(kTabKey));
            EXPECT_TRUE(run.WaitFor([&](const Snapshot& t) {
              return LastTrickShown(t) == 0 || !CardsIn(t, game.trick).empty();
            }, std::chrono::seconds(3)));
          }
        } else {
          // The next trick's first card came first and closed it; that is the view's rule.
          EXPECT_NE(CardsIn(run.Last(), game.trick).size(), 0u) << run.Last().text;
        }
      }
      continue;
    }
    if (PlayAdvisedCard(s)) continue;
    run.Ok("wait 2");
  }
  ASSERT_EQ(BoxClass(run.Last()), "ScoreDialogBox") << run.Last().text << "\n" << tricks << " tricks";
  EXPECT_GE(tricks, 7);  // the last one may be gathered behind the score table
  EXPECT_EQ(clicks, game.untilClick ? tricks - underScores : 0);
  ExpectEachHoldToRingTheNextLeader(run.Last());
  if (game.untilClick) {
    EXPECT_EQ(Config(run, "TrickClick"), "1");
  }
  EXPECT_GE(tabViews + buttonViews, 1) << "the last trick was never seen again";
  EXPECT_TRUE(countSeen) << "no count of the tricks taken on the table";
  EXPECT_TRUE(pilesSeen) << "no pile of tricks taken was seen";
  ExpectPanel(Shoot(), run.Last(), "box");
  ExpectTheScoreTableToExplainTheDeal(run.Last());
  ASSERT_TRUE(run.Click(*run.Last().Widget("ScoreDialogButton", "box")));
  ASSERT_TRUE(OpenGameMenu());
  EndGameFromMenu();
  ASSERT_TRUE(OpenExitDialog());
  ConfirmExit();
}

INSTANTIATE_TEST_SUITE_P(Games, TrickView,
                         testing::Values(Game{"fr", "belote", 5, true, "Plis Nord-Sud", "Contrat rempli", "Capot", "Dedans"},
                                         Game{"en", "belote", 5, false, "Tricks North-South", "Contract made",
                                              "Capot", "Dedans"}),
                         [](const testing::TestParamInfo<Game>& info) {
                           return std::string(info.param.lang) + "_" + info.param.script;
                         });
}  // namespace
