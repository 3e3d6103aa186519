// A seat of a game and the kinds of player behind it. Every seat starts as a computer seat; a
// connection that joins turns it human, leaving turns it back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "server/vec3i.h"

struct ClientRecord;

enum PlayerKind { PlayerHuman = 1, PlayerComputer = 2 };

// Who plays a seat; the kind field of the seat, not this object, decides how the server treats
// it. The name serves tracing only.
class Interface {
 public:
  virtual ~Interface() = default;
  virtual const char* TypeName() const = 0;
};

class Ai : public Interface {
 public:
  const char* TypeName() const override { return "ai"; }
};

class Human : public Interface {
 public:
  const char* TypeName() const override { return "human"; }
};

class Player {
 public:
  Player(const char* name, int eyeX, int eyeY, int eyeZ, int targetX, int targetY, int targetZ, int angle,
         int container);
  // The same seat: kind, connection, cuts, score and owed acknowledgements.
  Player(const Player& other);
  Player& operator=(const Player&) = delete;
  // Becomes such a copy of the other, keeping its own room (names, cuts, and the interface when
  // the kind's stays the same).
  void CopyFrom(const Player& other);

  void BecomeHuman();
  // Back to a computer seat: name restored, no client, acknowledgements it owed dropped. 1.
  int BecomeAI();
  void RestoreName() { name = givenName; }

  const char* GetName() const { return name.c_str(); }
  Vec3i GetEye() const { return eye; }
  Vec3i GetTarget() const { return target; }
  int GetAngle() const { return angle; }
  int GetKind() const { return kind; }
  ClientRecord* GetClient() const { return client; }
  const Interface* GetInterface() const { return interface.get(); }
  int GetContainer() const { return container; }
  int SetClient(ClientRecord* c) {
    client = c;
    return 0;
  }

  // Groups recorded for the seat by the scripts.
  int HasCoupe(int group) const;
  void AddCoupe(int group);  // once per group
  void ResetCoupes() { coupes.clear(); }

  int GetScore() const { return score; }
  void SetScore(int s) { score = s; }

  // MOVE_ENDs this seat's connection still owes for the MOVE_CARDs it was sent.
  int GetOwedMoveEnds() const { return owedMoveEnds; }
  void SetOwedMoveEnds(int n) { owedMoveEnds = n; }

 private:
  std::string name;
  std::string givenName;
  Vec3i eye;
  Vec3i target;
  int angle;
  int kind = PlayerComputer;
  ClientRecord* client = nullptr;
  std::unique_ptr<Interface> interface;
  int container;
  std::vector<int> coupes;
  int score = 0;
  int owedMoveEnds = 0;
};
