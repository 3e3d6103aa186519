// The effect target's vertex shaders through the device layer's vs.1.1 assembler and the rules
// it leaves to the author (read ports, reads of unwritten temporaries).
#include <gtest/gtest.h>

#include "platform/gfx/ps14_program.h"
#include "tests/shader/feature_scripts.h"
#include "tests/shader/shader_test_support.h"
#include "tests/shader/vs11_validator.h"

namespace {

TEST(EffectPrograms, EveryVertexShaderOfEveryFeatureScriptAssemblesAndKeepsTheRules) {
  for (const shader_test::FeatureScript& feature : shader_test::FeatureScripts()) {
    shader_test::Compiled compiled = shader_test::Compile(feature.script, SHADER_TARGET_D3D8);
    ASSERT_TRUE(compiled.ok) << feature.name << ": " << compiled.errors;
    std::vector<std::string> shaders = shader_test::VertexShaders(compiled.texts[0]);
    ASSERT_FALSE(shaders.empty()) << feature.name;
    for (const std::string& shader : shaders)
      EXPECT_EQ(shader_test::CheckVs11Listing(shader), "") << feature.name << "\n" << shader;
  }
}

TEST(EffectPrograms, PixelShadersAssembleWithTheDeviceLayersAssembler) {
  int pixelShaders = 0;
  for (const shader_test::FeatureScript& feature : shader_test::FeatureScripts()) {
    shader_test::Compiled compiled = shader_test::Compile(feature.script, SHADER_TARGET_D3D8 | CAPS_PS14);
    ASSERT_TRUE(compiled.ok) << feature.name << ": " << compiled.errors;
    for (const std::string& shader : shader_test::PixelShaders(compiled.texts[0])) {
      d3d8::Ps14Program program;
      std::string error;
      EXPECT_TRUE(d3d8::AssemblePs14(shader, &program, &error)) << feature.name << ": " << error << "\n" << shader;
      ++pixelShaders;
    }
  }
  EXPECT_GE(pixelShaders, 1);
}

// The validator itself catches what it is there for.
TEST(EffectPrograms, TheValidatorRefusesBrokenListings) {
  struct Case {
    const char* listing;
    const char* why;
  } cases[] = {
      {"vs.1.1\nmul oD0,c1,c2\n", "two constant registers"},
      {"vs.1.1\nadd r0,v0,v3\n", "two input registers"},
      {"vs.1.1\nmov oD0,r3\n", "is read before it is written"},
      {"vs.1.1\nmov r0.x,c0\nmov oD0,r0.y\n", "is read before it is written"},
      {"vs.1.1\nm3x3 r1,v3,c0\nmov oD0,r1\n", "is read before it is written"},
  };
  for (const Case& c : cases)
    EXPECT_NE(shader_test::CheckVs11Listing(c.listing).find(c.why), std::string::npos) << c.listing;
  EXPECT_EQ(shader_test::CheckVs11Listing("vs.1.1\nmov r0,c1\nmul oD0,c1,r0\nrsq r1,r0.w\nmov oT0,r1\n"), "");
}

}  // namespace
