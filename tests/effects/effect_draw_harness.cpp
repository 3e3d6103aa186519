// Draws a small mesh through an effect on the GL device and computes its expected pixels.
#include "tests/effects/effect_draw_harness.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/gfx/backend.h"

namespace effects_test {

using namespace d3d8;

// Renders a mesh through an effect into a 32x32 frame and rebuilds on the CPU what the pixel
// stages were fed. Draw keeps the parsed description, the mesh, the frame and a per-pass capture
// of constants and coordinate indices; VertexOutputs replays the vertex work from these, InputsAt
// interpolates the result at one pixel, and Compare holds the frame against the caller's formula,
// which can use Sample and FromColour. Open has to succeed before MakeTexture or Draw, and Draw
// has to run before the three reading methods. A Draw that gets past parsing replaces the mesh and
// captures of the one before.
Rgba Clamp(Rgba c) {
  auto f = [](float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); };
  return {f(c.r), f(c.g), f(c.b), f(c.a)};
}

// Alpha sits in the top byte, so 0xFF804020 becomes r 0.502, g 0.251, b 0.125, a 1.
Rgba FromColour(D3DCOLOR argb) {
  return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
          (argb >> 24) / 255.0f};
}

Rgba Sample(const Texels& texels, float u, float v) {
  // Texel centres lie at u = 0.25 and 0.75, which map to x = 0 and 1. At u = 0, x is -0.5, so the
  // result is an equal mix of column -1 (wrapped to 1) and column 0.
  float x = u * 2 - 0.5f, y = v * 2 - 0.5f;
  float fx = x - std::floor(x), fy = y - std::floor(y);
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  // The remainder of a negative int is negative in C++, so 2 is added before the second remainder:
  // -1 gives -1, then 1, then index 1.
  auto at = [&](int i, int j) { return FromColour(texels.texel[((j % 2 + 2) % 2) * 2 + (i % 2 + 2) % 2]); };
  Rgba a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  auto mix = [&](float p, float q, float r, float s) {
    return (p * (1 - fx) + q * fx) * (1 - fy) + (r * (1 - fx) + s * fx) * fy;
  };
  // Filtered texels come back as 8-bit values, as the texture units return them.
  auto byte = [](float v) { return std::round(v * 255.0f) / 255.0f; };
  return {byte(mix(a.r, b.r, c.r, d.r)), byte(mix(a.g, b.g, c.g, d.g)), byte(mix(a.b, b.b, c.b, d.b)),
          byte(mix(a.a, b.a, c.a, d.a))};
}

namespace {

// For Morph the code describes stream 0 only, whose bytes match Xyz_Normal_Tex1; the second stream
// has no part in it.
DWORD FvfOf(MeshLayout layout) {
  switch (layout) {
    case MeshLayout::Xyz_Normal_Tex1: return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    case MeshLayout::Xyz_Diffuse_Tex2: return D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;
    case MeshLayout::Xyz_Diffuse_Tex3: return D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX3;
    case MeshLayout::Xyz_Normal_Diffuse_Tex4: return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX4;
    case MeshLayout::Morph: return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
  }
  return 0;
}

// Has to agree with the D3DFVF_TEXn flag in FvfOf, because Serialise writes this many coordinate
// pairs per vertex. The default covers Xyz_Normal_Tex1 and Morph.
int TexSets(MeshLayout layout) {
  switch (layout) {
    case MeshLayout::Xyz_Diffuse_Tex2: return 2;
    case MeshLayout::Xyz_Diffuse_Tex3: return 3;
    case MeshLayout::Xyz_Normal_Diffuse_Tex4: return 4;
    default: return 1;
  }
}

bool HasNormal(MeshLayout layout) {
  return layout == MeshLayout::Xyz_Normal_Tex1 || layout == MeshLayout::Xyz_Normal_Diffuse_Tex4 ||
         layout == MeshLayout::Morph;
}

// The layouts without a normal all carry a colour; Xyz_Normal_Diffuse_Tex4 is the one that has
// both.
bool HasColour(MeshLayout layout) { return !HasNormal(layout) || layout == MeshLayout::Xyz_Normal_Diffuse_Tex4; }

void Put(std::vector<uint8_t>* out, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

// The bytes of each stream, in the layout's order.
std::vector<std::vector<uint8_t>> Serialise(MeshLayout layout, const std::vector<MeshVertex>& mesh) {
  std::vector<std::vector<uint8_t>> streams(layout == MeshLayout::Morph ? 2 : 1);
  for (const MeshVertex& v : mesh) {
    // An FVF vertex has a fixed order: position, normal, diffuse, then coordinate sets.
    // Xyz_Diffuse_Tex2 takes 12 + 4 + 16 = 32 bytes, Xyz_Normal_Diffuse_Tex4 takes 12 + 12 + 4 +
    // 32 = 60.
    Put(&streams[0], v.pos, sizeof v.pos);
    if (HasNormal(layout)) Put(&streams[0], v.normal, sizeof v.normal);
    if (HasColour(layout)) Put(&streams[0], &v.colour, sizeof v.colour);
    for (int k = 0; k < TexSets(layout); ++k) Put(&streams[0], v.tex[k], sizeof v.tex[k]);
    if (layout == MeshLayout::Morph) {
      Put(&streams[1], v.pos2, sizeof v.pos2);
      Put(&streams[1], v.normal2, sizeof v.normal2);
      Put(&streams[1], v.tex2, sizeof v.tex2);
    }
  }
  return streams;
}

// Widens two or three floats to a register. With count 2 the source has no third element, so z is
// used in its place.
void Set4(float* out, const float* xyz, int count, float z, float w) {
  out[0] = xyz[0];
  out[1] = xyz[1];
  out[2] = count > 2 ? xyz[2] : z;
  out[3] = w;
}

}  // namespace

// The context is made current and the backend chosen before the factory is created. If the device
// is refused, d3d_ stays held until Close.
bool EffectDrawHarness::Open(std::string* why) {
  if (!gfxtest::MakeGlContextCurrent(why)) return false;
  UseOpenGLBackend();
  d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
  if (!d3d_) {
    *why = "no factory";
    return false;
  }
  D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(kSize, kSize, true);
  if (d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev_) != D3D_OK) {
    *why = std::string("no device: ") + LastRefusal();
    return false;
  }
  return true;
}

