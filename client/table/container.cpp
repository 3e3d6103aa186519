#include "client/table/container.h"

#include <algorithm>
#include <cmath>

#include "client/table/card.h"
#include "client/table/move.h"
#include "client/table/move_manager.h"
#include "client/table/placement.h"
#include "lib3d/engine.h"

namespace {
// Positions, vertex colours and the first texture coordinates.
constexpr uint32_t kMarkerMeshFlags = 135;
// Room reserved in every container's card list.
constexpr size_t kReservedCards = 128;

struct MarkerState {
  CEngine* renderer = nullptr;
  TextureId normal = -1;
  TextureId selected = -1;
  CObject3D mesh;
  CVertexBuffer* buffer = nullptr;
  CContainer* hovered = nullptr;
};

MarkerState& Markers() {
  static MarkerState state;
  return state;
}
}  // namespace

void BuildFlatSquare(CObject3D& mesh, float halfX, float halfZ) { BuildFlatPart(mesh, halfX, halfZ, 0, 0, 1, 1); }

void BuildFlatPart(CObject3D& mesh, float halfX, float halfZ, float u0, float v0, float u1, float v1) {
  mesh.Allocate(4, 2);
  const float corners[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
  for (int i = 0; i < 4; ++i) {
    const float u = corners[i][0], v = corners[i][1];
    mesh.vertices[i].position.Set((2 * u - 1) * halfX, 0.0f, (2 * v - 1) * halfZ);
    mesh.vertices[i].SetUV(u, v);
    mesh.vertices[i].SetColor(1, 1, 1, 1);
  }
  mesh.faces[0].SetIndices(0, 1, 2);
  mesh.faces[1].SetIndices(1, 3, 2);
  mesh.LinkFaces();
}

bool BuildFlatRing(CObject3D& mesh, float half, float inner, float outer, int segments) {
  if (segments < 3 || !mesh.Allocate(2 * segments, 2 * segments)) return false;
  // The outer circle's polygon lies round it, the inner one's inside it.
  const float around = outer / std::cos(kPi / static_cast<float>(segments));
  for (int k = 0; k < segments; ++k) {
    const float angle = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(segments);
    const float c = std::cos(angle), s = std::sin(angle);
    const float radii[2] = {inner, around};
    for (int ring = 0; ring < 2; ++ring) {
      CVertex3D& v = mesh.vertices[2 * k + ring];
      const float x = radii[ring] * c, z = radii[ring] * s;
      v.position.Set(x * half, 0.0f, z * half);
      v.SetUV(0.5f + 0.5f * x, 0.5f + 0.5f * z);
      v.SetColor(1, 1, 1, 1);
    }
  }
  for (int k = 0; k < segments; ++k) {
    const uint32_t a = 2 * k, b = 2 * k + 1, c = 2 * ((k + 1) % segments), d = c + 1;
    mesh.faces[2 * k].SetIndices(a, b, d);
    mesh.faces[2 * k + 1].SetIndices(a, d, c);
  }
  mesh.LinkFaces();
  return true;
}

CContainer::CContainer(int type, int player, float x, float y, float z, float qw, float qx, float qy, float qz,
                       int visible)
    : type(type), player(player), visible(visible) {
  Set(x, y, z, qw, qx, qy, qz);
  cards.reserve(kReservedCards);
}

CContainer::~CContainer() {
  if (Markers().hovered == this) Markers().hovered = nullptr;
}

void CContainer::PlacementOf(int index, int faceUp, CVector3& outPosition, CQuaternion& outOrientation) {
  outPosition = position;
  outOrientation = orientation;
  GetPlacement(&outPosition, &outOrientation, index, faceUp);
}

void CContainer::Glide(CCard* card, int index, int durationMs) {
  CVector3 p;
  CQuaternion q;
  PlacementOf(index, card->IsFaceUp(), p, q);
  CMoveManager::Add(new CMove(card, p.x, p.y, p.z, q.w, q.x, q.y, q.z, durationMs, 0, false));
}

int CContainer::InsertCard(CCard* card, int index) {
  const int n = static_cast<int>(cards.size());
  if (index < 0 || index > n) {
    cards.push_back(card);
    return 0;
  }
  for (int i = index; i < n; ++i) Glide(cards[i], i + 1, 10);
  cards.insert(cards.begin() + index, card);
  return 0;
}

CCard* CContainer::RemoveCard(int cardId) {
  auto it = std::find_if(cards.begin(), cards.end(), [cardId](CCard* c) { return c->GetId() == cardId; });
  if (it == cards.end()) return nullptr;
  const int at = static_cast<int>(it - cards.begin());
  for (int i = at + 1; i < static_cast<int>(cards.size()); ++i) Glide(cards[i], i - 1, 10);
  return TakeOutInPlace(cardId);
}

CCard* CContainer::TakeOutInPlace(int cardId) {
  auto it = std::find_if(cards.begin(), cards.end(), [cardId](CCard* c) { return c->GetId() == cardId; });
  if (it == cards.end()) return nullptr;
  CCard* card = *it;
  cards.erase(it);
  return card;
}

CCard* CContainer::FindCard(int cardId) const {
  for (CCard* card : cards)
    if (card->GetId() == cardId) return card;
  return nullptr;
}

void CContainer::SetPosition(float x, float y, float z) {
  for (CCard* card : cards) card->GetPosition().Set(x, y, z);
  position.Set(x, y, z);
}

void CContainer::SetRotation(float x, float y, float z) {
  orientation = OrientationFromDegrees(x, y, z);
  for (CCard* card : cards) card->GetOrientation() = card->IsFaceUp() ? orientation : Flip(orientation);
}

void CContainer::Relayout() {
  for (int i = 0; i < static_cast<int>(cards.size()); ++i)
    GetPlacement(&cards[i]->GetPosition(), &cards[i]->GetOrientation(), i, cards[i]->IsFaceUp());
}

void CContainer::DrawCardsWithAlpha(float alpha) {
  for (int i = static_cast<int>(cards.size()) - 1; i >= 0; --i) cards[i]->Draw(type, alpha);
}

CContainer::CardCover CContainer::CoverOfNext(const CVector3 at[2], const CQuaternion turn[2], int faceUp) {
  const CMatrix first = PoseMatrix(at[0], turn[0]), second = PoseMatrix(at[1], turn[1]);
  CMatrix toFirst, next;
  toFirst.Invert(first);
  MatrixMultiply(&next, &second, &toFirst);
  // The side facing up is the face side (+Y) of a face-up card and the back (-Y) of another.
  const float up = faceUp ? 1.0f : -1.0f;
  if (up * next.m[13] > 0.0f) return {1, next};
  CMatrix previous;
  previous.Invert(next);
  return {-1, previous};
}

CContainer::CardCover CContainer::CoverOfFirstCard(int faceUp) {
  CVector3 at[2];
  CQuaternion turn[2];
  for (int i = 0; i < 2; ++i) GetPlacement(&at[i], &turn[i], i, faceUp);
  return CoverOfNext(at, turn, faceUp);
}

void CContainer::DrawCardsUnderCovers(const CardCover covers[2]) {
  const int n = static_cast<int>(cards.size());
  for (int i = n - 1; i >= 0; --i) {
    const CardCover& cover = covers[cards[i]->IsFaceUp() ? 1 : 0];
    const int over = i + cover.step;
    if (over >= 0 && over < n) cards[i]->DrawUnder(type, *cards[over], cover.pose);
    else cards[i]->Draw(type, 1.0f);
  }
}

void CContainer::RenderMarker() {
  MarkerState& m = Markers();
  CEngine* r = m.renderer;
  if (!r || !m.buffer) return;
  r->SetDrawMode(DrawMode::kFlatOverlay);
  r->SetWorld(PoseMatrix(position, orientation));
  r->BindTexture(m.hovered == this ? m.selected : m.normal);
  r->DrawMesh(m.buffer);
}

void CContainer::SetRenderer(CEngine* renderer) { Markers().renderer = renderer; }

void CContainer::InitTextures() {
  MarkerState& m = Markers();
  if (!m.renderer) return;
  FreeTextures();
  m.renderer->SetTextureMipmaps(false);
  m.normal = m.renderer->LoadTexture("container.png");
  m.selected = m.renderer->LoadTexture("containerselected.png");
  m.renderer->SetTextureMipmaps(true);
  BuildFlatSquare(m.mesh, 27.5f, 42.5f);
  m.mesh.ComputeNormals(-1);
  m.buffer = new CVertexBuffer();
  m.buffer->SetRenderer(m.renderer->Renderer());
  m.buffer->FillFromMesh(&m.mesh, kMarkerMeshFlags);
}

void CContainer::FreeTextures() {
  MarkerState& m = Markers();
  if (!m.buffer) return;
  m.renderer->ReleaseTexture(m.normal);
  m.renderer->ReleaseTexture(m.selected);
  m.normal = m.selected = -1;
  m.mesh.Clear();
  m.buffer->Release();
  delete m.buffer;
  m.buffer = nullptr;
}

CObject3D* CContainer::MarkerMesh() { return Markers().mesh.faceCount > 0 ? &Markers().mesh : nullptr; }
void CContainer::SetHovered(CContainer* container) { Markers().hovered = container; }
CContainer* CContainer::GetHovered() { return Markers().hovered; }
