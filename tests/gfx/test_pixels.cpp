// Pixels drawn through the device on a real GL context (llvmpipe), against values worked out by
// hand from Direct3D's rules. Each test writes its frame as a PNG beside the test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/gfx/pixel_fixture.h"

using namespace d3d8;
using gfxtest::ColourNear;
using gfxtest::kSize;
using gfxtest::Pixels;
using gfxtest::ScreenVertex;
using gfxtest::LitVertex;
using gfxtest::ColourVertex;
using gfxtest::NormalColourVertex;

namespace {

// The cast to uint8_t drops the channels above the one asked for. In 0xAARRGGBB, shift 0 is blue,
// 8 green, 16 red and 24 alpha: Channel(0xFF406080, 8) is 0x60.
uint8_t Channel(uint32_t c, int shift) { return uint8_t(c >> shift); }

}  // namespace

TEST_F(Pixels, ClearFillsTheBackBuffer) {
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
  gfxtest::Frame f = Finish();
  ASSERT_EQ(f.width, kSize);
  for (uint32_t p : f.pixels) ASSERT_EQ(p & 0xFFFFFF, 0x336699u);
}

TEST_F(Pixels, ScreenQuadCoversExactlyItsPixels) {
  // The quad starts at (10,20) and is 20 wide and 15 high, so its right and bottom edges at 30 and
  // 35 belong to the neighbouring pixels. The test does not clear the frame itself and counts on
  // the fixture for black around the quad.
  Quad(10, 20, 20, 15, 0xFFFFFFFF);
  gfxtest::Frame f = Finish();
  int covered = 0;
  for (unsigned y = 0; y < kSize; ++y)
    for (unsigned x = 0; x < kSize; ++x) {
      bool inside = x >= 10 && x < 30 && y >= 20 && y < 35;
      EXPECT_EQ(f.At(x, y) & 0xFFFFFF, inside ? 0xFFFFFFu : 0u) << x << "," << y;
      covered += inside;
    }
  EXPECT_EQ(covered, 300);
}

// A 4×4 texture over 32×32 pixels gives every texel a block of 8×8. Diffuse white leaves the
// texels unchanged under the default MODULATE, and no filter is set, so the test leans on point
// sampling being the default: with blending between texels the pixels near block edges would
// differ.
TEST_F(Pixels, PointSampledCheckerMapsTexelByTexel) {
  std::vector<uint32_t> texels(16);
  // Each texel gets its own colour, so a swapped or flipped coordinate shows. Texel 5 is red 80,
  // green 175, blue 35, which is 0xFF50AF23; at the last, 15, the channels are 240, 15 and 105, so
  // none spills into its neighbour.
  for (unsigned i = 0; i < 16; ++i) texels[i] = 0xFF000000u | ((i * 16) << 16) | ((255 - i * 16) << 8) | (i * 7);
  dev->SetTexture(0, Texture(4, 4, texels));
  Quad(8, 8, 32, 32, 0xFFFFFFFF);
  gfxtest::Frame f = Finish();
  for (unsigned ty = 0; ty < 4; ++ty)
    for (unsigned tx = 0; tx < 4; ++tx)
      for (unsigned dy = 0; dy < 8; ++dy)
        for (unsigned dx = 0; dx < 8; ++dx)
          ASSERT_EQ(f.At(8 + tx * 8 + dx, 8 + ty * 8 + dy) & 0xFFFFFF, texels[ty * 4 + tx] & 0xFFFFFF)
              << "texel " << tx << "," << ty;
}

