// ps.1.4 → ARB fragment program on a real GL context: every instruction, modifier, the phase
// with its dependent read, co-issue and the stage-by-register rule, against hand-computed pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/gfx/shader_translate.h"
#include "tests/effects/gl_entry_points.h"

namespace {

// Each unit holds a 2x2 texture; (0.25, 0.25) reads its texel (0, 0), (0.75, 0.25) texel (1, 0).
const float kTexel[6][4][4] = {
    {{0.2f, 0.4f, 0.6f, 0.8f}, {0.8f, 0.2f, 0.0f, 1.0f}, {0, 0, 0, 0}, {1, 1, 1, 1}},
    {{0.8f, 0.6f, 0.4f, 0.2f}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{0.1f, 0.3f, 0.5f, 0.7f}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{0.9f, 0.1f, 0.1f, 1.0f}, {0.1f, 0.9f, 0.1f, 0.5f}, {0.1f, 0.1f, 0.9f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.5f}},
    {{0.3f, 0.3f, 0.9f, 0.6f}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{0.7f, 0.0f, 0.7f, 0.4f}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
};
// Texture coordinates of the six sets, and the two colours.
const float kCoord[6][4] = {{0.25f, 0.25f, 0, 1}, {0.25f, 0.25f, 0, 1}, {0.1f, 0.2f, 0.3f, 1},
                            {0.75f, 0.25f, 0, 1}, {0.25f, 0.25f, 0, 1}, {0.25f, 0.25f, 0, 1}};
const float kDiffuse[4] = {0.5f, 0.25f, 1.0f, 0.75f};
// Three components, as glSecondaryColor3fv takes no alpha; the specular case therefore takes its
// alpha from c1 and not from v1.
const float kSpecular[3] = {0.25f, 0.5f, 0.125f};

// One row of the table: body is the listing under test, which has to leave its result in r0, and
// expected is that result as r, g, b, a before conversion to bytes.
struct PixelCase {
  const char* name;
  const char* body;  // after "ps.1.4" and the two definitions below
  float expected[4];
};

// c0_x2 is exactly 1 and serves the cases as a neutral factor or as the 1 in a subtraction. The
// four components of c1 differ, so a swapped channel shows.
const char kDefs[] = "def c0, 0.5, 0.5, 0.5, 0.5\ndef c1, 0.1, 0.2, 0.3, 0.4\n";

const PixelCase kCases[] = {
    {"texld", "texld r0, t0", {0.2f, 0.4f, 0.6f, 0.8f}},
    {"register number is the stage", "texld r4, t0\nmov r0, r4", {0.3f, 0.3f, 0.9f, 0.6f}},
    {"invert", "texld r1, t1\nmov r0, 1-r1", {0.2f, 0.4f, 0.6f, 0.8f}},
    {"bias", "texld r1, t1\nadd r0, r1_bias, c0", {0.8f, 0.6f, 0.4f, 0.2f}},
    {"bx2", "texld r1, t1\nmul r0, r1_bx2, c0", {0.3f, 0.1f, 0.0f, 0.0f}},
    {"x2 source", "texld r2, t2\nmov r0, r2_x2", {0.2f, 0.6f, 1.0f, 1.0f}},
    {"negation", "texld r1, t1\nadd r0, -r1, c0_x2", {0.2f, 0.4f, 0.6f, 0.8f}},
    {"negated bx2", "texld r1, t1\nadd r0, -r1_bx2, c0_x2", {0.4f, 0.8f, 1.0f, 1.0f}},
    {"x2 result", "texld r2, t2\nmov_x2 r0, r2", {0.2f, 0.6f, 1.0f, 1.0f}},
    {"x4 result", "texld r2, t2\nmul_x4 r0, r2, c1", {0.04f, 0.24f, 0.6f, 1.0f}},
    {"d2 result", "texld r1, t1\nmov_d2 r0, r1", {0.4f, 0.3f, 0.2f, 0.1f}},
    {"sat before the output", "texld r1, t1\nsub_sat r0, r1, c0_x2\nadd r0, r0, c1", {0.1f, 0.2f, 0.3f, 0.4f}},
    {"dp3 of signed vectors", "texld r1, t1\ndp3 r0, r1_bx2, r1_bx2", {0.44f, 0.44f, 0.44f, 0.44f}},
    {"dp3_x2 with biased operands", "texld r1, t1\ntexld r2, t2\ndp3_x2 r0, r1_bias, -r2_bias",
     {0.28f, 0.28f, 0.28f, 0.28f}},
    {"dp4", "texld r1, t1\ndp4 r0, r1, c1", {0.4f, 0.4f, 0.4f, 0.4f}},
    {"mad", "texld r1, t1\nmad r0, r1, c0, c1", {0.5f, 0.5f, 0.5f, 0.5f}},
    {"lrp", "texld r1, t1\nlrp r0, r1.a, c0, c1", {0.18f, 0.26f, 0.34f, 0.42f}},
    {"lrp_sat", "texld r1, t1\nlrp_sat r0, c0, r1_x2, c1", {0.85f, 0.7f, 0.55f, 0.4f}},
    {"cnd", "texld r1, t1\ncnd r0, r1, c0, c1", {0.5f, 0.5f, 0.3f, 0.4f}},
    {"cmp", "texld r1, t1\ncmp r0, r1_bias, c0, c1", {0.5f, 0.5f, 0.3f, 0.4f}},
    {"replicate", "texld r1, t1\nmov r0, r1.g", {0.6f, 0.6f, 0.6f, 0.6f}},
    {"co-issue", "texld r1, t1\nmov r0.rgb, r1\n+mov r0.a, r1.r", {0.8f, 0.6f, 0.4f, 0.8f}},
    {"co-issue reads before writing", "texld r1, t1\nmov r0, c1\nmov r0.rgb, r1\n+mov r0.a, r0.b",
     {0.8f, 0.6f, 0.4f, 0.3f}},
    {"texcrd", "texcrd r1.rgb, t2\nmov r0.rgb, r1\n+mov r0.a, c0", {0.1f, 0.2f, 0.3f, 0.5f}},
    {"dependent read", "texld r0, t3\nphase\ntexld r3, r0\nmov r0, r3", {0.1f, 0.9f, 0.1f, 0.5f}},
    {"dependent read of computed coordinates",
     "texcrd r1.rgb, t2\nadd r2.rgb, r1, c0\nphase\ntexld r3, r2\nmov r0, r3", {0.5f, 0.5f, 0.5f, 0.5f}},
    {"colours", "mul r0.rgb, v0, c0_x2\n+mov r0.a, v0", {0.5f, 0.25f, 1.0f, 0.75f}},
    {"specular colour", "add r0.rgb, v1, c1\n+mov r0.a, c1", {0.35f, 0.7f, 0.425f, 0.4f}},
    {"colours after a phase", "texld r5, t5\nphase\nmul r0, r5, v0", {0.35f, 0.0f, 0.7f, 0.3f}},
};

// SetUp leaves the six source textures bound to their units and the framebuffer bound as the
// target, and Draw relies on both without binding them again. Code added between draws must keep
// those bindings.
class Ps14OnGpu : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();
    const auto& gl = effects_test::Gl();
    glGenTextures(6, textures_);
    for (int unit = 0; unit < 6; ++unit) {
      unsigned char texels[16];
      for (int t = 0; t < 4; ++t) {
        // The texels are stored as bytes, so 0.2 becomes 51; a value such as 0.1, which is 25.5
        // steps, is off by half a step before any arithmetic starts.
        for (int k = 0; k < 4; ++k) texels[t * 4 + k] = static_cast<unsigned char>(std::lround(kTexel[unit][t][k] * 255));
      }
      // The texture index equals the unit, which is what lets a case tell the stage chosen by the
      // destination register from the coordinate set chosen by the source.
      gl.ActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(GL_TEXTURE_2D, textures_[unit]);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
      // The default minifying filter wants mipmaps, and with level 0 alone the texture would be
      // incomplete. Nearest filtering also returns one texel unblended, which the hand-computed
      // values depend on.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // The target is made on unit 0, which then gets its own texture back.
    gl.ActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &target_);
    glBindTexture(GL_TEXTURE_2D, target_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Otherwise unit 0 would sample the very texture that is being drawn into.
    glBindTexture(GL_TEXTURE_2D, textures_[0]);
    gl.GenFramebuffers(1, &framebuffer_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
    glViewport(0, 0, 4, 4);
  }

  void TearDown() override {
    // googletest calls TearDown even when SetUp ended early; framebuffer_ is then still 0 and
    // nothing was made.
    if (!framebuffer_) return;
    const auto& gl = effects_test::Gl();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.DeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(6, textures_);
    glDeleteTextures(1, &target_);
  }

  // Draws a quad over the target with the program; returns the pixel at (1, 1).
  bool Draw(const std::string& fragmentText, unsigned char pixel[4], std::string* error) {
    const auto& gl = effects_test::Gl();
    // Nothing in this function binds the program, so the draw depends on LoadArbProgram leaving it
    // bound to the fragment target.
    GLuint program = effects_test::LoadArbProgram(GL_FRAGMENT_PROGRAM_ARB, fragmentText, error);
    if (!program) return false;
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    glDisable(GL_DEPTH_TEST);
    // Clearing first keeps the pixel of an earlier case from passing for this one if the quad is
    // not drawn.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    // No matrix is set in this fixture, so the corners cover the whole target only while the
    // matrices are the identity.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners) {
      // All four corners get the same coordinates and colours, so interpolation yields constants
      // and the pixel that is read does not matter. They must be set before glVertex2fv, which
      // takes the current values.
      for (int unit = 0; unit < 6; ++unit) glMultiTexCoord4fv(GL_TEXTURE0 + unit, kCoord[unit]);
      glColor4fv(kDiffuse);
      glSecondaryColor3fv(kSpecular);
      glVertex2fv(corner);
    }
    glEnd();
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    gl.DeletePrograms(1, &program);
    // An error still pending from the calls above fails the draw even though a pixel was read.
    return glGetError() == GL_NO_ERROR;
  }

  // The index is the texture unit.
  GLuint textures_[6] = {};
  GLuint target_ = 0;
  // Made last in SetUp, after the textures and the target, so a nonzero name tells TearDown that
  // those exist as well.
  GLuint framebuffer_ = 0;
};

TEST_F(Ps14OnGpu, EveryInstructionAndModifierGivesItsPixel) {
  for (const PixelCase& c : kCases) {
    // The definitions come straight after the version line because a def behind an instruction is
    // refused.
    std::string source = std::string("ps.1.4\n") + kDefs + c.body + "\n";
    d3d8::TranslatedProgram fp = d3d8::TranslatePixelShader(source);
    ASSERT_TRUE(fp.ok) << c.name << ": " << fp.error;
    unsigned char pixel[4];
    std::string error;
    ASSERT_TRUE(Draw(fp.text, pixel, &error)) << c.name << ": " << error << "\n" << fp.text;
    for (int k = 0; k < 4; ++k) {
      // Clamping mirrors the 8-bit target, so a row may state a result outside 0..1.
      float clamped = std::fmin(std::fmax(c.expected[k], 0.0f), 1.0f);
      int expected = static_cast<int>(std::lround(clamped * 255));
      // Two steps of slack: the texel and the result are each rounded to a byte, and scaling
      // enlarges the first error, for example from half a step to a whole one with _x2.
      EXPECT_NEAR(pixel[k], expected, 2) << c.name << " channel " << "rgba"[k] << "\n" << fp.text;
    }
  }
}

}  // namespace
