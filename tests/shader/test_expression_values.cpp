// What expressions compute: each one compiled into effect text and run on the device layer's
// vs.1.1 interpreter, and compiled for the software target, against a C++ evaluation under the
// language's grouping (+ and - left to right; * / | ^ *4 *3 split at the first, the right side
// taking the rest, so a/b*c is a/(b*c)). The series are held to the accuracy of their
// polynomials: regression bounds for the documented algorithms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/shader/shader_test_support.h"

namespace {

using shader_test::Parameters;
using shader_test::VertexInputs;
using shader_test::VertexOutputs;

struct F4 {
  float x, y, z, w;
  float operator[](int i) const { return (&x)[i]; }
};
F4 operator+(F4 a, F4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
F4 operator-(F4 a, F4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
F4 operator*(F4 a, F4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
F4 Splat(float s) { return {s, s, s, s}; }
float Dot3(F4 a, F4 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
F4 Quotient(F4 a, F4 b) { return a * Splat(1.0f / b.w); }
F4 Cross(F4 a, F4 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0}; }
F4 Max(F4 a, F4 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z), std::fmax(a.w, b.w)}; }
F4 Min(F4 a, F4 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z), std::fmin(a.w, b.w)}; }
F4 Abs(F4 a) { return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(a.w)}; }
F4 Ge(F4 a, F4 b) { return {a.x >= b.x ? 1.f : 0.f, a.y >= b.y ? 1.f : 0.f, a.z >= b.z ? 1.f : 0.f, a.w >= b.w ? 1.f : 0.f}; }
F4 Lt(F4 a, F4 b) { return Splat(1) - Ge(a, b); }

const float kM[16] = {0.8f, -0.3f, 0.5f, 0.1f, 0.2f, 1.1f, -0.4f, 0.3f, -0.6f, 0.25f, 0.9f, -0.2f, 1.5f, -2.0f, 0.5f, 1.0f};
F4 Times4(F4 a) {
  F4 out;
  float* o = &out.x;
  for (int c = 0; c < 4; ++c) o[c] = a.x * kM[c] + a.y * kM[4 + c] + a.z * kM[8 + c] + a.w * kM[12 + c];
  return out;
}
F4 Times3(F4 a) {
  F4 out = Times4({a.x, a.y, a.z, 0});
  out.w = 0;
  return out;
}

const F4 kA = {0.9f, -1.7f, 2.3f, 0.6f}, kB = {-0.4f, 1.2f, 0.7f, 2.5f}, kC = {1.3f, 0.5f, -2.1f, -0.8f};
const F4 kV[3] = {{1, 2, 3, 4}, {-1, -2, -3, -4}, {0.5f, 0.25f, 0.125f, 2}};

Parameters TableParameters() {
  auto vec = [](F4 v) { return std::vector<float>{v.x, v.y, v.z, v.w}; };
  return {{"M", std::vector<float>(kM, kM + 16)}, {"a", vec(kA)}, {"b", vec(kB)}, {"c", vec(kC)},
          {"v0", vec(kV[0])}, {"v1", vec(kV[1])}, {"v2", vec(kV[2])}, {"i", {2.7f, 0, 0, 0}}};
}

// The script: ta, tb and tc hold a, b and c in temporaries (a vs.1.1 instruction reads one
// constant), then the statements; oTexture0 receives x and oTexture1 the expression itself.
std::string TableScript(const std::string& statements, const std::string& expression) {
  return shader_test::Script(
      "MATRIX M;\nVECTOR a;\nVECTOR b;\nVECTOR c;\nVECTOR v[3];\nVECTOR i;\n",
      "[POSITION]\noPos=iPos*4M;\n[MAPPING0]\nta=a;\ntb=b;\ntc=c;\n" + statements + "oTexture0=x;\n" +
          (expression.empty() ? "" : "[MAPPING1]\noTexture1=" + expression + ";\n"));
}

struct Case {
  const char* expression;
  std::function<F4()> expected;
  int components;    // compared from x on
  bool software;     // the software target can express it
};

void ExpectValue(const float* actual, F4 expected, int components, const std::string& what, float tolerance) {
  for (int c = 0; c < components; ++c)
    EXPECT_NEAR(actual[c], expected[c], tolerance * std::max(1.0f, std::fabs(expected[c])))
        << what << " component " << "xyzw"[c];
}

