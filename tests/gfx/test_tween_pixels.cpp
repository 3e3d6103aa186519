// Pixels of tweened draws on a real GL context (llvmpipe): with VERTEXBLEND set to TWEENING a
// declaration's two positions and two normals are blended by TWEENFACTOR ahead of lighting. Each
// tweened frame must equal the frame of the same blend made here and drawn as plain vertices,
// from two vertex buffers (an indexed draw with a base vertex) and from one stream in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/gfx/pixel_fixture.h"

using namespace d3d8;
using gfxtest::Frame;
using gfxtest::kSize;

namespace {

struct PositionNormal {
  float x, y, z, nx, ny, nz;
};

// The rectangle [x0, x1] × [y0, y1] at depth 0.5 in clip space, clockwise on screen, with one
// normal at every corner.
std::vector<PositionNormal> Rectangle(float x0, float y0, float x1, float y1, float nx, float ny, float nz) {
  return {{x0, y1, 0.5f, nx, ny, nz}, {x1, y1, 0.5f, nx, ny, nz}, {x1, y0, 0.5f, nx, ny, nz},
          {x0, y0, 0.5f, nx, ny, nz}};
}

// Frame 1: a small square in the top left facing the light; frame 2: a wide one lower right,
// its normal across the light's direction.
const std::vector<PositionNormal> kFirst = Rectangle(-0.9f, 0.2f, -0.4f, 0.9f, 0, 0, -1);
const std::vector<PositionNormal> kSecond = Rectangle(-0.2f, -0.9f, 0.9f, -0.1f, 1, 0, 0);

std::vector<PositionNormal> Blend(float t) {
  std::vector<PositionNormal> v(4);
  for (int i = 0; i < 4; ++i) {
    const float* a = &kFirst[i].x;
    const float* b = &kSecond[i].x;
    float* out = &v[i].x;
    for (int k = 0; k < 6; ++k) out[k] = a[k] * (1 - t) + b[k] * t;
  }
  return v;
}

DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

class TweenPixels : public gfxtest::Pixels {
 protected:
  void SetUp() override {
    Pixels::SetUp();
    if (!dev) return;
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    D3DMATERIAL8 m = {};
    m.Diffuse = {1, 0.8f, 0.4f, 1};
    m.Ambient = {0.3f, 0.5f, 0.9f, 1};  // so that a shape lit edge-on still shows
    dev->SetMaterial(&m);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFF606060);
    dev->LightEnable(0, TRUE);  // the default light: white, along +z
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
  void TearDown() override {
    if (dev) {
      dev->SetStreamSource(0, nullptr, 0);
      dev->SetStreamSource(1, nullptr, 0);
      dev->SetIndices(nullptr, 0);
      dev->SetVertexShader(D3DFVF_XYZ);
      for (DWORD h : declarations_) dev->DeleteVertexShader(h);
    }
    for (IUnknownObject* o : buffers_) o->Release();
    Pixels::TearDown();
  }
  DWORD Declaration(const std::vector<DWORD>& tokens) {
    DWORD handle = 0;
    EXPECT_EQ(dev->CreateVertexShader(tokens.data(), nullptr, &handle, 0), D3D_OK) << LastRefusal();
    declarations_.push_back(handle);
    return handle;
  }
  template <typename T>
  IDirect3DVertexBuffer8* Buffer(const std::vector<T>& v) {
    IDirect3DVertexBuffer8* b = nullptr;
    EXPECT_EQ(dev->CreateVertexBuffer(UINT(v.size() * sizeof(T)), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &b), D3D_OK);
    buffers_.push_back(b);
    BYTE* p = nullptr;
    EXPECT_EQ(b->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, v.data(), v.size() * sizeof(T));
    b->Unlock();
    return b;
  }
  void Clear() { dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0); }
  // The blend drawn as plain lit vertices, with tweening off.
  Frame Reference(float t) {
    Clear();
    dev->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
    const std::vector<PositionNormal> v = Blend(t);
    EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v.data(), sizeof(PositionNormal)), D3D_OK);
    return Finish();
  }
  void ExpectSameFrames(const Frame& tweened, const Frame& reference, float t) {
    int lit = 0;
    for (unsigned y = 0; y < kSize; ++y)
      for (unsigned x = 0; x < kSize; ++x) {
        lit += (reference.At(x, y) & 0xFFFFFF) != 0;
        ASSERT_TRUE(gfxtest::ColourNear(tweened.At(x, y), reference.At(x, y), 2)) << "at " << x << "," << y << ", t " << t;
      }
    EXPECT_GT(lit, 40) << "nothing drawn at t " << t;
  }
  std::vector<IUnknownObject*> buffers_;
  std::vector<DWORD> declarations_;
};

