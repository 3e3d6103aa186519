// The device front end on the recording backend: defaults, Reset, loss emulation, the recorded
// call texts, reference counts and the lock and draw guards.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/backend.h"
#include "platform/gfx/d3d8.h"
#include "tests/gfx/windowed_parameters.h"

using namespace d3d8;

namespace {

// Gives each test a fresh factory and a 64×48 device on the recording backend, with the calls
// written to log. SetUp empties the log last, so call texts and scripted failure counts start with
// the test. TearDown is itself a check: both reference counts must reach 0 and no object may be
// left alive, so a test has to release whatever it takes.
class Recording : public ::testing::Test {
 protected:
  void SetUp() override {
    UseRecordingBackend(&log);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(64, 48);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    log.Clear();
  }
  void TearDown() override {
    // googletest runs TearDown even when an ASSERT ends SetUp early, so either pointer may still
    // be null here.
    if (dev) {
      EXPECT_EQ(dev->Release(), 0u);
    }
    if (d3d) {
      EXPECT_EQ(d3d->Release(), 0u);
    }
    EXPECT_EQ(LiveObjectCount(), 0);
    // log dies with the fixture, so the backend that was given its address is replaced first.
    UseOpenGLBackend();
  }
  DWORD Rs(D3DRENDERSTATETYPE s) {
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(dev->GetRenderState(s, &v), D3D_OK);
    return v;
  }
  DWORD Ts(DWORD stage, D3DTEXTURESTAGESTATETYPE t) {
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(dev->GetTextureStageState(stage, t, &v), D3D_OK);
    return v;
  }
  RecordingLog log;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* dev = nullptr;
};

struct StateDefault {
  D3DRENDERSTATETYPE state;
  DWORD value;
};

// What a new device and one after Reset must both report. ZENABLE is on because Direct3D starts it
// so for a device with an automatic depth surface.
const StateDefault kRenderDefaults[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE}, {D3DRS_ZWRITEENABLE, TRUE}, {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_SHADEMODE, D3DSHADE_GOURAUD}, {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_ALPHATESTENABLE, FALSE}, {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_ALPHAREF, 0},
    {D3DRS_LIGHTING, TRUE}, {D3DRS_SPECULARENABLE, FALSE}, {D3DRS_AMBIENT, 0}, {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_LOCALVIEWER, TRUE}, {D3DRS_NORMALIZENORMALS, FALSE}, {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2}, {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL}, {D3DRS_FOGENABLE, FALSE}, {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS}, {D3DRS_STENCILREF, 0}, {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF}, {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP}, {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE}, {D3DRS_CLIPPING, TRUE}, {D3DRS_DITHERENABLE, FALSE},
    {D3DRS_WRAP0, 0}, {D3DRS_WRAP1, 0}, {D3DRS_ZBIAS, 0},
};

// Checks the device through its getters alone, so it fits any moment when the state should be
// fresh. Width and height are those the device was last created or reset with, since the default
// viewport covers the whole back buffer.
void ExpectDefaults(IDirect3DDevice8* dev, UINT width, UINT height) {
  for (const StateDefault& d : kRenderDefaults) {
    // No default in the table has this value, so a getter that reports success but writes nothing
    // is caught.
    DWORD v = 0xDEADBEEF;
    ASSERT_EQ(dev->GetRenderState(d.state, &v), D3D_OK);
    EXPECT_EQ(v, d.value) << "render state " << d.state;
  }
  for (DWORD s = 0; s < 8; ++s) {
    DWORD v;
    dev->GetTextureStageState(s, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, s == 0 ? DWORD(D3DTOP_MODULATE) : DWORD(D3DTOP_DISABLE)) << "stage " << s;
    dev->GetTextureStageState(s, D3DTSS_ALPHAOP, &v);
    EXPECT_EQ(v, s == 0 ? DWORD(D3DTOP_SELECTARG1) : DWORD(D3DTOP_DISABLE)) << "stage " << s;
    // Only TEXCOORDINDEX depends on the stage: stage 3, say, reads coordinate set 3. The values
    // hold for the disabled stages too.
    const struct {
      D3DTEXTURESTAGESTATETYPE t;
      DWORD v;
    } perStage[] = {{D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_CURRENT},
                    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
                    {D3DTSS_TEXCOORDINDEX, s},         {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
                    {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP}, {D3DTSS_MAGFILTER, D3DTEXF_POINT},
                    {D3DTSS_MINFILTER, D3DTEXF_POINT}, {D3DTSS_MIPFILTER, D3DTEXF_NONE}};
    for (const auto& p : perStage) {
      dev->GetTextureStageState(s, p.t, &v);
      EXPECT_EQ(v, p.v) << "stage " << s << " state " << p.t;
    }
    // A non-null mark, never dereferenced: only a call that writes null over it passes.
    IDirect3DBaseTexture8* t = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    dev->GetTexture(s, &t);
    EXPECT_EQ(t, nullptr);
  }
  for (D3DTRANSFORMSTATETYPE ts : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) {
    D3DMATRIX m;
    dev->GetTransform(ts, &m);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], i == j ? 1.0f : 0.0f);
  }
  D3DVIEWPORT8 vp;
  dev->GetViewport(&vp);
  EXPECT_EQ(vp.X, 0u);
  EXPECT_EQ(vp.Y, 0u);
  EXPECT_EQ(vp.Width, width);
  EXPECT_EQ(vp.Height, height);
  EXPECT_EQ(vp.MinZ, 0.0f);
  EXPECT_EQ(vp.MaxZ, 1.0f);
  D3DLIGHT8 l;
  EXPECT_EQ(dev->GetLight(0, &l), D3DERR_INVALIDCALL);  // no light is set
}

}  // namespace

