// The ARB target's vertex programs on Mesa: every pass of every feature script loads with no
// error position, and the logo's programs, run for one vertex, give the scene's closed forms.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "client/logo/logo_scripts.h"
#include "tests/gfx/gl_test_context.h"
#include "tests/shader/feature_scripts.h"
#include "tests/shader/logo_closed_forms.h"
#include "tests/shader/shader_test_support.h"

namespace {

template <typename T>
T Entry(const char* name) {
  return reinterpret_cast<T>(eglGetProcAddress(name));
}

struct ArbEntryPoints {
  PFNGLGENPROGRAMSARBPROC GenPrograms = Entry<PFNGLGENPROGRAMSARBPROC>("glGenProgramsARB");
  PFNGLBINDPROGRAMARBPROC BindProgram = Entry<PFNGLBINDPROGRAMARBPROC>("glBindProgramARB");
  PFNGLPROGRAMSTRINGARBPROC ProgramString = Entry<PFNGLPROGRAMSTRINGARBPROC>("glProgramStringARB");
  PFNGLDELETEPROGRAMSARBPROC DeletePrograms = Entry<PFNGLDELETEPROGRAMSARBPROC>("glDeleteProgramsARB");
  PFNGLPROGRAMENVPARAMETER4FVARBPROC ProgramEnvParameter = Entry<PFNGLPROGRAMENVPARAMETER4FVARBPROC>("glProgramEnvParameter4fvARB");
  PFNGLVERTEXATTRIB4FVARBPROC VertexAttrib = Entry<PFNGLVERTEXATTRIB4FVARBPROC>("glVertexAttrib4fvARB");
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = Entry<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = Entry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = Entry<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D");
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = Entry<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
  PFNGLCLAMPCOLORPROC ClampColor = Entry<PFNGLCLAMPCOLORPROC>("glClampColor");
};

const ArbEntryPoints& Arb() {
  static const ArbEntryPoints entries;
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

// Runs one vertex through an ARB vertex program of the ARB target: the output under test is
// bound to texture coordinate 5, which a fragment program writes into a one-pixel float
// framebuffer; the point itself is placed at the pixel. A plain MATRIX is loaded as GL loads a
// row-major matrix (glLoadMatrixf), a vector into its environment parameter.
bool RunArbVertex(const std::string& program, const shader_test::Parameters& parameters,
                  const shader_test::VertexInputs& in, const std::string& output, float out[4], std::string* error) {
  const ArbEntryPoints& arb = Arb();
  std::istringstream lines(program);
  std::string text, line;
  int sink = 6;
  while (std::getline(lines, line)) {
    if (line.compare(0, 7, "OUTPUT ") == 0) {
      std::string name = line.substr(7, line.find(' ', 7) - 7);
      line = "OUTPUT " + name + " = result.texcoord[" + std::to_string(name == output ? 5 : sink++) + "];";
    } else if (line == "END") {
      line = "MOV result.position, {0.0, 0.0, 0.0, 1.0};\nEND";
    }
    int index = -1;
    char name[64];
    if (std::sscanf(line.c_str(), "PARAM %63s = program.env[%d];", name, &index) == 2) {
      auto found = parameters.find(name);
      if (found != parameters.end()) arb.ProgramEnvParameter(GL_VERTEX_PROGRAM_ARB, index, found->second.data());
    } else if (std::sscanf(line.c_str(), "PARAM %63[^[][4] = { state.matrix.program[%d] };", name, &index) == 2) {
      auto found = parameters.find(name);
      glMatrixMode(GL_MATRIX0_ARB + index);
      if (found != parameters.end()) glLoadMatrixf(found->second.data());
      glMatrixMode(GL_MODELVIEW);
    }
    text += line + "\n";
  }
  const std::string fragment = "!!ARBfp1.0\nMOV result.color, fragment.texcoord[5];\nEND\n";
  GLuint programs[2];
  arb.GenPrograms(2, programs);
  arb.BindProgram(GL_VERTEX_PROGRAM_ARB, programs[0]);
  arb.ProgramString(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()), text.data());
  GLint position = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  arb.BindProgram(GL_FRAGMENT_PROGRAM_ARB, programs[1]);
  arb.ProgramString(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(fragment.size()), fragment.data());
  if (position != -1) {
    *error = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    arb.DeletePrograms(2, programs);
    return false;
  }
  GLuint texture, framebuffer;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
  arb.GenFramebuffers(1, &framebuffer);
  arb.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  arb.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  arb.ClampColor(GL_CLAMP_VERTEX_COLOR, GL_FALSE);
  arb.ClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_FALSE);
  arb.ClampColor(GL_CLAMP_READ_COLOR, GL_FALSE);
  glViewport(0, 0, 1, 1);
  glClearColor(-7, -7, -7, -7);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_VERTEX_PROGRAM_ARB);
  glEnable(GL_FRAGMENT_PROGRAM_ARB);
  arb.VertexAttrib(2, in.v[3]);
  arb.VertexAttrib(8, in.v[7]);
  glBegin(GL_POINTS);
  arb.VertexAttrib(0, in.v[0]);
  glEnd();
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, out);
  glDisable(GL_VERTEX_PROGRAM_ARB);
  glDisable(GL_FRAGMENT_PROGRAM_ARB);
  arb.BindFramebuffer(GL_FRAMEBUFFER, 0);
  arb.DeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
  arb.DeletePrograms(2, programs);
  return true;
}

