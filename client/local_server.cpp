#include "client/local_server.h"

#include <SDL.h>

#include <memory>

#include "common/game_port.h"
#include "common/launch_token.h"
#include "common/message.h"
#include "common/protocol.h"
#include "platform/sys/process.h"
#include "platform/sys/sockets.h"

namespace {
int startedServer = -1;  // process id of the server this client started last
int serverEnd = -1;      // where its end is told
}  // namespace

bool QuitLocalServer(int answerMs) {
  const SOCKET s = ConnectLoopback(GamePort());
  if (s == INVALID_SOCKET) return false;
  SetNoDelay(s);
  const Message quit(QUIT, 0);
  bool answered = false;
  if (Message::Write(s, &quit) == 0 && WaitReadable(s, answerMs) > 0) {
    SetReceiveTimeout(s, answerMs);  // a reply cut short waits no longer
    std::unique_ptr<Message> reply(Message::Read(s));
    answered = reply != nullptr;
  }
  closesocket(s);
  // The server tests its quit flag only after accepting a connection.
  const SOCKET wake = ConnectLoopback(GamePort());
  if (wake != INVALID_SOCKET) closesocket(wake);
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
  if (!QuitLocalServer(kTeardownAnswerMs)) EndLocalServer(serverPath);
}

bool RestartLocalServer(const std::string& serverPath) {
  EndLocalServer(serverPath);
  return LaunchLocalServer(serverPath);
}

std::string ServerProgramPath() {
  char path[4096];
  return SysProgramBeside("server", path, sizeof path) == 0 ? path : "";
}
