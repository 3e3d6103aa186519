// One connection to a client, created and freed by its thread.
#pragma once

#include <mutex>
#include <string>

class Game;

struct ClientRecord {
  int socket = -1;
  Game* game = nullptr;  // the connection's current game, null for none
  // Guards what follows: the threads of the tables a connection sits at and its own thread write
  // to it.
  std::mutex sending;
  // Set when a send failed or timed out: the socket is shut down (its thread then reads EXIT) and
  // nothing more is written to it.
  bool dead = false;
  // Frames written while a frame batch is open, in order, waiting for the batch to send them.
  std::string outbox;
};
