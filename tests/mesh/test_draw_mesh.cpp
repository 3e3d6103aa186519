// CRenderer::DrawMesh, CRenderer::DrawFace and the buffers' own effects on the recording
// backend: which path a buffer takes, what each path sets and draws, the render-target guard,
// option "d", the stencil rule, the blend and environment effects, and ReadShader.
#include <algorithm>
#include <string>

#include "client/logo/logo_scripts.h"
#include "lib3d/model/object3d.h"
#include "lib3d/shader/shader_compiler.h"
#include "platform/gfx/d3dx8_effect.h"
#include "tests/mesh/recording_device.h"
#include "tests/mesh/test_meshes.h"

namespace {

constexpr uint32_t kClientFlags = 0x1 | 0x4 | 0x8 | 0x80 | 0x200000;

class DrawMesh : public RecordingDevice {
 protected:
  void SetUp() override {
    RecordingDevice::SetUp();
    dev->BeginScene();
  }
  void TearDown() override {
    dev->EndScene();
    for (d3d8::ID3DXEffect*& e : renderer.effects)
      if (e) {
        e->Release();
        e = nullptr;
      }
    if (renderer.tweenDeclaration) dev->DeleteVertexShader(renderer.tweenDeclaration);
    dev->SetTexture(0, nullptr);
    dev->SetTexture(1, nullptr);
    dev->SetStreamSource(0, nullptr, 0);
    dev->SetStreamSource(1, nullptr, 0);
    dev->SetIndices(nullptr, 0);
    for (TextureId id = 0; id < kTextureSlotCount; ++id)
      if (renderer.IsTextureValid(id)) renderer.ReleaseTexture(id);
    RecordingDevice::TearDown();
  }

  // A two-face quad mesh; face f has texture textures[f] and alpha alphas[f].
  void MakeQuad(CObject3D& m, std::vector<int16_t> textures = {0, 0}, std::vector<uint8_t> alphas = {0, 0}) {
    ASSERT_TRUE(m.Allocate(4, 2));
    for (int i = 0; i < 4; ++i) m.vertices[i].position.Set(static_cast<float>(i & 1), 0, static_cast<float>(i >> 1));
    m.AddQuad(0, 0, 1, 3, 2);
    for (int f = 0; f < 2; ++f) {
      m.faces[f].texture = textures[f];
      m.faces[f].alpha = alphas[f];
    }
    m.LinkFaces();
    m.ComputeNormals(-1);
  }

  CVertexBuffer* Filled(uint32_t flags) {
    CObject3D m;
    MakeQuad(m);
    CVertexBuffer* b = new CVertexBuffer;
    b->SetRenderer(&renderer);
    EXPECT_EQ(b->FillFromMesh(&m, flags), d3d8::D3D_OK);
    m.Clear();
    return b;
  }

  void Draw(CVertexBuffer* b) {
    log.Clear();
    renderer.DrawMesh(b);
  }

  size_t Count(const std::string& prefix) const { return log.Lines(prefix).size(); }
  bool Has(const std::string& line) const {
    const std::vector<std::string> all = log.Lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
};

TEST_F(DrawMesh, RenderTargetGuardCountsButDrawsNothing) {
  CVertexBuffer* b = Filled(0x2 | 0x4);
  renderer.currentTarget = 35;  // a render-target set while render targets are disabled
  renderer.verticesDrawn = renderer.trianglesDrawn = 0;
  Draw(b);
  EXPECT_EQ(renderer.verticesDrawn, 4);
  EXPECT_EQ(renderer.trianglesDrawn, 2);
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
  EXPECT_EQ(Count("SetStreamSource"), 0u);
  renderer.DrawMesh(nullptr);  // no buffer: nothing at all
  EXPECT_EQ(renderer.verticesDrawn, 4);
  Free(b);
}

TEST_F(DrawMesh, PlainDrawSetsStreamFormatStagesAndEndStates) {
  CVertexBuffer* b = Filled(0x2 | 0x4);
  Draw(b);
  const std::vector<std::string> lines = log.Lines();
  auto at = [&](const std::string& prefix) {
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }) -
           lines.begin();
  };
  const long stream = at("SetStreamSource(0, vb#"), shader = at("SetVertexShader(0x00000142)"),
             indices = at("SetIndices(ib#"), draw = at("DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 0, 2)"),
             end = at("SetTextureStageState(1, COLOROP, DISABLE)");
  EXPECT_LT(stream, shader);
  EXPECT_LT(shader, indices);
  EXPECT_LT(indices, draw);
  EXPECT_LT(draw, end);
  EXPECT_LT(end, static_cast<long>(lines.size()));
  EXPECT_TRUE(Has("SetTextureStageState(0, COLOROP, MODULATE)"));
  EXPECT_TRUE(Has("SetTextureStageState(0, ALPHAARG2, DIFFUSE)"));
  EXPECT_TRUE(Has("SetTextureStageState(1, TEXCOORDINDEX, 1)"));
  EXPECT_EQ(Count("SetRenderState(STENCILPASS"), 0u);  // the plain draw sets no stencil state
  Free(b);
}

