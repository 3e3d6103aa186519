#include "server/team.h"

#include "server/owned_copies.h"

Team::Team(const char* name) : name(name ? name : "") {}

Team::Team(const Team& other)
    : name(other.name), total(other.total), turnScore(other.turnScore), humans(other.humans) {
  for (const auto& p : other.players) players.emplace_back(new Player(*p));
}

void Team::CopyFrom(const Team& other) {
  if (&other == this) return;
  CopyText(name, other.name);
  total = other.total;
  turnScore = other.turnScore;
  humans = other.humans;
  CopyOwnedList(players, other.players, [](Player& mine, const Player& original) { mine.CopyFrom(original); });
}

int Team::AddPlayer(const char* name, int eyeX, int eyeY, int eyeZ, int targetX, int targetY, int targetZ,
                    int angle, int container) {
  players.emplace_back(new Player(name, eyeX, eyeY, eyeZ, targetX, targetY, targetZ, angle, container));
  return 0;
}

int Team::SeatBecomesHuman(int index, ClientRecord* client) {
  if (Player* p = PlayerAt(index)) {
    humans += p->GetKind() != PlayerHuman;
    p->BecomeHuman();
    p->SetClient(client);
  }
  return 0;
}

int Team::SeatBecomesAI(int index) {
  if (Player* p = PlayerAt(index)) {
    humans -= p->GetKind() == PlayerHuman;
    p->BecomeAI();
  }
  return 0;
}
