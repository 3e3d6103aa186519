// Bad input and bad peers never disturb the others: malformed frames on one connection, a client
// that never reads, QUIT and the teardown with clients still connected.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/server/duel_script.h"
#include "tests/server/server_harness.h"

namespace {

class Robustness : public ::testing::Test {
 protected:
  Robustness() {
    folder.AddScript("duel", DuelScript());
    server.reset(new TestServer(folder.Path()));
  }
  GameFolder folder;
  std::unique_ptr<TestServer> server;
};

}  // namespace

TEST_F(Robustness, MalformedFramesOnOneConnectionLeaveTheOthersServed) {
  TestClient player(server->port);
  player.Send(CREATE_REQUEST, {"duel", "moi"});
  ASSERT_EQ(player.Next().substr(0, 6), "301|1|");
  player.Until("422|0|7|");

  struct Case {
    const char* why;
    std::string bytes;
    bool ends;  // the connection is ended (read as EXIT)
  } cases[] = {
      {"zero length", LengthBytes(0), true},
      {"negative length", LengthBytes(-1), true},
      {"huge length", LengthBytes(0x7fffffff), true},
      {"close in the middle of a frame", LengthBytes(100) + "500|3|", true},
      {"huge parameter count", Frame("502|2000000000|0|x"), false},
      {"garbage text", Frame("\xff\xfe garbage |||| \x01"), false},
      {"no type at all", Frame("||||"), true},
      {"long frame", Frame("100|0|" + std::string(10000, 'z')), false},
  };
  for (const Case& c : cases) {
    TestClient bad(server->port);
    bad.SendRaw(c.bytes);
    if (std::string(c.why).find("close") == 0) bad.Close();
    if (bad.s != INVALID_SOCKET) {
      if (c.ends) {
        EXPECT_TRUE(bad.Closed()) << c.why;
      } else {
        // Still served: the long frame was a script request, the others are ignored.
        bad.Send(SCRIPT_REQUEST);
        std::vector<std::string> got = bad.Until("103");
        EXPECT_EQ(got.back(), "103") << c.why;
      }
    }
    player.Send(MESSAGE, {"0", c.why});
    EXPECT_EQ(player.Next(), std::string("502|0|Sud|") + c.why);
  }
}

TEST_F(Robustness, AClientThatNeverReadsIsGivenUp) {
  TestClient reader(server->port);
  reader.SetReadTimeout(10);  // one reply waits for the send to the sleeper to time out
  reader.Send(CREATE_REQUEST, {"duel", "moi"});
  const std::string id = reader.Next().substr(6);
  reader.Until("422|0|7|");
  // The sleeper takes Nord with a small receive buffer and then reads nothing.
  TestClient sleeper(server->port);
  int small = 4096;
  setsockopt(sleeper.s, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sleeper.Send(JOIN_REQUEST, {id, "1", "z"});
  EXPECT_EQ(reader.Next(), "9000|1");
  // Every chat line goes to both humans. Once the sleeper's buffers are full, one send waits
  // for the send timeout, then the sleeper is dropped and the reader goes on.
  const std::string line(1800, 'w');
  const auto start = std::chrono::steady_clock::now();
  bool dropped = false;
  for (int i = 0; i < 20000 && !dropped; i++) {
    reader.Send(MESSAGE, {"0", line});
    const std::string got = reader.Next();
    ASSERT_FALSE(got.empty()) << "the reader was not served after " << i << " lines";
    if (got.find("a quitt") != std::string::npos) {
      EXPECT_EQ(got, "502|1|Nord a quitt\xe9 la partie !");
      dropped = true;
    } else {
      EXPECT_EQ(got, "502|0|Sud|" + line);
    }
  }
  EXPECT_TRUE(dropped);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // The seat the sleeper held is a computer seat again (an echo of the last line may come first).
  reader.Send(JOIN_REQUEST_STATUS, {id});
  std::vector<std::string> status = reader.Until("404");
  ASSERT_GE(status.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(status.end() - 6, status.end()),
            (std::vector<std::string>{"401", "402|Nous", "403|Sud|1", "402|Eux", "403|Nord|2", "404"}));
}

TEST_F(Robustness, QuitTearsDownWithClientsConnected) {
  TestClient inGame(server->port);
  inGame.Send(CREATE_REQUEST, {"duel", "moi"});
  ASSERT_EQ(inGame.Next().substr(0, 6), "301|1|");
  inGame.Until("422|0|7|");
  TestClient idle(server->port);
  idle.Send(SCRIPT_REQUEST);
  idle.Until("103");
  // QUIT is answered with 800 {0}; the quitter's connection ends, the accept loop ends at the
  // wake-up connection, and the teardown ends every other connection and deletes the games.
  TestClient quitter(server->port);
  quitter.Send(QUIT);
  EXPECT_EQ(quitter.Next(), "800|0");
  EXPECT_TRUE(quitter.Closed());
  EXPECT_EQ(server->Stop(), 0);
  EXPECT_TRUE(inGame.Closed());
  EXPECT_TRUE(idle.Closed());
  EXPECT_EQ(ConnectLoopback(server->port), INVALID_SOCKET);
}

// A quitter connects again as soon as QUIT's reply arrives, to wake the accept loop: by then the
// quit must be in force, or that connection is taken for a new client and the loop waits on.
TEST_F(Robustness, TheQuitIsInForceWhenItsReplyArrives) {
  for (int i = 0; i < 20; i++) {
    TestServer fresh(folder.Path());
    TestClient quitter(fresh.port);
    quitter.Send(QUIT);
    ASSERT_EQ(quitter.Next(), "800|0");
    EXPECT_TRUE(fresh.server->QuitRequested()) << "round " << i;
    EXPECT_EQ(fresh.Stop(), 0);
  }
}

TEST(Restart, AServerWaitsBrieflyForItsPort) {
  // The client starts a new server 400 ms after asking the old one to quit: the port may still be
  // held for a moment. The new server retries its bind instead of giving up.
  GameFolder folder;
  folder.AddScript("duel", DuelScript());
  SOCKET old = ListenLoopback(0, 1);
  ASSERT_NE(old, INVALID_SOCKET);
  const int port = SocketLocalPort(old);
  Server server(port, folder.Path());
  int result = -2;
  std::thread run([&] { result = server.Run(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(server.GetListeningPort(), 0);
  closesocket(old);
  for (int i = 0; i < 200 && server.GetListeningPort() == 0; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(server.GetListeningPort(), port);
  TestClient quitter(port);
  quitter.Send(QUIT);
  EXPECT_EQ(quitter.Next(), "800|0");
  closesocket(ConnectLoopback(port));
  run.join();
  EXPECT_EQ(result, 0);
}
