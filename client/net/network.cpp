#include "client/net/network.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

#include "client/net/event_manager.h"
#include "common/game_port.h"
#include "common/message.h"
#include "platform/sys/sockets.h"

int ExchangeTimeoutMs = 5000;

namespace {
SOCKET connection = INVALID_SOCKET;
SDL_Thread* receiveThread = nullptr;
std::atomic<int> mustQuit{0};
std::atomic<int> stopping{0};
void (*sendWatcher)(const Message&) = nullptr;
void (*receiveWatcher)(const Message&) = nullptr;

// The receive loop. It is handed the socket rather than reading the global, which the main
// thread changes when it disconnects.
int ReceiveLoop(void* data) {
  const SOCKET s = static_cast<SOCKET>(reinterpret_cast<intptr_t>(data));
  for (;;) {
    Message* message = Message::Read(s);
    if (!message) break;
    if (receiveWatcher) receiveWatcher(*message);
    CEventManager::PostFromServer(message);
  }
  if (!stopping.load()) mustQuit.store(1);
  return 0;
}
}  // namespace

bool CNetwork::Connect(const char*) {
  Disconnect();
  const SOCKET s = ConnectLoopback(GamePort());
  if (s == INVALID_SOCKET) return false;
  SetNoDelay(s);  // a frame is two writes: the second must not wait for the first one's ACK
  SetReceiveTimeout(s, ExchangeTimeoutMs);
  connection = s;
  return true;
}

void CNetwork::Disconnect() {
  if (receiveThread) {
    stopping.store(1);
    // The shutdown wakes the thread's blocked read; the socket is closed only once the thread
    // has ended, so that its number cannot be reused under the thread's read.
    shutdown(connection, SD_BOTH);
    SDL_WaitThread(receiveThread, nullptr);
    receiveThread = nullptr;
    stopping.store(0);
  }
  if (connection != INVALID_SOCKET) {
    closesocket(connection);
    connection = INVALID_SOCKET;
  }
}

void CNetwork::Send(Message* message) {
  if (!message) return;
  if (sendWatcher) sendWatcher(*message);
  if (connection == INVALID_SOCKET || Message::Write(connection, message) != 0) mustQuit.store(1);
  delete message;
}

Message* CNetwork::Receive() {
  if (connection == INVALID_SOCKET || receiveThread) return nullptr;
  return Message::Read(connection);
}

void CNetwork::StartThread() {
  if (connection == INVALID_SOCKET || receiveThread) return;
  SetReceiveTimeout(connection, 0);
  receiveThread = SDL_CreateThread(ReceiveLoop, reinterpret_cast<void*>(static_cast<intptr_t>(connection)));
}

void CNetwork::SendLast(Message* message) {
  // Before the write: the server may close its side before Send even returns.
  if (receiveThread) stopping.store(1);
  Send(message);
}

void CNetwork::SetSendWatcher(void (*watcher)(const Message&)) { sendWatcher = watcher; }
void CNetwork::SetReceiveWatcher(void (*watcher)(const Message&)) { receiveWatcher = watcher; }

void CNetwork::GetLocalAddress(char* out) {
  if (out) std::strcpy(out, "127.0.0.1");
}

bool CNetwork::MustQuit() { return mustQuit.load() != 0; }
bool CNetwork::IsConnected() { return connection != INVALID_SOCKET; }
bool CNetwork::IsThreadRunning() { return receiveThread != nullptr; }
void CNetwork::ClearMustQuitForTest() { mustQuit.store(0); }