void EffectDrawHarness::Close() {
  if (dev_) {
    // A device holds a reference to each bound texture, so the stages are emptied before the
    // textures are released. The device goes before the factory, and the cleared pointers make a
    // second Close do nothing.
    for (DWORD stage = 0; stage < 8; ++stage) dev_->SetTexture(stage, nullptr);
    for (IDirect3DTexture8* t : textures_) t->Release();
    textures_.clear();
    dev_->Release();
    dev_ = nullptr;
  }
  if (d3d_) d3d_->Release();
  d3d_ = nullptr;
}

// The harness keeps the reference and releases it in Close, so callers must not release the
// result. Null means that creation was refused.
IDirect3DTexture8* EffectDrawHarness::MakeTexture(const Texels& texels) {
  IDirect3DTexture8* t = nullptr;
  if (dev_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t) != D3D_OK) return nullptr;
  D3DLOCKED_RECT locked;
  if (t->LockRect(0, &locked, nullptr, 0) == D3D_OK) {
    for (int y = 0; y < 2; ++y) {
      // A row is two 4-byte texels, but Pitch may be larger than 8, so each row's start is
      // computed from it.
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &texels.texel[y * 2], 8);
    }
    t->UnlockRect(0);
  }
  textures_.push_back(t);
  return t;
}

