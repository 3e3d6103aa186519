// The client's command line: its one switch, "-windowed".
#pragma once

// Set by the entry when the command line asks for a window.
extern int WindowedMode;

// True when the rest of the command line (what follows the program's name) is "-windowed" in
// any letter case; the switch must be the whole rest.
bool IsWindowedSwitch(const char* rest);
