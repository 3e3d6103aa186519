// The seat name plates: a textured plate for each seat, at the compass point its hand faces
// from the table's middle and named after that point, and a ring pulsing under the plate of
// the seat to play.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "client/net/event_manager.h"
#include "client/table/container.h"
#include "client/table/placement.h"
#include "lib3d/engine.h"

namespace {
// Positions, vertex colours and the first texture coordinates.
constexpr uint32_t kPlateMeshFlags = 135;
constexpr float kPlateHalfSize = 80.0f;
constexpr float kPlateHeight = 2.0f;
// The name badge in the middle of a plate's picture: 70 % of its width, 35 % of its depth.
constexpr float kBadgeHalfWidth = 0.70f * kPlateHalfSize, kBadgeHalfDepth = 0.35f * kPlateHalfSize;
constexpr float kRingHeight = 1.0f;
// The ring's picture is clear inside 0.75 and outside 0.95 of its half size: it is drawn
// between 0.68 and 1 only, with a margin for the texture's filtering, in 16 segments: each
// edge between two of them costs a row of blocks shaded twice.
constexpr float kRingInner = 0.68f, kRingOuter = 1.0f;
constexpr int kRingSegments = 16;

enum PlateTexture { kRing, kNorth, kSouth, kEast, kWest, kNorthEast, kNorthWest, kPlateTextureCount };

// The table's middle, which the seats' hands face.
constexpr float kMiddleX = 200.0f, kMiddleZ = -175.0f;

// A compass point as seat 0 sees the table: the direction of a hand from the middle, in
// degrees from the far side (north), growing towards +x (west: seat 0 looks along +z, with +x
// on its left), and where its plate stands.
struct CompassPoint {
  PlateTexture texture;
  float degrees;
  float x, z;
};

// In drawing order. East's and West's plates stand a card's width outside their hands, whose
// fans would cover them at the hands' points; the north-east and north-west plates of a
// five-seat table stand behind their hands as north's does.
constexpr CompassPoint kCompass[] = {
    {kNorth, 0.0f, 200.0f, 125.0f},    {kSouth, 180.0f, 200.0f, -475.0f},  {kEast, -90.0f, -160.0f, -175.0f},
    {kWest, 90.0f, 560.0f, -175.0f},   {kNorthEast, -45.0f, 60.0f, 125.0f}, {kNorthWest, 45.0f, 340.0f, 125.0f},
};

struct Plate {
  int seat;  // the highlighted-plate value that puts the ring under it
  PlateTexture texture;
  float x, z;
};

// The angle between two directions in degrees, 0 to 180.
float AngleBetween(float a, float b) {
  const float d = std::fabs(std::fmod(a - b, 360.0f));
  return d > 180.0f ? 360.0f - d : d;
}

// The plates of the seats below `players` that have a hand on the table (the first hand of a
// seat counts), each at the compass point nearest its hand's direction; a point already taken
// by a seat before it gives the later seat no plate.
std::vector<Plate> SeatPlates(const std::vector<CContainer*>& containers, int players) {
  int seatAt[std::size(kCompass)];
  std::fill(std::begin(seatAt), std::end(seatAt), -1);
  std::vector<bool> placed(players > 0 ? players : 0, false);
  for (CContainer* c : containers) {
    const int seat = c->GetPlayer();
    if (c->GetType() != CONTAINER_HAND || seat < 0 || seat >= players || placed[seat]) continue;
    placed[seat] = true;
    const CVector3& at = c->GetPosition();
    const float degrees = std::atan2(at.x - kMiddleX, at.z - kMiddleZ) * 180.0f / kPi;
    size_t nearest = 0;
    for (size_t k = 1; k < std::size(kCompass); ++k)
      if (AngleBetween(degrees, kCompass[k].degrees) < AngleBetween(degrees, kCompass[nearest].degrees)) nearest = k;
    if (seatAt[nearest] < 0) seatAt[nearest] = seat;
  }
  std::vector<Plate> plates;
  for (size_t k = 0; k < std::size(kCompass); ++k)
    if (seatAt[k] >= 0) plates.push_back({seatAt[k], kCompass[k].texture, kCompass[k].x, kCompass[k].z});
  return plates;
}

struct PlateState {
  CEngine* renderer = nullptr;
  TextureId textures[kPlateTextureCount] = {-1, -1, -1, -1, -1, -1, -1};
  CVertexBuffer* buffer = nullptr;       // the ring
  CVertexBuffer* plateBuffer = nullptr;  // the part of a plate's square its badge shows in
  float pulseAngle = 0.0f;
};

PlateState& Plates() {
  static PlateState state;
  return state;
}

void DrawPlateBuffer(CEngine* r, const CMatrix& world, TextureId texture, CVertexBuffer* buffer) {
  r->SetWorld(world);
  r->BindTexture(texture);
  r->DrawMesh(buffer);
}

// The buffer of the mesh, which is cleared.
CVertexBuffer* FlatBuffer(CEngine* renderer, CObject3D& mesh) {
  CVertexBuffer* buffer = new CVertexBuffer();
  buffer->SetRenderer(renderer->Renderer());
  buffer->FillFromMesh(&mesh, kPlateMeshFlags);
  mesh.Clear();
  return buffer;
}

void FreeBuffer(CVertexBuffer*& buffer) {
  buffer->Release();
  delete buffer;
  buffer = nullptr;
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
  s.textures[kNorthEast] = s.renderer->LoadTexture(("northeast_" + code + ".png").c_str());
  s.textures[kNorthWest] = s.renderer->LoadTexture(("northwest_" + code + ".png").c_str());
  CObject3D ring, plate;
  BuildFlatRing(ring, kPlateHalfSize, kRingInner, kRingOuter, kRingSegments);
  BuildFlatPart(plate, kPlateHalfSize, kPlateHalfSize, kPlateShown[0], kPlateShown[1], kPlateShown[2], kPlateShown[3]);
  s.buffer = FlatBuffer(s.renderer, ring);
  s.plateBuffer = FlatBuffer(s.renderer, plate);
}

void CPlayer::FreeTextures() {
  PlateState& s = Plates();
  if (!s.buffer) return;
  for (PlateTexture t : {kNorth, kSouth, kEast, kWest, kNorthEast, kNorthWest, kRing}) {
    s.renderer->ReleaseTexture(s.textures[t]);
    s.textures[t] = -1;
  }
  FreeBuffer(s.buffer);
  FreeBuffer(s.plateBuffer);
}

std::vector<CPlayer::PlateBadge> CPlayer::PlateBadges(const std::vector<CContainer*>& containers) {
  std::vector<PlateBadge> badges;
  for (const Plate& plate : SeatPlates(containers, CEventManager::GetNbPlayer())) {
    PlateBadge badge{plate.seat, {}};
    int corner = 0;
    for (float across : {-kBadgeHalfWidth, kBadgeHalfWidth})
      for (float along : {-kBadgeHalfDepth, kBadgeHalfDepth}) badge.corners[corner++] = {plate.x + across, kPlateHeight, plate.z + along};
    badges.push_back(badge);
  }
  return badges;
}

void CPlayer::DrawSeatPlates(const std::vector<CContainer*>& containers) {
  PlateState& s = Plates();
  CEngine* r = s.renderer;
  if (!r || !s.buffer) return;
  const int players = CEventManager::GetNbPlayer();
  const int highlighted = CEventManager::GetCurrentPlayer();
  r->SetDrawMode(DrawMode::kFlatDecal);
  for (const Plate& plate : SeatPlates(containers, players)) {
    if (plate.seat == highlighted) {
      const float scale = 1.0f + 0.2f * std::cos(s.pulseAngle * kPi / 180.0f);
      CMatrix ring;
      ring.SetIdentity();
      ring.Scale(scale, 1.0f, scale);
      ring.Translate(plate.x, kRingHeight, plate.z);
      DrawPlateBuffer(r, ring, s.textures[kRing], s.buffer);
    }
    CMatrix world;
    world.SetIdentity();
    world.RotateXYZ(0.0f, kPi, 0.0f);  // a half turn: the names read from seat 0's side
    world.Translate(plate.x, kPlateHeight, plate.z);
    DrawPlateBuffer(r, world, s.textures[plate.texture], s.plateBuffer);
  }
}
