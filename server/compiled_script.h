// A rules script's three programs, compiled once per server and shared by every game made from
// it: a game runs them in program instances of its own, which hold all the data the programs
// change, so that nothing one game does reaches another.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/script/program.h"

struct CompiledScript {
  Program init;
  Program action;
  Program ai;
  bool ready = false;  // all three compiled and linked
  std::vector<uint8_t> source;  // the file's bytes they were compiled from
};

// The compiled programs of the script file. The first game of a script compiles it; later games
// share that compilation while the file's bytes stay the same, and a file changed on disk is
// compiled again for the games made after the change (the games made before keep theirs).
// A file that does not compile gives programs that are not ready, and is refused the same way
// each time. Safe to call from any thread. A file last written ScriptSettledSeconds or more
// before it was read is not read again while the file system gives it the same length and
// times; one written more recently is read each time.
std::shared_ptr<const CompiledScript> CompiledScriptFor(const std::string& path);
constexpr int ScriptSettledSeconds = 2;
