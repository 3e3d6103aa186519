// Runs a translated vs.1.1 program on the GL context and reads its outputs back.
#include "tests/effects/vs11_gpu_readback.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/gfx/shader_translate.h"
#include "tests/effects/gl_entry_points.h"

namespace effects_test {

namespace {

// Reserved for the placement, so a program under test must not read v15: its values are never
// uploaded, and it would see the point's position instead.
constexpr int kPlacementAttrib = 15;
// Taking this unit means that whatever the program writes to it is lost, which is why the
// comparison stops at unit 6.
constexpr int kPositionUnit = 7;

// The position goes to texture unit 7 and the point is placed by attribute 15, so that every
// vertex lands on its own pixel whatever the program computes.
bool RouteThePosition(std::string* text) {
  // Both strings must match the translator's output to the letter; if either is not found the
  // function reports failure and the run stops with an error.
  const std::string position = "MOV result.position, ";
  const std::string unit7 = "MOV result.texcoord[7], ";
  size_t at = text->find(position);
  if (at == std::string::npos) return false;
  // A temporary name stands in for the new target. Writing the unit 7 text here at once could make
  // the next search find this line instead of the program's own write to unit 7.
  text->replace(at, position.size(), "MOV positionOut, ");
  size_t seven = text->find(unit7);
  if (seven == std::string::npos) return false;
  // Removes the whole line with its newline, so only one write to unit 7 remains.
  text->erase(seven, text->find('\n', seven) + 1 - seven);
  // The place is searched again because the erase may have shifted it; 17 is the length of the
  // placeholder text.
  text->replace(text->find("MOV positionOut, "), 17, unit7);
  // The last END closes the program, and the placement has to go in before it.
  size_t end = text->rfind("END");
  text->insert(end, "MOV result.position, vertex.attrib[15];\n");
  return true;
}

// Gives the whole number 0 to 255 that a colour byte would hold, for example 128 for 0.5. The GPU
// upload and the CPU run both use it, so both start from the same quantised input.
float ByteOf(float value) {
  float clamped = std::fmin(std::fmax(value, 0.0f), 1.0f);
  return std::round(clamped * 255.0f);
}

}  // namespace

// Draws each vertex as one point into a float texture of count by 1 pixels, so pixel v belongs to
// vertex v. A fragment program can hand over only one output at a time, so the points are drawn
// ten times with a different output copied each time. On failure it returns false with a text in
// error.
bool RunVs11OnGpu(const Vs11Case& c, std::vector<d3d8::Vs11Output>* outputs, std::string* error) {
  const GlEntryPoints& gl = Gl();
  d3d8::TranslatedProgram vp = d3d8::TranslateVertexShader(c.source, c.texcoordSource);
  if (!vp.ok) {
    *error = "translation refused: " + vp.error;
    return false;
  }
  std::string text = vp.text;
  if (!RouteThePosition(&text)) {
    *error = "unexpected program layout:\n" + text;
    return false;
  }
  GLuint program = LoadArbProgram(GL_VERTEX_PROGRAM_ARB, text, error);
  if (!program) {
    *error += "\n" + text;
    return false;
  }
  const int count = static_cast<int>(c.inputs.size());
  GLuint colour = 0, framebuffer = 0;
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  // 32-bit float texels keep negative and large outputs, which a byte format would clamp.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, count, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
  gl.GenFramebuffers(1, &framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  gl.ClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_FALSE);
  glViewport(0, 0, count, 1);
  // Whatever state earlier drawing left must not touch the points.
  for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_ALPHA_TEST}) glDisable(cap);
  // An array left enabled would make glDrawArrays fetch from a pointer that some earlier drawing
  // set.
  for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_SECONDARY_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY}) {
    glDisableClientState(array);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // One pixel per point, so neighbouring vertices do not overwrite each other.
  glPointSize(1.0f);

  // Attributes: floats for ordinary inputs, B, G, R, A bytes for colour inputs.
  std::vector<float> floats(static_cast<size_t>(count) * 16 * 4);
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 16 * 4);
  std::vector<float> placement(static_cast<size_t>(count) * 4);
  for (int v = 0; v < count; ++v) {
    for (int a = 0; a < 16; ++a) {
      for (int k = 0; k < 4; ++k) {
        float value = c.inputs[v][a * 4 + k];
        // The data is grouped by attribute and then by vertex, so the values of attribute a start
        // at a * count * 4 and lie tightly packed, as the stride of 0 below expects.
        floats[(static_cast<size_t>(a) * count + v) * 4 + k] = value;
      }
      // Memory order B, G, R, A holds the inputs (R, G, B, A).
      static const int kMemory[4] = {2, 1, 0, 3};
      for (int k = 0; k < 4; ++k) {
        // Byte 0 takes component 2, blue; GL_BGRA turns the order round again, and the program
        // sees r, g, b, a.
        bytes[(static_cast<size_t>(a) * count + v) * 4 + k] =
            static_cast<uint8_t>(ByteOf(c.inputs[v][a * 4 + kMemory[k]]));
      }
    }
    // Centre of pixel v in clip space: with four vertices the first lies at -1 + 1/4 = -0.75 and
    // the next at -0.25.
    placement[v * 4 + 0] = -1.0f + (2.0f * v + 1.0f) / count;
    placement[v * 4 + 1] = 0.0f;
    placement[v * 4 + 2] = 0.0f;
    placement[v * 4 + 3] = 1.0f;
  }
  for (int a = 0; a < 15; ++a) {
    if (c.d3dcolorInputs & (1u << a)) {
      // GL_TRUE asks for normalisation, byte / 255, the same division that RunVs11OnCpu applies.
      gl.VertexAttribPointer(a, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 0,
                             bytes.data() + static_cast<size_t>(a) * count * 4);
    } else {
      gl.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 0, floats.data() + static_cast<size_t>(a) * count * 4);
    }
    gl.EnableVertexAttribArray(a);
  }
  // GL reads these vectors only when glDrawArrays runs, so all three must stay alive and unchanged
  // until the last pass.
  gl.VertexAttribPointer(kPlacementAttrib, 4, GL_FLOAT, GL_FALSE, 0, placement.data());
  gl.EnableVertexAttribArray(kPlacementAttrib);
  for (int i = 0; i < d3d8::kVs11Constants; ++i) {
    // Environment parameters belong to the target and not to one program, so a single upload
    // serves all ten passes.
    gl.ProgramEnvParameter4fv(GL_VERTEX_PROGRAM_ARB, i, c.constants[i]);
  }
  glEnable(GL_VERTEX_PROGRAM_ARB);
  glEnable(GL_FRAGMENT_PROGRAM_ARB);

  outputs->assign(count, d3d8::Vs11Output());
  // Output 0..7: texture units; 8, 9: the two colours.
  bool ok = true;
  for (int output = 0; output < 10 && ok; ++output) {
    std::string source = output < 8 ? "fragment.texcoord[" + std::to_string(output) + "]"
                         : output == 8 ? "fragment.color.primary" : "fragment.color.secondary";
    GLuint fragment = LoadArbProgram(GL_FRAGMENT_PROGRAM_ARB,
                                     "!!ARBfp1.0\nMOV result.color, " + source + ";\nEND\n", error);
    if (!fragment) {
      // Leaves the loop instead of returning, so the cleanup below still runs.
      ok = false;
      break;
    }
    gl.BindProgram(GL_VERTEX_PROGRAM_ARB, program);
    // Wipes the previous pass, so a pixel that no point reached holds the clear colour and not the
    // last output's value.
    glClearColor(-7, -7, -7, -7);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_POINTS, 0, count);
    std::vector<float> pixels(static_cast<size_t>(count) * 4);
    glReadPixels(0, 0, count, 1, GL_RGBA, GL_FLOAT, pixels.data());
    for (int v = 0; v < count; ++v) {
      // Unit 7 holds the redirected position, so its pixels go to position, and texCoord[7] keeps
      // its default.
      float* dest = output == kPositionUnit ? (*outputs)[v].position
                    : output < 8 ? (*outputs)[v].texCoord[output]
                                 : (*outputs)[v].color[output - 8];
      std::memcpy(dest, &pixels[v * 4], 4 * sizeof(float));
    }
    gl.DeletePrograms(1, &fragment);
  }
  glDisable(GL_VERTEX_PROGRAM_ARB);
  glDisable(GL_FRAGMENT_PROGRAM_ARB);
  // Attribute arrays left on would point into vectors that are gone once this function returns.
  for (int a = 0; a < 16; ++a) gl.DisableVertexAttribArray(a);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.DeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &colour);
  gl.DeletePrograms(1, &program);
  // An earlier failure keeps its own message; a GL error is reported only if everything else
  // succeeded.
  if (glGetError() != GL_NO_ERROR && ok) {
    *error = "GL error during the readback";
    ok = false;
  }
  return ok;
}

