// Draws a small mesh through an effect on the GL device and computes what its pixels should be:
// the vertex side by the vs.1.1 interpreter (or the fixed pipeline's pass-through with identity
// transforms and no lighting), interpolated over the triangles as the rasterizer does (w = 1),
// the pixel side by the caller's formula for the slot, from 2x2 textures sampled bilinearly.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/d3d8.h"
#include "platform/gfx/d3dx8_effect.h"
#include "platform/gfx/effect_description.h"
#include "platform/gfx/vs11_interpreter.h"
#include "tests/gfx/gl_test_context.h"

namespace effects_test {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

Rgba Clamp(Rgba c);
Rgba FromColour(d3d8::D3DCOLOR argb);

// A 2x2 texture, texels (0, 0), (1, 0), (0, 1), (1, 1) as 0xAARRGGBB.
struct Texels {
  d3d8::D3DCOLOR texel[4];
};
// Bilinear filtering with wrap addressing, as the stages sample (results in 8-bit steps).
Rgba Sample(const Texels& texels, float u, float v);

struct MeshVertex {
  float pos[3] = {};
  float normal[3] = {0, 0, -1};
  d3d8::D3DCOLOR colour = 0xFFFFFFFF;
  float tex[4][2] = {};
  // The morph frame (stream 1): position, normal, texture coordinates.
  float pos2[3] = {};
  float normal2[3] = {0, 0, -1};
  float tex2[2] = {};
};

// Vertex layouts of the slots: FVF codes of the fixed pipeline, and the two-stream morph layout.
enum class MeshLayout { Xyz_Normal_Tex1, Xyz_Diffuse_Tex2, Xyz_Diffuse_Tex3, Xyz_Normal_Diffuse_Tex4, Morph };

// What reaches the rasterizer from one vertex.
struct VertexOut {
  float position[4];
  Rgba diffuse;
  float tex[8][4];  // oT registers, or the vertex's coordinate sets for the fixed pipeline
};

// What a pass saw on the device when it drew: its constants and the stages' coordinate choice.
struct PassCapture {
  float constants[96][4];
  int texcoordIndex[8];
};

// The interpolated vertex outputs at a pixel, and the coordinates stage n reads.
struct PixelInputs {
  VertexOut v;
  const PassCapture* pass = nullptr;
  const float* StageCoords(int stage) const { return v.tex[pass->texcoordIndex[stage] & 7]; }
};

class EffectDrawHarness {
 public:
  static constexpr int kSize = 32;

  // Makes a GL device with a stencil buffer; false (with why) without a GL context.
  bool Open(std::string* why);
  void Close();
  d3d8::IDirect3DDevice8* device() { return dev_; }

  d3d8::IDirect3DTexture8* MakeTexture(const Texels& texels);

  // Creates the effect from text, selects technique, draws the mesh (a triangle list) with every
  // pass over a background of colour clear, and keeps the frame and each pass's capture.
  // setParameters runs on the effect before Begin; before and after run inside the scene around
  // the effect's passes. False with why on any failure.
  bool Draw(const std::string& text, const char* technique, MeshLayout layout, const std::vector<MeshVertex>& mesh,
            d3d8::D3DCOLOR clear, const std::function<void(d3d8::ID3DXEffect*)>& setParameters, std::string* why,
            const std::function<void()>& before = {}, const std::function<void()>& after = {});

  const gfxtest::Frame& frame() const { return frame_; }
  const std::vector<PassCapture>& passes() const { return passes_; }

  // The vertex outputs of pass p at every vertex of the mesh.
  std::vector<VertexOut> VertexOutputs(int pass) const;
  // The outputs interpolated at the centre of pixel (x, y); false when no triangle covers it.
  bool InputsAt(int pass, int x, int y, PixelInputs* inputs) const;

  // Compares the frame with expected colours (0..1, clamped) at the given pixels within tolerance
  // (in 0..255 units); returns a report of the differences and writes the frame as a PNG.
  std::string Compare(const std::string& name, const std::vector<std::array<int, 2>>& pixels,
                      const std::function<Rgba(int x, int y)>& expected, int tolerance) const;

 private:
  d3d8::IDirect3D8* d3d_ = nullptr;
  d3d8::IDirect3DDevice8* dev_ = nullptr;
  std::vector<d3d8::IDirect3DTexture8*> textures_;
  d3d8::EffectDescription description_;
  int technique_ = 0;
  MeshLayout layout_ = MeshLayout::Xyz_Normal_Tex1;
  std::vector<MeshVertex> mesh_;
  std::vector<PassCapture> passes_;
  gfxtest::Frame frame_;
};

// A quad from (x0, y0) to (x1, y1) in clip space at depth z, as two clockwise triangles (front
// faces under the default culling), each corner given by make(corner index 0..3, x, y).
std::vector<MeshVertex> Quad(float x0, float y0, float x1, float y1, float z,
                             const std::function<void(int corner, MeshVertex* v)>& make);

// Pixels well inside the quad of Quad(-0.5, -0.5, 0.5, 0.5, ...) on a 32x32 frame, away from its
// diagonal, and one pixel of the background.
std::vector<std::array<int, 2>> QuadSamplePixels();

}  // namespace effects_test
