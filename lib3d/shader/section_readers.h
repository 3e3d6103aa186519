// Readers of a script's statement and [MACROS] sections: statements with their blanks removed,
// one per line, if/else statements lowered into plain assignments that blend both branches by
// the comparison results, and macro definitions parsed into records.
#pragma once

#include <string>
#include <vector>

struct ShaderMacro {
  std::string name;
  std::string parameter;
  std::vector<std::string> body;  // statements, and the result line last
};

// Each reader starts at *position and leaves it on the header that ended the section (or the
// end); a reader's refusals are added to `messages`.
std::string ReadStatementBlock(const std::string& script, size_t* position, std::vector<std::string>* messages);
std::string ReadMacroBlock(const std::string& script, size_t* position, std::vector<std::string>* messages);

// Rewrites a text of ';'-ended statements into lines; if(a>b){...}else{...} becomes
// ifelse.x=sge(a,b), ifelse.y=SCALAR_ONE-ifelse.x and one blend line per assigned target.
std::string LowerIfElse(const std::string& text, std::vector<std::string>* messages);

// Parses the macro definitions name(parameter) { body } of one lowered [MACROS] text.
void ParseMacros(const std::string& lowered, std::vector<ShaderMacro>* macros, std::vector<std::string>* messages);
