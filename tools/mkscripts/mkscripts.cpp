// mkscripts [--depfile FILE] <game source folder> <games folder> <language>...: makes the rules
// scripts <games folder>/<language>/<name>.pl of the game whose source folder is games/<name>/
// (<name>.pls, what it includes, texts_<language>.txt), and with --depfile a make rule of the
// files they were made from. On a fault it prints each one as "file:line: message" on standard
// error, writes nothing and exits with status 1.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tools/mkscripts/game_scripts.h"

namespace {

// Enough to read; a source that breaks everywhere is broken in one place first.
constexpr size_t kMaxProblemsShown = 100;

int Usage() {
  std::fprintf(stderr, "usage: mkscripts [--depfile FILE] <game source folder> <games folder> <language>...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dependencyFile;
  int first = 1;
  if (first + 1 < argc && std::strcmp(argv[first], "--depfile") == 0) {
    dependencyFile = argv[first + 1];
    first += 2;
  }
  if (argc - first < 3) return Usage();
  const std::string folder = argv[first], gamesFolder = argv[first + 1];
  const std::vector<std::string> languages(argv + first + 2, argv + argc);
  std::set<std::string> seen;
  for (const std::string& language : languages) {
    if (language.empty() || language.find('/') != std::string::npos || !seen.insert(language).second) return Usage();
  }

  mkscripts::GameScripts game;
  mkscripts::SourceProblems problems;
  if (!mkscripts::MakeGameScripts(folder, languages, &game, &problems)) {
    for (size_t k = 0; k < problems.size() && k < kMaxProblemsShown; ++k) {
      std::fprintf(stderr, "%s\n", problems[k].Text().c_str());
    }
    if (problems.size() > kMaxProblemsShown) {
      std::fprintf(stderr, "mkscripts: %zu faults more\n", problems.size() - kMaxProblemsShown);
    }
    return 1;
  }
  std::string error;
  if (!mkscripts::WriteGameScripts(game, gamesFolder, &error)) {
    std::fprintf(stderr, "mkscripts: %s\n", error.c_str());
    return 1;
  }
  if (!dependencyFile.empty()) {
    const std::string rule = mkscripts::DependencyRule(game, mkscripts::ScriptPath(gamesFolder, languages[0], game.name));
    std::ofstream out(dependencyFile, std::ios::binary | std::ios::trunc);
    out << rule;
    if (!out.flush()) {
      std::fprintf(stderr, "mkscripts: cannot write %s\n", dependencyFile.c_str());
      return 1;
    }
  }
  return 0;
}
