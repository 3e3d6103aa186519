// Reader of the chunked model format "VYX3Dv1.1": two packed records whose unpacked bytes form
// one stream of tagged chunks without length fields.
//
// Every count and size is checked against the bytes present before anything is allocated, and
// every face index against the vertex count. A chunk is read whole into temporaries and only
// then becomes part of the container: a truncated chunk ends the reading and leaves nothing of
// itself behind, a mesh with an index past its vertices is dropped.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "lib3d/model/model_read_cursor.h"
#include "lib3d/model/vyx3d.h"

namespace {

constexpr size_t kMaxNodeName = 2047;

// A rotation as the files store it (x, y, z, w), made w first and normalised; a zero or
// non-finite quaternion, which has no direction, becomes the identity.
bool ReadRotation(ModelReadCursor& c, CQuaternion* out) {
  float v[4];
  if (!c.ReadFloats(v, 4)) return false;
  CQuaternion q{v[3], v[0], v[1], v[2]};
  const float length = q.Length();
  if (length > 0 && std::isfinite(length))
    q.Normalize();
  else
    q.SetIdentity();
  *out = q;
  return true;
}

bool ReadTransform(ModelReadCursor& c, ModelTransformPair* t) {
  ReadVector3(&c, &t->position);
  if (!ReadRotation(c, &t->rotation)) return false;
  ReadVector3(&c, &t->scale);
  return !c.Failed();
}

struct NodeRecord {
  std::string name;
  uint32_t parent = 0;
  ModelTransformPair first{}, second{};
};

bool ReadNodeRecord(ModelReadCursor& c, NodeRecord* r) {
  return c.ReadString(&r->name, kMaxNodeName) && c.ReadLE32(&r->parent) && ReadTransform(c, &r->first) &&
         ReadTransform(c, &r->second);
}

void ApplyNodeRecord(CSceneNode* node, uint32_t flags, const NodeRecord& r) {
  node->flags = flags;
  node->name = r.name;
  node->parentId = static_cast<int32_t>(r.parent);
  node->first = r.first;
  node->second = r.second;
}

// A chunk tag as the little-endian word its four characters make: a stream of unknown tags
// (four bytes each) is then walked at the cost of one comparison per chunk kind.
constexpr uint32_t Tag(const char (&name)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(name[0])) | static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(name[3])) << 24;
}

void FreeMesh(CObject3D* mesh) {
  if (!mesh) return;
  mesh->Clear();
  delete mesh;
}

// The skin block of a mesh of v vertices. Influence counts above the record's room keep their
// first entries; the rest are passed over so that the reads stay aligned.
bool ReadSkin(ModelReadCursor& c, CObject3D* mesh) {
  int32_t s;
  if (!c.ReadI32(&s)) return false;
  if (s >= 0) {
    const int32_t v = mesh->vertexCount;
    // Each record needs at least its influence count: a hostile count cannot allocate more
    // records than the bytes could describe.
    if (static_cast<uint64_t>(v) * 4 > c.Left()) return c.Skip(c.Left() + 1);
    mesh->skin = static_cast<SkinRecord*>(std::calloc(v ? v : 1, sizeof(SkinRecord)));
    if (!mesh->skin) return false;
    for (int32_t i = 0; i < v; ++i) {
      uint32_t word;
      if (!c.ReadLE32(&word)) return false;
      const uint32_t n = word & 0xFFFF;
      const uint32_t kept = n < kMaxInfluences ? n : kMaxInfluences;
      SkinRecord& record = mesh->skin[i];
      record.influenceCount = static_cast<int16_t>(kept);
      for (uint32_t k = 0; k < kept; ++k) ReadVector3(&c, &record.offsets[k]);
      if (!c.Skip(12ull * (n - kept))) return false;
      for (uint32_t k = 0; k < kept; ++k) {
        uint32_t bone, normalBone;
        float weight;
        if (!c.ReadLE32(&bone) || !c.ReadLE32(&normalBone) || !c.ReadFloat(&weight)) return false;
        record.bones[k] = static_cast<int16_t>(bone & 0xFFFF);
        record.normalBones[k] = static_cast<int16_t>(normalBone & 0xFFFF);
        record.weights[k] = weight;
      }
      if (!c.Skip(12ull * (n - kept))) return false;
    }
  }
  int32_t e;
  if (!c.ReadI32(&e)) return false;
  return e < 0 || c.Skip(8ull * static_cast<uint32_t>(e));
}