TEST_F(Pixels, CullingFollowsTheWindingSeenOnScreen) {
  // On screen (y down) (10,10) → (30,10) → (10,30) turns clockwise.
  ScreenVertex clockwise[3] = {{10, 10, 0.5f, 1, 0xFFFF0000, 0, 0}, {30, 10, 0.5f, 1, 0xFFFF0000, 0, 0},
                               {10, 30, 0.5f, 1, 0xFFFF0000, 0, 0}};
  ScreenVertex counter[3] = {{40, 10, 0.5f, 1, 0xFF00FF00, 0, 0}, {40, 30, 0.5f, 1, 0xFF00FF00, 0, 0},
                             {60, 10, 0.5f, 1, 0xFF00FF00, 0, 0}};
  // Transformed vertices through identity matrices: NDC y up, so (-1,-0.2) → (-0.6,-0.2) → (-1,-0.6)
  // is clockwise in the picture (a mirrored version of the first, lower left).
  ColourVertex transformed[3] = {{-0.9f, -0.2f, 0.5f, 0xFF0000FF}, {-0.5f, -0.2f, 0.5f, 0xFF0000FF},
                                 {-0.9f, -0.6f, 0.5f, 0xFF0000FF}};
  // D3DCULL_CCW removes the triangles that look counterclockwise on screen, so the clockwise ones
  // show, and D3DCULL_CW does the reverse. The transformed triangle is checked against
  // clockwiseShows too: the flip from y up to y down must not change which faces are culled.
  const struct {
    DWORD cull;
    bool clockwiseShows, counterShows;
  } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
  for (const auto& c : cases) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_CULLMODE, c.cull);
    dev->SetVertexShader(0x144);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(ScreenVertex));
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(ScreenVertex));
    dev->SetVertexShader(0x42);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, transformed, sizeof(ColourVertex));
    gfxtest::Frame f = Finish();
    EXPECT_EQ(f.At(14, 14) & 0xFFFFFF, c.clockwiseShows ? 0xFF0000u : 0u) << "cull " << c.cull;
    EXPECT_EQ(f.At(44, 14) & 0xFFFFFF, c.counterShows ? 0x00FF00u : 0u) << "cull " << c.cull;
    // The transformed triangle lies at x 3..16, y 38..51 of the 64-pixel frame.
    EXPECT_EQ(f.At(6, 40) & 0xFFFFFF, c.clockwiseShows ? 0x0000FFu : 0u) << "cull " << c.cull;
  }
}

// The quads cover 10..39 and 20..49 in both directions at one depth. (25,25) is in both: LESSEQUAL
// lets the later green win there, while LESS refuses an equal depth and keeps the red. (12,12) is
// red only and (45,45) green only, which shows that both quads were drawn.
TEST_F(Pixels, ScreenQuadsAtTheSameDepthOverlapUnderLessEqual) {
  const struct {
    DWORD zfunc;
    uint32_t expected;
  } cases[] = {{D3DCMP_LESSEQUAL, 0x00FF00}, {D3DCMP_LESS, 0xFF0000}};
  for (const auto& c : cases) {
    // The depth clear matters for the second case: the depths left by the first would equal those
    // of the new quads, and under LESS neither would be drawn where the old ones lay.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_ZFUNC, c.zfunc);
    Quad(10, 10, 30, 30, 0xFFFF0000);
    Quad(20, 20, 30, 30, 0xFF00FF00);
    gfxtest::Frame f = Finish();
    EXPECT_EQ(f.At(25, 25) & 0xFFFFFF, c.expected) << "zfunc " << c.zfunc;
    EXPECT_EQ(f.At(12, 12) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(f.At(45, 45) & 0xFFFFFF, 0x00FF00u);
  }
}

TEST_F(Pixels, BlendPairs) {
  const uint32_t dst = 0xFF406080, src = 0x80C02010;  // source alpha 0x80
  auto factor = [&](DWORD f, int shift, bool alphaOnly) -> float {
    float sa = float(src >> 24) / 255.0f;
    float s = float(Channel(src, shift)) / 255.0f, d = float(Channel(dst, shift)) / 255.0f;
    switch (f) {
      case D3DBLEND_ZERO: return 0;
      case D3DBLEND_ONE: return 1;
      case D3DBLEND_SRCCOLOR: return s;
      case D3DBLEND_SRCALPHA: return sa;
      case D3DBLEND_INVSRCALPHA: return 1 - sa;
      case D3DBLEND_DESTCOLOR: return d;
    }
    return -1;
  };
  const DWORD pairs[][2] = {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                            {D3DBLEND_ONE, D3DBLEND_ZERO},           {D3DBLEND_ONE, D3DBLEND_ONE},
                            {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},     {D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR},
                            {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA}, {D3DBLEND_ZERO, D3DBLEND_ONE}};
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // The loop clears colour only; with the depth test off, nothing stored by an earlier pair can
  // hold back a later quad.
  dev->SetRenderState(D3DRS_ZENABLE, FALSE);
  // With no texture the default stage would take alpha from the white TEXTURE (1).
  dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  for (const auto& p : pairs) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, dst, 1.0f, 0);
    dev->SetRenderState(D3DRS_SRCBLEND, p[0]);
    dev->SetRenderState(D3DRS_DESTBLEND, p[1]);
    Quad(0, 0, 64, 64, src);
    gfxtest::Frame f = Finish();
    uint32_t expected = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      float s = float(Channel(src, shift)) / 255.0f, d = float(Channel(dst, shift)) / 255.0f;
      // For SRCALPHA/INVSRCALPHA the red channel is 192 × 128/255 + 64 × 127/255 ≈ 128.25, so 128.
      // For ONE/ONE it is 192 + 64 = 256, which the min holds at 255; without it a value could run
      // into the next channel.
      float v = std::min(1.0f, s * factor(p[0], shift, false) + d * factor(p[1], shift, false));
      expected |= uint32_t(std::lround(v * 255.0f)) << shift;
    }
    EXPECT_TRUE(ColourNear(f.At(32, 32), expected, 2)) << "blend " << p[0] << "/" << p[1];
  }
}