TEST_F(DrawMesh, LitFormatWithoutTextureGetsTheWhiteMaterial) {
  CVertexBuffer* b = Filled(kClientFlags);
  ASSERT_EQ(b->format, 5);
  renderer.currentTexture0 = kNoTexture;
  Draw(b);
  d3d8::D3DMATERIAL8 m{};
  dev->GetMaterial(&m);
  EXPECT_EQ(m.Diffuse.r, 1);
  EXPECT_EQ(m.Specular.b, 1);
  EXPECT_EQ(m.Emissive.g, 0);
  EXPECT_EQ(m.Power, 20);
  EXPECT_EQ(Count("SetVertexShader(0x00000112)"), 1u);
  Free(b);
}

TEST_F(DrawMesh, MorphFramesDrawTweenedThroughTheDeclaration) {
  CVertexBuffer* b = Filled(kClientFlags | 0x80000);
  ASSERT_EQ(b->morphFrameCount, 1);
  ASSERT_NE(b->morphBuffers, nullptr);
  ASSERT_NE(b->morphBuffers[0], nullptr);
  b->tweenFactor = 0.25f;
  Draw(b);
  ASSERT_NE(renderer.tweenDeclaration, 0u);
  const uint32_t declaration = renderer.tweenDeclaration;
  char shader[64];
  std::snprintf(shader, sizeof shader, "SetVertexShader(0x%08X)", declaration);
  EXPECT_TRUE(Has(shader));
  EXPECT_EQ(Count("SetStreamSource(1, vb#"), 1u);
  EXPECT_TRUE(Has("SetRenderState(TWEENFACTOR, 0.25)")) << log.Lines("SetRenderState(TWEEN")[0];
  EXPECT_GE(Count("DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 0, 2)"), 1u);
  Draw(b);
  EXPECT_EQ(renderer.tweenDeclaration, declaration);  // made once
  EXPECT_EQ(Count("CreateVertexShader"), 0u);
  Free(b);
}

TEST_F(DrawMesh, FormatEightKeepsTheStreamsAndShaderSetBefore) {
  CVertexBuffer* b = Filled(0x2 | 0x4);
  b->format = 8;
  Draw(b);
  EXPECT_EQ(Count("SetStreamSource"), 0u);
  EXPECT_EQ(Count("SetVertexShader"), 0u);
  Free(b);
}

