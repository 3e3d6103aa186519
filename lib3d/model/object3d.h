// The engine's triangle mesh in main memory: vertices, faces indexing them, optional skin
// records and morph frames, and the result of the last pick. The model readers fill it, the
// model container animates it, the upload copies it to the GPU, the client builds its own.
//
// Build order: construct, Allocate, fill vertices and faces, LinkFaces, a normal pass, upload.
// Owners call Clear before destroying a mesh: the destructor releases only the auxiliary block.
#pragma once

#include <cstdint>

#include "lib3d/math/math_types.h"

struct CVertex3D {
  // Scratch word of the mesh operations: face normals accumulated, selection mark (0 selected,
  // 0xFFFF not), "used" mark of ExtractMaterial, texture index of the model's texture upload.
  uint16_t mark;
  uint16_t weldMark;  // 1 while the vertex takes part in a welded-normal pass
  CVector3 position;
  CVector3 transformedPosition;
  CVector3 normal;
  CVector3 transformedNormal;
  CVector2 uv0;
  CVector2 uv1;
  CVector4 colour;  // r, g, b, a in 0..1
  float blendWeights[4];
  uint8_t boneIndices[4];

  void SetUV(float u0, float v0, float u1, float v1) {
    uv0.Set(u0, v0);
    uv1.Set(u1, v1);
  }
  void SetUV(float u, float v) { uv0.Set(u, v); }
  void SetColor(float r, float g, float b, float a) { colour.Set(r, g, b, a); }
};

struct CFace3D {
  uint32_t indices[3];
  CVertex3D* corners[3];  // valid after CObject3D::LinkFaces; null for an index past the vertices
  CVector3 normal;
  CVector3 transformedNormal;
  CVector2 cornerUV[3];
  float colour[4];
  int32_t material;
  int16_t texture;        // material position as read, then the renderer texture handle
  int16_t secondTexture;  // renderer texture handle of the material's second texture
  uint32_t words[2];
  uint8_t alpha;          // 1 when the face's texture has an alpha channel

  void SetIndices(uint32_t a, uint32_t b, uint32_t c) {
    indices[0] = a;
    indices[1] = b;
    indices[2] = c;
  }
};

struct MorphVertex {
  CVector3 position;
  CVector3 normal;
};

constexpr int kMaxInfluences = 32;

// The skin of one vertex: the first influenceCount entries of the four arrays are used.
struct SkinRecord {
  int16_t influenceCount;
  CVector3 offsets[kMaxInfluences];  // bone-space offsets
  float weights[kMaxInfluences];
  int16_t bones[kMaxInfluences];        // bone node ids
  int16_t normalBones[kMaxInfluences];  // normal-bone node ids
};

// A node of the auxiliary block's tree: three children, freed before the node.
struct MeshTreeNode {
  MeshTreeNode* children[3];
};

struct MeshCountedArray {
  uint32_t count;
  void* data;
};

// Auxiliary block of every mesh. Nothing in the engine fills it; the mesh initialises it and
// releases what it may hold.
struct MeshAuxiliary {
  CMatrix matrices[9];
  CVector3 vector;
  float factor;
  MeshTreeNode* tree;
  MeshCountedArray array;
  void* buffer;
  uint8_t flags[3];
};

constexpr int kMaxMorphFrames = 512;

class CObject3D {
 public:
  CObject3D();
  ~CObject3D();
  // A mesh moves (SplitByMaterial returns one by value); the moved-from mesh is left empty.
  CObject3D(CObject3D&& other) noexcept;
  CObject3D& operator=(CObject3D&& other) noexcept;
  CObject3D(const CObject3D&) = delete;
  CObject3D& operator=(const CObject3D&) = delete;

  void InitExtension();
  // Frees the auxiliary block's tree, counted array and buffer and nulls what it freed.
  void FreeExtension();

  // New zero-filled vertex and face arrays of those sizes (the previous ones are freed).
  // False, with both counts 0, for a negative count or when memory runs out.
  bool Allocate(int32_t vertexCount, int32_t faceCount);
  // Corner k of every face = the vertex of index k; an index past the vertices links null.
  void LinkFaces();
  // Faces i = (a, b, c) and i + 1 = (a, c, d), material 0, with their corner uvs.
  void AddQuad(int32_t face, uint32_t a, uint32_t b, uint32_t c, uint32_t d);

  // Transformed positions = (p, 1) · point matrix, transformed normals = (n, 1) · normal
  // matrix, both without a divide; face normals likewise.
  void Transform(const CMatrix* pointMatrix, const CMatrix* normalMatrix);
  // Segment p→q against one face on the transformed data; a hit stores the hit fields.
  bool IntersectFace(CVector3 p, CVector3 q, CFace3D* face);
  // The first face in face order hit farther from p than r is; its index in pickedFace.
  bool PickFace(CVector3 p, CVector3 q, CVector3 r);

  // Face normals and smooth vertex normals over shared vertex indices (material -1: all faces).
  void ComputeNormals(int32_t material);
  // The same with corners matched by position (welding).
  void ComputeWeldedNormals(int32_t material);
  void ComputeNormalsByMaterial();
  void ComputeWeldedNormalsByMaterial();

  // A new heap mesh with only that material's faces and the vertices they use.
  CObject3D* ExtractMaterial(int32_t material);
  CObject3D SplitByMaterial(int32_t material);

  // Length of the frame-name block without its final NUL, never counted past the block.
  uint32_t FrameNamesLength() const;
  // Replaces the frame-name block by a copy of size bytes (a NUL is added when missing).
  bool SetFrameNames(const char* bytes, uint32_t size);

  // Frees vertices, faces, skin records, morph frames and frame names; counts 0.
  void Clear();

  // True when every index of every face is below the vertex count.
  bool IndicesValid() const;

  char name[128];
  int32_t vertexCount;
  int32_t faceCount;
  CVector3 position;  // of the model node the mesh came from
  CVertex3D* vertices;
  CFace3D* faces;
  SkinRecord* skin;
  MeshAuxiliary auxiliary;
  MorphVertex* morphFrames[kMaxMorphFrames];
  int32_t morphFrameCount;
  int32_t pickedFace;
  CVector3 hitPoint;
  float hitParameter;
  CVector3 hitNormal;
  CQuaternion rotation;  // of the model node the mesh came from
  char* frameNames;
  uint32_t frameNamesSize;  // bytes of the frame-name block, its final NUL included

 private:
  void MoveFrom(CObject3D& other);
  void AddFaceNormal(CFace3D& face);
  void AddWeldedFaceNormal(CFace3D& face);
  // Marks 0 on the corners of the faces of material (every vertex for -1), 0xFFFF elsewhere,
  // and zeroes the normals of the marked vertices.
  void SelectForNormals(int32_t material);
  void NormalizeVertexNormals();
};
