// The connection over real loopback TCP: what the client sends, the receive thread feeding the
// queue, the ends of a connection (the server closing it, the return to the menu, a client
// disconnecting under a running receive thread), sockets never leaked, hostile frames.
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "client/net/local_events.h"
#include "common/protocol.h"
#include "tests/client/client_fixture.h"
#include "tests/server/server_harness.h"

namespace {
int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// Frames until the queue has taken in `count` messages or two seconds passed.
void AwaitQueued(int count) {
  for (int i = 0; i < 400 && CEventManager::GetQueueLength() < count; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(CEventManager::GetQueueLength(), count);
}
}  // namespace

using Network = EventManagerTest;

TEST_F(Network, LocalRequestsAndAnswersGoToTheServer) {
  LoopbackPeer peer;
  ASSERT_TRUE(peer.ConnectClient());
  target.boxSerial = 4;
  target.lobbyRefresh = true;
  struct Row {
    int type;
    std::vector<std::string> params;
    std::string sent;
  };
  const Row rows[] = {
      {SCRIPT_REQUEST, {}, "100"},
      {CREATE_REQUEST, {"belote", "Joueur"}, "300|belote|Joueur"},
      {JOIN_REQUEST, {"5", "1", "Joueur"}, "405|5|1|Joueur"},
      {DIALOG_RESULT, {"2", "4"}, "5005|2"},  // the box in the slot answers once
  };
  for (const Row& r : rows) {
    CEventManager::Post(Make(r.type, r.params));
    Frame(11);
    EXPECT_EQ(peer.Next(), r.sent);
  }
  EXPECT_EQ(target.Take(), "KillGameDialog");
  EXPECT_EQ(target.boxSerial, 0);

  // An answer for a box that is no longer in the slot is dropped.
  target.boxSerial = 6;
  CEventManager::Post(Make(DIALOG_RESULT, {"1", "5"}));
  CEventManager::Post(Make(DIALOG_RESULT, {"1"}));
  Frame(30);
  EXPECT_TRUE(peer.Quiet(50));
  EXPECT_EQ(target.boxSerial, 6);

  CEventManager::PostFromServer(Make(PLAYER_JOINED, {"2"}));  // with the lobby refresh flag on
  Frame(11);
  EXPECT_EQ(peer.Next(), "400|77");
  EXPECT_FALSE(CNetwork::MustQuit());
}

TEST_F(Network, TheReceiveThreadQueuesTheServersMessagesInOrder) {
  LoopbackPeer peer;
  ASSERT_TRUE(peer.ConnectClient());
  CNetwork::StartThread();
  ASSERT_TRUE(CNetwork::IsThreadRunning());
  for (int i = 0; i < 50; ++i) peer.Send(CREATE_TEXT, {std::to_string(i), "1", "2", "texte " + std::to_string(i)});
  AwaitQueued(50);
  Frame(1000);
  ASSERT_EQ(target.calls.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(target.calls[i], "AddTableText " + std::to_string(i) + " 1 2 texte " + std::to_string(i));
  Message* read = nullptr;
  EXPECT_EQ(CNetwork::ReceiveReady(&read), FrameReader::Step::kFailed);  // the main thread no longer reads
  EXPECT_EQ(read, nullptr);
}

TEST_F(Network, AClosedConnectionEndsTheProgramAtTheNextFrame) {
  LoopbackPeer peer;
  ASSERT_TRUE(peer.ConnectClient());
  CNetwork::StartThread();
  peer.Send(CREATE_TEXT, {"1", "0", "0", "dernier"});
  peer.CloseConnection();
  for (int i = 0; i < 400 && !CNetwork::MustQuit(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(CNetwork::MustQuit());
  EXPECT_EQ(Frame(11), 0);
  EXPECT_EQ(target.Take(), "ResetTable; KillAllDialogs; KillGameDialog");  // the queue was dropped unread
  EXPECT_FALSE(CNetwork::IsConnected());
  EXPECT_FALSE(CNetwork::IsThreadRunning());
  EXPECT_EQ(Frame(11), 0);  // never cleared
}

TEST_F(Network, EndGameReturnsToTheMenuInOneFrame) {
  LoopbackPeer peer;
  ASSERT_TRUE(peer.ConnectClient());
  CNetwork::StartThread();
  target.currentDialogId = 5;
  target.boxSerial = 2;  // a last score table is still open
  peer.Send(END_GAME, {"0"});
  AwaitQueued(1);
  EXPECT_EQ(Frame(11), 1);
  EXPECT_EQ(target.Take(), "ResetTable; KillAllDialogs; KillGameDialog; PushMainMenu");
  EXPECT_EQ(peer.Next(), "850");
  EXPECT_TRUE(peer.ClientClosed());
  EXPECT_FALSE(CNetwork::IsConnected());
  EXPECT_FALSE(CNetwork::MustQuit());
  EXPECT_EQ(Frame(11), 1);
}

// The server ends its side of the connection as soon as it reads EXIT. Here it does so even
// before the frame is written, and the receive thread has all the time it needs to see the end
// before the client disconnects: leaving is still no lost connection.
SOCKET closingPeer = INVALID_SOCKET;
void CloseOnExit(const Message& message) {
  if (message.GetType() != EXIT) return;
  shutdown(closingPeer, SHUT_WR);
  for (int i = 0; i < 40 && !CNetwork::MustQuit(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TEST_F(Network, AServerClosingOnExitDoesNotEndTheProgram) {
  LoopbackPeer peer;
  ASSERT_TRUE(peer.ConnectClient());
  CNetwork::StartThread();
  closingPeer = peer.peer;
  CNetwork::SetSendWatcher(CloseOnExit);
  CEventManager::Post(new Message(END_GAME, 0));
  EXPECT_EQ(Frame(11), 1);
  CNetwork::SetSendWatcher(nullptr);
  EXPECT_EQ(target.Take(), "ResetTable; KillAllDialogs; KillGameDialog; PushMainMenu");
  EXPECT_EQ(peer.Next(), "850");
  EXPECT_FALSE(CNetwork::MustQuit());
  EXPECT_EQ(Frame(11), 1);
}

TEST_F(Network, DisconnectStopsABlockedReceiveThread) {
  LoopbackPeer peer;
  ASSERT_TRUE(peer.ConnectClient());
  CNetwork::StartThread();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the thread waits in its read
  CNetwork::Disconnect();
  EXPECT_FALSE(CNetwork::IsThreadRunning());
  EXPECT_FALSE(CNetwork::MustQuit());  // our own disconnection is no lost connection
  EXPECT_TRUE(peer.ClientClosed());
  // Disconnecting first, then releasing: no thread can post into a released queue.
  CEventManager::Release();
  CNetwork::Disconnect();
}

TEST_F(Network, NoSocketIsLeftOpenAndNoSendRaisesSigpipe) {
  LoopbackPeer peer;
  const int before = OpenDescriptors();
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(CNetwork::Connect(""));  // a second connect closes the first
    ASSERT_TRUE(peer.Accept());
  }
  CNetwork::StartThread();
  ASSERT_TRUE(CNetwork::Connect(""));  // also with a receive thread running
  EXPECT_FALSE(CNetwork::IsThreadRunning());
  ASSERT_TRUE(peer.Accept());
  EXPECT_EQ(OpenDescriptors(), before + 2);  // the client's socket and the peer's
  CNetwork::Disconnect();
  peer.CloseConnection();
  EXPECT_EQ(OpenDescriptors(), before);

  // A send to a closed peer fails without a signal and ends the program.
  ASSERT_TRUE(peer.ConnectClient());
  peer.CloseConnection();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (int i = 0; i < 20 && !CNetwork::MustQuit(); ++i) CNetwork::Send(Make(MESSAGE, {"0", std::string(1000, 'x')}));
  EXPECT_TRUE(CNetwork::MustQuit());
  CNetwork::Disconnect();

  // With no server at all.
  closesocket(peer.listener);
  peer.listener = INVALID_SOCKET;
  EXPECT_FALSE(CNetwork::Connect(""));
  EXPECT_EQ(OpenDescriptors(), before - 1);  // the listener is gone too
}

// A peer that never answers: the main thread's look for a reply finds nothing and does not wait;
// the receive thread waits for ever, a quiet server being no lost connection.
TEST_F(Network, AQuietServerHoldsNoReaderAndIsNoLostConnection) {
  LoopbackPeer peer;
  ASSERT_TRUE(peer.ConnectClient());
  const auto start = std::chrono::steady_clock::now();
  Message* read = nullptr;
  EXPECT_EQ(CNetwork::ReceiveReady(&read), FrameReader::Step::kWaiting);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  CNetwork::StartThread();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(CNetwork::MustQuit());
}

TEST_F(Network, HostileFramesFromTheServerAreRefusedWhole) {
  LoopbackPeer peer;
  ASSERT_TRUE(peer.ConnectClient());
  target.containers = 1;
  CNetwork::StartThread();
  const std::string frames[] = {
      // A count beyond the text: the reader caps it at what 4,096 bytes can carry and reads the
      // missing parameters as empty texts; the box takes what is there.
      ::Frame("5004|99999|1|Titre|1000000|1000000|a"),
      ::Frame("5006|6|1|S|t|2000000000|2000000000|2000000000"),
      ::Frame("5006|9|1|S|t|1|1|1|Sud|-3|10"),
      ::Frame("422|2|0"),  // missing parameters
      ::Frame("501|6|1|0|0|300|1|-2147483648"),
      ::Frame("450|2|0|0"),
      ::Frame("507|4|99|0|0|0"),
      ::Frame("12345|0"),  // a screenshot asked by the server
      ::Frame("503|0"),  // an acknowledgement, which only the client sends
      ::Frame("6000|4|1|2|3|" + std::string(3000, 't')),  // a long text is kept whole
  };
  for (const std::string& f : frames) peer.SendRaw(f);
  AwaitQueued(static_cast<int>(std::size(frames)));
  Frame(1000);
  EXPECT_EQ(CEventManager::GetRefusedCount(), 7);
  ASSERT_EQ(target.calls.size(), 3u);
  EXPECT_EQ(target.calls[0], "OpenQuestionBox 1 Titre 2044 0");
  EXPECT_EQ(target.calls[1], "MoveCard 1 0 0 300 1 -2147483648");
  EXPECT_EQ(target.calls[2].size(), std::string("AddTableText 1 2 3 ").size() + 3000);
  EXPECT_FALSE(CNetwork::MustQuit());

  // A frame whose length no frame of ours has is a broken connection.
  peer.SendRaw(LengthBytes(-5));
  for (int i = 0; i < 400 && !CNetwork::MustQuit(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(CNetwork::MustQuit());
}

TEST_F(Network, TheLocalAddressIsLoopback) {
  char address[256];
  CNetwork::GetLocalAddress(address);
  EXPECT_STREQ(address, "127.0.0.1");
}

namespace {
// Shortens the silence before a probe and the probe's wait for the test's life.
struct ShortProbe {
  ShortProbe() { SilenceBeforeProbeMs = 100, ProbeAnswerMs = 300; }
  ~ShortProbe() { SilenceBeforeProbeMs = 5000, ProbeAnswerMs = 10000; }
};
}  // namespace

// A server that sends nothing is asked for its script list on a connection of its own; one that
// answers that (a game waiting on its player) keeps the game, one that does not (a frozen
// process: the kernel still takes its connections) loses it as a closed one does.
TEST_F(Network, ASilentServerIsProbedAndLostOnlyWhenTheProbeGoesUnanswered) {
  ShortProbe shortProbe;
  LoopbackPeer peer;
  ASSERT_TRUE(peer.ConnectClient());
  std::atomic<int> probes{0};
  std::atomic<bool> answering{true}, done{false};
  std::thread prober([&] {
    while (!done.load()) {
      if (!answering.load() || WaitReadable(peer.listener, 20) != 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      const SOCKET probe = accept(peer.listener, nullptr, nullptr);
      SetReceiveTimeout(probe, 1000);
      std::unique_ptr<Message> request(Message::Read(probe));
      if (request && request->GetType() == SCRIPT_REQUEST) {
        ++probes;
        Message reply(SCRIPT_REPLY_BEGIN, 0);
        Message::Write(probe, &reply);
      }
      closesocket(probe);
    }
  });
  CNetwork::StartThread();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_GE(probes.load(), 3) << "a probe every 100 ms of silence";
  EXPECT_FALSE(CNetwork::MustQuit()) << "a server that answers its probes is not lost";
  EXPECT_TRUE(peer.Quiet(0)) << "nothing of the probes goes over the game connection";

  answering.store(false);
  for (int i = 0; i < 400 && !CNetwork::MustQuit(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(CNetwork::MustQuit()) << "a server that answers nothing is lost";
  EXPECT_EQ(Frame(11), 0);
  EXPECT_FALSE(CNetwork::IsThreadRunning());
  done.store(true);
  prober.join();
  // The next connection starts with a clear flag.
  ASSERT_TRUE(peer.ConnectClient());
  EXPECT_FALSE(CNetwork::MustQuit());
}

// Leaving a game while a probe waits for its answer does not wait for the probe.
TEST_F(Network, DisconnectingCutsAProbeShort) {
  ShortProbe shortProbe;
  ProbeAnswerMs = 60000;
  LoopbackPeer peer;
  ASSERT_TRUE(peer.ConnectClient());
  CNetwork::StartThread();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the probe now waits
  const auto before = std::chrono::steady_clock::now();
  CNetwork::Disconnect();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_FALSE(CNetwork::MustQuit());
}