TEST_F(Recording, NewDeviceHasDirect3DDefaults) { ExpectDefaults(dev, 64, 48); }

TEST_F(Recording, ResetRevertsEveryStateButKeepsManagedResourcesAndShaders) {
  IDirect3DTexture8* tex = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  const DWORD decl[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
  DWORD shader = 0;
  ASSERT_EQ(dev->CreateVertexShader(decl, nullptr, &shader, 0), D3D_OK);
  // Direct3D tells shader handles from vertex format codes by the lowest bit, which is set in
  // handles only.
  EXPECT_EQ(shader & 1u, 1u);
  // The calls below move states of several kinds off their defaults, among them a render state, a
  // stage operation, a texture binding and the viewport; ExpectDefaults after the Reset would find
  // one of these that stayed.
  dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);
  dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  dev->SetTexture(0, tex);
  D3DMATRIX m = {};
  m._11 = 2;
  dev->SetTransform(D3DTS_VIEW, &m);
  D3DLIGHT8 light = {};
  light.Type = D3DLIGHT_POINT;
  light.Range = 10;
  dev->SetLight(3, &light);
  dev->LightEnable(3, TRUE);
  D3DVIEWPORT8 small = {1, 2, 10, 10, 0.0f, 1.0f};
  EXPECT_EQ(dev->SetViewport(&small), D3D_OK);
  dev->SetVertexShader(shader);

  // The new size differs from the old one, so a viewport left at 64×48 would show.
  D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(80, 60);
  ASSERT_EQ(dev->Reset(&pp), D3D_OK) << LastRefusal();
  ExpectDefaults(dev, 80, 60);
  DWORD v = 1;
  dev->GetVertexShader(&v);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(dev->SetVertexShader(shader), D3D_OK);  // handles survive Reset
  D3DLOCKED_RECT lr;
  EXPECT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);  // the managed texture survives
  tex->UnlockRect(0);
  // Dropping the binding at Reset took nothing from the program's own reference, which is given
  // back only here.
  EXPECT_EQ(tex->Release(), 0u);
  dev->DeleteVertexShader(shader);
}

TEST_F(Recording, ResetIsRefusedWhileADefaultPoolResourceOrTheBackBufferIsHeld) {
  // Three holders are tried in turn, each given back before the next, so every refusal has one
  // cause.
  D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(64, 48);
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_DEFAULT, &vb), D3D_OK);
  EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);
  EXPECT_NE(std::string(LastRefusal()).find("vb#1"), std::string::npos) << LastRefusal();
  // A refused call is recorded too, with its result after the arrow.
  EXPECT_EQ(log.calls.back().text, "Reset(64x48, X8R8G8B8, windowed) -> D3DERR_INVALIDCALL");
  vb->Release();

  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(dev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);
  EXPECT_NE(std::string(LastRefusal()).find("back buffer"), std::string::npos) << LastRefusal();
  // The count covers the program's references only; the device keeps the surface itself.
  EXPECT_EQ(back->Release(), 0u);

  IDirect3DTexture8* rt = nullptr;
  ASSERT_EQ(dev->CreateTexture(128, 128, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(rt->GetSurfaceLevel(0, &level), D3D_OK);
  EXPECT_EQ(rt->Release(), 1u);  // the surface keeps its texture
  // The program holds no reference to the texture any more, yet the surface keeps it alive in the
  // default pool, and that is enough to refuse.
  EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);
  EXPECT_EQ(level->Release(), 0u);
  EXPECT_EQ(dev->Reset(&pp), D3D_OK) << LastRefusal();
}

