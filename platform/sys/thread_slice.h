// How long the calling thread may run before the scheduler lets another thread of the machine
// run instead: a thread that answers requests in a few microseconds and then sleeps asks for a
// short slice, so that when it wakes it runs soon, rather than after the slice of whichever busy
// program holds the processor. Its share of the processors stays what it was.
#pragma once

// The calling thread's slice, in microseconds (the kernel takes 100 to 100,000). True when the
// kernel took it; a kernel without slices of this kind keeps its own, and the thread runs as before.
bool SysAskThreadSlice(int microseconds);
