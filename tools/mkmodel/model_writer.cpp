// Model file writer: chunk payloads in the order the readers take them apart.
#include "tools/mkmodel/model_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/deflate.h"

void ByteWriter::U16(uint32_t v) {
  U8(v & 0xFF);
  U8((v >> 8) & 0xFF);
}

void ByteWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) U8((v >> (8 * i)) & 0xFF);
}

void ByteWriter::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  U32(bits);
}

void ByteWriter::Floats(const float* v, int n) {
  for (int i = 0; i < n; ++i) F32(v[i]);
}

void ByteWriter::Text(const std::string& s, bool withNul) {
  bytes_.insert(bytes_.end(), s.begin(), s.end());
  if (withNul) U8(0);
}

namespace {

void Tag(ByteWriter& w, const char* tag) { w.Text(std::string(tag, 4), false); }

void WriteTransform(ByteWriter& w, const ModelTransform& t) {
  w.Floats(t.position, 3);
  w.Floats(t.rotation, 4);
  w.Floats(t.scale, 3);
}

void WriteVertices(ByteWriter& w, const std::vector<ModelVertex>& vertices) {
  for (const ModelVertex& v : vertices) {
    const float f[5] = {v.x, v.y, v.z, v.u, v.v};
    w.Floats(f, 5);
  }
}

// Raw DEFLATE of stored blocks (BTYPE 0): each block a header byte, LEN, NLEN and the bytes.
std::vector<uint8_t> StoredDeflate(const std::vector<uint8_t>& stream) {
  ByteWriter w;
  for (size_t at = 0; at < stream.size(); at += 65535) {
    const size_t n = std::min<size_t>(65535, stream.size() - at);
    w.U8(at + n == stream.size() ? 1 : 0);
    w.U16(static_cast<uint32_t>(n));
    w.U16(static_cast<uint32_t>(~n & 0xFFFF));
    w.Bytes().insert(w.Bytes().end(), stream.begin() + at, stream.begin() + at + n);
  }
  return w.Bytes();
}

void AppendPackedRecord(ByteWriter& w, const std::vector<uint8_t>& stream, Packing packing) {
  if (stream.empty()) {
    w.U32(0);
    w.U32(0);
    return;
  }
  if (packing == Packing::kStored) {
    const std::vector<uint8_t> stored = StoredDeflate(stream);
    w.U32(static_cast<uint32_t>(stored.size()));
    w.U32(static_cast<uint32_t>(stream.size()));
    w.Append(stored);
    return;
  }
  CPackedBlock* block = DeflateBuffer(stream.data(), static_cast<uint32_t>(stream.size()));
  w.U32(block->packedSize);
  w.U32(block->unpackedSize);
  w.Bytes().insert(w.Bytes().end(), block->data, block->data + block->packedSize);
  FreePackedBlock(block);
}

}  // namespace

void WriteHeaderChunk(ByteWriter& w) {
  Tag(w, "HDR_");
  w.Zeros(24);
}

void WriteInfoChunk(ByteWriter& w, uint32_t a, uint32_t b, uint32_t c) {
  Tag(w, "INFO");
  w.U32(a);
  w.U32(b);
  w.U32(c);
}

void WriteTextureChunk(ByteWriter& w, uint32_t id, const std::string& name) {
  Tag(w, "TEX_");
  w.U32(id);
  w.Text(name);
}

void WriteTexture2Chunk(ByteWriter& w, uint32_t id, const std::string& name, uint32_t mode1, uint32_t mode2,
                        const float offset[2], const float scale[2], const float uvMatrix[16]) {
  Tag(w, "TE2_");
  w.U32(id);
  w.Text(name);
  w.U32(mode1);
  w.U32(mode2);
  w.Floats(offset, 2);
  w.Floats(scale, 2);
  w.Floats(uvMatrix, 16);
}

void WriteMaterialChunk(ByteWriter& w, const ModelMaterialRecord& m) {
  Tag(w, "MAT_");
  w.U32(m.id);
  w.I32(m.texture);
  w.I32(m.secondTexture);
  w.U32(m.spare);
  w.Floats(m.diffuse, 3);
  w.Floats(m.ambient, 3);
  w.Floats(m.specular, 3);
}

void WriteNodeRecord(ByteWriter& w, const ModelNodeRecord& node) {
  w.Text(node.name);
  w.U32(node.parent);
  WriteTransform(w, node.first);
  WriteTransform(w, node.second);
}

void WriteMeshChunk(ByteWriter& w, uint32_t flags, uint32_t nodeId, const ModelNodeRecord& node,
                    const std::vector<ModelVertex>& vertices, const std::vector<ModelFace>& faces,
                    const std::vector<std::vector<ModelInfluence>>* skin, int32_t extraEntries) {
  Tag(w, "MESH");
  w.U32(flags);
  w.U32(nodeId);
  WriteNodeRecord(w, node);
  if (flags & 8) return;
  w.I32(static_cast<int32_t>(vertices.size()));
  w.I32(static_cast<int32_t>(faces.size()));
  WriteVertices(w, vertices);
  for (const ModelFace& f : faces) {
    w.U32(f.a);
    w.U32(f.b);
    w.U32(f.c);
    w.U32(f.group);
    w.U32(f.material);
  }
  if (!(flags & 4)) return;
  if (!skin) {
    w.I32(-1);
    return;
  }
  w.I32(0);
  for (const std::vector<ModelInfluence>& influences : *skin) {
    w.U32(static_cast<uint32_t>(influences.size()));
    for (const ModelInfluence& i : influences) w.Floats(i.offset, 3);
    for (const ModelInfluence& i : influences) {
      w.U32(i.bone);
      w.U32(i.normalBone);
      w.F32(i.weight);
    }
  }
  w.I32(extraEntries);
  if (extraEntries > 0) w.Zeros(8 * static_cast<size_t>(extraEntries));
}

