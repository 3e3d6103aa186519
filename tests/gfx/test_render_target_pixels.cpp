// Render-target textures and depth surfaces on a real GL context (llvmpipe): a picture drawn into
// a target and then drawn on the back buffer as a texture keeps Direct3D's row order and culling,
// depth and stencil tests inside the target use the target's own depth surface, clears of a target
// leave the back buffer's colour and depth alone (and it reads back as it is meanwhile), the
// viewport follows the target, targets larger or smaller than the back buffer draw whole, the
// target formats keep or drop alpha, a target released while bound stays until it is unbound, and
// targets made again after a Reset draw as before. Each test writes its back-buffer frames as PNGs
// beside the test program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gfx/pixel_fixture.h"

using namespace d3d8;
using gfxtest::ColourNear;
using gfxtest::ColourVertex;
using gfxtest::Frame;
using gfxtest::kSize;

namespace {

constexpr DWORD kColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// The rectangle [x0, x1] × [y0, y1] in clip space (identity transforms, y up) at depth z, clockwise
// on screen.
void ClipRectangle(IDirect3DDevice8* dev, float x0, float y0, float x1, float y1, float z, D3DCOLOR colour) {
  ColourVertex v[4] = {{x0, y1, z, colour}, {x1, y1, z, colour}, {x1, y0, z, colour}, {x0, y0, z, colour}};
  dev->SetVertexShader(kColourFvf);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ColourVertex)), D3D_OK) << LastRefusal();
}

struct Target {
  IDirect3DTexture8* texture = nullptr;
  IDirect3DSurface8* colour = nullptr;
  IDirect3DSurface8* depth = nullptr;  // null: drawn without a depth surface
};

class RenderTargetPixels : public gfxtest::Pixels {
 protected:
  void TearDown() override {
    if (dev) {
      UseBackBuffer();
      dev->SetTexture(0, nullptr);
    }
    for (Target& t : targets_) Release(&t);
    Pixels::TearDown();
  }
  static void Release(Target* t) {
    if (t->depth) t->depth->Release();
    if (t->colour) t->colour->Release();
    if (t->texture) t->texture->Release();
    *t = Target{};
  }
  // A square render-target texture of side texels with a depth surface of depthFormat
  // (D3DFMT_UNKNOWN: none), kept until the test ends.
  Target& MakeTarget(UINT side, D3DFORMAT depthFormat = D3DFMT_D24S8, D3DFORMAT format = D3DFMT_X8R8G8B8) {
    targets_.emplace_back();
    Target& t = targets_.back();
    EXPECT_EQ(dev->CreateTexture(side, side, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &t.texture), D3D_OK)
        << LastRefusal();
    if (t.texture) {
      EXPECT_EQ(t.texture->GetSurfaceLevel(0, &t.colour), D3D_OK);
    }
    if (depthFormat != D3DFMT_UNKNOWN) {
      EXPECT_EQ(dev->CreateDepthStencilSurface(side, side, depthFormat, D3DMULTISAMPLE_NONE, &t.depth), D3D_OK)
          << LastRefusal();
    }
    return t;
  }
  void Use(const Target& t) { ASSERT_EQ(dev->SetRenderTarget(t.colour, t.depth), D3D_OK) << LastRefusal(); }
  void SetUp() override {
    Pixels::SetUp();
    if (!dev) return;
    // The device's own depth surface lives as long as the device; no reference is kept, so that
    // Reset and the final Release see none.
    ASSERT_EQ(dev->GetDepthStencilSurface(&ownDepth_), D3D_OK);
    ownDepth_->Release();
  }
  // The back buffer with the device's own depth surface.
  void UseBackBuffer() {
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(dev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(dev->SetRenderTarget(back, ownDepth_), D3D_OK) << LastRefusal();
    back->Release();
  }
  // The target's picture over the whole back buffer, point-sampled (each texel a block of pixels).
  void ShowOnBackBuffer(const Target& t, DWORD filter = D3DTEXF_POINT) {
    UseBackBuffer();
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetTexture(0, t.texture);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    dev->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    dev->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    Quad(0, 0, float(kSize), float(kSize), 0xFFFFFFFF);
    dev->SetTexture(0, nullptr);
  }
  std::vector<Target> targets_;
  IDirect3DSurface8* ownDepth_ = nullptr;
};

// Every pixel of a kSize frame against the colour of the first region holding it, else background.
struct Region {
  unsigned x0, y0, x1, y1;
  uint32_t colour;
};
void ExpectRegions(const Frame& f, const std::vector<Region>& regions, uint32_t background, int tolerance = 2) {
  for (unsigned y = 0; y < kSize; ++y)
    for (unsigned x = 0; x < kSize; ++x) {
      uint32_t expected = background;
      for (const Region& r : regions)
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) {
          expected = r.colour;
          break;
        }
      ASSERT_TRUE(ColourNear(f.At(x, y) & 0xFFFFFF, expected, tolerance)) << x << "," << y;
    }
}

}  // namespace

