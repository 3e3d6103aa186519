// The table as a client sees it: containers holding card ids, in the server's order.
// The headless player keeps it up to date from INIT_CONTAINER, INIT_CARD and MOVE_CARD;
// the game rules read it.
#pragma once

#include <string>
#include <vector>

struct TableCard {
  std::string name;  // face name without ".png": "10h", "jd", "t21", "excuse"
  int group = 0;
  int value = 0;
  int visible = 0;
  int container = -1;  // where the card lies now
};

struct Table {
  std::vector<std::vector<int>> containers;  // card ids, position 0 first
  std::vector<TableCard> cards;              // by card id
  int ownContainer = -1;                     // the container of the seat this client plays
  int seats = 0;                             // number of seats, once START_REPLY told it

  bool HasCard(int id) const { return id >= 0 && id < static_cast<int>(cards.size()); }
  int Size(int container) const {
    return container >= 0 && container < static_cast<int>(containers.size())
               ? static_cast<int>(containers[container].size())
               : 0;
  }
};