TEST_F(Pixels, StageOperations) {
  const uint32_t tex = 0xFF806040, diffuse = 0xFF40A0C0;
  auto unit = [](uint32_t c, int shift) { return float(Channel(c, shift)) / 255.0f; };
  // Works out the stage result by hand for op, one channel at a time, with the texture as first
  // and the diffuse colour as second argument. The order matters for SUBTRACT: red is 128 - 64 =
  // 64, green and blue go below zero and clamp to 0, so 0x400000 is expected.
  auto expect = [&](DWORD op, bool withTexture) {
    uint32_t out = 0;
    float dot = 0;
    // DOTPRODUCT3 takes the channels as signed values around 0.5 and puts one sum in all of them,
    // so it is formed before the channel loop. Here it is about -0.079; times 4 that is still
    // negative and clamps to black.
    for (int shift = 0; shift < 24; shift += 8)
      dot += (unit(tex, shift) - 0.5f) * (unit(diffuse, shift) - 0.5f);
    for (int shift = 0; shift < 24; shift += 8) {
      // An unbound texture reads as white, so MODULATE without one gives the diffuse colour alone.
      float t = withTexture ? unit(tex, shift) : 1.0f, d = unit(diffuse, shift), v = 0;
      switch (op) {
        case D3DTOP_MODULATE: v = t * d; break;
        case D3DTOP_ADD: v = t + d; break;
        case D3DTOP_ADDSIGNED: v = t + d - 0.5f; break;
        case D3DTOP_MODULATE2X: v = 2 * t * d; break;
        case D3DTOP_DOTPRODUCT3: v = 4 * dot; break;
        case D3DTOP_DISABLE: v = d; break;
        case D3DTOP_SELECTARG1: v = t; break;
        case D3DTOP_SUBTRACT: v = t - d; break;
      }
      out |= uint32_t(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f)) << shift;
    }
    return out;
  };
  IDirect3DTexture8* t = Texture(2, 2, {tex, tex, tex, tex});
  const struct {
    DWORD op;
    bool bound;
  } cases[] = {{D3DTOP_MODULATE, true},   {D3DTOP_ADD, true},         {D3DTOP_ADDSIGNED, true},
               {D3DTOP_MODULATE2X, true}, {D3DTOP_DOTPRODUCT3, true}, {D3DTOP_DISABLE, true},
               {D3DTOP_SELECTARG1, true}, {D3DTOP_SUBTRACT, true},    {D3DTOP_MODULATE, false}};
  dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  for (const auto& c : cases) {
    dev->SetTexture(0, c.bound ? t : nullptr);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    Quad(0, 0, 64, 64, diffuse);
    gfxtest::Frame f = Finish();
    EXPECT_TRUE(ColourNear(f.At(32, 32), expect(c.op, c.bound), 2))
        << "operation " << c.op << (c.bound ? "" : " without a texture");
  }
}

