// The engine as the client runs it, in the SDL OpenGL window on an X display (Xvfb when there is
// none): video start with its caption and hidden cursor, frames with a lit textured mesh, 2D quads
// and text-sized textures, a device loss in the middle, a screenshot that libpng decodes, and the
// window's icon read back from the X server.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib3d/render/render.h"
#include "lib3d/render/texture_manager.h"
#include "platform/gfx/backend.h"
#include "platform/gfx/window.h"
#include "tests/gfx/gl_test_context.h"
#include "tests/image/libpng_oracle.h"
#include "tests/gfx/virtual_display.h"
#include "tests/sys/temp_folder.h"

namespace {

using namespace d3d8;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct MeshVertex {  // XYZ | NORMAL | TEX1
  float x, y, z, nx, ny, nz, u, v;
};

// A square RGBA image of side pixels from a function of (x, y).
template <typename Pixel>
std::vector<uint8_t> Image(int side, Pixel pixel) {
  std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) pixel(x, y, &rgba[(static_cast<size_t>(y) * side + x) * 4]);
  }
  return rgba;
}

// The table top (a quad at y 0) and a box standing on it, as one indexed triangle list.
void BuildMesh(std::vector<MeshVertex>* vertices, std::vector<uint16_t>* indices) {
  auto face = [&](MeshVertex a, MeshVertex b, MeshVertex c, MeshVertex d) {
    const uint16_t base = static_cast<uint16_t>(vertices->size());
    vertices->insert(vertices->end(), {a, b, c, d});
    indices->insert(indices->end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                                     uint16_t(base + 3)});
  };
  face({-700, 0, -700, 0, 1, 0, 0, 0}, {700, 0, -700, 0, 1, 0, 4, 0}, {700, 0, 700, 0, 1, 0, 4, 4},
       {-700, 0, 700, 0, 1, 0, 0, 4});
  const float s = 150, h = 300;
  face({-s, h, -s, 0, 1, 0, 0, 0}, {s, h, -s, 0, 1, 0, 1, 0}, {s, h, s, 0, 1, 0, 1, 1}, {-s, h, s, 0, 1, 0, 0, 1});
  face({-s, h, s, 0, 0, 1, 0, 0}, {s, h, s, 0, 0, 1, 1, 0}, {s, 0, s, 0, 0, 1, 1, 1}, {-s, 0, s, 0, 0, 1, 0, 1});
  face({s, h, s, 1, 0, 0, 0, 0}, {s, h, -s, 1, 0, 0, 1, 0}, {s, 0, -s, 1, 0, 0, 1, 1}, {s, 0, s, 1, 0, 0, 0, 1});
  face({-s, h, -s, -1, 0, 0, 0, 0}, {-s, h, s, -1, 0, 0, 1, 0}, {-s, 0, s, -1, 0, 0, 1, 1},
       {-s, 0, -s, -1, 0, 0, 0, 1});
}

class WindowProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display.Ready()) {
      if (std::getenv("CI")) FAIL() << display.Why();
      GTEST_SKIP() << display.Why();
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // X11 only: when the display refuses a connection, SDL would otherwise fall back on a text
    // driver without OpenGL, and the start would look like a success.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    UseOpenGLBackend();
  }
  VirtualDisplay display;
};

