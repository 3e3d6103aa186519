#include "client/local_server.h"

#include <SDL.h>

#include "client/net/network.h"
#include "common/launch_token.h"
#include "common/message.h"
#include "platform/sys/process.h"
#include "common/protocol.h"

bool QuitLocalServer() {
  if (!CNetwork::Connect("")) return false;
  CNetwork::Send(new Message(QUIT, 0));
  delete CNetwork::Receive();
  CNetwork::Disconnect();
  // The server tests its quit flag only after accepting a connection.
  if (CNetwork::Connect("")) CNetwork::Disconnect();
  return true;
}

bool LaunchLocalServer(const std::string& serverPath) {
  QuitLocalServer();
  SDL_Delay(400);
  return SysStartProgram(serverPath.c_str(), LaunchToken) == 0;
}

std::string ServerProgramPath() {
  char path[4096];
  return SysProgramBeside("server", path, sizeof path) == 0 ? path : "";
}
