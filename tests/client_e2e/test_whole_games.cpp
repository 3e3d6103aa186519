// Whole games played through the real client as a person plays them, in each game and language:
// the main menu, New game and the game chosen in its list, its rules read to their last lines,
// Launch, every question box answered with its first button, the card the computer would play
// clicked when seat 0 is to play, each score table read and closed with its Ok, deal after deal. In every deal, once seat 0 holds
// its whole hand and is to play, the client's hand is the server's (every card the server's
// messages put there, each face up, and no other) and the table is looked at in a screenshot,
// then again with the pointer over the hand, which marks the cards seat 0 may play.
// In belote and coinche the game's length is asked first and the road plays a short one:
// belote's 500 points, three deals or more, and coinche's 1000, two deals or more (a coinched
// contract or a capot may end it so soon); their announcement boxes speak the game's language,
// and the first is looked at too (belote's road sees one at least). The other roads play three
// deals or more.
// Every road ends at the game's END_GAME (tarot's after a deal dealt by each seat), back in the
// main menu; the last score table names the winner, coinche's says the game is over, and
// tarot's leave its lines in view (the partner's at five seats among them). Then Exit and
// Yes. In tarot, while seat 0 is asked for its bid, the line under the bids names the bid that
// stands (when a later seat passed over it); once a deal, the tricks each side has taken lie
// before one of its seats (the taker's before the taker), and no question box covers a table
// text.
// Each kind of question box, with each count of answers it comes with (the bids'), leaves every
// hand in view.
// The French roads play at 1024 x 768, the English ones at 800 x 600.
#include <cstring>
#include <map>
#include <set>

#include "tests/client_e2e/road.h"

