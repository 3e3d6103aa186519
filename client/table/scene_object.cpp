#include "client/table/scene_object.h"

#include "lib3d/engine.h"

namespace {
// Positions, first texture coordinates per vertex, normals and static buffers.
constexpr uint32_t kSceneMeshFlags = 0x1 | 0x4 | 0x80 | 0x8 | 0x200000;

void DrawBuffer(CEngine* renderer, CVertexBuffer* buffer) {
  if (!buffer) return;
  renderer->DrawMesh(buffer);
}
}  // namespace

CObject::CObject(CEngine* renderer) : renderer(renderer), meshFlags(kSceneMeshFlags) {}

CObject::~CObject() {
  CObject::Release();
  renderer = nullptr;
}

void CObject::Release() { DeleteVertexBuffer(buffer); }

CObjectMesh::CObjectMesh(CEngine* renderer) : CObject(renderer) {}

void CObjectMesh::Draw() {
  if (!built) {
    CObject::renderer->UploadModelMeshes(this, meshFlags);
    built = 1;
  }
  const CMatrix pose = PoseMatrix(GetPosition(), GetOrientation());
  CObject::renderer->SetWorld(pose);
  // A model is closed and wound outwards: its back faces (the table's underside, the inside of
  // its rail and apron) lie behind its front and are culled instead of being rasterized under the
  // felt. The nodes the body hides from the eye (the legs under the apron, seen from above) are
  // left out.
  CObject::renderer->SetDrawMode(DrawMode::kOpaqueLit);
  CVector3 eye{0, 0, 0};
  const bool eyeKnown = CObject::renderer->GetCamera() != nullptr;
  if (eyeKnown) {
    CMatrix toModel;
    toModel.Invert(pose);
    const CVector3 camera = CObject::renderer->GetCamera()->GetPosition();
    TransformPoint(&eye, &camera, &toModel);
  }
  for (int32_t i = 0; i < NodeCount(); ++i)
    if (!eyeKnown || !NodeHiddenUnderBody(*this, i, eye)) DrawBuffer(CObject::renderer, NodeAt(i)->buffer);
}

void CObjectMesh::Release() {
  built = 0;
  ReleaseBuffers();
  Clear();
}

CObjectSimple::CObjectSimple(CEngine* renderer, float x, float y, float z, float qw, float qx, float qy, float qz)
    : CObject(renderer) {
  Set(x, y, z, qw, qx, qy, qz);
}

CObjectSimple::~CObjectSimple() { CObject3D::Clear(); }

CVertexBuffer* CObjectSimple::UploadedBuffer() {
  if (!buffer) buffer = renderer->UploadMesh(this, meshFlags);
  return buffer;
}

void CObjectSimple::Draw() {
  CVertexBuffer* mesh = UploadedBuffer();
  renderer->SetWorld(PoseMatrix(GetPosition(), GetOrientation()));
  DrawBuffer(renderer, mesh);
}

CObjectMesh* LoadMesh(CEngine* renderer, const char* path) {
  CObjectMesh* object = new CObjectMesh(renderer);
  object->Release();
  object->Load(path);
  renderer->UploadModelTextures(object, 0, DataFolder().c_str());
  object->Animate(-1, 0.0f);
  return object;
}
