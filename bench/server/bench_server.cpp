// Game server benchmark: N clients on loopback, each playing its own game of a four-seat script
// (one human, three computers) by clicking the hinted card and acknowledging every move, at 1, 10
// and 50 games. Prints actions per second and two latencies: from an ACTION to the last table
// message it causes (its MOVE_CARD; the computers then wait for the acknowledgement), and from
// an ACTION to the next hint (the whole round: the three computers' moves paced by MOVE_END).
// Reference in the same run, at each number of games: as many connections, each a thread that
// sends a frame and a thread that writes it straight back, over loopback; the floor that the
// machine's TCP and scheduling set under that load; and a second echo whose threads ask the short
// slice that the server's connection threads ask (the same floor with the server's scheduling).
// The echoes and the games take turns, a stretch of each at a time, and each figure pools its
// stretches: all three see the same moments of a machine whose load changes by the second.
// The clients send each frame with one send and read through a buffer, so that the figures are
// the server's, not the client's. With --thinking, tables whose computers think for milliseconds
// before each decision play beside the games measured, as tables whose computers search do.
// Each run prints, beside its figures, what the kernel counted for the server's and the
// clients' threads per action (moves to another processor, switches off one), the sockets left
// in TIME_WAIT as it started, and the server's processor time per action against the echo
// thread's per round trip (a ratio that the machine's changing speed moves far less than either). Each run is measured in a fresh process with a server of its
// own, so that runs are samples apart: runs in one process share the heap the runs before left
// (its free room grows run after run), the process's placement on the machine and its moments of
// a slow machine (--one-process measures that way).
// Then the server's memory per started game of the shipped belote and tarot: the growth of the
// process's resident set while 100 clients each create and start a game, against the growth while
// as many clients only connect and read the script list (the reference: a connection's cost).
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/sockets.h"
#include "platform/sys/thread_slice.h"
#include "common/protocol.h"
#include "server/server.h"

