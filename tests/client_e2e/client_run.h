// The real Pelmora program run for a test: a private X server, a fresh working folder linked to
// the game folder's data, scripts, lists and server (its own game.ini, and a user folder with
// config.ini), the client started there with its test driver on a Unix socket, and the driver's
// commands and snapshots. Everything the run started is stopped at the end; the screenshots the
// client took are copied into the build folder under shots/<test name>/ to be looked at.
#pragma once

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/launch_token.h"
#include "platform/sys/sockets.h"
#include "tests/gfx/virtual_display.h"
#include "tests/image/libpng_oracle.h"
#include "tests/sys/free_port.h"
#include "tests/sys/temp_folder.h"

using Clock = std::chrono::steady_clock;

// One line of a snapshot: its keyword and its key=value words (texts unquoted).
struct SnapshotLine {
  std::string keyword;
  std::map<std::string, std::string> values;
  std::string Get(const std::string& key) const {
    auto found = values.find(key);
    return found == values.end() ? "" : found->second;
  }
  int Int(const std::string& key, int otherwise = -1) const {
    auto found = values.find(key);
    return found == values.end() || found->second.empty() ? otherwise : std::atoi(found->second.c_str());
  }
};

inline SnapshotLine ParseSnapshotLine(const std::string& line) {
  SnapshotLine out;
  size_t i = line.find(' ');
  out.keyword = line.substr(0, i);
  while (i != std::string::npos && i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    const size_t space = line.find(' ', i);
    size_t equal = line.find('=', i);
    if (equal != std::string::npos && space != std::string::npos && space < equal) equal = std::string::npos;
    std::string key = equal == std::string::npos ? line.substr(i, space == std::string::npos ? space : space - i)
                                                 : line.substr(i, equal - i);
    std::string value;
    if (equal == std::string::npos) {
      i = space;  // a bare word: a key without a value
    } else if (equal + 1 < line.size() && line[equal + 1] == '"') {
      size_t j = equal + 2;
      for (; j < line.size() && line[j] != '"'; ++j) {
        if (line[j] != '\\' || j + 1 >= line.size()) {
          value += line[j];
          continue;
        }
        const char next = line[++j];
        if (next == 'n') {
          value += '\n';
        } else if (next == 'x' && j + 2 < line.size()) {
          value += static_cast<char>(std::stoi(line.substr(j + 1, 2), nullptr, 16));
          j += 2;
        } else {
          value += next;
        }
      }
      i = j + 1;
    } else {
      const size_t end = line.find(' ', equal);
      value = line.substr(equal + 1, end == std::string::npos ? std::string::npos : end - equal - 1);
      i = end;
    }
    out.values[key] = value;
  }
  return out;
}

struct Snapshot {
  std::string text;
  std::vector<SnapshotLine> lines;
  // The first line with that keyword (and, when given, that key's value).
  const SnapshotLine* Find(const std::string& keyword, const std::string& key = "",
                           const std::string& value = "") const {
    for (const SnapshotLine& l : lines)
      if (l.keyword == keyword && (key.empty() || l.Get(key) == value)) return &l;
    return nullptr;
  }
  std::vector<const SnapshotLine*> All(const std::string& keyword, const std::string& key = "",
                                       const std::string& value = "") const {
    std::vector<const SnapshotLine*> out;
    for (const SnapshotLine& l : lines)
      if (l.keyword == keyword && (key.empty() || l.Get(key) == value)) out.push_back(&l);
    return out;
  }
  std::string Phase() const { return Find("state") ? Find("state")->Get("phase") : ""; }
  // The class of the current dialog, "" for none.
  std::string DialogClass() const { return Find("dialog") ? Find("dialog")->Get("class") : ""; }
  // A widget of the current dialog (where "dialog") or of the question box (where "box").
  const SnapshotLine* Widget(const std::string& className, const std::string& where = "dialog") const {
    for (const SnapshotLine* w : All("widget", "in", where))
      if (w->Get("class") == className) return w;
    return nullptr;
  }
};

inline Snapshot ParseSnapshot(const std::string& text) {
  Snapshot s;
  s.text = text;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) s.lines.push_back(ParseSnapshotLine(text.substr(start, end - start)));
    start = end + 1;
  }
  return s;
}