namespace {
constexpr int kHand = 1, kNextHand = 2;  // the hands of seat 0 and of seat 1, who plays after it

constexpr int kRefusalText = 6;  // the table text that tells why a card is refused
constexpr int kExcuse = 6;       // tarot's group of the Excuse, which is never refused

// The announcement box of a language: its title, how its first line starts (the seat's name
// follows) and its one button.
struct AnnouncementBox {
  const char* title;
  const char* player;
  const char* option;
};
const AnnouncementBox kFrenchAnnouncement = {"Annonce", "Joueur ", "Oui"};
const AnnouncementBox kEnglishAnnouncement = {"Announcement", "Player ", "Yes"};

// Tarot's bid box in a language: its title, the bids from the pass up, and how the line of the
// bid that stands begins.
struct TarotBids {
  const char* title;
  std::vector<std::string> bids;
  const char* standing;
};
const TarotBids kFrenchBids = {"Ench\xe8res", {"Passe", "Prise", "Garde", "Garde sans", "Garde contre"}, "Plus forte ench\xe8re : "};
const TarotBids kEnglishBids = {"Bidding", {"Pass", "Take", "Guard", "Guard without", "Guard against"}, "Highest bid: "};

struct WholeGame {
  const char* script;
  const char* lang;
  int listRow;       // the script's row in New game's list
  size_t handCards;  // seat 0's hand when the play begins
  std::set<std::string> refusals;  // what the refusal line may say
  const AnnouncementBox* announcement;  // null: the game has none
  bool announcementNeeded;  // the road fails without one (coinche's short game may have none)
  const char* lengthTitle;  // the title of the box that asks the game's length, "" for none
  const char* length;       // the length the road plays
  int dealsAtLeast;         // the deals the road plays at least
  const char* madeText;     // belote: the score table's text of a contract made, "" otherwise
  const char* madeLine;     // coinche: the breakdown's line of a contract made, "" otherwise
  const char* winnerEnd;    // how the last score table's line that names the winner ends, "" for none
  const char* perDefender;  // tarot: the breakdown line of the deal's value per defender
  const char* lastText;     // coinche: the text of the game's last score table, "" otherwise
  int takerPile;            // tarot: the container of the taker's tricks, the defence's next; 0 otherwise
  std::vector<std::string> seatNames;  // tarot: the seats' names as the bids name them
  const TarotBids* bids;               // tarot: its bids; null otherwise
};

// The refusal line's texts, the same in every game.
const std::set<std::string> kFrenchRefusals = {"Vous devez fournir \xe0 la couleur demand\xe9" "e.",
                                               "Sans la couleur demand\xe9" "e, vous devez couper.",
                                               "Vous devez monter \xe0 l'atout."};
const std::set<std::string> kEnglishRefusals = {"You must follow the suit led.", "Void in the suit led, you must trump.",
                                                "You must play a higher trump."};

std::string Name(const testing::TestParamInfo<WholeGame>& info) {
  return std::string(info.param.script) + "_" + info.param.lang;
}

void PrintTo(const WholeGame& game, std::ostream* out) { *out << game.script << " in " << game.lang; }

class WholeGames : public Road, public testing::WithParamInterface<WholeGame> {
 protected:
  // A card of seat 0's hand of another suit than the card the server advises, not the Excuse;
  // -1 when there is none or no advice.
  static int OtherSuitThanAdvised(const Snapshot& s) {
    const SnapshotLine* best = s.Find("best_move");
    const SnapshotLine* advised = best ? s.Find("card", "id", std::to_string(best->Int("card"))) : nullptr;
    if (!advised || advised->Int("container") != kHand) return -1;
    for (const SnapshotLine* c : CardsIn(s, kHand))
      if (c->Int("group") != advised->Int("group") && c->Int("group") != kExcuse) return c->Int("id");
    return -1;
  }
  // An announcement box: its first line names a seat and its second the announcement, in the
  // box's language, with the language's button.
  void ExpectTheAnnouncementBox(const Snapshot& s, const AnnouncementBox& box) {
    std::vector<std::string> lines;
    for (const SnapshotLine* w : s.All("widget", "in", "box"))
      if (w->Get("class") == "GameDialogLabel") lines.push_back(w->Get("text"));
    ASSERT_EQ(lines.size(), 2u) << s.text;
    EXPECT_EQ(lines[0].rfind(box.player, 0), 0u) << lines[0];
    EXPECT_GT(lines[1].size(), 5u) << "the box names no announcement";
    const SnapshotLine* button = s.Widget("GameDialogButton", "box");
    ASSERT_NE(button, nullptr) << s.text;
    EXPECT_EQ(button->Get("text"), box.option);
  }
  // The deal's check once seat 0 is to play its first card: the server's hand of seat 0, all
  // face up, is the client's; the table seen in a screenshot.
  void ExpectTheServersHand(const Snapshot& s, int deal) {
    const std::set<std::pair<int, int>> server = ServerCardsIn(s, kHand);
    EXPECT_EQ(server.size(), GetParam().handCards) << "deal " << deal;
    for (const auto& [card, up] : server) EXPECT_EQ(up, 1) << "card " << card << " of deal " << deal;
    EXPECT_EQ(ClientCardsIn(s, kHand), server) << "deal " << deal;
    ExpectTableTextured(Shoot(), kHand, kNextHand);
  }

  // The pointer over seat 0's hand marks the cards it may play: the others are drawn darker,
  // and the card the server advises is one it may play. The marks are looked at in a screenshot.
  void ExpectThePlayableCardsMarkedOnHover(int deal) {
    const Snapshot picked = run.SnapWithPicks();
    std::string pick;
    for (const SnapshotLine* c : CardsIn(picked, kHand))
      if (pick.empty()) pick = c->Get("pick");
    ASSERT_FALSE(pick.empty()) << "the picking finds no card of the hand";
    // A loaded machine may draw the hover a few frames late: the marks are waited for.
    const auto marksShown = [](const Snapshot& t) {
      const std::vector<const SnapshotLine*> hand = CardsIn(t, kHand);
      return !hand.empty() && std::all_of(hand.begin(), hand.end(), [](const SnapshotLine* c) {
        return c->Int("dimmed") == 1 - c->Int("playable");
      });
    };
    ASSERT_TRUE(run.Ok("warp " + pick.substr(0, pick.find(',')) + " " + pick.substr(pick.find(',') + 1)));
    run.WaitFor(marksShown, std::chrono::seconds(5));
    const Snapshot marked = run.Last();
    int playable = 0;
    for (const SnapshotLine* c : CardsIn(marked, kHand)) {
      playable += c->Int("playable");
      EXPECT_EQ(c->Int("dimmed"), 1 - c->Int("playable")) << "card " << c->Int("id") << " of deal " << deal;
    }
    EXPECT_GT(playable, 0) << "deal " << deal;
    const SnapshotLine* best = marked.Find("best_move");
    const SnapshotLine* advised = best ? marked.Find("card", "id", std::to_string(best->Int("card"))) : nullptr;
    if (advised) {
      EXPECT_EQ(advised->Int("playable"), 1) << "the advised card of deal " << deal;
    }
    Shoot();
    ASSERT_TRUE(run.Ok("warp " + std::to_string(marked.Find("settings")->Int("Width") / 2) + " 300") &&
                run.Ok("wait 2"));
  }

