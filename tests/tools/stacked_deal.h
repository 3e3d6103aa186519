// Stacked deals of the shipped scripts: a seeded game dealt with chosen hands. The seed's own deal
// is watched once to the first bid, then the named cards are moved in the deck to the places that
// deal them to the first bidder and the seats after him, each exchanged for a card of that place
// that is not named, so that only those hands are chosen and the rest of the deal is the seed's.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bidding/computer_play_counters.h"
#include "bench/script_text.h"
#include "server/container.h"
#include "server/game.h"
#include "server/random.h"
#include "tests/server/table_state.h"
#include "tests/sys/temp_folder.h"
#include "tests/tools/tarot_deck.h"

// The shipped French scripts of the named games (from GAME_FOLDER) cut to one deal with the
// table's counters (OneCountedDeal), each then changed by `edit` when given, in a folder of
// their own.
class OneDealScripts {
 public:
  OneDealScripts(const std::vector<const char*>& games, const std::function<void(std::string&)>& edit = nullptr) {
    mkdir((folder.Path() + "/games").c_str(), 0755);
    mkdir((folder.Path() + "/games/fr").c_str(), 0755);
    for (const char* game : games) {
      std::string script = ReadText(std::string(GAME_FOLDER) + "/games/fr/" + game + ".pl");
      ready = OneCountedDeal(script, game) && ready;
      if (edit) edit(script);
      std::ofstream(folder.Path() + "/games/fr/" + game + ".pl", std::ios::binary) << script;
    }
  }
  // The seeded game of the script, initialised when it compiles.
  std::unique_ptr<Game> NewGame(const char* script, uint32_t seed) const {
    RandomSeed(seed);
    auto game = std::make_unique<Game>(script, "fr", folder.Path());
    if (game->IsReady()) game->Init();
    return game;
  }
  TempFolder folder;
  bool ready = true;
};

// The game newGame makes (the same seeded game each call), dealt with the named cards of
// hands[k] in the hand of the seat k places after its first bidder (*seat), and those of
// `others` in the container after the hands (tarot's chien); its searches draw `searchedDeals`
// deals, so that the seed replays them. The game comes back with the hands dealt (after the
// game's length at belote and coinche). Null when the script does not compile.
inline std::unique_ptr<Game> StackedDeal(const std::function<std::unique_ptr<Game>()>& newGame,
                                         const std::vector<std::vector<std::string>>& hands, int* seat,
                                         const std::vector<std::string>& others, int searchedDeals) {
  constexpr int kDeck = 0;
  std::unique_ptr<Game> probe = newGame();
  if (!probe->IsReady()) return nullptr;
  // Where each card of the deck goes in this deal, seen as the first bid is asked, the cards dealt.
  // (Belote and coinche ask the game's length first, with every card in the deck.)
  std::map<int, int> placeOf;
  RuleAction& R = *probe->GetRuleAction();
  probe->computerDecisionWatch = [&](int, bool done) {
    if (done || !placeOf.empty() || probe->GetContainer(1)->GetSize() == 0) return;
    *seat = R.player;
    for (int c = 0; c < probe->GetNbContainers(); c++)
      for (int i = 0; i < probe->GetContainer(c)->GetSize(); i++) placeOf[probe->GetContainer(c)->GetCard(i)->GetId()] = c;
  };
  probe->StartDeal();
  for (int calls = 0; calls < 100 && placeOf.empty(); calls++) {
    R.type = 2;
    probe->Go(nullptr, -1);
  }
  if (placeOf.empty()) return nullptr;
  std::vector<std::string> placed;  // the cards of the hands placed so far and of the one being placed
  std::unique_ptr<Game> game = newGame();
  const Container& deck = *game->GetContainer(kDeck);
  const int seats = game->GetNbPlayers();
  for (size_t k = 0; k <= hands.size(); k++) {
    const int target = k < hands.size() ? (*seat + static_cast<int>(k)) % seats + 1 : seats + 1;
    const std::vector<std::string>& cards = k < hands.size() ? hands[k] : others;
    placed.insert(placed.end(), cards.begin(), cards.end());
    for (const std::string& name : cards) {
      int id = -1;
      for (int i = 0; i < deck.GetSize(); i++)
        if (NameOf(deck.GetCard(i)) == name) id = deck.GetCard(i)->GetId();
      if (id == -1 || placeOf[id] == target) continue;
      for (int i = 0; i < deck.GetSize(); i++) {
        const Card* other = deck.GetCard(i);
        if (placeOf[other->GetId()] != target || Named(placed, other)) continue;
        const int otherId = other->GetId();
        SwapInDeck(*game, id, otherId);
        std::swap(placeOf[id], placeOf[otherId]);
        break;
      }
    }
  }
  game->SetSearchSampleLimit(searchedDeals);
  game->StartDeal();
  for (int calls = 0; calls < 100 && game->GetContainer(1)->GetSize() == 0; calls++) {
    game->GetRuleAction()->type = 2;
    game->Go(nullptr, -1);
  }
  return game;
}

// True when the seat's hand holds every named card.
inline bool Holds(const Game& game, int seat, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    bool held = false;
    const Container* hand = game.GetContainer(seat + 1);
    for (int i = 0; i < hand->GetSize(); i++) held |= NameOf(hand->GetCard(i)) == name;
    if (!held) return false;
  }
  return true;
}