TEST_F(DrawMesh, OptionDChoosesTheAlphaKindsOfRangesAndTheStencilRuleMarksEachRange) {
  CObject3D m;
  MakeQuad(m, {0, 0}, {0, 1});
  CVertexBuffer* b = renderer.UploadMesh(&m, kClientFlags);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->drawRanges.size(), 2u);
  // A third range of alpha kind 2, which no value of "d" draws.
  DrawRange kind2 = b->drawRanges[1];
  kind2.alpha = 2;
  b->drawRanges.push_back(kind2);
  struct Case {
    int32_t d;
    std::vector<std::string> draws;
  } cases[] = {
      {0, {"DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 0, 1)"}},
      {1, {"DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 0, 1)", "DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 3, 1)"}},
      {2, {"DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 3, 1)"}},
      {3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    *renderer.OptionRef("d") = c.d;
    Draw(b);
    EXPECT_EQ(log.Lines("DrawIndexedPrimitive"), c.draws);
    // "Stencil : Replace at End" was never set: it reads -666, so every range is a last pass.
    EXPECT_EQ(Count("SetRenderState(STENCILPASS, REPLACE)"), c.draws.size());
  }
  *renderer.OptionRef("d") = 1;
  Draw(b);
  EXPECT_TRUE(Has("SetRenderState(ALPHABLENDENABLE, 0)"));
  EXPECT_TRUE(Has("SetRenderState(DESTBLEND, INVSRCALPHA)"));
  *renderer.OptionRef("Stencil : Replace at End") = 0;
  Draw(b);
  EXPECT_EQ(Count("SetRenderState(STENCILPASS"), 0u);
  Free(b);
  m.Clear();
}

TEST_F(DrawMesh, AnEffectFlagWithoutAnEffectDrawsNothing) {
  CVertexBuffer* b = Filled(0x2 | 0x4);
  b->flags |= MeshFlags::kOwnEffect;
  Draw(b);
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
  EXPECT_EQ(Count("SetTextureStageState(1, COLOROP, DISABLE)"), 0u);
  Free(b);
}

TEST_F(DrawMesh, TwoTextureBlendTakesItsSlotByTheStageOperations) {
  CVertexBuffer* b = Filled(0x40);
  ASSERT_EQ(b->format, 4);
  renderer.stage0ColorOp = 4;  // MODULATE
  renderer.stage1ColorOp = 7;  // ADD
  Draw(b);
  for (int slot = 2; slot <= 5; ++slot) EXPECT_NE(renderer.effects[slot], nullptr) << slot;
  EXPECT_GE(Count("DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 0, 2)"), 1u);
  // "coord0" = 0 and "coord1" = 1 reach the stages through the effect's texture-coordinate states.
  EXPECT_TRUE(Has("SetTextureStageState(0, TEXCOORDINDEX, 0)"));
  EXPECT_TRUE(Has("SetTextureStageState(1, TEXCOORDINDEX, 1)"));
  // The same buffer uploaded in format 6 swaps them.
  CObject3D m;
  MakeQuad(m);
  CVertexBuffer* ranged = renderer.UploadMesh(&m, 0x200);
  ASSERT_NE(ranged, nullptr);
  ASSERT_EQ(ranged->format, 6);
  Draw(ranged);
  EXPECT_TRUE(Has("SetTextureStageState(0, TEXCOORDINDEX, 1)"));
  EXPECT_TRUE(Has("SetTextureStageState(1, TEXCOORDINDEX, 0)"));
  EXPECT_GE(Count("DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 0, 2)"), 1u);
  Free(ranged);
  Free(b);
  m.Clear();
}

TEST_F(DrawMesh, EnvironmentMapMakesBothSlotsAndStoresItsAxis) {
  CVertexBuffer* b = Filled(kClientFlags | 0x800);
  b->objectPosition.Set(0, 0, -10);
  Draw(b);
  EXPECT_NE(renderer.effects[0], nullptr);
  EXPECT_NE(renderer.effects[1], nullptr);
  // The axis is the direction from the world origin to the object.
  EXPECT_NEAR(b->environmentAxis.z, -1, 1e-6);
  EXPECT_GE(Count("DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 0, 2)"), 1u);
  d3d8::ID3DXEffect* first = renderer.effects[0];
  Draw(b);
  EXPECT_EQ(renderer.effects[0], first);  // made once
  Free(b);
}

