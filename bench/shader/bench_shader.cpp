// The meta-shader compiler's speed: the logo's two scripts compiled into effect text (what
// CVertexBuffer::ReadShader asks of the compiler) and a 200-statement script for each target,
// beside the reference of parsing the same effect texts with the device layer's effect parser.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_timing.h"
#include "client/logo/logo_scripts.h"
#include "lib3d/shader/shader_compiler.h"
#include "platform/gfx/effect_description.h"

namespace {

std::string Compile(const std::string& script, uint32_t flags, bool* ok) {
  CShaderCompiler compiler;
  compiler.Reset();
  *ok = compiler.CompileScript(script.c_str(), flags);
  std::string all;
  int texts = flags == SHADER_TARGET_D3D8 ? 1 : compiler.PassCount();
  for (int pass = 0; pass < texts; ++pass) {
    char* text = compiler.BuildEffectText(pass);
    all += text;
    std::free(text);
  }
  compiler.FreeAll();
  return all;
}

// 200 statements over a few names: four passes of fifty, each within what a software program
// holds.
std::string LongScript() {
  const char* forms[] = {"x=x+ta;\n", "y=x*tb;\n", "x=normalise(y);\n", "y=x|ta;\n", "x=max(y,tb);\n"};
  std::string script = "[TECHNIQUE]\nT\n[VERTEXFORMAT]\nXYZ\n[DEFINES]\nMATRIX W;\nVECTOR a;\nVECTOR b;\n";
  for (int pass = 0; pass < 4; ++pass) {
    script += "[PASS" + std::to_string(pass) + "]\n[POSITION]\noPos=iPos*4W;\n[DIFFUSE]\nta=a;\ntb=b;\nx=ta;\n";
    for (int i = 0; i < 50; ++i) script += forms[i % 5];
    script += "oDiffuse=x+y;\n";
  }
  return script + "[END]\n";
}

}  // namespace

int main() {
  const int kRuns = 200;
  bool ok = true, every = true;
  double logo = BestSeconds(kRuns, [&] {
    Compile(kLogoSphereMapScript, SHADER_TARGET_D3D8, &ok);
    every = every && ok;
    Compile(kLogoGlowScript, SHADER_TARGET_D3D8, &ok);
    every = every && ok;
  });
  std::string sphere = Compile(kLogoSphereMapScript, SHADER_TARGET_D3D8, &ok);
  std::string glow = Compile(kLogoGlowScript, SHADER_TARGET_D3D8, &ok);
  double parse = BestSeconds(kRuns, [&] {
    d3d8::EffectDescription description;
    std::string error;
    every = d3d8::ParseEffect(sphere.c_str(), sphere.size(), &description, &error) && every;
    every = d3d8::ParseEffect(glow.c_str(), glow.size(), &description, &error) && every;
  });
  std::printf("logo scripts (sphere map + glow) into effect text: %.1f us together, %.0f pairs a second\n",
              logo * 1e6, 1.0 / logo);
  std::printf("reference, parsing the two effect texts:          %.1f us together\n", parse * 1e6);

  const std::string longScript = LongScript();
  const struct {
    const char* name;
    uint32_t flags;
  } targets[] = {{"effect", SHADER_TARGET_D3D8}, {"ARB", SHADER_TARGET_ARB}, {"software", SHADER_TARGET_SOFTWARE}};
  for (const auto& target : targets) {
    double seconds = BestSeconds(20, [&] { Compile(longScript, target.flags, &ok); });
    std::printf("200-statement script, %-8s target: %.2f ms, %.0f scripts a second%s\n", target.name, seconds * 1e3,
                1.0 / seconds, ok ? "" : " (refused)");
  }
  if (!every) std::printf("a logo script was refused\n");
  return every ? 0 : 1;
}
