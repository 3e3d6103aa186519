// Scripts that between them use every construct of the vertex sections: the operators, array
// elements and computed indices, each built-in, if/else, macros, DWORD parameters, every input
// format and output. Each compiles for every target; the tests put their outputs through real
// assemblers and interpreters.
#pragma once

#include <string>
#include <vector>

namespace shader_test {

struct FeatureScript {
  const char* name;
  std::string script;
};

std::vector<FeatureScript> FeatureScripts();

}  // namespace shader_test