TEST_F(DrawMesh, ReadShaderCompilesOnceAndTheBufferDrawsWithItsEffect) {
  CObject3D m;
  MakeQuad(m);
  CVertexBuffer b;
  b.SetRenderer(&renderer);
  ASSERT_EQ(b.FillFromMesh(&m, 141), d3d8::D3D_OK);
  EXPECT_EQ(b.ReadShader(kLogoSphereMapScript), nullptr);
  ASSERT_NE(b.effect, nullptr);
  EXPECT_NE(b.flags & MeshFlags::kOwnEffect, 0u);
  EXPECT_STREQ(b.technique.name, "T0");
  d3d8::ID3DXEffect* effect = b.effect;
  EXPECT_EQ(b.ReadShader(kLogoSphereMapScript), nullptr);
  EXPECT_EQ(b.effect, effect);  // not compiled again
  b.SetWorldParam("WORLD");
  b.SetViewProjParam("VIEWPROJ");
  b.SetScalarParam("alpha", 1);
  Draw(&b);
  EXPECT_GE(Count("DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 0, 2)"), 1u);
  b.Release();
  EXPECT_EQ(b.effect, nullptr);
  EXPECT_EQ(b.program, nullptr);
  EXPECT_EQ(b.flags & MeshFlags::kOwnEffect, 0u);
  m.Clear();
}

// The sphere map with twelve more temporaries than the vertex program holds: the compiler
// refuses those statements, and an effect without them would draw something else, so the
// buffer gets none and draws by the plain path.
TEST_F(DrawMesh, AScriptTheCompilerRefusesInPartGivesNoEffect) {
  std::string script = kLogoSphereMapScript;
  std::string temporaries;
  for (int i = 0; i < 12; ++i) temporaries += "t" + std::to_string(i) + "=tPos+tNorm;\n";
  script.insert(script.find("c=color;"), temporaries);
  CObject3D m;
  MakeQuad(m);
  CVertexBuffer b;
  b.SetRenderer(&renderer);
  ASSERT_EQ(b.FillFromMesh(&m, 141), d3d8::D3D_OK);
  EXPECT_STREQ(b.ReadShader(script.c_str()), "ERROR Compile Script");
  EXPECT_EQ(b.effect, nullptr);
  EXPECT_EQ(b.flags & MeshFlags::kOwnEffect, 0u);
  ASSERT_NE(b.program, nullptr);
  EXPECT_NE(b.program->ErrorText().find("out of temporaries"), std::string::npos) << b.program->ErrorText();
  Draw(&b);
  EXPECT_EQ(Count("DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 0, 2)"), 1u);
  b.Release();
  m.Clear();
}

TEST_F(DrawMesh, AFailedEffectLeavesNoEffectFlagAlsoOnTheSecondCall) {
  // A buffer with no device yet: the effect cannot be made.
  CVertexBuffer b;
  EXPECT_STREQ(b.ReadShader(kLogoSphereMapScript), "ERROR Create Effect");
  EXPECT_EQ(b.effect, nullptr);
  EXPECT_EQ(b.flags & MeshFlags::kOwnEffect, 0u);
  EXPECT_EQ(b.ReadShader(kLogoSphereMapScript), nullptr);  // compiled once already: nothing more
  EXPECT_EQ(b.flags & MeshFlags::kOwnEffect, 0u);
  // Filled later, it draws by the plain path.
  CObject3D m;
  MakeQuad(m);
  b.SetRenderer(&renderer);
  ASSERT_EQ(b.FillFromMesh(&m, 0x2 | 0x4), d3d8::D3D_OK);
  Draw(&b);
  EXPECT_EQ(Count("DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 0, 2)"), 1u);
  b.Release();
  m.Clear();
}

TEST_F(DrawMesh, SeventhEffectTextureIsRefused) {
  CVertexBuffer* b = Filled(141);
  ASSERT_EQ(b->ReadShader(kLogoSphereMapScript), nullptr);
  std::vector<uint8_t> pixels(4 * 4 * 4, 0x7F);
  const TextureId t = renderer.CreateTexture(4, pixels.data(), 4, 0);
  for (int i = 0; i < 8; ++i) b->SetTextureParam("tex", t);
  EXPECT_EQ(b->effectTextureCount, kEffectTextureSlots);
  b->SetTextureParam("tex", -555);  // no such render target: binds nothing, still refused
  EXPECT_EQ(b->effectTextureCount, kEffectTextureSlots);
  Draw(b);  // the draw gives the six references back
  EXPECT_EQ(b->effectTextureCount, 0);
  for (d3d8::IDirect3DBaseTexture8* texture : b->effectTextures) EXPECT_EQ(texture, nullptr);
  Free(b);
}