void CheckStatements(const std::string& statements, const std::string& expression, F4 expected, int components,
                     bool software, float textTolerance, float softwareTolerance) {
  std::string script = TableScript(statements, expression);
  shader_test::Compiled effect = shader_test::Compile(script, SHADER_TARGET_D3D8);
  ASSERT_TRUE(effect.ok) << statements << ": " << effect.errors;
  VertexInputs in;
  in.v[0][3] = 1;
  VertexOutputs out;
  std::string error;
  ASSERT_TRUE(shader_test::RunEffectVertex(effect.texts[0], 0, TableParameters(), in, &out, &error)) << error;
  ExpectValue(out.texCoord[0], expected, components, "vs.1.1 " + statements, textTolerance);
  if (!expression.empty()) ExpectValue(out.texCoord[1], expected, components, "vs.1.1 output " + expression, textTolerance);
  if (!software) return;
  ASSERT_TRUE(shader_test::RunSoftwareVertex(script, 0, TableParameters(), in, &out, &error)) << statements << ": " << error;
  ExpectValue(out.texCoord[0], expected, components, "software " + statements, softwareTolerance);
  if (!expression.empty()) ExpectValue(out.texCoord[1], expected, components, "software output " + expression, softwareTolerance);
}

TEST(ExpressionValues, OperatorsBuiltInsAndOperandsComputeWhatTheLanguageSays) {
  const F4 a = kA, b = kB, c = kC;
  const Case cases[] = {
      {"ta-tb+tc", [&] { return a - b + c; }, 4, true},
      {"ta+tb-tc-ta", [&] { return a + b - c - a; }, 4, true},
      {"(ta+tb)*tc", [&] { return (a + b) * c; }, 4, true},
      {"ta*tb/tc", [&] { return a * Quotient(b, c); }, 4, true},
      {"ta/tb*tc", [&] { return Quotient(a, b * c); }, 4, true},
      {"ta|tb", [&] { return Splat(Dot3(a, b)); }, 4, true},
      {"ta|tb*tc", [&] { return Splat(Dot3(a, b * c)); }, 4, true},
      {"ta^tb", [&] { return Cross(a, b); }, 4, true},
      {"ta*4M", [&] { return Times4(a); }, 4, true},
      {"ta*3M", [&] { return Times3(a); }, 4, true},
      {"ta*tb*4M", [&] { return a * Times4(b); }, 4, true},
      {"-ta*tb", [&] { return Splat(0) - a * b; }, 4, false},
      {"ta*-tb+tc", [&] { return Splat(0) - a * b + c; }, 4, false},
      {"ta+-tb*tc", [&] { return a - b * c; }, 4, false},
      {"-(ta+tb)", [&] { return Splat(0) - (a + b); }, 4, false},
      {"normalise(ta)", [&] { return a * Splat(1.0f / std::sqrt(Dot3(a, a))); }, 4, true},
      {"norme(ta)", [&] { return Splat(std::sqrt(Dot3(a, a))); }, 4, true},
      {"inv(ta+tb)", [&] { return Splat(1.0f / std::sqrt(Dot3(a + b, a + b))); }, 4, true},
      {"rsq(ta|ta)", [&] { return Splat(1.0f / std::sqrt(Dot3(a, a))); }, 4, true},
      {"rcp(tb)", [&] { return Splat(1.0f / b.w); }, 4, true},
      {"max(ta+tb,tc)", [&] { return Max(a + b, c); }, 4, true},
      {"min(ta,tb*tc)", [&] { return Min(a, b * c); }, 4, true},
      {"abs(ta-tb)", [&] { return Abs(a - b); }, 4, true},
      {"tgt(ta,tb)", [&] { return a - b * Splat(Dot3(a, b)); }, 3, true},
      {"plane(ta,tb)", [&] { return Splat(Dot3(a, b) + b.w); }, 4, true},
      {"equation(ta,tb)", [&] { return F4{a.x, a.y, a.z, -Dot3(a, b)}; }, 4, true},
      {"sge(ta,tb)", [&] { return Ge(a, b); }, 4, true},
      {"slt(ta+tb,tc*tb)", [&] { return Lt(a + b, c * b); }, 4, true},
      {"sge(ta+tb,tc*tb)+slt(ta,tb)", [&] { return Ge(a + b, c * b) + Lt(a, b); }, 4, true},
      {"v[1]", [&] { return kV[1]; }, 4, true},
      {"v[1]+v[2]*ta", [&] { return kV[1] + kV[2] * a; }, 4, true},
      {"v[i]", [&] { return kV[2]; }, 4, true},
      {"SCALAR_ONE+SCALAR_HALF*ta", [&] { return Splat(1) + Splat(0.5f) * a; }, 4, true},
      {"tc.y*ta.xyzw", [&] { return Splat(c.y) * a; }, 4, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.expression);
    CheckStatements(std::string("x=") + test.expression + ";\n", test.expression, test.expected(), test.components,
                    test.software, 1e-5f, 1e-5f);
  }
}

