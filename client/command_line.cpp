#include "client/command_line.h"

#include <strings.h>

int WindowedMode = 0;

bool IsWindowedSwitch(const char* rest) { return rest && strcasecmp(rest, "-windowed") == 0; }