void WriteCameraChunk(ByteWriter& w, uint32_t flags, uint32_t nodeId, const ModelNodeRecord& node) {
  Tag(w, "CAM_");
  w.U32(flags);
  w.Zeros(8);
  w.U32(nodeId);
  WriteNodeRecord(w, node);
  w.Zeros(12);
}

void WriteLightChunk(ByteWriter& w, uint32_t flags, uint32_t nodeId, const ModelNodeRecord& node) {
  Tag(w, "LIGH");
  w.U32(flags);
  w.U32(nodeId);
  WriteNodeRecord(w, node);
  if (flags & 64) w.Zeros(4);
  w.Zeros(20);
}

void WriteKeysChunk(ByteWriter& w, uint32_t nodeId, uint32_t flags, const std::vector<ModelKeyRecord>& keys) {
  Tag(w, "ANIM");
  w.U32(nodeId);
  w.U32(static_cast<uint32_t>(keys.size()));
  w.Zeros(4);
  w.U32(flags);
  for (const ModelKeyRecord& k : keys) {
    w.U32(k.frame);
    if (flags & 1) {
      w.Floats(k.rotation, 4);
    } else if (flags & 2) {
      w.Floats(k.position, 3);
    } else {
      w.Floats(k.position, 3);
      w.Floats(k.rotation, 4);
    }
  }
}

void WriteMorphFloatChunk(ByteWriter& w, const char tag[4], uint32_t nodeId, const std::string& names,
                          uint32_t verticesPerFrame, const std::vector<std::vector<float>>& framePositions) {
  w.Text(std::string(tag, 4), false);
  w.U32(nodeId);
  w.U32(static_cast<uint32_t>(framePositions.size()));
  w.Zeros(4);
  w.U32(64);
  w.U32(static_cast<uint32_t>(names.size()));
  w.U32(verticesPerFrame);
  if (std::memcmp(tag, "ANIM", 4) != 0) w.Text(names, false);
  for (const std::vector<float>& frame : framePositions) w.Floats(frame.data(), static_cast<int>(frame.size()));
}

void WriteMorphPackedChunk(ByteWriter& w, uint32_t nodeId, const std::string& names, uint32_t verticesPerFrame,
                           const float minimum[3], const float maximum[3],
                           const std::vector<std::vector<uint32_t>>& framePacked) {
  Tag(w, "ANI2");
  w.U32(nodeId);
  w.U32(static_cast<uint32_t>(framePacked.size()));
  w.Zeros(4);
  w.U32(64);
  w.U32(static_cast<uint32_t>(names.size()));
  w.U32(verticesPerFrame);
  w.Text(names, false);
  w.Floats(minimum, 3);
  w.Floats(maximum, 3);
  for (const std::vector<uint32_t>& frame : framePacked)
    for (uint32_t q : frame) w.U32(q);
}

void WriteEndChunk(ByteWriter& w) { Tag(w, "ENDF"); }

std::vector<uint8_t> AssembleChunkedFile(const std::vector<uint8_t>& stream1, const std::vector<uint8_t>& stream2,
                                         Packing packing) {
  ByteWriter w;
  w.Text("VYX3Dv1.1", false);
  w.Zeros(4 + 24);
  AppendPackedRecord(w, stream1, packing);
  AppendPackedRecord(w, stream2, packing);
  return w.Bytes();
}

std::vector<uint8_t> AssembleOldFile(const std::vector<ModelVertex>& vertices, const std::vector<ModelFace>& faces) {
  ByteWriter w;
  w.Text("3Dv1.0", false);
  w.Zeros(4);
  w.I32(static_cast<int32_t>(vertices.size()));
  w.I32(static_cast<int32_t>(faces.size()));
  WriteVertices(w, vertices);
  for (const ModelFace& f : faces) {
    w.U32(f.a);
    w.U32(f.b);
    w.U32(f.c);
  }
  return w.Bytes();
}

std::vector<uint8_t> AssembleCompactFile(const std::vector<ModelVertex>& vertices,
                                         const std::vector<ModelFace>& faces) {
  auto i16 = [](float f) { return static_cast<uint32_t>(static_cast<int16_t>(std::lround(f))) & 0xFFFF; };
  auto u8 = [](float f) {
    const long q = std::lround(f * 255.0f);
    return static_cast<uint32_t>(q < 0 ? 0 : q > 255 ? 255 : q);
  };
  ByteWriter w;
  w.Text("B!", false);
  w.Zeros(2);
  w.U16(static_cast<uint32_t>(vertices.size()));
  w.U16(static_cast<uint32_t>(faces.size()));
  for (const ModelVertex& v : vertices) {
    w.U16(i16(v.x));
    w.U16(i16(-v.y));
    w.U16(i16(v.z));
    w.Zeros(6);
    w.U8(u8(v.u));
    w.U8(u8(v.v));
    w.Zeros(2);
  }
  for (const ModelFace& f : faces) {
    w.Zeros(2);
    w.U16(f.a);
    w.U16(f.b);
    w.U16(f.c);
    w.Zeros(8);
  }
  return w.Bytes();
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}
