// The game server: its settings and list of rules scripts, the listener on 127.0.0.1 with one
// thread per connection, the dispatcher of each connection's messages, the running games, and
// the teardown once a connection has asked it to quit.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/sockets.h"

class Game;
class Message;
struct ClientRecord;
struct SDL_mutex;
struct SDL_semaphore;
struct SDL_Thread;

// One client thread, owned by the server's list: it is handed its record when it starts, and the
// accept loop (or the teardown) joins and frees it once the thread has finished. Fields change
// under the clients mutex.
struct ClientThreadRecord {
  SDL_Thread* thread = nullptr;
  SOCKET socket = INVALID_SOCKET;  // the connection; -1 once the thread has closed it
  sockaddr_in peer{};
  bool finished = false;
};

// A connection's thread answers a message in microseconds and sleeps until the next: it asks for
// a slice this short (in microseconds), so that a player's message does not wait, on a busy
// machine, for the end of the slice of another program that holds the processor. Searches on it
// are cut more often, never given less of the processors.
constexpr int ConnectionThreadSliceUs = 100;

class Server {
 public:
  // Reads "Lang" of section "Game" in <folder>/game.ini and the script list of that language.
  // The folder is where the settings, the list and the games/ folder lie.
  Server(int port, const std::string& folder);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // False when the script list file could not be opened: the program then ends.
  bool HasScriptList() const { return scriptListFound; }
  const std::vector<std::string>& GetScripts() const { return scripts; }
  const char* GetLang() const { return lang.c_str(); }

  // The accept loop and the teardown. The program's exit code: kServerExitQuit after a quit,
  // kServerExitPortTaken when another program holds the port, kServerExitFailure when the
  // listener cannot be set up for another reason.
  int Run();
  // The port listened on once Run has bound it (useful with port 0), else 0.
  int GetListeningPort() const { return listeningPort.load(); }
  // A connection from this machine has asked the server to quit.
  bool QuitRequested();

 private:
  struct Connection;

  int LoadScriptList(const std::string& file, const char* language);
  bool IsListed(const char* name) const;
  static int ClientThreadEntry(void* data);
  int ClientThread(ClientThreadRecord* record);
  void Handle(Connection& c, const Message& m);
  void HandleCreate(Connection& c, const Message& m);
  void HandleJoin(Connection& c, const Message& m);
  void HandleJoinStatus(Connection& c, const Message& m);
  void HandleList(Connection& c);
  void SendScriptList(Connection& c, int begin, int item, int end);
  // The seat becomes a computer seat; the game is deleted once no human is left, and the engine
  // runs on when the leaver's debt of acknowledgements was the last. 1 for a null game, else 0.
  int QuitGame(Game* game, int seat);
  void Leave(Connection& c);
  // A connection of our own to the listener, once the quit flag is up: the accept loop tests the
  // flag after each connection, and the client's own wake-up connection may have been taken
  // before the flag rose.
  void WakeAcceptLoop();
  void ReapFinishedThreads();
  void Teardown();

  int port;
  std::string folder;
  std::string lang;
  std::vector<std::string> scripts;
  bool scriptListFound = false;
  std::atomic<int> quit{0};  // read by every connection's thread between its messages
  std::vector<ClientThreadRecord*> clientThreads;  // under clientsMutex
  std::vector<Game*> games;                        // under gamesMutex, in creation order
  SDL_mutex* gamesMutex;
  SDL_mutex* clientsMutex;
  SDL_semaphore* handshake;
  SOCKET listener = INVALID_SOCKET;
  std::atomic<int> listeningPort{0};
};