// Returns an empty list when the listing is refused, which CompareVs11Outputs then reports as
// differing vertex counts.
std::vector<d3d8::Vs11Output> RunVs11OnCpu(const Vs11Case& c) {
  d3d8::Vs11Program program;
  std::string error;
  std::vector<d3d8::Vs11Output> outputs;
  if (!d3d8::AssembleVs11(c.source, &program, &error)) return outputs;
  for (const std::vector<float>& vertex : c.inputs) {
    float input[d3d8::kVs11Inputs][4];
    for (int a = 0; a < 16; ++a) {
      for (int k = 0; k < 4; ++k) {
        float value = vertex[a * 4 + k];
        // Colour inputs take the same trip through a byte as on the GPU; without it 0.5 would be
        // compared with 128 / 255.
        input[a][k] = (c.d3dcolorInputs & (1u << a)) ? ByteOf(value) / 255.0f : value;
      }
    }
    d3d8::Vs11Output out;
    d3d8::RunVs11(program, input, c.constants, &out);
    outputs.push_back(out);
  }
  return outputs;
}

// Returns an empty string when everything agrees, otherwise a readable list of the differences.
// The cpu side is the reference for both the skipping of values and the tolerance.
std::string CompareVs11Outputs(const Vs11Case& c, const std::vector<d3d8::Vs11Output>& gpu,
                               const std::vector<d3d8::Vs11Output>& cpu, float tolerance) {
  std::ostringstream report;
  int mismatches = 0;
  // Needed before the loop, which indexes both lists by the same v.
  if (gpu.size() != cpu.size()) return "vertex counts differ";
  for (size_t v = 0; v < gpu.size(); ++v) {
    auto compare = [&](const char* what, int which, const float* g, const float* e) {
      for (int k = 0; k < 4; ++k) {
        // Values the reference cannot represent are not compared: random programs may overflow.
        if (!std::isfinite(e[k]) || std::fabs(e[k]) > 1.0e6f) continue;
        // Relative above 1 and absolute below: with a tolerance of 1e-4, an expected 50 may be off
        // by 0.005 and an expected 0.2 by 0.0001.
        float allowed = tolerance * std::fmax(1.0f, std::fabs(e[k]));
        // A NaN from the GPU fails this test, as any comparison with NaN is false, and so counts
        // as a mismatch.
        if (std::fabs(g[k] - e[k]) <= allowed) continue;
        // Only the first eight are written out, but the count goes on for the closing line.
        if (++mismatches <= 8) {
          report << "vertex " << v << " " << what << which << "." << "xyzw"[k] << ": gpu " << g[k]
                 << " cpu " << e[k] << "\n";
        }
      }
    };
    compare("oPos", 0, gpu[v].position, cpu[v].position);
    compare("oD", 0, gpu[v].color[0], cpu[v].color[0]);
    compare("oD", 1, gpu[v].color[1], cpu[v].color[1]);
    for (int unit = 0; unit < 7; ++unit) {
      int source = c.texcoordSource[unit];
      static const float kUnwritten[4] = {0, 0, 0, 1};
      // The GPU side is indexed by unit and the CPU side by output, so texcoordSource translates
      // between them; a source outside 0..7 must read as an unwritten output.
      const float* expected = source >= 0 && source < 8 ? cpu[v].texCoord[source] : kUnwritten;
      compare("unit", unit, gpu[v].texCoord[unit], expected);
    }
  }
  if (mismatches > 8) report << "... " << mismatches << " mismatches in all\n";
  return report.str();
}

}  // namespace effects_test
