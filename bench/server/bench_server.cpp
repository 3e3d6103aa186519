// Game server benchmark: N clients on loopback, each playing its own game of a four-seat script
// (one human, three computers) by clicking the hinted card and acknowledging every move, at 1, 10
// and 50 games. Prints actions per second and two latencies: from an ACTION to the last table
// message it causes (its MOVE_CARD; the computers then wait for the acknowledgement), and from
// an ACTION to the next hint (the whole round: the three computers' moves paced by MOVE_END).
// Reference in the same run: the round trip of one frame to a plain loopback echo thread.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/message.h"
#include "platform/sys/sockets.h"
#include "server/protocol.h"
#include "server/server.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Script() {
  std::string init = "AddContainer(3,-1,0,0,0,0,0,0,0);\r\n";
  for (int s = 0; s < 4; s++) init += "AddContainer(1," + std::to_string(s) + ",0,0,0,0,0,0,1);\r\n";
  init += "AddContainer(2,-1,0,0,0,0,0,0,1);\r\nAddTeam(\"A\");\r\nAddTeam(\"B\");\r\n";
  for (int s = 0; s < 4; s++)
    init += "AddPlayer(" + std::to_string(s % 2) + ",\"P" + std::to_string(s) + "\",0,0,0,0,0,0,0," +
            std::to_string(s + 1) + ");\r\n";
  for (int c = 0; c < 32; c++)
    init += "InitCard(0,\"c" + std::to_string(c) + "\",0," + std::to_string(c / 8) + "," + std::to_string(c % 8) + ");\r\n";
  return "programInit\r\n{\r\nvoid OPEN()\r\n{\r\n" + init +
         "}\r\nvoid LOOP()\r\n{\r\n}\r\n}\r\n"
         "programAction\r\n{\r\nint own=0;\r\nvoid OPEN()\r\n{\r\nmoveCardFast(5,0,-1,0,0,0);\r\nmix(0);\r\n"
         "deal(0,2,1,4,4,1,1);\r\n}\r\nvoid LOOP()\r\n{\r\nruleAction.action=1;\r\n"
         "if (ruleAction.count>=4)\r\n{\r\nruleAction.count=0;\r\n}\r\n"
         "own=ruleAction.player+1;\r\nif (ruleAction.container==own)\r\n{\r\nif (ruleAction.card>=0)\r\n{\r\n"
         "moveCard(own,ruleAction.card,ruleAction.card,5,-1,1);\r\nruleAction.accept=1;\r\n}\r\n}\r\n"
         "if (getNbCard(5)==32)\r\n{\r\nruleAction.endGame=1;\r\n}\r\n}\r\n}\r\n"
         "programAI\r\n{\r\nint mine=0;\r\nvoid LOOP()\r\n{\r\nmine=ruleAI.player+1;\r\nruleAI.result=0;\r\n"
         "ruleAI.container=mine;\r\nruleAI.clic=2;\r\n}\r\n}\r\n";
}

void Send(SOCKET s, int type, std::initializer_list<const char*> params = {}) {
  Message m;
  m.SetType(type);
  for (const char* p : params) m.AddString(p);
  Message::Write(s, &m);
}

// Reads until a message of that type; MOVE_CARDs met on the way are acknowledged at once, and
// the time of the first is noted. Returns its first parameter, or "" when the connection failed.
std::string PlayUntil(SOCKET s, int type, Clock::time_point* firstMove = nullptr) {
  for (;;) {
    std::unique_ptr<Message> m(Message::Read(s));
    if (!m) return "";
    if (m->GetType() == MOVE_CARD) {
      if (firstMove && *firstMove == Clock::time_point()) *firstMove = Clock::now();
      Send(s, MOVE_END);
    }
    if (m->GetType() == type) return m->GetCount() ? m->GetString(0) : "";
  }
}

