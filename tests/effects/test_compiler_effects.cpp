// The shader compiler's effect texts through the effect layer: every feature script (the logo's
// two among them) parses, creates its effect with one technique of the compiler's passes, and
// each pass's vs.1.1 program runs on the GPU as the CPU interpreter runs it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "lib3d/shader/shader_compiler.h"
#include "platform/gfx/backend.h"
#include "platform/gfx/d3dx8_effect.h"
#include "platform/gfx/effect_description.h"
#include "tests/effects/gl_entry_points.h"
#include "tests/effects/vs11_gpu_readback.h"
#include "tests/shader/feature_scripts.h"
#include "tests/shader/shader_test_support.h"

namespace {

using namespace d3d8;

// Compiles each feature script into effect text plus its pass count, then puts those texts through
// three stages of growing depth. The first parses the text and compares its structure with the
// compiler's own count. The second creates a real effect object on a recording device. The third
// runs each pass's vertex program on the GPU and the CPU interpreter with the same inputs and
// compares the outputs. The tests share no state, since each compiles its own list again.
struct CompiledEffect {
  std::string name;
  std::string text;
  int passes = 0;
};

// One compiler per script, so nothing carries over between scripts. Both results are taken before
// FreeAll: the text is copied into the std::string and the pass count is read while the compiler
// still holds its passes.
std::vector<CompiledEffect> CompiledEffects() {
  std::vector<CompiledEffect> out;
  for (const shader_test::FeatureScript& script : shader_test::FeatureScripts()) {
    CShaderCompiler compiler;
    compiler.Reset();
    compiler.CompileScript(script.script.c_str(), SHADER_TARGET_D3D8);
    char* text = compiler.BuildEffectText(0);
    out.push_back({script.name, text, compiler.PassCount()});
    // The caller owns the C buffer from BuildEffectText. It can go at once because push_back has
    // already copied it.
    std::free(text);
    compiler.FreeAll();
  }
  return out;
}

TEST(CompilerEffects, EveryCompiledTextParsesWithTheCompilersPasses) {
  std::vector<CompiledEffect> effects = CompiledEffects();
  // Guards the loop below, which would pass without checking a thing if the script list came back
  // empty.
  ASSERT_GE(effects.size(), 2u);
  for (const CompiledEffect& c : effects) {
    SCOPED_TRACE(c.name);
    EffectDescription e;
    std::string error;
    ASSERT_TRUE(ParseEffect(c.text.c_str(), c.text.size(), &e, &error)) << error << "\n" << c.text;
    ASSERT_EQ(e.techniques.size(), 1u);
    EXPECT_EQ(e.techniques[0].name, "T0");
    EXPECT_EQ(static_cast<int>(e.techniques[0].passes.size()), c.passes);
    for (size_t p = 0; p < e.techniques[0].passes.size(); ++p) {
      EXPECT_EQ(e.techniques[0].passes[p].name, "P" + std::to_string(p));
      EXPECT_TRUE(e.techniques[0].passes[p].hasVertexShader);
    }
  }
}

TEST(CompilerEffects, EveryCompiledEffectCreatesAndValidatesOnTheDevice) {
  RecordingLog log;
  UseRecordingBackend(&log);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(16, 16);
  IDirect3DDevice8* dev = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
  for (const CompiledEffect& c : CompiledEffects()) {
    SCOPED_TRACE(c.name);
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(D3DXCreateEffect(dev, c.text.c_str(), static_cast<UINT>(c.text.size()), &effect, nullptr), D3D_OK);
    D3DXTECHNIQUE_DESC desc{};
    // Valid: every pass's vertex shader translated and fits the device.
    EXPECT_EQ(effect->FindNextValidTechnique(nullptr, &desc), D3D_OK);
    EXPECT_STREQ(desc.Name, "T0");
    // A count of zero shows that nothing else holds the effect. It goes before the device it was
    // created on, and the device before d3d.
    EXPECT_EQ(effect->Release(), 0u);
  }
  EXPECT_EQ(dev->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
  UseOpenGLBackend();
}

TEST(CompilerEffects, EveryCompiledVertexProgramRunsOnTheGpuAsOnTheCpu) {
  REQUIRE_GL_CONTEXT();
  // The fixed seed gives the same vertices and constants on each run, so a mismatch can be
  // reproduced.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  for (const CompiledEffect& c : CompiledEffects()) {
    EffectDescription e;
    std::string error;
    ASSERT_TRUE(ParseEffect(c.text.c_str(), c.text.size(), &e, &error)) << error;
    for (const EffectPass& pass : e.techniques[0].passes) {
      SCOPED_TRACE(c.name + " " + pass.name);
      effects_test::Vs11Case test;
      test.source = pass.vertexShader.source;
      for (uint32_t token : pass.vertexShader.declaration) {
        // The top three bits equal to 2 mark a token that loads a vertex register, bits 16 to 19
        // hold its type and the low four its number. D3DVSD_REG(5, D3DVSDT_D3DCOLOR) is
        // 0x40040005, which sets mask bit 5, 0x20.
        if ((token >> 29) == 2 && ((token >> 16) & 0xF) == D3DVSDT_D3DCOLOR) test.d3dcolorInputs |= 1u << (token & 0xF);
      }
      for (int v = 0; v < 8; ++v) {
        // Sixteen input registers of four floats each, so register a starts at a * 4.
        std::vector<float> vertex(64);
        for (float& x : vertex) x = value(rng);
        for (int a = 0; a < 16; ++a) {
          if (test.d3dcolorInputs & (1u << a)) {
            // Colour inputs must lie between 0 and 1, so the range -2 to 2 is shifted and scaled:
            // -1 becomes 0.25 and 0 becomes 0.5.
            for (int k = 0; k < 4; ++k) vertex[a * 4 + k] = (vertex[a * 4 + k] + 2.0f) / 4.0f;
          }
        }
        test.inputs.push_back(vertex);
      }
      // Random constants, then the literal registers the pass loads; computed indices stay
      // within the arrays the scripts declare (indices from 0 to 1.99).
      for (auto& reg : test.constants) {
        for (float& x : reg) x = value(rng) * 0.5f + 0.9f;
      }
      for (const EffectAssignment& a : pass.assignments) {
        // A negative parameter index marks literal values. They land from register a.state
        // onwards, so eight floats at register 30 fill 30 and 31. Registers bound to a parameter
        // keep their random values.
        if (a.target == EffectTarget::VertexShaderConstant && a.parameter < 0) {
          std::memcpy(test.constants[a.state], a.floats.data(), a.floats.size() * sizeof(float));
        }
      }
      std::vector<d3d8::Vs11Output> gpu;
      ASSERT_TRUE(effects_test::RunVs11OnGpu(test, &gpu, &error)) << error;
      std::string diff = effects_test::CompareVs11Outputs(test, gpu, effects_test::RunVs11OnCpu(test), 1e-3f);
      EXPECT_TRUE(diff.empty()) << diff << test.source;
    }
  }
}

}  // namespace
