// Writer of the engine's model files: the chunked "VYX3Dv1.1" format chunk by chunk, and the
// two single-mesh formats "3Dv1.0" and "B!". The table model and the readers' test files are
// made with it; tests build hostile variants from the same pieces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Little-endian byte stream.
class ByteWriter {
 public:
  void U8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v);
  void U32(uint32_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v);
  void Floats(const float* v, int n);
  void Text(const std::string& s, bool withNul = true);
  void Zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  void Append(const std::vector<uint8_t>& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t>& Bytes() { return bytes_; }
  size_t Size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

// One transform of a node record; the rotation is stored x, y, z, w as in the file.
struct ModelTransform {
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float scale[3] = {1, 1, 1};
};

struct ModelNodeRecord {
  std::string name;
  uint32_t parent = 0;
  ModelTransform first, second;
};

struct ModelVertex {
  float x, y, z, u, v;
};

// material is the index of the model's material list; group the smoothing group of the normals.
struct ModelFace {
  uint32_t a, b, c;
  uint32_t group;
  uint32_t material;
};

struct ModelInfluence {
  float offset[3];
  uint32_t bone, normalBone;
  float weight;
};

struct ModelMaterialRecord {
  uint32_t id = 0;
  int32_t texture = -1, secondTexture = -1;
  uint32_t spare = 0;
  float diffuse[3] = {1, 1, 1}, ambient[3] = {1, 1, 1}, specular[3] = {0, 0, 0};
};

// An animation key of the "ANIM" chunk: which parts are written follows the chunk's flags.
struct ModelKeyRecord {
  uint32_t frame;
  float position[3];
  float rotation[4];  // x, y, z, w
};

// Chunks of the stream. Each writes its 4-byte tag and its payload.
void WriteHeaderChunk(ByteWriter& w);
void WriteInfoChunk(ByteWriter& w, uint32_t a, uint32_t b, uint32_t c);
void WriteTextureChunk(ByteWriter& w, uint32_t id, const std::string& name);
void WriteTexture2Chunk(ByteWriter& w, uint32_t id, const std::string& name, uint32_t mode1, uint32_t mode2,
                        const float offset[2], const float scale[2], const float uvMatrix[16]);
void WriteMaterialChunk(ByteWriter& w, const ModelMaterialRecord& m);
void WriteNodeRecord(ByteWriter& w, const ModelNodeRecord& node);
// A "MESH" chunk; the geometry follows unless flags hold 8, the skin block when flags hold 4
// (one influence list per vertex, then E bytes of 8 that the reader skips).
void WriteMeshChunk(ByteWriter& w, uint32_t flags, uint32_t nodeId, const ModelNodeRecord& node,
                    const std::vector<ModelVertex>& vertices, const std::vector<ModelFace>& faces,
                    const std::vector<std::vector<ModelInfluence>>* skin = nullptr, int32_t extraEntries = -1);
void WriteCameraChunk(ByteWriter& w, uint32_t flags, uint32_t nodeId, const ModelNodeRecord& node);
void WriteLightChunk(ByteWriter& w, uint32_t flags, uint32_t nodeId, const ModelNodeRecord& node);
// "ANIM" keys: flags 1 rotation keys, 2 position keys, 0 full keys.
void WriteKeysChunk(ByteWriter& w, uint32_t nodeId, uint32_t flags, const std::vector<ModelKeyRecord>& keys);
// Morph blocks (flag 64). names is the frame-name block (L bytes) for "ANI2" and "ANI3".
void WriteMorphFloatChunk(ByteWriter& w, const char tag[4], uint32_t nodeId, const std::string& names,
                          uint32_t verticesPerFrame, const std::vector<std::vector<float>>& framePositions);
void WriteMorphPackedChunk(ByteWriter& w, uint32_t nodeId, const std::string& names, uint32_t verticesPerFrame,
                           const float minimum[3], const float maximum[3],
                           const std::vector<std::vector<uint32_t>>& framePacked);
void WriteEndChunk(ByteWriter& w);

// How the records' bytes are packed: DeflateBuffer's fixed-code blocks, or stored blocks, which
// the decoder reads as well and which cost nothing to make.
enum class Packing { kDeflate, kStored };

// The whole chunked file: magic, 28 zero bytes, record 1 holding stream1 and record 2 holding
// stream2 (an empty stream gives the empty record P = U = 0).
std::vector<uint8_t> AssembleChunkedFile(const std::vector<uint8_t>& stream1, const std::vector<uint8_t>& stream2 = {},
                                         Packing packing = Packing::kDeflate);

// The single-mesh formats. Positions of "B!" are rounded to 16-bit integers; its reader turns y
// around, so y is written negated here; uv is stored in 1/255 steps.
std::vector<uint8_t> AssembleOldFile(const std::vector<ModelVertex>& vertices, const std::vector<ModelFace>& faces);
std::vector<uint8_t> AssembleCompactFile(const std::vector<ModelVertex>& vertices,
                                         const std::vector<ModelFace>& faces);

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);
