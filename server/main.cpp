// The server program: runs only when started by the client with the launch token, in the game
// folder, and ends with exit code 1 in every case.
#include <strings.h>

#include <string>

#include "common/launch_token.h"
#include "common/user_folder.h"
#include "platform/sys/message_box.h"
#include "server/server.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; i++) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  if (strcasecmp(commandLine.c_str(), LaunchToken) != 0) {
    SysMessageBox("Lancez Pelmora.exe", "Pelmora");
    return 1;
  }
  ReadGamePath();
  Server server(ServerPort, ".");
  if (server.HasScriptList()) server.Run();
  return 1;
}
