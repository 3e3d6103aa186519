// The server program: runs only when started by the client with the launch token, in the game
// folder, and ends with exit code 1 in every case.
#include <strings.h>

#include "common/game_port.h"
#include "common/launch_token.h"
#include "common/user_folder.h"
#include "platform/sys/message_box.h"
#include "platform/sys/process.h"
#include "server/random.h"
#include "server/server.h"

int main(int argc, char** argv) {
  if (strcasecmp(SysCommandLineRest(argc, argv).c_str(), LaunchToken) != 0) {
    SysMessageBox("Lancez Pelmora.exe", "Pelmora");
    return 1;
  }
  ReadGamePath();
  RandomSeedFromEnvironment();
  Server server(GamePort(), ".");
  if (server.HasScriptList()) server.Run();
  return 1;
}