TEST_F(WindowProgram, FramesSurviveADeviceLossAndAScreenshotDecodes) {
  auto render = std::make_unique<CRender>();
  ASSERT_EQ(render->InitVideo(kWidth, kHeight, 0), 1) << SDL_GetError();
  ASSERT_NE(render->device, nullptr) << LastRefusal();
  EXPECT_EQ(g_videoWidth, kWidth);
  EXPECT_STREQ(std::getenv("SDL_VIDEODRIVER"), "x11");  // an inherited driver is kept
  char* caption = nullptr;
  SDL_WM_GetCaption(&caption, nullptr);
  EXPECT_STREQ(caption, "VYX Games - Pelmora v 1.1");
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  int width = 0, height = 0;
  ASSERT_TRUE(gfx::WindowSize(&width, &height));
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  EXPECT_EQ(render->Width, kWidth);
  EXPECT_EQ(render->focal, static_cast<float>(kWidth));

  // A felt-and-wood checker for the mesh and a text-sized texture of white letters on clear alpha.
  const TextureId checker = render->CreateTexture(
      64, Image(64, [](int x, int y, uint8_t* p) {
            const bool light = ((x / 8) + (y / 8)) % 2;
            p[0] = light ? 200 : 30, p[1] = light ? 160 : 110, p[2] = light ? 90 : 40, p[3] = 255;
          }).data(),
      64, 0);
  const TextureId text = render->CreateTexture(
      128, Image(128, [](int x, int y, uint8_t* p) {
             p[0] = p[1] = p[2] = 255;
             p[3] = (y < 16 && (x % 6) < 4 && (y % 16) > 2 && (y % 16) < 13) ? 255 : 0;
           }).data(),
      128, kTextureAlpha);

  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
  BuildMesh(&vertices, &indices);
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  const UINT vertexBytes = static_cast<UINT>(vertices.size() * sizeof(MeshVertex));
  const UINT indexBytes = static_cast<UINT>(indices.size() * sizeof(uint16_t));
  ASSERT_EQ(render->device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_MANAGED, &vb), D3D_OK);
  ASSERT_EQ(render->device->CreateIndexBuffer(indexBytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  BYTE* data = nullptr;
  vb->Lock(0, vertexBytes, &data, 0);
  std::memcpy(data, vertices.data(), vertexBytes);
  vb->Unlock();
  ib->Lock(0, indexBytes, &data, D3DLOCK_NOSYSLOCK);
  std::memcpy(data, indices.data(), indexBytes);
  ib->Unlock();

  // One frame as the client draws it; false when the device said to skip it.
  auto drawFrame = [&]() -> bool {
    if (!render->BeginFrame()) return false;
    render->SetState(RS_DEPTH, 1);
    render->SetState(RS_CULL, 0);
    render->SetState(RS_TEXTURE0, 1);
    render->SetState(RS_LIGHTING, 1);
    render->SetState(RS_BLEND, 0);
    CMatrix world;
    world.SetIdentity();
    render->SetWorld(world);
    render->BindTexture(checker);
    render->device->SetVertexShader(0x112);
    render->device->SetStreamSource(0, vb, sizeof(MeshVertex));
    render->device->SetIndices(ib, 0);
    render->device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()), 0,
                                         static_cast<UINT>(indices.size() / 3));
    render->SetState(RS_LIGHTING, 0);
    render->SetState(RS_BLEND, 1);
    render->BindTexture(kNoTexture);
    render->DrawQuad2DAlpha(10, 10, 120, 40, 0, 0, 1, 1, 0.1f, 0.2f, 0.6f, 0.75f);
    render->BindTexture(text);
    render->DrawQuad2D(14, 20, 128, 16, 0, 0, 1, 0.125f, 1, 1, 0.4f);
    render->EndFrame();
    return true;
  };

  ASSERT_TRUE(drawFrame());
  const gfxtest::Frame before = gfxtest::ReadBackBuffer(render->device);
  gfxtest::WritePng(before, "WindowProgram.before.png");

  // Lost for two frames, reset in the third, drawing again in the fourth.
  LoseDevice(render->device, 2);
  std::vector<bool> drawn;
  for (int frame = 0; frame < 4; ++frame) drawn.push_back(drawFrame());
  EXPECT_EQ(drawn, (std::vector<bool>{false, false, false, true}));
  const gfxtest::Frame after = gfxtest::ReadBackBuffer(render->device);
  gfxtest::WritePng(after, "WindowProgram.after.png");
  ASSERT_EQ(after.pixels.size(), before.pixels.size());
  EXPECT_EQ(after.pixels, before.pixels) << "the frame after the reset differs";

  // The frame shows the mesh, the panel (0.1, 0.2, 0.6) at alpha 191 / 255 over black, and the
  // letters (1, 1, 0.4) on it where the text texture is opaque, between them the panel.
  EXPECT_NE(after.At(kWidth / 2, kHeight / 2) & 0xFFFFFF, 0u);
  EXPECT_TRUE(gfxtest::ColourNear(after.At(5, 5) & 0xFFFFFF, 0x000000, 0));
  EXPECT_TRUE(gfxtest::ColourNear(after.At(60, 45) & 0xFFFFFF, 0x132673, 2));
  EXPECT_TRUE(gfxtest::ColourNear(after.At(15, 25) & 0xFFFFFF, 0xFFFF66, 2));
  EXPECT_TRUE(gfxtest::ColourNear(after.At(18, 25) & 0xFFFFFF, 0x132673, 2));

  TempFolder folder;
  render->Screenshot((folder / "capture_00.png").c_str());
  const std::string file = ReadFileText(folder / "capture_000000.png");
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(LibpngDecodeRgba(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &rgba, &width, &height));
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  size_t lit = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0;
  EXPECT_GT(lit, rgba.size() / 4 / 8) << "the screenshot is nearly blank";
  const uint32_t pixel = after.At(kWidth / 2, kHeight / 2);
  const uint8_t* decoded = &rgba[(static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 2) * 4];
  EXPECT_EQ(decoded[0], (pixel >> 16) & 0xF8);
  EXPECT_EQ(decoded[1], (pixel >> 8) & 0xFC);
  EXPECT_EQ(decoded[2], pixel & 0xF8);

  vb->Release();
  ib->Release();
  render->FreeVideo();
  render.reset();
  EXPECT_EQ(LiveObjectCount(), 0);
  // The window stays until the process ends: closing it unloads the GL driver, whose leftovers the
  // leak checker could then not attribute.
}

