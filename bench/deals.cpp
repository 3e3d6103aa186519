// Whole belote, coinche and tarot deals in process with every seat a computer: deals per second,
// and the points per deal that our computer seats make against a player of random legal cards
// over duplicate deals (each deal played again from the same seed with the roles swapped: the two
// teams of belote and coinche, each of the four seats of tarot in turn). The speeds are also given
// as ratios to a reference timed in the same run, a trick game written straight in C++, since the
// machine is shared and its speed varies from run to run.
//   bench_deals [game folder] [duplicate deals]
// The fixed-work mode plays the same seeded whole games in every build, so that two builds are
// compared on the same work: the processor microseconds of the games (building and deleting each
// included; the best of the repeats) and, per deal, the instructions charged to the rules runs'
// budget (each function's length a call, each loop body's a round), with a checksum of the games'
// scores and of where their cards lie at the end.
//   bench_deals --games N [game] [repeats] [game folder]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "bench/bench_timing.h"
#include "bench/script_text.h"
#include "server/game.h"
#include "server/random.h"
#include "server/rules.h"
#include "server/script/program.h"

namespace {

// The belote (or coinche) script whose computer seats of one team play a random legal card
// instead of choosing; bidding stays the same for both teams, so both plays of a deal bid alike.
bool WriteRandomVariant(const std::string& script, int randomTeam, const std::string& path) {
  std::string text = script;
  const std::string pick = "void choosePlay()\r\n";
  std::string randomLegal =
      "int randomLegal(int n)\r\n{\r\nint k;\r\nint c;\r\nint r;\r\nc=0;\r\nfor (k=0;k<n;k++)\r\n{\r\n"
      "if (legal[k]==1)\r\n{\r\nc=c+1;\r\n}\r\n}\r\nr=getRand(c);\r\nfor (k=0;k<n;k++)\r\n{\r\n"
      "if (legal[k]==1)\r\n{\r\nif (r==0)\r\n{\r\nreturn k;\r\n}\r\nr=r-1;\r\n}\r\n}\r\nreturn 0;\r\n}\r\n";
  std::string choice = "pick=-1;\r\nif (getPlayerTeam(me)==" + std::to_string(randomTeam) +
                       ")\r\n{\r\npick=randomLegal(n);\r\n}\r\nif (pick<0)\r\n{\r\n";
  if (!Replace(text, pick, randomLegal + pick)) return false;
  size_t body = text.find(pick);
  size_t first = text.find("pick=-1;\r\nif (nIn==0)", body);
  size_t last = text.find("if (pick<0)\r\n{\r\npick=firstLegal(hand);", body);
  if (first == std::string::npos || last == std::string::npos) return false;
  text.insert(last, "}\r\n");
  text.replace(first, std::string("pick=-1;\r\n").size(), choice);
  std::ofstream(path, std::ios::binary) << text;
  return true;
}

// The tarot script whose computer seat `randomSeat` plays a random legal card instead of
// choosing; bids and discards stay the computer's.
bool WriteTarotRandomVariant(const std::string& script, int randomSeat, const std::string& path) {
  std::string text = script;
  const std::string pick = "int choosePlay(int h)\r\n{\r\n";
  std::string randomLegal =
      "int randomLegal(int h)\r\n{\r\nint k;\r\nint n;\r\nint c;\r\nint r;\r\nc=0;\r\nn=getNbCard(h);\r\n"
      "for (k=0;k<n;k++)\r\n{\r\nif (legal(h,k)==1) c=c+1;\r\n}\r\nr=getRand(c);\r\nfor (k=0;k<n;k++)\r\n{\r\n"
      "if (legal(h,k)==1)\r\n{\r\nif (r==0) c=k;\r\nr=r-1;\r\n}\r\n}\r\nreturn c;\r\n}\r\n";
  std::string choice = "if (ruleAI.player==" + std::to_string(randomSeat) + ")\r\nreturn randomLegal(h);\r\n";
  if (!Replace(text, pick, randomLegal + pick + choice)) return false;
  std::ofstream(path, std::ios::binary) << text;
  return true;
}

// The reference: deals of a 32-card trick game in plain C++, shuffled, dealt to four hands, each
// trick led with a seat's first card and followed in suit when it can, won by the highest card of
// the suit led. Deals per second of processor time.
double ReferenceDealsPerSecond() {
  std::mt19937 draw(1);
  int cards[32];
  for (int c = 0; c < 32; ++c) cards[c] = c;
  long deals = 0, tricksWon = 0;
  const double start = CpuSeconds();
  double seconds = 0;
  while (seconds < 0.5) {
    for (int repeat = 0; repeat < 100; ++repeat, ++deals) {
      std::shuffle(cards, cards + 32, draw);
      int hands[4][8], sizes[4] = {8, 8, 8, 8};
      for (int c = 0; c < 32; ++c) hands[c / 8][c % 8] = cards[c];
      int leader = 0;
      for (int trick = 0; trick < 8; ++trick) {
        int led = -1, best = -1, winner = leader;
        for (int k = 0; k < 4; ++k) {
          const int seat = (leader + k) % 4;
          int* hand = hands[seat];
          int pick = 0;
          for (int i = 0; i < sizes[seat] && led >= 0; ++i)
            if (hand[i] / 8 == led) {
              pick = i;
              break;
            }
          const int card = hand[pick];
          hand[pick] = hand[--sizes[seat]];
          if (led < 0) led = card / 8;
          if (card / 8 == led && card > best) {
            best = card;
            winner = seat;
          }
        }
        leader = winner;
        tricksWon += winner & 1;
      }
    }
    seconds = CpuSeconds() - start;
  }
  if (tricksWon < 0) std::printf("%ld\n", tricksWon);  // keeps the play from being optimised away
  return deals / seconds;
}

// Plays computer turns until the game has `deals` scored deals or has ended; false on a stall.
bool PlayUntil(Game& g, int deals) {
  RuleAction& R = *g.GetRuleAction();
  for (int calls = 0; calls < 100000; ++calls) {
    if (g.turnCount >= deals || R.endGame == 2) return true;
    R.type = 2;
    g.Go(nullptr, -1);
  }
  return false;
}

// Whole games, deals counted as the score history grows; the play is timed apart from building
// each game (compiling its script) and deleting it, in processor time of the thread (the
// machine is shared). False when a game stalls.
// Each speed measured: the game, its deals per second of play and with building each game.
struct Speed {
  std::string game;
  double playing;
  double building;
};
std::vector<Speed> speeds;

bool MeasureSpeed(const char* script, const char* goal, const std::string& folder) {
  RandomSeed(1);
  int deals = 0, games = 0;
  const double start = CpuSeconds();
  double seconds = 0, playing = 0;
  while (seconds < 2.0) {
    {
      Game g(script, "fr", folder);
      g.Init();
      const double play = CpuSeconds();
      g.StartDeal();
      if (!PlayUntil(g, 1 << 30)) {
        std::fprintf(stderr, "a game of %s stalled\n", script);
        return false;
      }
      playing += CpuSeconds() - play;
      deals += g.turnCount;
      ++games;
    }
    seconds = CpuSeconds() - start;
  }
  std::printf("%s: %d games, %d deals in %.2f processor s: %.0f deals/s of play (%s), %.0f deals/s with building"
              " and deleting each game (%.1f ms a game)\n",
              script, games, deals, seconds, deals / playing, goal, deals / seconds, 1000 * (seconds - playing) / games);
  speeds.push_back({script, deals / playing, deals / seconds});
  return true;
}

// Tarot: each seed's first deal played four times, a random legal player at each seat in turn.
bool MeasureTarotStrength(const std::string& gameFolder, const std::string& folder, int duplicates) {
  std::string script = ReadText(gameFolder + "/games/fr/tarot.pl");
  std::ofstream(folder + "/games/fr/tarot.pl", std::ios::binary) << script;
  for (int seat = 0; seat < 4; ++seat) {
    if (!WriteTarotRandomVariant(script, seat, folder + "/games/fr/tarotrandom" + std::to_string(seat) + ".pl")) {
      std::fprintf(stderr, "the tarot script's computer play has another shape: no random variant\n");
      return false;
    }
  }
  if (!MeasureSpeed("tarot", "no goal", folder)) return false;
  long random = 0, ours = 0;
  int played = 0;
  for (int seed = 1; seed <= duplicates; ++seed) {
    for (int seat = 0; seat < 4; ++seat) {
      RandomSeed(static_cast<uint32_t>(seed));
      Game g(("tarotrandom" + std::to_string(seat)).c_str(), "fr", folder);
      g.Init();
      g.StartDeal();
      if (!PlayUntil(g, 1) || g.scoreRows.empty()) {
        std::fprintf(stderr, "tarot deal %d stalled\n", seed);
        return false;
      }
      const ScoreRow& row = g.scoreRows[0];
      for (int t = 0; t < 4; ++t) (t == seat ? random : ours) += row.teamScores[t];
      ++played;
    }
  }
  std::printf("tarot: %d duplicate deals: our computer seats %.1f points per deal, random legal play %.1f\n", played,
              static_cast<double>(ours) / (3 * played), static_cast<double>(random) / played);
  return true;
}

// A game of two teams (belote, coinche): each seed's first deal played twice, our computer seats
// once on each side against random legal play; bidding stays the computer's on both sides.
bool MeasureTeamStrength(const std::string& name, const std::string& script, const std::string& folder,
                         int duplicates) {
  for (int team = 0; team < 2; ++team) {
    if (!WriteRandomVariant(script, team, folder + "/games/fr/" + name + "random" + std::to_string(team) + ".pl")) {
      std::fprintf(stderr, "the %s script's computer play has another shape: no random variant\n", name.c_str());
      return false;
    }
  }
  long ours = 0, theirs = 0;
  int played = 0;
  for (int seed = 1; seed <= duplicates; ++seed) {
    for (int randomTeam = 0; randomTeam < 2; ++randomTeam) {
      RandomSeed(static_cast<uint32_t>(seed));
      Game g((name + "random" + std::to_string(randomTeam)).c_str(), "fr", folder);
      g.Init();
      g.StartDeal();
      if (!PlayUntil(g, 1) || g.scoreRows.empty()) {
        std::fprintf(stderr, "%s deal %d stalled\n", name.c_str(), seed);
        return false;
      }
      const ScoreRow& row = g.scoreRows[0];
      ours += row.teamScores[1 - randomTeam];
      theirs += row.teamScores[randomTeam];
      ++played;
    }
  }
  std::printf("%s: %d duplicate deals: our computer seats %.1f points per deal, random legal play %.1f\n",
              name.c_str(), played, static_cast<double>(ours) / played, static_cast<double>(theirs) / played);
  return true;
}

// Folds the game's end into a checksum: every deal's scores and where each card lies at the end,
// so that two builds that print the same checksum played the same games to the card.
uint64_t FoldGame(uint64_t sum, const Game& g) {
  auto fold = [&sum](int64_t v) { sum = (sum ^ static_cast<uint64_t>(v)) * 1099511628211u; };
  fold(g.turnCount);
  for (const ScoreRow& row : g.scoreRows) {
    for (int v : row.seatScores) fold(v);
    for (int v : row.teamScores) fold(v);
  }
  for (int c = 0; c < g.GetNbContainers(); ++c) {
    fold(-1 - c);
    for (const Card* card : g.GetContainer(c)->Cards()) fold(card->GetId());
  }
  return sum;
}

// The fixed-work mode: `games` whole games of the script, the first seeded 1 and each game going
// on from the draws of the one before, built, played and deleted, `repeats` times over.
int MeasureFixedWork(const std::string& script, int games, int repeats, const std::string& gameFolder) {
  if (ReadText(gameFolder + "/games/fr/" + script + ".pl").empty()) {
    std::fprintf(stderr, "no %s script in %s\n", script.c_str(), gameFolder.c_str());
    return 1;
  }
  double best = 1e30;
  long deals = 0;
  uint64_t charged = 0, checksum = 0;
  for (int repeat = 0; repeat < repeats; ++repeat) {
    RandomSeed(1);
    long played = 0;
    uint64_t sum = 14695981039346656037u;
    const uint64_t spentBefore = SpentRunInstructions();
    const double start = CpuSeconds();
    for (int game = 0; game < games; ++game) {
      Game g(script.c_str(), "fr", gameFolder);
      g.Init();
      g.StartDeal();
      if (!PlayUntil(g, 1 << 30)) {
        std::fprintf(stderr, "game %d of %s stalled\n", game + 1, script.c_str());
        return 1;
      }
      played += g.turnCount;
      sum = FoldGame(sum, g);
    }
    const double seconds = CpuSeconds() - start;
    if (repeat > 0 && (played != deals || SpentRunInstructions() - spentBefore != charged || sum != checksum)) {
      std::fprintf(stderr, "the games of %s differ from one repeat to the next\n", script.c_str());
      return 1;
    }
    deals = played;
    checksum = sum;
    charged = SpentRunInstructions() - spentBefore;
    if (seconds < best) best = seconds;
  }
  if (deals == 0) {
    std::fprintf(stderr, "the games of %s scored no deal\n", script.c_str());
    return 1;
  }
  std::printf("%s: %d games, %ld deals: %.0f us (best of %d), %.2f us a deal, %.0f deals/s with building;"
              " %.0f instructions charged to the budget a deal; checksum %016llx\n",
              script.c_str(), games, deals, best * 1e6, repeats, best * 1e6 / deals, deals / best,
              static_cast<double>(charged) / deals, static_cast<unsigned long long>(checksum));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--games") {
    setenv("CARDTABLE_SEARCH_SAMPLES", "0", 0);
    const int games = argc > 2 ? std::atoi(argv[2]) : 0;
    const std::string script = argc > 3 ? argv[3] : "belote";
    const int repeats = argc > 4 ? std::atoi(argv[4]) : 3;
    if (games <= 0 || games > 1000000 || repeats <= 0 || repeats > 1000) {
      std::fprintf(stderr, "usage: bench_deals --games N [game] [repeats] [game folder]\n");
      return 2;
    }
    return MeasureFixedWork(script, games, repeats, argc > 5 ? argv[5] : GAME_FOLDER);
  }
  // The computer seats by their rules alone, unless the environment sets the search's deals.
  setenv("CARDTABLE_SEARCH_SAMPLES", "0", 0);
  std::string gameFolder = argc > 1 ? argv[1] : GAME_FOLDER;
  int duplicates = argc > 2 ? std::atoi(argv[2]) : 1000;
  std::string belote = ReadText(gameFolder + "/games/fr/belote.pl");
  std::string coinche = ReadText(gameFolder + "/games/fr/coinche.pl");
  if (belote.empty() || coinche.empty()) {
    std::fprintf(stderr, "no belote or coinche script in %s\n", gameFolder.c_str());
    return 1;
  }
  char name[] = "/tmp/bench_deals_XXXXXX";
  std::string folder = mkdtemp(name) ? name : "";
  mkdir((folder + "/games").c_str(), 0755);
  mkdir((folder + "/games/fr").c_str(), 0755);
  std::ofstream(folder + "/games/fr/belote.pl", std::ios::binary) << belote;
  std::ofstream(folder + "/games/fr/coinche.pl", std::ios::binary) << coinche;
  const double referenceBefore = ReferenceDealsPerSecond();
  bool sound = MeasureSpeed("belote", "goal 20000 with building", folder) &&
               MeasureTeamStrength("belote", belote, folder, duplicates) &&
               MeasureSpeed("coinche", "no goal", folder) && MeasureTeamStrength("coinche", coinche, folder, duplicates) &&
               MeasureTarotStrength(gameFolder, folder, duplicates / 2);
  // The reference before and after the games, their mean for the ratios.
  const double referenceAfter = ReferenceDealsPerSecond();
  const double reference = (referenceBefore + referenceAfter) / 2;
  std::printf("reference: %.0f deals/s of a trick game in plain C++ (%.0f before the games, %.0f after)\n", reference,
              referenceBefore, referenceAfter);
  for (const Speed& s : speeds)
    std::printf("%s per 1,000 reference deals: %.2f deals of play, %.2f with building\n", s.game.c_str(),
                1000 * s.playing / reference, 1000 * s.building / reference);
  std::system(("rm -rf '" + folder + "'").c_str());
  return sound ? 0 : 1;
}
