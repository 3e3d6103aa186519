#include "server/server_lock.h"

#include <thread>

void ServerMutex::Lock() {
  std::unique_lock<std::mutex> guard(state);
  if (!locked) {
    Taken();
    return;
  }
  Waiter me;
  waiters.push_back(&me);
  for (;;) {
    me.wake.wait(guard, [&] { return me.called; });
    me.called = false;
    if (!locked) {
      next = nullptr;
      Taken();
      return;
    }
    me.awake = true;
    guard.unlock();
    const auto until = std::chrono::steady_clock::now() + AwakeFor;
    while (!me.given.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
      std::this_thread::yield();
    guard.lock();
    if (me.given) {
      CallNext();
      return;
    }
    // Nobody let go meanwhile: asleep again, first in line.
    me.awake = false;
    next = nullptr;
    if (!locked) {
      Taken();
      return;
    }
    waiters.push_front(&me);
  }
}

void ServerMutex::Taken() {
  locked = true;
  CallNext();
}

void ServerMutex::Unlock() {
  std::lock_guard<std::mutex> guard(state);
  if (next && next->awake) {
    next->given.store(true, std::memory_order_release);  // the lock stays taken, for it
    next = nullptr;
    return;
  }
  locked = false;
  CallNext();
}

void ServerMutex::CallNext() {
  if (next || waiters.empty()) return;
  next = waiters.front();
  waiters.pop_front();
  next->called = true;
  next->wake.notify_one();  // under the guard: the waiter may return as soon as it is released
}

