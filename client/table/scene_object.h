// The drawable scene objects of the table: CObject (a renderer, mesh flags and an owned GPU
// buffer), CObjectMesh (a model file of the engine at a pose: the table) and CObjectSimple (one
// mesh object of the engine at a pose, the base of the playing card), and LoadMesh, which
// reads a model into a new CObjectMesh.
#pragma once

#include <cstdint>

#include "client/table/movable.h"
#include "lib3d/engine.h"

class CEngine;
class CVertexBuffer;

class CObject {
 public:
  explicit CObject(CEngine* renderer);
  virtual ~CObject();
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  virtual void Draw() {}
  // Releases and deletes the GPU buffer; the next draw uploads the mesh again.
  virtual void Release();

  void AddMeshFlags(uint32_t bits) { meshFlags |= bits; }

  CEngine* renderer;
  int32_t built = 0;  // CObjectMesh: 1 once the model's GPU buffers exist
  uint32_t meshFlags;
  CVertexBuffer* buffer = nullptr;
};

// A model at a pose. Its destructor frees nothing of the model: owners call Release first.
class CObjectMesh : public CObject, public VYX3D, public CMovable {
 public:
  explicit CObjectMesh(CEngine* renderer);

  // Uploads the model's meshes on the first draw, then draws every node, first to last, with
  // the object's one world matrix.
  void Draw() override;
  // Unbuilds the object and frees the model's buffers, nodes, materials and textures.
  void Release() override;
};

// One mesh object at a pose; whoever derives from it fills the mesh.
class CObjectSimple : public CObject, public CObject3D, public CMovable {
 public:
  CObjectSimple(CEngine* renderer, float x, float y, float z, float qw, float qx, float qy, float qz);
  ~CObjectSimple() override;

  // Uploads the mesh once, then draws it at the pose.
  void Draw() override;

 protected:
  // The GPU buffer, made on first use; null while the mesh has no faces.
  CVertexBuffer* UploadedBuffer();
};

// A new CObjectMesh for the renderer with the model file at path read, its textures loaded
// from the engine's current data folder and posed at rest. Its GPU buffers are made on its
// first draw. The object is returned whatever the reader made of the file.
CObjectMesh* LoadMesh(CEngine* renderer, const char* path);
