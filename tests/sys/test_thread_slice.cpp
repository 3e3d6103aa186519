// A thread's slice as the kernel reports it for the thread (/proc/thread-self/sched), after it
// asked one: taken within the kernel's range, refused outside it, the thread's own only.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <string>
#include <thread>

#include "platform/sys/thread_slice.h"

namespace {

// The calling thread's slice in nanoseconds, -1 when the kernel does not tell it.
long long SliceOfThisThread() {
  std::ifstream sched("/proc/thread-self/sched");
  std::string line;
  while (std::getline(sched, line))
    if (line.rfind("se.slice", 0) == 0) return std::stoll(line.substr(line.find(':') + 1));
  return -1;
}

// Whether this kernel tells and takes a thread's slice, asked on a thread of its own.
bool KernelTakesSlices() {
  bool taken = false;
  std::thread([&taken] { taken = SliceOfThisThread() >= 0 && SysAskThreadSlice(100) && SliceOfThisThread() == 100000; })
      .join();
  return taken;
}

TEST(ThreadSlice, TheKernelGivesTheSliceAskedWithinItsRange) {
  if (!KernelTakesSlices()) GTEST_SKIP() << "this kernel does not report or take a thread's slice";
  struct Case {
    int microseconds;
    bool taken;
    long long slice;  // nanoseconds, once taken
  } cases[] = {
      {100, true, 100000}, {250, true, 250000}, {5000, true, 5000000}, {0, false, 0}, {-3, false, 0},
  };
  for (const Case& c : cases) {
    std::thread([&c] {
      const long long before = SliceOfThisThread();
      const int niceBefore = getpriority(PRIO_PROCESS, 0);
      EXPECT_EQ(SysAskThreadSlice(c.microseconds), c.taken) << c.microseconds;
      EXPECT_EQ(SliceOfThisThread(), c.taken ? c.slice : before) << c.microseconds;
      EXPECT_EQ(getpriority(PRIO_PROCESS, 0), niceBefore) << "the share of the processors stays";
    }).join();
  }
}

TEST(ThreadSlice, OnlyTheAskingThreadChangesItsSlice) {
  if (!KernelTakesSlices()) GTEST_SKIP() << "this kernel does not report or take a thread's slice";
  const long long mine = SliceOfThisThread();
  std::thread([] { EXPECT_TRUE(SysAskThreadSlice(100)); }).join();
  EXPECT_EQ(SliceOfThisThread(), mine);
}

}  // namespace
