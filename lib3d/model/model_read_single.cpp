// VYX3D::Load and the two single-mesh formats: "3Dv1.0" (float vertices, 32-bit triangles) and
// "B!" (16-bit vertices and triangles). Each is read into node 0 as the mesh "OBJECT" with
// smooth normals. Counts are checked against the bytes present and every index against the
// vertex count: a file that fails either loads nothing.
#include <cstring>

#include "lib3d/model/model_read_cursor.h"
#include "lib3d/model/vyx3d.h"

void VYX3D::Load(const char* path) {
  ModelReadCursor file;
  if (!ReadWholeFile(path, kMaxModelFileSize, &file)) return;
  if (file.Left() >= 6 && std::memcmp(file.Here(), "3Dv1.0", 6) == 0)
    ReadOldSingleMesh(file.Here(), file.Left());
  else if (file.Left() >= 2 && std::memcmp(file.Here(), "B!", 2) == 0)
    ReadCompactSingleMesh(file.Here(), file.Left());
  else
    ReadChunkedFile(file);
}

void VYX3D::ReadOldSingleMesh(const uint8_t* bytes, size_t length) {
  ModelReadCursor c;
  c.View(bytes, length);
  int32_t v, f;
  if (!c.Skip(6 + 4) || !c.ReadI32(&v) || !c.ReadI32(&f)) return;
  if (v < 0 || f < 0 || 20ull * v + 12ull * f > c.Left()) return;
  CObject3D* mesh = new CObject3D;
  if (!mesh->Allocate(v, f)) {
    delete mesh;
    return;
  }
  for (int32_t i = 0; i < v; ++i) {
    float p[5];
    c.ReadFloats(p, 5);
    CVertex3D& vertex = mesh->vertices[i];
    vertex.position.Set(p[0], p[1], p[2]);
    vertex.uv0.Set(p[3], p[4]);
    vertex.SetColor(1, 1, 1, 1);
  }
  for (int32_t i = 0; i < f; ++i) {
    uint32_t w[3];
    for (uint32_t& word : w) c.ReadLE32(&word);
    mesh->faces[i].SetIndices(w[0], w[1], w[2]);
  }
  AdoptSingleMesh(mesh);
}

void VYX3D::ReadCompactSingleMesh(const uint8_t* bytes, size_t length) {
  ModelReadCursor c;
  c.View(bytes, length);
  uint16_t v, f;
  if (!c.Skip(2 + 2) || !c.ReadLE16(&v) || !c.ReadLE16(&f)) return;
  if (16ull * v + 16ull * f > c.Left()) return;
  CObject3D* mesh = new CObject3D;
  if (!mesh->Allocate(v, f)) {
    delete mesh;
    return;
  }
  for (int32_t i = 0; i < v; ++i) {
    uint16_t xyz[3];
    for (uint16_t& w : xyz) c.ReadLE16(&w);
    c.Skip(6);
    uint8_t uv[2];
    c.ReadBytes(uv, 2);
    c.Skip(2);
    CVertex3D& vertex = mesh->vertices[i];
    vertex.position.Set(static_cast<int16_t>(xyz[0]), -static_cast<float>(static_cast<int16_t>(xyz[1])),
                        static_cast<int16_t>(xyz[2]));
    vertex.uv0.Set(uv[0] / 255.0f, uv[1] / 255.0f);
    vertex.SetColor(1, 1, 1, 1);
  }
  for (int32_t i = 0; i < f; ++i) {
    uint16_t abc[3];
    c.Skip(2);
    for (uint16_t& w : abc) c.ReadLE16(&w);
    c.Skip(8);
    mesh->faces[i].SetIndices(abc[0], abc[1], abc[2]);
  }
  AdoptSingleMesh(mesh);
}

// Faces are material 0 with texture and second texture 0 (the arrays start zeroed).
void VYX3D::AdoptSingleMesh(CObject3D* mesh) {
  if (!mesh->IndicesValid()) {
    mesh->Clear();
    delete mesh;
    return;
  }
  mesh->LinkFaces();
  mesh->ComputeNormals(-1);
  std::strcpy(mesh->name, "OBJECT");
  CSceneNode* node = FindOrAddNode(0);
  if (node->mesh) {
    node->mesh->Clear();
    delete node->mesh;
  }
  node->mesh = mesh;
  node->flags = 1;
  node->infoWords[0] = node->infoWords[1] = 0;
  for (ModelTransformPair* t : {&node->first, &node->second}) {
    t->position.Set(0, 0, 0);
    t->rotation.SetIdentity();
    t->scale.Set(1, 1, 1);
  }
}
