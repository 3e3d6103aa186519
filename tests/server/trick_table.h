// A trick game written as a rules script, for the tests of the computer's knowledge and search:
// 32 cards in four suits, eight to each hand face down; a card must follow the suit led when the
// hand holds one; the highest card of the suit led takes the trick, which goes face down to
// container 6 and scores 1 for the winner's team, and the winner leads next.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "common/message.h"
#include "common/protocol.h"
#include "server/game.h"
#include "tests/server/script_table.h"

inline std::string TrickInit() { return StandardInit(32) + "AddContainer(3,-1,0,0,0,0,0,0,0);\r\n"; }
constexpr const char* kTrickGlobals = "int led;\r\nint g;\r\nint v;\r\nint best;\r\nint bestSeat;\r\n";
constexpr const char* kTrickOpen =
    "mix(0);\r\n"
    "deal(0,8,1,4,1,0,1);\r\n"
    "ruleAction.action=1;\r\n"
    "ruleAction.player=0;\r\n";
constexpr const char* kTrickLoop =
    "if (ruleAction.container==ruleAction.player+1)\r\n{\r\n"
    "if (ruleAction.card!=-1)\r\n{\r\n"
    "g=getCardGroup(ruleAction.container,ruleAction.card);\r\n"
    "v=getCardValue(ruleAction.container,ruleAction.card);\r\n"
    "if (getNbCard(5)==0)\r\n{\r\nled=g;\r\nbest=-1;\r\n}\r\n"
    "if (g==led)\r\n{\r\nruleAction.accept=1;\r\n}\r\n"
    "if (getNbCardGroup(ruleAction.container,led)==0)\r\n{\r\nruleAction.accept=1;\r\n}\r\n"
    "if (ruleAction.accept==1)\r\n{\r\n"
    "if (g==led)\r\n{\r\nif (v>best)\r\n{\r\nbest=v;\r\nbestSeat=ruleAction.player;\r\n}\r\n}\r\n"
    "moveCard(ruleAction.container,ruleAction.card,ruleAction.card,5,0,1);\r\n"
    "ruleAction.count=0;\r\n"
    "ruleAction.variable1=led;\r\n"
    "if (getNbCard(5)==4)\r\n{\r\n"
    "moveCard(5,0,3,6,0,0);\r\n"
    "addTeamScore(getPlayerTeam(bestSeat),1);\r\n"
    "ruleAction.player=bestSeat+3;\r\n"
    "if (ruleAction.player>3)\r\n{\r\nruleAction.player=ruleAction.player-4;\r\n}\r\n"
    "}\r\n"
    "if (getNbCard(6)==32)\r\n{\r\nruleAction.endGame=1;\r\n}\r\n"
    "}\r\n}\r\n}\r\n";
// The deal as kTrickOpen makes it, then seat 1 turns its greatest card face up before every seat
// and takes it back face down.
inline std::string ShowingOpen() {
  return std::string(kTrickOpen) + "moveCard(2,0,0,5,0,1);\r\nmoveCard(5,0,0,2,0,0);\r\n";
}
// The computer's rule, in r: the last card of the suit led in its hand c, or its first card.
constexpr const char* kTrickRule =
    "c=ruleAI.player+1;\r\n"
    "r=0;\r\n"
    "if (getNbCard(5)>0)\r\n{\r\n"
    "for (k=0;k<getNbCard(c);k++)\r\n{\r\n"
    "if (getCardGroup(c,k)==ruleAI.variable1)\r\n{\r\nr=k;\r\n}\r\n"
    "}\r\n}\r\n";
constexpr const char* kTrickPlay = "ruleAI.result=r;\r\nruleAI.container=c;\r\nruleAI.clic=2;\r\n";
// The computer plays by its rule.
inline std::string TrickAI() { return std::string("int k;\r\nint r;\r\nint c;\r\n") + kTrickRule + kTrickPlay; }
// The computer plays the search's card, and by its rule when the search gives none (in its copies).
inline std::string SearchingAI() {
  return std::string("int k;\r\nint r;\r\nint c;\r\nint s;\r\n") + kTrickRule +
         "s=searchCard(4,5000,7);\r\nif (s!=-1)\r\n{\r\nr=s;\r\n}\r\n" + kTrickPlay;
}

// The card ids of a container, and the suits in it.
inline std::multiset<int> Ids(const Game& game, int container) {
  std::multiset<int> ids;
  const Container* c = game.GetContainer(container);
  for (int i = 0; i < c->GetSize(); i++) ids.insert(c->GetCard(i)->GetId());
  return ids;
}

inline std::set<int> Groups(const Game& game, int container) {
  std::set<int> groups;
  const Container* c = game.GetContainer(container);
  for (int i = 0; i < c->GetSize(); i++) groups.insert(c->GetCard(i)->GetGroup());
  return groups;
}

// The trick game with a human at seat 0 who plays by the computers' rule, its acknowledgements
// taken as given; it notes each seat that did not follow the suit led.
class TrickTable {
 public:
  // Before the deal starts, `arrange` may change the deck (container 0); `open` deals.
  explicit TrickTable(uint32_t seed, const std::string& ai = TrickAI(), void (*arrange)(Game&) = nullptr,
                      const std::string& open = kTrickOpen)
      : table(TrickInit(), open, kTrickLoop, 1, kTrickGlobals, ai) {
    game().random.Seed(seed);
    if (arrange) arrange(game());
    game().StartDeal();
  }
  Game& game() { return *table.game; }

  // One card played by the seat to play; false once the deal has ended or the card was refused.
  bool PlayOne() {
    RuleAction& R = *game().GetRuleAction();
    const int seat = R.player;
    if (R.endGame != 0 || game().GetContainer(seat + 1)->GetSize() == 0) return false;
    const std::multiset<int> before = Ids(game(), seat + 1);
    const bool leads = game().GetContainer(5)->GetSize() == 0;
    const int led = R.variable1;
    game().GetPlayer(0)->SetOwedMoveEnds(0);
    if (seat == 0) {
      const Container* hand = game().GetContainer(1);
      int pick = 0;
      for (int k = 0; !leads && k < hand->GetSize(); k++)
        if (hand->GetCard(k)->GetGroup() == led) pick = k;
      Message m;
      m.SetType(ACTION);
      m.AddInt(2);
      m.AddInt(1);
      m.AddInt(hand->GetCard(pick)->GetId());
      R.type = 1;
      game().Go(&m, 0);
    } else {
      game().ResumeAfterMoveEnds(0);
    }
    table.Read(0);
    const std::multiset<int> after = Ids(game(), seat + 1);
    if (after.size() + 1 != before.size()) return false;
    int played = -1;
    for (int id : before)
      if (!after.count(id)) played = id;
    const int group = played / 8;  // the init gives card k the group k / 8
    if (!leads && group != led) voids.insert({seat, led});
    return true;
  }

  ScriptTable table;
  std::set<std::pair<int, int>> voids;  // (seat, suit) seen not followed
};