const float kFactors[] = {0.0f, 0.3f, 0.75f, 1.0f};

TEST_F(TweenPixels, TwoStreamsIndexedWithABaseVertexDrawTheBlend) {
  const DWORD declaration = Declaration({D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                                         D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3), D3DVSD_STREAM(1),
                                         D3DVSD_REG(D3DVSDE_POSITION2, D3DVSDT_FLOAT3),
                                         D3DVSD_REG(D3DVSDE_NORMAL2, D3DVSDT_FLOAT3), D3DVSD_END()});
  // Four vertices of another shape ahead of the rectangle: the base vertex skips them.
  std::vector<PositionNormal> first = Rectangle(0.5f, 0.5f, 1, 1, 0, 0, -1), second = first;
  first.insert(first.end(), kFirst.begin(), kFirst.end());
  second.insert(second.end(), kSecond.begin(), kSecond.end());
  IDirect3DVertexBuffer8* one = Buffer(first);
  IDirect3DVertexBuffer8* two = Buffer(second);
  IDirect3DIndexBuffer8* indices = nullptr;
  ASSERT_EQ(dev->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
  buffers_.push_back(indices);
  BYTE* p = nullptr;
  ASSERT_EQ(indices->Lock(0, 0, &p, 0), D3D_OK);
  const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
  std::memcpy(p, quad, sizeof quad);
  indices->Unlock();

  for (float t : kFactors) {
    Clear();
    dev->SetVertexShader(declaration);
    dev->SetStreamSource(0, one, sizeof(PositionNormal));
    dev->SetStreamSource(1, two, sizeof(PositionNormal));
    dev->SetIndices(indices, 4);
    dev->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
    dev->SetRenderState(D3DRS_TWEENFACTOR, Bits(t));
    ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK) << LastRefusal();
    const Frame tweened = Finish();
    ExpectSameFrames(tweened, Reference(t), t);
  }
}

TEST_F(TweenPixels, OneStreamInMemoryDrawsTheBlendAndTweeningOffDrawsTheFirstFrame) {
  const DWORD declaration = Declaration({D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                                         D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
                                         D3DVSD_REG(D3DVSDE_POSITION2, D3DVSDT_FLOAT3),
                                         D3DVSD_REG(D3DVSDE_NORMAL2, D3DVSDT_FLOAT3), D3DVSD_END()});
  std::vector<float> both;
  for (int i = 0; i < 4; ++i) {
    both.insert(both.end(), &kFirst[i].x, &kFirst[i].x + 6);
    both.insert(both.end(), &kSecond[i].x, &kSecond[i].x + 6);
  }
  for (float t : kFactors) {
    Clear();
    dev->SetVertexShader(declaration);
    dev->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
    dev->SetRenderState(D3DRS_TWEENFACTOR, Bits(t));
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, both.data(), 48), D3D_OK) << LastRefusal();
    const Frame tweened = Finish();
    ExpectSameFrames(tweened, Reference(t), t);
  }
  // Without tweening the first position and normal are drawn, whatever the factor says.
  Clear();
  dev->SetVertexShader(declaration);
  dev->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, both.data(), 48), D3D_OK);
  const Frame plain = Finish();
  ExpectSameFrames(plain, Reference(0), 0);
}

}  // namespace
