// Names of Direct3D constants as the recording log writes them (without their prefixes).
#include "platform/gfx/call_text.h"

#include <cstdio>
#include <cstring>

namespace d3d8 {
namespace {

// One row of a lookup table. The names are string literals, so pointers to them stay valid for the
// whole run.
struct Named {
  DWORD value;
  const char* name;
};

// Linear search that returns the first match, or null for a value not listed. The tables therefore
// need neither sorted nor contiguous keys.
template <size_t N>
const char* Find(const Named (&table)[N], DWORD value) {
  for (const Named& n : table)
    if (n.value == value) return n.name;
  return nullptr;
}

// An unlisted value comes out in decimal instead of failing, so the log line still shows what was
// passed: 9 looked up in kCull gives "9".
template <size_t N>
std::string NameOr(const Named (&table)[N], DWORD value) {
  const char* name = Find(table, value);
  return name ? std::string(name) : std::to_string(value);
}

// The keys are the Direct3D 8 numbers written out, and the names drop the D3DRS_ prefix. A number
// that falls in a gap, such as 11, is logged as "11". Changing a name changes the text of recorded
// calls, and with it whatever compares or filters those texts.
const Named kRenderStates[] = {
    {7, "ZENABLE"}, {8, "FILLMODE"}, {9, "SHADEMODE"}, {10, "LINEPATTERN"}, {14, "ZWRITEENABLE"},
    {15, "ALPHATESTENABLE"}, {16, "LASTPIXEL"}, {19, "SRCBLEND"}, {20, "DESTBLEND"}, {22, "CULLMODE"},
    {23, "ZFUNC"}, {24, "ALPHAREF"}, {25, "ALPHAFUNC"}, {26, "DITHERENABLE"}, {27, "ALPHABLENDENABLE"},
    {28, "FOGENABLE"}, {29, "SPECULARENABLE"}, {30, "ZVISIBLE"}, {34, "FOGCOLOR"}, {35, "FOGTABLEMODE"},
    {36, "FOGSTART"}, {37, "FOGEND"}, {38, "FOGDENSITY"}, {40, "EDGEANTIALIAS"}, {47, "ZBIAS"},
    {48, "RANGEFOGENABLE"}, {52, "STENCILENABLE"}, {53, "STENCILFAIL"}, {54, "STENCILZFAIL"},
    {55, "STENCILPASS"}, {56, "STENCILFUNC"}, {57, "STENCILREF"}, {58, "STENCILMASK"},
    {59, "STENCILWRITEMASK"}, {60, "TEXTUREFACTOR"}, {128, "WRAP0"}, {129, "WRAP1"}, {130, "WRAP2"},
    {131, "WRAP3"}, {132, "WRAP4"}, {133, "WRAP5"}, {134, "WRAP6"}, {135, "WRAP7"}, {136, "CLIPPING"},
    {137, "LIGHTING"}, {139, "AMBIENT"}, {140, "FOGVERTEXMODE"}, {141, "COLORVERTEX"},
    {142, "LOCALVIEWER"}, {143, "NORMALIZENORMALS"}, {145, "DIFFUSEMATERIALSOURCE"},
    {146, "SPECULARMATERIALSOURCE"}, {147, "AMBIENTMATERIALSOURCE"}, {148, "EMISSIVEMATERIALSOURCE"},
    {151, "VERTEXBLEND"}, {152, "CLIPPLANEENABLE"}, {153, "SOFTWAREVERTEXPROCESSING"},
    {154, "POINTSIZE"}, {155, "POINTSIZE_MIN"}, {156, "POINTSPRITEENABLE"}, {157, "POINTSCALEENABLE"},
    {158, "POINTSCALE_A"}, {159, "POINTSCALE_B"}, {160, "POINTSCALE_C"},
    {161, "MULTISAMPLEANTIALIAS"}, {162, "MULTISAMPLEMASK"}, {163, "PATCHEDGESTYLE"},
    {164, "PATCHSEGMENTS"}, {166, "POINTSIZE_MAX"}, {167, "INDEXEDVERTEXBLENDENABLE"},
    {168, "COLORWRITEENABLE"}, {170, "TWEENFACTOR"}, {171, "BLENDOP"},
};

const Named kCompare[] = {{1, "NEVER"}, {2, "LESS"}, {3, "EQUAL"}, {4, "LESSEQUAL"},
                          {5, "GREATER"}, {6, "NOTEQUAL"}, {7, "GREATEREQUAL"}, {8, "ALWAYS"}};
const Named kBlend[] = {{1, "ZERO"}, {2, "ONE"}, {3, "SRCCOLOR"}, {4, "INVSRCCOLOR"},
                        {5, "SRCALPHA"}, {6, "INVSRCALPHA"}, {7, "DESTALPHA"}, {8, "INVDESTALPHA"},
                        {9, "DESTCOLOR"}, {10, "INVDESTCOLOR"}, {11, "SRCALPHASAT"},
                        {12, "BOTHSRCALPHA"}, {13, "BOTHINVSRCALPHA"}};
const Named kCull[] = {{1, "NONE"}, {2, "CW"}, {3, "CCW"}};
const Named kShade[] = {{1, "FLAT"}, {2, "GOURAUD"}, {3, "PHONG"}};
const Named kFill[] = {{1, "POINT"}, {2, "WIREFRAME"}, {3, "SOLID"}};
const Named kStencilOp[] = {{1, "KEEP"}, {2, "ZERO"}, {3, "REPLACE"}, {4, "INCRSAT"},
                            {5, "DECRSAT"}, {6, "INVERT"}, {7, "INCR"}, {8, "DECR"}};
const Named kMaterialSource[] = {{0, "MATERIAL"}, {1, "COLOR1"}, {2, "COLOR2"}};
// The last two keys lie far from the others, so this table could not be indexed by value.
const Named kVertexBlend[] = {{0, "DISABLE"}, {1, "1WEIGHTS"}, {2, "2WEIGHTS"},
                              {3, "3WEIGHTS"}, {255, "TWEENING"}, {256, "0WEIGHTS"}};
const Named kFog[] = {{0, "NONE"}, {1, "EXP"}, {2, "EXP2"}, {3, "LINEAR"}};
const Named kBlendOp[] = {{1, "ADD"}, {2, "SUBTRACT"}, {3, "REVSUBTRACT"}, {4, "MIN"}, {5, "MAX"}};

// Names of the states alone; how the value of each is written is decided in StageStateValueText.
const Named kStageStates[] = {
    {1, "COLOROP"}, {2, "COLORARG1"}, {3, "COLORARG2"}, {4, "ALPHAOP"}, {5, "ALPHAARG1"},
    {6, "ALPHAARG2"}, {7, "BUMPENVMAT00"}, {8, "BUMPENVMAT01"}, {9, "BUMPENVMAT10"},
    {10, "BUMPENVMAT11"}, {11, "TEXCOORDINDEX"}, {13, "ADDRESSU"}, {14, "ADDRESSV"},
    {15, "BORDERCOLOR"}, {16, "MAGFILTER"}, {17, "MINFILTER"}, {18, "MIPFILTER"},
    {19, "MIPMAPLODBIAS"}, {20, "MAXMIPLEVEL"}, {21, "MAXANISOTROPY"}, {22, "BUMPENVLSCALE"},
    {23, "BUMPENVLOFFSET"}, {24, "TEXTURETRANSFORMFLAGS"}, {25, "ADDRESSW"}, {26, "COLORARG0"},
    {27, "ALPHAARG0"}, {28, "RESULTARG"},
};
const Named kTextureOps[] = {
    {1, "DISABLE"}, {2, "SELECTARG1"}, {3, "SELECTARG2"}, {4, "MODULATE"}, {5, "MODULATE2X"},
    {6, "MODULATE4X"}, {7, "ADD"}, {8, "ADDSIGNED"}, {9, "ADDSIGNED2X"}, {10, "SUBTRACT"},
    {11, "ADDSMOOTH"}, {12, "BLENDDIFFUSEALPHA"}, {13, "BLENDTEXTUREALPHA"},
    {14, "BLENDFACTORALPHA"}, {15, "BLENDTEXTUREALPHAPM"}, {16, "BLENDCURRENTALPHA"},
    {17, "PREMODULATE"}, {18, "MODULATEALPHA_ADDCOLOR"}, {19, "MODULATECOLOR_ADDALPHA"},
    {20, "MODULATEINVALPHA_ADDCOLOR"}, {21, "MODULATEINVCOLOR_ADDALPHA"}, {22, "BUMPENVMAP"},
    {23, "BUMPENVMAPLUMINANCE"}, {24, "DOTPRODUCT3"}, {25, "MULTIPLYADD"}, {26, "LERP"},
};
// Covers the selector part of an argument only; ArgText splits off the modifier bits before it
// looks here.
const Named kArgs[] = {{0, "DIFFUSE"}, {1, "CURRENT"}, {2, "TEXTURE"},
                       {3, "TFACTOR"}, {4, "SPECULAR"}, {5, "TEMP"}};
const Named kAddress[] = {{1, "WRAP"}, {2, "MIRROR"}, {3, "CLAMP"}, {4, "BORDER"}, {5, "MIRRORONCE"}};
const Named kFilter[] = {{0, "NONE"}, {1, "POINT"}, {2, "LINEAR"}, {3, "ANISOTROPIC"},
                         {4, "FLATCUBIC"}, {5, "GAUSSIANCUBIC"}};

// Of the world matrices only the first has a name; the next one, 257, is logged as a number.
const Named kTransforms[] = {{2, "VIEW"}, {3, "PROJECTION"}, {16, "TEXTURE0"}, {17, "TEXTURE1"},
                             {18, "TEXTURE2"}, {19, "TEXTURE3"}, {20, "TEXTURE4"}, {21, "TEXTURE5"},
                             {22, "TEXTURE6"}, {23, "TEXTURE7"}, {256, "WORLD"}};
// Formats identified by four-character codes, such as DXT1, are not listed and appear as large
// decimal numbers.
const Named kFormats[] = {
    {0, "UNKNOWN"}, {20, "R8G8B8"}, {21, "A8R8G8B8"}, {22, "X8R8G8B8"}, {23, "R5G6B5"},
    {24, "X1R5G5B5"}, {25, "A1R5G5B5"}, {26, "A4R4G4B4"}, {28, "A8"}, {30, "X4R4G4B4"}, {50, "L8"},
    {70, "D16_LOCKABLE"}, {71, "D32"}, {73, "D15S1"}, {75, "D24S8"}, {77, "D24X8"}, {80, "D16"},
    {101, "INDEX16"}, {102, "INDEX32"},
};
const Named kPools[] = {{0, "DEFAULT"}, {1, "MANAGED"}, {2, "SYSTEMMEM"}, {3, "SCRATCH"}};
const Named kPrimitives[] = {{1, "POINTLIST"}, {2, "LINELIST"}, {3, "LINESTRIP"},
                             {4, "TRIANGLELIST"}, {5, "TRIANGLESTRIP"}, {6, "TRIANGLEFAN"}};

// Joins the names of the set bits with '|' in table order, whatever order the caller combined them
// in. Bits without a name follow as one hexadecimal number, so no set bit is lost: READONLY
// together with an unlisted bit 1 gives "READONLY|0x00000001". No flags at all give "0" rather
// than an empty text, which would leave a hole in the argument list.
std::string FlagsText(DWORD flags, const Named* table, size_t count) {
  if (flags == 0) return "0";
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (flags & table[i].value) {
      if (!out.empty()) out += "|";
      out += table[i].name;
      // Clearing the named bits leaves just the unnamed ones for the step after the loop.
      flags &= ~table[i].value;
    }
  }
  if (flags) {
    if (!out.empty()) out += "|";
    out += HexText(flags);
  }
  return out;
}

// The selector is a number, not a set of bits, so it is masked out and looked up; the two
// modifiers are then tested one by one. TEXTURE with the complement bit gives
// "TEXTURE|COMPLEMENT". Other bits do not appear in the text.
std::string ArgText(DWORD arg) {
  std::string out = NameOr(kArgs, arg & D3DTA_SELECTMASK);
  if (arg & D3DTA_COMPLEMENT) out += "|COMPLEMENT";
  if (arg & D3DTA_ALPHAREPLICATE) out += "|ALPHAREPLICATE";
  return out;
}

}  // namespace