bool EffectDrawHarness::Draw(const std::string& text, const char* technique, MeshLayout layout,
                             const std::vector<MeshVertex>& mesh, D3DCOLOR clear,
                             const std::function<void(ID3DXEffect*)>& setParameters, std::string* why,
                             const std::function<void()>& before, const std::function<void()>& after) {
  // This parse serves the CPU side: VertexOutputs takes the pass's vertex program from
  // description_. The effect that draws is created from the same text further down.
  std::string error;
  if (!ParseEffect(text.c_str(), text.size(), &description_, &error)) {
    *why = error;
    return false;
  }
  technique_ = description_.FindTechnique(technique);
  layout_ = layout;
  mesh_ = mesh;
  // Emptied so that the index in passes_ equals the pass number of this draw.
  passes_.clear();
  ID3DXEffect* effect = nullptr;
  if (D3DXCreateEffect(dev_, text.c_str(), static_cast<UINT>(text.size()), &effect, nullptr) != D3D_OK) {
    *why = "the effect did not create";
    return false;
  }
  std::vector<std::vector<uint8_t>> streams = Serialise(layout, mesh);
  std::vector<IDirect3DVertexBuffer8*> buffers;
  for (size_t s = 0; s < streams.size(); ++s) {
    IDirect3DVertexBuffer8* vb = nullptr;
    dev_->CreateVertexBuffer(static_cast<UINT>(streams[s].size()), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb);
    BYTE* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, streams[s].data(), streams[s].size());
    vb->Unlock();
    buffers.push_back(vb);
  }
  dev_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, clear, 1.0f, 0);
  dev_->BeginScene();
  // With lighting off the vertex colour reaches the stages unchanged, as the fixed branch of
  // VertexOutputs assumes. It is set ahead of the before callback, which can therefore override
  // it.
  dev_->SetRenderState(D3DRS_LIGHTING, FALSE);
  if (before) before();
  for (size_t s = 0; s < buffers.size(); ++s) {
    // The stride is the stream's bytes divided by the vertex count, so the mesh must not be empty.
    // Six Xyz_Diffuse_Tex2 vertices give 192 / 6 = 32.
    dev_->SetStreamSource(static_cast<UINT>(s), buffers[s], static_cast<UINT>(streams[s].size() / mesh.size()));
  }
  dev_->SetVertexShader(FvfOf(layout));
  setParameters(effect);
  bool ok = effect->SetTechnique(technique) == D3D_OK;
  // Stays 0 when SetTechnique fails, since Begin is then not called; the loop and End are skipped,
  // while the cleanup below still runs.
  UINT count = 0;
  ok = ok && effect->Begin(&count, 0) == D3D_OK;
  for (UINT p = 0; ok && p < count; ++p) {
    ok = effect->Pass(p) == D3D_OK;
    PassCapture capture;
    // Read after Pass has applied its state and before the draw, so the capture holds the values
    // this pass draws with.
    dev_->GetVertexShaderConstant(0, capture.constants, 96);
    for (DWORD stage = 0; stage < 8; ++stage) {
      DWORD index = 0;
      dev_->GetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, &index);
      // The low 16 bits are the coordinate set; the high bits select generated coordinates and are
      // dropped, so 0x00020001 is stored as 1.
      capture.texcoordIndex[stage] = static_cast<int>(index & 0xFFFF);
    }
    passes_.push_back(capture);
    ok = ok && dev_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(mesh.size() / 3)) == D3D_OK;
  }
  if (count) effect->End();
  if (after) after();
  dev_->EndScene();
  frame_ = gfxtest::ReadBackBuffer(dev_);
  for (size_t s = 0; s < buffers.size(); ++s) {
    // Unbinding first drops the device's reference to the buffer, leaving only the one released
    // here.
    dev_->SetStreamSource(static_cast<UINT>(s), nullptr, 0);
    buffers[s]->Release();
  }
  effect->Release();
  if (!ok) *why = std::string("a call of the pass loop failed: ") + LastRefusal();
  return ok;
}

// Gives one output per mesh vertex, in mesh order. The pass number indexes both the parsed
// technique and passes_, so it must be a pass that Draw reached.
std::vector<VertexOut> EffectDrawHarness::VertexOutputs(int pass) const {
  const EffectPass& p = description_.techniques[technique_].passes[pass];
  std::vector<VertexOut> out;
  for (const MeshVertex& m : mesh_) {
    VertexOut v;
    if (p.hasVertexShader && !p.vertexShader.source.empty()) {
      float input[kVs11Inputs][4] = {};
      // Inputs use the register numbers D3D8 gives FVF fields: 0 position, 3 normal, 5 diffuse, 7
      // and up the coordinate sets. Registers not written stay zero.
      Set4(input[0], m.pos, 3, 0, 1);
      Set4(input[3], m.normal, 3, 0, 1);
      Rgba c = FromColour(m.colour);
      const float colour[4] = {c.r, c.g, c.b, c.a};
      std::memcpy(input[5], colour, sizeof colour);
      for (int k = 0; k < 4; ++k) Set4(input[7 + k], m.tex[k], 2, 0, 1);
      // Has to follow the coordinate loop, because the morph frame's coordinates replace tex[1] in
      // register 8.
      if (layout_ == MeshLayout::Morph) {
        Set4(input[1], m.pos2, 3, 0, 1);
        Set4(input[4], m.normal2, 3, 0, 1);
        Set4(input[8], m.tex2, 2, 0, 1);
      }
      Vs11Output o;
      RunVs11(p.vertexShader.program, input, passes_[pass].constants, &o);
      std::memcpy(v.position, o.position, sizeof v.position);
      v.diffuse = {o.color[0][0], o.color[0][1], o.color[0][2], o.color[0][3]};
      std::memcpy(v.tex, o.texCoord, sizeof v.tex);
    } else {
      Set4(v.position, m.pos, 3, 0, 1);
      v.diffuse = FromColour(m.colour);
      // A vertex has four coordinate sets, so sets 4 to 7 repeat set 0.
      for (int k = 0; k < 8; ++k) Set4(v.tex[k], m.tex[k < 4 ? k : 0], 2, 0, 1);
    }
    out.push_back(v);
  }
  return out;
}

