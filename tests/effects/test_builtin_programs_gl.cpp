// The vertex programs of the built-in effects, measured against the CPU interpreter on a GL
// context: every pass of every technique of every slot.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "lib3d/render/builtin_effects.h"
#include "tests/effects/builtin_slot_text.h"
#include "platform/gfx/d3d8.h"
#include "platform/gfx/effect_description.h"
#include "tests/effects/gl_entry_points.h"
#include "tests/effects/vs11_gpu_readback.h"

namespace {

using namespace d3d8;

// Every vertex program of every slot, on random inputs and constants with the literal registers
// its pass loads: the GPU translation against the interpreter.
TEST(BuiltinVertexPrograms, EveryVertexProgramOfEverySlotRunsOnTheGpuAsOnTheCpu) {
  REQUIRE_GL_CONTEXT();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  int programs = 0;
  for (int slot = 0; slot < 19; ++slot) {
    std::string text = effects_test::BuiltinSlotText(slot);
    EffectDescription e;
    std::string error;
    ASSERT_TRUE(ParseEffect(text.c_str(), text.size(), &e, &error)) << error;
    for (const EffectTechnique& t : e.techniques) {
      for (const EffectPass& pass : t.passes) {
        if (!pass.hasVertexShader || pass.vertexShader.source.empty()) continue;
        SCOPED_TRACE("slot " + std::to_string(slot) + " " + t.name + "/" + pass.name);
        effects_test::Vs11Case c;
        c.source = pass.vertexShader.source;
        for (uint32_t token : pass.vertexShader.declaration) {
          if ((token >> 29) == 2 && ((token >> 16) & 0xF) == D3DVSDT_D3DCOLOR) c.d3dcolorInputs |= 1u << (token & 0xF);
        }
        for (int v = 0; v < 8; ++v) {
          std::vector<float> vertex(64);
          for (int a = 0; a < 16; ++a) {
            for (int k = 0; k < 4; ++k) {
              float x = value(rng);
              vertex[a * 4 + k] = (c.d3dcolorInputs & (1u << a)) ? (x + 2) / 4 : x;
            }
          }
          c.inputs.push_back(vertex);
        }
        for (auto& reg : c.constants) {
          for (float& x : reg) x = value(rng);
        }
        for (const EffectAssignment& a : pass.assignments) {
          if (a.target == EffectTarget::VertexShaderConstant && a.parameter < 0) {
            std::memcpy(c.constants[a.state], a.floats.data(), a.floats.size() * sizeof(float));
          }
        }
        std::vector<Vs11Output> gpu;
        ASSERT_TRUE(effects_test::RunVs11OnGpu(c, &gpu, &error)) << error;
        std::string diff = effects_test::CompareVs11Outputs(c, gpu, effects_test::RunVs11OnCpu(c), 1e-3f);
        EXPECT_TRUE(diff.empty()) << diff << c.source;
        ++programs;
      }
    }
  }
  EXPECT_GT(programs, 30);
}

}  // namespace
