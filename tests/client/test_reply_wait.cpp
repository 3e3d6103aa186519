// Replies awaited once a frame instead of read on the spot: against the project's own server over
// loopback, the script list and the creation's reply come whole and the table messages behind the
// reply stay for the receive thread; a peer that answers nothing ends the wait at the exchange's
// time-out, told as lasting from half a second on; one that closes ends it at once; Escape's cancel
// ends it unserved.
#include "client/net/reply_wait.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/protocol.h"
#include "tests/client/client_fixture.h"
#include "tests/server/server_harness.h"
#include "tests/server/shipped_server_folder.h"

namespace {
// What a wait was given and how it ended; the reply is whole at the message of type `last`.
struct Record {
  std::vector<std::string> messages;
  int ends = 0, cancels = 0;
  bool whole = false;
};

class RecordingWait : public CReplyWait {
 public:
  RecordingWait(Record* record, int last) : record_(record), last_(last) {}
  bool Take(std::unique_ptr<Message> message) override {
    record_->messages.push_back(Flatten(*message));
    return message->GetType() == last_;
  }
  void End(bool whole) override { ++record_->ends, record_->whole = whole; }
  void Cancel() override { ++record_->cancels; }

 private:
  Record* record_;
  int last_;
};

// Frames, a millisecond apart, until the wait is over or 10 s have passed; how long the wait was
// told as lasting before it ended, in milliseconds.
int ServeUntilOver() {
  int told = 0;
  for (int i = 0; i < 10000 && ReplyAwaited(); ++i) {
    ServeReplyWait();
    if (!ReplyAwaited()) break;
    told += ReplyWaitLasts();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(ReplyWaitLasts()) << "an ended wait is still told";
  return told;
}

class ReplyWaitTest : public EventManagerTest {
 protected:
  void TearDown() override {
    DropReplyWait();
    CNetwork::Disconnect();
    ExchangeTimeoutMs = savedTimeout;
    EventManagerTest::TearDown();
  }
  const int savedTimeout = ExchangeTimeoutMs;
};

}  // namespace

TEST_F(ReplyWaitTest, TheRealServersRepliesComeWholeAndLeaveTheTableToTheReceiveThread) {
  ServerFolder folder;
  TestServer server(folder.folder.Path());
  ASSERT_GT(server.port, 0);
  UseGamePort(server.port);
  ASSERT_TRUE(CNetwork::Connect(""));

  Record list;
  CNetwork::Send(Make(SCRIPT_REQUEST));
  AwaitReply(std::make_unique<RecordingWait>(&list, SCRIPT_REPLY_END));
  ServeUntilOver();
  ASSERT_EQ(list.ends, 1);
  EXPECT_TRUE(list.whole);
  ASSERT_GE(list.messages.size(), 3u);
  EXPECT_EQ(list.messages.front(), std::to_string(SCRIPT_REPLY_BEGIN));
  EXPECT_NE(std::find(list.messages.begin(), list.messages.end(), std::to_string(SCRIPT_REPLY) + "|belote"),
            list.messages.end());
  EXPECT_EQ(list.messages.back(), std::to_string(SCRIPT_REPLY_END));

  Record create;
  CNetwork::Send(Make(CREATE_REQUEST, {"belote", "Joueur"}));
  AwaitReply(std::make_unique<RecordingWait>(&create, CREATE_REPLY));
  EXPECT_EQ(ServeUntilOver(), 0) << "a prompt server's reply was told as slow";
  ASSERT_EQ(create.messages.size(), 1u);
  EXPECT_EQ(create.messages[0].rfind(std::to_string(CREATE_REPLY) + "|1|", 0), 0u) << create.messages[0];
  EXPECT_TRUE(create.whole);

  // The table the server sends behind its reply reaches the queue whole, its first message first.
  CNetwork::StartThread();
  for (int i = 0; i < 2000 && CEventManager::GetQueueLength() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GT(CEventManager::GetQueueLength(), 0);
  Frame(16);
  ASSERT_FALSE(target.calls.empty());
  EXPECT_EQ(target.calls.front().rfind("CreateContainer", 0), 0u) << target.calls.front();
}

// A peer that takes the request and answers nothing (a frozen server): told as lasting from half a
// second on, then the end at the time-out, not whole. One that sends half a frame and closes:
// the end at once.
TEST_F(ReplyWaitTest, SilenceEndsAtTheTimeOutAndAClosedPeerAtOnce) {
  LoopbackPeer peer;
  ASSERT_TRUE(peer.ConnectClient());
  ExchangeTimeoutMs = static_cast<int>(kReplyToldAfterMs) + 300;
  Record silent;
  CNetwork::Send(Make(SCRIPT_REQUEST));
  const auto asked = std::chrono::steady_clock::now();
  AwaitReply(std::make_unique<RecordingWait>(&silent, SCRIPT_REPLY_END));
  const int told = ServeUntilOver();
  // The client counts whole milliseconds.
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(ExchangeTimeoutMs - 1));
  EXPECT_EQ(silent.ends, 1);
  EXPECT_FALSE(silent.whole);
  EXPECT_GT(told, 0) << "the wait was never told";
  EXPECT_LT(told, 300) << "told before half a second";

  ASSERT_TRUE(peer.ConnectClient());
  ExchangeTimeoutMs = 60000;
  std::unique_ptr<Message> begin(Make(SCRIPT_REPLY_BEGIN));
  ASSERT_EQ(Message::Write(peer.peer, begin.get()), 0);
  const char half[] = {20, 0, 0, 0, '1', '0', '2'};
  ASSERT_EQ(SendAll(peer.peer, half, sizeof half), static_cast<int>(sizeof half));
  peer.CloseConnection();
  Record closed;
  AwaitReply(std::make_unique<RecordingWait>(&closed, SCRIPT_REPLY_END));
  ServeUntilOver();
  EXPECT_EQ(closed.messages, std::vector<std::string>{std::to_string(SCRIPT_REPLY_BEGIN)});
  EXPECT_EQ(closed.ends, 1);
  EXPECT_FALSE(closed.whole);
}

// Escape's cancel: the wait's Cancel, no End, nothing awaited; a new wait cancels the one before.
TEST_F(ReplyWaitTest, ACancelledWaitIsNeverEnded) {
  LoopbackPeer peer;
  ASSERT_TRUE(peer.ConnectClient());
  Record first, second;
  AwaitReply(std::make_unique<RecordingWait>(&first, CREATE_REPLY));
  EXPECT_TRUE(ReplyAwaited());
  AwaitReply(std::make_unique<RecordingWait>(&second, CREATE_REPLY));
  EXPECT_EQ(first.cancels, 1);
  EXPECT_TRUE(CancelReplyWait());
  EXPECT_FALSE(ReplyAwaited());
  EXPECT_FALSE(CancelReplyWait()) << "nothing left to cancel";
  std::unique_ptr<Message> reply(Make(CREATE_REPLY, {"1", "7"}));
  ASSERT_EQ(Message::Write(peer.peer, reply.get()), 0);
  EXPECT_FALSE(ServeReplyWait());
  EXPECT_EQ(first.ends + second.ends, 0);
  EXPECT_EQ(second.cancels, 1);
  EXPECT_TRUE(first.messages.empty() && second.messages.empty());
}
