// Translation of the device's shader languages into OpenGL assembly programs:
// vs.1.1 into "!!ARBvp1.0" and ps.1.4 into "!!ARBfp1.0". The device calls these when a shader is
// created or bound; the texts are handed to glProgramStringARB unchanged.
//
// Vertex programs:
// - vN reads vertex.attrib[N]. A D3DCOLOR input must be bound as four normalized unsigned bytes
//   in B, G, R, A memory order with size GL_BGRA, so that the program receives (R, G, B, A);
// - cN reads program.env[N] of the vertex target (N 0..95), c[a0.x + n] is relative;
// - oPos is written as it is: the device draws in D3D's clip space through
//   glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE), so z in [0, w] needs no fix-up;
// - texture unit n receives oT[texcoordSource[n]] (the stage's TEXCOORDINDEX); a source outside
//   0..7 or an unwritten oT gives (0, 0, 0, 1);
// - the rules of the CPU interpreter (vs11_interpreter.h) hold: scalar instructions read .w,
//   m3x3 writes xyz, a0.x is floor, unwritten registers and outputs have its start values.
//
// Pixel programs:
// - texld rN samples texture unit N (2D); texcrd copies texture coordinates;
// - cN given by def is a literal; any other cN reads program.env[N] of the fragment target;
// - v0 and v1 are the primary and secondary colours; r0 at the end is the colour written.
#pragma once

#include <string>

namespace d3d8 {

struct TranslatedProgram {
  bool ok = false;
  std::string text;   // the ARB program when ok
  std::string error;  // why the source was refused otherwise
};

TranslatedProgram TranslateVertexShader(const std::string& vs11Source, const int texcoordSource[8]);
TranslatedProgram TranslatePixelShader(const std::string& ps14Source);

}  // namespace d3d8
