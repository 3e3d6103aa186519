// The headless player against a small fake server over real TCP: the whole exchange of one
// game, and the faults it must report when the server breaks the protocol or stalls.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/message.h"
#include "tests/sys/temp_folder.h"
#include "tools/headless/headless_session.h"

namespace {

void SendText(SOCKET s, const std::string& text) {
  uint32_t length = static_cast<uint32_t>(text.size() + 1);
  unsigned char bytes[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                            static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
  SendAll(s, bytes, 4);
  SendAll(s, text.c_str(), static_cast<int>(length));
}

// A one-game server: two cards dealt to seat 0, a hint, one card played, a score box, the end.
// `deal` replaces the text of the first dealing move, to inject faults; `stallAfterStart` makes
// it go silent with a computer seat to play.
class FakeServer {
 public:
  explicit FakeServer(std::string deal, bool stallAfterStart = false)
      : deal_(std::move(deal)), stall_(stallAfterStart) {
    listener_ = ListenLoopback(0, 1);
    port_ = SocketLocalPort(listener_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeServer() {
    thread_.join();
    closesocket(listener_);
  }
  int port() const { return port_; }
  std::vector<std::string> received;

 private:
  void Serve() {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    SOCKET s = accept(listener_, reinterpret_cast<sockaddr*>(&peer), &len);
    SetNoDelay(s);
    int acks = 0;
    bool played = false;
    for (;;) {
      std::unique_ptr<Message> m(Message::Read(s));
      if (!m) break;
      received.push_back(std::to_string(m->GetType()));
      switch (m->GetType()) {
        case 100:
          for (const char* t : {"101|0", "102|1|mini", "103|0"}) SendText(s, t);
          break;
        case 300:
          for (const char* t : {"301|2|1|19001123456789", "420|9|3|0|0|0|0|0|0|0|1", "420|9|1|0|0|0|0|0|0|0|1",
                                "421|9|Sud|0|1|2|0|0|0|0|1", "450|2|55|85", "422|7|0|0|1|1|7s.png|classic|0",
                                "422|7|0|1|1|2|8s.png|classic|0"})
            SendText(s, t);
          break;
        case 305:
          if (stall_) {
            SendText(s, "9002|1|1");
            break;
          }
          SendText(s, "9002|1|0");
          SendText(s, deal_);
          SendText(s, "501|6|1|1|0|300|1|1");
          SendText(s, "306|1|2");
          break;
        case 503:
          if (++acks == 2) {
            SendText(s, "9002|1|0");
            SendText(s, "506|1|1");
          } else if (acks == 3) {
            SendText(s, "5006|12|9|Scores|Fin|1|1|2|Sud|0|Nord|0|10|10");
          }
          break;
        case 500:
          if (!played && m->GetInt(2) == 1) {
            played = true;
            SendText(s, "501|6|1|0|0|800|1|2");
          }
          break;
        case 5005:
          SendText(s, "9003|1|0");
          break;
        case 850:
          SendText(s, "502|2|1|Sud a quitt\xe9 la partie !");
          closesocket(s);
          return;
      }
    }
    closesocket(s);
  }

  std::string deal_;
  bool stall_;
  SOCKET listener_;
  int port_;
  std::thread thread_;
};

int Play(FakeServer& server, std::string& out, PlayerResult& result, const std::string& log = "") {
  PlayerOptions o;
  o.port = server.port();
  o.script = "mini";
  o.idleLimitMs = 500;
  o.timeLimitMs = 5000;
  o.logPath = log;
  std::ostringstream text;
  int rc = RunHeadlessPlayer(o, text, result);
  out = text.str();
  return rc;
}

TEST(HeadlessPlayer, PlaysAWholeGameAndAcknowledgesEveryMove) {
  FakeServer server("501|6|0|1|0|300|1|1");
  std::string out;
  PlayerResult result;
  TempFolder folder;
  EXPECT_EQ(Play(server, out, result, folder / "game.log"), 0) << out;
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.faults, 0) << out;
  EXPECT_EQ(result.deals, 1);
  EXPECT_EQ(result.totals, (std::vector<int>{10}));
  // It follows the hint, acknowledges the three moves and answers the score box.
  EXPECT_NE(out.find("Scores \"Scores\""), std::string::npos) << out;
  int acks = 0, clicks = 0;
  for (const std::string& t : server.received) {
    acks += t == "503";
    clicks += t == "500";
  }
  EXPECT_EQ(acks, 3);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(server.received.back(), "850");
  // The message log holds both directions, the game id masked.
  std::string log = ReadFileText(folder / "game.log");
  EXPECT_NE(log.find("S 301|2|1|<game id>\n"), std::string::npos) << log;
  EXPECT_NE(log.find("C 500|3|2|1|1\n"), std::string::npos) << log;
}

TEST(HeadlessPlayer, ReportsWhatTheServerGetsWrong) {
  struct Case {
    const char* why;
    std::string deal;
    std::string fault;
  };
  const Case cases[] = {
      {"a duration no move has", "501|6|0|1|0|500|1|1", "duration 500"},
      {"a container that does not exist", "501|6|0|7|0|300|1|1", "container 7, which does not exist"},
      {"an unknown card", "501|6|5|1|0|300|1|1", "unknown card 5"},
      {"a position beyond the end", "501|6|0|1|3|300|1|1", "to position 3 of a container of 0"},
      {"a count that lies", "501|7|0|1|0|300|1|1", "count 7 but 6 parameters"},
      {"a parameter that is no int", "501|6|0|1|x|300|1|1", "parameter 2 is no int"},
      {"an empty parameter", "501|6|0||0|300|1", "empty parameter 1"},
      {"a type no server sends", "503|0", "503 is no message a server sends"},
  };
  for (const Case& c : cases) {
    FakeServer server(c.deal);
    std::string out;
    PlayerResult result;
    Play(server, out, result);
    EXPECT_GT(result.faults, 0) << c.why;
    EXPECT_NE(out.find(c.fault), std::string::npos) << c.why << "\n" << out;
  }
}

TEST(HeadlessPlayer, ReportsAStallWithTheLastMessages) {
  FakeServer server("", true);
  std::string out;
  PlayerResult result;
  EXPECT_EQ(Play(server, out, result), 1);
  EXPECT_FALSE(result.ended);
  EXPECT_NE(out.find("stall: seat 1 is to play and nothing happens"), std::string::npos) << out;
  EXPECT_NE(out.find("S 9002|1|1"), std::string::npos) << out;
}

}  // namespace
