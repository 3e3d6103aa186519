// An X display for tests that open the SDL OpenGL window: the one in DISPLAY when there is one
// (unless a private one is asked for), otherwise a private Xvfb server started for the test and
// stopped with it, or with the test process when that ends first.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class VirtualDisplay {
 public:
  // With alwaysPrivate, a private server even when DISPLAY names one: a whole program's run then
  // shares its pointer and keyboard with no other test.
  explicit VirtualDisplay(bool alwaysPrivate = false) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display && !alwaysPrivate) {
      ready_ = true;
      return;
    }
    if (display) previous_ = display;
    // Display numbers are tried one after another: a number another server holds makes Xvfb exit
    // at once, so several tests (and other programs) can start their servers side by side.
    const int first = 200 + static_cast<int>(getpid() % 400);
    for (int attempt = 0; attempt < 24 && !ready_; ++attempt) ready_ = Start(first + attempt * 13);
    if (!ready_) why_ = "no DISPLAY, and Xvfb did not start";
  }
  ~VirtualDisplay() { Stop(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool Ready() const { return ready_; }
  const std::string& Why() const { return why_; }

 private:
  // Xvfb on display :number, ready once it writes the number to the pipe.
  bool Start(int number) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    const pid_t test = getpid();
    server_ = fork();
    if (server_ == 0) {
      // The server goes with the test process, also when a crash or a timeout ends that one
      // before its destructor runs; otherwise it would hold the test's output pipe open.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != test) _exit(0);
      close(pipeEnds[0]);
      // A taken number is the normal case of the search: keep its complaint out of the test output.
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, 2);
      const std::string display = ":" + std::to_string(number), fd = std::to_string(pipeEnds[1]);
      // -noreset: a server that resets when its last client leaves refuses the connections that
      // come meanwhile, as SDL's do right after our probe below.
      execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-noreset",
             "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeEnds[1]);
    char answer[32] = {};
    size_t got = 0;
    while (server_ > 0 && got + 1 < sizeof answer) {
      const ssize_t n = read(pipeEnds[0], answer + got, 1);
      if (n <= 0 || answer[got] == '\n') break;
      ++got;
    }
    close(pipeEnds[0]);
    if (got == 0) {
      Stop();
      return false;
    }
    // The server answers a connection a little after it says it is ready when the machine is busy.
    const std::string display = ":" + std::to_string(number);
    for (int wait = 0; wait < 60; ++wait) {
      if (Display* connection = XOpenDisplay(display.c_str())) {
        XCloseDisplay(connection);
        setenv("DISPLAY", display.c_str(), 1);
        return true;
      }
      usleep(50 * 1000);
    }
    Stop();
    return false;
  }
  void Stop() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    server_ = -1;
    if (!ready_) return;
    if (previous_.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", previous_.c_str(), 1);
  }
  pid_t server_ = -1;
  bool ready_ = false;
  std::string why_ = "no DISPLAY and no Xvfb";
  std::string previous_;  // the DISPLAY a private server stood in for
};
