// Pixels of draws from vertex and index buffers on a real GL context (llvmpipe): the contents an
// unlock wrote reach the next draw (whole, part and discarding locks, index buffers too), start
// vertex, start index and base vertex pick the right vertices, buffers draw again after Reset,
// a dynamic buffer refilled every frame shows each frame's data, vertex formats that follow each
// other leave no array of the previous one behind, and a buffer rewritten before every draw shows
// each draw's contents, small (drawn from its CPU copy) or large.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/gfx/pixel_fixture.h"

using namespace d3d8;
using gfxtest::ColourVertex;
using gfxtest::Frame;
using gfxtest::kSize;
using gfxtest::ScreenVertex;

namespace {

constexpr DWORD kColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// The four corners of the rectangle [x0, x1] × [y0, y1] in clip space (identity transforms) at
// depth 0.5, clockwise on screen as Direct3D's default culling keeps them.
void Rectangle(ColourVertex* v, float x0, float y0, float x1, float y1, D3DCOLOR colour) {
  v[0] = {x0, y1, 0.5f, colour};
  v[1] = {x1, y1, 0.5f, colour};
  v[2] = {x1, y0, 0.5f, colour};
  v[3] = {x0, y0, 0.5f, colour};
}

// The left and right halves of the frame.
void LeftHalf(ColourVertex* v, D3DCOLOR colour) { Rectangle(v, -1, -1, 0, 1, colour); }
void RightHalf(ColourVertex* v, D3DCOLOR colour) { Rectangle(v, 0, -1, 1, 1, colour); }

// Two triangles of a rectangle whose corners start at vertex first.
void QuadIndices(uint16_t* i, uint16_t first) {
  const uint16_t q[6] = {0, 1, 2, 0, 2, 3};
  for (int k = 0; k < 6; ++k) i[k] = uint16_t(first + q[k]);
}

class BufferPixels : public gfxtest::Pixels {
 protected:
  void TearDown() override {
    if (dev) {
      dev->SetStreamSource(0, nullptr, 0);
      dev->SetIndices(nullptr, 0);
    }
    for (IUnknownObject* o : buffers_) o->Release();
    buffers_.clear();
    Pixels::TearDown();
  }
  IDirect3DVertexBuffer8* VertexBuffer(const std::vector<ColourVertex>& v, DWORD usage = D3DUSAGE_WRITEONLY,
                                       D3DPOOL pool = D3DPOOL_MANAGED) {
    IDirect3DVertexBuffer8* b = nullptr;
    EXPECT_EQ(dev->CreateVertexBuffer(UINT(v.size() * sizeof(ColourVertex)), usage, kColourFvf, pool, &b), D3D_OK);
    if (!b) return nullptr;
    buffers_.push_back(b);
    BYTE* p = nullptr;
    EXPECT_EQ(b->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, v.data(), v.size() * sizeof(ColourVertex));
    b->Unlock();
    return b;
  }
  IDirect3DIndexBuffer8* IndexBuffer(const std::vector<uint16_t>& i) {
    IDirect3DIndexBuffer8* b = nullptr;
    EXPECT_EQ(dev->CreateIndexBuffer(UINT(i.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &b),
              D3D_OK);
    if (!b) return nullptr;
    buffers_.push_back(b);
    BYTE* p = nullptr;
    EXPECT_EQ(b->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, i.data(), i.size() * 2);
    b->Unlock();
    return b;
  }
  // Writes v over the buffer's vertices from first on, through a lock of just those bytes (or of
  // the whole buffer when offset and size are both 0).
  void Rewrite(IDirect3DVertexBuffer8* b, UINT first, const ColourVertex* v, UINT count, DWORD flags,
               bool wholeLock = false) {
    BYTE* p = nullptr;
    UINT offset = first * sizeof(ColourVertex);
    ASSERT_EQ(b->Lock(wholeLock ? 0 : offset, wholeLock ? 0 : count * UINT(sizeof(ColourVertex)), &p, flags), D3D_OK);
    std::memcpy(wholeLock ? p + offset : p, v, count * sizeof(ColourVertex));
    ASSERT_EQ(b->Unlock(), D3D_OK);
  }
  void Expect(const Frame& f, uint32_t left, uint32_t right, const std::string& what) {
    EXPECT_EQ(f.At(16, 32) & 0xFFFFFF, left) << what;
    EXPECT_EQ(f.At(48, 32) & 0xFFFFFF, right) << what;
  }
  std::vector<IUnknownObject*> buffers_;
};

}  // namespace

TEST_F(BufferPixels, StartVertexStartIndexAndBaseVertexPickTheVertices) {
  // Vertices 0-3 the left half red, 4-7 the right half green, 8-11 the left half blue.
  std::vector<ColourVertex> v(12);
  LeftHalf(&v[0], 0xFFFF0000);
  RightHalf(&v[4], 0xFF00FF00);
  LeftHalf(&v[8], 0xFF0000FF);
  // Indices 0-5 a quad from vertex 0, 6-11 one from vertex 4.
  std::vector<uint16_t> i(12);
  QuadIndices(&i[0], 0);
  QuadIndices(&i[6], 4);
  IDirect3DVertexBuffer8* vb = VertexBuffer(v);
  IDirect3DIndexBuffer8* ib = IndexBuffer(i);
  dev->SetVertexShader(kColourFvf);
  dev->SetStreamSource(0, vb, sizeof(ColourVertex));
  const struct {
    const char* what;
    bool indexed;
    UINT baseVertex, start;  // start vertex, or start index
    uint32_t left, right;
  } cases[] = {
      {"DrawPrimitive from vertex 4", false, 0, 4, 0x000000, 0x00FF00},
      {"DrawPrimitive from vertex 8", false, 0, 8, 0x0000FF, 0x000000},
      {"indexed from index 0", true, 0, 0, 0xFF0000, 0x000000},
      {"indexed from index 6", true, 0, 6, 0x000000, 0x00FF00},
      {"indexed from index 6, base vertex 4", true, 4, 6, 0x0000FF, 0x000000},
  };
  for (const auto& c : cases) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    if (c.indexed) {
      dev->SetIndices(ib, c.baseVertex);
      ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, c.start, 2), D3D_OK) << c.what << LastRefusal();
    } else {
      ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, c.start, 2), D3D_OK) << c.what << LastRefusal();
    }
    Expect(Finish(), c.left, c.right, c.what);
  }
}

