// The generated table model on a real GL context (llvmpipe): faces wound as the model writer
// winds them survive the client's counter-clockwise culling and reversed ones do not, and the
// table drawn from the client's start camera covers the middle of the picture with its felt; the
// legs left out where the body hides them leave the picture as it is drawn with them. And the
// felt's own cut, without GL: a few broad triangles that cover the top once.
// The frames are written beside the test program as PNGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "lib3d/model/vyx3d.h"
#include "lib3d/render/render.h"
#include "lib3d/render/vertex_buffer.h"
#include "platform/gfx/backend.h"
#include "platform/gfx/d3d8.h"
#include "tests/gfx/gl_test_context.h"
#include "tests/mesh/client_states.h"
#include "tools/mkmodel/table_model.h"

using namespace d3d8;

namespace {

constexpr uint32_t kClientObjectFlags = 0x1 | 0x4 | 0x8 | 0x80 | 0x200000;
constexpr uint32_t kClear = 0xFF203040;

class TablePixels : public ::testing::Test {
 protected:
  void Open(unsigned width, unsigned height) {
    UseOpenGLBackend();
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = gfxtest::WindowedParameters(width, height);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK)
        << LastRefusal();
    SetClientStates(render, dev, width, height);
  }

  void BeginFrame() {
    dev->BeginScene();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    render.SetProjection();
    CMatrix view;
    render.SetView(render.camera->GetViewMatrix(view));
    render.EnableLight(0);
    render.SetAmbient(1, 1, 1);
    render.SetPointLight(0, 500, -100, 500, 1, 1, 1, 0.001f, 10000);
    CMatrix world;
    world.SetIdentity();
    world.Translate(-210, -250, -110);
    render.SetWorld(world);
  }

  // The game folder's table model, its textures and buffers made as the client makes them.
  void LoadTableModel(VYX3D& model) {
    const std::string folder = std::string(GAME_FOLDER) + "/data/mesh/table/";
    model.Load((folder + "scenebar.3d").c_str());
    model.UploadModelTextures(render, 0, folder.c_str());
    model.Animate(-1, 0);
    model.UploadMeshes(render, kClientObjectFlags);
  }

  gfxtest::Frame EndFrame(const std::string& name) {
    dev->EndScene();
    gfxtest::Frame f = gfxtest::ReadBackBuffer(dev);
    gfxtest::WritePng(f, name + ".png");
    return f;
  }

  void TearDown() override {
    if (!dev) return;
    for (TextureId id = 0; id < kTextureSlotCount; ++id)
      if (render.IsTextureValid(id)) render.ReleaseTexture(id);
    dev->SetTexture(0, nullptr);
    dev->SetTexture(1, nullptr);
    render.device = nullptr;
    EXPECT_EQ(dev->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
    EXPECT_EQ(LiveObjectCount(), 0);
  }

  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* dev = nullptr;
  CRender render;
};

// The felt faces of the generated model, as a mesh of their own, optionally wound the other way.
CObject3D FeltMesh(bool reversed) {
  const TableModel table = BuildTableModel();
  CObject3D mesh;
  std::vector<ModelFace> felt;
  for (const ModelFace& f : table.faces)
    if (f.material == 0) felt.push_back(f);
  mesh.Allocate(static_cast<int32_t>(table.vertices.size()), static_cast<int32_t>(felt.size()));
  for (size_t i = 0; i < table.vertices.size(); ++i) {
    const ModelVertex& v = table.vertices[i];
    mesh.vertices[i].position.Set(v.x, v.y, v.z);
    mesh.vertices[i].SetColor(1, 1, 1, 1);
  }
  for (size_t f = 0; f < felt.size(); ++f)
    mesh.faces[f].SetIndices(felt[f].a, reversed ? felt[f].c : felt[f].b, reversed ? felt[f].b : felt[f].c);
  mesh.LinkFaces();
  mesh.ComputeNormals(-1);
  return mesh;
}

TEST_F(TablePixels, WritersWindingSurvivesCounterClockwiseCulling) {
  REQUIRE_GL_CONTEXT();
  Open(128, 96);
  const uint8_t white[4 * 4 * 4] = {};
  std::vector<uint8_t> pixels(4 * 4 * 4, 0xFF);
  const TextureId texture = render.CreateTexture(4, pixels.data(), 4, 0);
  (void)white;
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed" : "as written");
    CObject3D mesh = FeltMesh(reversed);
    for (int32_t f = 0; f < mesh.faceCount; ++f) mesh.faces[f].texture = static_cast<int16_t>(texture);
    CVertexBuffer* buffer = render.UploadMesh(&mesh, kClientObjectFlags);
    ASSERT_NE(buffer, nullptr);
    BeginFrame();
    render.DrawMesh(buffer);
    const gfxtest::Frame f = EndFrame(reversed ? "TablePixels.FeltReversed" : "TablePixels.FeltAsWritten");
    // The middle of the picture looks at the felt, near the table's centre.
    const uint32_t middle = f.At(64, 48);
    if (reversed)
      EXPECT_TRUE(gfxtest::ColourNear(middle, kClear, 2));
    else
      EXPECT_TRUE(gfxtest::ColourNear(middle, 0xFFFFFFFF, 2));
    buffer->Release();
    delete buffer;
    mesh.Clear();
  }
}

