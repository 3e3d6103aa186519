// The client program's entry: notes the "-windowed" switch, runs the client object (start-up,
// then the frame loop until the player quits), tears it down, and opens the local page.
#include "client/client.h"
#include "client/command_line.h"
#include <cstdlib>

#include "platform/sys/files.h"
#include "platform/sys/process.h"

int main(int argc, char** argv) {
  if (IsWindowedSwitch(SysCommandLineRest(argc, argv).c_str())) WindowedMode = 1;
  CClient* client = new CClient();
  client->StartUp();
  client->MainLoop();
  delete client;
  if (!getenv("CI")) SysShellOpen(".\\html\\index.html");
  return 0;
}