  // The score table's breakdown against the deal's scores, the totals less those of the table
  // before: every belote deal gives each team the sum of its lines (made, capot, dedans); every
  // coinche deal the same (made, failed, coinched or surcoinched, a litige and the litige won
  // later); each tarot defender loses the deal's value per defender (the called king's holder at
  // five wins it) and the taker wins what they lose. True when the deal was such a case and was
  // checked.
  bool ExpectTheBreakdownToAddUp(const Snapshot& s, std::vector<int>& lastTotals) {
    std::map<int, std::vector<const SnapshotLine*>> rows;  // the box's labels by their y, then x
    const SnapshotLine* message = nullptr;
    for (const SnapshotLine* w : s.All("widget", "in", "box")) {
      if (w->Get("class") != "ScoreDialogLabel") continue;
      rows[w->Int("y")].push_back(w);
      if (!message || w->Int("w") > message->Int("w")) message = w;
    }
    for (auto& row : rows)
      std::sort(row.second.begin(), row.second.end(), [](auto* a, auto* b) { return a->Int("x") < b->Int("x"); });
    auto total = std::find_if(rows.begin(), rows.end(), [](auto& row) { return row.second[0]->Get("text") == "Total"; });
    if (total == rows.end()) return ADD_FAILURE() << "no Total row in:\n" << s.text, false;
    std::map<int, int> deal;  // the deal's score by the column's x
    std::vector<int> totals;
    for (size_t k = 1; k < total->second.size(); ++k) {
      totals.push_back(std::atoi(total->second[k]->Get("text").c_str()));
      const int before = k - 1 < lastTotals.size() ? lastTotals[k - 1] : 0;
      deal[total->second[k]->Int("x")] = totals.back() - before;
    }
    lastTotals = totals;
    std::map<int, int> sums;  // the breakdown's sum by the column's x
    int perDefender = 0, takerX = -1;
    for (auto row = std::next(total); row != rows.end(); ++row) {
      const std::vector<const SnapshotLine*>& cells = row->second;
      if (cells[0]->Int("x") != total->second[0]->Int("x")) continue;  // the table's text
      for (size_t k = 1; k < cells.size(); ++k) {
        EXPECT_EQ(deal.count(cells[k]->Int("x")), 1u) << "a breakdown number outside the columns";
        sums[cells[k]->Int("x")] += std::atoi(cells[k]->Get("text").c_str());
        if (cells[0]->Get("text") == GetParam().perDefender) {
          perDefender = std::atoi(cells[k]->Get("text").c_str());
          takerX = cells[k]->Int("x");
        }
      }
    }
    EXPECT_FALSE(sums.empty()) << "no breakdown under the table:\n" << s.text;
    if (*GetParam().madeLine) {
      const std::vector<std::string> labels = BoxLabels(s, "ScoreDialogLabel");
      const bool made = std::find(labels.begin(), labels.end(), GetParam().madeLine) != labels.end();
      for (const auto& [x, score] : deal)
        EXPECT_EQ(sums[x], score) << "the column at x " << x << (made ? ", contract made" : "") << "\n" << s.text;
      return true;
    }
    if (*GetParam().madeText) {
      const bool made = message && message->Get("text") == GetParam().madeText;
      for (const auto& [x, score] : deal)
        EXPECT_EQ(sums[x], score) << "the column at x " << x << (made ? ", contract made" : "") << "\n" << s.text;
      return true;
    }
    if (takerX < 0) return false;
    // Each other seat loses the value per defender, or wins it as the called king's holder at
    // five; the taker's side wins what the others lose.
    int others = 0;
    for (const auto& [x, score] : deal) {
      if (x == takerX) continue;
      EXPECT_EQ(std::abs(score), std::abs(perDefender)) << "x " << x;
      others += score;
    }
    EXPECT_EQ(deal[takerX], -others) << "the taker's column";
    return true;
  }

