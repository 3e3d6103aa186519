// Model files for the reader tests, made at test time with the model writer: a small chunked
// model touching every chunk kind, and single-mesh files.
#pragma once

#include <string>
#include <vector>

#include "tools/mkmodel/model_writer.h"

namespace model_files {

// A unit quad in the xz plane seen from +y: two faces sharing the diagonal 0-2.
inline std::vector<ModelVertex> QuadVertices() {
  return {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 0, 1, 1, 1}, {0, 0, 1, 0, 1}};
}

// (C - A) x (B - A) points +y for both faces.
inline std::vector<ModelFace> QuadFaces(uint32_t material = 0) {
  return {{0, 1, 2, 0, material}, {0, 2, 3, 0, material}};
}

inline ModelNodeRecord Node(const std::string& name, uint32_t parent, float x = 0, float y = 0, float z = 0) {
  ModelNodeRecord n;
  n.name = name;
  n.parent = parent;
  n.first.position[0] = x;
  n.first.position[1] = y;
  n.first.position[2] = z;
  return n;
}

// Every chunk kind once: header, info, both texture kinds, two materials, a camera, a light, a
// skinned mesh node 3, an ANIM key block and an ANI3 morph block for it, and ENDF followed by
// bytes that must not be read.
inline std::vector<uint8_t> RichStream() {
  ByteWriter w;
  WriteHeaderChunk(w);
  WriteInfoChunk(w, 7, 8, 9);
  WriteTextureChunk(w, 0, "maps\\felt.png");
  const float offset[2] = {0.5f, 0.25f}, scale[2] = {2, 3};
  float uv[16] = {};
  uv[0] = uv[5] = uv[10] = uv[15] = 1;
  WriteTexture2Chunk(w, 1, "wood.png", 3, 4, offset, scale, uv);
  ModelMaterialRecord m0, m1;
  m0.id = 0;
  m0.texture = 0;
  m1.id = 1;
  m1.texture = 1;
  m1.secondTexture = 0;
  m1.diffuse[0] = 0.5f;
  WriteMaterialChunk(w, m0);
  WriteMaterialChunk(w, m1);
  WriteCameraChunk(w, 0, 5, Node("camera", 0));
  WriteLightChunk(w, 64, 6, Node("light", 0));
  std::vector<std::vector<ModelInfluence>> skin(4, {{{1, 2, 3}, 3, 3, 1.0f}});
  WriteMeshChunk(w, 4, 3, Node("quad", 0, 10, 20, 30), QuadVertices(), QuadFaces(0x10001), &skin, 2);
  std::vector<ModelKeyRecord> keys = {{0, {0, 0, 0}, {0, 0, 0, 2}}, {10, {0, 0, 0}, {0, 0, 1, 1}}};
  WriteKeysChunk(w, 3, 1, keys);
  WriteMorphFloatChunk(w, "ANI3", 3, std::string("f0\0f1", 5), 4, {std::vector<float>(12, 1.0f),
                                                                  std::vector<float>(12, 2.0f)});
  WriteEndChunk(w);
  WriteMeshChunk(w, 0, 99, Node("after the end", 0), QuadVertices(), QuadFaces());
  return w.Bytes();
}

}  // namespace model_files
