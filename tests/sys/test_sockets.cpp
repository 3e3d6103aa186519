#include "platform/sys/sockets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/sys/socket_pair.h"

namespace {
void IgnoreSignal(int) {}
}  // namespace

TEST(Sockets, WholeBuffersCrossOverShortCounts) {
  SocketPair pair;
  std::string sent(8 << 20, '\0');
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 131 + (i >> 13));
  std::thread writer([&] { EXPECT_EQ(SendAll(pair.a, sent.data(), static_cast<int>(sent.size())),
                                     static_cast<int>(sent.size())); });
  std::string received(sent.size(), '\0');
  EXPECT_EQ(ReceiveAll(pair.b, &received[0], static_cast<int>(received.size())),
            static_cast<int>(received.size()));
  writer.join();
  EXPECT_TRUE(received == sent);
}

// The time a sender may be held counts from the first full buffer, whatever the peer reads
// after it: a peer that takes a byte now and then cannot hold the sender past it, and one that
// reads everything lets the whole buffer through.
TEST(Sockets, SendWithinAnswersInTimeWhateverThePeerReads) {
  constexpr int kTimeoutMs = 200;
  const std::string sent(8 << 20, 'x');
  {
    SocketPair pair;
    std::atomic<bool> done{false};
    std::thread trickle([&] {
      char byte;
      while (!done && recv(pair.b, &byte, 1, 0) == 1) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendAllWithin(pair.a, sent.data(), static_cast<int>(sent.size()), kTimeoutMs), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kTimeoutMs + 2000));
    done = true;
    shutdown(pair.b, SHUT_RDWR);
    trickle.join();
  }
  {
    SocketPair pair;
    std::thread reader([&] {
      std::string received(sent.size(), '\0');
      EXPECT_EQ(ReceiveAll(pair.b, &received[0], static_cast<int>(received.size())),
                static_cast<int>(received.size()));
    });
    EXPECT_EQ(SendAllWithin(pair.a, sent.data(), static_cast<int>(sent.size()), 5000), static_cast<int>(sent.size()));
    reader.join();
  }
}

TEST(Sockets, InterruptedReceiveGoesOn) {
  struct sigaction action = {};
  action.sa_handler = IgnoreSignal;  // no SA_RESTART: a blocked recv fails with EINTR
  struct sigaction previous;
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  SocketPair pair;
  pthread_t reader = pthread_self();
  std::thread writer([&] {
    for (int i = 0; i < 20; ++i) {
      pthread_kill(reader, SIGUSR1);
      usleep(1000);
    }
    EXPECT_EQ(SendAll(pair.a, "abcd", 4), 4);
  });
  char buffer[4];
  EXPECT_EQ(ReceiveAll(pair.b, buffer, 4), 4);
  writer.join();
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  sigaction(SIGUSR1, &previous, nullptr);
}

TEST(Sockets, ClosedPeers) {
  char buffer[8] = "1234567";
  {
    SocketPair pair;
    ASSERT_EQ(SendAll(pair.a, buffer, 3), 3);
    SocketPair::Close(pair.a);
    EXPECT_EQ(ReceiveAll(pair.b, buffer, 4), 0);  // 3 of 4 bytes, then the close
  }
  {
    SocketPair pair;
    SocketPair::Close(pair.b);
    EXPECT_EQ(SendAll(pair.a, buffer, 8), -1);  // no SIGPIPE
  }
}

TEST(Sockets, LoopbackConnectAndListen) {
  for (int port : {0, -1, 70000}) EXPECT_EQ(ConnectLoopback(port), INVALID_SOCKET) << port;
  EXPECT_EQ(ListenLoopback(70000, 1), INVALID_SOCKET);

  SOCKET listener = ListenLoopback(0, 1);
  ASSERT_NE(listener, INVALID_SOCKET);
  const int port = SocketLocalPort(listener);
  SOCKET client = ConnectLoopback(port);
  ASSERT_NE(client, INVALID_SOCKET);
  SOCKET served = accept(listener, nullptr, nullptr);
  ASSERT_NE(served, INVALID_SOCKET);
  EXPECT_EQ(SetNoDelay(served), 0);
  // The server side closes first, so its port is left in TIME_WAIT.
  closesocket(served);
  char byte;
  EXPECT_EQ(ReceiveAll(client, &byte, 1), 0);
  closesocket(client);
  closesocket(listener);

  // A restarted server binds the same port at once.
  SOCKET again = ListenLoopback(port, 1);
  EXPECT_NE(again, INVALID_SOCKET);
  SOCKET second = ConnectLoopback(port);
  EXPECT_NE(second, INVALID_SOCKET);
  closesocket(second);
  closesocket(again);
  EXPECT_EQ(ConnectLoopback(port), INVALID_SOCKET);  // nobody listens any more
}

TEST(Sockets, ReceiveTimeoutEndsASilentWaitAndCanBeCleared) {
  SocketPair pair;
  ASSERT_EQ(SetReceiveTimeout(pair.b, 50), 0);
  char byte;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReceiveAll(pair.b, &byte, 1), -1);  // a timeout is a failure, not a closed peer
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
  ASSERT_EQ(SetReceiveTimeout(pair.b, 0), 0);
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SendAll(pair.a, "x", 1);
  });
  EXPECT_EQ(ReceiveAll(pair.b, &byte, 1), 1);  // no limit any more
  late.join();
  EXPECT_EQ(SetReceiveTimeout(pair.b, -1), -1);
}
