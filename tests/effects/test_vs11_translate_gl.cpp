// vs.1.1 → ARB vertex program, measured against the CPU interpreter on a real GL context:
// the logo's programs, address-register and colour-input cases, texture-unit remapping and
// random instruction mixes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "platform/gfx/shader_translate.h"
#include "tests/effects/gl_entry_points.h"
#include "tests/effects/vs11_gpu_readback.h"

namespace {

using effects_test::Vs11Case;

// Call it after setting d3dcolorInputs, which decides the range of each input, and before
// SetConstant or any direct change to the inputs, because it fills all constants and appends the
// vertices. A vertex is 64 floats, with component k of input a at a * 4 + k.
void FillInputs(Vs11Case* c, int vertices, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int v = 0; v < vertices; ++v) {
    std::vector<float> vertex(64);
    for (int a = 0; a < 16; ++a) {
      for (int k = 0; k < 4; ++k) {
        // Colour inputs are sent to the GPU as bytes, so their values stay within 0..1; the others
        // range over -2..2 and so include negative numbers.
        vertex[a * 4 + k] = (c->d3dcolorInputs & (1u << a)) ? unit(rng) : value(rng);
      }
    }
    c->inputs.push_back(vertex);
  }
  for (int i = 0; i < d3d8::kVs11Constants; ++i) {
    for (int k = 0; k < 4; ++k) c->constants[i][k] = value(rng);
  }
}

void SetConstant(Vs11Case* c, int r, float x, float y, float z, float w) {
  c->constants[r][0] = x;
  c->constants[r][1] = y;
  c->constants[r][2] = z;
  c->constants[r][3] = w;
}

// Runs the same case through the translated program and through the interpreter, and takes the
// interpreter as the reference. The ASSERT ends only this function, so a caller that loops has to
// look at HasFatalFailure itself.
void ExpectSameOnGpu(const Vs11Case& c, float tolerance = 1e-4f) {
  std::vector<d3d8::Vs11Output> gpu;
  std::string error;
  ASSERT_TRUE(effects_test::RunVs11OnGpu(c, &gpu, &error)) << error;
  std::vector<d3d8::Vs11Output> cpu = effects_test::RunVs11OnCpu(c);
  std::string diff = effects_test::CompareVs11Outputs(c, gpu, cpu, tolerance);
  EXPECT_TRUE(diff.empty()) << diff << "\nprogram:\n" << c.source << "\ntranslated:\n"
                            << d3d8::TranslateVertexShader(c.source, c.texcoordSource).text;
}

// The logo's sphere map, as the shader compiler writes it: WORLD c0, VIEWPROJ c4, zero c8,
// one c9, half c10, alpha c11, color c12.
const char kSphereMap[] =
    "vs.1.1\n"
    "m4x4 r0,v0,c0\n"
    "m3x3 r1,v3,c0\n"
    "m4x4 oPos,r0,c4\n"
    "mov r2,c12\n"
    "mul oD0,c11,r2\n"
    "mov oD0.w,c9.x\n"
    "mad oT0.x,c10.x,r1.x,c10.x\n"
    "mad oT0.y,c10.x,r1.y,c10.x\n";

// The logo's light shafts: WORLD c0, VIEWPROJ c4, longueur c8, Light c9, Decal c10, zero c11,
// one c12, half c13.
const char kGlow[] =
    "vs.1.1\n"
    "m4x4 r0,v0,c0\n"
    "m3x3 r1,v3,c0\n"
    "sub r2,r0,c9\n"
    "dp3 r4,r2,r1\n"
    "sge r3,r4,c11\n"
    "mul r5,c8,r3\n"
    "mul r5,r5,r2\n"
    "dp3 r6,r2,r2\n"
    "rsq r6,r6.x\n"
    "mad r7,r5,r6,r0\n"
    "m4x4 oPos,r7,c4\n"
    "sub oD0,c13,r3\n"
    "mov oT0,v7\n";

TEST(Vs11OnGpu, LogoSphereMap) {
  REQUIRE_GL_CONTEXT();
  Vs11Case c;
  c.source = kSphereMap;
  FillInputs(&c, 16, 1);
  SetConstant(&c, 9, 1, 1, 1, 1);
  SetConstant(&c, 10, 0.5f, 0, 0, 0);
  ExpectSameOnGpu(c);
}

// With c11 at zero, sge turns the dot product into a 0 or 1 switch: vertices with 1 are pushed
// along r2 by c8, the rest stay. c13 minus that switch gives 0.5 or -0.5, so the colour clamp is
// exercised too.
TEST(Vs11OnGpu, LogoGlow) {
  REQUIRE_GL_CONTEXT();
  Vs11Case c;
  c.source = kGlow;
  FillInputs(&c, 16, 2);
  SetConstant(&c, 11, 0, 0, 0, 0);
  SetConstant(&c, 13, 0.5f, 0.5f, 0.5f, 0.5f);
  ExpectSameOnGpu(c);
}

