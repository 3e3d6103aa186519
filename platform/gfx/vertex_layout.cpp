// FVF codes and D3DVSD declarations turned into vertex layouts.
#include "platform/gfx/vertex_layout.h"

#include <cstring>

#include "platform/gfx/state_cache.h"

namespace d3d8 {

// Turns a vertex format, given as an FVF code or as a declaration's token stream, into a list of
// inputs with register, type, stream and byte offset. Both builders clear the layout and then walk
// their input in order with a running offset, so the order of the steps decides where an input
// lies. A false return can leave elements from the part already read, so the result must be
// checked before the layout is used. Find scans the list by register and returns null when it is
// absent; its pointer can go stale once elements changes.
const VertexElement* VertexLayout::Find(DWORD reg) const {
  for (const VertexElement& e : elements)
    if (e.reg == reg) return &e;
  return nullptr;
}

// A type outside the list gives 0, which would leave a running offset where it was.
UINT VertexTypeSize(D3DVSDT_TYPE type) {
  switch (type) {
    case D3DVSDT_FLOAT1: return 4;
    case D3DVSDT_FLOAT2: return 8;
    case D3DVSDT_FLOAT3: return 12;
    case D3DVSDT_FLOAT4: return 16;
    case D3DVSDT_D3DCOLOR: return 4;
    case D3DVSDT_UBYTE4: return 4;
    case D3DVSDT_SHORT2: return 4;
    case D3DVSDT_SHORT4: return 8;
  }
  return 0;
}

// The tests follow the order in which an FVF vertex stores its parts, so moving one would shift
// the offsets after it. XYZ with DIFFUSE and one two-float texture set gives position at 0, colour
// at 12, the set at 16 and a stride of 24.
bool LayoutFromFvf(DWORD fvf, VertexLayout* layout) {
  layout->elements.clear();
  layout->pretransformed = false;
  UINT offset = 0;
  DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position == 0) return false;
  if (position == D3DFVF_XYZRHW) {
    layout->pretransformed = true;
    layout->elements.push_back({0, D3DVSDT_FLOAT4, 0, 0});
    offset = 16;
  } else {
    layout->elements.push_back({0, D3DVSDT_FLOAT3, 0, 0});
    offset = 12;
    // XYZB1..XYZB5 carry 1..5 blend DWORDs; vertex blending is not drawn, so they are skipped.
    if (position >= D3DFVF_XYZB1) offset += 4 * ((position - D3DFVF_XYZ) / 2);
  }
  if (fvf & D3DFVF_NORMAL) {
    layout->elements.push_back({D3DVSDE_NORMAL, D3DVSDT_FLOAT3, 0, offset});
    offset += 12;
  }
  if (fvf & D3DFVF_PSIZE) {
    layout->elements.push_back({D3DVSDE_PSIZE, D3DVSDT_FLOAT1, 0, offset});
    offset += 4;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    layout->elements.push_back({D3DVSDE_DIFFUSE, D3DVSDT_D3DCOLOR, 0, offset});
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    layout->elements.push_back({D3DVSDE_SPECULAR, D3DVSDT_D3DCOLOR, 0, offset});
    offset += 4;
  }
  DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The four-bit count field can hold 9 to 15, which are refused here, before the format bits are
  // read.
  if (sets > 8) return false;
  for (DWORD s = 0; s < sets; ++s) {
    // Two format bits per set, starting at bit 16, so set 1 uses bits 18 and 19. Zero means two
    // floats and falls to the last branch.
    DWORD format = (fvf >> (16 + 2 * s)) & 3;
    D3DVSDT_TYPE type = format == D3DFVF_TEXTUREFORMAT1   ? D3DVSDT_FLOAT1
                        : format == D3DFVF_TEXTUREFORMAT3 ? D3DVSDT_FLOAT3
                        : format == D3DFVF_TEXTUREFORMAT4 ? D3DVSDT_FLOAT4
                                                          : D3DVSDT_FLOAT2;
    layout->elements.push_back({D3DVSDE_TEXCOORD0 + s, type, 0, offset});
    offset += VertexTypeSize(type);
  }
  layout->fvfStride = offset;
  return true;
}

