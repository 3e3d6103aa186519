#include "client/net/network.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

#include "client/net/event_manager.h"
#include "common/game_port.h"
#include "common/message.h"
#include "common/protocol.h"
#include "platform/sys/sockets.h"

int ExchangeTimeoutMs = 5000;
int SilenceBeforeProbeMs = 5000;
int ProbeAnswerMs = 10000;

namespace {
SOCKET connection = INVALID_SOCKET;
SDL_Thread* receiveThread = nullptr;
std::atomic<int> mustQuit{0};
std::atomic<int> stopping{0};
void (*sendWatcher)(const Message&) = nullptr;
void (*receiveWatcher)(const Message&) = nullptr;
FrameReader pendingFrame(kClientFrameKeptSize);  // the frame ReceiveReady has begun, of this connection

// Whether the server answers a SCRIPT_REQUEST on a connection of its own within ProbeAnswerMs.
// The wait is cut short, as answered, once the client disconnects.
bool ServerAnswersProbe() {
  const SOCKET probe = ConnectLoopback(GamePort());
  if (probe == INVALID_SOCKET) return false;
  bool answered = false;
  Message request(SCRIPT_REQUEST, 0);
  if (Message::Write(probe, &request) == 0) {
    constexpr int kSliceMs = 100;
    for (int waited = 0; waited < ProbeAnswerMs && !stopping.load(); waited += kSliceMs) {
      const int ready = WaitReadable(probe, kSliceMs);
      if (ready == 0) continue;
      SetReceiveTimeout(probe, ProbeAnswerMs);
      Message* reply = ready > 0 ? Message::Read(probe) : nullptr;
      answered = reply != nullptr;
      delete reply;
      break;
    }
  }
  closesocket(probe);
  return answered || stopping.load();
}

// The receive loop. It is handed the socket rather than reading the global, which the main
// thread changes when it disconnects. A server silent for SilenceBeforeProbeMs is probed; one
// that does not answer the probe either (a frozen process) ends the connection as lost.
int ReceiveLoop(void* data) {
  const SOCKET s = static_cast<SOCKET>(reinterpret_cast<intptr_t>(data));
  for (;;) {
    const int ready = WaitReadable(s, SilenceBeforeProbeMs);
    if (ready == 0 && ServerAnswersProbe()) continue;
    if (ready <= 0) break;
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
  mustQuit.store(0);
  const SOCKET s = ConnectLoopback(GamePort());
  if (s == INVALID_SOCKET) return false;
  SetNoDelay(s);  // a frame is two writes: the second must not wait for the first one's ACK
  connection = s;
  pendingFrame = FrameReader(kClientFrameKeptSize);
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

FrameReader::Step CNetwork::ReceiveReady(Message** message) {
  *message = nullptr;
  if (connection == INVALID_SOCKET || receiveThread) return FrameReader::Step::kFailed;
  return pendingFrame.ReadReady(connection, message);
}

bool CNetwork::HasBytesWaiting() {
  return connection != INVALID_SOCKET && !receiveThread && WaitReadable(connection, 0) != 0;
}

void CNetwork::StartThread() {
  if (connection == INVALID_SOCKET || receiveThread) return;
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
void CNetwork::ClearMustQuit() { mustQuit.store(0); }
