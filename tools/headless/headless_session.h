// The headless player: a client that speaks the protocol to a running server, creates a game,
// plays seat 0 to the end and checks everything the server sends on the way.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct PlayerOptions {
  int port = 2004;
  std::string script = "belote";
  std::string playerName = "Headless";
  bool randomPlay = false;  // random legal cards and random box answers instead of hints and option 1
  unsigned seed = 1;        // of the random choices
  bool summaryOnly = false;
  std::string logPath;      // when set, the whole message stream is written there
  bool joinCheck = false;   // a second connection takes a computer seat once and compares tables
  int idleLimitMs = 5000;   // silence while the client owes nothing: a stall
  int timeLimitMs = 120000;
  int connectWaitMs = 5000;
};

struct PlayerResult {
  bool ended = false;        // END_GAME arrived and the server closed the connection
  int faults = 0;            // protocol, table and rule faults
  int deals = 0;             // score boxes received
  int movesChecked = 0;      // card moves checked against the game's rules
  std::vector<int> totals;   // team totals of the last score box
  std::vector<std::string> scripts;
};

// Asks the server on that port to quit, as the client does at its end: QUIT on a connection of
// its own, the reply, then one more connection that wakes the server's accept loop.
// 0 when the server answered.
int QuitServer(int port);

// Plays one whole game; the game as a person reads it (or its summary) goes to out.
// Returns 0 when the game ended without a fault, 1 otherwise.
int RunHeadlessPlayer(const PlayerOptions& options, std::ostream& out, PlayerResult& result);
