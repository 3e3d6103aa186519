// Every limit of the context and every statement the targets cannot express ends the compile
// with false and a message that names the cause; none of them crashes or writes a broken line.
#include <gtest/gtest.h>

#include "tests/shader/shader_test_support.h"

namespace {

std::string Repeat(const std::string& text, int count, bool numbered = true) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string item = text;
    if (numbered)
      for (size_t at = item.find('#'); at != std::string::npos; at = item.find('#')) item.replace(at, 1, std::to_string(i));
    out += item;
  }
  return out;
}

std::string Vertex(const std::string& defines, const std::string& statements) {
  return shader_test::Script("MATRIX W;\n" + defines, "[POSITION]\noPos=iPos*4W;\n[DIFFUSE]\n" + statements);
}

struct Case {
  const char* what;
  std::string script;
  uint32_t flags;
  const char* message;
};

TEST(LimitsAndRefusals, EachGivesFalseAndAMessage) {
  const uint32_t E = SHADER_TARGET_D3D8, A = SHADER_TARGET_ARB, S = SHADER_TARGET_SOFTWARE;
  std::string shader = "[TECHNIQUE]\nT\n[DEFINES]\nVECTOR a;\n[PASS0]\n[POSITION]\noPos=a;\n[SHADER]\n";
  const Case cases[] = {
      // Limits of the context.
      {"a fifth technique", Repeat("[TECHNIQUE]\nT\n[PASS0]\n[RENDER_STATE]\nCull Cw\n", 5), E, "at most 4 techniques"},
      {"a fifth pass", "[TECHNIQUE]\nT\n[PASS4]\n", E, "at most 4 passes"},
      {"129 constant registers", Vertex(Repeat("MATRIX m#;\n", 32) + "VECTOR x;\n", "oDiffuse=x;"), A, "128 constant registers"},
      {"97 registers for vs.1.1", Vertex(Repeat("MATRIX m#;\n", 22), "oDiffuse=iPos;"), E, "a vs.1.1 shader has 96"},
      {"a ninth PSCONST", Vertex(Repeat("PSCONST p#=1;\n", 9), "oDiffuse=iPos;"), E, "at most 8 PSCONST"},
      {"a seventeenth texture", Vertex(Repeat("TEXTURE t#;\n", 17), "oDiffuse=iPos;"), E, "at most 16 textures"},
      {"nine ARB matrices", Vertex(Repeat("MATRIX m#;\n", 8), "oDiffuse=iPos;"), A, "at most 8 plain matrices"},
      {"97 ARB environment rows", Vertex("VECTOR v[97];\n", "oDiffuse=iPos;"), A, "at most 96 environment"},
      {"thirteen named temporaries", Vertex("", Repeat("t#=iPos;\n", 13) + "oDiffuse=t0;"), E, "out of temporaries"},
      {"r11 kept for if/else", Vertex("", Repeat("t#=iPos;\n", 11) + "if(t0>t1){t2=t0;}\noDiffuse=t0;"), E, "out of temporaries"},
      {"seven pixel temporaries", shader + Repeat("t#=Tex0;\n", 6) + "Out=t0;\n", E, "out of temporaries"},
      {"a deep expression", Vertex("VECTOR a;\n", "x=" + Repeat("abs(", 80, false) + "a+a" + Repeat(")", 80, false) + ";\noDiffuse=x;"), E, "nested too deeply"},
      {"129 software records", Vertex("VECTOR a;\n", Repeat("x=a;\n", 130, false) + "oDiffuse=x;"), S, "at most 128 instructions"},
      {"a macro that calls itself", "[TECHNIQUE]\nT\n[DEFINES]\nVECTOR a;\n[MACROS]\nf(v)\n{\nr=f(v);\nr\n}\n[PASS0]\n[POSITION]\noPos=f(a);\n",
       E, "out of temporaries"},
      {"macro calls that fan out", "[TECHNIQUE]\nT\n[DEFINES]\nVECTOR a;\n[MACROS]\ng(v)\n{\nq=v;\n}\nf(v)\n{\n" +
       Repeat("v=g(v);\n", 20, false) + "v\n}\n[PASS0]\n[POSITION]\nx=a;\n" + Repeat("x=f(x);\n", 20, false) + "oPos=x;\n",
       E, "more than 256 macro expansions"},
      // Statements no target can express.
      {"a numeric literal", Vertex("VECTOR a;\n", "oDiffuse=a*2;"), E, "numeric literal '2'"},
      {"1-x outside a pixel shader", Vertex("VECTOR a;\n", "x=max(1-a,a);\noDiffuse=x;"), E, "belongs in [SHADER]"},
      {"unbalanced parentheses", Vertex("VECTOR a;\n", "oDiffuse=(a*a;"), E, "unbalanced brackets"},
      {"a missing operand", Vertex("VECTOR a;\n", "oDiffuse=a+;"), E, "an operand is missing"},
      {"nothing to assign", Vertex("VECTOR a;\n", "oDiffuse=;"), E, "nothing is assigned"},
      {"an unknown function", Vertex("VECTOR a;\n", "oDiffuse=foo(a);"), E, "unknown function 'foo'"},
      {"a built-in name without a call", Vertex("VECTOR a;\n", "oDiffuse=maxValue;"), E, "no call of it"},
      {"a built-in with too few arguments", Vertex("VECTOR a;\n", "oDiffuse=max(a);"), E, "takes 2 arguments"},
      {"a bad suffix", Vertex("VECTOR a;\n", "oDiffuse=a.q;"), E, "bad component suffix"},
      {"reading an output", Vertex("VECTOR a;\n", "oDiffuse=a;\noSpecular=oDiffuse;"), E, "cannot be read"},
      {"assigning a constant", Vertex("VECTOR a;\n", "a=iPos;"), E, "cannot be assigned"},
      {"assigning an input", Vertex("", "iNorm=iPos;"), E, "cannot be assigned"},
      {"reading the address register", Vertex("", "oDiffuse=Address;"), E, "computed index only"},
      {"an index on a plain name", Vertex("VECTOR a;\n", "oDiffuse=a[1];"), E, "not an array"},
      {"an index outside the array", Vertex("VECTOR v[2];\n", "oDiffuse=v[2];"), E, "outside 'v'"},
      {"two computed indices", Vertex("VECTOR v[2];\nVECTOR i;\n", "x=v[i];\nx=x+v[i]*v[i];\noDiffuse=x;"), E, "one computed index"},
      {"a vector as a matrix", Vertex("VECTOR a;\n", "oDiffuse=iPos*4a;"), E, "is not a MATRIX"},
      {"an empty matrix name", Vertex("VECTOR a;\n", "oDiffuse=iPos*4;"), E, "an operand is missing"},
      {"two constants in one vs.1.1 instruction", Vertex("VECTOR a;\nVECTOR b;\n", "oDiffuse=a*b;"), E, "reads two constant registers"},
      {"two inputs in one vs.1.1 instruction", Vertex("", "oDiffuse=iPos+iNorm;"), E, "reads two input registers"},
      {"a scalar source of two components", Vertex("VECTOR a;\n", "x=rcp(a.xy);\noDiffuse=x;"), E, "must name one component"},
      {"a pixel built-in in a vertex section", Vertex("VECTOR a;\n", "oDiffuse=sample(0,a);"), E, "belongs in [SHADER]"},
      {"a pixel register in a vertex section", Vertex("", "oDiffuse=Tex0;"), E, "belongs in [SHADER]"},
      {"a vertex register in a pixel shader", shader + "Out=iPos;\n", E, "is not a pixel-shader register"},
      {"if/else in a pixel shader", shader + "t=Tex0;\nif(t>t){Out=t;}\n", E, "not available in [SHADER]"},
      {"a sample stage beyond 5", shader + "Out=sample(6,Tex0);\n", E, "stage number 0 to 5"},
      {"sample over a named value", shader + "t=Tex0;\nu=t;\nu=sample(1,Tex0);\nOut=t+u;\n", E, "holds a named value"},
      {"an operator without a ps.1.4 form", shader + "t=coord(Tex0);\nOut=t/t;\n", E, "has no ps.1.4 form"},
      {"a built-in without a ps.1.4 form", shader + "t=coord(Tex0);\nOut=max(t,t);\n", E, "has no ps.1.4 form"},
      {"texture coordinates read directly", shader + "Out=Tex0*Diffuse;\n", E, "through sample or coord only"},
      {"coord of no texture coordinate", shader + "Out=coord(Diffuse);\n", E, "through sample or coord only"},
      {"sample of a colour", shader + "Out=sample(0,Diffuse);\n", E, "through sample or coord only"},
      {"a ps.1.4 swizzle", shader + "t=coord(Tex0);\nOut=t.xy;\n", E, "selects one component"},
      {"one component as texture coordinates", "[TECHNIQUE]\n[SHADER]\nu=sample(0,T.w)", E, "texture coordinates as a whole register"},
      {"negated texture coordinates", shader + "Out=sample(0,-Tex0);\n", E, "texture coordinates as a whole register"},
      {"coord of one component", shader + "Out=coord(Tex0.w);\n", E, "texture coordinates as a whole register"},
      {"a colour read before the phase", shader + "t=Diffuse;\nphase;\nOut=t;\n", E, "v0 and v1 are read after the phase"},
      {"a second phase", shader + "phase;\nphase;\nOut=Diffuse;\n", E, "has one phase"},
      {"a phase after the one of a sample", shader + "t=coord(Tex0);\nu=sample(2,t);\nphase;\nOut=u;\n", E, "has one phase"},
      {"phase outside a pixel shader", Vertex("", "phase;\noDiffuse=iPos;"), E, "phase belongs in [SHADER]"},
      {"negation in the software target", Vertex("VECTOR a;\n", "oDiffuse=-a;"), S, "cannot read '-c"},
      {"an output the software target lacks", Vertex("VECTOR a;\n", "oTexture3=a;"), S, "cannot write 'oT3'"},
      // Declarations.
      {"a name that is no identifier", Vertex("VECTOR 2a;\n", "oDiffuse=iPos;"), E, "bad name '2a'"},
      {"an empty name", Vertex("VECTOR ;\n", "oDiffuse=iPos;"), E, "bad name ''"},
      {"a name declared twice", Vertex("VECTOR a;\nTEXTURE a;\n", "oDiffuse=iPos;"), E, "already taken"},
      {"a register name", Vertex("VECTOR iPos;\n", "oDiffuse=iPos;"), E, "already taken"},
      {"a temporary's name", Vertex("VECTOR r3;\n", "oDiffuse=iPos;"), A, "already taken"},
      {"a built-in constant's name", Vertex("CONST trigo_cst=1;\n", "oDiffuse=iPos;"), E, "already taken"},
      {"a bad array count", Vertex("VECTOR v[x];\n", "oDiffuse=iPos;"), E, "bad array declaration"},
      {"an empty array", Vertex("VECTOR v[0];\n", "oDiffuse=iPos;"), E, "bad array declaration"},
      {"a value that is no number", Vertex("CONST k=nan;\n", "oDiffuse=iPos;"), E, "not a finite number"},
      {"a macro named like a built-in", "[TECHNIQUE]\nT\n[MACROS]\nsinh(v)\n{\nr=v;\n}\n", E, "begins with the built-in name 'sin'"},
      {"a macro without braces", "[TECHNIQUE]\nT\n[MACROS]\nf(v)\nr=v;\n", E, "text after the last macro"},
      {"an if without braces", Vertex("VECTOR a;\n", "if(a>a)x=a;\noDiffuse=a;"), E, "if without a '{' block"},
      {"nested if/else", Vertex("VECTOR a;\n", "x=a;\nif(a>a){if(x>a){x=a;}}\noDiffuse=x;"), E, "do not nest"},
  };
  for (const Case& c : cases) {
    shader_test::Compiled compiled = shader_test::Compile(c.script, c.flags);
    EXPECT_FALSE(compiled.ok) << c.what;
    EXPECT_NE(compiled.errors.find(c.message), std::string::npos) << c.what << ": " << compiled.errors;
    for (const std::string& text : compiled.texts) {
      EXPECT_EQ(text.find("null"), std::string::npos) << c.what;
      EXPECT_EQ(text.find("= ;"), std::string::npos) << c.what;
    }
  }
}

// The statement that failed leaves no line behind; the others compile.
TEST(LimitsAndRefusals, ARefusedStatementWritesNothing) {
  shader_test::Compiled c = shader_test::Compile(Vertex("VECTOR a;\nVECTOR b;\n", "x=a;\noDiffuse=x*foo(b);\noSpecular=x;"),
                                                 SHADER_TARGET_D3D8);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(shader_test::Instructions(c.texts[0]), (std::vector<std::string>{"m4x4 oPos,v0,c0", "mov r0,c4", "mov oD1,r0"}));
  EXPECT_EQ(c.errors, "unknown function 'foo' in 'oDiffuse=x*foo(b)'");
}

}  // namespace
