// A game's table lock, which serialises the handling of the messages of one game: its seats'
// threads, and those that read its table for a list or a join, take it in turn.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

// One holder at a time, taken in turn. Whenever the lock is taken or freed with threads asleep
// on it, the longest waiter is woken ahead of time; once on a processor it waits awake, and the
// holder hands the lock straight to it. A free lock goes to whoever asks first only while no
// woken waiter is awake yet, so the server never idles for a thread to wake up. A plain mutex
// instead puts a woken thread that finds the lock taken back at the end of the line: on a busy
// machine the threads that keep running take the lock again and again while a sleeping one
// waits for tens of milliseconds. Not recursive.
class ServerMutex {
 public:
  // How long a woken waiter waits awake before it sleeps again: a few handlings of a message.
  static constexpr std::chrono::microseconds AwakeFor{200};

  void Lock();
  void Unlock();

 private:
  struct Waiter {
    std::condition_variable wake;
    bool called = false;             // woken: next in line
    bool awake = false;              // on a processor, waiting to be handed the lock
    std::atomic<bool> given{false};  // the lock was handed over: it is ours
  };

  // Wakes the longest waiter unless one woken before is still next in line.
  void CallNext();
  // The lock is ours; wakes the next in line ahead of time.
  void Taken();

  std::mutex state;  // guards the fields below, held for a few instructions at a time
  bool locked = false;
  Waiter* next = nullptr;       // woken, next in line
  std::deque<Waiter*> waiters;  // asleep, in the order they are woken
};

