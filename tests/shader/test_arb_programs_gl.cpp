// The ARB target's vertex programs through Mesa's ARB program parser, as an independent
// assembler: every pass of every feature script must load with no error position.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "tests/gfx/gl_test_context.h"
#include "tests/shader/feature_scripts.h"
#include "tests/shader/shader_test_support.h"

namespace {

struct ArbEntryPoints {
  PFNGLGENPROGRAMSARBPROC GenPrograms;
  PFNGLBINDPROGRAMARBPROC BindProgram;
  PFNGLPROGRAMSTRINGARBPROC ProgramString;
  PFNGLDELETEPROGRAMSARBPROC DeletePrograms;
};

const ArbEntryPoints& Arb() {
  static const ArbEntryPoints entries = {
      reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(eglGetProcAddress("glGenProgramsARB")),
      reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(eglGetProcAddress("glBindProgramARB")),
      reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(eglGetProcAddress("glProgramStringARB")),
      reinterpret_cast<PFNGLDELETEPROGRAMSARBPROC>(eglGetProcAddress("glDeleteProgramsARB")),
  };
  return entries;
}

// -1 when GL accepts the program, else the error position (and *message).
int AssemblyErrorPosition(const std::string& text, std::string* message) {
  const ArbEntryPoints& arb = Arb();
  GLuint id = 0;
  arb.GenPrograms(1, &id);
  arb.BindProgram(GL_VERTEX_PROGRAM_ARB, id);
  arb.ProgramString(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()), text.data());
  GLint position = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  const char* error = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
  *message = std::string(error ? error : "") + " at " + std::to_string(position);
  if (position >= 0 && static_cast<size_t>(position) < text.size()) *message += ": " + text.substr(position, 60);
  arb.DeletePrograms(1, &id);
  return position;
}

TEST(ArbProgramsOnGl, EveryPassOfEveryFeatureScriptAssembles) {
  REQUIRE_GL_CONTEXT();
  for (const shader_test::FeatureScript& feature : shader_test::FeatureScripts()) {
    shader_test::Compiled compiled = shader_test::Compile(feature.script, SHADER_TARGET_ARB);
    ASSERT_TRUE(compiled.ok) << feature.name << ": " << compiled.errors;
    ASSERT_FALSE(compiled.texts.empty()) << feature.name;
    for (size_t pass = 0; pass < compiled.texts.size(); ++pass) {
      std::string message;
      EXPECT_EQ(AssemblyErrorPosition(compiled.texts[pass], &message), -1)
          << feature.name << " pass " << pass << ": " << message << "\n" << compiled.texts[pass];
    }
  }
}

// The harness has teeth: the forms that a careless writer produces are refused.
TEST(ArbProgramsOnGl, TheAssemblerRefusesTheFormsTheCompilerAvoids) {
  REQUIRE_GL_CONTEXT();
  // The DWORD form comes last: Mesa keeps the name of a refused PARAM until its next parse,
  // which the leak checker would report.
  const char* const kRefused[] = {
      "!!ARBvp1.0\nTEMP r0;\nTEMP r1;\nLG2 r0,r1;\nEND\n",                   // LG2 without a scalar
      "!!ARBvp1.0\nTEMP r1;\nADDRESS A0;\nARL A0.x,r1;\nEND\n",              // ARL without a scalar
      "!!ARBvp1.0\nTEMP r0;\nOUTPUT o = result.position;\nMOV r0,o;\nEND\n", // reading an output
      "!!ARBvp1.0\nPARAM d;\nEND\n",                                         // a DWORD without a binding
  };
  for (const char* text : kRefused) {
    std::string message;
    EXPECT_NE(AssemblyErrorPosition(text, &message), -1) << text;
  }
}

}  // namespace
