// The container's textures and meshes on the renderer: the model's textures under a texture
// group, face texture handles and their uv remapping, and one uploaded buffer per mesh node.
//
// An untextured material gets a white texture carrying its colours; that handle is kept in
// the material's own field and given to its faces, apart from the texture positions.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib3d/image/png_reader.h"
#include "lib3d/model/vyx3d.h"
#include "lib3d/render/renderer.h"
#include "lib3d/render/vertex_buffer.h"

namespace {

constexpr int kPlainTextureSize = 32;

// The file name after its last slash or backslash.
const char* BaseName(const std::string& name) {
  const size_t cut = name.find_last_of("/\\");
  return name.c_str() + (cut == std::string::npos ? 0 : cut + 1);
}

TextureId PlainTexture(CRenderer& renderer, uint8_t value) {
  const std::vector<uint8_t> pixels(kPlainTextureSize * kPlainTextureSize * 4, value);
  return renderer.CreateTexture(kPlainTextureSize, pixels.data(), kPlainTextureSize, 0);
}

// Textures are square of the image's width. An image of another height is cut, or its last
// row repeated, to that square, so that no pixel past the image is read.
std::vector<uint8_t> SquarePixels(const CImage& image) {
  const size_t row = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> square(row * image.width);
  for (int32_t y = 0; y < image.width; ++y) {
    const int32_t from = y < image.height ? y : image.height - 1;
    std::memcpy(&square[row * y], image.pixels + row * from, row);
  }
  return square;
}

}  // namespace

void VYX3D::UploadModelTextures(CRenderer& renderer, int32_t group, const char* folder) {
  char name[64];
  std::snprintf(name, sizeof name, "VYX3D_GROUP_%d", group);
  UploadTextures(renderer, name, folder);
}

void VYX3D::UploadTextures(CRenderer& renderer, const char* group, const char* folder) {
  std::snprintf(groupName, sizeof groupName, "%s", group ? group : "");
  renderer.SetTextureGroup(groupName);
  if (loadTextures) {
    renderer.SetState(RS_TEXTURE_CREATION, 15);
    defaultTexture = PlainTexture(renderer, 0xFF);
    for (const auto& texture : textures_) {
      const std::string path = std::string(folder ? folder : "") + BaseName(texture->name);
      CImage image;
      texture->alpha = 0;
      if (FileExists(path.c_str()) && ReadPng(path.c_str(), &image, 0)) {
        renderer.SetState(RS_TEXTURE_CREATION, 9);
        texture->alpha = image.hasAlpha ? 1 : 0;
        const std::vector<uint8_t> square = image.height == image.width ? std::vector<uint8_t>() : SquarePixels(image);
        texture->handle = renderer.CreateTexture(image.width, square.empty() ? image.pixels : square.data(),
                                                 image.width, texture->alpha ? 1 : 0);
        FreeImage(&image);
      } else {
        texture->handle = PlainTexture(renderer, 0);
      }
    }
  } else {
    defaultTexture = 0;
  }

  if (materialColours) {
    for (const auto& m : materials_) {
      if (m->textureIndex >= 0 || m->secondTextureIndex >= 0) continue;
      m->colourTexture = PlainTexture(renderer, 0xFF);
      if (CMaterial* colours = renderer.GetMaterial(m->colourTexture)) {
        colours->SetDiffuse(m->diffuse[0], m->diffuse[1], m->diffuse[2], 1.0f);
        colours->SetAmbient(m->ambient[0], m->ambient[1], m->ambient[2], 1.0f);
        colours->SetSpecular(m->specular[0], m->specular[1], m->specular[2], 1.0f);
      }
    }
  }

  if (assignTextures) {
    for (const auto& node : nodes_) {
      CObject3D* mesh = node->mesh;
      if (!mesh) continue;
      for (int32_t i = 0; i < mesh->vertexCount; ++i) mesh->vertices[i].mark = 0xFFFF;
      for (int32_t f = 0; f < mesh->faceCount; ++f) {
        CFace3D& face = mesh->faces[f];
        const CModelMaterial* material = MaterialAt(face.texture);
        if (!material) continue;
        const int32_t t = material->textureIndex;
        if (t >= 0) {
          if (const CModelTexture* texture = TextureAt(t)) {
            face.alpha = texture->alpha;
            // The mark holds the texture's position for the uv pass below.
            const uint16_t position = static_cast<uint16_t>(t < TextureCount() ? t : TextureCount() - 1);
            for (CVertex3D* corner : face.corners)
              if (corner) corner->mark = position;
            if (loadTextures) face.texture = static_cast<int16_t>(texture->handle);
          }
        } else {
          face.alpha = 0;
          for (CVertex3D* corner : face.corners)
            if (corner) corner->mark = 0xFFFF;
          if (loadTextures)
            face.texture = static_cast<int16_t>(material->colourTexture >= 0 ? material->colourTexture : defaultTexture);
        }
        if (material->secondTextureIndex >= 0) {
          const CModelTexture* second = TextureAt(material->secondTextureIndex);
          if (loadTextures && second) face.secondTexture = static_cast<int16_t>(second->handle);
          node->secondTexture = 1;
        }
      }
      // With the texture's uv transform m: (m0 u + m4 v, 1 - (m1 u + m5 v)); the image's rows
      // run from the top, the texture coordinates from the bottom.
      for (int32_t i = 0; i < mesh->vertexCount; ++i) {
        CVertex3D& v = mesh->vertices[i];
        if (v.mark == 0xFFFF || v.mark >= TextureCount()) continue;
        const float* m = TextureAt(v.mark)->uvTransform.m;
        const float u = v.uv0.u, w = v.uv0.v;
        v.uv0.Set(m[0] * u + m[4] * w, 1.0f - (m[1] * u + m[5] * w));
      }
    }
  }
  renderer.SetTextureGroup(nullptr);
}

void VYX3D::UploadMeshes(CRenderer& renderer, uint32_t flags) {
  Animate(-1, 0);
  for (const auto& node : nodes_) {
    if (!node->mesh) continue;
    // Uploading again replaces the buffer; the old one is released, not leaked.
    DeleteVertexBuffer(node->buffer);
    const uint32_t nodeFlags = flags | MeshFlags::kVertexMap | (node->secondTexture ? MeshFlags::kEnvironment : 0);
    node->buffer = renderer.UploadMesh(node->mesh, nodeFlags);
  }
}