// A client socket. A frame is two sends, so without TCP_NODELAY the second waits for the
// delayed ACK of the first.
SOCKET Connect(int port) {
  SOCKET s = ConnectLoopback(port);
  SetNoDelay(s);
  timeval t{10, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  return s;
}

struct Result {
  double actionsPerSecond;
  double p50us, p99us;
};

Result Percentiles(std::vector<double>& us, double seconds) {
  std::sort(us.begin(), us.end());
  if (us.empty()) return {0, 0, 0};
  return {us.size() / seconds, us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

double Micros(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// Action latencies and round latencies of N games played at once.
std::pair<Result, Result> PlayGames(int port, int games, int actionsEach) {
  std::vector<SOCKET> sockets;
  for (int g = 0; g < games; g++) {
    SOCKET s = Connect(port);
    Send(s, CREATE_REQUEST, {"ronde", "bench"});
    Send(s, START_REQUEST);
    sockets.push_back(s);
  }
  std::vector<std::vector<double>> actions(games), rounds(games);
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> players;
  for (int g = 0; g < games; g++)
    players.emplace_back([&, g] {
      SOCKET s = sockets[g];
      std::string hint = PlayUntil(s, BEST_MOVE);
      ready++;
      while (!go) std::this_thread::sleep_for(std::chrono::microseconds(200));
      for (int a = 0; a < actionsEach && !hint.empty(); a++) {
        const auto start = Clock::now();
        Clock::time_point move;
        Send(s, ACTION, {"2", "1", hint.c_str()});
        hint = PlayUntil(s, BEST_MOVE, &move);
        actions[g].push_back(Micros(start, move));
        rounds[g].push_back(Micros(start, Clock::now()));
      }
    });
  while (ready < games) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto start = Clock::now();
  go = true;
  for (std::thread& t : players) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (SOCKET s : sockets) {
    Send(s, EXIT);
    closesocket(s);
  }
  std::vector<double> allActions, allRounds;
  for (int g = 0; g < games; g++) {
    allActions.insert(allActions.end(), actions[g].begin(), actions[g].end());
    allRounds.insert(allRounds.end(), rounds[g].begin(), rounds[g].end());
  }
  return {Percentiles(allActions, seconds), Percentiles(allRounds, seconds)};
}

// The floor: a frame to a thread that writes it straight back, over loopback.
Result EchoReference(int rounds) {
  SOCKET listener = ListenLoopback(0, 1);
  const int port = SocketLocalPort(listener);
  std::thread echo([listener] {
    SOCKET c = accept(listener, nullptr, nullptr);
    SetNoDelay(c);
    for (;;) {
      std::unique_ptr<Message> m(Message::Read(c));
      if (!m) break;
      Message::Write(c, m.get());
    }
    closesocket(c);
  });
  SOCKET s = Connect(port);
  std::vector<double> us;
  const auto begin = Clock::now();
  for (int i = 0; i < rounds; i++) {
    const auto start = Clock::now();
    Send(s, ACTION, {"2", "1", "7"});
    delete Message::Read(s);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  closesocket(s);
  echo.join();
  closesocket(listener);
  return Percentiles(us, seconds);
}

}  // namespace

int main() {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  char folderName[] = "/tmp/bench_server_XXXXXX";
  const std::string folder = mkdtemp(folderName);
  mkdir((folder + "/games").c_str(), 0755);
  mkdir((folder + "/games/fr").c_str(), 0755);
  std::ofstream(folder + "/games/fr/ronde.pl", std::ios::binary) << Script();
  std::ofstream(folder + "/server_listscripts_fr.txt", std::ios::binary) << "ronde\r\n";

  Server server(0, folder);
  std::thread run([&] { server.Run(); });
  while (server.GetListeningPort() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int port = server.GetListeningPort();

  const Result echo = EchoReference(5000);
  printf("reference: loopback frame echo   %8.0f round trips/s  p50 %8.1f us  p99 %8.1f us\n", echo.actionsPerSecond,
         echo.p50us, echo.p99us);
  for (int games : {1, 10, 50}) {
    const auto r = PlayGames(port, games, games == 1 ? 2000 : 400);
    printf("%2d games: action to its move       %8.0f actions/s      p50 %8.1f us  p99 %8.1f us\n", games,
           r.first.actionsPerSecond, r.first.p50us, r.first.p99us);
    printf("%2d games: action to the next hint                           p50 %8.1f us  p99 %8.1f us\n", games,
           r.second.p50us, r.second.p99us);
  }

  SOCKET q = Connect(port);
  Send(q, QUIT);
  delete Message::Read(q);
  closesocket(q);
  closesocket(ConnectLoopback(port));
  run.join();
  std::system(("rm -rf '" + folder + "'").c_str());
  return 0;
}