// Lines of the text table of a language, as the client reads them (Latin-1 bytes, by id).
inline std::vector<std::string> TextTable(const std::string& lang) {
  std::vector<std::string> lines;
  std::string text = ReadFileText(std::string(GAME_FOLDER) + "/data/text_" + lang + ".txt");
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line;
    for (size_t i = start; i < end; ++i)
      if (static_cast<unsigned char>(text[i]) >= 32) line += text[i];
    lines.push_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

struct Screenshot {
  std::string path;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

class ClientRun {
 public:
  // The game port of this run's client and server: a port free when the run starts, so that
  // runs of other checkouts on the machine, and a game being played, are never met.
  int Port() const { return port_; }

  ClientRun() = default;
  ~ClientRun() { Stop(); }

  // Before Start: lines of the run's config.ini right after its "[Game]" (each ended by CR LF),
  // so that they win over the run's own lines of the same keys.
  void AddConfigLines(const std::string& lines) { extraConfig_ += lines; }
  // Before Start: an entry of the game folder's data/ left out of the run's data/ (a file or a
  // folder at its top, such as "fonts"), as if it had been lost.
  void LeaveOutData(const std::string& entry) { leftOutData_.push_back(entry); }
  // Before Start: an entry of the game folder left out of the run's folder (the server's script
  // list of a language, for one), as if it had been lost.
  void LeaveOut(const std::string& entry) { leftOut_.push_back(entry); }
  // Before Start: the run's game port held by the test, listening and answering nothing, as
  // another program of the machine might hold it.
  void TakePortFirst() { takePort_ = true; }
  // Before Start: the server program serving the run's game port before the client starts, from
  // a folder of its own, as one left from an earlier run would; ended with the run if still there.
  void ServePortFirst() { servePort_ = true; }
  // Before Start: that server frozen by SIGSTOP once it listens, before the client starts (the
  // kernel still takes its connections and their bytes).
  void FreezeOldServer() { servePort_ = freezeOldServer_ = true; }
  // That server's process id; -1 for none, or once it has ended (OldServerEnded has seen it).
  pid_t OldServerPid() const { return oldServer_; }
  bool OldServerEnded() {
    if (oldServer_ <= 0) return true;
    if (waitpid(oldServer_, nullptr, WNOHANG) != oldServer_) return false;
    oldServer_ = -1;
    return true;
  }
  // Before Start: a variable of the client's environment (DISPLAY, for one) set to that value.
  void SetClientEnvironment(const std::string& name, const std::string& value) { environment_[name] = value; }
  ClientRun(const ClientRun&) = delete;
  ClientRun& operator=(const ClientRun&) = delete;

  // Prepares the working folder and starts the client; false (with the reason in Why) when the
  // display or the program cannot be started.
  // With fullScreen the client opens full screen as a player's settings ask by default;
  // otherwise in a window (its -windowed switch).
  bool Start(const std::string& lang, int width = 1024, int height = 768, bool fullScreen = false) {
    if (!display_.Ready()) return why_ = display_.Why(), false;
    if ((port_ = FreePort()) <= 0) return why_ = "no free port", false;
    if (takePort_ && (heldPort_ = ListenLoopback(port_, 4)) == INVALID_SOCKET) return why_ = "cannot hold the port", false;
    if (servePort_ && !StartOldServer(lang)) return why_ = "the server left from an earlier run does not listen", false;
    if (freezeOldServer_ && kill(oldServer_, SIGSTOP) != 0) return why_ = "the old server cannot be frozen", false;
    run_ = folder_ / "run";
    user_ = folder_ / "user/";
    mkdir(run_.c_str(), 0755);
    mkdir(user_.c_str(), 0755);
    for (const char* name : {"data", "games", "server", "server_listscripts_fr.txt", "server_listscripts_en.txt"}) {
      if (std::find(leftOut_.begin(), leftOut_.end(), name) != leftOut_.end()) continue;
      if (std::string(name) == "data" && !leftOutData_.empty()) {
        if (!LinkDataLeavingOut()) return why_ = "cannot link the data", false;
        continue;
      }
      if (symlink((std::string(GAME_FOLDER) + "/" + name).c_str(), (run_ + "/" + name).c_str()) != 0)
        return why_ = std::string("cannot link ") + name, false;
    }
    WriteFileText(run_ + "/game.ini", "[Game]\r\nLang=" + lang + "\r\n[Path]\r\nGamePath=" + user_ + "\r\n");
    WriteFileText(user_ + "config.ini", "[Game]\r\n" + extraConfig_ + "Width=" + std::to_string(width) + "\r\nHeight=" +
                                            std::to_string(height) + "\r\nFullScreen=" + (fullScreen ? "1" : "0") +
                                            "\r\nSpeedCard=10\r\n");
    socketPath_ = folder_ / "driver.sock";
    started_ = Clock::now();
    client_ = fork();
    if (client_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that dies leaves no client behind
      if (chdir(run_.c_str()) != 0) _exit(126);
      const int log = open((folder_ / "client_output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (log >= 0) dup2(log, 1), dup2(log, 2);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("CARDTABLE_PORT", std::to_string(port_).c_str(), 1);
      setenv("CARDTABLE_TEST_DRIVER", socketPath_.c_str(), 1);
      setenv("CI", "1", 1);  // no page opened at the end
      // The computer seats play by their rules alone unless the test asks for the search: the
      // test's ENVIRONMENT property keeps only its first variable once the tests are discovered.
      setenv("CARDTABLE_SEARCH_SAMPLES", "0", 0);
      for (const auto& variable : environment_) setenv(variable.first.c_str(), variable.second.c_str(), 1);
      if (fullScreen)
        execl(GAME_FOLDER "/Pelmora", "Pelmora", static_cast<char*>(nullptr));
      else
        execl(GAME_FOLDER "/Pelmora", "Pelmora", "-windowed", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (client_ < 0) return why_ = "fork failed", false;
    // The driver's socket appears once the window is open and the intro runs.
    while (Clock::now() - started_ < std::chrono::seconds(20)) {
      if (Connect()) return true;
      if (!ClientAlive()) return why_ = "the client ended at start: " + Output(), false;
      // Often: the start benchmark times the first menu frame from here.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return why_ = "no test driver socket within 20 s", false;
  }

  // Sends one command; its reply without the final ".". Empty when the client is gone.
  std::string Command(const std::string& line) {
    if (driver_ < 0) return "";
    const std::string out = line + "\n";
    if (send(driver_, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) return "";
    std::string reply;
    char chunk[4096];
    for (;;) {
      const size_t end = reply.size() >= 2 ? reply.rfind("\n.\n") : std::string::npos;
      if (reply == ".\n") return "";
      if (end != std::string::npos && end + 3 == reply.size()) return reply.substr(0, end + 1);
      const ssize_t n = recv(driver_, chunk, sizeof chunk, 0);
      if (n <= 0) {
        close(driver_);
        driver_ = -1;
        return "";
      }
      reply.append(chunk, static_cast<size_t>(n));
    }
  }
  // True when the command's reply is "ok"; otherwise the command and its reply are kept for
  // the failure's message (Why).
  bool Ok(const std::string& line) {
    const std::string reply = Command(line);
    if (reply == "ok\n") return true;
    why_ = "\"" + line + "\" answered \"" + reply + "\"" + (driver_ < 0 ? " (the driver's socket closed" + HowTheClientEnded() + ")" : "");
    return false;
  }

  // Once the driver's socket has closed: whether the client ended (waited for up to 2 s), how,
  // and the end of what it wrote.
  std::string HowTheClientEnded() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (ClientAlive() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (client_ > 0) return "; the client still runs";
    std::string how = exitStatus_ == -1          ? "; the client ended"
                      : WIFSIGNALED(exitStatus_) ? "; the client was ended by signal " + std::to_string(WTERMSIG(exitStatus_))
                                                 : "; the client exited with " + std::to_string(WEXITSTATUS(exitStatus_));
    const std::string output = Output();
    constexpr size_t kOutputTail = 4000;
    return how + ", its output ending:\n" + (output.size() > kOutputTail ? output.substr(output.size() - kOutputTail) : output);
  }

  Snapshot Snap() {
    last_ = ParseSnapshot(Command("snapshot"));
    return last_;
  }
  // A snapshot whose cards named (every card when none is) carry a pick point, a window pixel
  // where the table's picking finds them.
  Snapshot SnapWithPicks(const std::vector<int>& cards = {}) {
    std::string line = "snapshot picks";
    for (int id : cards) line += " " + std::to_string(id);
    last_ = ParseSnapshot(Command(line));
    return last_;
  }

  // Clicks the card where the table's picking finds it; false when the picking finds it
  // nowhere or the click could not be given. `from` gets the index of its container.
  bool ClickCard(int id, std::string* from = nullptr) {
    const Snapshot s = SnapWithPicks({id});
    const SnapshotLine* card = s.Find("card", "id", std::to_string(id));
    if (!card || card->Get("pick").empty()) return false;
    if (from) *from = card->Get("container");
    const std::string pick = card->Get("pick");
    return ClickAt(std::atoi(pick.c_str()), std::atoi(pick.c_str() + pick.find(',') + 1));
  }
  const Snapshot& Last() const { return last_; }

  // A click as a person makes it: the pointer moved onto the widget's middle for a frame, then a
  // press and a release of the button there.
  bool Click(const SnapshotLine& widget, int button = 1) {
    return ClickAt(widget.Int("x") + widget.Int("w") / 2, widget.Int("y") + widget.Int("h") / 2, button);
  }
  bool ClickAt(int x, int y, int button = 1) {
    const std::string at = std::to_string(button) + " " + std::to_string(x) + " " + std::to_string(y);
    return Ok("warp " + std::to_string(x) + " " + std::to_string(y)) && Ok("wait 1") && Ok("button down " + at) &&
           Ok("button up " + at) && Ok("wait 1");
  }

  // Takes snapshots until `done` holds, for at most `limit`; false when it never did.
  bool WaitFor(const std::function<bool(const Snapshot&)>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    do {
      if (done(Snap())) return true;
      if (!ClientAlive()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < end);
    return false;
  }

  // The client's own screenshot: the newest new file under <GamePath>captures/, decoded by
  // libpng; false when none came within 5 s or it does not decode.
  bool TakeScreenshot(Screenshot* shot) {
    const std::vector<std::string> before = Captures();
    if (!Ok("shot")) return false;
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
      Ok("wait 1");
      for (const std::string& name : Captures()) {
        if (std::find(before.begin(), before.end(), name) != before.end()) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // written whole on the frame
        const std::string bytes = ReadFileText(user_ + "captures/" + name);
        shot->path = user_ + "captures/" + name;
        return LibpngDecodeRgba(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &shot->rgba,
                                &shot->width, &shot->height);
      }
    }
    return false;
  }

  // Waits for the client to end by itself; false when it still runs after the limit.
  bool AwaitExit(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (!ClientAlive()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  int ExitStatus() const { return exitStatus_; }
  pid_t ClientPid() const { return client_; }

  // Processes whose working folder is the run's folder (the client and the server it started).
  std::vector<pid_t> ProcessesInFolder() const {
    std::vector<pid_t> found;
    char resolved[PATH_MAX];
    if (!realpath(run_.c_str(), resolved)) return found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (dirent* entry = readdir(proc)) {
      const pid_t pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      char cwd[PATH_MAX];
      const std::string link = std::string("/proc/") + entry->d_name + "/cwd";
      const ssize_t n = readlink(link.c_str(), cwd, sizeof cwd - 1);
      if (n <= 0) continue;
      cwd[n] = 0;
      if (std::string(cwd) == resolved) found.push_back(pid);
    }
    closedir(proc);
    return found;
  }

  bool PortAnswers() const {
    SOCKET s = ConnectLoopback(port_);
    if (s == INVALID_SOCKET) return false;
    closesocket(s);
    return true;
  }

  const std::string& Why() const { return why_; }
  const std::string& UserFolder() const { return user_; }
  std::string Output() const { return ReadFileText(folder_ / "client_output.txt"); }
  Clock::time_point StartedAt() const { return started_; }

  // Ends whatever is left of the run and keeps its screenshots in the build folder, in place of
  // those of an earlier run of the test.
  void Stop() {
    if (testing::Test::HasFailure() && !user_.empty())
      std::printf("--- last snapshot ---\n%s--- client output ---\n%s\n", last_.text.c_str(), Output().c_str());
    if (driver_ >= 0) close(driver_), driver_ = -1;
    if (client_ > 0 && ClientAlive()) {
      kill(client_, SIGTERM);
      if (!AwaitExit(std::chrono::seconds(3))) kill(client_, SIGKILL), waitpid(client_, nullptr, 0);
    }
    client_ = -1;
    // Again until none is found: a process killed while it started the server may have forked
    // the server after the scan that found it.
    for (int round = 0; round < 20; ++round) {
      const std::vector<pid_t> left = ProcessesInFolder();
      if (left.empty()) break;
      for (pid_t pid : left) kill(pid, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    KeepScreenshots();
    if (heldPort_ != INVALID_SOCKET) closesocket(heldPort_), heldPort_ = INVALID_SOCKET;
    if (!OldServerEnded()) kill(oldServer_, SIGKILL), waitpid(oldServer_, nullptr, 0), oldServer_ = -1;
  }

 private:
  // The server of ServePortFirst, in folder old/ with the game folder's scripts, listening.
  bool StartOldServer(const std::string& lang) {
    const std::string old = folder_ / "old";
    const std::string list = "server_listscripts_" + lang + ".txt";
    mkdir(old.c_str(), 0755);
    for (const std::string& name : {std::string("games"), list})
      if (symlink((std::string(GAME_FOLDER) + "/" + name).c_str(), (old + "/" + name).c_str()) != 0) return false;
    WriteFileText(old + "/game.ini", "[Game]\r\nLang=" + lang + "\r\n");
    oldServer_ = fork();
    if (oldServer_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (chdir(old.c_str()) != 0) _exit(126);
      setenv("CARDTABLE_PORT", std::to_string(port_).c_str(), 1);
      execl(GAME_FOLDER "/server", "server", LaunchToken, static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 1000 && oldServer_ > 0 && !PortAnswers(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return oldServer_ > 0 && PortAnswers();
  }

  // The run's data/: a folder of links to every entry of the game folder's data/ but those left out.
  bool LinkDataLeavingOut() {
    const std::string data = run_ + "/data";
    if (mkdir(data.c_str(), 0755) != 0) return false;
    DIR* dir = opendir(GAME_FOLDER "/data");
    if (!dir) return false;
    bool linked = true;
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." ||
          std::find(leftOutData_.begin(), leftOutData_.end(), name) != leftOutData_.end())
        continue;
      const std::string target = std::string(GAME_FOLDER) + "/data/" + name;
      linked = linked && symlink(target.c_str(), (data + "/" + name).c_str()) == 0;
    }
    closedir(dir);
    return linked;
  }

  bool Connect() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath_.c_str());
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(s);
      return false;
    }
    // No command waits this long: a stuck client fails the test. A snapshot with the picks of a
    // tarot table's 78 cards takes several seconds in the sanitized build, many more on a
    // loaded machine.
#ifdef CARDTABLE_SANITIZED
    timeval limit{90, 0};
#else
    timeval limit{30, 0};
#endif
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    driver_ = s;
    return true;
  }

  bool ClientAlive() {
    if (client_ <= 0) return false;
    int status = 0;
    const pid_t got = waitpid(client_, &status, WNOHANG);
    if (got == 0) return true;
    if (got == client_) exitStatus_ = status;
    client_ = -1;
    return false;
  }

  std::vector<std::string> Captures() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir((user_ + "captures").c_str())) {
      while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
      closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  void KeepScreenshots() {
    if (user_.empty()) return;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "run";
    for (char& c : name)
      if (c == '/') c = '_';
    const std::string target = "shots/" + name;
    std::system(("rm -rf '" + target + "' && mkdir -p '" + target + "' && cp '" + user_ + "captures/'*.png '" + target + "/' 2>/dev/null").c_str());
    user_.clear();
  }

  VirtualDisplay display_{true};
  TempFolder folder_;
  std::string run_, user_, socketPath_, why_;
  std::string extraConfig_;
  std::vector<std::string> leftOutData_, leftOut_;
  std::map<std::string, std::string> environment_;
  bool takePort_ = false, servePort_ = false, freezeOldServer_ = false;
  pid_t oldServer_ = -1;
  SOCKET heldPort_ = INVALID_SOCKET;
  pid_t client_ = -1;
  int port_ = -1;
  int driver_ = -1;
  int exitStatus_ = -1;
  Snapshot last_;
  Clock::time_point started_;
};

// Mean and spread of a screenshot's pixels: a blank frame has no spread.
inline double PixelSpread(const Screenshot& shot) {
  double sum = 0, sumSquares = 0;
  const size_t n = static_cast<size_t>(shot.width) * shot.height;
  for (size_t i = 0; i < n; ++i) {
    const double v = shot.rgba[i * 4] + shot.rgba[i * 4 + 1] + shot.rgba[i * 4 + 2];
    sum += v;
    sumSquares += v * v;
  }
  const double mean = sum / n;
  return std::sqrt(std::max(0.0, sumSquares / n - mean * mean));
}