// Builds a whole layout for its stride. 0 can stand for a refused code because an accepted one has
// at least the 12 bytes of a position.
UINT FvfVertexSize(DWORD fvf) {
  VertexLayout layout;
  return LayoutFromFvf(fvf, &layout) ? layout.fvfStride : 0;
}

// constants may be null; otherwise values are appended to what it already holds, and those read
// before a failure stay there. error must not be null, since failures write to it untested.
bool LayoutFromDeclaration(const DWORD* decl, VertexLayout* layout,
                           std::vector<DeclaredConstant>* constants, std::string* error) {
  layout->elements.clear();
  layout->pretransformed = false;
  layout->fvfStride = 0;
  if (!decl) {
    *error = "no declaration";
    return false;
  }
  UINT stream = 0, offset = 0;
  bool haveStream = false;
  for (int i = 0; i < 512; ++i) {
    DWORD token = decl[i];
    // END is compared as a whole token before the type bits are taken, or it would end up in the
    // unknown-token branch.
    if (token == D3DVSD_END()) return true;
    DWORD kind = token >> D3DVSD_TOKENTYPESHIFT;
    if (kind == D3DVSD_TOKEN_NOP) continue;
    if (kind == D3DVSD_TOKEN_STREAM) {
      stream = token & 0xFFFF;
      if (stream >= kMaxStreams) {
        *error = "stream " + std::to_string(stream) + " out of range";
        return false;
      }
      // The offset restarts even when the token names a stream selected earlier, so that second
      // block is laid out from byte 0 again.
      offset = 0;
      haveStream = true;
    } else if (kind == D3DVSD_TOKEN_STREAMDATA) {
      if (!haveStream) {
        *error = "stream data before any stream";
        return false;
      }
      // Bit 28 marks a gap: bits 16 to 19 count the DWORDs to step over, so a count of 3 moves the
      // offset by 12 and adds no element.
      if (token & 0x10000000u) {
        offset += 4 * ((token >> 16) & 0xF);
        continue;
      }
      DWORD type = (token >> 16) & 0xF;
      DWORD reg = token & 0x1F;
      if (type > D3DVSDT_SHORT4 || reg > D3DVSDE_NORMAL2) {
        *error = "bad input register or type";
        return false;
      }
      // Registers stay unique because Find returns the first match and would hide a second one.
      if (layout->Find(reg)) {
        *error = "register v" + std::to_string(reg) + " declared twice";
        return false;
      }
      layout->elements.push_back({reg, D3DVSDT_TYPE(type), stream, offset});
      offset += VertexTypeSize(D3DVSDT_TYPE(type));
    } else if (kind == D3DVSD_TOKEN_CONSTMEM) {
      DWORD count = (token >> 25) & 0xF;
      DWORD reg = token & 0x7F;
      if (reg + count > kVertexShaderConstantCount) {
        *error = "constant registers out of range";
        return false;
      }
      for (DWORD c = 0; c < count; ++c) {
        DeclaredConstant k;
        k.reg = reg + c;
        for (int j = 0; j < 4; ++j) {
          // The values sit in the token array right behind their token, so the outer index moves
          // with them and the loop resumes at the token after the block.
          ++i;
          if (i >= 512 || decl[i] == D3DVSD_END()) {
            *error = "constant block cut short";
            return false;
          }
          std::memcpy(&k.value[j], &decl[i], 4);
        }
        if (constants) constants->push_back(k);
      }
    } else {
      *error = "unknown declaration token " + std::to_string(kind);
      return false;
    }
  }
  *error = "declaration has no end";
  return false;
}

}  // namespace d3d8
