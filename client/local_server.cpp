#include "client/local_server.h"

#include <SDL.h>

#include "client/net/network.h"
#include "common/launch_token.h"
#include "common/message.h"
#include "platform/sys/process.h"
#include "common/protocol.h"

namespace {
int startedServer = -1;  // process id of the server this client started last
int serverEnd = -1;      // where its end is told
}  // namespace

bool QuitLocalServer() {
  if (!CNetwork::Connect("")) return false;
  CNetwork::Send(new Message(QUIT, 0));
  Message* reply = CNetwork::Receive();
  const bool answered = reply != nullptr;
  delete reply;
  CNetwork::Disconnect();
  // The server tests its quit flag only after accepting a connection.
  if (CNetwork::Connect("")) CNetwork::Disconnect();
  return answered;
}

bool LaunchLocalServer(const std::string& serverPath) {
  // A server that answered is on its way out: its port closes once it has left its accept loop.
  if (QuitLocalServer()) SDL_Delay(400);
  SysCloseEndReport(&serverEnd);
  return SysStartProgram(serverPath.c_str(), LaunchToken, &startedServer, &serverEnd) == 0;
}

bool LocalServerEnded(int* exitCode) { return SysProgramEnded(&serverEnd, exitCode); }

void EndLocalServer(const std::string& serverPath) {
  // Its end, by our own hand, is not told.
  SysCloseEndReport(&serverEnd);
  SysEndProgram(startedServer, serverPath.c_str());
  startedServer = -1;
}

void StopLocalServer(const std::string& serverPath) {
  if (!QuitLocalServer()) EndLocalServer(serverPath);
}

bool RestartLocalServer(const std::string& serverPath) {
  EndLocalServer(serverPath);
  return LaunchLocalServer(serverPath);
}

std::string ServerProgramPath() {
  char path[4096];
  return SysProgramBeside("server", path, sizeof path) == 0 ? path : "";
}
