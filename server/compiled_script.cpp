#include "server/compiled_script.h"

#include <sys/stat.h>

#include <ctime>
#include <map>
#include <mutex>

#include "server/builtin_tables.h"
#include "server/script/reader.h"

namespace {

// Compiles one program block of the script's bytes into program. True when it compiled and
// linked (a program without LOOP does not link) and the whole block was read: a function that
// failed to compile ends its block there, and the rules after it would be missing from a game.
bool BuildProgram(Program* program, const char* block, const std::vector<uint8_t>& source,
                  BuiltinEntry* builtins, HostVariable* hostVariables) {
  SectionEntry table[] = {{13, block, nullptr, nullptr, nullptr, nullptr},
                          {0, nullptr, nullptr, nullptr, nullptr, nullptr}};
  ScriptStream stream;
  stream.LoadFileBytes(source.data(), source.size());
  CurrentProgram = program;
  LoadSectionsFromStream(table, &stream);
  CurrentProgram = nullptr;
  return program->LinkAndCompile(builtins, hostVariables) && program->BlocksReadWhole();
}

std::shared_ptr<const CompiledScript> Compile(std::vector<uint8_t> source) {
  auto script = std::make_shared<CompiledScript>();
  script->source = std::move(source);
  const bool init = BuildProgram(&script->init, "programInit", script->source, InitBuiltins, InitHostVariables);
  const bool action = BuildProgram(&script->action, "programAction", script->source, ActionBuiltins, ActionHostVariables);
  const bool ai = BuildProgram(&script->ai, "programAI", script->source, AIBuiltins, AIHostVariables);
  script->ready = init && action && ai;
  return script;
}

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

// What the file system says of a file: the same file, of the same length, changed and written at
// the same times.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified = 0;
  int64_t changed = 0;
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified == o.modified && changed == o.changed;
  }
};

bool StampOf(const std::string& path, FileStamp* stamp) {
  struct stat s;
  if (stat(path.c_str(), &s) != 0) return false;
  *stamp = {s.st_dev, s.st_ino, s.st_size, Nanoseconds(s.st_mtim), Nanoseconds(s.st_ctim)};
  return true;
}

struct Compiled {
  std::shared_ptr<const CompiledScript> script;
  // The file's stamp when its bytes were read, kept only when it had settled by then: its last
  // write lay so far back that any later write stamps it with a later time, even on a file
  // system whose clock moves by whole seconds. A file written just before it was read may be
  // written again within the same tick of that clock, and is read again each time.
  bool settled = false;
  FileStamp stamp;
};

}  // namespace

std::shared_ptr<const CompiledScript> CompiledScriptFor(const std::string& path) {
  static std::mutex guard;
  static std::map<std::string, Compiled> compiled;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  FileStamp stamp;
  const bool stamped = StampOf(path, &stamp);
  if (stamped) {
    std::lock_guard<std::mutex> hold(guard);
    const auto known = compiled.find(path);
    if (known != compiled.end() && known->second.settled && known->second.stamp == stamp) return known->second.script;
  }
  std::vector<uint8_t> source;
  ReadScriptFile(path.c_str(), &source);  // a missing file compiles as an empty script
  const int64_t settledBefore = Nanoseconds(now) - int64_t{ScriptSettledSeconds} * 1000000000;
  std::lock_guard<std::mutex> hold(guard);
  Compiled& entry = compiled[path];
  if (!entry.script || entry.script->source != source) entry.script = Compile(std::move(source));
  entry.settled = stamped && stamp.modified < settledBefore && stamp.changed < settledBefore;
  entry.stamp = stamp;
  return entry.script;
}
