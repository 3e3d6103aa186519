// Game server benchmark: N clients on loopback, each playing its own game of a four-seat script
// (one human, three computers) by clicking the hinted card and acknowledging every move, at 1, 10
// and 50 games. Prints actions per second and two latencies: from an ACTION to the last table
// message it causes (its MOVE_CARD; the computers then wait for the acknowledgement), and from
// an ACTION to the next hint (the whole round: the three computers' moves paced by MOVE_END).
// Reference in the same run, at each number of games: as many connections, each a thread that
// sends a frame and a thread that writes it straight back, over loopback; the floor that the
// machine's TCP and scheduling set under that load. The clients send each frame with one send
// and read through a buffer, so that the figures are the server's, not the client's.
// Then the server's memory per started game of the shipped belote and tarot: the growth of the
// process's resident set while 100 clients each create and start a game, against the growth while
// as many clients only connect and read the script list (the reference: a connection's cost).
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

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

#include "platform/sys/sockets.h"
#include "common/protocol.h"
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

// One connection of the benchmark: frames go out whole in one send and come in through a
// buffer, one receive for as many frames as have arrived.
class Connection {
 public:
  explicit Connection(SOCKET socket) : s(socket) {
    SetNoDelay(s);
    timeval t{10, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  }
  ~Connection() { closesocket(s); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Send(int type, std::initializer_list<const char*> params = {}) {
    std::string text = std::to_string(type) + "|" + std::to_string(params.size());
    for (const char* p : params) text += std::string("|") + p;
    SendFrame(text);
  }
  // The text of a frame, its NUL left out.
  void SendFrame(const std::string& text) {
    const uint32_t length = static_cast<uint32_t>(text.size()) + 1;
    std::string frame;
    for (int b = 0; b < 4; b++) frame += static_cast<char>((length >> (8 * b)) & 0xff);
    frame += text;
    frame += '\0';
    SendAll(s, frame.data(), static_cast<int>(frame.size()));
  }
  // The next frame's text; false when the connection failed.
  bool NextFrame(std::string* text) {
    uint32_t length = 0;
    if (!Fill(4)) return false;
    for (int b = 0; b < 4; b++) length |= static_cast<uint32_t>(static_cast<unsigned char>(buffer[begin + b])) << (8 * b);
    if (length == 0 || length > (1u << 20) || !Fill(4 + length)) return false;
    text->assign(buffer.data() + begin + 4, length - 1);
    begin += 4 + length;
    return true;
  }
  // The next frame's type and first parameter ("" without one); false when the connection failed.
  bool Next(int* type, std::string* first) {
    std::string text;
    if (!NextFrame(&text)) return false;
    *type = std::atoi(text.c_str());
    const size_t count = text.find('|');
    const size_t param = count == std::string::npos ? count : text.find('|', count + 1);
    first->clear();
    if (param != std::string::npos) *first = text.substr(param + 1, text.find('|', param + 1) - param - 1);
    return true;
  }

 private:
  // At least n bytes in the buffer from begin.
  bool Fill(size_t n) {
    if (end - begin >= n) return true;
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(begin));
    end -= begin;
    begin = 0;
    if (buffer.size() < std::max<size_t>(n, 65536)) buffer.resize(std::max<size_t>(n, 65536));
    while (end < n) {
      const ssize_t got = recv(s, buffer.data() + end, buffer.size() - end, 0);
      if (got <= 0) return false;
      end += static_cast<size_t>(got);
    }
    return true;
  }

  SOCKET s;
  std::vector<char> buffer;
  size_t begin = 0, end = 0;
};

// Reads until a message of that type; MOVE_CARDs met on the way are acknowledged at once, and
// the time of the first is noted. Returns its first parameter, or "" when the connection failed.
std::string PlayUntil(Connection& c, int type, Clock::time_point* firstMove = nullptr) {
  int got;
  std::string first;
  while (c.Next(&got, &first)) {
    if (got == MOVE_CARD) {
      if (firstMove && *firstMove == Clock::time_point()) *firstMove = Clock::now();
      c.Send(MOVE_END);
    }
    if (got == type) return first;
  }
  return "";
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

// Runs body(i) on n threads at once, once each has done its set-up; the seconds they took.
template <typename SetUp, typename Body>
double RunTogether(int n, SetUp setUp, Body body) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < n; i++)
    threads.emplace_back([&, i] {
      setUp(i);
      ready++;
      while (!go) std::this_thread::sleep_for(std::chrono::microseconds(200));
      body(i);
    });
  while (ready < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto start = Clock::now();
  go = true;
  for (std::thread& t : threads) t.join();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

Result Merged(const std::vector<std::vector<double>>& each, double seconds) {
  std::vector<double> all;
  for (const std::vector<double>& v : each) all.insert(all.end(), v.begin(), v.end());
  return Percentiles(all, seconds);
}

// Action latencies and round latencies of N games played at once.
std::pair<Result, Result> PlayGames(int port, int games, int actionsEach) {
  std::vector<std::unique_ptr<Connection>> clients;
  for (int g = 0; g < games; g++) {
    clients.emplace_back(new Connection(ConnectLoopback(port)));
    clients.back()->Send(CREATE_REQUEST, {"ronde", "bench"});
    clients.back()->Send(START_REQUEST);
  }
  std::vector<std::vector<double>> actions(games), rounds(games);
  std::vector<std::string> hints(games);
  const double seconds = RunTogether(
      games, [&](int g) { hints[g] = PlayUntil(*clients[g], BEST_MOVE); },
      [&](int g) {
        Connection& c = *clients[g];
        for (int a = 0; a < actionsEach && !hints[g].empty(); a++) {
          const auto start = Clock::now();
          Clock::time_point move;
          c.Send(ACTION, {"2", "1", hints[g].c_str()});
          hints[g] = PlayUntil(c, BEST_MOVE, &move);
          actions[g].push_back(Micros(start, move));
          rounds[g].push_back(Micros(start, Clock::now()));
        }
      });
  for (auto& c : clients) c->Send(EXIT);
  return {Merged(actions, seconds), Merged(rounds, seconds)};
}

// The floor: n connections at once, each a frame that a thread of its own writes straight back.
Result EchoReference(int n, int roundsEach) {
  SOCKET listener = ListenLoopback(0, 64);
  const int port = SocketLocalPort(listener);
  std::vector<std::thread> echoes;
  for (int i = 0; i < n; i++)
    echoes.emplace_back([listener] {
      Connection c(accept(listener, nullptr, nullptr));
      std::string frame;
      while (c.NextFrame(&frame)) c.SendFrame(frame);
    });
  std::vector<std::unique_ptr<Connection>> clients;
  for (int i = 0; i < n; i++) clients.emplace_back(new Connection(ConnectLoopback(port)));
  std::vector<std::vector<double>> us(n);
  const double seconds = RunTogether(
      n, [](int) {},
      [&](int i) {
        std::string frame;
        for (int r = 0; r < roundsEach; r++) {
          const auto start = Clock::now();
          clients[i]->Send(ACTION, {"2", "1", "7"});
          if (!clients[i]->NextFrame(&frame)) break;
          us[i].push_back(Micros(start, Clock::now()));
        }
      });
  clients.clear();
  for (std::thread& t : echoes) t.join();
  closesocket(listener);
  return Merged(us, seconds);
}

// The process's resident set in bytes.
long ResidentBytes() {
  long pages = 0, resident = 0;
  std::ifstream statm("/proc/self/statm");
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Resident growth per connection that only reads the script list, and per game started on such
// a connection (its first hint received), for `count` clients of the script.
std::pair<double, double> MemoryPerGame(int port, const char* script, int count) {
  std::vector<std::unique_ptr<Connection>> clients;
  const long before = ResidentBytes();
  for (int i = 0; i < count; i++) {
    clients.emplace_back(new Connection(ConnectLoopback(port)));
    clients.back()->Send(SCRIPT_REQUEST);
    PlayUntil(*clients.back(), SCRIPT_REPLY_END);
  }
  const long connected = ResidentBytes();
  for (auto& c : clients) {
    c->Send(CREATE_REQUEST, {script, "bench"});
    c->Send(START_REQUEST);
    PlayUntil(*c, START_REPLY);
  }
  const long started = ResidentBytes();
  for (auto& c : clients) c->Send(EXIT);
  clients.clear();
  return {static_cast<double>(connected - before) / count, static_cast<double>(started - connected) / count};
}

}  // namespace

int main() {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  char folderName[] = "/tmp/bench_server_XXXXXX";
  const std::string folder = mkdtemp(folderName);
  mkdir((folder + "/games").c_str(), 0755);
  mkdir((folder + "/games/fr").c_str(), 0755);
  std::ofstream(folder + "/games/fr/ronde.pl", std::ios::binary) << Script();
  std::ofstream(folder + "/server_listscripts_fr.txt", std::ios::binary) << "ronde\r\nbelote\r\ntarot\r\n";
  for (const char* shipped : {"belote", "tarot"})
    std::ofstream(folder + "/games/fr/" + shipped + ".pl", std::ios::binary)
        << std::ifstream(std::string(GAME_FOLDER) + "/games/fr/" + shipped + ".pl", std::ios::binary).rdbuf();

  Server server(0, folder);
  std::thread run([&] { server.Run(); });
  while (server.GetListeningPort() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int port = server.GetListeningPort();

  for (int games : {1, 10, 50}) {
    const Result echo = EchoReference(games, games == 1 ? 5000 : 1000);
    printf("%2d echoes: reference frame echo  %8.0f round trips/s  p50 %8.1f us  p99 %8.1f us\n", games,
           echo.actionsPerSecond, echo.p50us, echo.p99us);
    const auto r = PlayGames(port, games, games == 1 ? 2000 : 400);
    printf("%2d games: action to its move       %8.0f actions/s      p50 %8.1f us  p99 %8.1f us\n", games,
           r.first.actionsPerSecond, r.first.p50us, r.first.p99us);
    printf("%2d games: action to the next hint                           p50 %8.1f us  p99 %8.1f us\n", games,
           r.second.p50us, r.second.p99us);
  }

  for (const char* script : {"belote", "tarot"}) {
    // The first game compiles the script's programs, which every later game shares.
    const auto first = MemoryPerGame(port, script, 1);
    const auto memory = MemoryPerGame(port, script, 100);
    printf("%s: server memory per started game %8.1f KB (reference: per connection %8.1f KB); the first game"
           " with the compilation %8.1f KB\n",
           script, memory.second / 1024, memory.first / 1024, first.second / 1024);
  }

  Connection quit(ConnectLoopback(port));
  quit.Send(QUIT);
  int type;
  std::string first;
  quit.Next(&type, &first);
  closesocket(ConnectLoopback(port));
  run.join();
  std::system(("rm -rf '" + folder + "'").c_str());
  return 0;
}