TEST_F(DrawMesh, DrawFaceWritesThreeVerticesIntoTheSmallBuffer) {
  ASSERT_EQ(dev->CreateVertexBuffer(96, d3d8::D3DUSAGE_WRITEONLY, 0x142, d3d8::D3DPOOL_MANAGED,
                                    &renderer.faceVertexBuffer),
            d3d8::D3D_OK);
  CObject3D m;
  MakeQuad(m);
  m.vertices[3].SetUV(0.5f, 0.25f);
  CFace3D& face = m.faces[0];  // corners 0, 1, 3
  face.colour[0] = 1;
  face.colour[1] = 0.5f;
  face.colour[2] = 0;
  face.colour[3] = 1;
  log.Clear();
  renderer.DrawFace(&face);
  EXPECT_TRUE(Has("SetVertexShader(0x00000142)"));
  EXPECT_EQ(log.Lines("DrawPrimitive(").size(), 1u);
  EXPECT_EQ(log.Lines("DrawPrimitive(")[0], "DrawPrimitive(TRIANGLELIST, 0, 1)");
  d3d8::BYTE* p = nullptr;
  ASSERT_EQ(renderer.faceVertexBuffer->Lock(0, 72, &p, 0), d3d8::D3D_OK);
  std::vector<uint8_t> bytes(p, p + 72);
  renderer.faceVertexBuffer->Unlock();
  EXPECT_EQ(FloatAt(bytes, 48 + 0), 1);   // corner 2 is vertex 3: (1, 0, 1)
  EXPECT_EQ(FloatAt(bytes, 48 + 8), 1);
  EXPECT_EQ(WordAt(bytes, 12), 0xFFFF7F00u);
  EXPECT_EQ(FloatAt(bytes, 48 + 16), 0.5f);
  EXPECT_EQ(FloatAt(bytes, 48 + 20), 0.25f);
  dev->SetStreamSource(0, nullptr, 0);
  renderer.faceVertexBuffer->Release();
  renderer.faceVertexBuffer = nullptr;
  m.Clear();
}

// ---- Shadow volumes and lightmapped surfaces --------------------------------------------------

class ShadowAndLightmap : public DrawMesh {
 protected:
  // Camera at (0, 0, -100) looking along +z: the world origin lies 100 units in front of it.
  void LookFromBehindTheOrigin() {
    CMatrix view;
    view.SetIdentity();
    view.Translate(0, 0, 100);
    dev->SetTransform(d3d8::D3DTS_VIEW, reinterpret_cast<const d3d8::D3DMATRIX*>(view.m));
    renderer.nearPlane = 0.1f;
  }
  d3d8::IDirect3DBaseTexture8* StageTexture(int stage) {
    d3d8::IDirect3DBaseTexture8* t = nullptr;
    dev->GetTexture(stage, &t);
    if (t) t->Release();  // the stage keeps its own reference
    return t;
  }
};

TEST_F(ShadowAndLightmap, ShadowVolumeFamiliesDrawTheEdgeBufferAndTheirCompanion) {
  CObject3D m;
  MakeTetrahedron(m);
  CVertexBuffer edges, closed;
  edges.SetRenderer(&renderer);
  closed.SetRenderer(&renderer);
  edges.BuildEdgeBuffer(&m, 0x1000 | 0x8 | 0x4);
  ASSERT_EQ(closed.FillFromMesh(&m, 0x8 | 0x4 | 0x80), d3d8::D3D_OK);
  edges.shadowCompanion = &closed;
  edges.shadowLight = 0;
  edges.shadowLength = 50;
  LookFromBehindTheOrigin();
  renderer.SetPointLight(0, 0, 0, -50, 1, 1, 1, 0, 1000);  // in front of the near plane
  const std::string edgeDraw = "DrawIndexedPrimitive(TRIANGLELIST, 0, 24, 0, 12)";
  const std::string closedDraw = "DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 0, 4)";
  struct Case {
    int32_t family;
    bool companion;
  } cases[] = {{0, true}, {1, true}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    *renderer.OptionRef("F") = c.family;
    Draw(&edges);
    for (int slot = 9; slot <= 18; ++slot) ASSERT_NE(renderer.effects[slot], nullptr) << slot;
    EXPECT_GE(Count(edgeDraw), 1u);
    EXPECT_EQ(Count(closedDraw) > 0, c.companion);
    // The passes carry their own stencil states: the replace-at-end rule is not applied.
    EXPECT_EQ(Count("SetRenderState(STENCILPASS, REPLACE)"), 0u);
  }
  // Option "H": the light 40 units behind the near plane with the origin in front: nothing is
  // drawn; without the test the same scene draws.
  renderer.SetPointLight(0, 0, 0, -140, 1, 1, 1, 0, 1000);
  *renderer.OptionRef("F") = 0;
  Draw(&edges);
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
  EXPECT_EQ(Count("SetTextureStageState(1, COLOROP, DISABLE)"), 0u);  // no end states either
  *renderer.OptionRef("H") = 0;
  Draw(&edges);
  EXPECT_GE(Count(edgeDraw), 1u);
  // A light slot outside the renderer's draws nothing.
  edges.shadowLight = 5000;
  Draw(&edges);
  EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
  edges.shadowCompanion = nullptr;
  edges.Release();
  closed.Release();
  m.Clear();
}

