// The seat name plates: four textured plates at fixed points of the table naming the seats,
// drawn by the number of players, and a ring pulsing under the plate of the seat to play.
#include <cmath>
#include <string>

#include "client/net/event_manager.h"
#include "client/table/container.h"
#include "client/table/placement.h"
#include "lib3d/engine.h"

namespace {
// Positions, vertex colours and the first texture coordinates.
constexpr uint32_t kPlateMeshFlags = 135;
constexpr float kPlateHalfSize = 80.0f;
constexpr float kPlateHeight = 2.0f;
constexpr float kRingHeight = 1.0f;

enum PlateTexture { kRing, kNorth, kSouth, kEast, kWest, kPlateTextureCount };

struct Plate {
  int index;  // the highlighted-plate value that puts the ring under it
  PlateTexture texture;
  float x, z;
  int minimumPlayers, maximumPlayers;
};

// In drawing order. East's and West's plates stand a card's width outside their hands, whose
// fans would cover them at the hands' points.
constexpr Plate kPlates[] = {
    {2, kNorth, 200.0f, 125.0f, 0, 1 << 30},
    {0, kSouth, 200.0f, -475.0f, 0, 1 << 30},
    {3, kEast, -160.0f, -175.0f, 4, 4},
    {1, kWest, 560.0f, -175.0f, 3, 1 << 30},
};

struct PlateState {
  CEngine* renderer = nullptr;
  TextureId textures[kPlateTextureCount] = {-1, -1, -1, -1, -1};
  CVertexBuffer* buffer = nullptr;
  float pulseAngle = 0.0f;
};

PlateState& Plates() {
  static PlateState state;
  return state;
}

void DrawPlateBuffer(CEngine* r, const CMatrix& world, TextureId texture) {
  r->SetWorld(world);
  r->BindTexture(texture);
  r->DrawMesh(Plates().buffer);
}
}  // namespace

float& SeatPulseAngle() { return Plates().pulseAngle; }

void CPlayer::SetPlateRenderer(CEngine* renderer) { Plates().renderer = renderer; }

void CPlayer::InitTextures(const char* language) {
  PlateState& s = Plates();
  if (!s.renderer) return;
  FreeTextures();
  const std::string code = language ? language : "";
  s.textures[kRing] = s.renderer->LoadTexture("select.png");
  s.textures[kNorth] = s.renderer->LoadTexture(("north_" + code + ".png").c_str());
  s.textures[kSouth] = s.renderer->LoadTexture(("south_" + code + ".png").c_str());
  s.textures[kEast] = s.renderer->LoadTexture(("east_" + code + ".png").c_str());
  s.textures[kWest] = s.renderer->LoadTexture(("west_" + code + ".png").c_str());
  CObject3D mesh;
  BuildFlatSquare(mesh, kPlateHalfSize, kPlateHalfSize);
  s.buffer = new CVertexBuffer();
  s.buffer->SetRenderer(s.renderer->Renderer());
  s.buffer->FillFromMesh(&mesh, kPlateMeshFlags);
  mesh.Clear();
}

void CPlayer::FreeTextures() {
  PlateState& s = Plates();
  if (!s.buffer) return;
  for (PlateTexture t : {kNorth, kSouth, kEast, kWest, kRing}) {
    s.renderer->ReleaseTexture(s.textures[t]);
    s.textures[t] = -1;
  }
  s.buffer->Release();
  delete s.buffer;
  s.buffer = nullptr;
}

void CPlayer::DrawSeatPlates() {
  PlateState& s = Plates();
  CEngine* r = s.renderer;
  if (!r || !s.buffer) return;
  const int players = CEventManager::GetNbPlayer();
  const int highlighted = CEventManager::GetCurrentPlayer();
  r->SetDrawMode(DrawMode::kFlatDecal);
  for (const Plate& plate : kPlates) {
    if (players < plate.minimumPlayers || players > plate.maximumPlayers) continue;
    if (plate.index == highlighted) {
      const float scale = 1.0f + 0.2f * std::cos(s.pulseAngle * kPi / 180.0f);
      CMatrix ring;
      ring.SetIdentity();
      ring.Scale(scale, 1.0f, scale);
      ring.Translate(plate.x, kRingHeight, plate.z);
      DrawPlateBuffer(r, ring, s.textures[kRing]);
    }
    CMatrix world;
    world.SetIdentity();
    world.RotateXYZ(0.0f, kPi, 0.0f);  // a half turn: the names read from seat 0's side
    world.Translate(plate.x, kPlateHeight, plate.z);
    DrawPlateBuffer(r, world, s.textures[plate.texture]);
  }
}