// Always eight upper-case digits, so 255 becomes "0x000000FF" and colours line up as alpha, red,
// green, blue. The ten characters and the terminator fit the buffer.
std::string HexText(DWORD value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", value);
  return buf;
}

// %g keeps six significant digits and drops trailing zeros: 1.0 becomes "1" and 0.5 stays "0.5".
// Two floats that differ only beyond the sixth digit get the same text.
std::string FloatText(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", value);
  return buf;
}

std::string RenderStateName(DWORD state) { return NameOr(kRenderStates, state); }

// The state decides how the same 32 bits are read: as an enum value, as a colour or bit mask, as a
// float, or as a plain number. A state that needs anything but decimal must have a case here, even
// when kRenderStates already names it.
std::string RenderStateValueText(DWORD state, DWORD value) {
  switch (state) {
    case D3DRS_ZFUNC:
    case D3DRS_ALPHAFUNC:
    case D3DRS_STENCILFUNC:
      return NameOr(kCompare, value);
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
      return NameOr(kBlend, value);
    case D3DRS_CULLMODE: return NameOr(kCull, value);
    case D3DRS_SHADEMODE: return NameOr(kShade, value);
    case D3DRS_FILLMODE: return NameOr(kFill, value);
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
      return NameOr(kStencilOp, value);
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
      return NameOr(kMaterialSource, value);
    case D3DRS_VERTEXBLEND: return NameOr(kVertexBlend, value);
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
      return NameOr(kFog, value);
    case D3DRS_BLENDOP: return NameOr(kBlendOp, value);
    // Packed colours and bit masks, which are readable only in hexadecimal.
    case D3DRS_AMBIENT:
    case D3DRS_TEXTUREFACTOR:
    case D3DRS_FOGCOLOR:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_MULTISAMPLEMASK:
      return HexText(value);
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_TWEENFACTOR:
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSIZE_MAX:
    case D3DRS_POINTSCALE_A:
    case D3DRS_POINTSCALE_B:
    case D3DRS_POINTSCALE_C: {
      float f;
      // Direct3D passes these floats as their bit pattern inside the DWORD. Copying the bytes
      // restores the number, so 0x3F800000 is logged as "1"; a conversion would give 1065353216.
      // It also avoids reading the DWORD through a float pointer, which the aliasing rules forbid.
      std::memcpy(&f, &value, 4);
      return FloatText(f);
    }
  }
  // Reached by the states without a case, among them switches such as ZENABLE and numbers such as
  // ALPHAREF.
  return std::to_string(value);
}

