// The rare scores of the shipped belote and coinche scripts, on stacked deals with every seat a
// computer: belote's capot and a dedans whose taker keeps his belote; at coinche a contract made
// with an unannounced capot, announcements and belote, a contract failed by a team that keeps
// its belote, a contract made with the defence's belote and each team's score rounded its own
// way, and contracts made coinched and surcoinched. Each deal is the seed's own with the named hands dealt to the
// first bidder and the seats after him; its score row is checked against the rules' count, and
// every column of the deal's breakdown adds up to what its team scored.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/game.h"
#include "tests/tools/stacked_deal.h"

namespace {

constexpr int kSearchedDeals = 8;

// The shipped scripts cut to one deal, without their score box, which would spend the deal's
// breakdown: the box's text goes to a table text.
OneDealScripts& Scripts() {
  static OneDealScripts scripts({"belote", "coinche"}, [](std::string& script) {
    const std::string box = "ShowDialogScore(9,\"Scores\",";
    for (size_t at = script.find(box); at != std::string::npos; at = script.find(box, at))
      script.replace(at, box.size(), "setText(9,");
  });
  return scripts;
}

// Plays the deal to its score; false when it stalls or is thrown in.
bool PlayToTheScore(Game& game) {
  RuleAction& R = *game.GetRuleAction();
  for (int calls = 0; calls < 20000 && R.endGame != 2; calls++) {
    R.type = 2;
    game.Go(nullptr, -1);
  }
  return R.endGame == 2 && !game.scoreRows.empty();
}

std::string Breakdown(const Game& game) {
  std::string text;
  for (const ScoreLine& line : game.scoreLines)
    text += line.text + ": " + std::to_string(line.points[0]) + " " + std::to_string(line.points[1]) + "\n";
  return text;
}

struct ScoringCase {
  const char* script;
  std::vector<std::vector<std::string>> hands;  // the first bidder's, then the seats after him
  std::vector<std::string> turned;              // belote: the turned card
  uint32_t seed;
  int takerAfterFirst;      // the taker, counted from the first bidder
  std::vector<int> scores;  // the taker's team's, then the defence's
  const char* what;
};

TEST(RareScores, StackedDealsScoreByTheRulesAndTheirBreakdownAddsUp) {
  constexpr int kTurnedCard = 8;  // belote's container of the turned card
  const ScoringCase cases[] = {
      // Belote: every trump to the first bidder, the Jack, Nine, Ace, Ten and King of hearts
      // first, the Queen turned: he takes and every trick; his team counts 252 for them (152,
      // the last ten and the capot's 90), his hundred in trumps (beating the clubs' hundred) and
      // belote, 372; the defence naught.
      {"belote",
       {{"jh", "9h", "ah", "10h", "kh", "8h", "7h"},
        {"7s", "9s", "js", "ks", "7d", "9d", "jd", "kd"},
        {"8s", "10s", "qs", "as", "8d", "10d", "qd", "ad"},
        {"7c", "8c", "9c", "10c", "jc", "qc", "kc", "ac"}},
       {"qh"},
       3, 0, {372, 0}, "belote: a capot with a hundred and belote"},
      // Belote: the first bidder takes hearts with the Jack, Nine and King, the Queen turned;
      // the next seat holds four aces and four tens, 200 of announcements that his team's points
      // outweigh: dedans, the defence scores 162 and every announcement, the taker keeps belote.
      {"belote",
       {{"jh", "9h", "kh", "7s", "7d", "7c", "8s"},
        {"ah", "10h", "as", "10s", "ad", "10d", "ac", "10c"},
        {"8h", "7h", "9s", "js", "9d", "jd", "9c", "jc"},
        {"qs", "ks", "qd", "kd", "qc", "kc", "8d", "8c"}},
       {"qh"},
       3, 0, {20, 362}, "belote: dedans, the taker's belote kept"},
      // Every heart to the first bidder, every club to the next seat (a hundred), a fifty in
      // spades and one in diamonds to each other seat: the next seat takes at 160 in clubs and
      // every trick, unannounced; its team counts 250 for them (152, the last ten and 88 of the
      // capot), the contract, its hundred in trumps and its partner's fifties, which beat the
      // hearts' hundred, and belote: 630, the defence naught.
      {"coinche",
       {{"jh", "9h", "ah", "10h", "kh", "qh", "8h", "7h"},
        {"7c", "8c", "9c", "10c", "jc", "qc", "kc", "ac"},
        {"js", "qs", "ks", "as", "jd", "qd", "kd", "ad"},
        {"7s", "8s", "9s", "10s", "7d", "8d", "9d", "10d"}},
       {}, 3, 1, {630, 0}, "coinche: 160 made with an unannounced capot, a hundred, two fifties and belote"},
      // The first bidder's belote and a weak hand, aces and tens to the next seat: the first
      // bidder's partner takes at 110 and fails; the defence scores 160, the contract and every
      // announcement of the deal (240), the taker's team keeps its belote.
      {"coinche",
       {{"jh", "9h", "kh", "qh", "7s", "8s", "7d", "8d"},
        {"as", "10s", "ad", "10d", "ac", "10c", "ah", "10h"},
        {"7c", "8c", "9c", "jc", "qc", "kc", "9s", "9d"},
        {"js", "qs", "ks", "jd", "qd", "kd", "8h", "7h"}},
       {}, 3, 2, {20, 510}, "coinche: 110 failed, the taker's belote kept"},
      // Four aces to the first bidder, belote to the next seat: the first bidder takes at 140
      // and makes it; his team scores its 98 points, its carre and tierces (140) and the
      // contract, 378 rounded up to 380; the defence its 54, the last ten and its belote, 84
      // rounded down to 80.
      {"coinche",
       {{"9h", "ah", "10h", "7h", "as", "ad", "ac", "7s"},
        {"jh", "kh", "qh", "8h", "10s", "10d", "10c", "ks"},
        {"8s", "9s", "7d", "8d", "9d", "7c", "8c", "9c"},
        {"js", "qs", "jd", "qd", "kd", "jc", "qc", "kc"}},
       {}, 3, 0, {380, 80}, "coinche: 140 made, belote to the defence, each score rounded its own way"},
      // The first bidder holds seven hearts but the jack, and the next seat the jack and the
      // three other aces: the first bidder takes at 110 in hearts, the next seat coinches and he
      // surcoinches, then makes it. The rules text cites coinchons.fr's contest rules, (160 +
      // contract) x 2 or x 4 coinched or surcoinched, and every announcement to the winner while
      // the other keeps only its belote: 4 x 270, the fifty and the tierce (70) and belote, 1170;
      // the defence naught.
      {"coinche",
       {{"9h", "ah", "10h", "kh", "qh", "8h", "7h", "7s"},
        {"jh", "as", "ad", "ac", "8s", "7d", "8d", "7c"},
        {"9s", "js", "ks", "9d", "jd", "kd", "9c", "jc"},
        {"10s", "qs", "10d", "qd", "8c", "10c", "qc", "kc"}},
       {}, 3, 0, {1170, 0}, "coinche: 110 surcoinched and made, four times with announcements and belote"},
      // The same without the seven of hearts, which goes to the taker's partner: the first
      // bidder takes at 100, the next seat coinches, nobody surcoinches, and the contract is
      // made: 2 x 260, the two tierces (40) and belote, 580; the defence naught.
      {"coinche",
       {{"9h", "ah", "10h", "kh", "qh", "8h", "7s", "8s"},
        {"jh", "as", "ad", "ac", "9s", "7d", "8d", "7c"},
        {"7h", "10s", "qs", "9d", "jd", "kd", "9c", "jc"},
        {"js", "ks", "10d", "qd", "8c", "10c", "qc", "kc"}},
       {}, 3, 0, {580, 0}, "coinche: 100 coinched and made, twice with announcements and belote"},
  };
  for (const ScoringCase& c : cases) {
    int first = -1;
    std::unique_ptr<Game> game = StackedDeal([&] { return Scripts().NewGame(c.script, c.seed); }, c.hands, &first,
                                             c.turned, kSearchedDeals, kTurnedCard);
    ASSERT_TRUE(Scripts().ready && game && game->IsReady()) << c.what;
    // The hands as the first card is asked, every card dealt.
    bool dealt[4] = {};
    stacked_deal::PlayUntil(*game, [&] {
      if (game->GetContainer(0)->GetSize() > 0) return false;
      for (size_t k = 0; k < c.hands.size(); k++) dealt[k] = Holds(*game, (first + static_cast<int>(k)) % 4, c.hands[k]);
      return true;
    });
    for (size_t k = 0; k < c.hands.size(); k++) ASSERT_TRUE(dealt[k]) << c.what << ": hand " << k;
    ASSERT_TRUE(PlayToTheScore(*game)) << c.what << ": no score";
    const RuleAction& R = *game->GetRuleAction();
    const int taker = R.contrat;
    const int t = game->GetPlayerTeam(taker);
    EXPECT_EQ(taker, (first + c.takerAfterFirst) % 4) << c.what;
    const std::vector<int>& row = game->scoreRows[0].teamScores;
    EXPECT_EQ(row[static_cast<size_t>(t)], c.scores[0]) << c.what << "\n" << Breakdown(*game);
    EXPECT_EQ(row[static_cast<size_t>(1 - t)], c.scores[1]) << c.what << "\n" << Breakdown(*game);
    for (int team = 0; team < 2; ++team) {
      int sum = 0;
      for (const ScoreLine& line : game->scoreLines) sum += line.points[static_cast<size_t>(team)];
      EXPECT_EQ(sum, row[static_cast<size_t>(team)]) << c.what << ": team " << team << "'s lines\n" << Breakdown(*game);
    }
  }
}

}  // namespace