TEST(ExpressionValues, IfElseBlendsBothBranchesByTheComparison) {
  const F4 a = kA, b = kB, c = kC;
  F4 ge = Splat(a.x >= b.x ? 1.f : 0.f), lt = Splat(1) - ge;
  struct Row {
    const char* statements;
    F4 expected;
  } rows[] = {
      {"x=ta;\nif(ta>tb){x=tc;}\n", c * ge + a * lt},
      {"x=ta;\nif(ta<tb){x=tc;}else{x=tb;y=ta;}\n", c * Splat(b.x >= a.x ? 1.f : 0.f) + b * Splat(b.x < a.x ? 1.f : 0.f)},
      {"x=ta;\nif(tb>ta){x=tc;x=tb;}\n", b * Splat(b.x >= a.x ? 1.f : 0.f) + a * Splat(b.x < a.x ? 1.f : 0.f)},
      {"x=tb;\nif(ta.x>tb.x){x=ta+tc;}else{x=tc-tb;}\n", (a + c) * ge + (c - b) * lt},
  };
  for (const Row& row : rows) CheckStatements(row.statements, "", row.expected, 4, true, 1e-5f, 1e-5f);
}

TEST(ExpressionValues, MacrosExpandWithTheirOwnLocals) {
  const F4 a = kA, b = kB;
  std::string macros = "[MACROS]\nnorm(v)\n{\nr=v*rsq(v|v);\nr\n}\nsquare(v)\n{\nq=v*v;\n}\n";
  std::string script = "[TECHNIQUE]\nT\n[VERTEXFORMAT]\nXYZ\n[DEFINES]\nMATRIX M;\nVECTOR a;\nVECTOR b;\n" + macros +
                       "[PASS0]\n[POSITION]\noPos=iPos*4M;\n[MAPPING0]\nta=a;\ntb=b;\nkeep=tb;\n"
                       "x=norm(ta+tb)*square(ta)+keep;\noTexture0=x;\n[END]\n";
  F4 sum = a + b;
  // The parameter and the locals live above the caller's temporaries: keep survives both calls.
  F4 expected = sum * Splat(1.0f / std::sqrt(Dot3(sum, sum))) * (a * a) + b;
  shader_test::Compiled effect = shader_test::Compile(script, SHADER_TARGET_D3D8);
  ASSERT_TRUE(effect.ok) << effect.errors;
  VertexInputs in;
  VertexOutputs out;
  std::string error;
  ASSERT_TRUE(shader_test::RunEffectVertex(effect.texts[0], 0, TableParameters(), in, &out, &error)) << error;
  ExpectValue(out.texCoord[0], expected, 4, "vs.1.1", 1e-5f);
  ASSERT_TRUE(shader_test::RunSoftwareVertex(script, 0, TableParameters(), in, &out, &error)) << error;
  ExpectValue(out.texCoord[0], expected, 4, "software", 1e-5f);
}

// The series of the text targets against the true functions; the software target evaluates
// the functions themselves.
TEST(ExpressionValues, SeriesStayWithinTheAccuracyOfTheirPolynomials) {
  struct Series {
    const char* name;
    float (*exact)(float);
    float low, high, step, bound;
  } series[] = {
      {"sin", [](float t) { return std::sin(t); }, -10, 10, 0.37f, 5e-3f},
      {"cos", [](float t) { return std::cos(t); }, -10, 10, 0.37f, 5e-3f},
      {"tan", [](float t) { return std::tan(t); }, -1.0f, 1.0f, 0.13f, 2e-2f},
      {"atan", [](float t) { return std::atan(t); }, -0.5f, 0.5f, 0.07f, 3e-4f},
      {"asin", [](float t) { return std::asin(t); }, -0.5f, 0.5f, 0.07f, 1e-4f},
      {"acos", [](float t) { return std::acos(t); }, -0.5f, 0.5f, 0.07f, 1e-4f},
      {"floor", [](float t) { return std::floor(t); }, -3, 3, 0.5f, 1e-6f},
  };
  for (const Series& s : series) {
    for (float t = s.low; t <= s.high + 1e-4f; t += s.step) {
      SCOPED_TRACE(std::string(s.name) + "(" + std::to_string(t) + ")");
      Parameters parameters = TableParameters();
      parameters["a"] = {t, t, t, t};
      std::string script = TableScript(std::string("x=") + s.name + "(ta);\ny.x=" + s.name + "(ta.y);\nx.w=y.x;\n", "");
      shader_test::Compiled effect = shader_test::Compile(script, SHADER_TARGET_D3D8);
      ASSERT_TRUE(effect.ok) << effect.errors;
      VertexInputs in;
      VertexOutputs out;
      std::string error;
      ASSERT_TRUE(shader_test::RunEffectVertex(effect.texts[0], 0, parameters, in, &out, &error)) << error;
      ExpectValue(out.texCoord[0], Splat(s.exact(t)), 4, "vs.1.1", s.bound);
      ASSERT_TRUE(shader_test::RunSoftwareVertex(script, 0, parameters, in, &out, &error)) << error;
      ExpectValue(out.texCoord[0], Splat(s.exact(t)), 4, "software", 1e-5f);
    }
  }
}

}  // namespace
