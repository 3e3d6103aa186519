// The rules-script path on arbitrary bytes taken as a script file (plain or packed): every
// program block the file names is read, compiled and linked against the tests' host, and a
// program that links runs OPEN and LOOP on a small instruction budget.
#include <cstdint>
#include <cstring>

#include "server/script/program.h"
#include "server/script/reader.h"
#include "tests/script/test_host.h"

namespace {
const char* const kBlocks[] = {"programTest", "programInit", "programAction", "programAI"};
constexpr int64_t kBudget = 20000;

bool Names(const uint8_t* data, size_t size, const char* name) {
  return memmem(data, size, name, std::strlen(name)) != nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetRunInstructionBudget(kBudget);
  ScriptStream stream;
  stream.LoadFileBytes(data, size);
  for (const char* block : kBlocks) {
    if (!stream.data || !Names(reinterpret_cast<const uint8_t*>(stream.data), stream.size, block)) continue;
    stream.position = 0;
    stream.line = 0;
    Program program;
    CurrentProgram = &program;
    SectionEntry table[] = {{13, block, nullptr, nullptr, nullptr, nullptr},
                            {0, nullptr, nullptr, nullptr, nullptr, nullptr}};
    LoadSectionsFromStream(table, &stream);
    if (program.LinkAndCompile(TestBuiltins, TestHostVariables)) {
      int32_t record[kRuleFieldCount] = {};
      if (program.open) program.open->Run(record);
      if (program.loop) program.loop->Run(record);
    }
    CurrentProgram = nullptr;
    TestHost::Reset();
  }
  return 0;
}
