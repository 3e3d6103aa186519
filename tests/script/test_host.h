// A small host for the rules language: recording built-ins with programmable results, a
// host record of int fields (and one float field), and helpers that compile a program block
// from a text and run its entry functions.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/script/host_binding.h"
#include "server/script/program.h"

struct HostCall {
  std::string name;
  std::vector<int> ints;           // int arguments in order
  std::vector<float> floats;       // float arguments in order
  std::vector<std::string> texts;  // text arguments in order
};

// The host's call log and the results its built-ins return (by name; 0 otherwise).
struct TestHost {
  static std::vector<HostCall>& Calls();
  static std::map<std::string, std::function<int(const HostCall&)>>& Results();
  static void Reset();
  static std::vector<HostCall> CallsOf(const std::string& name);
};

// Host record of the tests: the fields "rule.a" … and "rule.f" (a float field).
enum RuleField {
  kRuleAction, kRuleAccept, kRuleCount, kRuleContainer, kRuleCard, kRuleClic, kRulePlayer,
  kRuleResult, kRuleVariable1, kRuleSpeed, kRuleFieldCount
};
extern BuiltinEntry TestBuiltins[];
extern HostVariable TestHostVariables[];
// The sample script's programs see "ruleAction.*", "ruleAI.*" and "ruleInit.test".
extern HostVariable SampleActionVariables[];
extern HostVariable SampleAIVariables[];
extern HostVariable SampleInitVariables[];

// One compiled program block.
class CompiledBlock {
 public:
  // Compiles the block named `block` of the script text (LF or CR LF line ends).
  CompiledBlock(const std::string& script, const char* block = "programTest",
                BuiltinEntry* builtins = TestBuiltins, HostVariable* variables = TestHostVariables);

  bool linked = false;
  std::string errors;   // the compile-error text after the block and its link
  std::unique_ptr<Program> program;

  // Runs OPEN, LOOP or CLOSE with the record (null: a zeroed record of the tests); 0 when
  // the program lacks the entry or did not link.
  int Run(const char* entry, int32_t* record = nullptr);
  ValueCell* Global(const std::string& name);
  int GlobalInt(const std::string& name) { return Global(name) ? Global(name)->intValue : -12345; }
  float GlobalFloat(const std::string& name) {
    return Global(name) ? Global(name)->floatValue : -12345.0f;
  }
  int32_t record[kRuleFieldCount] = {};
};

// Wraps statements into a block with the given globals and a LOOP holding the body.
std::string LoopScript(const std::string& globals, const std::string& body,
                       const std::string& functions = "");