void ExpectNear(const float* actual, const float* expected, int components, const std::string& what) {
  for (int c = 0; c < components; ++c)
    EXPECT_NEAR(actual[c], expected[c], 1e-5f * std::max(1.0f, std::fabs(expected[c]))) << what << " component " << c;
}

TEST(ArbProgramsOnGl, TheLogoProgramsComputeTheScenesClosedForms) {
  REQUIRE_GL_CONTEXT();
  shader_test::Compiled sphere = shader_test::Compile(kLogoSphereMapScript, SHADER_TARGET_ARB);
  shader_test::Compiled glow = shader_test::Compile(kLogoGlowScript, SHADER_TARGET_ARB);
  shader_test::Compiled shafts = shader_test::Compile(kLogoShaftScript, SHADER_TARGET_ARB);
  ASSERT_TRUE(sphere.ok && glow.ok && shafts.ok) << sphere.errors << glow.errors << shafts.errors;
  const shader_test::Compiled* programs[] = {&sphere, &glow, &shafts};
  const char* const names[] = {"sphere map", "glow", "shafts"};
  std::mt19937 random(77);
  for (int vertex = 0; vertex < 12; ++vertex) {
    bool stretched = false;
    const shader_test::LogoVertex cases[] = {shader_test::SphereMapVertex(random),
                                             shader_test::GlowVertex(random, &stretched),
                                             shader_test::GlowVertex(random, &stretched)};
    for (int which = 0; which < 3; ++which) {
      const shader_test::LogoVertex& v = cases[which];
      for (const std::string& program : programs[which]->texts) {
        std::string what = std::string(names[which]) + " vertex " + std::to_string(vertex);
        float position[4], diffuse[4], uv[4];
        std::string error;
        ASSERT_TRUE(RunArbVertex(program, v.parameters, v.inputs, "oPos", position, &error)) << error;
        ASSERT_TRUE(RunArbVertex(program, v.parameters, v.inputs, "oDiffuse", diffuse, &error)) << error;
        ASSERT_TRUE(RunArbVertex(program, v.parameters, v.inputs, "oTexture0", uv, &error)) << error;
        ExpectNear(position, v.position, 4, what + " oPos");
        ExpectNear(diffuse, v.diffuse, 4, what + " oDiffuse");
        ExpectNear(uv, v.uv, 2, what + " oTexture0");
      }
    }
  }
}

// The harness has teeth: the forms that a careless writer produces are refused. This test stays
// the last of the file (see the DWORD form below).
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