  // The tricks each side has taken lie before one of its seats: each card of the taker's pile
  // (and discard) that the picking finds lies nearest the taker's plate on the screen, each of
  // the defence's nearest another seat's, and none on a plate. The taker is the seat the bid
  // line names. False when the piles are not both seen yet.
  bool ExpectThePilesBeforeTheirSides(int deal) {
    const Snapshot s = run.SnapWithPicks();
    const SnapshotLine* bid = s.Find("text", "id", "1");
    if (!bid) return false;
    const std::string text = bid->Get("text");
    std::string name = text.substr(0, text.find(':'));  // "Ouest : Garde", "West: Guard"
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const auto seat = std::find(GetParam().seatNames.begin(), GetParam().seatNames.end(), name);
    if (seat == GetParam().seatNames.end()) return ADD_FAILURE() << "the bid line names no seat: " << text, false;
    const int taker = static_cast<int>(seat - GetParam().seatNames.begin());
    int seen[2] = {0, 0};
    for (int side = 0; side < 2; ++side)
      for (const SnapshotLine* c : CardsIn(s, GetParam().takerPile + side)) {
        const std::string pick = c->Get("pick");
        if (pick.empty()) continue;
        bool onPlate = false;
        const int nearest = NearestPlate(s, pick, &onPlate);
        EXPECT_FALSE(onPlate) << "a card of pile " << side << " at " << pick << " lies on a plate";
        if (side == 0) {
          EXPECT_EQ(nearest, taker) << "a card of the taker's pile at " << pick << " in deal " << deal;
        }
        if (side == 1) {
          EXPECT_NE(nearest, taker) << "a card of the defence's pile at " << pick << " in deal " << deal;
        }
        ++seen[side];
      }
    return seen[0] > 0 && seen[1] > 0;
  }

  // A box covers none of the table's texts that say something (the counts of the tricks taken in
  // the top-right corner, the bids): each text's line, placed in 800 x 600 units and as wide as
  // the snapshot says in pixels, lies outside the box.
  void ExpectTheBoxClearOfTheTexts(const Snapshot& s) {
    const SnapshotLine* box = s.Find("box");
    const double scale = s.Find("settings")->Int("Width") / 800.0;
    const int bx = box->Int("x"), by = box->Int("y"), bw = box->Int("w"), bh = box->Int("h");
    for (const SnapshotLine* t : s.All("text")) {
      const std::string text = t->Get("text");
      if (text.find_first_not_of(' ') == std::string::npos || t->Int("w") <= 0) continue;
      const int x = static_cast<int>(t->Int("x") * scale), y = static_cast<int>(t->Int("y") * scale);
      const int w = t->Int("w"), h = static_cast<int>(20 * scale);
      EXPECT_FALSE(x < bx + bw && bx < x + w && y < by + bh && by < y + h)
          << "the box \"" << box->Get("title") << "\" at " << bx << "," << by << " " << bw << "x" << bh
          << " covers the text \"" << text << "\" at " << x << "," << y << " " << w << "x" << h;
    }
  }

