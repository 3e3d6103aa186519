// The client renderer on a recording device: the frame begin with its camera and default light,
// texture loading from the data folder (missing, grey and non-square files included),
// screenshots that a standard PNG reader decodes, and the buffers and models the engine makes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "lib3d/model/vyx3d.h"
#include "lib3d/render/data_folder.h"
#include "lib3d/render/texture_manager.h"
#include "tests/image/libpng_oracle.h"
#include "tests/render/recording_renderer.h"
#include "tests/sys/temp_folder.h"

namespace {

using namespace d3d8;
using Lines = std::vector<std::string>;

std::vector<uint32_t> Texels(IDirect3DTexture8* texture) {
  D3DSURFACE_DESC description{};
  texture->GetLevelDesc(0, &description);
  D3DLOCKED_RECT locked{};
  std::vector<uint32_t> out;
  texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
  for (UINT y = 0; y < description.Height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    out.insert(out.end(), row, row + description.Width);
  }
  texture->UnlockRect(0);
  return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFileText(path, std::string(bytes.begin(), bytes.end()));
}

OracleImage Image(int width, int height, int colourType) {
  OracleImage image;
  image.width = width;
  image.height = height;
  image.colourType = colourType;
  const int channels = OracleChannels(colourType);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) image.samples.push_back(static_cast<uint8_t>(x * 16 + y * 4 + c * 50));
    }
  }
  return image;
}

// Two triangles over four vertices: five distinct edges.
void BuildQuad(CObject3D& mesh) {
  mesh.Allocate(4, 2);
  for (int i = 0; i < 4; ++i) mesh.vertices[i].position.Set(static_cast<float>(i % 2), 0, static_cast<float>(i / 2));
  mesh.faces[0].SetIndices(0, 1, 2);
  mesh.faces[1].SetIndices(1, 3, 2);
  mesh.LinkFaces();
}

class ClientRenderer : public ::testing::Test {
 protected:
  ClientRenderer() { SetDataFolder(folder.Path() + "/"); }
  ~ClientRenderer() override { SetDataFolder(""); }
  TempFolder folder;
  RecordingRenderer recording;
  CRender& r = *recording.renderer;
};

TEST_F(ClientRenderer, ASquareRgbaFileBecomesATextureWithAlpha) {
  const OracleImage image = Image(8, 8, PNG_COLOR_TYPE_RGB_ALPHA);
  WriteFile(folder / "square.png", LibpngEncode(image, {}));
  const TextureId id = r.LoadTexture("square.png");
  const CTexture* record = r.textures->GetTexture(id);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->formatCode, kTextureFormatA8);
  EXPECT_EQ(record->size, 8);
  const std::vector<uint32_t> texels = Texels(record->GetD3DTexture());
  const uint8_t* p = &image.samples[(5 * 8 + 3) * 4];
  EXPECT_EQ(texels[5 * 8 + 3], (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
}

TEST_F(ClientRenderer, GreyFilesAreExpandedAndNonSquareFilesResampledToTheSquare) {
  const OracleImage grey = Image(4, 4, PNG_COLOR_TYPE_GRAY);
  WriteFile(folder / "grey.png", LibpngEncode(grey, {}));
  const std::vector<uint32_t> greyTexels = Texels(r.GetDeviceTexture(r.LoadTexture("grey.png")));
  ASSERT_EQ(greyTexels.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    const uint32_t g = grey.samples[i];
    EXPECT_EQ(greyTexels[i], 0xFF000000u | (g << 16) | (g << 8) | g) << i;
  }

  // 8 wide, 2 high: the texture is 8 x 8 and row y reads file row y * 2 / 8.
  const OracleImage wide = Image(8, 2, PNG_COLOR_TYPE_RGB);
  WriteFile(folder / "wide.png", LibpngEncode(wide, {}));
  const std::vector<uint32_t> wideTexels = Texels(r.GetDeviceTexture(r.LoadTexture("wide.png")));
  ASSERT_EQ(wideTexels.size(), 64u);
  for (int y = 0; y < 8; ++y) {
    const int row = y * 2 / 8;
    const uint8_t* p = &wide.samples[(row * 8 + 5) * 3];
    EXPECT_EQ(wideTexels[y * 8 + 5], 0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]) << y;
  }

  // 2 wide, 8 high: the square of the width, from the top rows.
  const OracleImage tall = Image(2, 8, PNG_COLOR_TYPE_RGB);
  WriteFile(folder / "tall.png", LibpngEncode(tall, {}));
  const CTexture* record = r.textures->GetTexture(r.LoadTexture("tall.png"));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->size, 2);
  const std::vector<uint32_t> tallTexels = Texels(record->GetD3DTexture());
  const uint8_t* p = &tall.samples[(4 * 2 + 1) * 3];  // row 1 of 2 reads file row 1 * 8 / 2 = 4
  EXPECT_EQ(tallTexels[3], 0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
}

