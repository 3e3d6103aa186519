// The frame begin through device loss on a recording device: lost frames are skipped without
// touching a resource, the reset frame releases every default-pool resource, resets, restores
// and is skipped too, and the device then draws again with Direct3D's default states plus the
// few the engine re-applies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/render/recording_renderer.h"

namespace {

using namespace d3d8;
using Lines = std::vector<std::string>;

DWORD RenderState(CRenderer& r, D3DRENDERSTATETYPE state) {
  DWORD value = 0;
  r.device->GetRenderState(state, &value);
  return value;
}

DWORD StageState(CRenderer& r, DWORD stage, D3DTEXTURESTAGESTATETYPE state) {
  DWORD value = 0;
  r.device->GetTextureStageState(stage, state, &value);
  return value;
}

bool Contains(const Lines& lines, const std::string& prefix) {
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST(DeviceLoss, LostFramesAreSkippedAndTheResetFrameToo) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  r.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &r.backBuffer);
  recording.log.cooperativeScript = {D3D_OK, D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, D3D_OK};
  std::vector<bool> began;
  std::vector<Lines> calls;
  for (int frame = 0; frame < 5; ++frame) {
    r.verticesDrawn = 7;
    const bool drawing = r.BeginScene();
    began.push_back(drawing);
    EXPECT_EQ(r.verticesDrawn, 0);
    if (drawing) r.EndScene();
    calls.push_back(recording.Calls());
  }
  EXPECT_EQ(began, (std::vector<bool>{true, false, false, false, true}));
  // While lost nothing but the question is asked.
  EXPECT_EQ(calls[1], (Lines{"TestCooperativeLevel() -> D3DERR_DEVICELOST"}));
  EXPECT_EQ(calls[2], (Lines{"TestCooperativeLevel() -> D3DERR_DEVICELOST"}));
  // The reset succeeds, which the layer allows only once nothing of the default pool is held.
  EXPECT_TRUE(Contains(calls[3], "Reset(64x64, X8R8G8B8, windowed) -> D3D_OK")) << ::testing::PrintToString(calls[3]);
  EXPECT_NE(r.backBuffer, nullptr);
  EXPECT_EQ(calls[4], (Lines{"TestCooperativeLevel() -> D3D_OK", "BeginScene()", "EndScene()"}));
}

TEST(DeviceLoss, AfterTheResetOnlyLightingAndTheStageFiltersAreReapplied) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  r.SetState(RS_LIGHTING, 1);
  r.SetState(RS_DEPTH, 256);
  r.SetState(RS_CULL, 0);
  r.SetState(RS_FILTER, 86);
  LoseDevice(r.device, 0);
  EXPECT_FALSE(r.BeginScene());
  EXPECT_EQ(RenderState(r, D3DRS_LIGHTING), 0u);
  EXPECT_EQ(RenderState(r, D3DRS_ZFUNC), DWORD{D3DCMP_LESSEQUAL});  // the device's default again
  EXPECT_EQ(RenderState(r, D3DRS_CULLMODE), DWORD{D3DCULL_CCW});
  EXPECT_EQ(StageState(r, 0, D3DTSS_MAGFILTER), DWORD{D3DTEXF_LINEAR});
  EXPECT_EQ(StageState(r, 0, D3DTSS_MINFILTER), DWORD{D3DTEXF_LINEAR});
  EXPECT_EQ(StageState(r, 1, D3DTSS_MAGFILTER), DWORD{D3DTEXF_POINT});
  EXPECT_TRUE(r.BeginScene());
  r.EndScene();
}