TEST_F(Recording, ScriptedLossGivesLostThenNotResetUntilReset) {
  // The argument is the number of D3DERR_DEVICELOST answers; after those the device says
  // D3DERR_DEVICENOTRESET until a Reset succeeds. Here the third and fourth queries get that.
  log.ScriptLoss(2);
  const HRESULT expected[] = {D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, D3DERR_DEVICENOTRESET};
  for (HRESULT hr : expected) EXPECT_EQ(dev->TestCooperativeLevel(), hr);
  // Present goes on failing as lost even once the device could be reset.
  EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(64, 48);
  EXPECT_EQ(dev->Reset(&pp), D3D_OK);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(log.Lines("TestCooperativeLevel").back(), "TestCooperativeLevel() -> D3D_OK");
}

TEST_F(Recording, LoseDeviceRefusesResetWhileLost) {
  LoseDevice(dev, 1);
  D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(64, 48);
  // This Reset comes before the single lost answer is used up. It is refused and does not use it
  // up: the next query still says lost, and only the one after says not reset.
  EXPECT_EQ(dev->Reset(&pp), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(dev->Reset(&pp), D3D_OK);
  EXPECT_EQ(dev->TestCooperativeLevel(), D3D_OK);
}

TEST_F(Recording, CallsAreRecordedInOrderWithReadableArguments) {
  dev->SetRenderState(D3DRS_ZENABLE, 1);
  dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  dev->SetRenderState(D3DRS_AMBIENT, 0x00FF8000);
  dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  dev->SetTextureStageState(1, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  IDirect3DTexture8* tex = nullptr;
  dev->CreateTexture(16, 16, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &tex);
  dev->SetTexture(0, tex);
  dev->SetTexture(0, nullptr);
  tex->Release();
  // The text depends on the state: a blend factor is named, a colour is in hexadecimal, ZENABLE is
  // a plain number. Objects are named by kind and number, and Release shows the count it returned.
  const std::vector<std::string> expected = {
      "SetRenderState(ZENABLE, 1)",
      "SetRenderState(SRCBLEND, SRCALPHA)",
      "SetRenderState(AMBIENT, 0x00FF8000)",
      "SetTextureStageState(0, COLORARG2, DIFFUSE)",
      "SetTextureStageState(1, MINFILTER, LINEAR)",
      "CreateTexture(16, 16, 1, 0, R5G6B5, MANAGED) -> tex#1",
      "SetTexture(0, tex#1)",
      "SetTexture(0, null)",
      "tex#1.Release() -> 0",
  };
  // The full list is compared, so a call the layer makes to itself must not turn up, such as one
  // made while unbinding the texture.
  EXPECT_EQ(log.Lines(), expected);
}

TEST_F(Recording, DrawPrimitiveUpRecordsItsVertices) {
  struct Quad {
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
  } q[4] = {{10, 20, 0.01f, 1, 0xFFFFFFFF, 0, 0},
            {110, 20, 0.01f, 1, 0xFFFFFFFF, 1, 0},
            {110, 70, 0.01f, 1, 0xFFFFFFFF, 1, 1},
            {10, 70, 0.01f, 1, 0xFFFFFFFF, 0, 1}};
  dev->SetVertexShader(0x144);
  EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, 28), D3DERR_INVALIDCALL);  // outside a scene
  dev->BeginScene();
  ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, 28), D3D_OK);
  dev->EndScene();
  // EndScene is the last entry, so the draw is the one before. The reference stays good because no
  // call is recorded after it is taken.
  const RecordedCall& c = log.calls[log.calls.size() - 2];
  EXPECT_EQ(c.text, "DrawPrimitiveUP(TRIANGLEFAN, 2, 28)");
  // A fan of 2 triangles has 2 + 2 = 4 vertices; at 28 bytes each, 112 bytes are kept.
  ASSERT_EQ(c.data.size(), 4u * 28);
  EXPECT_EQ(std::memcmp(c.data.data(), q, sizeof q), 0);
}