TEST_F(BufferPixels, ContentsChangedBetweenTwoDrawsDrawAsChanged) {
  const struct {
    const char* what;
    DWORD flags;
    bool wholeLock;
  } cases[] = {
      {"a lock of the changed vertices", 0, false},
      {"a lock of the whole buffer", 0, true},
      {"a discarding lock of the whole buffer", D3DLOCK_DISCARD, true},
      {"a no-overwrite lock of the changed vertices", D3DLOCK_NOOVERWRITE, false},
  };
  for (const auto& c : cases) {
    // Vertices 0-3 stay; 4-7 start as the left half red and become the right half green
    // between two draws in the same scene.
    std::vector<ColourVertex> v(8);
    LeftHalf(&v[0], 0xFF0000FF);
    LeftHalf(&v[4], 0xFFFF0000);
    IDirect3DVertexBuffer8* vb = VertexBuffer(v);
    dev->SetVertexShader(kColourFvf);
    dev->SetStreamSource(0, vb, sizeof(ColourVertex));
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 4, 2), D3D_OK);
    ColourVertex changed[4];
    RightHalf(changed, 0xFF00FF00);
    Rewrite(vb, 4, changed, 4, c.flags, c.wholeLock);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 4, 2), D3D_OK);
    Expect(Finish(), 0xFF0000, 0x00FF00, c.what);
    // The vertices the lock did not touch still draw as they were.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    Expect(Finish(), 0x0000FF, 0x000000, c.what);
  }
}

