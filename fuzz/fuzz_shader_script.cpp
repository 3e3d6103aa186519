// The shader compiler on arbitrary scripts. The first byte chooses the target and capabilities,
// the rest is the script. Whatever is compiled, a script is accepted exactly when no error was
// reported, and every pass's text is built. What the compiler accepts must work where it goes:
// an effect text is created as an effect on the recording device (except with the inputs declared
// inside the shader, which only a later shader model reads), a software program runs.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/recording_device.h"
#include "lib3d/shader/shader_compiler.h"
#include "platform/gfx/d3dx8_effect.h"

namespace {
constexpr uint32_t kFlags[] = {
    SHADER_TARGET_D3D8,
    SHADER_TARGET_D3D8 | CAPS_PS14 | CAPS_MULTITEXTURE | CAPS_DOT3,
    SHADER_TARGET_D3D8 | CAPS_MULTITEXTURE | SHADER_NO_STREAM_DECL,
    SHADER_TARGET_ARB,
    SHADER_TARGET_ARB | CAPS_MULTITEXTURE | CAPS_DOT3,
    SHADER_TARGET_SOFTWARE,
    SHADER_TARGET_D3D8 | SHADER_TARGET_ARB | SHADER_TARGET_SOFTWARE,
    CAPS_PS14,
};

void CreateEffect(const std::string& text) {
  d3d8::ID3DXEffect* effect = nullptr;
  const d3d8::HRESULT made = d3d8::D3DXCreateEffect(fuzz::RecordingDevice(), text.data(), static_cast<d3d8::UINT>(text.size()),
                                              &effect, nullptr);
  if (made != d3d8::D3D_OK || !effect) __builtin_trap();
  effect->Release();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t flags = kFlags[data[0] % (sizeof kFlags / sizeof kFlags[0])];
  // The compiler reads a C text: it ends at the first NUL.
  const std::string script(reinterpret_cast<const char*>(data) + 1, size - 1);
  CShaderCompiler compiler;
  compiler.Reset();
  const bool ok = compiler.CompileScript(script.c_str(), flags);
  if (ok != compiler.ErrorText().empty()) __builtin_trap();
  const bool software = (flags & SHADER_TARGET_SOFTWARE) != 0;
  const bool effectTarget = (flags & (SHADER_TARGET_ARB | SHADER_TARGET_SOFTWARE)) == 0;
  const int texts = effectTarget ? 1 : compiler.PassCount();
  for (int pass = 0; pass < (texts ? texts : 1); ++pass) {
    char* text = compiler.BuildEffectText(pass);
    if (!text) __builtin_trap();
    const std::string built = text;
    std::free(text);
    if (!ok) continue;
    if (effectTarget && !(flags & SHADER_NO_STREAM_DECL)) CreateEffect(built);
    if (software && texts) {
      CSoftVertexProgram* program = compiler.SoftProgram(pass);
      if (!program) __builtin_trap();
      program->Run();
    }
  }
  compiler.FreeAll();
  fuzz::EndInput();
  return 0;
}
