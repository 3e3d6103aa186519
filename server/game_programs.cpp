// Building a game's three programs from its rules script, running their entry functions, and
// the game's end.
#include <SDL.h>

#include "server/builtin_tables.h"
#include "server/game.h"
#include "server/script/program.h"
#include "server/trace.h"

namespace {

// Compiles one program block of the script file into program. True when it compiled and linked
// (a program without LOOP does not link).
bool BuildProgram(Program* program, const char* block, const std::string& path, BuiltinEntry* builtins,
                  HostVariable* hostVariables) {
  SectionEntry table[] = {{13, block, nullptr, nullptr, nullptr, nullptr}, {0, nullptr, nullptr, nullptr, nullptr, nullptr}};
  CurrentProgram = program;
  LoadSections(table, path.c_str());
  program->Prepare(0);
  const bool linked = program->LinkAndCompile(builtins, hostVariables);
  program->Prepare(1);
  if (!linked) {
    Trace(1, "*********** ERREUR SCRIPT *******************");
    return false;
  }
  return true;
}

}  // namespace

Game::Game(const char* scriptName, const char* lang, const std::string& folder)
    : id(MakeGameId()), scriptName(scriptName ? scriptName : "") {
  semaphore = SDL_CreateSemaphore(1);
  ruleAction.reset(new RuleAction);
  ruleInit.reset(new RuleInit);
  ruleAI.reset(new RuleAI);
  MakeCurrent();
  const std::string path = folder + "/games/" + (lang ? lang : "") + "/" + this->scriptName + ".pl";
  programInit.reset(new Program);
  programAction.reset(new Program);
  programAI.reset(new Program);
  const bool init = BuildProgram(programInit.get(), "programInit", path, InitBuiltins, InitHostVariables);
  const bool action = BuildProgram(programAction.get(), "programAction", path, ActionBuiltins, ActionHostVariables);
  const bool ai = BuildProgram(programAI.get(), "programAI", path, AIBuiltins, AIHostVariables);
  programsReady = init && action && ai;
}

Game::~Game() {
  scoreRows.clear();
  turnCount = 0;
  dialogs.clear();
  containers.clear();
  seats.clear();
  teams.clear();
  if (CurrentProgram == programInit.get() || CurrentProgram == programAction.get() || CurrentProgram == programAI.get())
    CurrentProgram = nullptr;
  programAction.reset();
  programInit.reset();
  programAI.reset();
  if (CurrentGame == this) CurrentGame = nullptr;
  if (semaphore) SDL_DestroySemaphore(semaphore);
}

void Game::Init() {
  MakeCurrent();
  RunEntry(programInit.get(), false, &ruleInit->test);
}

void Game::RunEntry(Program* program, bool loop, int* record) {
  if (!programsReady || !program) return;
  ScriptFunction* entry = loop ? program->loop : program->open;
  if (entry) entry->Run(record);
}
