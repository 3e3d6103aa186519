// The intro when parts of it cannot be made: effects that do not compile, images missing or not
// square, device buffers refused, the outline refused. Each time it draws only what it has and
// still ends on its timeline. Also the two scripts as the effect layer makes them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/logo/logo_extrusion.h"
#include <zlib.h>

#include "lib3d/shader/shader_compiler.h"
#include "platform/gfx/d3dx8_effect.h"
#include "tests/client_logo/logo_fixture.h"

namespace {

using logotest::LogoOnRecording;

constexpr char kBrokenScript[] = "this is no shader script";

void Chunk(std::FILE* f, const char* type, const std::vector<uint8_t>& data) {
  const uint8_t length[4] = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8),
                             uint8_t(data.size())};
  std::fwrite(length, 1, 4, f);
  std::fwrite(type, 1, 4, f);
  if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  const uint8_t c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
  std::fwrite(c, 1, 4, f);
}

// An 8-bit PNG of one grey level, written with zlib: colour type 0 (grey) or 2 (RGB).
void WriteFlatPng(const std::string& path, int width, int height, uint8_t colourType) {
  const int channels = colourType == 2 ? 3 : 1;
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), static_cast<size_t>(width) * channels, 200);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  ASSERT_EQ(compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  packed.resize(size);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite("\x89PNG\r\n\x1a\n", 1, 8, f);
  Chunk(f, "IHDR", {0, 0, uint8_t(width >> 8), uint8_t(width), 0, 0, uint8_t(height >> 8), uint8_t(height), 8,
                    colourType, 0, 0, 0});
  Chunk(f, "IDAT", packed);
  Chunk(f, "IEND", {});
  std::fclose(f);
}

// A folder of the five images written by the test.
std::string ImageFolder(const char* name, int width, int height, uint8_t colourType) {
  const std::string folder = std::string("logo_images_") + name + "/";
  const std::string command = "mkdir -p " + folder;
  EXPECT_EQ(std::system(command.c_str()), 0);
  for (const char* file : {"env.png", "env1.png", "env2.png", "light.png", "thunder.png"})
    WriteFlatPng(folder + file, width, height, colourType);
  return folder;
}

// Draws a frame of one layer and counts the indexed draws it made.
size_t IndexedDraws(RecordingRenderer& recording, unsigned layer) {
  recording.Forget();
  LogoStep(0.0f, layer);
  return recording.log.Lines("DrawIndexedPrimitive").size();
}

