#include "tests/script/test_host.h"

#include <cstring>

#include "server/script/reader.h"

namespace {
const char* const kPrototypes[] = {
    "int printDec(int var1)",
    "int note(int a, float b, char * text)",
    "int noargs()",
    "int pair(int a,int b)",
    "int break()",
    "int AddContainer(int type,int player,int x,int y,int z,int anglex,int angley,int anglez, int visible)",
    "int AddTeam(char * nom)",
    "int AddPlayer(int team, char * nom, int eyex, int eyey, int eyez, int targetx, int targety, int targetz, int angle, int container)",
    "int InitCard(int container, char * text, int visible, int group, int value)",
    "int deal(int containerSrc, int nbCard, int containerDst, int nbContainer, int nbDeal, int visible, int containerStart)",
    "int moveCard(int containerSrc, int firstCard, int lastCard, int containerDst, int position, int visible)",
    "int getCardValue(int container, int position)",
    "int getNbCard(int container)",
    "int probe(int a)",
    "int badlist(void)",
    "int triple(int a,int b,int c)",
};

std::vector<HostCall> calls;
std::map<std::string, std::function<int(const HostCall&)>> results;

int Record(int n, ValueCell* cells) {
  std::string prototype = kPrototypes[n];
  size_t open = prototype.find('(');
  HostCall call;
  call.name = prototype.substr(4, open - 4);
  std::string inside = prototype.substr(open + 1, prototype.rfind(')') - open - 1);
  if (call.name == "probe") {
    // Every cell: its int, and 1 when its text is the empty text.
    for (int k = 0; k < 16; ++k) {
      call.ints.push_back(cells[k].intValue);
      call.floats.push_back(cells[k].floatValue);
      call.texts.push_back(cells[k].text ? cells[k].text : "(no text)");
    }
  } else if (!TextIsBlank(inside.c_str()) && inside != "void") {
    int k = 0;
    for (const std::string& piece : TextSplitTopLevel(inside, ',')) {
      if (piece.find("char") != std::string::npos)
        call.texts.push_back(cells[k].text ? cells[k].text : "(no text)");
      else if (piece.find("float") != std::string::npos)
        call.floats.push_back(cells[k].floatValue);
      else
        call.ints.push_back(cells[k].intValue);
      ++k;
    }
  }
  calls.push_back(call);
  auto result = results.find(call.name);
  return result == results.end() ? 0 : result->second(call);
}

template <int N>
int Handler(ValueCell* cells) {
  return Record(N, cells);
}

constexpr BuiltinEntry End = {kBuiltinEnd, nullptr, nullptr, nullptr, nullptr, 0};
BuiltinEntry Fn(int n, NativeHandler handler) {
  return {kBuiltinFunction, kPrototypes[n], nullptr, nullptr, handler, 0};
}
}  // namespace

std::vector<HostCall>& TestHost::Calls() { return calls; }
std::map<std::string, std::function<int(const HostCall&)>>& TestHost::Results() {
  return results;
}
void TestHost::Reset() {
  calls.clear();
  results.clear();
}
std::vector<HostCall> TestHost::CallsOf(const std::string& name) {
  std::vector<HostCall> out;
  for (const HostCall& call : calls)
    if (call.name == name) out.push_back(call);
  return out;
}

BuiltinEntry TestBuiltins[] = {
    End,
    Fn(0, Handler<0>), Fn(1, Handler<1>), Fn(2, Handler<2>), Fn(3, Handler<3>),
    Fn(4, Handler<4>), Fn(5, Handler<5>), Fn(6, Handler<6>), Fn(7, Handler<7>),
    Fn(8, Handler<8>), Fn(9, Handler<9>), Fn(10, Handler<10>), Fn(11, Handler<11>),
    Fn(12, Handler<12>), Fn(13, Handler<13>), Fn(14, Handler<14>), Fn(15, Handler<15>),
    End,
};

HostVariable TestHostVariables[] = {
    {1, "rule.action"}, {1, "rule.accept"}, {1, "rule.count"}, {1, "rule.container"},
    {1, "rule.card"},   {1, "rule.clic"},   {1, "rule.player"}, {1, "rule.result"},
    {1, "rule.variable1"}, {2, "rule.speed"}, {-1, nullptr},
};

HostVariable SampleActionVariables[] = {
    {1, "ruleAction.action"}, {1, "ruleAction.accept"}, {1, "ruleAction.count"},
    {1, "ruleAction.container"}, {1, "ruleAction.card"}, {1, "ruleAction.clic"},
    {1, "ruleAction.player"}, {1, "ruleAction.result"}, {1, "ruleAction.variable1"},
    {2, "ruleAction.speed"}, {-1, nullptr},
};

HostVariable SampleAIVariables[] = {
    {1, "ruleAI.mode"}, {1, "ruleAI.player"}, {1, "ruleAI.count"}, {1, "ruleAI.container"},
    {1, "ruleAI.card"}, {1, "ruleAI.clic"}, {1, "ruleAI.other"}, {1, "ruleAI.result"},
    {1, "ruleAI.variable1"}, {2, "ruleAI.speed"}, {-1, nullptr},
};

HostVariable SampleInitVariables[] = {{1, "ruleInit.test"}, {-1, nullptr}};

CompiledBlock::CompiledBlock(const std::string& script, const char* block,
                             BuiltinEntry* builtins, HostVariable* variables)
    : program(new Program) {
  CurrentProgram = program.get();
  SectionEntry table[] = {{13, block, nullptr, nullptr, nullptr, nullptr},
                          {0, nullptr, nullptr, nullptr, nullptr, nullptr}};
  ScriptStream stream(script.c_str(), static_cast<uint32_t>(script.size()));
  LoadSectionsFromStream(table, &stream);
  linked = program->LinkAndCompile(builtins, variables);
  errors = CompileErrorText();
}

int CompiledBlock::Run(const char* entry, int32_t* runRecord) {
  ScriptFunction* function = std::strcmp(entry, "LOOP") == 0   ? program->loop
                             : std::strcmp(entry, "OPEN") == 0 ? program->open
                                                               : program->close;
  if (!function) return 0;
  return function->Run(runRecord ? runRecord : record);
}

ValueCell* CompiledBlock::Global(const std::string& name) {
  if (ProgramInstance* instance = program->OwnInstanceIfLinked()) return instance->Global(name);
  // A program that did not link has run nothing: its globals are the declared cells.
  for (int i = 0; i < program->globalCount; ++i)
    if (program->globals[i].name == name) return &program->globals[i];
  return nullptr;
}

std::string LoopScript(const std::string& globals, const std::string& body,
                       const std::string& functions) {
  return "programTest\n{\n" + globals + "\n" + functions + "\nvoid LOOP()\n{\n" + body +
         "\n}\n}\n";
}