TEST_F(BufferPixels, IndicesChangedBetweenTwoDrawsDrawAsChanged) {
  std::vector<ColourVertex> v(8);
  LeftHalf(&v[0], 0xFFFF0000);
  RightHalf(&v[4], 0xFF00FF00);
  std::vector<uint16_t> i(6);
  QuadIndices(&i[0], 0);
  IDirect3DVertexBuffer8* vb = VertexBuffer(v);
  IDirect3DIndexBuffer8* ib = IndexBuffer(i);
  dev->SetVertexShader(kColourFvf);
  dev->SetStreamSource(0, vb, sizeof(ColourVertex));
  dev->SetIndices(ib, 0);
  ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);  // a state change between the two draws as well
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  BYTE* p = nullptr;
  ASSERT_EQ(ib->Lock(6, 6, &p, 0), D3D_OK);  // the second triangle only
  const uint16_t second[3] = {4, 6, 7};
  std::memcpy(p, second, 6);
  ASSERT_EQ(ib->Unlock(), D3D_OK);
  ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 2), D3D_OK);
  Frame f = Finish();
  // The left half's upper-right triangle (0, 1, 2) from both draws, its lower-left one (0, 2, 3)
  // from the first; the right half's lower-left triangle (4, 6, 7) from the second.
  EXPECT_EQ(f.At(24, 16) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(f.At(8, 48) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(f.At(40, 48) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(f.At(56, 16) & 0xFFFFFF, 0x000000u);
}

TEST_F(BufferPixels, BuffersDrawAgainAfterReset) {
  std::vector<ColourVertex> v(8);
  LeftHalf(&v[0], 0xFFFF0000);
  RightHalf(&v[4], 0xFF00FF00);
  std::vector<uint16_t> i(12);
  QuadIndices(&i[0], 0);
  QuadIndices(&i[6], 4);
  IDirect3DVertexBuffer8* vb = VertexBuffer(v);
  IDirect3DIndexBuffer8* ib = IndexBuffer(i);
  auto draw = [&] {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    dev->SetVertexShader(kColourFvf);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetStreamSource(0, vb, sizeof(ColourVertex));
    dev->SetIndices(ib, 0);
    ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 4), D3D_OK) << LastRefusal();
  };
  draw();
  Expect(Finish(), 0xFF0000, 0x00FF00, "before Reset");
  dev->EndScene();
  // The buffer changes while the device is lost; the draw after Reset shows the change.
  LoseDevice(dev, 1);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
  ColourVertex blue[4];
  RightHalf(blue, 0xFF0000FF);
  Rewrite(vb, 4, blue, 4, 0);
  D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(kSize, kSize);
  ASSERT_EQ(dev->Reset(&pp), D3D_OK) << LastRefusal();
  dev->BeginScene();
  draw();
  Expect(Finish(), 0xFF0000, 0x0000FF, "after Reset");
}

TEST_F(BufferPixels, DynamicBufferRefilledEveryFrameShowsEachFrame) {
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(16 * sizeof(ColourVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kColourFvf,
                                    D3DPOOL_DEFAULT, &vb),
            D3D_OK);
  buffers_.push_back(vb);
  dev->SetVertexShader(kColourFvf);
  dev->SetStreamSource(0, vb, sizeof(ColourVertex));
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
  for (int frame = 0; frame < 6; ++frame) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // A discarding lock refills the front of the buffer; then a no-overwrite lock appends the
    // frame's second quad behind it, drawn from there.
    ColourVertex quad[4];
    if (frame % 2)
      RightHalf(quad, 0xFF000000 | colours[frame]);
    else
      LeftHalf(quad, 0xFF000000 | colours[frame]);
    Rewrite(vb, 0, quad, 4, D3DLOCK_DISCARD, true);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
    Rectangle(quad, -0.25f, 0.5f, 0.25f, 1.0f, 0xFF000000 | colours[5 - frame]);
    Rewrite(vb, 4 + UINT(frame), quad, 4, D3DLOCK_NOOVERWRITE);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 4 + UINT(frame), 2), D3D_OK);
    Frame f = Finish();
    std::string what = "frame " + std::to_string(frame);
    Expect(f, frame % 2 ? 0u : colours[frame], frame % 2 ? colours[frame] : 0u, what);
    EXPECT_EQ(f.At(32, 4) & 0xFFFFFF, colours[5 - frame]) << what;
    dev->EndScene();
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    dev->BeginScene();
  }
}

