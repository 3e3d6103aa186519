// Where each vertex input lies: built from an FVF code or from a vertex shader declaration.
// Inputs are named by their declaration register (0 position, 3 normal, 5 diffuse, 6 specular,
// 7 + n texture set n), which is also what an FVF's parts map to.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/d3d8.h"

namespace d3d8 {

struct VertexElement {
  DWORD reg;
  D3DVSDT_TYPE type;
  UINT stream;
  UINT offset;
};

struct VertexLayout {
  std::vector<VertexElement> elements;
  bool pretransformed = false;  // XYZRHW: screen coordinates, no transform or lighting
  UINT fvfStride = 0;           // the FVF's vertex size (0 for declarations)

  const VertexElement* Find(DWORD reg) const;
};

struct DeclaredConstant {
  DWORD reg;
  float value[4];
};

// false for a code the layer cannot draw (no position).
bool LayoutFromFvf(DWORD fvf, VertexLayout* layout);

// false for a malformed declaration (unknown token, stream or register out of range, no END within
// 512 tokens); error then says why.
bool LayoutFromDeclaration(const DWORD* declaration, VertexLayout* layout,
                           std::vector<DeclaredConstant>* constants, std::string* error);

UINT VertexTypeSize(D3DVSDT_TYPE type);

}  // namespace d3d8
