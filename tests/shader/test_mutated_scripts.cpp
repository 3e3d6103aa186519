// Malformed scripts: mutants of the feature scripts (characters deleted, inserted, repeated,
// swapped) compiled for every target. No compile may crash or hang, and whatever a compile
// accepts must be usable: its effect text parses in the device layer's effect parser and its
// vs.1.1 and ps.1.4 listings assemble, its ARB programs load in Mesa (when a
// GL context exists) and its software programs run. SHADER_MUTANTS sets the count and
// SHADER_MUTANT_SEED the seed of a longer run.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "platform/gfx/effect_description.h"
#include "platform/gfx/ps14_program.h"
#include "tests/gfx/gl_test_context.h"
#include "tests/shader/feature_scripts.h"
#include "tests/shader/shader_test_support.h"
#include "tests/shader/vs11_validator.h"

namespace {

const char kAlphabet[] = "[]();,.={}<>+-*/|^0123456789abcxyzwrv_ \n\tiPosTEXURDFINMACLS";

std::string Mutate(std::string text, std::mt19937& random) {
  auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(random) : 0; };
  int mutations = 1 + static_cast<int>(pick(3));
  for (int m = 0; m < mutations && !text.empty(); ++m) {
    size_t at = pick(text.size());
    size_t length = 1 + pick(8);
    switch (pick(6)) {
      case 0: text.erase(at, length); break;
      case 1: text.insert(at, 1, kAlphabet[pick(sizeof kAlphabet - 1)]); break;
      case 2: text.insert(pick(text.size()), text.substr(at, length * 4)); break;
      case 3: text[at] = kAlphabet[pick(sizeof kAlphabet - 1)]; break;
      case 4: {
        size_t other = pick(text.size());
        std::string a = text.substr(at, length), b = text.substr(other, length);
        if (at + length <= other) text = text.substr(0, at) + b + text.substr(at + length, other - at - length) + a + text.substr(other + b.size());
        break;
      }
      default: text.resize(at); break;
    }
  }
  return text;
}

int ArbErrorPosition(const std::string& text) {
  static auto genPrograms = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(eglGetProcAddress("glGenProgramsARB"));
  static auto bindProgram = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(eglGetProcAddress("glBindProgramARB"));
  static auto programString = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(eglGetProcAddress("glProgramStringARB"));
  static auto deletePrograms = reinterpret_cast<PFNGLDELETEPROGRAMSARBPROC>(eglGetProcAddress("glDeleteProgramsARB"));
  GLuint id = 0;
  genPrograms(1, &id);
  bindProgram(GL_VERTEX_PROGRAM_ARB, id);
  programString(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()), text.data());
  GLint position = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  deletePrograms(1, &id);
  return position;
}

TEST(MutatedScripts, CompilesNeverCrashAndWhatTheyAcceptIsUsable) {
  std::string why;
  bool gl = gfxtest::MakeGlContextCurrent(&why);
  if (!gl && gfxtest::GlContextRequired()) FAIL() << "no GL context under CI: " << why;
  const char* count = std::getenv("SHADER_MUTANTS");
  int mutants = count ? std::atoi(count) : 400;
  std::vector<shader_test::FeatureScript> corpus = shader_test::FeatureScripts();
  const char* seed = std::getenv("SHADER_MUTANT_SEED");
  std::mt19937 random(seed ? static_cast<unsigned>(std::atoi(seed)) : 4242u);
  const uint32_t kFlags[] = {SHADER_TARGET_D3D8, SHADER_TARGET_ARB, SHADER_TARGET_SOFTWARE,
                             SHADER_TARGET_D3D8 | CAPS_PS14 | CAPS_MULTITEXTURE | CAPS_DOT3};
  int accepted = 0;
  for (int i = 0; i < mutants; ++i) {
    const std::string script = Mutate(corpus[static_cast<size_t>(i) % corpus.size()].script, random);
    uint32_t flags = kFlags[(i / corpus.size()) % 4];
    CShaderCompiler compiler;
    compiler.Reset();
    bool ok = compiler.CompileScript(script.c_str(), flags);
    EXPECT_EQ(ok, compiler.ErrorText().empty()) << script;
    int texts = (flags & (SHADER_TARGET_ARB | SHADER_TARGET_SOFTWARE)) ? compiler.PassCount() : 1;
    for (int pass = 0; pass < (texts ? texts : 1); ++pass) {
      char* text = compiler.BuildEffectText(pass);
      ASSERT_NE(text, nullptr);
      std::string built = text;
      std::free(text);
      if (!ok) continue;
      if (flags & SHADER_TARGET_SOFTWARE) {
        if (texts) compiler.SoftProgram(pass)->Run();
      } else if (flags & SHADER_TARGET_ARB) {
        if (gl) {
          EXPECT_EQ(ArbErrorPosition(built), -1) << script << "\n" << built;
        }
      } else {
        d3d8::EffectDescription description;
        std::string parseError;
        EXPECT_TRUE(d3d8::ParseEffect(built.c_str(), built.size(), &description, &parseError))
            << parseError << "\n" << script << "\n" << built;
        for (const std::string& shader : shader_test::VertexShaders(built)) {
          d3d8::Vs11Program program;
          std::string error;
          EXPECT_TRUE(d3d8::AssembleVs11(shader, &program, &error)) << error << "\n" << script << "\n" << shader;
        }
        for (const std::string& shader : shader_test::PixelShaders(built)) {
          d3d8::Ps14Program program;
          std::string error;
          EXPECT_TRUE(d3d8::AssemblePs14(shader, &program, &error)) << error << "\n" << script << "\n" << shader;
        }
      }
    }
    accepted += ok;
    compiler.FreeAll();
  }
  // The run meets both kinds of mutant.
  EXPECT_GT(accepted, mutants / 20);
  EXPECT_LT(accepted, mutants - mutants / 20);
}

}  // namespace
