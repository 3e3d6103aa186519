// A table for the rules of belote and its variants: the given number of containers, the 32 cards
// in the deck (container 0), and the game's rules reading every move.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "tools/rules/game_rules.h"

struct BeloteDeckTable {
  Table table;
  std::unique_ptr<GameRules> rules;
  std::map<std::string, int> ids;
  std::string transcript;

  BeloteDeckTable(const std::string& script, int containers) : rules(MakeGameRules(script)) {
    table.containers.resize(containers);
    const char* ranks[] = {"7", "8", "9", "10", "j", "q", "k", "a"};
    for (const char* suit : {"s", "h", "d", "c"})
      for (const char* rank : ranks) {
        std::string name = std::string(rank) + suit;
        ids[name] = static_cast<int>(table.cards.size());
        table.cards.push_back({name, 0, 0, 0, 0});
        table.containers[0].push_back(ids[name]);
      }
    rules->OnTable(table);
  }
  // Moves a card as the server would, after asking the rules.
  std::string Move(int id, int to, int seatToPlay = -1) {
    std::string wrong = rules->OnMove(table, id, to, seatToPlay, transcript);
    auto& src = table.containers[table.cards[id].container];
    src.erase(std::find(src.begin(), src.end(), id));
    table.containers[to].push_back(id);
    table.cards[id].container = to;
    return wrong;
  }
  std::string Move(const std::string& name, int to, int seatToPlay = -1) { return Move(ids.at(name), to, seatToPlay); }
};
