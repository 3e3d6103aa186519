// The SDL 1.2 OpenGL window under an X server: Xvfb started by the test when no display is set.
// The device draws into the window's context, presents, survives a loss and reads back the frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gfx/backend.h"
#include "platform/gfx/d3d8.h"
#include "platform/gfx/window.h"
#include "tests/gfx/gl_test_context.h"
#include "tests/gfx/virtual_display.h"

using namespace d3d8;

TEST(Window, OpensAnOpenGLWindowDrawsPresentsAndSurvivesALoss) {
  VirtualDisplay x;
  std::string why = x.Why();
  // X11 only: when the display refuses a connection, SDL would otherwise fall back on a text
  // driver without OpenGL.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  bool usable = x.Ready();
  if (usable && !gfx::StartVideo()) {
    usable = false;
    why = "SDL video did not start";
  }
  const char* error = nullptr;
  if (usable && !gfx::OpenWindow(96, 64, 0, false, false, &error)) {
    usable = false;
    why = std::string("no SDL OpenGL window: ") + (error ? error : "");
  }
  if (!usable) {
    gfx::StopVideo();
    if (gfxtest::GlContextRequired()) FAIL() << why;
    GTEST_SKIP() << why;
  }
  gfx::SetCaption("VYX Games - Pelmora v 1.1");
  int w = 0, h = 0;
  ASSERT_TRUE(gfx::WindowSize(&w, &h));
  EXPECT_EQ(w, 96);
  EXPECT_EQ(h, 64);

  UseOpenGLBackend();
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(0, 0);  // the window's size
  IDirect3DDevice8* dev = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK)
      << LastRefusal();
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
  } quad[4] = {{0, 0, 0.01f, 1, 0xFF00FF00}, {48, 0, 0.01f, 1, 0xFF00FF00},
               {48, 64, 0.01f, 1, 0xFF00FF00}, {0, 64, 0.01f, 1, 0xFF00FF00}};
  auto frame = [&] {
    if (dev->TestCooperativeLevel() != D3D_OK) return false;
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF200000, 1.0f, 0);
    dev->BeginScene();
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex));
    dev->EndScene();
    return dev->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK;
  };
  ASSERT_TRUE(frame());
  LoseDevice(dev, 2);
  EXPECT_FALSE(frame());
  EXPECT_FALSE(frame());
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  ASSERT_EQ(dev->Reset(&pp), D3D_OK) << LastRefusal();
  ASSERT_TRUE(frame());
  gfxtest::Frame f = gfxtest::ReadBackBuffer(dev);
  ASSERT_EQ(f.width, 96u);
  EXPECT_EQ(f.At(10, 10) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(f.At(80, 60) & 0xFFFFFF, 0x200000u);
  gfxtest::WritePng(f, "Window.frame.png");
  EXPECT_EQ(dev->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
  EXPECT_EQ(LiveObjectCount(), 0);
  // The window stays until the process ends: closing it unloads the GL driver, whose leftovers the
  // leak checker then cannot attribute to it.
}