TEST_F(BufferPixels, FormatsThatFollowEachOtherLeaveNoArrayBehind) {
  // A 2×1 texture: left texel red, right texel green. A draw with texture coordinates on the
  // right texel, then draws without them read (0, 0), the left texel; a draw without a colour
  // after one with reads opaque white.
  dev->SetTexture(0, Texture(2, 1, {0xFFFF0000, 0xFF00FF00}));
  struct TexturedVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
  };
  const DWORD texturedFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  TexturedVertex textured[4] = {{-1, 1, 0.5f, 0xFF0000FF, 0.75f, 0.5f},
                                {0, 1, 0.5f, 0xFF0000FF, 0.75f, 0.5f},
                                {0, -1, 0.5f, 0xFF0000FF, 0.75f, 0.5f},
                                {-1, -1, 0.5f, 0xFF0000FF, 0.75f, 0.5f}};
  std::vector<ColourVertex> plain(4);
  RightHalf(&plain[0], 0xFFFFFFFF);
  IDirect3DVertexBuffer8* vb = VertexBuffer(plain);
  float positionsOnly[12] = {0, 1, 0.5f, 1, 1, 0.5f, 1, -1, 0.5f, 0, -1, 0.5f};  // the right half

  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);  // the texture alone
  dev->SetVertexShader(texturedFvf);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, textured, sizeof(TexturedVertex)), D3D_OK);
  dev->SetVertexShader(kColourFvf);
  dev->SetStreamSource(0, vb, sizeof(ColourVertex));
  ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  Expect(Finish(), 0x00FF00, 0xFF0000, "texture coordinates, then none");

  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);  // the diffuse colour alone
  dev->SetVertexShader(texturedFvf);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, textured, sizeof(TexturedVertex)), D3D_OK);
  dev->SetVertexShader(D3DFVF_XYZ);
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, positionsOnly, 12), D3D_OK);
  Expect(Finish(), 0x0000FF, 0xFFFFFF, "a colour, then none");
}

TEST_F(BufferPixels, BufferRewrittenBeforeEveryDrawShowsEachDrawsContents) {
  // Each draw writes a column's rectangle into vertices 4-7 and draws it through a base vertex,
  // frame after frame, as the logo's glow disc is drawn for every star; then a buffer written
  // once draws the top strip white. A small buffer is drawn from its CPU copy once it proves
  // rewritten, a large one from its GL buffer throughout: both must show every draw's data.
  const uint32_t palette[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
  std::vector<ColourVertex> strip(4);
  Rectangle(strip.data(), -1, 0.75f, 1, 1, 0xFFFFFFFF);
  IDirect3DVertexBuffer8* once = VertexBuffer(strip);
  std::vector<uint16_t> i(6);
  QuadIndices(&i[0], 0);
  IDirect3DIndexBuffer8* ib = IndexBuffer(i);
  dev->SetVertexShader(kColourFvf);
  for (size_t vertices : {size_t(8), size_t(70 * 1024 / sizeof(ColourVertex))}) {
    IDirect3DVertexBuffer8* vb = VertexBuffer(std::vector<ColourVertex>(vertices));
    for (int frame = 0; frame < 3; ++frame) {
      dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
      dev->SetStreamSource(0, vb, sizeof(ColourVertex));
      dev->SetIndices(ib, 4);
      for (int column = 0; column < 4; ++column) {
        ColourVertex quad[4];
        const float x0 = -1.0f + 0.5f * float(column);
        Rectangle(quad, x0, -1, x0 + 0.5f, 0.75f, 0xFF000000 | palette[(frame + column) % 6]);
        Rewrite(vb, 4, quad, 4, column % 2 ? D3DLOCK_DISCARD : 0, column % 2 == 1);
        ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK) << LastRefusal();
      }
      dev->SetStreamSource(0, once, sizeof(ColourVertex));
      dev->SetIndices(ib, 0);
      ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK) << LastRefusal();
      const Frame f = Finish();
      const std::string what = std::to_string(vertices) + " vertices, frame " + std::to_string(frame);
      for (int column = 0; column < 4; ++column)
        EXPECT_EQ(f.At(unsigned(column) * 16 + 8, 40) & 0xFFFFFF, palette[(frame + column) % 6])
            << what << ", column " << column;
      EXPECT_EQ(f.At(32, 2) & 0xFFFFFF, 0xFFFFFFu) << what;
    }
  }
}