TEST_F(Recording, LiveObjectsAreCountedUntilTheLastRelease) {
  int before = LiveObjectCount();  // factory, device and the device's own surfaces
  IDirect3DTexture8* tex = nullptr;
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  dev->CreateTexture(8, 8, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex);
  EXPECT_EQ(tex->GetLevelCount(), 4u);  // 8, 4, 2, 1
  dev->CreateVertexBuffer(64, 0, 0x42, D3DPOOL_MANAGED, &vb);
  dev->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
  dev->SetTexture(1, tex);
  dev->SetStreamSource(0, vb, 16);
  dev->SetIndices(ib, 0);
  // The texture counts once, whatever its number of levels.
  EXPECT_EQ(LiveObjectCount(), before + 3);
  // Released while still bound: the device keeps them until it lets go of them.
  EXPECT_EQ(tex->Release(), 0u);
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(ib->Release(), 0u);
  EXPECT_EQ(LiveObjectCount(), before + 3);
  IDirect3DBaseTexture8* got = nullptr;
  // GetTexture adds a reference for the caller, even to a texture whose own count had fallen to 0,
  // so it is released again below.
  dev->GetTexture(1, &got);
  EXPECT_EQ(got, tex);
  got->Release();
  dev->SetTexture(1, nullptr);
  dev->SetStreamSource(0, nullptr, 0);
  dev->SetIndices(nullptr, 0);
  EXPECT_EQ(LiveObjectCount(), before);
}

TEST_F(Recording, ReleasingTheDeviceFreesWhatItStillBinds) {
  IDirect3DTexture8* tex = nullptr;
  dev->CreateTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex);
  // Once the program releases it, this binding is the texture's only holder.
  dev->SetTexture(0, tex);
  tex->Release();
  // TearDown releases the device and the factory and finds nothing left.
}

TEST_F(Recording, LocksPairAndStayInsideTheResource) {
  IDirect3DTexture8* tex = nullptr;
  dev->CreateTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex);
  D3DLOCKED_RECT lr;
  EXPECT_EQ(tex->UnlockRect(0), D3DERR_INVALIDCALL);
  ASSERT_EQ(tex->LockRect(1, &lr, nullptr, 0), D3D_OK);
  // Level 1 is 2 texels wide at 4 bytes each.
  EXPECT_EQ(lr.Pitch, 8);
  EXPECT_EQ(tex->LockRect(1, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(tex->UnlockRect(1), D3D_OK);
  // Two levels were made, so 0 and 1 are the valid ones.
  EXPECT_EQ(tex->LockRect(2, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  // Right is 5 in a texture 4 wide; the other edges fit.
  RECT outside = {2, 2, 5, 3};
  EXPECT_EQ(tex->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);
  tex->Release();

  IDirect3DVertexBuffer8* vb = nullptr;
  dev->CreateVertexBuffer(72, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_MANAGED, &vb);
  BYTE* p = nullptr;
  EXPECT_EQ(vb->Lock(0, 73, &p, 0), D3DERR_INVALIDCALL);
  // 48 + 24 ends exactly at byte 72 and is allowed, where the 73 above is one too many.
  ASSERT_EQ(vb->Lock(48, 24, &p, 0), D3D_OK);
  // Size 0 means the whole buffer, so the range is fine; the lock still held is what refuses it.
  EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL);
  dev->SetStreamSource(0, vb, 24);
  dev->SetVertexShader(0x142);
  dev->BeginScene();
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // locked
  vb->Unlock();
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
  // 72 bytes at a stride of 24 are 3 vertices, just enough for one triangle from vertex 0.
  // Starting at 1 would need vertex 3, which would end at byte 96.
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL);  // past the end
  dev->EndScene();
  dev->SetStreamSource(0, nullptr, 0);
  vb->Release();
}

TEST_F(Recording, IndexedDrawsRefuseIndicesBeyondTheVertices) {
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  dev->CreateVertexBuffer(3 * 16, 0, 0x42, D3DPOOL_MANAGED, &vb);
  dev->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib);
  BYTE* p;
  ib->Lock(0, 0, &p, D3DLOCK_NOSYSLOCK);
  // The first triangle stays within the buffer's 3 vertices; the second uses index 3, which would
  // be a fourth.
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();
  dev->SetStreamSource(0, vb, 16);
  dev->SetIndices(ib, 0);
  dev->SetVertexShader(0x42);
  dev->BeginScene();
  // Only the indices the draw reads are judged: the 3 further on in the buffer does not matter to
  // this one.
  EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3D_OK);
  // Naming 4 vertices in the call does not help: the buffer ends after 3.
  EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);  // index 3
  // 2 triangles from index 3 need indices 3 to 8, and the buffer has 6.
  EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 3, 2), D3DERR_INVALIDCALL);  // past the indices
  dev->EndScene();
  dev->SetStreamSource(0, nullptr, 0);
  dev->SetIndices(nullptr, 0);
  vb->Release();
  ib->Release();
}

