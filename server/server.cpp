#include "server/server.h"

#include <SDL.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/server_exit.h"
#include "platform/sys/files.h"
#include "platform/sys/profile.h"
#include "server/client_record.h"
#include "server/game.h"
#include "server/server_frame.h"
#include "server/trace.h"

namespace {

// A restarted server may find its port still held for a moment by the one it replaces, which
// closes its listener as soon as the connection that wakes it after its quit arrives. A port held
// longer than that belongs to another program.
constexpr int BindAttempts = 10;
constexpr int BindRetryMs = 100;

// A language code goes into file names: a short word of letters, else "fr".
std::string CheckedLang(const char* text) {
  const size_t n = std::strlen(text);
  bool ok = n >= 1 && n <= 15;
  for (size_t i = 0; ok && i < n; i++) ok = std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_';
  return ok ? std::string(text) : std::string("fr");
}

}  // namespace

Server::Server(int port, const std::string& folder)
    : port(port),
      folder(folder),
      gamesMutex(SDL_CreateMutex()),
      clientsMutex(SDL_CreateMutex()),
      handshake(SDL_CreateSemaphore(0)) {
  char value[256];
  GetPrivateProfileString("Game", "Lang", "fr", value, sizeof value, (folder + "/game.ini").c_str());
  lang = CheckedLang(value);
  scriptListFound = LoadScriptList(folder + "/server_listscripts_" + lang + ".txt", lang.c_str()) == 0;
}

Server::~Server() {
  for (Game* g : games) delete g;
  games.clear();
  for (ClientThreadRecord* r : clientThreads) {
    if (r->thread) SDL_WaitThread(r->thread, nullptr);
    delete r;
  }
  clientThreads.clear();
  SDL_DestroySemaphore(handshake);
  SDL_DestroyMutex(clientsMutex);
  SDL_DestroyMutex(gamesMutex);
}

int Server::LoadScriptList(const std::string& file, const char* language) {
  FILE* f = SysOpenFile(file.c_str(), "r");
  if (!f) return -1;
  char line[2047];
  while (fgets(line, sizeof line, f)) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    if (n == 0) continue;
    const std::string path = folder + "/games/" + language + "/" + line + ".pl";
    if (FILE* script = SysOpenFile(path.c_str(), "r")) {
      fclose(script);
      scripts.emplace_back(line);
    } else {
      Trace(1, "script %s cannot be opened", path.c_str());
    }
  }
  fclose(f);
  return 0;
}

bool Server::IsListed(const char* name) const {
  for (const std::string& s : scripts)
    if (s == name) return true;
  return false;
}

bool Server::QuitRequested() { return quit.load() != 0; }

void Server::WakeAcceptLoop() {
  const SOCKET wake = ConnectLoopback(listeningPort.load());
  if (wake != INVALID_SOCKET) closesocket(wake);
}

int Server::Run() {
  int error = 0;
  for (int attempt = 0; attempt < BindAttempts && listener == INVALID_SOCKET; attempt++) {
    if (attempt) SDL_Delay(BindRetryMs);
    listener = ListenLoopback(port, SOMAXCONN);
    error = errno;
    if (listener == INVALID_SOCKET && error != EADDRINUSE) break;  // waiting would not help
  }
  if (listener == INVALID_SOCKET) {
    if (error == EADDRINUSE) {
      std::fprintf(stderr, "server: port %d of 127.0.0.1 is taken by another program; not started\n", port);
      return kServerExitPortTaken;
    }
    std::fprintf(stderr, "server: cannot listen on port %d of 127.0.0.1: %s\n", port, std::strerror(error));
    return kServerExitFailure;
  }
  listeningPort = SocketLocalPort(listener);

  while (!QuitRequested()) {
    sockaddr_in peer;
    socklen_t peerLength = sizeof peer;
    const SOCKET s = accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength);
    if (QuitRequested()) {
      if (s != INVALID_SOCKET) closesocket(s);  // the wake-up connection gets no thread
      break;
    }
    if (s == INVALID_SOCKET) {
      if (errno != EINTR && errno != ECONNABORTED) SDL_Delay(10);  // out of descriptors: do not spin
      continue;
    }
    if (SetNoDelay(s) != 0) Trace(1, "TCP_NODELAY failed");
    ReapFinishedThreads();

    ClientThreadRecord* record = new ClientThreadRecord;
    record->socket = s;
    record->peer = peer;
    SDL_LockMutex(clientsMutex);
    clientThreads.push_back(record);
    record->thread = SDL_CreateThread(ClientThreadEntry, new std::pair<Server*, ClientThreadRecord*>(this, record));
    if (!record->thread) clientThreads.pop_back();
    SDL_UnlockMutex(clientsMutex);
    if (!record->thread) {
      Trace(1, "no thread for a connection");
      closesocket(s);
      delete record;
      continue;
    }
    SDL_SemWait(handshake);
  }
  closesocket(listener);
  listener = INVALID_SOCKET;
  listeningPort = 0;
  Teardown();
  return kServerExitQuit;
}

void Server::ReapFinishedThreads() {
  std::vector<ClientThreadRecord*> done;
  SDL_LockMutex(clientsMutex);
  for (size_t i = 0; i < clientThreads.size();) {
    if (clientThreads[i]->finished) {
      done.push_back(clientThreads[i]);
      clientThreads.erase(clientThreads.begin() + i);
    } else {
      i++;
    }
  }
  SDL_UnlockMutex(clientsMutex);
  for (ClientThreadRecord* r : done) {
    SDL_WaitThread(r->thread, nullptr);
    delete r;
  }
}

void Server::Teardown() {
  // Wake every client thread: its read fails, it leaves its game and ends. They are joined
  // without the games list's lock, which they need to finish.
  std::vector<ClientThreadRecord*> records;
  SDL_LockMutex(clientsMutex);
  for (ClientThreadRecord* r : clientThreads)
    if (r->socket != INVALID_SOCKET) shutdown(r->socket, SD_BOTH);
  records.swap(clientThreads);
  SDL_UnlockMutex(clientsMutex);
  for (ClientThreadRecord* r : records) {
    SDL_WaitThread(r->thread, nullptr);
    delete r;
  }
  SDL_LockMutex(gamesMutex);
  for (Game* g : games) delete g;
  games.clear();
  SDL_UnlockMutex(gamesMutex);
}

int Server::ClientThreadEntry(void* data) {
  auto* start = static_cast<std::pair<Server*, ClientThreadRecord*>*>(data);
  Server* server = start->first;
  ClientThreadRecord* record = start->second;
  delete start;
  server->ClientThread(record);
  return 1;
}
