// The computer's bidding and its rules of thumb, today's computer programs against the reference
// ones kept beside this benchmark (the programs as they were before the bidding was reworked),
// over the same seeded deals in the same run, every seat a computer: per game the thrown-in
// deals, the contracts taken and made, the taker's points per deal and the blunders a player sees.
//   bench_bidding [game folder] [deals]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "server/card.h"
#include "bench/script_text.h"
#include "server/game.h"
#include "server/random.h"
#include "server/rules.h"

namespace {

std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The script with its computer program replaced by the reference one (the program block is the
// script's last).
bool WithReferenceAI(std::string& script, const std::string& referencePath) {
  const std::string reference = ReadText(referencePath);
  const size_t at = script.find("programAI\r\n");
  if (reference.empty() || at == std::string::npos) return false;
  script = script.substr(0, at) + CrLf(reference);
  return true;
}

// Lines of script text, each ended by CR LF.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// Counters kept by the computer program around its own LOOP, renamed benchLoop: variable3 its
// first-round bidding chances and, in thousands, the takes among them; variable4 the blunders.
// Belote's: 1 a plain ace thrown on the partner's trick when void in the suit led though a
// cheaper card was legal, 100 a ten under the partner's ace of its suit while holding another
// card of it, 10000 an ace or ten that ends in the opponents' pile though a cheaper card was
// legal (found when the trick is gathered; the last trick's is not seen).
const std::string BeloteCounters = Lines({
    "int benchRiskGroup[4]={0,0,0,0};", "int benchRiskValue[4]={0,0,0,0};",
    "int benchWorth(int g, int v)", "{", "if (g==ruleAI.atout)", "return trumpPts[v];", "return plainPts[v];", "}",
    "void benchRiskCheck()", "{", "int s;", "for (s=0;s<4;s++)", "{", "if (benchRiskGroup[s]>0)", "{",
    "if (findCard(7-getPlayerTeam(s),benchRiskGroup[s],benchRiskValue[s])>0) ruleAI.variable4=ruleAI.variable4+10000;",
    "if (findCard(5,benchRiskGroup[s],benchRiskValue[s])==0) benchRiskGroup[s]=0;", "}", "}", "}",
    "void benchCount()", "{", "int h;", "int p;", "int n;", "int g;", "int v;", "int k;", "int cheaper;", "int friendly;",
    "h=ruleAI.player+1;", "p=ruleAI.result;", "n=getNbCard(h);", "if (p<0)", "return;", "if (p>=n)", "return;",
    "g=getCardGroup(h,p);", "v=getCardValue(h,p);", "if (g==ruleAI.atout)", "return;",
    "cheaper=0;", "for (k=0;k<n;k++)", "{", "if (legal[k]==1)", "{",
    "if (benchWorth(getCardGroup(h,k),getCardValue(h,k))<plainPts[v]) cheaper=1;", "}", "}",
    "if (plainPts[v]>=10)", "{", "if (cheaper==1)", "{", "benchRiskGroup[ruleAI.player]=g;", "benchRiskValue[ruleAI.player]=v;", "}", "}",
    "if (ruleAI.mainHasPlay==0)", "return;",
    "friendly=0;", "if (getPlayerTeam(ruleAI.bestPlayer)==getPlayerTeam(ruleAI.player)) friendly=1;",
    "if (friendly==0)", "return;",
    "if (v==8)", "{", "if (getNbCardGroup(h,ruleAI.playGroup)==0)", "{", "if (cheaper==1) ruleAI.variable4=ruleAI.variable4+1;", "}", "}",
    "if (v==4)", "{", "if (g==ruleAI.playGroup)", "{", "if (ruleAI.bestCardGroup==g)", "{", "if (ruleAI.bestCardValue==8)", "{",
    "if (getNbCardGroup(h,g)>1) ruleAI.variable4=ruleAI.variable4+100;", "}", "}", "}", "}", "}",
    "void LOOP()", "{", "benchRiskCheck();", "benchLoop();",
    "if (ruleAI.mode==2)", "{", "ruleAI.variable3=ruleAI.variable3+1;", "if (ruleAI.variable5==1) ruleAI.variable3=ruleAI.variable3+1000;", "}",
    "if (ruleAI.mode==1) benchCount();", "}"});

// Tarot's: variable3 the seat holding the Petit at the deal plus one (0 when in the chien) and
// ten times the seats that show a handful (a bit a seat; a computer program that does not set
// variable2 to 1 at its first card shows it), variable4 the kings a defender leads into a suit
// the taker has shown void in while he may still trump, another card in hand.
const std::string TarotCounters = Lines({
    "void benchCount()", "{", "int h;", "int p;", "int g;", "int k;", "int other;", "h=ruleAI.player+1;", "p=ruleAI.result;", "other=0;",
    "if (p<0)", "return;", "if (ruleAI.playGroup!=0)", "return;", "if (ruleAI.player==ruleAI.mainPlayer)", "return;",
    "g=getCardGroup(h,p);", "if (g>4)", "return;", "if (getCardValue(h,p)!=14)", "return;",
    "if (hasPlayerCoupe(ruleAI.mainPlayer,5)==1)", "return;",
    "if (hasPlayerCoupe(ruleAI.mainPlayer,g)==0)", "return;",
    "for (k=0;k<getNbCard(h);k++)", "{", "if (getCardValue(h,k)!=14) other=1;", "if (getCardGroup(h,k)>4) other=1;",
    "if (hasPlayerCoupe(ruleAI.mainPlayer,getCardGroup(h,k))==0) other=1;", "}",
    "if (other==1) ruleAI.variable4=ruleAI.variable4+1;", "}",
    "void benchHandful()", "{", "int h;", "int b;", "int k;", "h=ruleAI.player+1;", "if (getNbCard(h)!=18)", "return;",
    "if (ruleAI.variable2==1)", "return;", "if (getNbCardGroup(h,5)+getNbCardGroup(h,6)<10)", "return;",
    "b=10;", "for (k=0;k<ruleAI.player;k++) b=2*b;", "ruleAI.variable3=ruleAI.variable3+b;", "}",
    "void LOOP()", "{", "benchLoop();",
    "if (ruleAI.mode==2)", "{", "if (findCard(ruleAI.player+1,5,1)==1) ruleAI.variable3=ruleAI.player+1;", "}",
    "if (ruleAI.mode==1)", "{", "if (ruleAI.variable1==1) benchCount();", "if (ruleAI.variable1==1) benchHandful();", "}", "}"});

// One deal a game (the game ends after its first score or its throw-in), the computer program's
// LOOP wrapped in the counters.
bool BenchVariant(std::string& script, const std::string& game) {
  const bool belote = game == "belote";
  const size_t ai = script.find("programAI\r\n");
  const size_t loop = ai == std::string::npos ? ai : script.find("void LOOP()\r\n", ai);
  const size_t end = script.rfind('}');
  if (loop == std::string::npos || end == std::string::npos || end < loop) return false;
  script.insert(end, belote ? BeloteCounters : TarotCounters);
  script.replace(loop, std::string("void LOOP()").size(), "void benchLoop()");
  if (belote) {
    return Replace(script, "dealer=nextSeat(dealer);\r\nruleAction.endGame=1;\r\nreturn;",
                   "dealer=nextSeat(dealer);\r\nruleAction.endGame=2;\r\nreturn;") &&
           Replace(script, "ruleAction.endGame=1;\r\nif (getTeamScore(0)>=getMaxScore())",
                   "ruleAction.endGame=2;\r\nif (getTeamScore(0)>=getMaxScore())");
  }
  return Replace(script, "dealer=(dealer+1)%4;\r\nruleAction.endGame=1;\r\nreturn;",
                 "dealer=(dealer+1)%4;\r\nruleAction.endGame=2;\r\nreturn;") &&
         Replace(script, "if (getTurn()>=getMaxScore())", "if (getTurn()>=1)");
}

struct Tally {
  int deals = 0, thrownIn = 0, taken = 0, made = 0, firstRound = 0, chances = 0, chancesTaken = 0;
  int byContract[5] = {}, madeByContract[5] = {};
  long takerPoints = 0;
  int blunders[3] = {};
  int petitCaught = 0;
  int handfuls = 0, handfulsLost = 0;
};

// Plays the deal of each seed in the script; false when a deal stalls.
bool PlayDeals(const std::string& folder, const char* name, bool belote, int deals, Tally& t) {
  for (int seed = 1; seed <= deals; ++seed) {
    RandomSeed(static_cast<uint32_t>(seed));
    Game g(name, "fr", folder);
    g.Init();
    g.StartDeal();
    RuleAction& R = *g.GetRuleAction();
    int turnedSuit = 0;
    if (belote) {
      const Card* turned = g.GetContainer(8) ? g.GetContainer(8)->GetCard(0) : nullptr;
      turnedSuit = turned ? turned->GetGroup() : 0;
    }
    for (int calls = 0; R.endGame != 2; ++calls) {
      if (calls == 1000) {
        std::fprintf(stderr, "%s: deal %d stalled\n", name, seed);
        return false;
      }
      R.type = 2;
      g.Go(nullptr, -1);
    }
    ++t.deals;
    const int blunders = R.variable4;
    if (belote) {
      t.chances += R.variable3 % 1000;
      t.chancesTaken += R.variable3 / 1000;
    }
    if (belote) {
      t.blunders[0] += blunders % 100;
      t.blunders[1] += blunders / 100 % 100;
      t.blunders[2] += blunders / 10000;
    } else {
      t.blunders[0] += blunders;
    }
    if (g.scoreRows.empty()) {
      ++t.thrownIn;
      continue;
    }
    const ScoreRow& row = g.scoreRows[0];
    ++t.taken;
    if (belote) {
      const int takerTeam = g.GetPlayerTeam(R.contrat);
      const int points = row.teamScores[static_cast<size_t>(takerTeam)];
      if (R.atout == turnedSuit) ++t.firstRound;
      if (points > row.teamScores[static_cast<size_t>(1 - takerTeam)]) ++t.made;
      t.takerPoints += points;
    } else {
      const int taker = R.mainPlayer;
      const int points = row.teamScores[static_cast<size_t>(taker)];
      if (R.contrat >= 1 && R.contrat <= 4) {
        ++t.byContract[R.contrat];
        if (points > 0) ++t.madeByContract[R.contrat];
      }
      if (points > 0) ++t.made;
      t.takerPoints += points;
      // The Petit caught: it ends in the pile of the side that did not hold it.
      const int petitOwner = R.variable3 % 10 - 1;
      for (int seat = 0; seat < 4; ++seat) {
        if (!(R.variable3 / 10 >> seat & 1)) continue;
        ++t.handfuls;
        if ((seat == taker) != (points > 0)) ++t.handfulsLost;
      }
      const int ownerSide = petitOwner < 0 || petitOwner == taker ? 8 : 9;
      for (int pile : {8, 9}) {
        const Container* c = g.GetContainer(pile);
        for (int k = 0; c && k < c->GetSize(); ++k)
          if (c->GetCard(k)->GetGroup() == 5 && c->GetCard(k)->GetValue() == 1 && pile != ownerSide) ++t.petitCaught;
      }
    }
  }
  return true;
}

double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 0; }

void Report(const char* game, const char* who, const Tally& t, bool belote) {
  std::printf("%s, %s: %d deals, %d thrown in (%.1f %%), %d taken", game, who, t.deals, t.thrownIn,
              Percent(t.thrownIn, t.deals), t.taken);
  if (belote) std::printf(" (%d in the first round, %d of its %d chances)", t.firstRound, t.chancesTaken, t.chances);
  std::printf(", %d made (%.1f %%), taker %+.1f points per deal taken\n", t.made, Percent(t.made, t.taken),
              t.taken ? static_cast<double>(t.takerPoints) / t.taken : 0.0);
  if (belote) {
    std::printf("  blunders: %d master aces thrown on the partner's trick, %d tens under the partner's ace,"
                " %d aces or tens given to the opponents\n",
                t.blunders[0], t.blunders[1], t.blunders[2]);
  } else {
    std::printf("  contracts made of taken: petite %d of %d, garde %d of %d, garde sans %d of %d, garde contre %d of"
                " %d; %d kings led into the taker's void, %d Petits caught, %d handfuls shown (%d by the side that"
                " lost)\n",
                t.madeByContract[1], t.byContract[1], t.madeByContract[2], t.byContract[2], t.madeByContract[3],
                t.byContract[3], t.madeByContract[4], t.byContract[4], t.blunders[0], t.petitCaught, t.handfuls,
                t.handfulsLost);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string gameFolder = argc > 1 ? argv[1] : GAME_FOLDER;
  const int deals = argc > 2 ? std::atoi(argv[2]) : 2000;
  char name[] = "/tmp/bench_bidding_XXXXXX";
  const std::string folder = mkdtemp(name) ? name : "";
  mkdir((folder + "/games").c_str(), 0755);
  mkdir((folder + "/games/fr").c_str(), 0755);
  bool ok = true;
  for (const char* game : {"belote", "tarot"}) {
    const bool belote = std::string(game) == "belote";
    std::string ours = ReadText(gameFolder + "/games/fr/" + game + ".pl");
    std::string reference = ours;
    if (!WithReferenceAI(reference, std::string(REFERENCE_FOLDER) + "/" + game + "_ai_reference.txt") ||
        !BenchVariant(ours, game) || !BenchVariant(reference, game)) {
      std::fprintf(stderr, "%s: the script or its reference has another shape\n", game);
      ok = false;
      continue;
    }
    std::ofstream(folder + "/games/fr/ours.pl", std::ios::binary) << ours;
    std::ofstream(folder + "/games/fr/reference.pl", std::ios::binary) << reference;
    Tally now, before;
    if (!PlayDeals(folder, "reference", belote, deals, before) || !PlayDeals(folder, "ours", belote, deals, now)) {
      ok = false;
      continue;
    }
    Report(game, "reference", before, belote);
    Report(game, "ours", now, belote);
  }
  std::system(("rm -rf '" + folder + "'").c_str());
  return ok ? 0 : 1;
}
