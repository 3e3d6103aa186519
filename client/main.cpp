// The client program's entry. It notes the "-windowed" switch; the client object that starts
// the game on it joins the program with the 3D engine.
#include <cstdio>

#include "client/command_line.h"
#include "platform/sys/process.h"

int main(int argc, char** argv) {
  if (IsWindowedSwitch(SysCommandLineRest(argc, argv).c_str())) WindowedMode = 1;
  std::fprintf(stderr, "Pelmora: the 3D client is not part of this build yet\n");
  return 1;
}
