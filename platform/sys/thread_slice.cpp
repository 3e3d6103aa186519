#include "platform/sys/thread_slice.h"

#include <linux/sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

// The kernel's sched_attr, as sched_setattr(2) reads it.
struct SchedulingAttributes {
  uint32_t size;
  uint32_t policy;
  uint64_t flags;
  int32_t nice;
  uint32_t priority;
  uint64_t runtime;  // for the normal policy: the slice, in nanoseconds
  uint64_t deadline;
  uint64_t period;
};

}  // namespace

bool SysAskThreadSlice(int microseconds) {
  if (microseconds <= 0) return false;
  SchedulingAttributes attributes{};
  attributes.size = sizeof attributes;
  attributes.policy = SCHED_NORMAL;
  // The thread's nice value stays as it is: only the slice changes.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  if (errno != 0) return false;
  attributes.nice = nice;
  attributes.runtime = static_cast<uint64_t>(microseconds) * 1000;
  return syscall(SYS_sched_setattr, 0, &attributes, 0) == 0;
}
