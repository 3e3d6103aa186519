// Parsers of the declaration forms, shared by the program block (globals) and the statement
// compiler (locals).
#pragma once

#include <string>

class Program;
class ScriptFunction;
class ScriptStream;

// Reads the declaration whose line starts at the stream's mark into the program's globals
// (function null) or the function's locals. False when the line declares nothing valid.
bool ParseDeclaration(ScriptStream* stream, Program* program, ScriptFunction* function);
// "struct Type name;" or "struct Type name[count];".
bool ParseStructVariable(const std::string& line, Program* program, ScriptFunction* function);
// True when the text starts with a type word of a declaration.
bool TextStartsWithTypeWord(const std::string& text);

// Compiles the body that follows a function header (statements.cpp).
bool CompileFunctionBody(ScriptFunction* function, ScriptStream* stream,
                         const std::string* parameterText);
// Fills the function's parameter cells from a prototype's parameter text.
bool ParseParameterList(ScriptFunction* function, const std::string& text);
// The per-function compile pass: trees and jumps (compile_pass.cpp).
bool CompileFunction(ScriptFunction* function);