bool EffectDrawHarness::InputsAt(int pass, int x, int y, PixelInputs* inputs) const {
  std::vector<VertexOut> v = VertexOutputs(pass);
  // Maps the pixel centre to clip space, with y flipped because rows count downwards: x = 16 gives
  // 0.03125 and y = 0 gives 0.96875.
  float px = (x + 0.5f) / kSize * 2 - 1, py = 1 - (y + 0.5f) / kSize * 2;
  for (size_t t = 0; t + 2 < v.size(); t += 3) {
    const float* a = v[t].position;
    const float* b = v[t + 1].position;
    const float* c = v[t + 2].position;
    float ax = a[0] / a[3], ay = a[1] / a[3], bx = b[0] / b[3], by = b[1] / b[3], cx = c[0] / c[3], cy = c[1] / c[3];
    // Twice the signed area. Dividing by it makes the weights positive inside for either winding.
    // For corners (-0.5, 0.5), (0.5, 0.5), (0.5, -0.5) the area is -1, and the point (0.25, 0.25)
    // gets wb 0.5, wc 0.25 and wa 0.25.
    float area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
    if (std::fabs(area) < 1e-9f) continue;
    float wb = ((px - ax) * (cy - ay) - (cx - ax) * (py - ay)) / area;
    float wc = ((bx - ax) * (py - ay) - (px - ax) * (by - ay)) / area;
    float wa = 1 - wb - wc;
    // Points on an edge count as inside. The first covering triangle in mesh order is taken, with
    // no depth or culling test, so meshes with overlapping triangles need care.
    if (wa < 0 || wb < 0 || wc < 0) continue;
    VertexOut& out = inputs->v;
    auto mix = [&](float p, float q, float r) { return wa * p + wb * q + wc * r; };
    for (int k = 0; k < 4; ++k) out.position[k] = mix(a[k], b[k], c[k]);
    out.diffuse = {mix(v[t].diffuse.r, v[t + 1].diffuse.r, v[t + 2].diffuse.r),
                   mix(v[t].diffuse.g, v[t + 1].diffuse.g, v[t + 2].diffuse.g),
                   mix(v[t].diffuse.b, v[t + 1].diffuse.b, v[t + 2].diffuse.b),
                   mix(v[t].diffuse.a, v[t + 1].diffuse.a, v[t + 2].diffuse.a)};
    for (int s = 0; s < 8; ++s) {
      for (int k = 0; k < 4; ++k) out.tex[s][k] = mix(v[t].tex[s][k], v[t + 1].tex[s][k], v[t + 2].tex[s][k]);
    }
    // Points into passes_, so the inputs are valid only until the next Draw clears that vector.
    inputs->pass = &passes_[pass];
    return true;
  }
  return false;
}

std::string EffectDrawHarness::Compare(const std::string& name, const std::vector<std::array<int, 2>>& pixels,
                                       const std::function<Rgba(int x, int y)>& expected, int tolerance) const {
  // Written before the comparison, so the picture exists for matching frames too.
  gfxtest::WritePng(frame_, name + ".png");
  std::ostringstream report;
  for (const auto& p : pixels) {
    D3DCOLOR actual = frame_.At(p[0], p[1]);
    Rgba e = Clamp(expected(p[0], p[1]));
    // Rounds to the nearest step, so 0.5 becomes 128. Alpha is left out of the comparison.
    const int want[3] = {int(std::lround(e.r * 255)), int(std::lround(e.g * 255)), int(std::lround(e.b * 255))};
    const int got[3] = {int((actual >> 16) & 0xFF), int((actual >> 8) & 0xFF), int(actual & 0xFF)};
    for (int k = 0; k < 3; ++k) {
      if (std::abs(want[k] - got[k]) > tolerance) {
        report << name << " pixel (" << p[0] << ", " << p[1] << ") " << "rgb"[k] << ": got " << got[k]
               << " expected " << want[k] << "\n";
      }
    }
  }
  return report.str();
}

std::vector<MeshVertex> Quad(float x0, float y0, float x1, float y1, float z,
                             const std::function<void(int corner, MeshVertex* v)>& make) {
  // With y1 above y0 the corners run clockwise from the top left. Both triangles share the
  // diagonal from corner 0 to corner 2.
  const float corners[4][2] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  MeshVertex v[4];
  for (int c = 0; c < 4; ++c) {
    v[c].pos[0] = corners[c][0];
    v[c].pos[1] = corners[c][1];
    v[c].pos[2] = z;
    // The morph position starts equal to the base one; make runs afterwards and can change either.
    // It runs once per corner, so the two triangles get identical shared vertices.
    std::memcpy(v[c].pos2, v[c].pos, sizeof v[c].pos);
    make(c, &v[c]);
  }
  return {v[0], v[1], v[2], v[0], v[2], v[3]};
}

std::vector<std::array<int, 2>> QuadSamplePixels() {
  // That quad covers pixels 8 to 23 both ways, and its diagonal is x = y. The first three lie in
  // the first triangle, the next four in the second, and (2, 2) is background.
  return {{18, 11}, {21, 9}, {22, 17}, {11, 19}, {9, 22}, {14, 21}, {12, 13}, {2, 2}};
}

}  // namespace effects_test
