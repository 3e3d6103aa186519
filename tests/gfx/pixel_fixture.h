// The fixture of the pixel tests: a 64×64 device on the OpenGL backend over the headless GL
// context, inside a scene, with helpers for 2D quads, textures and frames written as PNGs beside
// the test program.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/backend.h"
#include "platform/gfx/d3d8.h"
#include "tests/gfx/gl_test_context.h"

namespace gfxtest {

using namespace d3d8;

constexpr unsigned kSize = 64;

struct ScreenVertex {  // FVF 0x144
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

struct LitVertex {  // FVF 0x112
  float x, y, z, nx, ny, nz, u, v;
};

struct ColourVertex {  // FVF 0x42
  float x, y, z;
  D3DCOLOR colour;
};

struct NormalColourVertex {  // FVF 0x52
  float x, y, z, nx, ny, nz;
  D3DCOLOR colour;
};

class Pixels : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();
    UseOpenGLBackend();
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(kSize, kSize);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK)
        << LastRefusal();
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->BeginScene();
  }
  void TearDown() override {
    if (!dev) return;
    if (textures_.size()) dev->SetTexture(0, nullptr), dev->SetTexture(1, nullptr);
    for (IDirect3DTexture8* t : textures_) t->Release();
    EXPECT_EQ(dev->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
    EXPECT_EQ(LiveObjectCount(), 0);
  }
  // The back buffer, also written as <suite>.<test><suffix>.png.
  gfxtest::Frame Finish(const std::string& suffix = "") {
    dev->EndScene();
    gfxtest::Frame f = gfxtest::ReadBackBuffer(dev);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + suffix;
    std::replace(name.begin(), name.end(), '/', '_');
    gfxtest::WritePng(f, name + ".png");
    dev->BeginScene();
    return f;
  }
  void Quad(float x, float y, float w, float h, D3DCOLOR colour, float z = 0.01f) {
    ScreenVertex v[4] = {{x, y, z, 1, colour, 0, 0},
                         {x + w, y, z, 1, colour, 1, 0},
                         {x + w, y + h, z, 1, colour, 1, 1},
                         {x, y + h, z, 1, colour, 0, 1}};
    dev->SetVertexShader(0x144);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ScreenVertex)), D3D_OK) << LastRefusal();
  }
  // A texture of w × h texels given as 0xAARRGGBB, top row first.
  IDirect3DTexture8* Texture(unsigned w, unsigned h, const std::vector<uint32_t>& texels,
                             D3DFORMAT format = D3DFMT_A8R8G8B8) {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(dev->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT lr;
    t->LockRect(0, &lr, nullptr, 0);
    for (unsigned y = 0; y < h; ++y) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &texels[y * w], w * 4);
    t->UnlockRect(0);
    textures_.push_back(t);
    return t;
  }
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* dev = nullptr;
  std::vector<IDirect3DTexture8*> textures_;
};

}  // namespace gfxtest
