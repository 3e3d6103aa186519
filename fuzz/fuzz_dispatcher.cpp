// The server's dispatcher on a stream of frames: one server runs in the process over the game
// folder; each input is one connection that sends a frame per line of the input ("type|count|
// p1|..."), closes its sending side and reads whatever the server answers until it hangs up.
// A request to quit ends that server; the next input starts a new one.
#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/sys/sockets.h"
#include "common/protocol.h"
#include "server/server.h"

namespace {
struct RunningServer {
  std::unique_ptr<Server> server;
  std::thread thread;
  std::atomic<bool> done{false};
  int port = 0;
};

RunningServer* running = nullptr;

void Start() {
  running = new RunningServer;
  running->server.reset(new Server(0, GAME_FOLDER));
  running->thread = std::thread([] {
    running->server->Run();
    running->done = true;
  });
  for (int i = 0; i < 1000 && running->server->GetListeningPort() == 0 && !running->done; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  running->port = running->server->GetListeningPort();
  if (!running->port) std::abort();
}

// After a quit the accept loop waits for one more connection before it tears down.
void RestartIfQuit() {
  SOCKET wake = ConnectLoopback(running->port);
  if (wake != INVALID_SOCKET) closesocket(wake);
  for (int i = 0; i < 500 && !running->done; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (!running->done) return;  // no quit after all: the wake-up was an ordinary client
  running->thread.join();
  delete running;
  Start();
}

std::string Frames(const uint8_t* data, size_t size, bool* asksQuit) {
  std::string frames;
  size_t begin = 0;
  while (begin < size) {
    size_t end = begin;
    while (end < size && data[end] != '\n') end++;
    const std::string text(reinterpret_cast<const char*>(data) + begin, end - begin);
    const uint32_t length = static_cast<uint32_t>(text.size() + 1);
    for (int k = 0; k < 4; k++) frames += static_cast<char>(length >> (8 * k));
    frames += text;
    frames += '\0';
    const size_t type = text.find_first_not_of('|');
    if (type != std::string::npos && std::strtol(text.c_str() + type, nullptr, 10) == QUIT) *asksQuit = true;
    begin = end + 1;
  }
  return frames;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!running) Start();
  bool asksQuit = false;
  const std::string frames = Frames(data, size, &asksQuit);
  SOCKET s = ConnectLoopback(running->port);
  if (s == INVALID_SOCKET) return 0;
  timeval wait{10, 0};  // a server that neither answers nor hangs up shows as a slow input
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  SendAll(s, frames.data(), static_cast<int>(frames.size()));
  shutdown(s, SHUT_WR);
  char answer[65536];
  while (recv(s, answer, sizeof answer, 0) > 0) {
  }
  closesocket(s);
  if (asksQuit) RestartIfQuit();
  return 0;
}
