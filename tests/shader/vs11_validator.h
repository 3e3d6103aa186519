// Rules of vs.1.1 that the device layer's assembler leaves to the shader's author, checked on
// the assembled program: one constant and one input register per instruction, and no read of
// a temporary component that no earlier instruction wrote.
#pragma once

#include <string>

#include "platform/gfx/vs11_program.h"

namespace shader_test {

// Empty when the program keeps the rules, else the first broken rule with its line.
std::string CheckVs11Rules(const d3d8::Vs11Program& program);

// Assembles the listing with the device layer's assembler and checks the rules above.
std::string CheckVs11Listing(const std::string& listing);

}  // namespace shader_test