TEST_F(Pixels, DisabledStageEndsTheCascadeAndCoordinateIndexPicksTheSet) {
  // Left texel red, right texel green; set 0 reads the left, set 1 the right.
  IDirect3DTexture8* t = Texture(2, 1, {0xFFFF0000, 0xFF00FF00});
  IDirect3DTexture8* blue = Texture(1, 1, {0xFF0000FF});
  // All four vertices carry the same two coordinate pairs, so the whole quad samples one point per
  // set: 0.25 and 0.75 are the centres of the two texels across.
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u0, v0, u1, v1;
  } v[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0.25f, 0.5f, 0.75f, 0.5f},
            {64, 0, 0.5f, 1, 0xFFFFFFFF, 0.25f, 0.5f, 0.75f, 0.5f},
            {64, 64, 0.5f, 1, 0xFFFFFFFF, 0.25f, 0.5f, 0.75f, 0.5f},
            {0, 64, 0.5f, 1, 0xFFFFFFFF, 0.25f, 0.5f, 0.75f, 0.5f}};
  dev->SetTexture(0, t);
  dev->SetTexture(1, blue);
  dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // CURRENT in stage 1 is the result of stage 0, so ADD sums the two textures: red and blue make
  // 0xFF00FF, green and blue 0x00FFFF. With the stage disabled the green comes out alone although
  // the blue texture is still bound.
  dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  const struct {
    DWORD stage0Coords, stage1Op;
    uint32_t expected;
  } cases[] = {{0, D3DTOP_ADD, 0xFF00FF}, {1, D3DTOP_ADD, 0x00FFFF}, {1, D3DTOP_DISABLE, 0x00FF00}};
  for (const auto& c : cases) {
    dev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, c.stage0Coords);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, c.stage1Op);
    dev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex)), D3D_OK) << LastRefusal();
    gfxtest::Frame f = Finish();
    EXPECT_EQ(f.At(32, 32) & 0xFFFFFF, c.expected) << "coordinates " << c.stage0Coords << " stage 1 " << c.stage1Op;
  }
}

TEST_F(Pixels, UnusedByteOfX8TexturesReadsAsOpaque) {
  // The top byte is 0. If it were taken as alpha, the blend below would weigh the texture by 0 and
  // leave the background; opaque gives the full 0xFF8000.
  dev->SetTexture(0, Texture(1, 1, {0x00FF8000}, D3DFMT_X8R8G8B8));
  dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  Quad(0, 0, 64, 64, 0xFFFFFFFF);
  EXPECT_EQ(Finish().At(5, 5) & 0xFFFFFF, 0xFF8000u);
}

namespace {

// A quad filling the frame at depth z through identity transforms, facing the viewer (-z).
void LitQuad(IDirect3DDevice8* dev, float half, float z) {
  // A half of 1 spans the whole frame, 0.5 the pixels from 16 to 48. The corners run clockwise on
  // screen, so D3DCULL_CCW keeps the quad.
  LitVertex v[4] = {{-half, half, z, 0, 0, -1, 0, 0},
                    {half, half, z, 0, 0, -1, 1, 0},
                    {half, -half, z, 0, 0, -1, 1, 1},
                    {-half, -half, z, 0, 0, -1, 0, 1}};
  dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  // ASSERT_EQ needs a function returning void and leaves only this helper on failure; the calling
  // test goes on.
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(LitVertex)), D3D_OK) << LastRefusal();
}

D3DMATERIAL8 Material(float diffuse, float ambient) {
  D3DMATERIAL8 m = {};
  m.Diffuse = {diffuse, diffuse, diffuse, 1};
  m.Ambient = {ambient, ambient, ambient, 1};
  return m;
}

}  // namespace

TEST_F(Pixels, LitQuadAtFullAmbientShowsTheTexture) {
  dev->SetTexture(0, Texture(1, 1, {0xFF3080C0}));
  dev->SetRenderState(D3DRS_LIGHTING, TRUE);
  dev->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  // Ambient gives 1 and the light, with N·L = 1, adds another 1; the sum saturates at white, and
  // modulating the texture by white leaves it as it is.
  D3DMATERIAL8 m = Material(1, 1);
  dev->SetMaterial(&m);
  dev->LightEnable(0, TRUE);  // the default light: white, along +z, straight onto the quad
  LitQuad(dev, 1.0f, 0.5f);
  EXPECT_TRUE(ColourNear(Finish().At(20, 40), 0x3080C0, 2));
}