TEST_F(Recording, ScriptedCreationFailures) {
  // Counts texture creations from 1, so the first passes and the second fails.
  log.failCreateTextureAt = 2;
  IDirect3DTexture8* a = nullptr;
  IDirect3DTexture8* b = nullptr;
  EXPECT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &a), D3D_OK);
  EXPECT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &b), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(log.calls.back().text, "CreateTexture(4, 4, 1, 0, A8R8G8B8, MANAGED) -> D3DERR_OUTOFVIDEOMEMORY");
  a->Release();

  log.failCreateDeviceAt = 1;  // counted from the fixture's Clear
  IDirect3DDevice8* second = nullptr;
  D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(32, 32);
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &second),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(second, nullptr);
  // The failure is spent by the first attempt, so the same call now works.
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &second), D3D_OK);
  EXPECT_EQ(second->Release(), 0u);
}

TEST_F(Recording, LightEnableOnANewIndexCreatesTheDefaultLight) {
  // Direct3D fills a light that was never set with a white directional one along +z when it is
  // enabled; the checks below read it back.
  ASSERT_EQ(dev->LightEnable(5, TRUE), D3D_OK);
  D3DLIGHT8 l;
  ASSERT_EQ(dev->GetLight(5, &l), D3D_OK);
  EXPECT_EQ(l.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(l.Diffuse.r, 1.0f);
  EXPECT_EQ(l.Diffuse.g, 1.0f);
  EXPECT_EQ(l.Diffuse.b, 1.0f);
  EXPECT_EQ(l.Direction.z, 1.0f);
  BOOL on = FALSE;
  dev->GetLightEnable(5, &on);
  EXPECT_TRUE(on);
}

TEST_F(Recording, BackBufferReadBackShowsTheClearColour) {
  ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0), D3D_OK);
  EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);  // no stencil bits
  IDirect3DSurface8* back = nullptr;
  dev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(desc.Width, 64u);
  D3DLOCKED_RECT lr;
  EXPECT_EQ(back->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);  // read-only only
  ASSERT_EQ(back->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // The last pixel, row 47 and column 63 at 4 bytes each. Stepping by Pitch rather than by 64 × 4
  // allows for padded rows. Bytes lie as blue, green, red in memory, so 0x336699 reads 99, 66, 33.
  const uint8_t* px = static_cast<const uint8_t*>(lr.pBits) + 47 * lr.Pitch + 63 * 4;
  EXPECT_EQ(px[0], 0x99);
  EXPECT_EQ(px[1], 0x66);
  EXPECT_EQ(px[2], 0x33);
  back->UnlockRect();
  back->Release();
}

