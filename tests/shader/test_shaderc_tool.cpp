// shaderc as script authors run it: a script from a file or standard input, the flags of the
// command line, the compiled text on standard output, refusals on standard error with status 1.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "client/logo/logo_scripts.h"
#include "tests/shader/shader_test_support.h"

namespace {

struct ToolRun {
  int status;
  std::string out, err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs shaderc with the arguments, the script on standard input.
ToolRun Shaderc(const std::string& arguments, const std::string& input) {
  const std::string base = ::testing::TempDir() + "shaderc_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::ofstream(base + ".in") << input;
  std::string command = std::string(SHADERC_PATH) + " " + arguments + " < " + base + ".in > " + base + ".out 2> " + base + ".err";
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(base + ".out"), ReadFile(base + ".err")};
}

TEST(ShadercTool, PrintsTheEffectTextOfAScriptOnStandardInput) {
  ToolRun run = Shaderc("", kLogoSphereMapScript);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, shader_test::Compile(kLogoSphereMapScript, SHADER_TARGET_D3D8).texts[0]);
  EXPECT_EQ(run.err, "");
}

TEST(ShadercTool, ReadsAFileAndJoinsTheArbProgramsOfEveryPass) {
  const std::string path = ::testing::TempDir() + "shaderc_glow.txt";
  std::ofstream(path) << kLogoGlowScript;
  ToolRun run = Shaderc("--flags 0x1 " + path, "");
  shader_test::Compiled arb = shader_test::Compile(kLogoGlowScript, SHADER_TARGET_ARB);
  ASSERT_EQ(arb.texts.size(), 2u);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, arb.texts[0] + arb.texts[1]);
  ToolRun capabilities = Shaderc("--flags 0x2002", kLogoGlowScript);
  EXPECT_EQ(capabilities.out, shader_test::Compile(kLogoGlowScript, SHADER_TARGET_D3D8).texts[0]);
}

TEST(ShadercTool, RefusalsGoToStandardErrorWithStatusOne) {
  ToolRun run = Shaderc("--flags 0x2", "[TECHNIQUE]\nT\n[PASS0]\n[RENDER_STATE]\nCull Sideways\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Error: RS:'SIDEWAYS'\n");
  EXPECT_EQ(Shaderc("--flags", "").status, 2);
  EXPECT_EQ(Shaderc("--flags 0xq", "").status, 2);
  EXPECT_EQ(Shaderc("--verbose", "").status, 2);
  EXPECT_EQ(Shaderc("/no/such/script", "").status, 1);
}

}  // namespace