  // Tarot's bid box tells by the bids it offers which bid stands: the one below the lowest
  // offered. The table's lines name it as a player reads them: the latest bid when it is that
  // one, else the line under it names the bid and its seat while later seats pass. True when a
  // bid stood.
  bool ExpectTheStandingBidNamed(const Snapshot& s) {
    const TarotBids& words = *GetParam().bids;
    const std::vector<std::string> offered = BoxLabels(s, "GameDialogButton");
    size_t lowest = 1;
    while (lowest < words.bids.size() &&
           std::find(offered.begin(), offered.end(), words.bids[lowest]) == offered.end())
      ++lowest;
    const SnapshotLine* latestLine = s.Find("text", "id", "1");
    const SnapshotLine* standingLine = s.Find("text", "id", "2");
    const std::string latest = latestLine ? latestLine->Get("text") : "";
    const std::string standing = standingLine ? standingLine->Get("text") : "";
    const bool blank = standing.find_first_not_of(' ') == std::string::npos;
    if (lowest == 1) {
      EXPECT_TRUE(blank) << "no bid stands, yet the line under the bids says \"" << standing << "\"";
      return false;
    }
    const std::string bid = words.bids[lowest - 1];
    const std::string said = ": " + bid;
    if (latest.size() > said.size() && latest.compare(latest.size() - said.size(), said.size(), said) == 0) {
      EXPECT_TRUE(blank) << "the latest bid \"" << latest << "\" stands, and the line under it says \"" << standing << "\"";
      return true;
    }
    bool named = false;
    for (const std::string& seat : GetParam().seatNames)
      named = named || standing == words.standing + bid + " (" + seat + ")";
    EXPECT_TRUE(named) << "after \"" << latest << "\" the bid that stands, " << bid << ", reads \"" << standing << "\"";
    return true;
  }

  // A question box leaves every hand in view: no card of a hand that the picking finds reaches
  // under the box, by any corner of its face. Looked at in a screenshot.
  void ExpectTheBoxClearOfTheHands() {
    const Snapshot s = run.SnapWithPicks();
    const SnapshotLine* box = s.Find("box");
    ASSERT_NE(box, nullptr);
    const int bx = box->Int("x"), by = box->Int("y"), bw = box->Int("w"), bh = box->Int("h");
    int framed = 0;
    for (const SnapshotLine* container : s.All("container", "type", "1")) {
      for (const SnapshotLine* c : CardsIn(s, container->Int("index"))) {
        const std::string bounds = c->Get("bounds");
        if (bounds.empty()) continue;
        int x0, y0, x1, y1;
        ASSERT_EQ(sscanf(bounds.c_str(), "%d,%d,%d,%d", &x0, &y0, &x1, &y1), 4) << bounds;
        ++framed;
        EXPECT_FALSE(x0 < bx + bw && bx <= x1 && y0 < by + bh && by <= y1)
            << "card " << c->Int("id") << " of hand " << container->Int("index") << " spans " << bounds
            << ", under the box \"" << box->Get("title") << "\" at " << bx << "," << by << " " << bw << "x" << bh;
      }
    }
    EXPECT_GT(framed, 0) << "no card of a hand is seen";
    Shoot();
  }

  // The score table's own text: the widest of its labels, which spans the box.
  static std::string ScoreTableText(const Snapshot& s) {
    const SnapshotLine* message = nullptr;
    for (const SnapshotLine* w : s.All("widget", "in", "box"))
      if (w->Get("class") == "ScoreDialogLabel" && (!message || w->Int("w") > message->Int("w"))) message = w;
    return message ? message->Get("text") : "";
  }