TEST_F(Recording, RenderTargetsPairWithTheirDepthSurfaceAndReturnAtReset) {
  IDirect3DTexture8* rt = nullptr;
  EXPECT_EQ(dev->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &rt),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(dev->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt), D3D_OK);
  IDirect3DSurface8 *colour = nullptr, *back = nullptr, *own = nullptr, *stencilDepth = nullptr, *seen = nullptr;
  ASSERT_EQ(rt->GetSurfaceLevel(0, &colour), D3D_OK);
  ASSERT_EQ(dev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(dev->GetDepthStencilSurface(&own), D3D_OK);
  ASSERT_EQ(dev->CreateDepthStencilSurface(32, 32, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &stencilDepth), D3D_OK);
  // Marks the back buffer while it is still the target. The loop then clears the texture to white,
  // and the blue byte read afterwards must still be 0x33, not 0xFF.
  ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0), D3D_OK);
  // A depth surface and the results it brings: with none bound, the getter finds nothing and both
  // depth and stencil clears are refused; with no stencil bits only the stencil clear is.
  struct Case {
    IDirect3DSurface8* depth;
    HRESULT getDepth, clearDepth, clearStencil;
  } cases[] = {{nullptr, D3DERR_NOTFOUND, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL},
               {own, D3D_OK, D3D_OK, D3DERR_INVALIDCALL},  // the back buffer's D24X8: no stencil
               {stencilDepth, D3D_OK, D3D_OK, D3D_OK}};
  for (const Case& c : cases) {
    // The back buffer's own 64×48 depth surface also serves the smaller 32×32 target, so the sizes
    // need not match.
    ASSERT_EQ(dev->SetRenderTarget(colour, c.depth), D3D_OK) << LastRefusal();
    EXPECT_EQ(dev->GetDepthStencilSurface(&seen), c.getDepth);
    if (c.getDepth == D3D_OK) {
      EXPECT_EQ(seen, c.depth);
      seen->Release();
    }
    EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), c.clearDepth);
    EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), c.clearStencil);
    // A clear of the target leaves the back buffer's pixels alone.
    EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
  }
  D3DLOCKED_RECT lr;
  ASSERT_EQ(back->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<const uint8_t*>(lr.pBits)[0], 0x33);
  back->UnlockRect();
  // The program lets go of everything while the target and its depth surface stay bound: they
  // live on (the level keeps its texture) until Reset puts the device's own surfaces back.
  const int live = LiveObjectCount();
  // The last case left colour and stencilDepth bound, while back and own belong to the device, so
  // none of the five releases frees anything.
  colour->Release();
  rt->Release();
  stencilDepth->Release();
  back->Release();
  own->Release();
  EXPECT_EQ(LiveObjectCount(), live);
  ASSERT_EQ(dev->GetRenderTarget(&seen), D3D_OK);
  D3DSURFACE_DESC desc;
  seen->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 32u);
  seen->Release();
  D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(64, 48);
  // Reset accepts this although default pool objects are still bound: only those the program
  // itself holds stand in its way.
  ASSERT_EQ(dev->Reset(&pp), D3D_OK) << LastRefusal();
  // The three are the texture, its level and the stencil depth surface, freed as Reset unbinds
  // them.
  EXPECT_EQ(LiveObjectCount(), live - 3);
  ASSERT_EQ(dev->GetRenderTarget(&seen), D3D_OK);
  seen->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 64u);
  seen->Release();
  ASSERT_EQ(dev->GetDepthStencilSurface(&seen), D3D_OK);
  seen->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_D24X8);
  seen->Release();
}

// Needs a factory but no device, so it works without the fixture and has to switch the backends
// and check for leftovers itself.
TEST(RecordingFactory, ReportsTheLayersCapabilitiesAndFormats) {
  RecordingLog log;
  UseRecordingBackend(&log);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(Direct3DCreate8(120), nullptr);
  D3DCAPS8 caps;
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.MaxTextureWidth, 2048u);
  EXPECT_EQ(caps.MaxSimultaneousTextures, 4u);
  EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3);
  EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_MODULATE2X);
  EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_ADDSIGNED);
  EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_SUBTRACT);
  // The major version sits in bits 8 to 15, so any 1.x passes.
  EXPECT_EQ((caps.VertexShaderVersion >> 8) & 0xFF, 1u);
  EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(1, 4));
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3DERR_NOTAVAILABLE);
  for (D3DFORMAT f : {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16, D3DFMT_D32})
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, f), D3D_OK);
  EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D15S1),
            D3DERR_NOTAVAILABLE);
  // Set after the factory was made: the modes are read when they are asked for. Index 1 is the
  // second, and 2 is one past the end.
  log.adapterModes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
  ASSERT_EQ(d3d->GetAdapterModeCount(0), 2u);
  D3DDISPLAYMODE m;
  EXPECT_EQ(d3d->EnumAdapterModes(0, 1, &m), D3D_OK);
  EXPECT_EQ(m.Width, 1024u);
  EXPECT_EQ(d3d->EnumAdapterModes(0, 2, &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d->Release(), 0u);
  EXPECT_EQ(LiveObjectCount(), 0);
  UseOpenGLBackend();
}