TEST(Vs11OnGpu, RelativeAddressingFloorsAndReachesEveryOffset) {
  REQUIRE_GL_CONTEXT();
  Vs11Case c;
  // a0 from v11.x in -10..5: negative fractions must floor; offsets past 63 are folded into A0.
  c.source =
      "vs.1.1\n"
      "mov a0.x, v11.x\n"
      "mov oT0, c[a0.x + 10]\n"
      "add oT1, c[a0.x + 70], -c[80 + a0.x].yxwz\n"
      "mov r0, c[a0.x + 89]\n"
      "mad oT2, c[a0.x + 12], r0, c[a0.x + 64]\n"
      "m4x4 oT3, v0, c[a0.x + 20]\n"
      "rcp oT4, c[a0.x + 30].y\n"
      "mov oPos, c[a0.x + 40]\n";
  FillInputs(&c, 24, 3);
  // Component 44 is v11.x. The values run evenly from -10 to 5.9, so a0 takes values from -10 to
  // 5, and the offsets in the listing keep every index between 0 and 94.
  for (int v = 0; v < 24; ++v) c.inputs[v][11 * 4] = -10.0f + 15.9f * v / 23.0f;
  c.inputs[0][44] = -0.5f;  // floor gives -1, truncation would give 0
  // A whole negative number must stay -3 and not drop to -4.
  c.inputs[1][44] = -3.0f;
  ExpectSameOnGpu(c);
}

// Swizzling v5 and spreading v6.w makes an exchange of red and blue, or a misplaced alpha, visible
// in oT1 as well. The mask is set before FillInputs so that both inputs get values within 0..1.
TEST(Vs11OnGpu, ColourInputsArriveAsRgba) {
  REQUIRE_GL_CONTEXT();
  Vs11Case c;
  c.d3dcolorInputs = (1u << 5) | (1u << 6);
  c.source = "vs.1.1\nmov oD0, v5\nmov oT0, v6\nmul oT1, v5.zyxw, v6.w\nmov oPos, v0\n";
  FillInputs(&c, 8, 4);
  ExpectSameOnGpu(c, 1e-5f);
}

TEST(Vs11OnGpu, TextureUnitsReadTheOutputTheirStageSelects) {
  REQUIRE_GL_CONTEXT();
  Vs11Case c;
  c.source = "vs.1.1\nmov oT0, v7\nmov oT1, v8\nadd oT2, v7, v8\nmov oPos, v0\n";
  // Entry n names the output that unit n receives: unit 0 gets oT2, and units 1 and 2 both get
  // oT0. Units 4 and 5 must show the start value 0, 0, 0, 1. The last entry is not compared, since
  // the readback uses unit 7 for the position.
  const int mapping[8] = {2, 0, 0, 1, 5, 9, 2, 7};  // 5 unwritten, 9 outside the outputs
  for (int n = 0; n < 8; ++n) c.texcoordSource[n] = mapping[n];
  FillInputs(&c, 8, 5);
  ExpectSameOnGpu(c);
}

// One listing goes through all 19 instructions and then moves the temporaries to the outputs, so
// an error in an early instruction can surface in several outputs at once.
TEST(Vs11OnGpu, EveryInstructionAndModifier) {
  REQUIRE_GL_CONTEXT();
  Vs11Case c;
  c.source =
      "vs.1.1\n"
      "mov r0, v0\nadd r1, v1, -v2.yzxw\nsub r2, r1.zxyw, c3\nmul r3, r2.x, v4\nmad r4, r3, c5.w, -r1\n"
      "dp3 r5.x, r4, v1\ndp4 r5.y, r4, c6\nrsq r6, v2\nrcp r6.y, v2.x\nmax r7, r4, v3\nmin r7.zw, r4, -v3\n"
      "sge r8, v1, v2\nslt r8.yw, v1.wzyx, c7\nexp r9, v3.y\nlog r9.x, v3\nexpp r10, v3.z\nlit r11, v9\n"
      "m3x3 r0.xyz, v7, c10\nm4x4 r1, r0, c14\n"
      "mov oPos, r0\nmov oD0, r1\nmov oD1, r8\nmov oT0, r5\nmov oT1, r6\nmov oT2, r7\nmov oT3, r9\n"
      "mov oT4, r10\nmov oT5, r11\nmov oT6, r2\n";
  FillInputs(&c, 16, 6);
  // lit's three branches: lit, facing away, no highlight, with powers of both signs.
  const float lit[4][4] = {{0.5f, 0.7f, 0, 3}, {-0.2f, 0.7f, 0, 3}, {0.4f, -0.1f, 0, -2}, {0.4f, 0.0f, 0, 0}};
  // These replace the random v9 of the first four vertices, so they have to come after FillInputs.
  // lit reads x, y and w of them.
  for (int v = 0; v < 4; ++v) {
    for (int k = 0; k < 4; ++k) c.inputs[v][9 * 4 + k] = lit[v][k];
  }
  ExpectSameOnGpu(c, 2e-4f);
}