// The icon as the window manager sees it: the pixmap and mask of the window's WM hints.
TEST_F(WindowProgram, TheWindowTakesItsIconFromAPngAndKeepsItsOwnWhenTheFileIsUnreadable) {
  auto render = std::make_unique<CRender>();
  ASSERT_EQ(render->InitVideo(kWidth, kHeight, 0), 1) << SDL_GetError();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_EQ(SDL_GetWMInfo(&info), 1);
  Display* x = info.info.x11.display;
  const Window window = info.info.x11.wmwindow;
  auto iconHints = [&] {
    info.info.x11.lock_func();
    XWMHints* hints = XGetWMHints(x, window);
    XWMHints copy{};
    if (hints) copy = *hints, XFree(hints);
    info.info.x11.unlock_func();
    return copy;
  };

  TempFolder folder;
  WriteFileText(folder / "not_a_picture.png", "GIF89a");
  const long flagsBefore = iconHints().flags & (IconPixmapHint | IconMaskHint);
  EXPECT_EQ(render->SetWindowIcon((folder / "missing.png").c_str()), 0);
  EXPECT_EQ(render->SetWindowIcon((folder / "not_a_picture.png").c_str()), 0);
  EXPECT_EQ(iconHints().flags & (IconPixmapHint | IconMaskHint), flagsBefore);

  // 16 x 16: an opaque red left half, a transparent right half, a half-transparent blue row.
  OracleImage icon;
  icon.width = icon.height = 16;
  icon.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < 16; ++y)
    for (int px = 0; px < 16; ++px) {
      const bool red = px < 8, blueRow = y == 15;
      icon.samples.insert(icon.samples.end(), {uint8_t(red ? 255 : 0), 0, uint8_t(blueRow ? 255 : 0),
                                               uint8_t(blueRow ? 100 : red ? 255 : 0)});
      if (blueRow) icon.samples[icon.samples.size() - 4] = 0;
    }
  const std::vector<uint8_t> png = LibpngEncode(icon, {});
  WriteFileText(folder / "icon.png", std::string(png.begin(), png.end()));
  ASSERT_EQ(render->SetWindowIcon((folder / "icon.png").c_str()), 1);

  const XWMHints hints = iconHints();
  ASSERT_TRUE(hints.flags & IconPixmapHint);
  ASSERT_TRUE(hints.flags & IconMaskHint);
  info.info.x11.lock_func();
  Window root;
  int gx, gy;
  unsigned width = 0, height = 0, border, depth;
  XGetGeometry(x, hints.icon_pixmap, &root, &gx, &gy, &width, &height, &border, &depth);
  XImage* colours = XGetImage(x, hints.icon_pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
  XImage* mask = XGetImage(x, hints.icon_mask, 0, 0, width, height, 1, XYPixmap);
  info.info.x11.unlock_func();
  ASSERT_NE(colours, nullptr);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(width, 16u);
  EXPECT_EQ(height, 16u);
  const unsigned long red = colours->red_mask;
  EXPECT_EQ(XGetPixel(colours, 3, 4) & (red | colours->blue_mask), red);
  EXPECT_EQ(XGetPixel(mask, 3, 4) & 1, 1u);    // opaque
  EXPECT_EQ(XGetPixel(mask, 12, 4) & 1, 0u);   // transparent
  EXPECT_EQ(XGetPixel(mask, 3, 15) & 1, 0u);   // alpha below half counts as transparent
  XDestroyImage(colours);
  XDestroyImage(mask);
  render->FreeVideo();
}

}  // namespace
