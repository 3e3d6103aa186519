// Pixel shaders put together at random from the [SHADER] section's statements, built-ins and
// operands: whatever the compiler accepts for the effect target, the effect layer creates as an
// effect, and the run meets both kinds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/gfx/d3dx8_effect.h"
#include "tests/mesh/recording_device.h"
#include "tests/shader/shader_test_support.h"

namespace {

using namespace d3d8;

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  std::string Script() {
    std::string shader;
    for (int n = 1 + Pick(4); n > 0; --n) shader += Statement();
    return "[TECHNIQUE]\nT\n[DEFINES]\nVECTOR a;\nPSCONST k=1,0.5,0.25,0;\n[PASS0]\n[POSITION]\noPos=a;\n[SHADER]\n" +
           shader + "Out=" + Operand() + ";\n";
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  template <size_t N>
  const char* OneOf(const char* const (&words)[N]) {
    return words[Pick(static_cast<int>(N))];
  }

  std::string Coordinates() {
    static const char* const kCoordinates[] = {"Tex0", "Tex1", "Tex0.xyz", "Tex1.w", "-Tex0", "1-Tex1", "t", "T.w",
                                               "u.xyz", "Diffuse", "k"};
    return OneOf(kCoordinates);
  }
  std::string Operand() {
    static const char* const kOperands[] = {"t", "u", "w", "Diffuse", "Specular", "k", "t.w", "u.x", "Diffuse.a",
                                            "1-t", "-u", "Tex0", "t.xy"};
    return OneOf(kOperands);
  }
  std::string Expression() {
    const std::string a = Operand(), b = Operand();
    switch (Pick(12)) {
      case 0: return "sample(" + std::to_string(Pick(4)) + "," + Coordinates() + ")";
      case 1: return "coord(" + Coordinates() + ")";
      case 2: return a + "*" + b;
      case 3: return a + "+" + b;
      case 4: return a + "-" + b;
      case 5: return "mul_x2(" + a + "," + b + ")";
      case 6: return "mul_sat(" + a + "," + b + ")";
      case 7: return "dot_sat(" + a + "," + b + ")";
      case 8: return "dotbx2(" + a + "," + b + ")";
      case 9: return "lerp(" + a + "," + b + "," + Operand() + ")";
      case 10: return "sample(1," + Coordinates() + ")*" + a;
      default: return a;
    }
  }
  std::string Statement() {
    static const char* const kDestinations[] = {"t", "u", "w", "Out", "t.w", "u.xyz"};
    if (Pick(8) == 0) return "phase;\n";
    return std::string(OneOf(kDestinations)) + "=" + Expression() + ";\n";
  }

  std::mt19937 random_;
};

using GeneratedPixelShaders = RecordingDevice;

TEST_F(GeneratedPixelShaders, WhatTheCompilerAcceptsTheEffectLayerCreates) {
  const uint32_t kFlags[] = {SHADER_TARGET_D3D8, SHADER_TARGET_D3D8 | CAPS_PS14 | CAPS_MULTITEXTURE | CAPS_DOT3};
  Generator generator(1104);
  int accepted = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string script = generator.Script();
    const shader_test::Compiled compiled = shader_test::Compile(script, kFlags[i % 2]);
    if (!compiled.ok) {
      ++refused;
      continue;
    }
    ++accepted;
    ASSERT_EQ(compiled.texts.size(), 1u);
    const std::string& text = compiled.texts[0];
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(D3DXCreateEffect(dev, text.c_str(), static_cast<UINT>(text.size()), &effect, nullptr), D3D_OK)
        << script << "\n" << text;
    effect->Release();
    log.Clear();
  }
  EXPECT_GT(accepted, 300);
  EXPECT_GT(refused, 300);
}

}  // namespace
