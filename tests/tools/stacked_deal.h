// Stacked deals of the shipped scripts: a seeded game dealt with chosen hands. The seed's own deal
// is watched to the first bid, then the named cards are moved in the deck to the places that deal
// them to the first bidder and the seats after him, each exchanged for a card of that place that
// is not named, so that only those hands are chosen and the rest of the deal is the seed's.
#pragma once

#include <sys/stat.h>

#include <algorithm>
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

namespace stacked_deal {

// Where each card lies, by its id.
inline std::map<int, int> PlacesOf(const Game& game) {
  std::map<int, int> placeOf;
  for (int c = 0; c < game.GetNbContainers(); c++)
    for (int i = 0; i < game.GetContainer(c)->GetSize(); i++) placeOf[game.GetContainer(c)->GetCard(i)->GetId()] = c;
  return placeOf;
}

// Plays the game's computer decisions until `ready` holds at one of them (true) or 2000 calls
// have gone (false); `ready` sees the game as that decision is asked.
inline bool PlayUntil(Game& game, const std::function<bool()>& ready) {
  bool reached = false;
  game.computerDecisionWatch = [&](int, bool done) { reached = reached || (!done && ready()); };
  RuleAction& R = *game.GetRuleAction();
  for (int calls = 0; calls < 2000 && !reached && R.endGame != 2; calls++) {
    R.type = 2;
    game.Go(nullptr, -1);
  }
  game.computerDecisionWatch = nullptr;
  return reached;
}

// Exchanges in the deck each named card of cards[k] that `placeOf` does not put at targets[k]
// with the first, in the order of the game's cards, that it puts there, unnamed and allowed by
// `may`; records the exchanges in `swaps`.
inline void Exchange(const Game& game, const std::vector<std::vector<std::string>>& cards, const std::vector<int>& targets,
                     std::map<int, int>& placeOf, const std::function<bool(int)>& may,
                     std::vector<std::pair<int, int>>& swaps) {
  std::vector<const Card*> all;
  for (int c = 0; c < game.GetNbContainers(); c++)
    for (int i = 0; i < game.GetContainer(c)->GetSize(); i++) all.push_back(game.GetContainer(c)->GetCard(i));
  std::vector<std::string> placed;  // the cards placed so far and those being placed
  for (size_t k = 0; k < cards.size(); k++) {
    placed.insert(placed.end(), cards[k].begin(), cards[k].end());
    for (const std::string& name : cards[k]) {
      int id = -1;
      for (const Card* card : all)
        if (NameOf(card) == name) id = card->GetId();
      if (id == -1 || placeOf[id] == targets[k] || !may(id)) continue;
      for (const Card* other : all) {
        const int otherId = other->GetId();
        if (placeOf[otherId] != targets[k] || Named(placed, other) || !may(otherId)) continue;
        swaps.push_back({id, otherId});
        std::swap(placeOf[id], placeOf[otherId]);
        break;
      }
    }
  }
}

}  // namespace stacked_deal

// The game newGame makes (the same seeded game each call), dealt with the named cards of
// hands[k] in the hand of the seat k places after its first bidder (*seat), and those of
// `others` in container othersContainer (-1: the one after the hands, tarot's chien); its
// searches draw `searchedDeals` deals, so that the seed replays them. Where the first bid comes
// before the whole hands are dealt (belote's five cards and turned card), the cards dealt after
// it are placed in a second pass: the stacked deal is played to the first decision once the deck
// is empty, and cards the deck still held at the first bid change places so that the named ones
// go where they belong, which nobody could see before. The game comes back with the hands dealt
// as for the first bid (after the game's length at belote and coinche). Null when the script
// does not compile or no bid comes.
inline std::unique_ptr<Game> StackedDeal(const std::function<std::unique_ptr<Game>()>& newGame,
                                         const std::vector<std::vector<std::string>>& hands, int* seat,
                                         const std::vector<std::string>& others, int searchedDeals,
                                         int othersContainer = -1) {
  using namespace stacked_deal;
  const auto handsDealt = [](const Game& g) { return g.GetContainer(1)->GetSize() > 0; };
  std::unique_ptr<Game> probe = newGame();
  if (!probe->IsReady()) return nullptr;
  probe->StartDeal();
  // (Belote and coinche ask the game's length first, with every card in the deck.)
  std::map<int, int> atFirstBid;
  if (!PlayUntil(*probe, [&] {
        *seat = probe->GetRuleAction()->player;
        atFirstBid = PlacesOf(*probe);
        return handsDealt(*probe);
      }))
    return nullptr;
  const int seats = probe->GetNbPlayers();
  std::vector<std::vector<std::string>> cards = hands;
  std::vector<int> targets;
  for (size_t k = 0; k < hands.size(); k++) targets.push_back((*seat + static_cast<int>(k)) % seats + 1);
  cards.push_back(others);
  targets.push_back(othersContainer >= 0 ? othersContainer : seats + 1);
  // At the first bid each place takes as many named cards as it holds then, the first named; the
  // others of its hand go to the deck, to be dealt later.
  std::vector<std::vector<std::string>> first = cards;
  std::vector<int> firstTargets = targets;
  std::vector<std::string> later;
  for (size_t k = 0; k < first.size(); k++) {
    const size_t room = static_cast<size_t>(
        std::count_if(atFirstBid.begin(), atFirstBid.end(), [&](auto& p) { return p.second == targets[k]; }));
    if (first[k].size() <= room) continue;
    later.insert(later.end(), first[k].begin() + static_cast<long>(room), first[k].end());
    first[k].resize(room);
  }
  first.push_back(later);
  firstTargets.push_back(0);
  std::vector<std::pair<int, int>> swaps;
  std::map<int, int> placeOf = atFirstBid;
  const std::unique_ptr<Game> undealt = newGame();  // every card in the deck, in its order
  Exchange(*undealt, first, firstTargets, placeOf, [](int) { return true; }, swaps);
  const auto stacked = [&] {
    std::unique_ptr<Game> game = newGame();
    for (const auto& [a, b] : swaps) SwapInDeck(*game, a, b);
    game->SetSearchSampleLimit(searchedDeals);
    game->StartDeal();
    return game;
  };
  const bool dealtLater = std::any_of(placeOf.begin(), placeOf.end(), [](auto& p) { return p.second == 0; });
  if (dealtLater) {
    std::unique_ptr<Game> played = stacked();
    std::map<int, int> whenDealt;
    if (PlayUntil(*played, [&] {
          whenDealt = PlacesOf(*played);
          return played->GetContainer(0)->GetSize() == 0;
        }))
      Exchange(*undealt, cards, targets, whenDealt, [&](int id) { return placeOf[id] == 0; }, swaps);
  }
  std::unique_ptr<Game> game = stacked();
  for (int calls = 0; calls < 100 && !handsDealt(*game); calls++) {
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