TEST_F(Pixels, PointLightGivesItsAttenuatedLambertTerm) {
  // The corners (±0.5, ±0.5, 0.5) see a light at (0, 0, 0) at distance √0.75 under
  // N·L = 0.5/√0.75; with 1/d attenuation each corner (and so the whole quad) gets 0.5/0.75.
  dev->SetRenderState(D3DRS_LIGHTING, TRUE);
  D3DMATERIAL8 m = Material(1, 0);
  dev->SetMaterial(&m);
  D3DLIGHT8 l = {};
  l.Type = D3DLIGHT_POINT;
  l.Diffuse = {1, 1, 1, 0};
  l.Position = {0, 0, 0};
  l.Range = 100;
  l.Attenuation1 = 1;
  dev->SetLight(2, &l);
  dev->LightEnable(2, TRUE);
  LitQuad(dev, 0.5f, 0.5f);
  gfxtest::Frame f = Finish();
  // 0.5/0.75 × 255 = 170 = 0xAA. Light is worked out at the corners and interpolated: at the
  // centre itself, distance 0.5 and N·L = 1 would give 2 and so white, which tells the two ways
  // apart.
  EXPECT_TRUE(ColourNear(f.At(32, 32), 0xAAAAAA, 2));
  EXPECT_TRUE(ColourNear(f.At(20, 44), 0xAAAAAA, 2));
  // The light behind the quad lights nothing.
  l.Position = {0, 0, 1};
  // From behind, N·L is negative and counts as 0. No Clear parts the two draws, so this quad
  // covers the grey one at the same depth, which LESSEQUAL lets through.
  dev->SetLight(2, &l);
  LitQuad(dev, 0.5f, 0.5f);
  EXPECT_EQ(Finish().At(32, 32) & 0xFFFFFF, 0u);
}

TEST_F(Pixels, VertexColourIsTheDiffuseMaterialAndNoNormalMeansAmbientOnly) {
  dev->SetRenderState(D3DRS_LIGHTING, TRUE);
  dev->LightEnable(0, TRUE);  // shines straight onto the quads (N·L = 1 where there is a normal)
  D3DMATERIAL8 m = Material(0, 1);
  m.Diffuse = {0, 1, 0, 1};  // green, unless the vertex colour replaces it
  dev->SetMaterial(&m);
  // With no texture its alpha is 1, so the product passes on the diffuse alpha that the blend of
  // the right-hand quad needs.
  dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  NormalColourVertex withNormal[4] = {{-1, 1, 0.5f, 0, 0, -1, 0xFFFF0000},
                                      {0, 1, 0.5f, 0, 0, -1, 0xFFFF0000},
                                      {0, -1, 0.5f, 0, 0, -1, 0xFFFF0000},
                                      {-1, -1, 0.5f, 0, 0, -1, 0xFFFF0000}};
  ColourVertex noNormal[4] = {{0, 1, 0.5f, 0x80FF0000}, {1, 1, 0.5f, 0x80FF0000},
                              {1, -1, 0.5f, 0x80FF0000}, {0, -1, 0.5f, 0x80FF0000}};
  const struct {
    BOOL colourVertex;
    uint32_t left;
  } cases[] = {{TRUE, 0xFF0000}, {FALSE, 0x00FF00}};
  for (const auto& c : cases) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->SetRenderState(D3DRS_COLORVERTEX, c.colourVertex);
    // The previous case left ambient light and blending on; the left quad must show the diffuse
    // term alone.
    dev->SetRenderState(D3DRS_AMBIENT, 0);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, withNormal, sizeof(NormalColourVertex));
    // No normal: only ambient (0x40 grey) remains, with the vertex alpha 0.5 when COLORVERTEX holds.
    dev->SetRenderState(D3DRS_AMBIENT, 0x00404040);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, noNormal, sizeof(ColourVertex));
    gfxtest::Frame f = Finish();
    EXPECT_TRUE(ColourNear(f.At(16, 32), c.left, 2)) << "COLORVERTEX " << c.colourVertex;
    // Over black, ambient 0x40 at alpha 0x80 gives 0x20. With COLORVERTEX off the alpha is the
    // material's 1 and the full 0x40 stays.
    EXPECT_TRUE(ColourNear(f.At(48, 32), c.colourVertex ? 0x202020 : 0x404040, 2)) << "COLORVERTEX " << c.colourVertex;
  }
}

TEST_F(Pixels, ReadBackAfterPresentShowsTheLastFrame) {
  dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
  Quad(0, 0, 32, 64, 0xFFFFFFFF);
  // The test closes the scene it was given, since it presents by itself rather than through
  // Finish, and opens another at the end for the fixture.
  dev->EndScene();
  ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  gfxtest::Frame f = gfxtest::ReadBackBuffer(dev);
  EXPECT_EQ(f.At(10, 10) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(f.At(50, 10) & 0xFFFFFF, 0x102030u);
  dev->BeginScene();
}
