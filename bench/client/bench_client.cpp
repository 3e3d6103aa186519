// The client on the player's machine, under a private Xvfb on Mesa's llvmpipe: the time from the
// program's start to its first main-menu frame (its intro cut by a key release as soon as its
// test driver answers) against an empty SDL OpenGL window's first frame, and the processor time
// of the whole process (llvmpipe's threads included) at the main menu and at a dealt table where
// nothing happens, soon after the last input and later on, against the empty window redrawn 60
// times a second.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/client_e2e/client_run.h"

namespace {
constexpr int kRuns = 5;
constexpr int kMeasuredSeconds = 10;

// Processor seconds the process has used so far, every thread counted.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stoull(field);
    if (i == 15) system = std::stoull(field);
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Share of one processor the process uses over the seconds given.
double CpuShare(pid_t pid, double seconds = kMeasuredSeconds) {
  const double before = ProcessCpuSeconds(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return (ProcessCpuSeconds(pid) - before) / seconds;
}

// The frames the client has drawn, from its driver's snapshot.
int Frames(ClientRun& run) {
  const Snapshot s = run.Snap();
  const SnapshotLine* state = s.Find("state");
  return state ? state->Int("drawn") : -1;
}

struct Use {
  double share, rate;  // of one processor; frames a second
};

// The client's use over the seconds given: its processor share and the frames it drew a second.
Use ClientUse(ClientRun& run, double seconds) {
  const int before = Frames(run);
  const double share = CpuShare(run.ClientPid(), seconds);
  return {share, static_cast<double>(Frames(run) - before) / seconds};
}

// The client's use where it stands, untouched: soon after the last input (from 2.5 s to 9.5 s)
// and later on (10 s from 11 s on).
void MeasureClient(ClientRun& run, const char* where, double reference) {
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  const Use calm = ClientUse(run, 7);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const Use rest = ClientUse(run, kMeasuredSeconds);
  std::printf("client %s: 2.5-9.5 s after the last input %.1f %% of one core (%.2fx, %.1f frames drawn/s), "
              "11-21 s %.1f %% (%.2fx, %.1f frames drawn/s)\n",
              where, calm.share * 100, calm.share / reference, calm.rate, rest.share * 100, rest.share / reference,
              rest.rate);
}

// The empty window started with seconds of 60 Hz frames; its pid, and in *firstFrame the
// seconds from the start to its first frame. -1 when it did not start.
pid_t StartEmptyWindow(int seconds, double* firstFrame) {
  int out[2];
  if (pipe(out) != 0) return -1;
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    const std::string length = std::to_string(seconds);
    execl(EMPTY_WINDOW, "empty_gl_window", length.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  char line[16] = {};
  const bool framed = pid > 0 && read(out[0], line, sizeof line - 1) > 0;
  *firstFrame = std::chrono::duration<double>(Clock::now() - start).count();
  close(out[0]);
  return framed ? pid : -1;
}

// The client's first main-menu frame, in seconds from its start; -1 when it never came.
double ClientFirstMenuFrame(ClientRun& run) {
  if (!run.Start("fr") || !run.Ok("key up 32")) return -1;
  if (!run.WaitFor([](const Snapshot& s) { return s.Phase() == "main"; }, std::chrono::seconds(20))) return -1;
  const auto replied = Clock::now();
  const SnapshotLine* state = run.Last().Find("state");
  const double sinceFirst = (state->Int("ticks") - state->Int("main_first")) / 1000.0;
  return std::chrono::duration<double>(replied - run.StartedAt()).count() - sinceFirst;
}

bool ClickWidget(ClientRun& run, const std::string& className) {
  const Snapshot s = run.Snap();
  const SnapshotLine* widget = s.Widget(className);
  return widget && run.Click(*widget);
}

// From the main menu to a dealt table that waits on the player: a question box open or seat 0
// to play, no card moving and no message queued.
bool ToIdleTable(ClientRun& run) {
  if (!ClickWidget(run, "CNewButton") ||
      !run.WaitFor([](const Snapshot& s) { return s.DialogClass() == "CCreateDialog"; }, std::chrono::seconds(10)) ||
      !ClickWidget(run, "CCreateLaunchButton"))
    return false;
  return run.WaitFor([](const Snapshot& s) {
    const SnapshotLine* moves = s.Find("moves");
    const SnapshotLine* seat = s.Find("seat");
    const bool idle = moves && moves->Int("busy") == 0 && moves->Int("queue") == 0;
    const bool waiting = (s.Find("box") && s.Find("box")->Get("class") == "GameDialogBox") ||
                         (seat && seat->Int("to_play") == 0);
    return s.DialogClass().empty() && s.Find("game") && s.Find("game")->Int("running") == 1 && idle && waiting;
  }, std::chrono::seconds(30));
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}
}  // namespace

int main() {
  VirtualDisplay display;
  if (!display.Ready()) {
    std::printf("no display: %s\n", display.Why().c_str());
    return 1;
  }

  // Mesa's shader cache as a player's machine has it after the first start (a private one,
  // filled by an unmeasured start), and without it, as at the very first start.
  TempFolder cache;
  setenv("MESA_SHADER_CACHE_DIR", cache.Path().c_str(), 1);
  for (const bool warm : {true, false}) {
    setenv("MESA_SHADER_CACHE_DISABLE", warm ? "false" : "true", 1);
    if (warm) {
      ClientRun filling;
      if (ClientFirstMenuFrame(filling) < 0) return std::printf("no main menu: %s\n", filling.Why().c_str()), 1;
    }
    std::vector<double> windowStarts, clientStarts;
    for (int i = 0; i < kRuns; ++i) {
      double first = -1;
      const pid_t window = StartEmptyWindow(0, &first);
      if (window > 0) waitpid(window, nullptr, 0), windowStarts.push_back(first);
      ClientRun run;
      const double menu = ClientFirstMenuFrame(run);
      if (menu < 0) return std::printf("the client did not reach its main menu: %s\n", run.Why().c_str()), 1;
      clientStarts.push_back(menu);
    }
    const double window = Median(windowStarts), client = Median(clientStarts);
    std::printf("start to first frame, %s shader cache (median of %d): empty GL window %.0f ms, client's main menu "
                "%.0f ms: %.2fx\n",
                warm ? "warm" : "no", kRuns, window * 1000, client * 1000, client / window);
  }
  setenv("MESA_SHADER_CACHE_DISABLE", "false", 1);

  double first = -1;
  const pid_t reference = StartEmptyWindow(kMeasuredSeconds + 4, &first);
  if (reference <= 0) return std::printf("the empty window did not start\n"), 1;
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double referenceShare = CpuShare(reference);
  waitpid(reference, nullptr, 0);

  std::printf("processor of the empty GL window redrawn at 60 Hz: %.1f %% of one core\n", referenceShare * 100);

  ClientRun run;
  if (ClientFirstMenuFrame(run) < 0) return std::printf("no main menu: %s\n", run.Why().c_str()), 1;
  MeasureClient(run, "at the main menu", referenceShare);
  if (!ToIdleTable(run)) return std::printf("no idle table: %s\n", run.Last().text.c_str()), 1;
  MeasureClient(run, "at a dealt table waiting on the player", referenceShare);
  return 0;
}
