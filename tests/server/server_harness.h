// A game server running in the test process on a free loopback port, in a folder holding its
// script list and the rules scripts the test writes, and clients that speak to it over real TCP.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/message.h"
#include "platform/sys/sockets.h"
#include "common/protocol.h"
#include "server/server.h"
#include "tests/sys/temp_folder.h"

// One message as "type|p1|p2|...".
inline std::string Flat(const Message& m) {
  std::string s = std::to_string(m.GetType());
  for (int i = 0; i < m.GetCount(); i++) s += std::string("|") + m.GetString(i);
  return s;
}

// A frame's length field as it travels (little-endian).
inline std::string LengthBytes(int32_t length) {
  const uint32_t u = static_cast<uint32_t>(length);
  return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                     static_cast<char>(u >> 24)};
}

// A whole frame: length, text, NUL.
inline std::string Frame(const std::string& text) {
  return LengthBytes(static_cast<int32_t>(text.size() + 1)) + text + std::string(1, '\0');
}

// Lines ended by CR LF, as rules scripts are written.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// A folder with "server_listscripts_fr.txt" and "games/fr/<name>.pl" for each script.
class GameFolder {
 public:
  GameFolder() { mkdir((folder / "games").c_str(), 0755), mkdir((folder / "games/fr").c_str(), 0755); }
  void AddScript(const std::string& name, const std::string& text) {
    WriteFileText(folder / ("games/fr/" + name + ".pl"), text);
    list += name + "\r\n";
    WriteFileText(folder / "server_listscripts_fr.txt", list);
  }
  const std::string& Path() const { return folder.Path(); }

 private:
  TempFolder folder;
  std::string list;
};

// A server over a folder, running its accept loop on its own thread.
class TestServer {
 public:
  explicit TestServer(const std::string& folder) : server(new Server(0, folder)) {
    thread = std::thread([this] { runResult = server->Run(); });
    for (int i = 0; i < 500 && server->GetListeningPort() == 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    port = server->GetListeningPort();
  }
  ~TestServer() { Stop(); }

  // Asks the server to quit as the client does (QUIT, then a wake-up connection) and waits for
  // its teardown. Returns what Run returned.
  int Stop() {
    if (!thread.joinable()) return runResult;
    SOCKET s = ConnectLoopback(port);
    if (s != INVALID_SOCKET) {
      Message quit(QUIT, 0);
      Message::Write(s, &quit);
      delete Message::Read(s);
      closesocket(s);
      SOCKET wake = ConnectLoopback(port);
      if (wake != INVALID_SOCKET) closesocket(wake);
    }
    thread.join();
    return runResult;
  }

  std::unique_ptr<Server> server;
  int port = 0;

 private:
  std::thread thread;
  int runResult = -2;
};

// One client connection. Reads wait at most two seconds, so a test never hangs.
class TestClient {
 public:
  explicit TestClient(int port) : s(ConnectLoopback(port)) {
    SetNoDelay(s);  // a frame is two sends: without it each waits for the delayed ACK
    SetReadTimeout(2);
  }
  void SetReadTimeout(int seconds) {
    timeval t{seconds, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  }
  ~TestClient() { Close(); }
  void Close() {
    if (s != INVALID_SOCKET) closesocket(s);
    s = INVALID_SOCKET;
  }

  void Send(int type, const std::vector<std::string>& params = {}) {
    Message m;
    m.SetType(type);
    for (const std::string& p : params) m.AddString(p.c_str());
    ASSERT_EQ(Message::Write(s, &m), 0);
  }
  void SendRaw(const std::string& bytes) {
    ASSERT_EQ(SendAll(s, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
  }
  // The next message flattened, or "" when none came in time or the connection closed.
  std::string Next() {
    std::unique_ptr<Message> m(Message::Read(s));
    return m ? Flat(*m) : std::string();
  }
  // Messages up to and including the first whose flat form starts with `last`.
  std::vector<std::string> Until(const std::string& last) {
    std::vector<std::string> got;
    for (;;) {
      std::string m = Next();
      if (m.empty()) {
        ADD_FAILURE() << "no " << last << " after " << got.size() << " messages";
        return got;
      }
      got.push_back(m);
      if (m.compare(0, last.size(), last) == 0) return got;
    }
  }
  // Sends MOVE_END for each MOVE_CARD among the messages.
  int AckMoves(const std::vector<std::string>& messages) {
    int n = 0;
    for (const std::string& m : messages)
      if (m.compare(0, 4, "501|") == 0) {
        Send(MOVE_END);
        n++;
      }
    return n;
  }
  // True when the server closes the connection within two seconds (what it still sends first
  // is dropped).
  bool Closed() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = recv(s, buffer, sizeof buffer, 0);
      if (n == 0) return true;
      if (n < 0) return false;
    }
  }

  SOCKET s;
};

inline std::vector<std::string> OfType(const std::vector<std::string>& all, int type) {
  std::vector<std::string> some;
  const std::string t = std::to_string(type);
  for (const std::string& m : all)
    if (m == t || m.compare(0, t.size() + 1, t + "|") == 0) some.push_back(m);
  return some;
}
