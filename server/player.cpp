#include "server/player.h"

#include <algorithm>

Player::Player(const char* name, int eyeX, int eyeY, int eyeZ, int targetX, int targetY, int targetZ,
               int angle, int container)
    : name(name ? name : ""),
      givenName(this->name),
      eye{eyeX, eyeY, eyeZ},
      target{targetX, targetY, targetZ},
      angle(angle),
      interface(new Ai),
      container(container) {}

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
  if (!HasCoupe(group)) coupes.push_back(group);
}