TEST_F(ShadowAndLightmap, LightmappedRangesTakeTheirTexturesThroughTheOffsets) {
  std::vector<uint8_t> pixels(4 * 4 * 4, 0x40);
  for (int i = 0; i < 12; ++i) ASSERT_EQ(renderer.CreateTexture(4, pixels.data(), 4, 0), i);
  CObject3D m;
  MakeQuad(m, {10, 10});
  CVertexBuffer* b = renderer.UploadMesh(&m, 0x400);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->format, 7);
  b->drawRanges[0].lightmap1 = 2;
  b->drawRanges[0].lightmap2 = 3;
  Draw(b);
  ASSERT_NE(renderer.effects[6], nullptr);
  ASSERT_NE(renderer.effects[7], nullptr);
  EXPECT_EQ(renderer.currentLightmapEffect, renderer.effects[6]);
  EXPECT_GE(Count("DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 0, 2)"), 1u);
  // "tex" = lightmap 1, "lightmap" = the texture, "vectors" = lightmap 2, "bump" = texture + 1.
  EXPECT_EQ(StageTexture(0), renderer.GetDeviceTexture(2));
  EXPECT_EQ(StageTexture(1), renderer.GetDeviceTexture(10));
  EXPECT_EQ(StageTexture(2), renderer.GetDeviceTexture(3));
  EXPECT_EQ(StageTexture(3), renderer.GetDeviceTexture(11));
  // The depth-only pass draws without textures and forgets the chosen effect.
  *renderer.OptionRef("J") = 19;
  Draw(b);
  EXPECT_EQ(renderer.currentLightmapEffect, nullptr);
  for (int stage = 0; stage < 4; ++stage) EXPECT_EQ(StageTexture(stage), nullptr) << stage;
  *renderer.OptionRef("J") = 20;
  Free(b);

  // The parallax surface: six textures, "displace" and "horizon" through the offsets 0 and 0.
  b = renderer.UploadMesh(&m, 0x400 | 0x8 | 0x40000);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->format, 9);
  Draw(b);
  ASSERT_NE(renderer.effects[8], nullptr);
  // The technique choice of the device set-up picks slot 8 when one of its techniques fits the
  // device; when none does, nothing is drawn.
  if (!renderer.currentSecondEffect) {
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
  } else {
    EXPECT_EQ(renderer.currentSecondEffect, renderer.effects[8]);
    EXPECT_GE(Count("DrawIndexedPrimitive(TRIANGLELIST, 0, 4, 0, 2)"), 1u);
    EXPECT_EQ(StageTexture(3), renderer.GetDeviceTexture(11));
    EXPECT_EQ(StageTexture(4), renderer.GetDeviceTexture(10));
    EXPECT_EQ(StageTexture(5), renderer.GetDeviceTexture(10));
  }
  for (int stage = 0; stage < 6; ++stage) dev->SetTexture(stage, nullptr);
  Free(b);
  m.Clear();
}

}  // namespace