// Random mixes over the whole instruction set, registers and modifiers.
std::string RandomProgram(std::mt19937& rng) {
  static const char* kOps[] = {"mov", "add", "sub", "mul", "mad", "dp3", "dp4", "rsq", "rcp", "max",
                               "min", "sge", "slt", "exp", "log", "expp", "lit", "m4x4", "m3x3"};
  // Number of sources for the instruction at the same place in kOps; the two tables must stay in
  // step, and so must the 19 and the indices 17 and 18 used below.
  static const int kSources[] = {1, 2, 2, 2, 3, 2, 2, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2};
  // Repeated empty entries are weights: three draws in twelve leave the operand without a swizzle.
  static const char* kSwizzles[] = {"", "", "", ".x", ".y", ".z", ".w", ".yzxw", ".zxyw", ".wzyx", ".xy", ".xxyy"};
  static const char* kMasks[] = {"", "", ".x", ".y", ".xy", ".xyz", ".yzw", ".w", ".xz"};
  static const char* kOutputs[] = {"oPos", "oD0", "oD1", "oT0", "oT1", "oT2", "oT3", "oT4", "oT5", "oT6"};
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  auto any = [&](int n) { return pick(rng) % n; };
  // a0.x is loaded first because a relative constant before that is refused. v11.x is supplied by
  // the test that runs the program.
  std::string text = "vs.1.1\nmov a0.x, v11.x\n";
  int written = 0;  // temporaries r0..written-1 hold values
  int count = 10 + any(10);
  for (int i = 0; i < count; ++i) {
    int op = any(19);
    std::string dest;
    bool toOutput = written > 0 && any(3) == 0;
    if (toOutput) {
      dest = kOutputs[any(10)];
    } else {
      // Picks a register already in use or the next new one, so the numbers grow without gaps and
      // stop at r11, the last that exists.
      int r = any(std::min(written + 1, 12));
      written = std::max(written, r + 1);
      dest = "r" + std::to_string(r);
    }
    dest += kMasks[any(9)];
    std::string line = std::string(kOps[op]) + " " + dest;
    for (int s = 0; s < kSources[op]; ++s) {
      // The second operand of a matrix instruction names its first row, and the assembler refuses
      // a modifier on it, so it is built separately.
      bool matrixRows = s == 1 && (op == 17 || op == 18);
      std::string src;
      int kind = any(4);
      if (matrixRows) {
        // A direct row goes up to c89, so that m4x4 ends at c92, inside the 96 constants.
        src = any(2) ? "c" + std::to_string(any(90)) : "c[a0.x + " + std::to_string(10 + any(80)) + "]";
      } else if (kind == 0 && written > 0) {
        src = "r" + std::to_string(any(written));
      } else if (kind == 1) {
        // Stops at v10, because v11 carries the value for the address register.
        src = "v" + std::to_string(any(11));
      } else if (kind == 2) {
        // Offsets 10 to 89 with a0 between -10 and 5 give indices 0 to 94.
        src = "c[a0.x + " + std::to_string(10 + any(80)) + "]";
      } else {
        src = "c" + std::to_string(any(96));
      }
      // Sign and swizzle are left off matrix rows, where they would make the whole listing
      // invalid.
      if (!matrixRows) src = (any(4) == 0 ? "-" : "") + src + kSwizzles[any(12)];
      line += ", " + src;
    }
    text += line + "\n";
  }
  return text;
}

TEST(Vs11OnGpu, RandomInstructionMixes) {
  REQUIRE_GL_CONTEXT();
  // The fixed seed repeats the same programs from run to run. The standard leaves the algorithm of
  // the distributions open, so another standard library may produce different ones.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 40; ++round) {
    Vs11Case c;
    c.source = RandomProgram(rng);
    c.d3dcolorInputs = 1u << 5;
    FillInputs(&c, 8, 100 + round);
    // Eight vertices spread v11.x over -10 to 5.9, the range the offsets in RandomProgram are
    // built for.
    for (int v = 0; v < 8; ++v) c.inputs[v][11 * 4] = -10.0f + 15.9f * v / 7.0f;
    SCOPED_TRACE("round " + std::to_string(round));
    // The tolerance is wider than elsewhere because rounding differences add up through the 10 to
    // 19 instructions of a program.
    ExpectSameOnGpu(c, 1e-3f);
    // A fatal failure inside ExpectSameOnGpu returns only from there; this check ends the
    // remaining rounds.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
