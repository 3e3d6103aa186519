#include "server/player.h"

#include <algorithm>

#include "server/owned_copies.h"

namespace {

// Room for the cut lists of every suit of a pack, tarot's trumps and more.
constexpr size_t kCoupesRoom = 8;

}  // namespace

Player::Player(const char* name, int eyeX, int eyeY, int eyeZ, int targetX, int targetY, int targetZ,
               int angle, int container)
    : name(name ? name : ""),
      givenName(this->name),
      eye{eyeX, eyeY, eyeZ},
      target{targetX, targetY, targetZ},
      angle(angle),
      interface(new Ai),
      container(container) {}

Player::Player(const Player& other)
    : name(other.name),
      givenName(other.givenName),
      eye(other.eye),
      target(other.target),
      angle(other.angle),
      kind(other.kind),
      client(other.client),
      interface(other.kind == PlayerHuman ? static_cast<Interface*>(new Human) : new Ai),
      container(other.container),
      coupes(other.coupes),
      score(other.score),
      owedMoveEnds(other.owedMoveEnds) {}

void Player::CopyFrom(const Player& other) {
  if (&other == this) return;
  CopyText(name, other.name);
  CopyText(givenName, other.givenName);
  eye = other.eye;
  target = other.target;
  angle = other.angle;
  if ((kind == PlayerHuman) != (other.kind == PlayerHuman))
    interface.reset(other.kind == PlayerHuman ? static_cast<Interface*>(new Human) : new Ai);
  kind = other.kind;
  client = other.client;
  container = other.container;
  coupes = other.coupes;
  score = other.score;
  owedMoveEnds = other.owedMoveEnds;
}

void Player::BecomeHuman() {
  interface.reset(new Human);
  kind = PlayerHuman;
}

int Player::BecomeAI() {
  interface.reset(new Ai);
  kind = PlayerComputer;
  RestoreName();
  client = nullptr;
  owedMoveEnds = 0;
  return 1;
}

int Player::HasCoupe(int group) const {
  return std::find(coupes.begin(), coupes.end(), group) != coupes.end() ? 1 : 0;
}

void Player::AddCoupe(int group) {
  if (HasCoupe(group)) return;
  // The list is emptied at each deal and fills again in the room it has.
  if (coupes.capacity() == 0) coupes.reserve(kCoupesRoom);
  coupes.push_back(group);
}