std::string StageStateName(DWORD type) { return NameOr(kStageStates, type); }

// Counterpart of RenderStateValueText for texture stages, with the same fallback to decimal.
std::string StageStateValueText(DWORD type, DWORD value) {
  switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_ALPHAOP:
      return NameOr(kTextureOps, value);
    case D3DTSS_COLORARG0:
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG0:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
    // The destination register is encoded like a source argument, so it shares ArgText: 1 gives
    // "CURRENT" and 5 gives "TEMP".
    case D3DTSS_RESULTARG:
      return ArgText(value);
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
    case D3DTSS_ADDRESSW:
      return NameOr(kAddress, value);
    case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER:
    case D3DTSS_MIPFILTER:
      return NameOr(kFilter, value);
    case D3DTSS_BORDERCOLOR: return HexText(value);
    case D3DTSS_TEXCOORDINDEX:
      // The low 16 bits select the coordinate set and the high ones say how coordinates are
      // generated. They are written apart: 0x00020001 becomes "1|0x00020000", while a plain 1
      // stays "1".
      if (value >> 16) return std::to_string(value & 0xFFFF) + "|" + HexText(value & 0xFFFF0000u);
      return std::to_string(value);
    case D3DTSS_BUMPENVMAT00:
    case D3DTSS_BUMPENVMAT01:
    case D3DTSS_BUMPENVMAT10:
    case D3DTSS_BUMPENVMAT11:
    case D3DTSS_BUMPENVLSCALE:
    case D3DTSS_BUMPENVLOFFSET:
    case D3DTSS_MIPMAPLODBIAS: {
      float f;
      // Floats stored as bits, read back as in RenderStateValueText.
      std::memcpy(&f, &value, 4);
      return FloatText(f);
    }
  }
  return std::to_string(value);
}