// Every point of the top lies in exactly one felt triangle, all facing up, and there are few.
TEST(TableFelt, AFewBroadUpFacingTrianglesCoverTheTopOnce) {
  const TableModel table = BuildTableModel();
  struct Corner {
    float x, z;
  };
  std::vector<std::array<Corner, 3>> felt;
  for (const ModelFace& f : table.faces) {
    if (f.material != 0) continue;
    const ModelVertex* v[3] = {&table.vertices[f.a], &table.vertices[f.b], &table.vertices[f.c]};
    for (const ModelVertex* corner : v) EXPECT_EQ(corner->y, kTableTopY);
    // The engine's normal (C - A) x (B - A), upwards.
    const float ny = (v[2]->z - v[0]->z) * (v[1]->x - v[0]->x) - (v[2]->x - v[0]->x) * (v[1]->z - v[0]->z);
    EXPECT_GT(ny, 0.0f);
    felt.push_back({Corner{v[0]->x, v[0]->z}, Corner{v[1]->x, v[1]->z}, Corner{v[2]->x, v[2]->z}});
  }
  EXPECT_LE(felt.size(), 100u);
  const auto side = [](Corner a, Corner b, float x, float z) { return (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x); };
  const auto inside = [&](const std::array<Corner, 3>& t, float x, float z) {
    const float d0 = side(t[0], t[1], x, z), d1 = side(t[1], t[2], x, z), d2 = side(t[2], t[0], x, z);
    return (d0 > 0 && d1 > 0 && d2 > 0) || (d0 < 0 && d1 < 0 && d2 < 0);
  };
  // Points of a grid that is off every vertex, inside the rounded square by a margin.
  const float core = kFeltHalfSize - 90.0f;
  int checked = 0;
  for (float dx = -kFeltHalfSize + 3.7f; dx < kFeltHalfSize; dx += 13.1f)
    for (float dz = -kFeltHalfSize + 2.3f; dz < kFeltHalfSize; dz += 11.9f) {
      const float ox = std::max(0.0f, std::fabs(dx) - core), oz = std::max(0.0f, std::fabs(dz) - core);
      if (std::hypot(ox, oz) > 88.0f) continue;
      int covering = 0;
      for (const auto& t : felt) covering += inside(t, kTableCentreX + dx, kTableCentreZ + dz);
      ASSERT_EQ(covering, 1) << dx << ", " << dz;
      ++checked;
    }
  EXPECT_GT(checked, 5000);
}

