// The server program: runs only when started by the client with the launch token, in the game
// folder. It ends with 0 after a quit, 2 when its port is taken by another program, and 1 in
// every other failure.
#include <strings.h>

#include "common/game_port.h"
#include "common/launch_token.h"
#include "common/server_exit.h"
#include "common/user_folder.h"
#include "platform/sys/message_box.h"
#include "platform/sys/process.h"
#include "server/random.h"
#include "server/server.h"

int main(int argc, char** argv) {
  if (strcasecmp(SysCommandLineRest(argc, argv).c_str(), LaunchToken) != 0) {
    SysMessageBox("Lancez Pelmora.exe", "Pelmora");
    return kServerExitFailure;
  }
  ReadGamePath();
  RandomSeedFromEnvironment();
  Server server(GamePort(), ".");
  return server.HasScriptList() ? server.Run() : kServerExitFailure;
}