// The geometry of a "MESH" chunk. Sets *mesh to the new mesh, or leaves it null for a negative
// vertex count or a mesh whose faces name vertices it does not have. False when the chunk is
// cut short.
bool ReadGeometry(ModelReadCursor& c, uint32_t flags, bool weld, const NodeRecord& record, CObject3D** out) {
  *out = nullptr;
  int32_t v, f;
  if (!c.ReadI32(&v)) return false;
  if (v < 0) return true;
  if (!c.ReadI32(&f)) return false;
  if (f < 0) f = 0;
  if (20ull * v + 20ull * f > c.Left()) return c.Skip(c.Left() + 1);
  CObject3D* mesh = new CObject3D;
  mesh->position = record.first.position;
  mesh->rotation = record.first.rotation;
  if (!mesh->Allocate(v, f)) {
    delete mesh;
    return false;
  }
  for (int32_t i = 0; i < v; ++i) {
    CVertex3D& vertex = mesh->vertices[i];
    float p[5];
    c.ReadFloats(p, 5);
    vertex.position.Set(p[0], p[1], p[2]);
    vertex.uv0.Set(p[3], p[4]);
    vertex.SetColor(1, 1, 1, 1);
  }
  for (int32_t i = 0; i < f; ++i) {
    CFace3D& face = mesh->faces[i];
    uint32_t w[5];
    for (uint32_t& word : w) c.ReadLE32(&word);
    face.SetIndices(w[0], w[1], w[2]);
    face.material = static_cast<int32_t>(w[3]);
    face.texture = static_cast<int16_t>(w[4] & 0xFFFF);
    face.alpha = 0;
  }
  if ((flags & 4) && !ReadSkin(c, mesh)) {
    FreeMesh(mesh);
    return false;
  }
  if (!mesh->IndicesValid()) {
    FreeMesh(mesh);
    return true;
  }
  mesh->LinkFaces();
  // The normal groups stand in the material field for the normal pass, then every face is
  // material 0.
  if (weld)
    mesh->ComputeWeldedNormalsByMaterial();
  else
    mesh->ComputeNormalsByMaterial();
  for (int32_t i = 0; i < f; ++i) {
    mesh->faces[i].material = 0;
    mesh->faces[i].alpha = 0;
  }
  mesh->morphFrameCount = 0;
  *out = mesh;
  return true;
}

struct AnimationHeader {
  uint32_t nodeId, count, flags;
};