std::string TransformName(DWORD state) { return NameOr(kTransforms, state); }
std::string FormatName(DWORD format) { return NameOr(kFormats, format); }
std::string PoolName(DWORD pool) { return NameOr(kPools, pool); }
std::string PrimitiveName(DWORD type) { return NameOr(kPrimitives, type); }

// Writes the elements row by row. The first element follows the bracket directly and the others
// get a blank before them, so the identity reads "[1 0 0 0 | 0 1 0 0 | 0 0 1 0 | 0 0 0 1]".
std::string MatrixText(const D3DMATRIX& m) {
  std::string out = "[";
  for (int r = 0; r < 4; ++r) {
    if (r) out += " |";
    for (int c = 0; c < 4; ++c) {
      if (r || c) out += " ";
      out += FloatText(m.m[r][c]);
    }
  }
  return out + "]";
}

// The components are parted by blanks, not commas, so the colour still reads as one argument
// within a call's comma-separated list. The order is red, green, blue, alpha.
std::string ColourValueText(const D3DCOLORVALUE& c) {
  return "(" + FloatText(c.r) + " " + FloatText(c.g) + " " + FloatText(c.b) + " " + FloatText(c.a) + ")";
}

std::string VectorText(const D3DVECTOR& v) {
  return "(" + FloatText(v.x) + " " + FloatText(v.y) + " " + FloatText(v.z) + ")";
}

