// The dispatcher: what each queued message does, and the state it shares with the event
// manager. Used by the event manager only; it runs under the queue lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/box_messages.h"

#include "client/net/event_manager.h"

class CDispatchTarget;
class Message;

struct DispatchState {
  CDispatchTarget* target = nullptr;
  bool returnToMenu = false;
  int screenshotCounter = 0;
  int nbPlayer = 0;
  int currentPlayer = 0;
  // A question box that waits for this client's answer is open: the ring shows its seat.
  bool seatAsked = false;
  std::string lobbyPrefix;
  int lastBoxSerial = 0;
  int refused = 0;
  // The breakdown lines that came for the next score table.
  std::vector<ScoreTableLine> scoreLines;
};

DispatchState& Dispatcher();

// Applies one message; the queue then deletes it, unless the dispatcher took it over and set
// it to null. remote: the message came from the server.
void Dispatch(Message*& message, bool remote);