  // The pointer in the top-right corner shows the corner buttons there, in the black above the
  // table, and the table's texts in the top-left corner stay as they are.
  void ExpectTheCornerButtonsBesideTheTexts() {
    const Screenshot before = Shoot();
    const int width = run.Last().Find("settings")->Int("Width");
    ASSERT_TRUE(run.Ok("warp " + std::to_string(width - 50) + " 40") && run.Ok("wait 3"));
    const Screenshot corner = Shoot();
    const PixelRegion buttons{width - 100, 0, width, 96}, texts{0, 0, 300, 96};
    EXPECT_GT(ShareOf(corner, buttons, [](const uint8_t* p) { return p[0] + p[1] + p[2] > 150; }), 0.5)
        << "no corner buttons in " << corner.path;
    int changed = 0;
    for (int y = texts.y0; y < texts.y1; ++y)
      for (int x = texts.x0; x < texts.x1; ++x) changed += std::memcmp(before.At(x, y), corner.At(x, y), 3) != 0;
    EXPECT_EQ(changed, 0) << "the texts' corner changed in " << corner.path;
    ASSERT_TRUE(run.Ok("warp " + std::to_string(width / 2) + " 300") && run.Ok("wait 2"));
  }
};

TEST_P(WholeGames, DealAfterDealToTheEnd) {
  const WholeGame& game = GetParam();
  // The French roads at 1024 x 768, the English ones at the default 800 x 600.
  if (std::string(game.lang) == "en") screenWidth = 800, screenHeight = 600;
  if (!StartToMainMenu(game.lang)) {
    if (!HasFailure()) GTEST_SKIP() << run.Why();
    return;
  }
  ASSERT_TRUE(ClickWidget("CNewButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));
  const SnapshotLine list = *run.Last().Widget("CCreateListbox");
  const int rowHeight = list.Int("h") / list.Int("rows");
  ASSERT_TRUE(run.ClickAt(list.Int("x") + list.Int("w") / 3, list.Int("y") + rowHeight * game.listRow + rowHeight / 2));
  ASSERT_EQ(run.Snap().Widget("CCreateListbox")->Int("selected"), game.listRow);
  ASSERT_EQ(ListedScripts(run.Last())[game.listRow], game.script);
  // Its rules: every line of the language's file, the wheel taking the list to its last lines,
  // which a screenshot keeps.
  ASSERT_TRUE(ClickWidget("CCreateRulesButton"));
  ASSERT_TRUE(WaitDialog("CRulesDialog"));
  const std::vector<std::string> rules = Items(run.Last());
  EXPECT_EQ(rules, RulesLines(std::string(GAME_FOLDER) + "/games/" + game.lang + "/" + game.script + ".txt"));
  const SnapshotLine rulesList = *run.Last().Widget("CRulesListbox");
  const std::string listMiddle = std::to_string(rulesList.Int("x") + rulesList.Int("w") / 2) + " " +
                                 std::to_string(rulesList.Int("y") + rulesList.Int("h") / 2);
  ASSERT_TRUE(run.Ok("warp " + listMiddle));
  for (size_t i = 0; i < rules.size(); ++i)
    ASSERT_TRUE(run.Ok("button down " + std::to_string(kWheelDownButton) + " " + listMiddle));
  ASSERT_TRUE(run.Ok("wait 2"));
  EXPECT_EQ(static_cast<size_t>(run.Snap().Widget("CRulesListbox")->Int("top") + rulesList.Int("rows")), rules.size())
      << run.Last().text;
  Shoot();
  ASSERT_TRUE(ClickWidget("CRulesOkButton"));
  ASSERT_TRUE(WaitDialog("CCreateDialog"));
  ASSERT_TRUE(ClickWidget("CCreateLaunchButton"));

  int deals = 0, checkedDeal = -1, cards = 0, breakdownsChecked = 0, pilesDeal = -1, pilesSeen = 0;
  bool ended = false, refusalSeen = false, announcementSeen = !game.announcementNeeded, lengthAsked = !*game.lengthTitle;
  int standingSeen = 0;  // tarot: the bid boxes seen over a bid that stood
  std::string winner;  // the line of the last score table seen that names the winner
  std::string lastText;  // the text of the last score table seen
  std::set<std::string> boxesFramed;  // the question boxes checked against the hands: title and answers
  std::vector<int> totals;
  const auto end = Clock::now() + std::chrono::seconds(480);
  while (Clock::now() < end && !HasFailure()) {
    const Snapshot s = run.Snap();
    ASSERT_FALSE(s.lines.empty()) << "the driver stopped answering";
    if (s.DialogClass() == "CMaindialog") {
      ended = true;  // the game's END_GAME
      break;
    }
    if (BoxClass(s) == "ScoreDialogBox") {
      ++deals;
      if (deals == 1) ExpectPanel(Shoot(), s, "box");
      else if (*GetParam().madeLine || *GetParam().madeText) Shoot();  // each belote and coinche table, to read
      breakdownsChecked += ExpectTheBreakdownToAddUp(s, totals);
      winner.clear();
      lastText = ScoreTableText(s);
      for (const std::string& label : BoxLabels(s, "ScoreDialogLabel"))
        if (*game.winnerEnd && label.size() > std::strlen(game.winnerEnd) &&
            label.compare(label.size() - std::strlen(game.winnerEnd), std::string::npos, game.winnerEnd) == 0)
          winner = label;
      if (!winner.empty()) Shoot();
      // The score table leaves tarot's lines in view: at five seats the called king's on the left
      // and the partner's at the bottom.
      if (game.takerPile) ExpectTheBoxClearOfTheTexts(s);
      ASSERT_TRUE(AnswerBox(s.Widget("ScoreDialogButton", "box")->Get("text")));
      continue;
    }
    if (BoxClass(s) == "GameDialogBox") {
      if (*game.lengthTitle && s.Find("box")->Get("title") == game.lengthTitle) {
        // The usual length first, then the shorter ones.
        EXPECT_EQ(deals, 0) << "the length is asked before the first deal";
        const std::vector<std::string> lengths = BoxLabels(s, "GameDialogButton");
        ASSERT_GT(lengths.size(), 1u) << s.text;
        EXPECT_EQ(lengths.back(), "500 points") << "the shortest comes last";
        EXPECT_NE(std::find(lengths.begin(), lengths.end(), game.length), lengths.end()) << s.text;
        Shoot();
        ASSERT_TRUE(AnswerBox(game.length));
        lengthAsked = true;
        continue;
      }
      if (game.takerPile) ExpectTheBoxClearOfTheTexts(s);
      if (game.bids && s.Find("box")->Get("title") == game.bids->title && ExpectTheStandingBidNamed(s) && !standingSeen++)
        Shoot();
      // Each kind of box once a game for each count of answers it comes with (the bids' rows
      // change with it).
      const size_t answers = BoxLabels(s, "GameDialogButton").size();
      if (boxesFramed.insert(s.Find("box")->Get("title") + " " + std::to_string(answers)).second)
        ExpectTheBoxClearOfTheHands();
      if (game.announcement && s.Find("box")->Get("title") == game.announcement->title) {
        ExpectTheAnnouncementBox(s, *game.announcement);
        if (!announcementSeen) Shoot();
        announcementSeen = true;
      }
      ASSERT_TRUE(AnswerBox(s.Widget("GameDialogButton", "box")->Get("text")));
      continue;
    }
    // The clients see the hidden partner's tricks in the defence's pile: its own container, the
    // one after the discard, stays empty for them.
    if (game.takerPile) {
      EXPECT_TRUE(CardsIn(s, game.takerPile + 3).empty()) << "a card lies in the hidden pile";
    }
    if (checkedDeal != deals && CardsIn(s, kHand).size() == game.handCards && SeatZeroToPlay(s)) {
      ExpectTheServersHand(s, deals + 1);
      ExpectThePlayableCardsMarkedOnHover(deals + 1);
      if (deals == 0) ExpectTheCornerButtonsBesideTheTexts();
      checkedDeal = deals;
    }
    if (game.takerPile && pilesDeal != deals && SeatZeroToPlay(s) && !CardsIn(s, game.takerPile).empty() &&
        !CardsIn(s, game.takerPile + 1).empty() && ExpectThePilesBeforeTheirSides(deals + 1)) {
      Shoot();
      pilesDeal = deals;
      ++pilesSeen;
    }
    // Once a game, a card of another suit than the advised one: either the rules take it, or
    // it stays and the refusal line gives the rule, in the game's language.
    const int other = refusalSeen ? -1 : OtherSuitThanAdvised(s);
    if (other >= 0 && SeatZeroToPlay(s)) {
      std::string why;
      const int marked = s.Find("card", "id", std::to_string(other))->Int("playable");
      if (TryCard(other, kRefusalText, &why)) {
        EXPECT_EQ(marked, 1) << "a card the rules took was not marked playable";
        ++cards;
      } else {
        EXPECT_EQ(marked, 0) << "a refused card was marked playable";
        EXPECT_EQ(game.refusals.count(why), 1u) << "the refusal says \"" << why << "\"";
        const Snapshot refused = run.Snap();
        EXPECT_EQ(ClientCardsIn(refused, kHand), ServerCardsIn(refused, kHand)) << "the refused card stays";
        Shoot();
        refusalSeen = true;
      }
      continue;
    }
    if (PlayAdvisedCard(s)) {
      ++cards;
      continue;
    }
    run.Ok("wait 2");
  }
  ASSERT_GE(deals, game.dealsAtLeast) << run.Last().text << "\n" << cards << " cards played";
  EXPECT_TRUE(ended) << "no END_GAME after " << deals << " deals";
  EXPECT_GE(checkedDeal, game.dealsAtLeast - 1);
  EXPECT_TRUE(refusalSeen) << "no card of seat 0 was refused in " << deals << " deals";
  EXPECT_TRUE(announcementSeen) << "no announcement in " << deals << " deals";
  EXPECT_GT(breakdownsChecked, 0) << "no deal's breakdown could be checked in " << deals << " deals";
  EXPECT_TRUE(lengthAsked) << "the game's length was not asked";
  if (game.takerPile) {
    EXPECT_GT(pilesSeen, 0) << "the piles of tricks taken were never seen";
  }
  if (game.bids && standingSeen == 0) std::printf("no bid stood when seat 0 was asked for its own in %d deals\n", deals);
  if (*game.winnerEnd && ended) {
    EXPECT_FALSE(winner.empty()) << "the last score table names no winner";
  }
  if (*game.lastText && ended) {
    EXPECT_EQ(lastText, game.lastText) << "the game's last score table";
  }
  ASSERT_TRUE(OpenExitDialog());
  ConfirmExit();
}

INSTANTIATE_TEST_SUITE_P(
    EachGameAndLanguage, WholeGames,
    testing::Values(WholeGame{"belote", "fr", 0, 8, kFrenchRefusals, &kFrenchAnnouncement, true, "Partie", "500 points", 3,
                              "Contrat rempli : chacun marque ses points", "", " gagne la partie", "", "", 0, {}, nullptr},
                    WholeGame{"belote", "en", 0, 8, kEnglishRefusals, &kEnglishAnnouncement, true, "Game", "500 points", 3,
                              "Contract made: each team scores its points", "", " win the game", "", "", 0, {}, nullptr},
                    WholeGame{"coinche", "fr", 1, 8, kFrenchRefusals, &kFrenchAnnouncement, false, "Partie", "1000 points", 2, "",
                              "Contrat r\xe9ussi", " gagne la partie", "", "Fin de la partie", 0, {}, nullptr},
                    WholeGame{"coinche", "en", 1, 8, kEnglishRefusals, &kEnglishAnnouncement, false, "Game", "1000 points", 2, "",
                              "Contract made", " win the game", "", "End of the game", 0, {}, nullptr},
                    WholeGame{"tarot", "fr", 2, 18, kFrenchRefusals, nullptr, false, "", "", 3, "", "", " gagne la partie", "Par d\xe9" "fenseur", "", 8, {"Sud", "Est", "Nord", "Ouest"}, &kFrenchBids},
                    WholeGame{"tarot", "en", 2, 18, kEnglishRefusals, nullptr, false, "", "", 3, "", "", " wins the game", "Per defender", "", 8, {"South", "East", "North", "West"}, &kEnglishBids},
                    WholeGame{"tarot3", "fr", 3, 24, kFrenchRefusals, nullptr, false, "", "", 3, "", "", " gagne la partie", "Par d\xe9" "fenseur", "", 7, {"Sud", "Est", "Ouest"}, &kFrenchBids},
                    WholeGame{"tarot3", "en", 3, 24, kEnglishRefusals, nullptr, false, "", "", 3, "", "", " wins the game", "Per defender", "", 7, {"South", "East", "West"}, &kEnglishBids},
                    WholeGame{"tarot5", "fr", 4, 15, kFrenchRefusals, nullptr, false, "", "", 3, "", "", " gagne la partie", "Par d\xe9" "fenseur", "", 9,
                              {"Sud", "Est", "Nord-Est", "Nord-Ouest", "Ouest"}, &kFrenchBids},
                    WholeGame{"tarot5", "en", 4, 15, kEnglishRefusals, nullptr, false, "", "", 3, "", "", " wins the game", "Per defender", "", 9,
                              {"South", "East", "North-East", "North-West", "West"}, &kEnglishBids}),
    Name);
}  // namespace
