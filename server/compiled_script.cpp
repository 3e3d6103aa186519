#include "server/compiled_script.h"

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

}  // namespace

std::shared_ptr<const CompiledScript> CompiledScriptFor(const std::string& path) {
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<const CompiledScript>> compiled;
  std::vector<uint8_t> source;
  ReadScriptFile(path.c_str(), &source);  // a missing file compiles as an empty script
  std::lock_guard<std::mutex> hold(guard);
  std::shared_ptr<const CompiledScript>& entry = compiled[path];
  if (!entry || entry->source != source) entry = Compile(std::move(source));
  return entry;
}