// A morph block. Its frames become the mesh's only when they have one record per vertex of the
// mesh; any other block is read and ignored, as one for a node without a mesh is.
bool ReadMorph(ModelReadCursor& c, uint32_t tag, const AnimationHeader& h, CSceneNode* node) {
  uint32_t nameLength, perFrame;
  if (!c.ReadLE32(&nameLength) || !c.ReadLE32(&perFrame)) return false;
  const bool named = tag != Tag("ANIM");
  const bool packed = tag == Tag("ANI2");
  if (named && nameLength > c.Left()) return c.Skip(c.Left() + 1);
  const uint8_t* names = c.Here();
  if (named && !c.Skip(nameLength)) return false;
  float minimum[3] = {0, 0, 0}, maximum[3] = {0, 0, 0};
  if (packed && (!c.ReadFloats(minimum, 3) || !c.ReadFloats(maximum, 3))) return false;
  const uint64_t recordSize = packed ? 4 : 12;
  const uint8_t* frames = c.Here();
  // count x perFrame may not fit 64 bits once multiplied by the record size: divide instead.
  const uint64_t frameBytes = recordSize * perFrame;
  if (frameBytes && h.count > c.Left() / frameBytes) return c.Skip(c.Left() + 1);
  if (!c.Skip(frameBytes * h.count)) return false;

  CObject3D* mesh = node ? node->mesh : nullptr;
  if (!mesh || perFrame != static_cast<uint32_t>(mesh->vertexCount)) return true;
  for (int32_t k = 0; k < kMaxMorphFrames; ++k) {
    std::free(mesh->morphFrames[k]);
    mesh->morphFrames[k] = nullptr;
  }
  mesh->morphFrameCount = 0;
  if (named && nameLength > 0) {
    std::string block(reinterpret_cast<const char*>(names), nameLength);
    block.push_back('\0');
    if (!mesh->SetFrameNames(block.data(), static_cast<uint32_t>(block.size()))) return false;
  }
  const uint32_t v = perFrame;
  const uint32_t kept = h.count < static_cast<uint32_t>(kMaxMorphFrames) ? h.count : kMaxMorphFrames;
  ModelReadCursor frameCursor;
  frameCursor.View(frames, frameBytes * h.count);
  for (uint32_t k = 0; k < kept; ++k) {
    MorphVertex* frame = static_cast<MorphVertex*>(std::calloc(v ? v : 1, sizeof(MorphVertex)));
    if (!frame) return false;
    mesh->morphFrames[k] = frame;
    mesh->morphFrameCount = static_cast<int32_t>(k + 1);
    for (uint32_t i = 0; i < perFrame; ++i) {
      CVector3 p{0, 0, 0};
      if (packed) {
        uint32_t q;
        frameCursor.ReadLE32(&q);
        const uint32_t bits[3] = {(q >> 20) & 0x3FF, (q >> 10) & 0x3FF, q & 0x3FF};
        float axis[3];
        for (int a = 0; a < 3; ++a) axis[a] = minimum[a] + bits[a] * (maximum[a] - minimum[a]) * (1.0f / 1023.0f);
        p.Set(axis[0], axis[1], axis[2]);
      } else {
        ReadVector3(&frameCursor, &p);
      }
      frame[i].position = p;
    }
  }
  node->morphDataWord = nameLength;
  node->morphFrameCount = static_cast<int32_t>(h.count);
  if (named) mesh->pickedFace = 0;
  return true;
}

uint64_t KeySize(const AnimationHeader& h) { return (h.flags & 1) ? 20 : (h.flags & 2) ? 16 : 32; }

bool KeysFit(ModelReadCursor& c, const AnimationHeader& h) {
  return KeySize(h) * h.count <= c.Left() || c.Skip(c.Left() + 1);
}

// The keys of a block that KeysFit, merged by frame number into the node's list.
void ReadKeys(ModelReadCursor& c, const AnimationHeader& h, uint32_t infoWord2, CSceneNode* node) {
  node->morphDataWord = infoWord2;
  std::unordered_map<uint32_t, size_t> keyOfFrame;
  for (size_t i = 0; i < node->keys.size(); ++i) keyOfFrame.emplace(node->keys[i].frame, i);
  for (uint32_t n = 0; n < h.count; ++n) {
    uint32_t frame;
    c.ReadLE32(&frame);
    const auto found = keyOfFrame.emplace(frame, node->keys.size());
    if (found.second) node->AddKey(frame);
    ModelKey& key = node->keys[found.first->second];
    CQuaternion rotation;
    CVector3 position{0, 0, 0};
    if (h.flags & 1) {
      ReadRotation(c, &rotation);
      key.rotation = std::make_unique<CQuaternion>(rotation);
      if (!key.position) key.position = std::make_unique<CVector3>(CVector3{0, 0, 0});
    } else if (h.flags & 2) {
      ReadVector3(&c, &position);
      key.position = std::make_unique<CVector3>(position);
      if (!key.rotation) {
        rotation.SetIdentity();
        key.rotation = std::make_unique<CQuaternion>(rotation);
      }
    } else {
      ReadVector3(&c, &position);
      ReadRotation(c, &rotation);
      key.position = std::make_unique<CVector3>(position);
      key.rotation = std::make_unique<CQuaternion>(rotation);
    }
  }
}

}  // namespace

void VYX3D::ReadChunked(const char* path) {
  ModelReadCursor file;
  if (ReadWholeFile(path, kMaxModelFileSize, &file)) ReadChunkedFile(file);
}

void VYX3D::ReadChunkedFile(ModelReadCursor& file) {
  if (file.Left() < 9 || std::memcmp(file.Here(), "VYX3Dv1.1", 9) != 0) return;
  file.Skip(9 + 4 + 24);
  ModelReadCursor first, second;
  if (!first.ReadPackedRecord(file) || !second.ReadPackedRecord(file)) return;
  file.Free();
  if (!first.Join(second)) return;
  second.Free();
  ReadChunkStream(first);
}

