// The client's trace entry. This build writes no trace: every call does nothing.
#pragma once

// Returns 1.
int Log(const char* format, ...);
int Log(int levelMask, const char* format, ...);
// Returns 0.
int CloseLog();
