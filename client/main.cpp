// The client program's entry: notes the "-windowed" switch, runs the client object (start-up,
// then the frame loop until the player quits), tears it down, and opens the local page; exits
// with 1, without the page, when the client could not start.
#include "client/client.h"
#include "client/command_line.h"
#include <cstdlib>

#include "platform/sys/files.h"
#include "platform/sys/process.h"

int main(int argc, char** argv) {
  if (IsWindowedSwitch(SysCommandLineRest(argc, argv).c_str())) WindowedMode = 1;
  CClient* client = new CClient();
  const bool started = client->StartUp();
  if (started) client->MainLoop();
  delete client;
  if (!started) return 1;
  if (!getenv("CI")) SysShellOpen(".\\html\\index.html");
  return 0;
}
