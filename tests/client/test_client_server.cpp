// The client's road into a game against the project's own server, in process, over loopback:
// the script list, the creation, the start, the table arriving through the receive thread and
// the event queue, the moves acknowledged, a question answered, and the server asked to quit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "client/local_server.h"
#include "client/net/local_events.h"
#include "common/protocol.h"
#include "tests/client/client_fixture.h"
#include "tests/server/server_harness.h"
#include "tests/server/shipped_server_folder.h"

namespace {
int Count(const std::vector<std::string>& calls, const std::string& prefix) {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; }));
}
}  // namespace

using RealServer = EventManagerTest;

TEST_F(RealServer, AGameOfBeloteReachesTheTableThroughTheQueue) {
  ServerFolder folder;
  TestServer server(folder.folder.Path());
  ASSERT_GT(server.port, 0);
  UseGamePort(server.port);

  // The new-game exchanges, on the main thread.
  ASSERT_TRUE(CNetwork::Connect(""));
  CNetwork::Send(Make(SCRIPT_REQUEST));
  std::unique_ptr<Message> m(ReceiveWithin(5000));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetType(), SCRIPT_REPLY_BEGIN);
  std::vector<std::string> scripts;
  for (m.reset(ReceiveWithin(5000)); m && m->GetType() == SCRIPT_REPLY; m.reset(ReceiveWithin(5000)))
    scripts.push_back(m->GetString(0));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetType(), SCRIPT_REPLY_END);
  ASSERT_NE(std::find(scripts.begin(), scripts.end(), "belote"), scripts.end());

  CNetwork::Send(Make(CREATE_REQUEST, {"belote", "Joueur"}));
  m.reset(ReceiveWithin(5000));
  ASSERT_TRUE(m);
  ASSERT_EQ(m->GetType(), CREATE_REPLY);
  ASSERT_EQ(m->GetInt(0), 1);
  CNetwork::Send(Make(START_REQUEST));
  CNetwork::Send(Make(START_PARAM, {"1000"}));
  CNetwork::StartThread();

  // Frames until the server asks seat 0 a question; the moves end at once, as a move manager
  // would end them, each with its MOVE_END. The first question is the game's length, before any
  // card moves; the answer goes through the client's queue, and the deal and the bidding's
  // question follow.
  std::vector<std::string> all;
  auto untilAQuestion = [&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (target.boxSerial == 0 && std::chrono::steady_clock::now() < end && !CNetwork::MustQuit()) {
      ASSERT_EQ(Frame(1000), 1);
      for (size_t i = 0; i < target.runningMoves.size(); ++i) CNetwork::Send(Make(MOVE_END));
      target.runningMoves.clear();
      all.insert(all.end(), target.calls.begin(), target.calls.end());
      target.calls.clear();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  untilAQuestion();
  ASSERT_NE(target.boxSerial, 0) << "no question reached seat 0";
  EXPECT_EQ(Count(all, "MoveCard "), 0) << "the length is asked before the deal";
  CEventManager::Post(Make(DIALOG_RESULT, {"1", std::to_string(target.boxSerial)}));
  Frame(11);
  EXPECT_EQ(target.boxSerial, 0);
  untilAQuestion();
  ASSERT_NE(target.boxSerial, 0) << "no bidding question reached seat 0";
  EXPECT_EQ(CEventManager::GetRefusedCount(), 0);
  EXPECT_GT(target.containers, 4);
  EXPECT_EQ(Count(all, "CreateCard "), 32);
  EXPECT_EQ(Count(all, "SetCardSize "), 1);
  EXPECT_GE(Count(all, "SetCameraPosition "), 1);
  EXPECT_GE(Count(all, "MoveCard "), 20);  // the deal so far
  EXPECT_EQ(CEventManager::GetNbPlayer(), 4);
  EXPECT_FALSE(target.lastBox.options.empty());
  EXPECT_EQ(all.front().compare(0, 16, "CreateContainer "), 0);  // the table comes first

  // The answer goes to the server, which goes on with the game.
  CEventManager::Post(Make(DIALOG_RESULT, {"1", std::to_string(target.boxSerial)}));
  Frame(11);
  EXPECT_EQ(target.boxSerial, 0);
  const size_t before = all.size();
  for (int i = 0; i < 200 && target.calls.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Frame(1000);
  }
  EXPECT_FALSE(target.calls.empty()) << "the server said nothing after the answer (" << before << " calls before)";
  EXPECT_FALSE(CNetwork::MustQuit());

  // Teardown: disconnect, release, then ask the server to quit; its accept loop ends.
  CNetwork::Disconnect();
  CEventManager::Release();
  EXPECT_TRUE(QuitLocalServer());
  bool closed = false;
  for (int i = 0; i < 200 && !closed; ++i) {
    SOCKET s = ConnectLoopback(server.port);
    closed = s == INVALID_SOCKET;
    if (!closed) closesocket(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(closed) << "the server still listens after QUIT";
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_FALSE(QuitLocalServer());  // nothing listens any more: nothing is sent
}