TEST_F(TablePixels, TableModelFromTheStartCamera) {
  REQUIRE_GL_CONTEXT();
  Open(400, 300);
  VYX3D model;
  LoadTableModel(model);
  ASSERT_EQ(model.NodeCount(), 2);  // the body, then the legs
  BeginFrame();
  for (int32_t n = 0; n < model.NodeCount(); ++n) {
    render.DrawMesh(model.NodeAt(n)->buffer);
  }
  const gfxtest::Frame f = EndFrame("TablePixels.TableModel");
  // The felt at the middle of the picture: green above red and blue.
  const uint32_t middle = f.At(200, 150);
  const int r = (middle >> 16) & 0xFF, g = (middle >> 8) & 0xFF, b = middle & 0xFF;
  EXPECT_GT(g, r + 30) << std::hex << middle;
  EXPECT_GT(g, b + 20) << std::hex << middle;
  // The top corners show the background.
  EXPECT_TRUE(gfxtest::ColourNear(f.At(2, 2), kClear, 2));
  EXPECT_TRUE(gfxtest::ColourNear(f.At(397, 2), kClear, 2));
  model.ReleaseBuffers();
  model.Clear();
}

// From eyes above the table (the seats' cameras, straight above) the legs are left out, and the
// picture of the body alone is the one drawn with them; from eyes that see under the apron (the
// start camera far beyond the table's edge, eyes below it) they are drawn, and they show.
TEST_F(TablePixels, TheLegsAreLeftOutOnlyWhereTheBodyHidesThem) {
  REQUIRE_GL_CONTEXT();
  Open(320, 240);
  VYX3D model;
  LoadTableModel(model);
  ASSERT_EQ(model.NodeCount(), 2);
  EXPECT_FALSE(NodeHiddenUnderBody(model, 0, CVector3{410, 2000, -65})) << "the body is never left out";
  struct Eye {
    int x, y, z;  // in the world
    bool hidden;
  };
  // The table's centre lies at (200, -5, -175) in the world; the seats' cameras look down at it
  // from 600 up and 550 off, the start camera from far beyond its edge.
  const Eye eyes[] = {{200, 600, -725, true},  {750, 600, -175, true},  {200, 600, 375, true},
                      {-350, 600, -175, true}, {200, 2500, -170, true}, {0, 500, 2000, false},
                      {0, -100, 1200, false},  {1500, -150, 0, false}};
  for (const Eye& e : eyes) {
    SCOPED_TRACE(std::to_string(e.x) + ", " + std::to_string(e.y) + ", " + std::to_string(e.z));
    render.camera->SetPosition(e.x, e.y, e.z);
    render.camera->SetTarget(200, -5, -175);
    // The model lies at (-210, -250, -110) in the world.
    const CVector3 eye{e.x + 210.0f, e.y + 250.0f, e.z + 110.0f};
    const bool hidden = NodeHiddenUnderBody(model, 1, eye);
    EXPECT_EQ(hidden, e.hidden);
    // The picture with the legs and the one of the body alone.
    gfxtest::Frame frames[2];
    for (int bodyAlone = 0; bodyAlone < 2; ++bodyAlone) {
      BeginFrame();
      for (int32_t n = 0; n < (bodyAlone ? 1 : model.NodeCount()); ++n) render.DrawMesh(model.NodeAt(n)->buffer);
      frames[bodyAlone] = EndFrame(bodyAlone ? "TablePixels.BodyAlone" : "TablePixels.WithLegs");
    }
    size_t differing = 0;
    for (size_t i = 0; i < frames[0].pixels.size(); ++i) differing += frames[0].pixels[i] != frames[1].pixels[i];
    if (hidden) EXPECT_EQ(differing, 0u) << "the legs are out of sight";
    else EXPECT_GT(differing, 0u) << "the legs show from below the apron";
  }
  model.ReleaseBuffers();
  model.Clear();
}

}  // namespace
