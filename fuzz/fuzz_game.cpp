// A rules script of arbitrary bytes as a game of the server with its real built-ins: the bytes are
// the game's script file; a game whose three programs build is set up, dealt and played by its
// computer seats for a few steps, on a small instruction budget per run.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "server/game.h"
#include "server/random.h"
#include "server/rules.h"
#include "server/script/program.h"

namespace {
constexpr int64_t kBudget = 20000;
constexpr int kSteps = 8;  // each may run up to the cap of computer turns in a row

// A folder of the process holding games/fz/, where each input is written as table.pl.
const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/fuzz_game_XXXXXX";
    std::string made = mkdtemp(pattern) ? pattern : "/tmp";
    const std::string games = made + "/games", language = games + "/fz";
    mkdir(games.c_str(), 0755);
    mkdir(language.c_str(), 0755);
    return made;
  }();
  return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetRunInstructionBudget(kBudget);
  const std::string path = Folder() + "/games/fz/table.pl";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  RandomSeed(1);
  Game game("table", "fz", Folder());
  if (!game.IsReady()) return 0;
  game.Init();
  game.StartDeal();
  for (int step = 0; step < kSteps && game.GetRuleAction()->endGame != 2; ++step) {
    game.GetRuleAction()->type = 2;
    game.Go(nullptr, -1);
  }
  return 0;
}
