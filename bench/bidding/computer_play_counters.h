// What the computer seats do that a player would call a blunder, counted by their own program:
// a script's computer program wrapped in counters, and each game cut to one deal, for the
// benchmark of the computer's play and the tests of its rules of thumb.
#pragma once

#include <string>

#include "bench/script_text.h"

// Counters kept by the computer program around its own LOOP, renamed benchLoop: variable3 its
// first-round bidding chances and, in thousands, the takes among them; variable4 the blunders,
// each kind counted per team in five bits (BeloteBlunders reads them), written at each card
// asked for (coinche's bidding hands its suit over in variable4). Belote's (and coinche's)
// kinds, each of a plain card and only when a cheaper card was legal: 0 an ace thrown on the
// partner's trick when void in the suit led, 1 a ten under the partner's ace of its suit (the
// seat holds another card of it), 2 an ace or ten given to a trick the opponents win: it does not
// take the lead when it is played, and the trick's winner, known at its fourth card, is an
// opponent. An ace or ten that takes the lead and is beaten later was played to win, not given.
// The legal cards are found again from the trick as it stands (benchTrick(h), then legalAt(h,k)
// of the game's trick rules), so that the counts hold whichever program played the seat, the
// search's card as well as the rules'.
const std::string BeloteCounters = Lines({
    "int benchBlunders=0;", "int benchGiven[4]={0,0,0,0};",
    "int benchWorth(int g, int v)", "{", "if (g==ruleAI.atout)", "return trumpPts[v];", "return plainPts[v];", "}",
    "int benchUnit(int kind, int seat)", "{", "int u;", "int k;", "u=1;",
    "for (k=0;k<kind+3*getPlayerTeam(seat);k++) u=u*32;", "return u;", "}",
    "void benchTrickEnd(int winner)", "{", "int s;", "for (s=0;s<4;s++)", "{",
    "if (benchGiven[s]==1)", "{",
    "if (winner>=0)", "{", "if (getPlayerTeam(s)!=getPlayerTeam(winner)) benchBlunders=benchBlunders+benchUnit(2,s);", "}", "}",
    "benchGiven[s]=0;", "}", "}",
    "void benchTrick(int h)", "{", "trump=ruleAI.atout;", "nIn=ruleAI.mainHasPlay;", "leadGroup=ruleAI.playGroup;",
    "bestSeat=ruleAI.bestPlayer;", "bestGroup=ruleAI.bestCardGroup;",
    "bestStr=rankOf(ruleAI.bestCardGroup,ruleAI.bestCardValue);", "scanHand(h);", "}",
    "void benchPlainCard(int h, int g, int v)", "{", "int k;", "int cheaper;",
    "cheaper=0;", "for (k=0;k<getNbCard(h);k++)", "{", "if (legal[k]==1)", "{",
    "if (benchWorth(getCardGroup(h,k),getCardValue(h,k))<plainPts[v]) cheaper=1;", "}", "}",
    "if (cheaper==0)", "return;",
    "if (plainPts[v]>=10)", "{", "if (beatsBest(g,v)==0) benchGiven[ruleAI.player]=1;", "}",
    "if (ruleAI.mainHasPlay==0)", "return;",
    "if (getPlayerTeam(ruleAI.bestPlayer)!=getPlayerTeam(ruleAI.player))", "return;",
    "if (v==8)", "{", "if (getNbCardGroup(h,ruleAI.playGroup)==0) benchBlunders=benchBlunders+benchUnit(0,ruleAI.player);", "}",
    "if (v==4)", "{", "if (g==ruleAI.playGroup)", "{", "if (ruleAI.bestCardGroup==g)", "{", "if (ruleAI.bestCardValue==8)", "{",
    "if (getNbCardGroup(h,g)>1) benchBlunders=benchBlunders+benchUnit(1,ruleAI.player);", "}", "}", "}", "}", "}",
    "void benchCount()", "{", "int h;", "int p;", "int g;", "int v;", "int k;", "int winner;",
    "h=ruleAI.player+1;", "p=ruleAI.result;", "if (p<0)", "return;", "if (p>=getNbCard(h))", "return;",
    "g=getCardGroup(h,p);", "v=getCardValue(h,p);",
    "benchTrick(h);", "for (k=0;k<getNbCard(h);k++)", "{", "legal[k]=legalAt(h,k);", "}",
    "if (nIn==0) benchTrickEnd(-1);",
    "if (g!=trump) benchPlainCard(h,g,v);",
    "if (nIn==3)", "{", "winner=ruleAI.bestPlayer;", "if (beatsBest(g,v)==1) winner=ruleAI.player;",
    "benchTrickEnd(winner);", "}", "}",
    "void LOOP()", "{", "benchLoop();",
    "if (ruleAI.mode==2)", "{", "ruleAI.variable3=ruleAI.variable3+1;", "if (ruleAI.variable5==1) ruleAI.variable3=ruleAI.variable3+1000;", "}",
    "if (ruleAI.mode==1)", "{", "benchCount();", "ruleAI.variable4=benchBlunders;", "}", "}"});

// The blunders of one kind (0 to 2) that a belote or coinche team made in a deal.
inline int BeloteBlunders(int variable4, int team, int kind) { return variable4 >> (5 * (3 * team + kind)) & 31; }

