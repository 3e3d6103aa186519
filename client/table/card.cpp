#include "client/table/card.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "client/table/card_mesh.h"
#include "client/table/face_names.h"
#include "lib3d/engine.h"

namespace {
// Positions, vertex colours and the first texture coordinates.
constexpr uint32_t kMarkerMeshFlags = 0x87;
// How far a hovered or selected card rises, in card heights.
constexpr float kRaise = 0.2f;
// The marker's distance beyond the card, before the raise.
constexpr float kMarkerOffset = 10.0f;
// The light left on the face of a card its seat may not play while the playable cards are marked.
constexpr float kUnplayableShade = 0.45f;
// How far inside a fan's cover, as the eye sees it, the covered card still reaches, in card
// units: the eye may move until the cover's edge is seen this far off where it was seen when the
// card's mesh was cut, less a safety, before the card is cut again.
constexpr float kCoverMargin = 0.5f;
// How far a cover may lie from its place at rest, in card units and in rotation matrix terms.
constexpr float kRestingOffset = 0.01f;
constexpr float kRestingTurn = 1e-4f;

struct CardState {
  float width = 55.0f;
  float height = 85.0f;
  float thickness = 0.5f;
  TextureId back = -1;
  TextureId side = -1;
  TextureId marker = -1;
  CVertexBuffer* markerBuffer = nullptr;
  CEngine* markerRenderer = nullptr;
  std::vector<CCard*> cards;
  CCard* hovered = nullptr;
  CCard* bestMove = nullptr;
  std::vector<int> playable;    // ids, all in one container
  int playableContainer = -1;   // that container's index; -1 when no card is playable
  bool playableMarked = false;
  std::string languageFolder = "francais";
  std::string tarotFolder = "default";
};

CardState& State() {
  static CardState state;
  return state;
}

// The flat 16 x 16 marker in card-local units about its middle (MarkerMiddle).
void BuildMarkerMesh(CObject3D& mesh) {
  mesh.Allocate(4, 2);
  const CVector3 m = CCard::MarkerMiddle();
  const float corners[4][5] = {{m.x - 8, m.y, m.z - 8, 0, 0}, {m.x + 8, m.y, m.z - 8, 1, 0},
                               {m.x - 8, m.y, m.z + 8, 0, 1}, {m.x + 8, m.y, m.z + 8, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    mesh.vertices[i].position.Set(corners[i][0], corners[i][1], corners[i][2]);
    mesh.vertices[i].SetUV(corners[i][3], corners[i][4]);
    mesh.vertices[i].SetColor(1, 1, 1, 1);
  }
  mesh.faces[0].SetIndices(0, 1, 2);
  mesh.faces[1].SetIndices(1, 3, 2);
}

}  // namespace

CCard::CCard(CEngine* renderer, int id, int group, int value, float x, float y, float z, float qw, float qx,
             float qy, float qz, const char* faceFile, const char* setName, int containerIndex, int faceUp)
    : CObjectSimple(renderer, x, y, z, qw, qx, qy, qz),
      id(id),
      faceUp(faceUp),
      containerIndex(containerIndex),
      group(group),
      value(value) {
  CardState& s = State();
  width = s.width;
  height = s.height;
  thickness = s.thickness;
  BuildCardMesh(*this, s.width, s.height, s.thickness);
  LoadFace(faceFile, setName);
  SetCardMeshTextures(*this, faceTexture, s.back, s.side);
  s.cards.push_back(this);
}

CCard::~CCard() {
  if (coveredBuffer) {
    coveredBuffer->Release();
    delete coveredBuffer;
  }
  coveredMesh.Clear();
  if (faceTexture != -1) renderer->ReleaseTexture(faceTexture);
}

void CCard::LoadFace(const char* faceFile, const char* setName) {
  if (!IsSafeDataName(faceFile) || !IsSafeDataName(setName)) return;
  const CardState& s = State();
  SetDataFolder(CardFaceFolder(setName, s.languageFolder, s.tarotFolder));
  faceTexture = renderer->LoadTexture(faceFile);
  SetDataFolder("data\\textures\\");
}

CVector3 CCard::DrawnPosition(int containerType) const {
  const CardState& s = State();
  if (s.hovered != this && !selected) return CMovable::position;
  // A column raises its cards sideways, the same way whichever side is up (turning a card over
  // reverses its local X); every other container towards the top of the picture.
  const CMatrix turn = RotationOf(CMovable::orientation);
  CVector3 n = containerType == 0 ? CVector3{turn.m[0], turn.m[1], turn.m[2]} : CVector3{turn.m[8], turn.m[9], turn.m[10]};
  if (containerType == 0 && faceUp) n = -1.0f * n;
  return Difference(CMovable::position, (kRaise * s.height) * n);
}

CMatrix CCard::DrawnWorld(int containerType) const {
  CMatrix world = RotationOf(CMovable::orientation);
  const CVector3 at = DrawnPosition(containerType);
  world.Translate(at.x, at.y, at.z);
  return world;
}

void CCard::Draw(int containerType, float alpha) { DrawBuffer(DrawnWorld(containerType), UploadedBuffer(), alpha); }

namespace {
bool SamePose(const CMatrix& a, const CMatrix& b) {
  for (int i = 0; i < 16; ++i) {
    const float limit = i >= 12 ? kRestingOffset : kRestingTurn;
    if (std::fabs(a.m[i] - b.m[i]) > limit) return false;
  }
  return true;
}
}  // namespace

void CCard::DrawUnder(int containerType, const CCard& cover, const CMatrix& coverPose) {
  const CMatrix world = DrawnWorld(containerType);
  CVertexBuffer* mesh = nullptr;
  if (cover.width == width && cover.height == height && cover.thickness == thickness && renderer->GetCamera()) {
    CMatrix toCard;
    toCard.Invert(world);
    const CMatrix coverWorld = cover.DrawnWorld(containerType);
    CMatrix actual;
    MatrixMultiply(&actual, &coverWorld, &toCard);
    CVector3 eye;
    const CVector3 camera = renderer->GetCamera()->GetPosition();
    TransformPoint(&eye, &camera, &toCard);
    if (SamePose(actual, coverPose)) mesh = CoveredBuffer(coverPose, eye);
  }
  DrawBuffer(world, mesh ? mesh : UploadedBuffer(), 1.0f);
}

CVertexBuffer* CCard::CoveredBuffer(const CMatrix& coverPose, const CVector3& eye) {
  if (coveredBuffer && std::memcmp(&coveredPose, &coverPose, sizeof coverPose) == 0 &&
      CoveredCardMeshHolds(width, height, thickness, coverPose, kCoverMargin, coveredEye, eye))
    return coveredBuffer;
  if (coveredBuffer) {
    coveredBuffer->Release();
    delete coveredBuffer;
    coveredBuffer = nullptr;
  }
  coveredMesh.Clear();
  if (!CoveredCardMeshHolds(width, height, thickness, coverPose, kCoverMargin, eye, eye) ||
      !BuildCoveredCardMesh(coveredMesh, *this, width, height, thickness, coverPose, kCoverMargin, eye))
    return nullptr;
  coveredBuffer = renderer->UploadMesh(&coveredMesh, meshFlags);
  coveredPose = coverPose;
  coveredEye = eye;
  return coveredBuffer;
}

void CCard::DrawBuffer(const CMatrix& world, CVertexBuffer* mesh, float alpha) {
  CardState& s = State();
  renderer->SetWorld(world);
  renderer->SetTextureTint(faceTexture, IsMarkedUnplayable() ? kUnplayableShade : 1.0f, alpha);
  renderer->SetTextureTint(s.side, 1.0f, alpha);
  renderer->SetTextureTint(s.back, 1.0f, alpha);
  renderer->SetDrawMode(DrawMode::kCardFace);
  renderer->DrawMesh(mesh);
}

void CCard::DrawMarker() {
  CardState& s = State();
  if (!s.markerBuffer) return;
  CMatrix world = RotationOf(GetOrientation());
  const float offset = kMarkerOffset + (s.hovered == this ? kRaise * s.height : 0.0f);
  const CVector3 at = Difference(GetPosition(), offset * CVector3{world.m[8], world.m[9], world.m[10]});
  world.Translate(at.x, at.y, at.z);
  renderer->SetWorld(world);
  renderer->SetDrawMode(DrawMode::kCardFace);
  renderer->BindTexture(s.marker);
  renderer->DrawMesh(s.markerBuffer);
}

CVector3 CCard::MarkerMiddle() { return CVector3{21.0f, 1.0f, -51.0f}; }

void CCard::SetHovered(CCard* card) { State().hovered = card; }
CCard* CCard::GetHovered() { return State().hovered; }
void CCard::SetBestMove(CCard* card) { State().bestMove = card; }
CCard* CCard::GetBestMove() { return State().bestMove; }

void CCard::SetPlayable(const std::vector<int>& ids, int containerIndex) {
  State().playable = ids;
  State().playableContainer = ids.empty() ? -1 : containerIndex;
}

void CCard::ClearPlayable() { SetPlayable({}, -1); }
int CCard::GetPlayableContainer() { return State().playableContainer; }
void CCard::SetPlayableMarked(bool on) { State().playableMarked = on; }
bool CCard::IsPlayableMarked() { return State().playableMarked && State().playableContainer >= 0; }

bool CCard::IsPlayable() const {
  const CardState& s = State();
  return containerIndex == s.playableContainer && std::count(s.playable.begin(), s.playable.end(), id) > 0;
}

bool CCard::IsMarkedUnplayable() const {
  return IsPlayableMarked() && containerIndex == State().playableContainer && !IsPlayable();
}

void CCard::DrawBestMove() {
  if (CCard* card = State().bestMove) card->DrawMarker();
}

void CCard::SetCardSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  State().width = static_cast<float>(width);
  State().height = static_cast<float>(height);
}