// The table order fixes the order of the names in the text, so equal flags give equal texts.
std::string LockFlagsText(DWORD flags) {
  static const Named kLock[] = {{D3DLOCK_READONLY, "READONLY"}, {D3DLOCK_NOSYSLOCK, "NOSYSLOCK"},
                                {D3DLOCK_NOOVERWRITE, "NOOVERWRITE"}, {D3DLOCK_DISCARD, "DISCARD"},
                                {D3DLOCK_NO_DIRTY_UPDATE, "NO_DIRTY_UPDATE"}};
  return FlagsText(flags, kLock, sizeof kLock / sizeof kLock[0]);
}

// Works like LockFlagsText, with usage bits of resources; a usage of zero is written "0".
std::string UsageText(DWORD usage) {
  static const Named kUsage[] = {{D3DUSAGE_RENDERTARGET, "RENDERTARGET"},
                                 {D3DUSAGE_DEPTHSTENCIL, "DEPTHSTENCIL"},
                                 {D3DUSAGE_WRITEONLY, "WRITEONLY"},
                                 {D3DUSAGE_SOFTWAREPROCESSING, "SOFTWAREPROCESSING"},
                                 {D3DUSAGE_DONOTCLIP, "DONOTCLIP"},
                                 {D3DUSAGE_POINTS, "POINTS"},
                                 {D3DUSAGE_DYNAMIC, "DYNAMIC"}};
  return FlagsText(usage, kUsage, sizeof kUsage / sizeof kUsage[0]);
}

// Unlike the other tables this one keeps the prefixes, since result names are logged in full. The
// returned text is a literal that the caller must not free.
const char* ResultName(HRESULT hr) {
  static const struct {
    HRESULT hr;
    const char* name;
  } kResults[] = {
      {D3D_OK, "D3D_OK"},
      {E_FAIL, "E_FAIL"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
      {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
      {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
      {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS"},
      {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
      {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
      {D3DERR_MOREDATA, "D3DERR_MOREDATA"},
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
      {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
      {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
      {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE"},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
      {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
  };
  for (const auto& r : kResults)
    if (r.hr == hr) return r.name;
  // A code outside the table gets this fixed text without its number, so two different unlisted
  // codes look the same in the log.
  return "unknown result";
}

}  // namespace d3d8