// A picture far wider than high goes straight to the largest texture size: a file of a few
// hundred bytes must not grow into a square of its width (16384 x 16384, a gigabyte) first.
TEST_F(ClientRenderer, AWideStripBecomesATextureOfTheLargestSizeDirectly) {
  const OracleImage strip = Image(16384, 1, PNG_COLOR_TYPE_RGB);
  WriteFile(folder / "strip.png", LibpngEncode(strip, {}));
  const CTexture* record = r.textures->GetTexture(r.LoadTexture("strip.png"));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->size, r.GetOption("D"));
  const std::vector<uint32_t> texels = Texels(record->GetD3DTexture());
  const int side = record->size;
  for (int y = 0; y < side; y += 37) EXPECT_EQ(texels[y * side + 7], texels[7]) << y;  // every row: the one file row
}

TEST_F(ClientRenderer, MissingOrUnreadableFilesGiveABlackPlaceholder) {
  WriteFile(folder / "broken.png", {1, 2, 3, 4, 5});
  const std::string tooLong(300, 'n');
  for (const char* name : {"absent.png", "broken.png", tooLong.c_str()}) {
    SCOPED_TRACE(std::string(name).substr(0, 20));
    const CTexture* record = r.textures->GetTexture(r.LoadTexture(name));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->size, 32);
    EXPECT_EQ(record->formatCode, kTextureFormatA8);
    for (uint32_t texel : Texels(record->GetD3DTexture())) ASSERT_EQ(texel, 0xFF000000u);
  }
}

TEST_F(ClientRenderer, TheDataFolderMayUseBackslashes) {
  ASSERT_EQ(mkdir((folder / "textures").c_str(), 0755), 0);
  WriteFile(folder / "textures/card.png", LibpngEncode(Image(4, 4, PNG_COLOR_TYPE_RGB), {}));
  SetDataFolder(folder.Path() + "\\textures\\");
  EXPECT_EQ(r.textures->GetTexture(r.LoadTexture("card.png"))->size, 4);
}

TEST_F(ClientRenderer, FrameBeginSetsCameraProjectionAndTheDefaultLight) {
  r.focal = 64.0f;
  r.nearPlane = 100.0f;
  r.farPlane = 10000.0f;
  ASSERT_EQ(r.BeginFrame(), 1);
  const Lines calls = recording.Calls();
  Lines interesting;
  for (const std::string& line : calls) {
    if (line.rfind("SetTextureStageState", 0) != 0) interesting.push_back(line.substr(0, line.find('[')));
  }
  const Lines expected = {
      "TestCooperativeLevel() -> D3D_OK",
      "BeginScene()",
      "Clear(0, 3, 0x00000000, 1, 0)",
      "SetTransform(WORLD, ",
      "SetTransform(VIEW, ",
      "SetTransform(PROJECTION, ",
      "SetTransform(VIEW, ",
      "LightEnable(0, 1)",
      "SetRenderState(AMBIENT, 0x00FFFFFF)",
      "SetLight(0, POINT, diffuse (1 1 1 0), specular (1 1 1 0), ambient (0 0 0 0), position (500 -100 500), "
      "direction (0 0 0), range 10000, attenuation 1 0.001 0)",
  };
  EXPECT_EQ(interesting, expected);
  r.EndFrame();
  EXPECT_EQ(recording.Calls(), (Lines{"EndScene()", "Present()"}));

  // While the device is lost the frame is not begun and no transform changes.
  LoseDevice(r.device, 3);
  EXPECT_EQ(r.BeginFrame(), 0);
  EXPECT_EQ(recording.Calls(), (Lines{"TestCooperativeLevel() -> D3DERR_DEVICELOST"}));
}

