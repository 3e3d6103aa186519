// The dispatcher: what each queued message does, and the state it shares with the event
// manager. Used by the event manager only; it runs under the queue lock.
#pragma once

#include <cstdint>
#include <string>

#include "client/net/event_manager.h"

class CDispatchTarget;
class Message;

struct DispatchState {
  CDispatchTarget* target = nullptr;
  uint8_t busy[kBusyChainEntries] = {};
  bool returnToMenu = false;
  int screenshotCounter = 0;
  int nbPlayer = 0;
  int currentPlayer = 0;
  std::string lobbyPrefix;
  int lastBoxSerial = 0;
  int refused = 0;
};

DispatchState& Dispatcher();

// The busy-table entry of a move chain; -1 for chain 0, which is never marked busy (its moves
// are still acknowledged).
int BusyEntry(int chain);

// Applies one message. True when it is done (the queue then deletes it, unless the dispatcher
// took it over and set it to null); false when it must stay queued (a MOVE_CARD whose chain is
// busy). remote: the message came from the server.
bool Dispatch(Message*& message, bool remote);