TEST_F(RenderTargetPixels, APictureDrawnIntoATargetShowsTheRightWayUp) {
  Target& t = MakeTarget(32);
  Use(t);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
  // A pre-transformed marker in the target's top-left corner, a transformed one (clip y up) in its
  // top-right quadrant, and two triangles of which culling keeps only the clockwise one.
  Quad(0, 0, 4, 4, 0xFFFF0000);
  ClipRectangle(dev, 0.5f, 0.5f, 1.0f, 1.0f, 0.5f, 0xFFFFFF00);
  gfxtest::ScreenVertex clockwise[3] = {{0, 24, 0.5f, 1, 0xFF00FF00, 0, 0},
                                        {8, 24, 0.5f, 1, 0xFF00FF00, 0, 0},
                                        {0, 32, 0.5f, 1, 0xFF00FF00, 0, 0}};
  gfxtest::ScreenVertex counter[3] = {{24, 24, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                      {24, 32, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                      {32, 24, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
  dev->SetVertexShader(0x144);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof clockwise[0]);
  dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof counter[0]);
  // The picture lives on the GPU: a dirty rectangle does not bring back the texture's CPU copy.
  t.texture->AddDirtyRect(nullptr);
  ShowOnBackBuffer(t);
  Frame f = Finish();
  // Each target texel is 2×2 pixels of the frame.
  EXPECT_EQ(f.At(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(f.At(7, 7) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(f.At(8, 8) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(f.At(56, 4) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(f.At(56, 40) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(f.At(2, 50) & 0xFFFFFF, 0x00FF00u);   // the clockwise triangle, bottom left
  EXPECT_EQ(f.At(61, 50) & 0xFFFFFF, 0x0000FFu);  // the culled one, bottom right
}

TEST_F(RenderTargetPixels, DepthTestsInsideATargetUseItsOwnDepthSurface) {
  const D3DFORMAT formats[] = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16, D3DFMT_D32};
  // The back buffer's depth holds a near quad everywhere: a target drawing against it would hide all.
  dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  Quad(0, 0, float(kSize), float(kSize), 0xFFFFFFFF, 0.05f);
  dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  for (D3DFORMAT format : formats) {
    SCOPED_TRACE(format);
    Target& t = MakeTarget(32, format);
    Use(t);
    dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    Quad(0, 0, 16, 32, 0xFFFF0000, 0.25f);   // near, left half
    Quad(0, 0, 32, 32, 0xFF00FF00, 0.75f);   // far, everywhere: hidden on the left
    ClipRectangle(dev, -1, -1, 1, 0, 0.5f, 0xFF0000FF);  // the bottom half, between the two
    ShowOnBackBuffer(t);
    ExpectRegions(Finish("_" + std::to_string(format)), {{0, 32, 32, 64, 0xFF0000}, {32, 32, 64, 64, 0x0000FF},
                                                   {0, 0, 32, 32, 0xFF0000}},
                  0x00FF00);
  }
}

TEST_F(RenderTargetPixels, AClearOfATargetLeavesTheBackBufferAlone) {
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0);
  Quad(0, 0, 32, 64, 0xFFFFFFFF, 0.3f);  // left half, with its depth 0.3
  Target& t = MakeTarget(kSize);
  Use(t);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFFFF0000, 1.0f, 0);
  // The back buffer reads back as it is while the target is current.
  Frame during = gfxtest::ReadBackBuffer(dev);
  ASSERT_EQ(during.width, kSize);
  EXPECT_EQ(during.At(10, 10) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(during.At(50, 10) & 0xFFFFFF, 0x404040u);
  UseBackBuffer();
  // Nothing of the target's clear shows, and the left half's depth still hides a farther quad.
  dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  Quad(0, 0, 64, 64, 0xFF0000FF, 0.5f);
  ExpectRegions(Finish(), {{0, 0, 32, 64, 0xFFFFFF}}, 0x0000FF, 0);
}

TEST_F(RenderTargetPixels, AStencilTestInsideATargetUsesItsDepthStencilSurface) {
  Target& t = MakeTarget(32, D3DFMT_D24S8);
  Use(t);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
  dev->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  // The left half marks the stencil with 1 without colour; then green only where it is 1.
  dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  dev->SetRenderState(D3DRS_STENCILREF, 1);
  dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  Quad(0, 0, 16, 32, 0xFFFFFFFF);
  dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  Quad(0, 0, 32, 32, 0xFF00FF00);
  dev->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  ShowOnBackBuffer(t);
  ExpectRegions(Finish(), {{0, 0, 32, 64, 0x00FF00}}, 0x000000, 0);
}

TEST_F(RenderTargetPixels, TheViewportFollowsTheTarget) {
  Target& t = MakeTarget(32);
  Use(t);
  D3DVIEWPORT8 v{};
  dev->GetViewport(&v);
  EXPECT_EQ(v.Width, 32u);
  EXPECT_EQ(v.Height, 32u);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
  // The top-right quadrant as viewport: a clear and a whole-clip-space draw fill only it.
  const D3DVIEWPORT8 quadrant = {16, 0, 16, 16, 0.0f, 1.0f};
  ASSERT_EQ(dev->SetViewport(&quadrant), D3D_OK);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  ClipRectangle(dev, -1, -1, 0, 1, 0.5f, 0xFFFF0000);  // the quadrant's left half
  // A viewport beyond the target is refused.
  const D3DVIEWPORT8 beyond = {0, 0, 33, 32, 0.0f, 1.0f};
  EXPECT_EQ(dev->SetViewport(&beyond), D3DERR_INVALIDCALL);
  ShowOnBackBuffer(t);
  dev->GetViewport(&v);
  EXPECT_EQ(v.Width, kSize);
  ExpectRegions(Finish(), {{32, 0, 48, 32, 0xFF0000}, {48, 0, 64, 32, 0x00FF00}}, 0x0000FF, 0);
}

TEST_F(RenderTargetPixels, TargetsOfOtherSizesThanTheBackBufferDrawWhole) {
  // A checker texture of a third size on the stage while drawing into the targets.
  IDirect3DTexture8* checker = Texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  for (UINT side : {128u, 16u}) {
    SCOPED_TRACE(side);
    Target& t = MakeTarget(side);
    Use(t);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_ZENABLE, TRUE);
    dev->SetTexture(0, checker);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    Quad(0, 0, float(side), float(side), 0xFFFFFFFF);
    ShowOnBackBuffer(t);
    ExpectRegions(Finish("_" + std::to_string(side)),
                  {{0, 0, 32, 32, 0xFF0000}, {32, 0, 64, 32, 0x00FF00}, {0, 32, 32, 64, 0x0000FF}}, 0xFFFFFF, 0);
  }
}

TEST_F(RenderTargetPixels, TargetFormatsKeepOrDropAlpha) {
  const struct {
    D3DFORMAT format;
    uint32_t expected;  // a half-transparent white over black through the target's alpha
  } cases[] = {{D3DFMT_A8R8G8B8, 0x808080}, {D3DFMT_X8R8G8B8, 0xFFFFFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    Target& t = MakeTarget(16, D3DFMT_UNKNOWN, c.format);
    Use(t);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80FFFFFF, 1.0f, 0);
    UseBackBuffer();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    ShowOnBackBuffer(t, D3DTEXF_LINEAR);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    EXPECT_TRUE(ColourNear(Finish("_" + std::to_string(c.format)).At(32, 32) & 0xFFFFFF, c.expected, 2));
  }
}

TEST_F(RenderTargetPixels, ATargetWithoutDepthSurfaceDrawsWithoutDepth) {
  Target& t = MakeTarget(32, D3DFMT_UNKNOWN);
  Use(t);
  IDirect3DSurface8* depth = nullptr;
  EXPECT_EQ(dev->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
  EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  // The later, farther quad is drawn over the nearer one: there is no depth to test against.
  dev->SetRenderState(D3DRS_ZENABLE, TRUE);
  Quad(0, 0, 32, 32, 0xFFFF0000, 0.2f);
  Quad(0, 0, 16, 32, 0xFF00FF00, 0.8f);
  ShowOnBackBuffer(t);
  ExpectRegions(Finish(), {{0, 0, 32, 64, 0x00FF00}}, 0xFF0000, 0);
}

TEST_F(RenderTargetPixels, ATargetReleasedWhileBoundStaysUntilItIsUnbound) {
  const int before = LiveObjectCount();
  Target& t = MakeTarget(32);
  Use(t);
  Release(&t);  // the program's references go; the device still draws into the target
  dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 1.0f, 0);
  Quad(0, 0, 8, 8, 0xFFFF0000);
  IDirect3DSurface8* bound = nullptr;
  ASSERT_EQ(dev->GetRenderTarget(&bound), D3D_OK);
  D3DSURFACE_DESC desc{};
  bound->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 32u);
  bound->Release();
  EXPECT_EQ(LiveObjectCount() - before, 3);  // texture, its level and the depth surface
  UseBackBuffer();
  EXPECT_EQ(LiveObjectCount(), before);
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  ExpectRegions(Finish(), {}, 0x0000FF, 0);
}

TEST_F(RenderTargetPixels, TargetsMadeAgainAfterAResetDrawAsBefore) {
  auto drawAndShow = [&](const char* when) {
    Target& t = MakeTarget(32);
    Use(t);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 1.0f, 0);
    Quad(0, 0, 16, 16, 0xFFFF0000);
    ShowOnBackBuffer(t);
    ExpectRegions(Finish(when), {{0, 0, 32, 32, 0xFF0000}}, 0x00FF00, 0);
  };
  drawAndShow("_before");
  dev->EndScene();
  // Reset is refused while a DEFAULT-pool target lives, also one no longer bound.
  D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(kSize, kSize);
  LoseDevice(dev, 0);
  EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);
  for (Target& t : targets_) Release(&t);
  targets_.clear();
  ASSERT_EQ(dev->Reset(&pp), D3D_OK) << LastRefusal();
  dev->BeginScene();
  drawAndShow("_after");
}
