#include "client/local_server.h"

#include <chrono>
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

// How long a server that answered QUIT is given to close its port.
constexpr auto kPortClose = std::chrono::milliseconds(400);
using Clock = std::chrono::steady_clock;  // not SDL's: the start comes before SDL's clock starts

// A start that waits for an old server to go.
struct WaitingStart {
  std::string serverPath;
  SOCKET oldServer = INVALID_SOCKET;  // QUIT's connection while its answer is awaited
  FrameReader answer{kClientFrameKeptSize};
  Clock::time_point since;  // when QUIT was sent, then when its answer came
  bool answered = false;
};
std::unique_ptr<WaitingStart> waitingStart;

bool StartProgram(const std::string& serverPath) {
  SysCloseEndReport(&serverEnd);
  return SysStartProgram(serverPath.c_str(), LaunchToken, &startedServer, &serverEnd) == 0;
}

// QUIT to a server on the game port on a connection of its own: that connection, or
// INVALID_SOCKET when none took it (nothing is sent then). A failed write shows as a failed read
// of the answer.
SOCKET SendQuit() {
  const SOCKET s = ConnectLoopback(GamePort());
  if (s == INVALID_SOCKET) return s;
  SetNoDelay(s);
  const Message quit(QUIT, 0);
  Message::Write(s, &quit);
  return s;
}

// The QUIT connection closed, and one more made: the server tests its quit flag only after
// accepting a connection.
void LeaveQuittingServer(SOCKET* s) {
  if (*s == INVALID_SOCKET) return;
  closesocket(*s);
  *s = INVALID_SOCKET;
  const SOCKET wake = ConnectLoopback(GamePort());
  if (wake != INVALID_SOCKET) closesocket(wake);
}
}  // namespace

bool QuitLocalServer(int answerMs) {
  SOCKET s = SendQuit();
  if (s == INVALID_SOCKET) return false;
  bool answered = false;
  if (WaitReadable(s, answerMs) > 0) {
    SetReceiveTimeout(s, answerMs);  // a reply cut short waits no longer
    std::unique_ptr<Message> reply(Message::Read(s));
    answered = reply != nullptr;
  }
  LeaveQuittingServer(&s);
  return answered;
}

bool LaunchLocalServer(const std::string& serverPath) {
  if (waitingStart) LeaveQuittingServer(&waitingStart->oldServer);
  waitingStart.reset();
  const SOCKET old = SendQuit();
  if (old == INVALID_SOCKET) return StartProgram(serverPath);
  waitingStart.reset(new WaitingStart);
  waitingStart->serverPath = serverPath;
  waitingStart->oldServer = old;
  waitingStart->since = Clock::now();
  return true;
}

bool ServeLocalServerStart() {
  WaitingStart* start = waitingStart.get();
  if (!start) return false;
  const Clock::time_point now = Clock::now();
  if (!start->answered) {
    Message* reply = nullptr;
    const FrameReader::Step step = start->answer.ReadReady(start->oldServer, &reply);
    delete reply;
    if (step == FrameReader::Step::kWaiting && now - start->since < std::chrono::milliseconds(ExchangeTimeoutMs))
      return true;
    // An answer means a server on its way out: its port closes once it has left its accept loop.
    start->answered = step == FrameReader::Step::kDone;
    start->since = now;
    LeaveQuittingServer(&start->oldServer);
  }
  if (start->answered && now - start->since < kPortClose) return true;
  const std::string serverPath = start->serverPath;
  waitingStart.reset();
  StartProgram(serverPath);
  return false;
}

bool LocalServerStartWaits() { return waitingStart != nullptr; }

bool LocalServerEnded(int* exitCode) { return SysProgramEnded(&serverEnd, exitCode); }

void EndLocalServer(const std::string& serverPath) {
  // Its end, by our own hand, is not told.
  SysCloseEndReport(&serverEnd);
  SysEndProgram(startedServer, serverPath.c_str());
  startedServer = -1;
}

void StopLocalServer(const std::string& serverPath) {
  if (waitingStart) LeaveQuittingServer(&waitingStart->oldServer);
  waitingStart.reset();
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
