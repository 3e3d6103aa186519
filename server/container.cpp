#include "server/container.h"

#include <algorithm>
#include <utility>

#include "server/random.h"

Container::Container(int type, int player, int x, int y, int z, int angleX, int angleY, int angleZ,
                     int visible)
    : type(type), player(player), visible(visible), position{x, y, z}, rotation{angleX, angleY, angleZ} {
  cards.reserve(128);
}

Container::Container(const Container& other)
    : type(other.type), player(other.player), visible(other.visible), position(other.position),
      rotation(other.rotation) {
  // The room of the original: cards come and go in a copy too.
  cards.reserve(other.cards.capacity());
  for (const Card* card : other.cards) cards.push_back(new Card(*card));
}

void Container::CopyFrom(const Container& other, std::vector<Card*>* spare) {
  if (&other == this) return;
  type = other.type;
  player = other.player;
  visible = other.visible;
  position = other.position;
  rotation = other.rotation;
  while (cards.size() > other.cards.size()) {
    delete cards.back();
    cards.pop_back();
  }
  for (size_t i = 0; i < cards.size(); ++i) cards[i]->CopyFrom(*other.cards[i]);
  for (size_t i = cards.size(); i < other.cards.size(); ++i) {
    if (spare && !spare->empty()) {
      cards.push_back(spare->back());
      spare->pop_back();
      cards.back()->CopyFrom(*other.cards[i]);
    } else {
      cards.push_back(new Card(*other.cards[i]));
    }
  }
}

void Container::GiveUpCardsPast(size_t count, std::vector<Card*>* spare) {
  while (cards.size() > count) {
    spare->push_back(cards.back());
    cards.pop_back();
  }
}

Container::~Container() { DeleteAll(); }

int Container::AddCard(const char* name, int id, int visible, int group, int value) {
  cards.push_back(new Card(id, name, visible, group, value));
  return 0;
}

int Container::Mix() { return Shuffle(RandomBelow); }

int Container::Mix(RandomGenerator& random) {
  return Shuffle([&random](int bound) { return random.Below(bound); });
}

int Container::Shuffle(const std::function<int(int)>& below) {
  // Fisher-Yates: every order equally likely.
  for (int i = GetSize() - 1; i > 0; i--) std::swap(cards[i], cards[below(i + 1)]);
  return 1;
}

void Container::DeleteAll() {
  for (Card* c : cards) delete c;
  cards.clear();
}

void Container::LoseSightOfOrder(int seats) {
  for (Card* c : cards) c->LoseSight(FirstSeats(seats) & ~SeatsShown(*c, seats));
}