namespace {

// The kernel stamps what a socket receives on the wall clock: the benchmark's times are taken on
// it too, so that a latency can be split at the moment its answer arrived.
using Clock = std::chrono::system_clock;

// Rounds of the thinking computers' loop: a few milliseconds a decision, as a search takes.
constexpr int ThinkingRounds = 100000;

// The four-seat script the clients play. A thinking computer works through `thinking` rounds of a
// loop before each of its decisions, as a computer that searches does.
std::string Script(int thinking = 0) {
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
         "programAI\r\n{\r\nint mine=0;\r\nint round=0;\r\nvoid LOOP()\r\n{\r\nfor (round=0;round<" +
         std::to_string(thinking) + ";round++)\r\n{\r\nmine=round;\r\n}\r\nmine=ruleAI.player+1;\r\nruleAI.result=0;\r\n"
         "ruleAI.container=mine;\r\nruleAI.clic=2;\r\n}\r\n}\r\n";
}

// One connection of the benchmark: frames go out whole in one send and come in through a
// buffer, one receive for as many frames as have arrived. Each receive's bytes carry the moment
// the kernel received them.
class Connection {
 public:
  explicit Connection(SOCKET socket) : s(socket) {
    SetNoDelay(s);
    timeval t{10, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    const int on = 1;
    setsockopt(s, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    buffer.resize(65536);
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
  // The next frame's text; false when the connection failed. *arrived: when the kernel received
  // its last byte.
  bool NextFrame(std::string* text, Clock::time_point* arrived = nullptr) {
    uint32_t length = 0;
    if (!Fill(4)) return false;
    for (int b = 0; b < 4; b++) length |= static_cast<uint32_t>(static_cast<unsigned char>(buffer[begin + b])) << (8 * b);
    if (length == 0 || length > (1u << 20) || !Fill(4 + length)) return false;
    text->assign(buffer.data() + begin + 4, length - 1);
    begin += 4 + length;
    const uint64_t frameEnd = readBefore + begin;
    while (arrivals.size() > 1 && arrivals.front().first < frameEnd) arrivals.pop_front();
    if (arrived) *arrived = arrivals.empty() ? Clock::now() : arrivals.front().second;
    return true;
  }
  // The next frame's type and first parameter ("" without one); false when the connection failed.
  bool Next(int* type, std::string* first, Clock::time_point* arrived = nullptr) {
    std::string text;
    if (!NextFrame(&text, arrived)) return false;
    *type = std::atoi(text.c_str());
    const size_t count = text.find('|');
    const size_t param = count == std::string::npos ? count : text.find('|', count + 1);
    first->clear();
    if (param != std::string::npos) *first = text.substr(param + 1, text.find('|', param + 1) - param - 1);
    return true;
  }

 private:
  // At least n bytes in the buffer from begin. Only the bytes not read yet move to its start.
  bool Fill(size_t n) {
    if (end - begin >= n) return true;
    std::memmove(buffer.data(), buffer.data() + begin, end - begin);
    end -= begin;
    readBefore += begin;
    begin = 0;
    if (buffer.size() < n) buffer.resize(n);
    while (end < n) {
      char control[CMSG_SPACE(sizeof(timespec))];
      iovec room{buffer.data() + end, buffer.size() - end};
      msghdr message{};
      message.msg_iov = &room;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      const ssize_t got = recvmsg(s, &message, 0);
      if (got <= 0) return false;
      Clock::time_point stamp = Clock::now();
      for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
          timespec t;
          std::memcpy(&t, CMSG_DATA(c), sizeof t);
          stamp = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
              std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
        }
      end += static_cast<size_t>(got);
      arrivals.emplace_back(readBefore + end, stamp);
    }
    return true;
  }

  SOCKET s;
  std::vector<char> buffer;
  size_t begin = 0, end = 0;
  uint64_t readBefore = 0;  // bytes dropped from the buffer's start so far
  // The end of each receive's bytes, counted from the connection's first byte, and its stamp.
  std::deque<std::pair<uint64_t, Clock::time_point>> arrivals;
};

double Micros(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// One latency: its start, when the kernel received the answer, and when the client read it.
struct Timing {
  Clock::time_point sent, arrived, read;
};

// Reads until a message of that type; MOVE_CARDs met on the way are acknowledged at once, and
// the first is timed. Returns its first parameter, or "" when the connection failed.
std::string PlayUntil(Connection& c, int type, Timing* firstMove = nullptr, Timing* found = nullptr) {
  int got;
  std::string first;
  Clock::time_point arrived;
  while (c.Next(&got, &first, &arrived)) {
    if (got == MOVE_CARD) {
      if (firstMove && firstMove->read == Clock::time_point()) {
        firstMove->read = Clock::now();
        firstMove->arrived = arrived;
      }
      c.Send(MOVE_END);
    }
    if (got == type) {
      if (found) {
        found->read = Clock::now();
        found->arrived = arrived;
      }
      return first;
    }
  }
  return "";
}

struct Percentile {
  double p50 = 0, p99 = 0;
};

Percentile Percentiles(std::vector<double> us) {
  if (us.empty()) return {};
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// The latencies of one kind: whole, until the answer reached the client's socket (the serving
// side's share), and from there until the client read it.
struct Latency {
  Percentile whole, serving, reading;
};

Latency Summed(const std::vector<std::vector<Timing>>& each) {
  std::vector<double> whole, serving, reading;
  for (const std::vector<Timing>& v : each)
    for (const Timing& t : v) {
      whole.push_back(Micros(t.sent, t.read));
      serving.push_back(Micros(t.sent, t.arrived));
      reading.push_back(Micros(t.arrived, t.read));
    }
  return {Percentiles(whole), Percentiles(serving), Percentiles(reading)};
}

// What the kernel counts for a thread: processor time and time runnable but waiting for a
// processor, in microseconds; its moves from one processor to another, and its switches off a
// processor, those it was made to (its slice ran out, another thread was woken ahead of it) among
// them. The moves and switches stay 0 where the kernel does not give them (KernelCountsMoves).
struct ThreadTimes {
  double running = 0, waiting = 0;
  double migrations = 0, switches = 0, forced = 0;
  template <typename Op>
  ThreadTimes Each(const ThreadTimes& o, Op op) const {
    return {op(running, o.running),       op(waiting, o.waiting),   op(migrations, o.migrations),
            op(switches, o.switches),     op(forced, o.forced)};
  }
  ThreadTimes& operator+=(const ThreadTimes& o) { return *this = Each(o, [](double a, double b) { return a + b; }); }
  ThreadTimes operator-(const ThreadTimes& o) const { return Each(o, [](double a, double b) { return a - b; }); }
  ThreadTimes operator*(double k) const { return Each(*this, [k](double a, double) { return a * k; }); }
};

// The value of the line "name : value" of a kernel's table, or -1.
double FieldOf(const std::string& table, const std::string& name) {
  size_t at = 0;
  while ((at = table.find(name, at)) != std::string::npos) {
    const bool lineStart = at == 0 || table[at - 1] == '\n';
    at += name.size();
    if (!lineStart || (table[at] != ' ' && table[at] != ':')) continue;
    const size_t colon = table.find(':', at);
    return colon == std::string::npos ? -1 : std::atof(table.c_str() + colon + 1);
  }
  return -1;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream f(path);
  std::stringstream text;
  text << f.rdbuf();
  return text.str();
}

ThreadTimes TimesOf(long thread) {
  const std::string task = "/proc/self/task/" + std::to_string(thread);
  std::ifstream stat(task + "/schedstat");
  double running = 0, waiting = 0;
  stat >> running >> waiting;
  ThreadTimes t{running / 1000, waiting / 1000};
  const std::string sched = ReadWhole(task + "/sched");
  if (!sched.empty()) {
    t.migrations = std::max(0.0, FieldOf(sched, "se.nr_migrations"));
    t.switches = std::max(0.0, FieldOf(sched, "nr_switches"));
    t.forced = std::max(0.0, FieldOf(sched, "nr_involuntary_switches"));
  }
  return t;
}

// Whether the kernel gives a thread's moves and switches (a kernel built with its scheduler's
// debugging tables).
bool KernelCountsMoves() { return !ReadWhole("/proc/self/sched").empty(); }

long ThisThread() { return static_cast<long>(syscall(SYS_gettid)); }

// Every thread of the process.
std::set<long> Threads() {
  std::set<long> ids;
  if (DIR* folder = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(folder))
      if (e->d_name[0] != '.') ids.insert(std::atol(e->d_name));
    closedir(folder);
  }
  return ids;
}

// The summed times of those threads.
ThreadTimes TimesOf(const std::set<long>& threads) {
  ThreadTimes sum;
  for (long t : threads) sum += TimesOf(t);
  return sum;
}

// Runs body(i) on n threads at once, once each has done its set-up; the seconds they took, and
// what the kernel counted for them meanwhile.
template <typename SetUp, typename Body>
double RunTogether(int n, SetUp setUp, Body body, ThreadTimes* spent = nullptr) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  std::vector<ThreadTimes> times(n);
  for (int i = 0; i < n; i++)
    threads.emplace_back([&, i] {
      setUp(i);
      ready++;
      while (!go) std::this_thread::sleep_for(std::chrono::microseconds(200));
      const long self = ThisThread();
      const ThreadTimes before = TimesOf(self);
      body(i);
      times[i] = TimesOf(self) - before;
    });
  while (ready < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto start = std::chrono::steady_clock::now();
  go = true;
  for (std::thread& t : threads) t.join();
  if (spent)
    for (const ThreadTimes& t : times) *spent += t;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One side's threads over a run: the clients', and the serving side's (the echo threads or the
// server's), per answer.
struct Side {
  ThreadTimes clients, serving;
};

struct Played {
  double perSecond = 0;
  Latency move, hint;
  Side perAction;
};

// The answers' rate and latencies over a run, and the threads' times per answer.
Played Tally(const std::vector<std::vector<Timing>>& answers, double seconds, const ThreadTimes& clients,
             const ThreadTimes& serving) {
  Played p;
  size_t count = 0;
  for (const auto& a : answers) count += a.size();
  const double each = count ? 1.0 / count : 0;
  p.perSecond = count / seconds;
  p.move = Summed(answers);
  p.perAction = {clients * each, serving * each};
  return p;
}

// Tables whose computers think, played by clients of their own for as long as the object lives,
// beside the tables measured: their threads hold processors for milliseconds at a time.
class ThinkingTables {
 public:
  ThinkingTables(int port, int count) {
    for (int t = 0; t < count; t++) {
      clients.emplace_back(new Connection(ConnectLoopback(port)));
      clients.back()->Send(CREATE_REQUEST, {"pensive", "bench"});
      clients.back()->Send(START_REQUEST);
    }
    std::vector<std::string> hints;
    for (auto& c : clients) hints.push_back(PlayUntil(*c, BEST_MOVE));  // their server threads are up
    for (size_t t = 0; t < clients.size(); t++)
      players.emplace_back([this, t, first = hints[t]] {
        Connection& c = *clients[t];
        for (std::string hint = first; !hint.empty() && !done;) {
          c.Send(ACTION, {"2", "1", hint.c_str()});
          hint = PlayUntil(c, BEST_MOVE);
        }
      });
  }
  ~ThinkingTables() {
    done = true;
    for (std::thread& p : players) p.join();
    for (auto& c : clients) c->Send(EXIT);
  }

 private:
  std::vector<std::unique_ptr<Connection>> clients;
  std::vector<std::thread> players;
  std::atomic<bool> done{false};
};

// Timings and thread times pooled over the stretches of a run.
struct Pooled {
  std::vector<std::vector<Timing>> answers, hints;
  ThreadTimes clients, serving;
  double seconds = 0;
  explicit Pooled(int n) : answers(n), hints(n) {}
  Played Result() const {
    Played p = Tally(answers, seconds, clients, serving);
    p.hint = Summed(hints);
    return p;
  }
};

// N games played at once, each by a client of its own, measured a stretch at a time.
class Games {
 public:
  Games(int port, int games) : hint(games) {
    // Every thread so far, those of thinking tables included, is left out of the server's count.
    const std::set<long> benchThreads = Threads();
    for (int g = 0; g < games; g++) {
      clients.emplace_back(new Connection(ConnectLoopback(port)));
      clients.back()->Send(CREATE_REQUEST, {"ronde", "bench"});
      clients.back()->Send(START_REQUEST);
    }
    for (int g = 0; g < games; g++) hint[g] = PlayUntil(*clients[g], BEST_MOVE);
    // The server's threads: those of the process that are not the benchmark's own.
    for (long t : Threads())
      if (!benchThreads.count(t)) serverThreads.insert(t);
  }
  ~Games() {
    for (auto& c : clients) c->Send(EXIT);
  }

  // Each client plays `actionsEach` actions, all at once; what they measured joins `into`.
  void Play(int actionsEach, Pooled* into) {
    const ThreadTimes serverBefore = TimesOf(serverThreads);
    into->seconds += RunTogether(
        static_cast<int>(clients.size()), [](int) {},
        [&](int g) {
          Connection& c = *clients[g];
          for (int a = 0; a < actionsEach && !hint[g].empty(); a++) {
            Timing move, next;
            move.sent = next.sent = Clock::now();
            c.Send(ACTION, {"2", "1", hint[g].c_str()});
            hint[g] = PlayUntil(c, BEST_MOVE, &move, &next);
            if (hint[g].empty()) break;
            into->answers[g].push_back(move);
            into->hints[g].push_back(next);
          }
        },
        &into->clients);
    into->serving += TimesOf(serverThreads) - serverBefore;
  }

 private:
  std::vector<std::unique_ptr<Connection>> clients;
  std::vector<std::string> hint;
  std::set<long> serverThreads;
};

// The floor: n connections at once, each a frame that a thread of its own writes straight back;
// with `shortSlice`, the echo threads ask the slice the server's connection threads ask.
// Measured a stretch at a time.
class Echoes {
 public:
  Echoes(int n, bool shortSlice) : listener(ListenLoopback(0, 64)), threadIds(n) {
    const int port = SocketLocalPort(listener);
    for (int i = 0; i < n; i++)
      echoes.emplace_back([this, i, shortSlice] {
        if (shortSlice) SysAskThreadSlice(ConnectionThreadSliceUs);
        threadIds[i] = ThisThread();
        Connection c(accept(listener, nullptr, nullptr));
        std::string frame;
        while (c.NextFrame(&frame)) c.SendFrame(frame);
      });
    for (int i = 0; i < n; i++) clients.emplace_back(new Connection(ConnectLoopback(port)));
    // A round trip on each connection: every echo thread is up and has its id written.
    for (auto& c : clients) {
      std::string frame;
      c->Send(ACTION, {"2", "1", "7"});
      c->NextFrame(&frame);
    }
  }
  ~Echoes() {
    clients.clear();
    for (std::thread& t : echoes) t.join();
    closesocket(listener);
  }

  // Each connection makes `roundsEach` round trips, all at once; what they measured joins `into`.
  void Play(int roundsEach, Pooled* into) {
    std::set<long> echoThreads;
    for (const std::atomic<long>& id : threadIds) echoThreads.insert(id.load());
    const ThreadTimes before = TimesOf(echoThreads);
    into->seconds += RunTogether(
        static_cast<int>(clients.size()), [](int) {},
        [&](int i) {
          std::string frame;
          for (int r = 0; r < roundsEach; r++) {
            Timing t;
            t.sent = Clock::now();
            clients[i]->Send(ACTION, {"2", "1", "7"});
            if (!clients[i]->NextFrame(&frame, &t.arrived)) break;
            t.read = Clock::now();
            into->answers[i].push_back(t);
          }
        },
        &into->clients);
    into->serving += TimesOf(echoThreads) - before;
  }

 private:
  SOCKET listener;
  std::vector<std::atomic<long>> threadIds;  // written by each echo thread as it starts
  std::vector<std::thread> echoes;
  std::vector<std::unique_ptr<Connection>> clients;
};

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

struct Options {
  std::vector<int> games{1, 10, 50};
  int runs = 1;
  int actions = 0;  // 0: 2,000 for one game, 400 each for more
  bool memory = true;
  int thinking = 0;  // tables whose computers think, beside those measured
  int stretches = 4;  // turns the references and the games take in each run
  bool oneProcess = false;  // every run in the benchmark's own process, beside one server
};

bool ReadOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    const bool valued = i + 1 < argc;
    if (a == "--games" && valued) {
      o->games.clear();
      std::stringstream list(argv[++i]);
      std::string item;
      while (std::getline(list, item, ','))
        if (std::atoi(item.c_str()) > 0) o->games.push_back(std::min(std::atoi(item.c_str()), 500));
      if (o->games.empty()) return false;
    } else if (a == "--runs" && valued) {
      o->runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--actions" && valued) {
      o->actions = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--thinking" && valued) {
      o->thinking = std::min(std::max(0, std::atoi(argv[++i])), 100);
    } else if (a == "--stretches" && valued) {
      o->stretches = std::min(std::max(1, std::atoi(argv[++i])), 100);
    } else if (a == "--one-process") {
      o->oneProcess = true;
    } else if (a == "--no-memory") {
      o->memory = false;
    } else {
      return false;
    }
  }
  return true;
}

void PrintLatency(const char* what, const Latency& l) {
  printf("  %-22s p50 %8.1f us  p99 %8.1f us   until at the client p50 %8.1f p99 %8.1f   read after p50 %6.1f p99 %8.1f\n",
         what, l.whole.p50, l.whole.p99, l.serving.p50, l.serving.p99, l.reading.p50, l.reading.p99);
}

void PrintSide(const char* serving, const Side& s, const char* per) {
  printf("  per %-12s %s running %6.1f us waiting %6.1f us; clients running %6.1f us waiting %6.1f us\n", per,
         serving, s.serving.running, s.serving.waiting, s.clients.running, s.clients.waiting);
  if (KernelCountsMoves())
    printf("  per %-12s %s moves to another processor %5.2f, switches %5.2f (forced %5.2f); clients %5.2f, %5.2f (%5.2f)\n",
           per, serving, s.serving.migrations, s.serving.switches, s.serving.forced, s.clients.migrations,
           s.clients.switches, s.clients.forced);
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

// The machine's load over the last minute, as uptime prints it: the figures depend on it.
double MachineLoad() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

// Sockets of this network namespace in TIME_WAIT: closed connections whose ports the kernel
// still holds, which earlier runs and benchmarks leave behind for a minute.
int SocketsInTimeWait() {
  int count = 0;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream lines(table);
    std::string line;
    std::getline(lines, line);  // the column names
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      if (fields >> slot >> local >> remote >> state && state == "06") count++;
    }
  }
  return count;
}

}  // namespace

// The server of a run, on a port of its own, from start to quit.
class RunningServer {
 public:
  explicit RunningServer(const std::string& folder) : server(0, folder), run([this] { server.Run(); }) {
    while (server.GetListeningPort() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    port = server.GetListeningPort();
  }
  ~RunningServer() {
    Connection quit(ConnectLoopback(port));
    quit.Send(QUIT);
    int type;
    std::string first;
    quit.Next(&type, &first);
    closesocket(ConnectLoopback(port));
    run.join();
  }
  int port = 0;

 private:
  Server server;
  std::thread run;
};

// A run's ratios against the plain echo: move p50, move p99, hint p50, hint p99, and the server's
// processor time per action against the echo thread's per round trip. The last one follows the
// machine's speed less than either time: both swing together, up to twofold within minutes, on a
// shared machine.
using Ratios = std::array<double, 5>;

// One run at that number of games: the references and the games, a stretch at a time; prints its
// figures and gives its ratios.
Ratios MeasureRun(int port, int games, int actions, const Options& options) {
  const int timeWait = SocketsInTimeWait();
  // The thinking tables play through the references' stretches as through the games'.
  ThinkingTables others(port, options.thinking);
  Echoes plainEchoes(games, false), slicedEchoes(games, true);
  Games played(port, games);
  // The references and the games take turns a stretch at a time, so that the three see the
  // same moments of a machine whose load changes by the second.
  Pooled echoTimes(games), slicedTimes(games), gameTimes(games);
  for (int stretch = 0; stretch < options.stretches; stretch++) {
    const int share = actions / options.stretches + (stretch < actions % options.stretches ? 1 : 0);
    plainEchoes.Play(share * 5 / 2, &echoTimes);
    slicedEchoes.Play(share * 5 / 2, &slicedTimes);
    played.Play(share, &gameTimes);
  }
  const Played echo = echoTimes.Result(), sliced = slicedTimes.Result(), game = gameTimes.Result();
  printf("%2d echoes: reference frame echo  %8.0f round trips/s (machine load %.1f, %d sockets in TIME_WAIT)\n",
         games, echo.perSecond, MachineLoad(), timeWait);
  PrintLatency("round trip", echo.move);
  PrintSide("echo thread", echo.perAction, "round trip");
  printf("%2d echoes with the server's short slice  %8.0f round trips/s\n", games, sliced.perSecond);
  PrintLatency("round trip", sliced.move);
  printf("%2d games: %8.0f actions/s\n", games, game.perSecond);
  PrintLatency("action to its move", game.move);
  PrintLatency("action to the next hint", game.hint);
  PrintSide("server", game.perAction, "action");
  const Ratios ratios{Ratio(game.move.whole.p50, echo.move.whole.p50), Ratio(game.move.whole.p99, echo.move.whole.p99),
                      Ratio(game.hint.whole.p50, echo.move.whole.p50), Ratio(game.hint.whole.p99, echo.move.whole.p99),
                      Ratio(game.perAction.serving.running, echo.perAction.serving.running)};
  printf("%2d games: action to its move p50 %5.2fx p99 %5.2fx the echo's; to the next hint p50 %5.2fx p99 %5.2fx;"
         " server processor per action %5.2fx the echo thread's per round trip\n",
         games, ratios[0], ratios[1], ratios[2], ratios[3], ratios[4]);
  printf("%2d games: against the echo with the short slice: action to its move p50 %5.2fx p99 %5.2fx\n", games,
         Ratio(game.move.whole.p50, sliced.move.whole.p50), Ratio(game.move.whole.p99, sliced.move.whole.p99));
  return ratios;
}

// Runs measure() in a child process of its own and gives what it returned; false when the child
// failed. The caller must have no thread of its own: the child starts from a copy of it, with the
// heap, the threads' stacks and the process's counts of a process that has measured nothing yet.
template <typename Result, typename Measure>
bool InFreshProcess(Measure measure, Result* result) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return false;
  fflush(stdout);
  const pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return false;
  }
  if (child == 0) {
    close(pipeEnds[0]);
    const Result r = measure();
    fflush(stdout);
    const bool written = write(pipeEnds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
    _exit(written ? 0 : 1);
  }
  close(pipeEnds[1]);
  size_t got = 0;
  char* into = reinterpret_cast<char*>(result);
  for (ssize_t n; got < sizeof *result && (n = read(pipeEnds[0], into + got, sizeof *result - got)) != 0;)
    if (n > 0) got += static_cast<size_t>(n);
    else if (errno != EINTR) break;
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return got == sizeof *result && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  Options options;
  if (!ReadOptions(argc, argv, &options)) {
    printf("usage: bench_server [--games 1,10,50] [--runs N] [--stretches N] [--actions N] [--thinking N] [--one-process]"
           " [--no-memory]\n"
           "  --games    numbers of games played at once (each beside as many echo connections)\n"
           "  --runs     times each number is measured, each run in a fresh process (with more than one, the middle\n"
           "             run's ratios follow)\n"
           "  --stretches  turns the echoes and the games take within a run (default 4)\n"
           "  --actions  actions each client plays (default 2,000 for one game, 400 for more)\n"
           "  --thinking tables whose computers think for milliseconds, played beside the games measured\n"
           "  --one-process  every run in this process, beside one server (a run then measures what the runs before\n"
           "             it left: the heap, the threads' stacks, their placement)\n"
           "  --no-memory  leaves out the server's memory per game\n");
    return 2;
  }
  char folderName[] = "/tmp/bench_server_XXXXXX";
  const std::string folder = mkdtemp(folderName);
  mkdir((folder + "/games").c_str(), 0755);
  mkdir((folder + "/games/fr").c_str(), 0755);
  std::ofstream(folder + "/games/fr/ronde.pl", std::ios::binary) << Script();
  std::ofstream(folder + "/games/fr/pensive.pl", std::ios::binary) << Script(ThinkingRounds);
  std::ofstream(folder + "/server_listscripts_fr.txt", std::ios::binary) << "ronde\r\npensive\r\nbelote\r\ntarot\r\n";
  for (const char* shipped : {"belote", "tarot"})
    std::ofstream(folder + "/games/fr/" + shipped + ".pl", std::ios::binary)
        << std::ifstream(std::string(GAME_FOLDER) + "/games/fr/" + shipped + ".pl", std::ios::binary).rdbuf();

  // Each run, and the memory's measure, in a process of its own by default: a process that has
  // measured keeps the heap its games left, its threads' stacks and the machine's placement of
  // them, and a later run in it measures that state too.
  std::unique_ptr<RunningServer> shared;
  if (options.oneProcess) shared.reset(new RunningServer(folder));
  auto measured = [&](auto measure, auto* result) {
    if (shared) {
      *result = measure(shared->port);
      return true;
    }
    return InFreshProcess(
        [&] {
          RunningServer server(folder);
          return measure(server.port);
        },
        result);
  };
  for (int games : options.games) {
    const int actions = options.actions ? options.actions : (games == 1 ? 2000 : 400);
    std::vector<std::vector<double>> ratios(std::tuple_size<Ratios>::value);
    for (int r = 0; r < options.runs; r++) {
      Ratios run;
      if (!measured([&](int port) { return MeasureRun(port, games, actions, options); }, &run)) {
        printf("%2d games: the run's process failed\n", games);
        continue;
      }
      for (size_t k = 0; k < run.size(); k++) ratios[k].push_back(run[k]);
    }
    // A single run's tail swings with the machine's load: the middle run says more.
    if (ratios[0].size() > 1) {
      Ratios middle;
      for (size_t k = 0; k < middle.size(); k++) {
        std::sort(ratios[k].begin(), ratios[k].end());
        middle[k] = ratios[k][ratios[k].size() / 2];
      }
      printf("%2d games over %zu runs%s, the middle ratio: action to its move p50 %5.2fx p99 %5.2fx the echo's; to the"
             " next hint p50 %5.2fx p99 %5.2fx; server processor %5.2fx the echo thread's\n",
             games, ratios[0].size(), shared ? " in one process" : ", each in a fresh process", middle[0], middle[1],
             middle[2], middle[3], middle[4]);
    }
  }

  if (options.memory)
    for (const char* script : {"belote", "tarot"}) {
      // The first game compiles the script's programs, which every later game shares.
      using PerGame = std::array<double, 3>;  // per connection, per game, the first game's
      PerGame perGame;
      const bool done = measured(
          [&](int port) {
            const auto first = MemoryPerGame(port, script, 1);
            const auto memory = MemoryPerGame(port, script, 100);
            return PerGame{memory.first, memory.second, first.second};
          },
          &perGame);
      if (!done) {
        printf("%s: the memory's process failed\n", script);
        continue;
      }
      printf("%s: server memory per started game %8.1f KB (reference: per connection %8.1f KB); the first game"
             " with the compilation %8.1f KB\n",
             script, perGame[1] / 1024, perGame[0] / 1024, perGame[2] / 1024);
    }

  shared.reset();
  std::system(("rm -rf '" + folder + "'").c_str());
  return 0;
}