TEST(DeviceLoss, LightsThatWereSetAreGivenBackWithTheirEnabledState) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  r.SetPointLight(0, 500, -100, 500, 1, 1, 1, 0.001f, 10000);
  r.EnableLight(0);
  r.SetDirectionalLight(2, 0, -1, 0, 0.5f, 0.5f, 0.5f);
  LoseDevice(r.device, 1);
  EXPECT_FALSE(r.BeginScene());
  recording.Forget();
  EXPECT_FALSE(r.BeginScene());
  const Lines calls = recording.Calls();
  const Lines lights = [&] {
    Lines out;
    for (const std::string& line : calls) {
      if (line.rfind("SetLight(", 0) == 0 || line.rfind("LightEnable(", 0) == 0) out.push_back(line);
    }
    return out;
  }();
  EXPECT_EQ(lights,
            (Lines{"SetLight(0, POINT, diffuse (1 1 1 0), specular (1 1 1 0), ambient (0 0 0 0), position (500 -100 "
                   "500), direction (0 0 0), range 10000, attenuation 1 0.001 0)",
                   "LightEnable(0, 1)",
                   "SetLight(2, DIRECTIONAL, diffuse (0.5 0.5 0.5 0), specular (1 1 1 0), ambient (0 0 0 0), position "
                   "(0 0 0), direction (0 -1 0), range 0, attenuation 0 0 0)",
                   "LightEnable(2, 0)"}));
  BOOL enabled = FALSE;
  r.device->GetLightEnable(0, &enabled);
  EXPECT_TRUE(enabled);
}

TEST(DeviceLoss, RenderTargetSetsAreRemadeAndClearedAfterTheReset) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  r.renderTargetsEnabled = 1;
  r.renderTargetCount = 2;
  r.renderTargetFormat = D3DFMT_X8R8G8B8;
  r.renderTargetDepthFormat = D3DFMT_D24X8;
  r.renderTargetSize[0] = 32;
  r.renderTargetSize[1] = 16;
  for (int set = 0; set < 2; ++set) {
    const UINT side = static_cast<UINT>(r.renderTargetSize[set]);
    r.device->CreateTexture(side, side, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                            &r.renderTargetTexture[set]);
    r.renderTargetTexture[set]->GetSurfaceLevel(0, &r.renderTargetSurface[set]);
    r.device->CreateDepthStencilSurface(side, side, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, &r.renderTargetDepth[set]);
  }
  r.device->GetViewport(&r.viewport);
  const int live = LiveObjectCount();
  LoseDevice(r.device, 0);
  recording.Forget();
  EXPECT_FALSE(r.BeginScene());
  const Lines calls = recording.Calls();
  EXPECT_TRUE(Contains(calls, "Reset(64x64, X8R8G8B8, windowed) -> D3D_OK")) << ::testing::PrintToString(calls);
  EXPECT_EQ(LiveObjectCount(), live);
  for (int set = 0; set < 2; ++set) {
    EXPECT_NE(r.renderTargetTexture[set], nullptr);
    EXPECT_NE(r.renderTargetSurface[set], nullptr);
    EXPECT_NE(r.renderTargetDepth[set], nullptr);
  }
  EXPECT_EQ(r.currentTarget, kTargetScreen);
  EXPECT_EQ(r.savedRenderTarget, nullptr);
  EXPECT_TRUE(Contains(calls, "SetViewport(0, 0, 32, 32, 0, 1)"));
  EXPECT_TRUE(Contains(calls, "SetViewport(0, 0, 16, 16, 0, 1)"));
  EXPECT_TRUE(Contains(calls, "Clear(0, 3, 0x00000000, 1, 0)"));
  EXPECT_EQ(r.GetOption("J"), 13);
}

TEST(DeviceLoss, AFailedResetIsTriedAgainNextFrame) {
  RecordingRenderer recording;
  CRenderer& r = *recording.renderer;
  // A default-pool texture the renderer does not know keeps Reset from running.
  IDirect3DTexture8* stray = nullptr;
  r.device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &stray);
  LoseDevice(r.device, 0);
  EXPECT_FALSE(r.BeginScene());
  EXPECT_FALSE(r.BeginScene());
  stray->Release();
  recording.Forget();
  EXPECT_FALSE(r.BeginScene());
  EXPECT_TRUE(Contains(recording.Calls(), "Reset(64x64, X8R8G8B8, windowed) -> D3D_OK"));
  EXPECT_TRUE(r.BeginScene());
  r.EndScene();
}

TEST(DeviceLoss, NoDeviceNoFrame) {
  CRenderer r;
  r.trianglesDrawn = 3;
  EXPECT_FALSE(r.BeginScene());
  EXPECT_EQ(r.trianglesDrawn, 0);
}

}  // namespace
