// What the client's tests share: a clock the test moves by hand for the event manager's steps,
// the event manager set up over a recording target, and a peer on a loopback port that the
// client connects to (named to the client by CARDTABLE_PORT) and that reads what it sends.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/net/event_manager.h"
#include "client/net/network.h"
#include "common/message.h"
#include "platform/sys/sockets.h"
#include "tests/client/recording_target.h"

inline uint32_t& FakeNow() {
  static uint32_t now = 0;
  return now;
}
inline uint32_t FakeClock() { return FakeNow(); }

// The client's connections go to this port from now on.
inline void UseGamePort(int port) { setenv("CARDTABLE_PORT", std::to_string(port).c_str(), 1); }

// A message built from texts.
inline Message* Make(int type, const std::vector<std::string>& params = {}) {
  Message* m = new Message();
  m->SetType(type);
  for (const std::string& p : params) m->AddString(p.c_str());
  return m;
}

inline std::string Flatten(const Message& m) {
  std::string s = std::to_string(m.GetType());
  for (int i = 0; i < m.GetCount(); i++) s += std::string("|") + m.GetString(i);
  return s;
}

// The server's next message on the client's connection, read as the frame loop reads a reply
// (client/net/reply_wait.h) for at most ms; null when none came whole. The caller owns it.
inline Message* ReceiveWithin(int ms) {
  for (int waited = 0;; ++waited) {
    Message* message = nullptr;
    const FrameReader::Step step = CNetwork::ReceiveReady(&message);
    if (step != FrameReader::Step::kWaiting || waited >= ms) return message;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A listener on a free loopback port standing for the server; Accept takes the client's
// connection. Reads wait at most two seconds.
class LoopbackPeer {
 public:
  LoopbackPeer() : listener(ListenLoopback(0, 4)) {
    port = SocketLocalPort(listener);
    UseGamePort(port);
  }
  ~LoopbackPeer() {
    CloseConnection();
    closesocket(listener);
  }
  // Connects the client and takes its connection.
  bool ConnectClient() {
    if (!CNetwork::Connect("")) return false;
    return Accept();
  }
  bool Accept() {
    CloseConnection();
    if (WaitReadable(listener, 2000) != 1) return false;
    peer = accept(listener, nullptr, nullptr);
    SetReceiveTimeout(peer, 2000);
    return peer != INVALID_SOCKET;
  }
  void CloseConnection() {
    if (peer != INVALID_SOCKET) closesocket(peer);
    peer = INVALID_SOCKET;
  }
  // The next message the client sent, flattened; "" when none came.
  std::string Next() {
    std::unique_ptr<Message> m(Message::Read(peer));
    return m ? Flatten(*m) : "";
  }
  // True when nothing more arrives within ms.
  bool Quiet(int ms) { return WaitReadable(peer, ms) == 0; }
  // True when the client has closed its end (what it still sent is dropped).
  bool ClientClosed() {
    char buffer[512];
    for (;;) {
      const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
      if (n == 0) return true;
      if (n < 0) return false;
    }
  }
  void Send(int type, const std::vector<std::string>& params = {}) {
    std::unique_ptr<Message> m(Make(type, params));
    ASSERT_EQ(Message::Write(peer, m.get()), 0);
  }
  void SendRaw(const std::string& bytes) {
    ASSERT_EQ(SendAll(peer, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
  }

  SOCKET listener;
  SOCKET peer = INVALID_SOCKET;
  int port = 0;
};

// The event manager over a recording target, with its steps on the fake clock.
class EventManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    CNetwork::ClearMustQuit();
    FakeNow() = 100000;
    CEventManager::SetClock(FakeClock);
    CEventManager::Init(&target);
  }
  void TearDown() override {
    CNetwork::Disconnect();
    CEventManager::Release();
    CEventManager::SetClock(nullptr);
    CNetwork::ClearMustQuit();
  }
  // One frame of ms milliseconds: the clock moves, then the event manager's step.
  int Frame(uint32_t ms) {
    FakeNow() += ms;
    return CEventManager::Process();
  }

  RecordingTarget target;
};