void VYX3D::ReadChunkStream(ModelReadCursor& c) {
  while (c.Left() >= 4) {
    uint32_t tag;
    c.ReadLE32(&tag);
    if (tag == Tag("ENDF")) return;
    if (tag == Tag("HDR_")) {
      if (!c.Skip(24)) return;
    } else if (tag == Tag("INFO")) {
      uint32_t w[3];
      if (!c.ReadLE32(&w[0]) || !c.ReadLE32(&w[1]) || !c.ReadLE32(&w[2])) return;
      std::memcpy(infoWords, w, sizeof w);
    } else if (tag == Tag("MAT_")) {
      uint32_t id, texture, secondTexture, spare;
      float colours[9];
      if (!c.ReadLE32(&id) || !c.ReadLE32(&texture) || !c.ReadLE32(&secondTexture) || !c.ReadLE32(&spare) ||
          !c.ReadFloats(colours, 9))
        return;
      AddMaterial(id, static_cast<int32_t>(texture), static_cast<int32_t>(secondTexture), spare, colours[0],
                  colours[1], colours[2], colours[3], colours[4], colours[5], colours[6], colours[7], colours[8]);
    } else if (tag == Tag("TEX_") || tag == Tag("TE2_")) {
      uint32_t id, modes[2] = {8, 8};
      std::string name;
      float offsetScale[4] = {0, 0, 1, 1};
      CMatrix uv;
      uv.SetIdentity();
      if (!c.ReadLE32(&id) || !c.ReadString(&name)) return;
      if (tag == Tag("TE2_") && (!c.ReadLE32(&modes[0]) || !c.ReadLE32(&modes[1]) || !c.ReadFloats(offsetScale, 4) ||
                              !c.ReadFloats(uv.m, 16)))
        return;
      AddTexture(id, name.c_str(), modes[0], modes[1], offsetScale[0], offsetScale[1], offsetScale[2],
                 offsetScale[3], uv);
    } else if (tag == Tag("CAM_") || tag == Tag("LIGH")) {
      const bool camera = tag == Tag("CAM_");
      uint32_t flags, id;
      NodeRecord record;
      if (!c.ReadLE32(&flags) || (camera && !c.Skip(8)) || !c.ReadLE32(&id) || !ReadNodeRecord(c, &record) ||
          !c.Skip(camera ? 12 : (flags & 64 ? 24 : 20)))
        return;
      ApplyNodeRecord(FindOrAddNode(static_cast<int32_t>(id)), flags, record);
    } else if (tag == Tag("MESH")) {
      uint32_t flags, id;
      NodeRecord record;
      if (!c.ReadLE32(&flags) || !c.ReadLE32(&id) || !ReadNodeRecord(c, &record)) return;
      CObject3D* mesh = nullptr;
      if (!(flags & 8) && !ReadGeometry(c, flags, weld != 0, record, &mesh)) return;
      CSceneNode* node = FindOrAddNode(static_cast<int32_t>(id));
      ApplyNodeRecord(node, flags, record);
      node->infoWords[0] = infoWords[0];
      node->infoWords[1] = infoWords[1];
      if (mesh) {
        FreeMesh(node->mesh);
        node->mesh = mesh;
      }
    } else if (tag == Tag("ANI2") || tag == Tag("ANI3") || tag == Tag("ANIM")) {
      AnimationHeader h;
      if (!c.ReadLE32(&h.nodeId) || !c.ReadLE32(&h.count) || !c.Skip(4) || !c.ReadLE32(&h.flags)) return;
      const int32_t id = static_cast<int32_t>(h.nodeId);
      if (h.flags & 64) {
        if (!ReadMorph(c, tag, h, FindNode(id))) return;
        FindOrAddNode(id);
      } else if (tag == Tag("ANIM")) {
        if (!KeysFit(c, h)) return;
        ReadKeys(c, h, infoWords[2], FindOrAddNode(id));
      } else {
        FindOrAddNode(id);
      }
    }
    // Any other tag has no payload: the next chunk follows at once.
  }
}
