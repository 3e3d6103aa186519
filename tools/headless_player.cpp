// headless_player: plays one whole game against a running server over the protocol and
// prints it as a person would read it. Exit code 0 when the game ended without a fault.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "tools/headless/headless_session.h"

namespace {

void Usage() {
  std::cerr << "usage: headless_player [--port N] [--script NAME] [--random] [--seed N] [--summary]\n"
               "                       [--log FILE] [--join-check] [--idle-ms N] [--time-limit-ms N]\n"
               "       headless_player --quit-server [--port N]\n"
               "Plays seat 0 of a new game of NAME (default belote) on the server at 127.0.0.1:N\n"
               "(default 2004): hints first, else the cards of the hand in order; --random plays\n"
               "random legal cards and answers boxes at random (seeded by --seed).\n"
               "--quit-server asks the server to quit instead.\n";
}

bool IntArg(int argc, char** argv, int& i, int& value) {
  if (i + 1 >= argc) return false;
  char* end = nullptr;
  long v = std::strtol(argv[++i], &end, 10);
  if (*end != '\0' || v < 0 || v > 1000000000) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  PlayerOptions o;
  bool quit = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    int v = 0;
    bool ok = true;
    if (a == "--port") ok = IntArg(argc, argv, i, o.port);
    else if (a == "--script" && i + 1 < argc) o.script = argv[++i];
    else if (a == "--random") o.randomPlay = true;
    else if (a == "--seed") ok = IntArg(argc, argv, i, v), o.seed = static_cast<unsigned>(v);
    else if (a == "--summary") o.summaryOnly = true;
    else if (a == "--log" && i + 1 < argc) o.logPath = argv[++i];
    else if (a == "--join-check") o.joinCheck = true;
    else if (a == "--quit-server") quit = true;
    else if (a == "--idle-ms") ok = IntArg(argc, argv, i, o.idleLimitMs);
    else if (a == "--time-limit-ms") ok = IntArg(argc, argv, i, o.timeLimitMs);
    else ok = false;
    if (!ok) {
      Usage();
      return 2;
    }
  }
  if (quit) return QuitServer(o.port);
  PlayerResult result;
  return RunHeadlessPlayer(o, std::cout, result);
}
