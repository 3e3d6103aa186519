// A place on the table (hand, pot, column, a player's area...) and its ordered cards, position 0
// first. Kind, owner, position, rotation and visibility are only passed on to the clients.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "server/card.h"
#include "server/random.h"
#include "server/vec3i.h"

// Kinds of container as the client knows them.
enum ContainerType { ContainerColumn = 0, ContainerHand = 1, ContainerPot = 2, ContainerReserve = 3,
                     ContainerRow = 4, ContainerPlayer = 5 };

// One bit for each of the first `seats` seats (at most 64).
inline uint64_t FirstSeats(int seats) {
  if (seats <= 0) return 0;
  return seats >= 64 ? ~uint64_t{0} : (uint64_t{1} << seats) - 1;
}

class Container {
 public:
  Container(int type, int player, int x, int y, int z, int angleX, int angleY, int angleZ, int visible);
  ~Container();
  // A copy holds copies of the cards (their ids kept) in the same order.
  Container(const Container& other);
  Container& operator=(const Container&) = delete;
  // Becomes such a copy of the other, reusing the cards it holds, then those of spare (taken from
  // its end) before it makes new ones.
  void CopyFrom(const Container& other, std::vector<Card*>* spare = nullptr);
  // Keeps its first `count` cards and hands the others over to spare, which owns them then.
  void GiveUpCardsPast(size_t count, std::vector<Card*>* spare);

  int GetType() const { return type; }
  int GetPlayer() const { return player; }
  int GetVisible() const { return visible; }
  Vec3i GetPosition() const { return position; }
  Vec3i GetRotation() const { return rotation; }
  void SetPosition(int x, int y, int z) { position = {x, y, z}; }
  int GetSize() const { return static_cast<int>(cards.size()); }

  // Null when the position is out of range.
  Card* GetCard(int position) const {
    // One unsigned compare also turns a negative position away.
    return static_cast<size_t>(position) < cards.size() ? cards[static_cast<size_t>(position)] : nullptr;
  }
  // The cards in order, position 0 first.
  const std::vector<Card*>& Cards() const { return cards; }
  // Creates a card and appends it.
  int AddCard(const char* name, int id, int visible, int group, int value);
  // Inserts an existing card (ownership moves in); a position below 0 or above the size goes to the
  // front, the size appends. A null card does nothing.
  int InsertCard(int position, Card* card) {
    if (!card) return 0;
    if (position < 0 || position > GetSize()) position = 0;
    Place(cards, position, card);
    return 0;
  }
  // Takes the count cards from first on (all within the container) and inserts them in their
  // order into another container from position on (within 0..its size); they are its to own.
  void MoveCardsTo(int first, int count, Container& other, int position) {
    const auto from = cards.begin() + first;
    if (count == 1) {
      Card* card = *from;
      cards.erase(from);
      Place(other.cards, position, card);
      return;
    }
    other.cards.insert(other.cards.begin() + position, from, from + count);
    cards.erase(from, from + count);
  }
  // Takes the card at the position out without deleting it; nothing when out of range.
  int RemoveAt(int position) {
    if (position >= 0 && position < GetSize()) cards.erase(cards.begin() + position);
    return 0;
  }
  // The first count cards go, in their order, behind the others; a count out of 0..size moves none.
  void MoveFrontToBack(int count) {
    if (count > 0 && count < GetSize()) std::rotate(cards.begin(), cards.begin() + count, cards.end());
  }
  // Takes the last card out without deleting it (ownership moves out); null when there is none.
  Card* TakeLast() {
    if (cards.empty()) return nullptr;
    Card* last = cards.back();
    cards.pop_back();
    return last;
  }
  // First card with that id: its position or -1, the card or null.
  int IndexOfId(int id) const {
    for (int i = 0; i < GetSize(); i++)
      if (cards[static_cast<size_t>(i)]->GetId() == id) return i;
    return -1;
  }
  Card* CardById(int id) const { return GetCard(IndexOfId(id)); }
  // Where to insert the card to keep the container in descending order (greatest first): after
  // every greater card, before equal and smaller ones.
  int SortedPosition(const Card* card) const {
    for (int i = GetSize() - 1; i >= 0; i--)
      if (CompareCards(cards[static_cast<size_t>(i)], card) > 0) return i + 1;
    return 0;
  }
  // Fair shuffle with the process generator, or with a game's. 1.
  int Mix();
  int Mix(RandomGenerator& random);
  // Deletes every card.
  void DeleteAll();

  // The seats among the first `seats` (at most 64) that see the card's face here: a hand shows its
  // cards to its owner only, any other place shows its face-up cards to every seat.
  uint64_t SeatsShown(const Card& card, int seats) const {
    if (seats <= 0) return 0;
    if (type == ContainerHand) return player >= 0 && player < seats && player < 64 ? uint64_t{1} << player : 0;
    return card.GetVisible() ? FirstSeats(seats) : 0;
  }
  // Every seat in `seats` loses track of every card of the place: it saw one leave without
  // seeing which.
  void Forget(uint64_t seats) {
    for (Card* c : cards) c->SetKnownTo(c->GetKnownTo() & ~seats);
  }
  // The place's cards were shuffled or cut: each seat among the first `seats` that does not see
  // a card's face here no longer knows it, nor that it saw it this deal, so that the cards a seat
  // held in a deal thrown in tell it nothing of the next deal.
  void LoseSightOfOrder(int seats);

 private:
  // Inserts the card at the position (within 0..size); at the end, as most moves do, without a call.
  static void Place(std::vector<Card*>& into, int position, Card* card) {
    if (static_cast<size_t>(position) == into.size()) into.push_back(card);
    else into.insert(into.begin() + position, card);
  }
  int Shuffle(const std::function<int(int)>& below);

  int type;
  int player;
  int visible;
  Vec3i position;
  Vec3i rotation;
  std::vector<Card*> cards;  // owned
};