float CCard::GetCardWidth() { return State().width; }
float CCard::GetCardHeight() { return State().height; }
float CCard::GetCardThickness() { return State().thickness; }
void CCard::SetSharedBack(TextureId id) { State().back = id; }
void CCard::SetSharedSide(TextureId id) { State().side = id; }
TextureId CCard::GetSharedBack() { return State().back; }
TextureId CCard::GetSharedSide() { return State().side; }

void CCard::SetFaceFolders(const std::string& languageFolder, const std::string& tarotFolder) {
  State().languageFolder = languageFolder;
  State().tarotFolder = tarotFolder;
}

void CCard::InitTextures(CEngine* renderer) {
  CardState& s = State();
  FreeTextures();
  s.markerRenderer = renderer;
  s.marker = renderer->LoadTexture("showcard.png");
  CObject3D mesh;
  BuildMarkerMesh(mesh);
  s.markerBuffer = renderer->UploadFlatMesh(&mesh, kMarkerMeshFlags);
  mesh.Clear();
}

void CCard::FreeTextures() {
  CardState& s = State();
  // The texture goes even when the buffer could not be made.
  if (s.marker >= 0 && s.markerRenderer) s.markerRenderer->ReleaseTexture(s.marker);
  s.marker = -1;
  s.markerRenderer = nullptr;
  DeleteVertexBuffer(s.markerBuffer);
}

std::vector<CCard*> CCard::GetList() { return State().cards; }

void CCard::FreeList() {
  CardState& s = State();
  s.hovered = nullptr;
  s.bestMove = nullptr;
  s.playable.clear();
  s.playableContainer = -1;
  s.playableMarked = false;
  std::vector<CCard*> cards;
  cards.swap(s.cards);
  for (CCard* card : cards) delete card;
}
