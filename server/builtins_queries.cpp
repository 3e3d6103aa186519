// Card queries, the players' card selection and the seats' cut lists of the rules scripts. The
// queries change nothing; an invalid container answers -1, so -1 always says it does not exist.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/message.h"
#include "server/builtins.h"
#include "server/game.h"
#include "common/protocol.h"
#include "server/script/program.h"

namespace {

Container* ContainerArg(const ValueCell* cells, int k) { return CurrentGame->GetContainer(cells[k].intValue); }

// The card at a position of a container, -1 meaning the last one; null when there is none.
Card* CardAtOrLast(const ValueCell* cells) {
  Container* container = ContainerArg(cells, 0);
  if (!container) return nullptr;
  const int position = cells[1].intValue;
  return container->GetCard(position == -1 ? container->GetSize() - 1 : position);
}

// The number of cards of the container for which match holds; -1 for an invalid container.
template <typename Match>
int CountCards(const ValueCell* cells, Match match) {
  Container* container = ContainerArg(cells, 0);
  if (!container) return -1;
  int n = 0;
  for (const Card* card : container->Cards()) n += match(*card);
  return n;
}

void SendFlipSelection(int seat, int containerIndex, const Card& card) {
  Message flip;
  flip.SetType(FLIP_SELECTION);
  flip.AddInt(seat);
  flip.AddInt(CurrentGame->ShownIndex(containerIndex));
  flip.AddInt(card.GetId());
  CurrentGame->SendToPlayer(seat, flip);
}

}  // namespace

int Builtin_getNbCard(ValueCell* cells) {
  Container* container = ContainerArg(cells, 0);
  return container ? container->GetSize() : -1;
}

int Builtin_getIdCard(ValueCell* cells) {
  Card* card = CardAtOrLast(cells);
  return card ? card->GetId() : -1;
}

int Builtin_getCardGroup(ValueCell* cells) {
  Card* card = CardAtOrLast(cells);
  return card ? card->GetGroup() : -1;
}

int Builtin_getCardValue(ValueCell* cells) {
  Card* card = CardAtOrLast(cells);
  return card ? card->GetValue() : -1;
}

int Builtin_getNbCardGroup(ValueCell* cells) {
  const int group = cells[1].intValue;
  return CountCards(cells, [group](const Card& c) { return c.GetGroup() == group; });
}

int Builtin_getNbCardValue(ValueCell* cells) {
  const int value = cells[1].intValue;
  return CountCards(cells, [value](const Card& c) { return c.GetValue() == value; });
}

// A count, not a position: 2 for a card present twice.
int Builtin_findCard(ValueCell* cells) {
  const int group = cells[1].intValue, value = cells[2].intValue;
  const uint64_t wanted = Card::GroupAndValue(group, value);
  return CountCards(cells, [wanted](const Card& c) { return c.GetGroupAndValue() == wanted; });
}

// The first value of the highest run of nbcard consecutive values of one group whose first value
// lies in start..end-nbcard+1; -1 when there is none. Only values present can start a run, so the
// search walks the group's distinct values instead of the script's range.
int Builtin_findCardSuit(ValueCell* cells) {
  Container* container = ContainerArg(cells, 0);
  const int nbcard = cells[1].intValue, start = cells[2].intValue, end = cells[3].intValue;
  const int group = cells[4].intValue;
  if (!container || nbcard < 1 || container->GetSize() < nbcard) return -1;
  // A hand's values fit on the stack; a larger container takes the heap.
  int stackValues[64];
  std::vector<int> heapValues;
  const int size = container->GetSize();
  int* values = stackValues;
  if (size > 64) {
    heapValues.resize(static_cast<size_t>(size));
    values = heapValues.data();
  }
  int count = 0;
  for (int i = 0; i < size; i++)
    if (container->GetCard(i)->GetGroup() == group) values[count++] = container->GetCard(i)->GetValue();
  std::sort(values, values + count);
  count = static_cast<int>(std::unique(values, values + count) - values);
  const int64_t lastStart = int64_t{end} - nbcard + 1;
  int result = -1;
  for (int j = 0; j + nbcard <= count; j++) {
    const int64_t first = values[j];
    if (first < start || first > lastStart) continue;
    // Distinct sorted values: the run is complete when the value nbcard-1 places on is first+nbcard-1.
    if (int64_t{values[j + nbcard - 1]} == first + nbcard - 1) result = values[j];
  }
  return result;
}

int Builtin_isCardVisible(ValueCell* cells) {
  Container* container = ContainerArg(cells, 0);
  Card* card = container ? container->GetCard(cells[1].intValue) : nullptr;
  return card ? card->GetVisible() : -1;
}

int Builtin_isCardSelected(ValueCell* cells) {
  Container* container = ContainerArg(cells, 0);
  Card* card = container ? container->GetCard(cells[1].intValue) : nullptr;
  return card ? card->GetSelected() : 0;
}

int Builtin_getNbCardSelected(ValueCell* cells) {
  return CountCards(cells, [](const Card& c) { return c.GetSelected() != 0; });
}

int Builtin_getPlayerTeam(ValueCell* cells) { return CurrentGame->GetPlayerTeam(cells[0].intValue); }

int Builtin_hasPlayerCoupe(ValueCell* cells) {
  Player* player = CurrentGame->GetPlayer(cells[0].intValue);
  return player && player->HasCoupe(cells[1].intValue) ? 1 : 0;
}

// Raises or lowers one card, then tells that seat (a computer seat is told nothing).
int Builtin_flipCardSelection(ValueCell* cells) {
  const int seat = cells[0].intValue, containerIndex = cells[1].intValue;
  Container* container = CurrentGame->GetContainer(containerIndex);
  Card* card = container ? container->GetCard(cells[2].intValue) : nullptr;
  if (!card) return -1;
  card->SetSelected(card->GetSelected() ? 0 : 1);
  SendFlipSelection(seat, containerIndex, *card);
  return card->GetSelected();
}

int Builtin_unSelectAllCard(ValueCell* cells) {
  const int seat = cells[0].intValue, containerIndex = cells[1].intValue;
  Container* container = CurrentGame->GetContainer(containerIndex);
  if (!container) return 1;
  for (int i = 0; i < container->GetSize(); i++) {
    Card* card = container->GetCard(i);
    if (!card->GetSelected()) continue;
    card->SetSelected(0);
    SendFlipSelection(seat, containerIndex, *card);
  }
  return 1;
}

int Builtin_setPlayerCoupe(ValueCell* cells) {
  Player* player = CurrentGame->GetPlayer(cells[0].intValue);
  if (player) player->AddCoupe(cells[1].intValue);
  return 1;
}

int Builtin_resetPlayerCoupe(ValueCell*) {
  Game& game = *CurrentGame;
  for (int s = 0; s < game.GetNbPlayers(); s++)
    if (Player* player = game.GetPlayer(s)) player->ResetCoupes();
  return 1;
}
