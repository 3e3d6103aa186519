// The table lock: one holder at a time, and a waiter is not passed over by threads that keep
// taking the lock back.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "server/server_lock.h"

TEST(ServerMutex, OneHolderAtATime) {
  ServerMutex lock;
  std::atomic<int> inside{0};
  int counter = 0;  // guarded by the lock only
  bool overlapped = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; i++) {
        lock.Lock();
        if (inside.fetch_add(1) != 0) overlapped = true;
        counter++;
        inside.fetch_sub(1);
        lock.Unlock();
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(counter, 8 * 20000);
}

TEST(ServerMutex, AWaiterGetsItsTurnFromThreadsThatKeepTakingItBack) {
  ServerMutex lock;
  std::atomic<bool> waiterIn{false}, stop{false};
  std::atomic<long> turnsMeanwhile{0};
  std::vector<std::thread> busy;
  lock.Lock();
  for (int t = 0; t < 3; t++)
    busy.emplace_back([&] {
      while (!stop) {
        lock.Lock();
        if (!waiterIn) turnsMeanwhile++;
        lock.Unlock();
      }
    });
  std::thread waiter([&] {
    lock.Lock();
    waiterIn = true;
    lock.Unlock();
  });
  lock.Unlock();
  // The busy threads stop on their own after many turns, so a starved waiter fails the test
  // instead of hanging it.
  while (!waiterIn && turnsMeanwhile < 5000000) std::this_thread::yield();
  stop = true;
  for (std::thread& t : busy) t.join();
  waiter.join();
  EXPECT_LT(turnsMeanwhile.load(), 5000000);
}
