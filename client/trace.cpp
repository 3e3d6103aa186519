#include "client/trace.h"

int Log(const char*, ...) { return 1; }
int Log(int, const char*, ...) { return 1; }
int CloseLog() { return 0; }
