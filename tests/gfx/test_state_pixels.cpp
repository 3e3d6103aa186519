// Pixels of draws that follow each other in one frame with one piece of state changed, or set
// again unchanged, between them: the OpenGL backend sends only what changed, so each case checks
// that the change still reaches the next draw and that what was set again still holds. A texture
// released and another made in its place, addressing changed alone, the colour operation changed
// alone, the same material set again and then another, and the world matrix kept across a
// screen-space draw and then moved.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/gfx/pixel_fixture.h"

using namespace d3d8;
using gfxtest::ColourVertex;
using gfxtest::Frame;
using gfxtest::kSize;
using gfxtest::LitVertex;

namespace {

constexpr DWORD kColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kLitFvf = 0x112;  // position, normal, one texture coordinate set

// The frame cut into four columns; a draw fills one (identity transforms, clip space, depth 0.5),
// corners clockwise on screen as Direct3D's default culling keeps them.
float ColumnLeft(int column) { return -1.0f + 0.5f * float(column); }
unsigned ColumnCentre(int column) { return unsigned(column) * kSize / 4 + kSize / 8; }

class StatePixels : public gfxtest::Pixels {
 public:
  using Pixels::dev;
  using Pixels::Quad;
  using Pixels::Texture;
  void ColourColumn(int column, D3DCOLOR colour) {
    const float x0 = ColumnLeft(column), x1 = x0 + 0.5f;
    const ColourVertex v[4] = {{x0, 1, 0.5f, colour}, {x1, 1, 0.5f, colour}, {x1, -1, 0.5f, colour},
                               {x0, -1, 0.5f, colour}};
    dev->SetVertexShader(kColourFvf);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]), D3D_OK) << LastRefusal();
  }
  // Normals towards the viewer; u runs from 0 to uEnd across the column.
  void LitColumn(int column, float uEnd = 1.0f) {
    const float x0 = ColumnLeft(column), x1 = x0 + 0.5f;
    const LitVertex v[4] = {{x0, 1, 0.5f, 0, 0, -1, 0, 0},
                            {x1, 1, 0.5f, 0, 0, -1, uEnd, 0},
                            {x1, -1, 0.5f, 0, 0, -1, uEnd, 1},
                            {x0, -1, 0.5f, 0, 0, -1, 0, 1}};
    dev->SetVertexShader(kLitFvf);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof v[0]), D3D_OK) << LastRefusal();
  }
  // Columns 0, 1 and 2 drawn with stage 0's state `which` at first, second, then first again.
  void AlternateStage(D3DTEXTURESTAGESTATETYPE which, DWORD first, DWORD second, const std::function<void(int)>& draw) {
    const DWORD values[3] = {first, second, first};
    for (int column = 0; column < 3; ++column) {
      dev->SetTextureStageState(0, which, values[column]);
      draw(column);
    }
  }
  void Translate(float x) {
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    m._41 = x;
    dev->SetTransform(D3DTS_WORLD, &m);
  }
  void Ambient(float r, float g, float b) {
    D3DMATERIAL8 m = {};
    m.Ambient = {r, g, b, 1.0f};
    m.Diffuse = {0, 0, 0, 1.0f};
    dev->SetMaterial(&m);
  }
};

struct Case {
  const char* what;
  std::function<void(StatePixels&)> draw;
  uint32_t columns[4];  // 0xRRGGBB at each column's centre
};

}  // namespace

TEST_F(StatePixels, EachChangeReachesTheNextDrawAndWhatIsSetAgainHolds) {
  const Case cases[] = {
      {"a texture released and another made in its place",
       [](StatePixels& t) {
         IDirect3DTexture8* red = nullptr;
         ASSERT_EQ(t.dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &red), D3D_OK);
         D3DLOCKED_RECT lr;
         red->LockRect(0, &lr, nullptr, 0);
         for (int y = 0; y < 2; ++y)
           for (int x = 0; x < 2; ++x) static_cast<uint32_t*>(lr.pBits)[y * lr.Pitch / 4 + x] = 0xFFFF0000;
         red->UnlockRect(0);
         t.dev->SetTexture(0, red);
         t.LitColumn(0);
         t.dev->SetTexture(0, nullptr);
         red->Release();
         // GL may give the new texture the old one's name: first drawn on stage 1, then on stage 0.
         IDirect3DTexture8* green = t.Texture(2, 2, {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00});
         t.dev->SetTexture(1, green);
         t.dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         t.LitColumn(1);
         t.dev->SetTexture(1, nullptr);
         t.dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
         t.dev->SetTexture(0, green);
         t.LitColumn(2);
       },
       {0xFF0000, 0x00FF00, 0x00FF00, 0}},
      {"the addressing changed alone",
       [](StatePixels& t) {
         // Left texel red, right texel green; u = 1.25 at the column's centre.
         t.dev->SetTexture(0, t.Texture(2, 1, {0xFFFF0000, 0xFF00FF00}));
         t.AlternateStage(D3DTSS_ADDRESSU, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, [&t](int c) { t.LitColumn(c, 2.5f); });
       },
       {0xFF0000, 0x00FF00, 0xFF0000, 0}},
      {"the colour operation changed alone",
       [](StatePixels& t) {
         t.dev->SetTexture(0, t.Texture(1, 1, {0xFFFF0000}));
         t.AlternateStage(D3DTSS_COLOROP, D3DTOP_SELECTARG1, D3DTOP_SELECTARG2,
                          [&t](int c) { t.ColourColumn(c, 0xFF0000FF); });
       },
       {0xFF0000, 0x0000FF, 0xFF0000, 0}},
      {"the same material set again, then another",
       [](StatePixels& t) {
         t.dev->SetRenderState(D3DRS_LIGHTING, TRUE);
         t.dev->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
         t.Ambient(1, 0, 0);
         t.LitColumn(0);
         t.Ambient(1, 0, 0);
         t.LitColumn(1);
         t.Ambient(0, 1, 0);
         t.LitColumn(2);
         t.dev->SetRenderState(D3DRS_LIGHTING, FALSE);
         t.ColourColumn(3, 0xFF0000FF);
       },
       {0xFF0000, 0xFF0000, 0x00FF00, 0x0000FF}},
      {"the world kept across a screen-space draw, then moved",
       [](StatePixels& t) {
         t.ColourColumn(0, 0xFFFF0000);
         t.Quad(32, 0, 16, 64, 0xFF00FF00);  // column 2, pre-transformed
         t.ColourColumn(3, 0xFF0000FF);      // world unchanged
         t.Translate(0.5f);
         t.ColourColumn(0, 0xFFFFFFFF);  // lands in column 1
         t.Translate(0.0f);
       },
       {0xFF0000, 0xFFFFFF, 0x00FF00, 0x0000FF}},
  };
  for (const Case& c : cases) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    c.draw(*this);
    const Frame f = Finish();
    for (int column = 0; column < 4; ++column)
      EXPECT_EQ(f.At(ColumnCentre(column), kSize / 2) & 0xFFFFFF, c.columns[column])
          << c.what << ", column " << column;
    dev->SetTexture(0, nullptr);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  }
}
