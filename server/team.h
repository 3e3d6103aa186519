// A team of seats, with its total and its score of the current turn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/player.h"

class Team {
 public:
  explicit Team(const char* name);
  // The same team with copies of its seats.
  Team(const Team& other);
  Team& operator=(const Team&) = delete;
  // Becomes such a copy of the other, reusing the seats it holds.
  void CopyFrom(const Team& other);

  // Appends a new computer seat. 0.
  int AddPlayer(const char* name, int eyeX, int eyeY, int eyeZ, int targetX, int targetY, int targetZ,
                int angle, int container);
  // Null out of range.
  Player* PlayerAt(int index) const {
    return index >= 0 && index < GetCount() ? players[static_cast<size_t>(index)].get() : nullptr;
  }
  int GetCount() const { return static_cast<int>(players.size()); }
  int SeatBecomesHuman(int index, ClientRecord* client);
  int SeatBecomesAI(int index);
  // The seats of the team that a connection holds, kept as they change.
  int GetHumanCount() const { return humans; }

  const char* GetName() const { return name.c_str(); }
  void ResetScore() { total = 0; }
  int GetTotal() const { return total; }
  void SetTotal(int t) { total = t; }
  int GetTurnScore() const { return turnScore; }
  void SetTurnScore(int t) { turnScore = t; }

 private:
  std::string name;
  std::vector<std::unique_ptr<Player>> players;
  int total = 0;
  int turnScore = 0;
  int humans = 0;
};