// Tarot's: variable3 the seat holding the Petit at the deal plus one (0 when in the chien), ten
// times the seats that show a handful (a bit a seat) and a thousand times the slam (1 announced,
// 2 more when the taker's side took every trick), variable4 the kings a defender leads into a
// suit the taker has shown void in while he may still trump, another card in hand. The handfuls
// and the slam are counted by the table (TarotTableCounters), whatever program answered.
const std::string TarotCounters = Lines({
    "void benchCount()", "{", "int h;", "int p;", "int g;", "int k;", "int other;", "h=ruleAI.player+1;", "p=ruleAI.result;", "other=0;",
    "if (p<0)", "return;", "if (ruleAI.playGroup!=0)", "return;", "if (ruleAI.player==ruleAI.mainPlayer)", "return;",
    "g=getCardGroup(h,p);", "if (g>4)", "return;", "if (getCardValue(h,p)!=14)", "return;",
    "if (hasPlayerCoupe(ruleAI.mainPlayer,5)==1)", "return;",
    "if (hasPlayerCoupe(ruleAI.mainPlayer,g)==0)", "return;",
    "for (k=0;k<getNbCard(h);k++)", "{", "if (getCardValue(h,k)!=14) other=1;", "if (getCardGroup(h,k)>4) other=1;",
    "if (hasPlayerCoupe(ruleAI.mainPlayer,getCardGroup(h,k))==0) other=1;", "}",
    "if (other==1) ruleAI.variable4=ruleAI.variable4+1;", "}",
    "void LOOP()", "{", "benchLoop();",
    "if (ruleAI.mode==2)", "{", "if (findCard(ruleAI.player+1,5,1)==1) ruleAI.variable3=ruleAI.player+1;", "}",
    "if (ruleAI.mode==1)", "{", "if (ruleAI.variable1==1) benchCount();", "}", "}"});

// The table's side of tarot's counters in variable3, which the computer programs hand on as
// they find it: each handful as it is shown, the slam as it is settled and as it is made.
inline bool TarotTableCounters(std::string& script) {
  return Replace(script, "int handfulShown=0;\r\n", "int handfulShown=0;\r\nint benchSeatBit[6]={1,2,4,8,16,32};\r\n") &&
         Replace(script, "handfulShown=1;\r\n",
                 "handfulShown=1;\r\nruleAction.variable3=ruleAction.variable3+10*benchSeatBit[s];\r\n") &&
         Replace(script, "slam=announced;\r\n",
                 "slam=announced;\r\nif (slam==1) ruleAction.variable3=ruleAction.variable3+1000;\r\n") &&
         Replace(script, "total=total+slamBonus();\r\n",
                 "total=total+slamBonus();\r\nif (tricksOf[0]==nTricks) ruleAction.variable3=ruleAction.variable3+2000;\r\n");
}
// A deal's tarot counters from variable3: the seats that showed a handful (a bit a seat), whether
// the slam was announced and whether it was made.
struct TarotDealCounts {
  int handfulSeats = 0;
  bool slamAnnounced = false, slamMade = false;
};
inline TarotDealCounts TarotCounts(int variable3) {
  return {variable3 % 1000 / 10, variable3 / 1000 % 2 == 1, variable3 / 2000 % 2 == 1};
}

// One deal a game (the game ends after its first score or its throw-in), the computer program's
// LOOP wrapped in the counters.
inline bool OneCountedDeal(std::string& script, const std::string& game) {
  const bool belote = game == "belote" || game == "coinche";  // coinche plays and scores belote's tricks
  const size_t ai = script.find("programAI\r\n");
  const size_t loop = ai == std::string::npos ? ai : script.find("void LOOP()\r\n", ai);
  const size_t end = script.rfind('}');
  if (loop == std::string::npos || end == std::string::npos || end < loop) return false;
  script.insert(end, belote ? BeloteCounters : TarotCounters);
  script.replace(loop, std::string("void LOOP()").size(), "void benchLoop()");
  if (belote) {
    return Replace(script, "dealer=nextSeat(dealer);\r\nruleAction.endGame=1;\r\nreturn;",
                   "dealer=nextSeat(dealer);\r\nruleAction.endGame=2;\r\nreturn;") &&
           Replace(script, "ruleAction.endGame=1;\r\nif (gameWinner()<2)", "ruleAction.endGame=2;\r\nif (gameWinner()<2)");
  }
  return Replace(script, "dealer=(dealer+1)%nSeats;\r\nruleAction.endGame=1;\r\nreturn;",
                 "dealer=(dealer+1)%nSeats;\r\nruleAction.endGame=2;\r\nreturn;") &&
         Replace(script, "if (getTurn()>=getMaxScore())", "if (getTurn()>=1)") && TarotTableCounters(script);
}

struct Tally {
  int deals = 0, thrownIn = 0, taken = 0, made = 0, firstRound = 0, chances = 0, chancesTaken = 0;
  int byContract[5] = {}, madeByContract[5] = {};
  long takerPoints = 0;
  int blunders[3] = {};
  int petitCaught = 0;
  int handfuls = 0, handfulsLost = 0;
};
