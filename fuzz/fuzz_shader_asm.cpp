// The device's shader assemblers on arbitrary text: the same text goes to the vs.1.1 and the
// ps.1.4 assembler. A vertex program they accept runs on the CPU interpreter over inputs and
// constants of every kind of value, and is translated to an ARB program with the stages' usual
// texture coordinates and with sources out of range; an accepted pixel program is translated.
// Translation accepts exactly what the assembler accepts.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/gfx/ps14_program.h"
#include "platform/gfx/shader_translate.h"
#include "platform/gfx/vs11_interpreter.h"
#include "platform/gfx/vs11_program.h"

using namespace d3d8;

namespace {
void RunOnValues(const Vs11Program& program) {
  static float inputs[kVs11Inputs][4];
  static float constants[kVs11Constants][4];
  static bool filled = false;
  if (!filled) {
    const float values[] = {0.0f, 1.0f, -1.0f, 0.5f, 1e38f, -1e-38f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), 95.0f, -96.5f, 3.0f};
    const int n = sizeof values / sizeof values[0];
    for (int r = 0; r < kVs11Inputs; ++r)
      for (int c = 0; c < 4; ++c) inputs[r][c] = values[(r * 4 + c) % n];
    for (int r = 0; r < kVs11Constants; ++r)
      for (int c = 0; c < 4; ++c) constants[r][c] = values[(r * 3 + c * 5) % n];
    filled = true;
  }
  Vs11Output out;
  RunVs11(program, inputs, constants, &out);
  for (const float (&colour)[4] : out.color)
    for (float v : colour)
      if (!(v >= 0.0f && v <= 1.0f) && !std::isnan(v)) __builtin_trap();  // colours leave clamped
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  Vs11Program vertex;
  const bool vertexOk = AssembleVs11(text, &vertex, &error);
  if (vertexOk) RunOnValues(vertex);
  const int oddSources[8] = {1, 0, 8, -1, 7, 3, 1000, 2};
  for (const int* sources : {static_cast<const int*>(nullptr), oddSources}) {
    const TranslatedProgram translated = TranslateVertexShader(text, sources);
    if (translated.ok != vertexOk || (vertexOk && translated.text.compare(0, 10, "!!ARBvp1.0") != 0)) __builtin_trap();
  }
  Ps14Program pixel;
  const bool pixelOk = AssemblePs14(text, &pixel, &error);
  const TranslatedProgram translated = TranslatePixelShader(text);
  if (translated.ok != pixelOk || (pixelOk && translated.text.compare(0, 10, "!!ARBfp1.0") != 0)) __builtin_trap();
  return 0;
}