TEST_F(LogoOnRecording, EveryBufferDrawnHasItsEffect) {
  const LogoContourList refused = [] {
    LogoContourList list(1);
    for (int i = 0; i < 620; ++i) list[0].points.push_back(CVector3{0.01f * static_cast<float>(i), 0, 0});
    return list;
  }();
  const std::string grey = ImageFolder("grey", 16, 16, 0);
  const std::string wide = ImageFolder("wide", 32, 16, 2);
  const struct Case {
    const char* what;
    const char* sphere;
    const char* glow;
    const char* images;
    const LogoContourList* contours;
    int failVertexBufferAt;
    int materials;  // buffers with their effect
    bool shafts;
    const char* echo = nullptr;
    int echoes = -1;  // echo buffers with their effect; -1: one a material buffer
  } cases[] = {
      {"everything", nullptr, nullptr, nullptr, nullptr, 0, 3, true},
      {"material effects fail", kBrokenScript, nullptr, nullptr, nullptr, 0, 0, true},
      {"shaft effect fails", nullptr, kBrokenScript, nullptr, nullptr, 0, 3, false},
      {"all effects fail", kBrokenScript, kBrokenScript, nullptr, nullptr, 0, 0, false},
      {"images missing", nullptr, nullptr, "no/such/folder/", nullptr, 0, 3, true},
      {"images grey", nullptr, nullptr, grey.c_str(), nullptr, 0, 3, true},
      {"images not square", nullptr, nullptr, wide.c_str(), nullptr, 0, 3, true},
      {"outline refused", nullptr, nullptr, nullptr, &refused, 0, 0, false},
      {"disc buffer refused", nullptr, nullptr, nullptr, nullptr, 1, 3, true},
      {"a material buffer refused", nullptr, nullptr, nullptr, nullptr, 2, 2, true},
      {"echo effects fail", nullptr, nullptr, nullptr, nullptr, 0, 3, true, kBrokenScript, 0},
      {"an echo buffer refused", nullptr, nullptr, nullptr, nullptr, 8, 3, true, nullptr, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogoSources sources = logotest::GameSources();
    if (c.sphere) sources.sphereMapScript = c.sphere;
    if (c.glow) sources.glowScript = c.glow;
    if (c.echo) sources.echoScript = c.echo;
    if (c.images) sources.imageFolder = c.images;
    sources.contours = c.contours;
    recording->log.failCreateVertexBufferAt = c.failVertexBufferAt;
    recording->log.createVertexBufferCalls = 0;
    testing::internal::CaptureStderr();
    Start(sources);
    const std::string messages = testing::internal::GetCapturedStderr();
    recording->log.failCreateVertexBufferAt = 0;
    LogoScene& scene = Scene();

    int withEffect = 0;
    for (CVertexBuffer* buffer : scene.materialBuffers) {
      if (!buffer) continue;
      EXPECT_TRUE(buffer->effect);
      ++withEffect;
    }
    EXPECT_EQ(withEffect, c.materials);
    int echoesWithEffect = 0;
    for (CVertexBuffer* buffer : scene.echoBuffers) {
      if (!buffer) continue;
      EXPECT_TRUE(buffer->effect);
      ++echoesWithEffect;
    }
    EXPECT_EQ(echoesWithEffect, c.echoes < 0 ? c.materials : c.echoes);
    EXPECT_EQ(scene.edgeBuffer != nullptr, c.shafts);
    if (scene.edgeBuffer) { EXPECT_TRUE(scene.edgeBuffer->effect); }
    for (TextureId id : scene.textures) EXPECT_TRUE(recording->renderer->IsTextureValid(id));
    if (c.images && c.images != grey) { EXPECT_NE(messages.find("env1.png"), std::string::npos) << messages; }
    if (c.sphere || c.glow || c.echo) { EXPECT_NE(messages.find("ERROR"), std::string::npos) << messages; }

    // One draw per material buffer, one for the shafts, nothing drawn without its effect; the
    // echoes of a material without its echo buffer are drawn with its material buffer.
    EXPECT_EQ(IndexedDraws(*recording, kLayerSolid), static_cast<size_t>(c.materials));
    EXPECT_EQ(IndexedDraws(*recording, kLayerEchoes), static_cast<size_t>(2 * c.materials));
    EXPECT_EQ(IndexedDraws(*recording, kLayerShafts), c.shafts ? 1u : 0u);
    EXPECT_EQ(IndexedDraws(*recording, kLayerGlow), scene.disc ? 1u : 0u);
    if (!scene.mesh) { EXPECT_TRUE(scene.bolts.empty()); }

    // The whole frame runs, then the intro ends on its timeline.
    recording->Forget();
    EXPECT_FALSE(LogoStep(0.5f, kAllLayers));
    scene.spin = 0.0f;
    scene.fade = 0.0f;
    recording->Forget();
    EXPECT_TRUE(LogoStep(0.5f, kAllLayers));
    LogoRelease();
    EXPECT_EQ(CurrentLogoScene(), nullptr);
  }
}

TEST_F(LogoOnRecording, ScriptsCompileAndMakeTheirEffects) {
  const LogoSources sources = DefaultLogoSources();
  for (const char* script : {sources.sphereMapScript, sources.glowScript, sources.echoScript}) {
    CShaderCompiler compiler;
    compiler.Reset();
    EXPECT_TRUE(compiler.CompileScript(script, SHADER_TARGET_D3D8));
    EXPECT_EQ(compiler.ErrorText(), "");
    compiler.FreeAll();
    delete compiler.defaultSymbol;
    compiler.defaultSymbol = nullptr;
  }
  Start();
  LogoScene& scene = Scene();
  const d3d8::D3DXVECTOR4 v{1, 2, 3, 0};
  d3d8::D3DXMATRIX m{};
  for (int k = 0; k < 2 * kLogoMaterials; ++k) {
    const bool echo = k >= kLogoMaterials;
    CVertexBuffer* buffer = echo ? scene.echoBuffers[k - kLogoMaterials] : scene.materialBuffers[k];
    ASSERT_TRUE(buffer && buffer->effect);
    EXPECT_EQ(buffer->technique.passes, 1u);
    EXPECT_STREQ(buffer->technique.name, "T0");
    EXPECT_EQ(buffer->effect->SetMatrix("WORLD", &m), d3d8::D3D_OK);
    EXPECT_EQ(buffer->effect->SetMatrix("VIEWPROJ", &m), d3d8::D3D_OK);
    EXPECT_EQ(buffer->effect->SetVector("alpha", &v), d3d8::D3D_OK);
    EXPECT_EQ(buffer->effect->SetVector("color", &v), d3d8::D3D_OK);
    EXPECT_EQ(buffer->effect->SetTexture("tex", nullptr), d3d8::D3D_OK);
    if (echo) {
      for (const char* name : {"eye", "unscale", "edge"}) EXPECT_EQ(buffer->effect->SetVector(name, &v), d3d8::D3D_OK);
    }
    EXPECT_EQ(buffer->ReadShader(echo ? sources.echoScript : sources.sphereMapScript), nullptr);  // compiled once
  }
  CVertexBuffer* shafts = scene.edgeBuffer;
  ASSERT_TRUE(shafts && shafts->effect);
  EXPECT_EQ(shafts->technique.passes, 1u);  // both windings at once
  for (const char* name : {"longueur", "Light", "Decal"}) EXPECT_EQ(shafts->effect->SetVector(name, &v), d3d8::D3D_OK);
  EXPECT_EQ(shafts->effect->SetMatrix("WORLD", &m), d3d8::D3D_OK);
  EXPECT_EQ(shafts->effect->SetMatrix("VIEWPROJ", &m), d3d8::D3D_OK);
  EXPECT_EQ(shafts->effect->SetTexture("tex", nullptr), d3d8::D3D_OK);
  // The shafts' one pass culls nothing: both windings in one draw.
  recording->Forget();
  LogoStep(0.0f, kLayerShafts);
  const std::vector<std::string> cull = recording->log.Lines("SetRenderState(CULLMODE");
  EXPECT_NE(std::find(cull.begin(), cull.end(), "SetRenderState(CULLMODE, NONE)"), cull.end());
  EXPECT_EQ(std::find(cull.begin(), cull.end(), "SetRenderState(CULLMODE, CW)"), cull.end());
}

}  // namespace