TEST_F(ClientRenderer, ScreenshotsAreNumberedAndDecodeWithAStandardReader) {
  ASSERT_EQ(r.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &r.backBuffer), D3D_OK);
  const std::string prefix = folder / "capture_";
  r.Screenshot((prefix + ".png").c_str());  // the client's trailing ".png" is not doubled
  r.Screenshot(prefix.c_str());
  for (const char* number : {"0000", "0001"}) {
    const std::string file = ReadFileText(prefix + number + ".png");
    ASSERT_FALSE(file.empty()) << number;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(LibpngDecodeRgba(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &rgba, &width, &height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
  }
  EXPECT_FALSE(Exists(prefix + ".png0000.png"));
}

// Every buffer the engine makes is whole or not made at all: a refused mesh or count, or a device
// that cannot hold the vertex or the index buffer, gives null and leaves no buffer behind.
TEST_F(ClientRenderer, TheEngineMakesWholeBuffersOrNone) {
  CObject3D quad, broken, bare;
  BuildQuad(quad);
  BuildQuad(broken);
  broken.faces[1].indices[2] = 4;
  constexpr uint32_t kFlags = MeshFlags::kColour | MeshFlags::kTexCoords | MeshFlags::kVertexUV;
  using Make = std::function<CVertexBuffer*(CEngine&)>;
  const Make flat = [&](CEngine& e) { return e.UploadFlatMesh(&quad, kFlags); };
  const Make edges = [&](CEngine& e) { return e.UploadMeshEdges(&quad, kFlags); };
  const Make empty = [&](CEngine& e) { return e.CreateBuffer(kFlags, 9, 24); };
  struct Case {
    const char* what;
    Make make;
    int failVertexBufferAt, failIndexBufferAt;
    int32_t vertices, indices;  // -1: no buffer
  } cases[] = {
      {"a flat mesh", flat, 0, 0, 4, 6},
      {"a flat mesh without its vertex buffer", flat, 1, 0, -1, -1},
      {"a flat mesh without its index buffer", flat, 0, 1, -1, -1},
      {"a flat mesh with an index past its vertices", [&](CEngine& e) { return e.UploadFlatMesh(&broken, kFlags); }, 0,
       0, -1, -1},
      {"no flat mesh", [](CEngine& e) { return e.UploadFlatMesh(nullptr, kFlags); }, 0, 0, -1, -1},
      {"a mesh's edges", edges, 0, 0, 20, 30},
      {"a mesh's edges without their index buffer", edges, 0, 1, -1, -1},
      {"the edges of a mesh without faces", [&](CEngine& e) { return e.UploadMeshEdges(&bare, kFlags); }, 0, 0, -1,
       -1},
      {"an empty buffer", empty, 0, 0, 9, 24},
      {"an empty buffer without its vertex buffer", empty, 1, 0, -1, -1},
      {"negative counts", [](CEngine& e) { return e.CreateBuffer(kFlags, -1, 3); }, 0, 0, -1, -1},
      {"more vertices than 16-bit indices address", [](CEngine& e) { return e.CreateBuffer(kFlags, 65537, 3); }, 0,
       0, -1, -1},
  };
  CEngine& engine = r;
  const int32_t live = LiveVertexBufferCount(), listed = GpuBufferList::Count();
  for (const Case& c : cases) {
    recording.Forget();
    recording.log.failCreateVertexBufferAt = c.failVertexBufferAt;
    recording.log.failCreateIndexBufferAt = c.failIndexBufferAt;
    CVertexBuffer* buffer = c.make(engine);
    recording.log.failCreateVertexBufferAt = recording.log.failCreateIndexBufferAt = 0;
    if (c.vertices < 0) {
      EXPECT_EQ(buffer, nullptr) << c.what;
    } else {
      ASSERT_NE(buffer, nullptr) << c.what;
      EXPECT_NE(buffer->vertexBuffer, nullptr) << c.what;
      EXPECT_NE(buffer->indexBuffer, nullptr) << c.what;
      EXPECT_EQ(buffer->flags, kFlags) << c.what;
      EXPECT_EQ(buffer->vertexCount, c.vertices) << c.what;
      EXPECT_EQ(buffer->indexCount, c.indices) << c.what;
      EXPECT_EQ(LiveVertexBufferCount(), live + 1) << c.what;
    }
    DeleteVertexBuffer(buffer);
    EXPECT_EQ(buffer, nullptr) << c.what;
    EXPECT_EQ(LiveVertexBufferCount(), live) << c.what;
    EXPECT_EQ(GpuBufferList::Count(), listed) << c.what;
  }
  quad.Clear();
  broken.Clear();
}

// A model's textures and meshes go up through the engine, each mesh node with a buffer of its
// own, again in place of the last; a null model is passed over.
TEST_F(ClientRenderer, TheEngineUploadsAModelsTexturesAndMeshes) {
  CEngine& engine = r;
  engine.UploadModelTextures(nullptr, 0, folder.Path().c_str());
  engine.UploadModelMeshes(nullptr, MeshFlags::kNormals);
  VYX3D model;
  CSceneNode* node = model.AddNode(1);
  node->mesh = new CObject3D;
  BuildQuad(*node->mesh);
  model.AddMaterial(0, -1, -1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0);
  engine.UploadModelTextures(&model, 3, folder.Path().c_str());
  EXPECT_STREQ(model.groupName, "VYX3D_GROUP_3");
  EXPECT_TRUE(r.IsTextureValid(node->mesh->faces[0].texture));
  const int32_t live = LiveVertexBufferCount();
  for (int upload = 0; upload < 2; ++upload) {
    engine.UploadModelMeshes(&model, MeshFlags::kNormals);
    ASSERT_NE(node->buffer, nullptr);
    EXPECT_EQ(node->buffer->prepared, 1);
    EXPECT_EQ(LiveVertexBufferCount(), live + 1);
  }
  model.Clear();
  EXPECT_EQ(LiveVertexBufferCount(), live);
}

}  // namespace
