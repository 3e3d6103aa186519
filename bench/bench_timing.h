// Timing for the benchmarks: the processor time of the calling thread, and the best of several
// runs of a piece of work (the least disturbed one on a shared machine).
#pragma once

#include <time.h>

inline double CpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

template <class Work>
double BestSeconds(int runs, Work work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const double start = CpuSeconds();
    work();
    const double t = CpuSeconds() - start;
    if (t < best) best = t;
  }
  return best;
}
