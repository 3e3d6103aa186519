// The Direct3D-8-shaped device the engine draws through: result codes, formats, states, vertex
// formats, the structures passed to the device, and the factory, device and resource interfaces.
// Numeric values are Direct3D 8's, so that codes the engine and its effect texts carry by number
// mean the same thing here. Everything lives in namespace d3d8.
#pragma once

#include <cstdint>

namespace d3d8 {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int;
using FLOAT = float;
using HRESULT = int32_t;
using D3DCOLOR = DWORD;  // 0xAARRGGBB
using HWND = void*;      // the window handle: unused by every backend, kept for the call shapes

#ifndef TRUE
// The guards let a platform header that already defines TRUE and FALSE as macros win. Without them
// the macro would expand inside this declaration and the file would not compile.
constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
constexpr BOOL FALSE = 0;
#endif

// ---- Result codes -------------------------------------------------------------------------------
constexpr HRESULT D3D_OK = 0;
// The cast turns a code with its top bit set into a negative int32_t, which is what SUCCEEDED and
// FAILED test. 0x80004005 becomes -2147467259.
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
// The D3DERR codes share the high half 0x8876, and the low half tells them apart. Here 0x0818 is
// 2072 in decimal.
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = HRESULT(0x88760818u);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = HRESULT(0x88760819u);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = HRESULT(0x8876081Au);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = HRESULT(0x8876081Du);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = HRESULT(0x88760827u);
constexpr HRESULT D3DERR_NOTFOUND = HRESULT(0x88760866u);
constexpr HRESULT D3DERR_MOREDATA = HRESULT(0x88760867u);
// A lost device cannot be reset yet; D3DERR_DEVICENOTRESET is the later state, in which Reset may
// be tried.
constexpr HRESULT D3DERR_DEVICELOST = HRESULT(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = HRESULT(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = HRESULT(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDDEVICE = HRESULT(0x8876086Bu);
constexpr HRESULT D3DERR_INVALIDCALL = HRESULT(0x8876086Cu);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = HRESULT(0x8876017Cu);

// Only the sign is tested, so a positive code also counts as success. Comparing with D3D_OK
// instead would reject such codes.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// The name of a result code ("D3D_OK", "D3DERR_DEVICELOST", ...), for logs and test messages.
const char* ResultName(HRESULT hr);

constexpr UINT D3D_SDK_VERSION = 220;
constexpr UINT D3DADAPTER_DEFAULT = 0;

// ---- Enumerations -------------------------------------------------------------------------------
enum D3DDEVTYPE : DWORD { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

// CreateDevice behaviour flags.
constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x2;
constexpr DWORD D3DCREATE_MULTITHREADED = 0x4;
constexpr DWORD D3DCREATE_PUREDEVICE = 0x10;
// Direct3D 8 expects exactly one of the three vertex processing modes, software, hardware or
// mixed; the other behaviour flags are combined with it by OR.
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

// Channel names run from the highest bits to the lowest, so an A8R8G8B8 pixel is the integer
// 0xAARRGGBB and lies in little-endian memory as B, G, R, A.
enum D3DFORMAT : DWORD {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_A8 = 28,
  D3DFMT_X4R4G4B4 = 30,
  D3DFMT_L8 = 50,
  D3DFMT_D16_LOCKABLE = 70,
  D3DFMT_D32 = 71,
  D3DFMT_D15S1 = 73,
  D3DFMT_D24S8 = 75,
  D3DFMT_D24X8 = 77,
  D3DFMT_D16 = 80,
  // The index formats belong to index buffers: 2 bytes per index for INDEX16, 4 for INDEX32.
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
};

// The pool decides what happens at Reset. In Direct3D, DEFAULT resources must be released
// beforehand and made again, while MANAGED ones are restored from a system memory copy.
enum D3DPOOL : DWORD { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10;
constexpr DWORD D3DUSAGE_DONOTCLIP = 0x20;
constexpr DWORD D3DUSAGE_POINTS = 0x40;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DLOCK_NOSYSLOCK = 0x800;
// NOOVERWRITE is the caller's promise not to touch data that earlier draws still use, while
// DISCARD gives up the old contents. The usual pattern for a dynamic buffer appends with the first
// and starts over at offset 0 with the second.
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;
constexpr DWORD D3DLOCK_NO_DIRTY_UPDATE = 0x8000;

enum D3DRESOURCETYPE : DWORD {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VOLUMETEXTURE = 4,
  D3DRTYPE_CUBETEXTURE = 5,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

enum D3DMULTISAMPLE_TYPE : DWORD { D3DMULTISAMPLE_NONE = 0 };
enum D3DSWAPEFFECT : DWORD { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3, D3DSWAPEFFECT_COPY_VSYNC = 4 };
enum D3DBACKBUFFER_TYPE : DWORD { D3DBACKBUFFER_TYPE_MONO = 0 };

constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr UINT D3DPRESENT_RATE_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
// The intervals are single bits, not counts, so that they can be tested against
// D3DCAPS8::PresentationIntervals. Waiting for three refreshes is therefore 4 and for four is 8.
constexpr UINT D3DPRESENT_INTERVAL_ONE = 1;
constexpr UINT D3DPRESENT_INTERVAL_TWO = 2;
constexpr UINT D3DPRESENT_INTERVAL_THREE = 4;
constexpr UINT D3DPRESENT_INTERVAL_FOUR = 8;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// The matrix of texture stage i is D3DTS_TEXTURE0 + i, for i from 0 to 7. Codes from 256 up are
// world matrices.
enum D3DTRANSFORMSTATETYPE : DWORD {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  D3DTS_TEXTURE0 = 16,
  D3DTS_TEXTURE1 = 17,
  D3DTS_TEXTURE2 = 18,
  D3DTS_TEXTURE3 = 19,
  D3DTS_TEXTURE4 = 20,
  D3DTS_TEXTURE5 = 21,
  D3DTS_TEXTURE6 = 22,
  D3DTS_TEXTURE7 = 23,
  D3DTS_WORLD = 256,
};
// Index 0 gives 256, the same as D3DTS_WORLD, and index 3 gives 259. The enum has a fixed
// underlying type, so values without an enumerator of their own are still valid.
constexpr D3DTRANSFORMSTATETYPE D3DTS_WORLDMATRIX(UINT index) { return D3DTRANSFORMSTATETYPE(256 + index); }

// Draw calls count primitives, not vertices. For n primitives a point list reads n vertices, a
// line list 2n, a line strip n + 1, a triangle list 3n, and a triangle strip or fan n + 2; so 10
// triangles take 30 vertices as a list but 12 as a strip.
enum D3DPRIMITIVETYPE : DWORD {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

enum D3DLIGHTTYPE : DWORD { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

// Values travel as DWORDs whatever the state means. Float states such as fog start, fog end, fog
// density and the point sizes carry the float's bit pattern, so 1.0f is passed as 0x3F800000 and
// not as the integer 1.
enum D3DRENDERSTATETYPE : DWORD {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_SHADEMODE = 9,
  D3DRS_LINEPATTERN = 10,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_LASTPIXEL = 16,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_DITHERENABLE = 26,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_FOGENABLE = 28,
  D3DRS_SPECULARENABLE = 29,
  D3DRS_ZVISIBLE = 30,
  D3DRS_FOGCOLOR = 34,
  D3DRS_FOGTABLEMODE = 35,
  D3DRS_FOGSTART = 36,
  D3DRS_FOGEND = 37,
  D3DRS_FOGDENSITY = 38,
  D3DRS_EDGEANTIALIAS = 40,
  D3DRS_ZBIAS = 47,
  D3DRS_RANGEFOGENABLE = 48,
  D3DRS_STENCILENABLE = 52,
  D3DRS_STENCILFAIL = 53,
  D3DRS_STENCILZFAIL = 54,
  D3DRS_STENCILPASS = 55,
  D3DRS_STENCILFUNC = 56,
  D3DRS_STENCILREF = 57,
  D3DRS_STENCILMASK = 58,
  D3DRS_STENCILWRITEMASK = 59,
  D3DRS_TEXTUREFACTOR = 60,
  // The wrap state of coordinate set i is D3DRS_WRAP0 + i, and its value is a combination of the
  // D3DWRAP bits.
  D3DRS_WRAP0 = 128,
  D3DRS_WRAP1 = 129,
  D3DRS_WRAP2 = 130,
  D3DRS_WRAP3 = 131,
  D3DRS_WRAP4 = 132,
  D3DRS_WRAP5 = 133,
  D3DRS_WRAP6 = 134,
  D3DRS_WRAP7 = 135,
  D3DRS_CLIPPING = 136,
  D3DRS_LIGHTING = 137,
  D3DRS_AMBIENT = 139,
  D3DRS_FOGVERTEXMODE = 140,
  D3DRS_COLORVERTEX = 141,
  D3DRS_LOCALVIEWER = 142,
  D3DRS_NORMALIZENORMALS = 143,
  D3DRS_DIFFUSEMATERIALSOURCE = 145,
  D3DRS_SPECULARMATERIALSOURCE = 146,
  D3DRS_AMBIENTMATERIALSOURCE = 147,
  D3DRS_EMISSIVEMATERIALSOURCE = 148,
  D3DRS_VERTEXBLEND = 151,
  D3DRS_CLIPPLANEENABLE = 152,
  D3DRS_SOFTWAREVERTEXPROCESSING = 153,
  D3DRS_POINTSIZE = 154,
  D3DRS_POINTSIZE_MIN = 155,
  D3DRS_POINTSPRITEENABLE = 156,
  D3DRS_POINTSCALEENABLE = 157,
  D3DRS_POINTSCALE_A = 158,
  D3DRS_POINTSCALE_B = 159,
  D3DRS_POINTSCALE_C = 160,
  D3DRS_MULTISAMPLEANTIALIAS = 161,
  D3DRS_MULTISAMPLEMASK = 162,
  D3DRS_PATCHEDGESTYLE = 163,
  D3DRS_PATCHSEGMENTS = 164,
  D3DRS_POINTSIZE_MAX = 166,
  D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
  D3DRS_COLORWRITEENABLE = 168,
  D3DRS_TWEENFACTOR = 170,
  // This is the highest render state code. A new state with a code of 176 or more would fall
  // outside a table of kRenderStateCount entries unless that constant is raised too.
  D3DRS_BLENDOP = 171,
};
// Render states are cached in a table indexed by their code; every code is below this bound.
constexpr DWORD kRenderStateCount = 176;

enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2 };
enum D3DFILLMODE : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DSHADEMODE : DWORD { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3 };
// The value names the winding that is thrown away, not the one that is drawn: D3DCULL_CCW keeps
// clockwise triangles. Numbering starts at 1, so 0 is not a valid mode.
enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
// The new value is on the left and the stored or reference value on the right. Subtracting 1
// leaves three bits, less (1), equal (2) and greater (4): LESSEQUAL is 4 - 1 = 3, less plus equal,
// and NOTEQUAL is 6 - 1 = 5, less plus greater.
enum D3DCMPFUNC : DWORD {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};
// A factor multiplies the source or destination colour before the two are combined by the blend
// operation. With SRCALPHA and INVSRCALPHA and a source alpha of 0.25, the result is 0.25 of the
// source plus 0.75 of the destination.
enum D3DBLEND : DWORD {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
  // For colour the factor is the smaller of source alpha and 1 - destination alpha; for alpha it
  // is 1.
  D3DBLEND_SRCALPHASAT = 11,
  D3DBLEND_BOTHSRCALPHA = 12,
  D3DBLEND_BOTHINVSRCALPHA = 13,
};
// SUBTRACT is source minus destination and REVSUBTRACT is destination minus source, so swapping
// the two changes which side gets clamped at zero.
enum D3DBLENDOP : DWORD {
  D3DBLENDOP_ADD = 1,
  D3DBLENDOP_SUBTRACT = 2,
  D3DBLENDOP_REVSUBTRACT = 3,
  D3DBLENDOP_MIN = 4,
  D3DBLENDOP_MAX = 5,
};
// INCRSAT and DECRSAT stop at the ends of the range, whereas INCR and DECR go round: on an 8-bit
// stencil, 255 stays 255 with INCRSAT and becomes 0 with INCR.
enum D3DSTENCILOP : DWORD {
  D3DSTENCILOP_KEEP = 1,
  D3DSTENCILOP_ZERO = 2,
  D3DSTENCILOP_REPLACE = 3,
  D3DSTENCILOP_INCRSAT = 4,
  D3DSTENCILOP_DECRSAT = 5,
  D3DSTENCILOP_INVERT = 6,
  D3DSTENCILOP_INCR = 7,  // wraps
  D3DSTENCILOP_DECR = 8,  // wraps
};
// COLOR1 takes the vertex's diffuse colour and COLOR2 its specular colour.
enum D3DMATERIALCOLORSOURCE : DWORD { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };
// With n weights, n + 1 matrices are blended and the last weight is 1 minus the sum of the others:
// weights 0.5 and 0.3 leave 0.2 for the third matrix. 0WEIGHTS needs its own code, 256, because 0
// already means blending is off.
enum D3DVERTEXBLENDFLAGS : DWORD {
  D3DVBF_DISABLE = 0,
  D3DVBF_1WEIGHTS = 1,
  D3DVBF_2WEIGHTS = 2,
  D3DVBF_3WEIGHTS = 3,
  D3DVBF_TWEENING = 255,
  D3DVBF_0WEIGHTS = 256,
};
enum D3DFOGMODE : DWORD { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };

constexpr DWORD D3DWRAP_U = 0x1;
constexpr DWORD D3DWRAP_V = 0x2;
constexpr DWORD D3DWRAP_W = 0x4;

// The bits combine; 0xF writes all four channels and 0 writes no colour at all.
constexpr DWORD D3DCOLORWRITEENABLE_RED = 0x1;
constexpr DWORD D3DCOLORWRITEENABLE_GREEN = 0x2;
constexpr DWORD D3DCOLORWRITEENABLE_BLUE = 0x4;
constexpr DWORD D3DCOLORWRITEENABLE_ALPHA = 0x8;

// As with render states, float settings (the bump matrix entries, the luminance scale and offset,
// and the mip bias) are passed as the bit pattern of the float.
enum D3DTEXTURESTAGESTATETYPE : DWORD {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_BUMPENVMAT00 = 7,
  D3DTSS_BUMPENVMAT01 = 8,
  D3DTSS_BUMPENVMAT10 = 9,
  D3DTSS_BUMPENVMAT11 = 10,
  D3DTSS_TEXCOORDINDEX = 11,
  D3DTSS_ADDRESSU = 13,
  D3DTSS_ADDRESSV = 14,
  D3DTSS_BORDERCOLOR = 15,
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
  D3DTSS_MIPFILTER = 18,
  D3DTSS_MIPMAPLODBIAS = 19,
  // This is the index of the largest mip level that may be used, so 0 allows the full chain and a
  // higher number drops the most detailed levels.
  D3DTSS_MAXMIPLEVEL = 20,
  D3DTSS_MAXANISOTROPY = 21,
  D3DTSS_BUMPENVLSCALE = 22,
  D3DTSS_BUMPENVLOFFSET = 23,
  D3DTSS_TEXTURETRANSFORMFLAGS = 24,
  D3DTSS_ADDRESSW = 25,
  D3DTSS_COLORARG0 = 26,
  D3DTSS_ALPHAARG0 = 27,
  // The highest stage state code is exactly kStageStateCount - 1, so the per-stage table has no
  // spare entry: a further code needs a larger count.
  D3DTSS_RESULTARG = 28,
};
// Stage states are cached per stage in a table indexed by their code.
constexpr DWORD kStageStateCount = 29;
// The limit agrees with the eight texture transforms, the eight wrap states and the eight
// coordinate sets an FVF code can name here.
constexpr DWORD kMaxTextureStages = 8;

// D3DTOP_DISABLE as a colour operation ends the cascade: that stage and the ones after it add
// nothing.
enum D3DTEXTUREOP : DWORD {
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTOP_MODULATE2X = 5,
  D3DTOP_MODULATE4X = 6,
  D3DTOP_ADD = 7,
  // Adds the arguments and takes away 0.5, so a texture value of 0.5 leaves the other argument
  // unchanged.
  D3DTOP_ADDSIGNED = 8,
  D3DTOP_ADDSIGNED2X = 9,
  D3DTOP_SUBTRACT = 10,
  // The result is a + b - a × b, which does not go over 1 for inputs in 0..1: 0.5 and 0.5 give
  // 0.75.
  D3DTOP_ADDSMOOTH = 11,
  // The BLEND operations mix argument 1 by an alpha and argument 2 by 1 minus that alpha; the name
  // says where the alpha comes from. BLENDTEXTUREALPHAPM leaves argument 1 unscaled, for textures
  // already multiplied by their alpha.
  D3DTOP_BLENDDIFFUSEALPHA = 12,
  D3DTOP_BLENDTEXTUREALPHA = 13,
  D3DTOP_BLENDFACTORALPHA = 14,
  D3DTOP_BLENDTEXTUREALPHAPM = 15,
  D3DTOP_BLENDCURRENTALPHA = 16,
  D3DTOP_PREMODULATE = 17,
  D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
  D3DTOP_MODULATECOLOR_ADDALPHA = 19,
  D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20,
  D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
  D3DTOP_BUMPENVMAP = 22,
  D3DTOP_BUMPENVMAPLUMINANCE = 23,
  D3DTOP_DOTPRODUCT3 = 24,
  // The three-argument operations use the extra ARG0 states. MULTIPLYADD is arg0 + arg1 × arg2;
  // LERP is arg0 × arg1 + (1 - arg0) × arg2.
  D3DTOP_MULTIPLYADD = 25,
  D3DTOP_LERP = 26,
};

// Texture arguments: a selector in the low bits, optionally with modifiers.
constexpr DWORD D3DTA_SELECTMASK = 0xF;
// The selectors are numbers and not flags, and this one is 0, so mask with D3DTA_SELECTMASK and
// compare. A complemented texture is 0x2 | 0x10 = 0x12, and 0x12 & 0xF gives back D3DTA_TEXTURE.
constexpr DWORD D3DTA_DIFFUSE = 0x0;
// The result of the previous stage; in stage 0, which has none, it means the diffuse colour.
constexpr DWORD D3DTA_CURRENT = 0x1;
constexpr DWORD D3DTA_TEXTURE = 0x2;
constexpr DWORD D3DTA_TFACTOR = 0x3;
constexpr DWORD D3DTA_SPECULAR = 0x4;
constexpr DWORD D3DTA_TEMP = 0x5;
// The modifiers add to a selector: COMPLEMENT uses 1 - x, and ALPHAREPLICATE copies alpha into the
// colour channels first.
constexpr DWORD D3DTA_COMPLEMENT = 0x10;
constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

enum D3DTEXTUREADDRESS : DWORD {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3,
  D3DTADDRESS_BORDER = 4,
  D3DTADDRESS_MIRRORONCE = 5,
};
// As a mip filter, NONE turns mipmapping off and the largest allowed level is sampled.
enum D3DTEXTUREFILTERTYPE : DWORD {
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
  D3DTEXF_ANISOTROPIC = 3,
  D3DTEXF_FLATCUBIC = 4,
  D3DTEXF_GAUSSIANCUBIC = 5,
};

// TEXCOORDINDEX: the coordinate set in the low 16 bits, a generation mode above.
constexpr DWORD D3DTSS_TCI_PASSTHRU = 0x00000;
// The modes are values, not bits: 0x30000 contains both 0x10000 and 0x20000, so compare the whole
// upper half. 0x20001 means camera-space position, with set 1 still named in the low half.
constexpr DWORD D3DTSS_TCI_CAMERASPACENORMAL = 0x10000;
constexpr DWORD D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000;
constexpr DWORD D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;

// ---- Flexible vertex formats ---------------------------------------------------------------------
constexpr DWORD D3DFVF_RESERVED0 = 0x001;
// The position kind is one field and has to be masked and compared as a whole. XYZB1 (0x006)
// contains the bits of both XYZ and XYZRHW, so a plain bit test for either would also match
// blended vertices.
constexpr DWORD D3DFVF_POSITION_MASK = 0x00E;
constexpr DWORD D3DFVF_XYZ = 0x002;
// Position already in screen space with a reciprocal w, 16 bytes; such vertices skip
// transformation and lighting.
constexpr DWORD D3DFVF_XYZRHW = 0x004;
// XYZBn puts n blend values of 4 bytes after the 12-byte position, so XYZB1 takes 16 bytes and
// XYZB5 takes 32.
constexpr DWORD D3DFVF_XYZB1 = 0x006;
constexpr DWORD D3DFVF_XYZB2 = 0x008;
constexpr DWORD D3DFVF_XYZB3 = 0x00A;
constexpr DWORD D3DFVF_XYZB4 = 0x00C;
constexpr DWORD D3DFVF_XYZB5 = 0x00E;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_PSIZE = 0x020;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
// The number of coordinate sets is a count in bits 8 to 11, not a bit per set. For 0x212, (0x212 &
// 0xF00) >> 8 gives 2 sets: position 12 bytes, normal 12 and two default sets of 8, together 40.
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD D3DFVF_TEX0 = 0x000;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;
constexpr DWORD D3DFVF_TEX3 = 0x300;
constexpr DWORD D3DFVF_TEX4 = 0x400;
constexpr DWORD D3DFVF_TEX5 = 0x500;
constexpr DWORD D3DFVF_TEX6 = 0x600;
constexpr DWORD D3DFVF_TEX7 = 0x700;
constexpr DWORD D3DFVF_TEX8 = 0x800;
// The last blend value holds four packed byte indices instead of a float; it is still 4 bytes, so
// the vertex size does not change.
constexpr DWORD D3DFVF_LASTBETA_UBYTE4 = 0x1000;
// Per-set coordinate sizes, two bits per set from bit 16: 2 floats is the default (0).
constexpr DWORD D3DFVF_TEXTUREFORMAT1 = 3;
// Two floats get code 0 so that a format which says nothing about sizes has ordinary 2D
// coordinates. The codes are therefore out of step with the sizes: 0, 1, 2, 3 stand for 2, 3, 4
// and 1 floats.
constexpr DWORD D3DFVF_TEXTUREFORMAT2 = 0;
constexpr DWORD D3DFVF_TEXTUREFORMAT3 = 1;
constexpr DWORD D3DFVF_TEXTUREFORMAT4 = 2;
// The set must be 0 to 7: set 7 uses bits 30 and 31, and a larger one would shift past the DWORD.
// For set 1 the shift is 18 and the result 0xC0000.
constexpr DWORD D3DFVF_TEXCOORDSIZE1(DWORD set) { return D3DFVF_TEXTUREFORMAT1 << (set * 2 + 16); }
// The set is ignored because code 0 is 0 in whatever position it is shifted to.
constexpr DWORD D3DFVF_TEXCOORDSIZE2(DWORD set) { return D3DFVF_TEXTUREFORMAT2; }
constexpr DWORD D3DFVF_TEXCOORDSIZE3(DWORD set) { return D3DFVF_TEXTUREFORMAT3 << (set * 2 + 16); }
constexpr DWORD D3DFVF_TEXCOORDSIZE4(DWORD set) { return D3DFVF_TEXTUREFORMAT4 << (set * 2 + 16); }

// The byte size of one vertex of an FVF code (0 for a code with no position).
UINT FvfVertexSize(DWORD fvf);

// ---- Vertex shader declarations -------------------------------------------------------------------
// A declaration is a DWORD array: D3DVSD_STREAM(n), then D3DVSD_REG(register, type) for each input
// of that stream in memory order (D3DVSD_SKIP(n) skips n DWORDs), more streams, and D3DVSD_END().
// D3DVSD_CONST(first register, count) followed by count × 4 floats loads constants.
enum D3DVSDT_TYPE : DWORD {
  // For the float types the code is one less than the number of floats. Components a vertex does
  // not supply are filled in as 0 for y and z and 1 for w.
  D3DVSDT_FLOAT1 = 0,
  D3DVSDT_FLOAT2 = 1,
  D3DVSDT_FLOAT3 = 2,
  D3DVSDT_FLOAT4 = 3,
  D3DVSDT_D3DCOLOR = 4,  // 4 bytes B, G, R, A, read as (R, G, B, A) in 0..1
  D3DVSDT_UBYTE4 = 5,
  D3DVSDT_SHORT2 = 6,
  D3DVSDT_SHORT4 = 7,
};
// Input registers by their usual meaning.
constexpr DWORD D3DVSDE_POSITION = 0;
constexpr DWORD D3DVSDE_BLENDWEIGHT = 1;
constexpr DWORD D3DVSDE_BLENDINDICES = 2;
constexpr DWORD D3DVSDE_NORMAL = 3;
constexpr DWORD D3DVSDE_PSIZE = 4;
constexpr DWORD D3DVSDE_DIFFUSE = 5;
constexpr DWORD D3DVSDE_SPECULAR = 6;
// Coordinate set n is read from register 7 + n.
constexpr DWORD D3DVSDE_TEXCOORD0 = 7;
constexpr DWORD D3DVSDE_TEXCOORD1 = 8;
constexpr DWORD D3DVSDE_TEXCOORD2 = 9;
constexpr DWORD D3DVSDE_TEXCOORD3 = 10;
constexpr DWORD D3DVSDE_TEXCOORD4 = 11;
constexpr DWORD D3DVSDE_TEXCOORD5 = 12;
constexpr DWORD D3DVSDE_TEXCOORD6 = 13;
constexpr DWORD D3DVSDE_TEXCOORD7 = 14;
constexpr DWORD D3DVSDE_POSITION2 = 15;
constexpr DWORD D3DVSDE_NORMAL2 = 16;

// The top three bits of a token hold its type, so token >> 29 is enough to choose how the rest is
// read.
constexpr DWORD D3DVSD_TOKENTYPESHIFT = 29;
constexpr DWORD D3DVSD_TOKEN_NOP = 0;
constexpr DWORD D3DVSD_TOKEN_STREAM = 1;
constexpr DWORD D3DVSD_TOKEN_STREAMDATA = 2;
constexpr DWORD D3DVSD_TOKEN_CONSTMEM = 4;
// D3DVSD_END() is all ones, and its top three bits read as 7.
constexpr DWORD D3DVSD_TOKEN_END = 7;
constexpr DWORD D3DVSD_STREAM(DWORD stream) { return (D3DVSD_TOKEN_STREAM << D3DVSD_TOKENTYPESHIFT) | stream; }
// The type goes in from bit 16 and the register in the low bits. D3DVSD_REG(3, D3DVSDT_FLOAT3) is
// 0x40000000 | 0x20000 | 3 = 0x40020003.
constexpr DWORD D3DVSD_REG(DWORD reg, D3DVSDT_TYPE type) {
  return (D3DVSD_TOKEN_STREAMDATA << D3DVSD_TOKENTYPESHIFT) | (DWORD(type) << 16) | reg;
}
// A skip has the same token type as D3DVSD_REG and differs by bit 28, so a reader must test that
// bit before taking bits 16 and up as a data type. Skipping 2 DWORDs gives 0x50020000.
constexpr DWORD D3DVSD_SKIP(DWORD dwords) {
  return (D3DVSD_TOKEN_STREAMDATA << D3DVSD_TOKENTYPESHIFT) | 0x10000000u | (dwords << 16);
}
// The count has four bits, 25 to 28, so it can be at most 15; 16 would spill into the token type.
// Two registers from register 4 give 0x84000004. The floats follow in the same array, so a reader
// has to step over count × 4 DWORDs or it would take them for tokens.
constexpr DWORD D3DVSD_CONST(DWORD firstReg, DWORD count) {
  return (D3DVSD_TOKEN_CONSTMEM << D3DVSD_TOKENTYPESHIFT) | (count << 25) | firstReg;
}
constexpr DWORD D3DVSD_NOP() { return 0; }
constexpr DWORD D3DVSD_END() { return 0xFFFFFFFFu; }

// The high half tells vertex shaders (0xFFFE) from pixel shaders (0xFFFF), and within one kind a
// newer version is a larger number. Version 1.1 is 0xFFFE0101 here, and pixel version 1.4 is
// 0xFFFF0104.
constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor) { return 0xFFFE0000u | (major << 8) | minor; }
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor) { return 0xFFFF0000u | (major << 8) | minor; }
// Counted in registers of four floats: 96 registers are 384 floats, and the 8 pixel registers are
// 32.
constexpr DWORD kVertexShaderConstantCount = 96;
constexpr DWORD kPixelShaderConstantCount = 8;

// ---- Capability bits ----------------------------------------------------------------------------
// TextureOpCaps: the bit of operation D3DTOP_x is 1 << (x - 1).
constexpr DWORD D3DTEXOPCAPS_DISABLE = 0x1;
constexpr DWORD D3DTEXOPCAPS_SELECTARG1 = 0x2;
constexpr DWORD D3DTEXOPCAPS_SELECTARG2 = 0x4;
constexpr DWORD D3DTEXOPCAPS_MODULATE = 0x8;
constexpr DWORD D3DTEXOPCAPS_MODULATE2X = 0x10;
constexpr DWORD D3DTEXOPCAPS_MODULATE4X = 0x20;
constexpr DWORD D3DTEXOPCAPS_ADD = 0x40;
constexpr DWORD D3DTEXOPCAPS_ADDSIGNED = 0x80;
constexpr DWORD D3DTEXOPCAPS_ADDSIGNED2X = 0x100;
constexpr DWORD D3DTEXOPCAPS_SUBTRACT = 0x200;
constexpr DWORD D3DTEXOPCAPS_ADDSMOOTH = 0x400;
constexpr DWORD D3DTEXOPCAPS_BLENDDIFFUSEALPHA = 0x800;
constexpr DWORD D3DTEXOPCAPS_BLENDTEXTUREALPHA = 0x1000;
constexpr DWORD D3DTEXOPCAPS_BLENDFACTORALPHA = 0x2000;
// The bit before this one, 0x4000, belongs to BLENDTEXTUREALPHAPM and has no constant here. By the
// rule above, operation 16 gives 1 << 15 = 0x8000.
constexpr DWORD D3DTEXOPCAPS_BLENDCURRENTALPHA = 0x8000;
constexpr DWORD D3DTEXOPCAPS_BUMPENVMAP = 0x200000;
constexpr DWORD D3DTEXOPCAPS_DOTPRODUCT3 = 0x800000;
constexpr DWORD D3DTEXOPCAPS_MULTIPLYADD = 0x1000000;
constexpr DWORD D3DTEXOPCAPS_LERP = 0x2000000;
// The raster bits are read from RasterCaps, not TextureOpCaps. The same numbers mean other things
// there: 0x2000 is also D3DTEXOPCAPS_BLENDFACTORALPHA.
constexpr DWORD D3DPRASTERCAPS_MIPMAPLODBIAS = 0x2000;
constexpr DWORD D3DPRASTERCAPS_ZBIAS = 0x4000;
constexpr DWORD D3DSTENCILCAPS_INCR = 0x80;
constexpr DWORD D3DSTENCILCAPS_DECR = 0x100;

// ---- Structures ---------------------------------------------------------------------------------
struct D3DVECTOR {
  float x, y, z;
};
struct D3DCOLORVALUE {
  float r, g, b, a;
};
// right and bottom lie one past the last pixel, so the width is right - left: 10 to 20 covers 10
// columns.
struct RECT {
  LONG left, top, right, bottom;
};
struct D3DRECT {
  LONG x1, y1, x2, y2;
};

// Row-major, row vectors on the left, translation in row 3: the engine's CMatrix layout.
struct D3DMATRIX {
  // Both views share the same 16 floats, with names counting from 1 and indices from 0: _41 is
  // m[3][0], the x translation. Writing through one view changes the other.
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};

struct D3DVIEWPORT8 {
  DWORD X, Y, Width, Height;
  float MinZ, MaxZ;
};

// Colours come in the order diffuse, specular, ambient, while D3DMATERIAL8 puts ambient second.
// Copying one structure's colours over the other's as a block would swap two of them.
struct D3DLIGHT8 {
  D3DLIGHTTYPE Type;
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Ambient;
  D3DVECTOR Position;
  D3DVECTOR Direction;  // the direction the light travels
  float Range;
  float Falloff;
  // Brightness at distance d is divided by Attenuation0 + Attenuation1 × d + Attenuation2 × d².
  // With 1, 0 and 0.25, a point at distance 2 gets 1 / 2. All three at zero would mean dividing by
  // zero.
  float Attenuation0, Attenuation1, Attenuation2;
  // The full angles, in radians, of a spotlight's inner and outer cones. Light is at full strength
  // inside Theta, fades to nothing at Phi, and Falloff shapes the change between them.
  float Theta, Phi;
};

struct D3DMATERIAL8 {
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Ambient;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Emissive;
  float Power;
};

struct D3DDISPLAYMODE {
  UINT Width, Height, RefreshRate;
  D3DFORMAT Format;
};

// In Direct3D 8 the two FullScreen fields must be left at 0 when Windowed is set, and
// AutoDepthStencilFormat matters only when EnableAutoDepthStencil is nonzero.
struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT FullScreen_PresentationInterval;
};

struct D3DLOCKED_RECT {
  // The distance in bytes from one row to the next, which may be more than width × pixel size. Row
  // y starts at pBits + y × Pitch, counted in bytes, so a copy has to go row by row.
  INT Pitch;
  void* pBits;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  UINT Width, Height;
};

struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  DWORD FVF;
};

struct D3DINDEXBUFFER_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
};

// The capabilities the engine and the effect validator read.
struct D3DCAPS8 {
  D3DDEVTYPE DeviceType;
  UINT AdapterOrdinal;
  DWORD Caps, Caps2, Caps3;
  DWORD PresentationIntervals;
  DWORD DevCaps;
  DWORD PrimitiveMiscCaps;
  DWORD RasterCaps;
  DWORD ZCmpCaps;
  DWORD SrcBlendCaps, DestBlendCaps;
  DWORD AlphaCmpCaps;
  DWORD ShadeCaps;
  DWORD TextureCaps, TextureFilterCaps, TextureAddressCaps;
  DWORD MaxTextureWidth, MaxTextureHeight;
  DWORD MaxTextureAspectRatio;
  DWORD StencilCaps;
  DWORD FVFCaps;  // low 16 bits: the number of texture coordinate sets
  DWORD TextureOpCaps;
  // Stages and textures are limited separately: a device may run more blend stages than it can
  // sample textures at once.
  DWORD MaxTextureBlendStages;
  DWORD MaxSimultaneousTextures;
  DWORD VertexProcessingCaps;
  DWORD MaxActiveLights;
  DWORD MaxUserClipPlanes;
  DWORD MaxVertexBlendMatrices;
  DWORD MaxPrimitiveCount;
  DWORD MaxVertexIndex;
  DWORD MaxStreams;
  DWORD MaxStreamStride;
  // Holds the D3DVS_VERSION form, so support for version 1.1 is tested as VertexShaderVersion >=
  // D3DVS_VERSION(1, 1).
  DWORD VertexShaderVersion;
  DWORD MaxVertexShaderConst;
  DWORD PixelShaderVersion;
  float MaxPixelShaderValue;
};

// ---- Interfaces ---------------------------------------------------------------------------------
// Reference counting follows Direct3D: a creation or Get* call hands out one reference, Release
// drops one and returns the count left. Resources keep their device alive; a surface keeps its
// texture (or, for the back buffer and the automatic depth surface, the device) alive.
class IDirect3DDevice8;

class IUnknownObject {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // The protected destructor keeps callers from deleting an object through this interface; they
  // give it up with Release.
  virtual ~IUnknownObject() = default;
};

class IDirect3DResource8 : public IUnknownObject {
 public:
  // The device comes back with a reference added, which the caller must release or the device
  // stays alive.
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual D3DRESOURCETYPE GetType() = 0;
};

// A surface is not an IDirect3DResource8, which is why it declares GetDevice itself and has no
// GetType.
class IDirect3DSurface8 : public IUnknownObject {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
  // rect null: the whole surface. The back buffer locks with D3DLOCK_READONLY only.
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture8 : public IDirect3DResource8 {
 public:
  virtual DWORD GetLevelCount() = 0;
};

class IDirect3DTexture8 : public IDirect3DBaseTexture8 {
 public:
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  // The surface holds a reference for the caller and keeps the whole texture alive until it is
  // released.
  virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) = 0;
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
  virtual HRESULT AddDirtyRect(const RECT* rect) = 0;
};

class IDirect3DVertexBuffer8 : public IDirect3DResource8 {
 public:
  // size 0 with offset 0: the whole buffer.
  virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

class IDirect3DIndexBuffer8 : public IDirect3DResource8 {
 public:
  // offset and size are in bytes, not indices: with 16-bit indices, index 10 starts at offset 20.
  virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

class IDirect3DDevice8 : public IUnknownObject {
 public:
  // Drives recovery from a lost device: while it returns D3DERR_DEVICELOST the caller waits, and
  // on D3DERR_DEVICENOTRESET it releases its DEFAULT-pool resources and calls Reset.
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
  virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
  virtual HRESULT Present(const RECT* src, const RECT* dst, HWND window, const void* dirtyRegion) = 0;
  virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) = 0;

  // In Direct3D a levels value of 0 asks for the full mip chain down to 1 × 1; a 256 × 64 texture
  // then gets 9 levels.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture8** texture) = 0;
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer8** buffer) = 0;
  virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer8** buffer) = 0;
  virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) = 0;

  // In Direct3D 8 a null colour surface keeps the current one, but a null depth surface removes
  // the depth buffer.
  virtual HRESULT SetRenderTarget(IDirect3DSurface8* colour, IDirect3DSurface8* depth) = 0;
  virtual HRESULT GetRenderTarget(IDirect3DSurface8** surface) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) = 0;

  // Drawing belongs between BeginScene and EndScene, and the pair must be closed before Present.
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // rects must be null with count 0: the whole viewport is cleared.
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                        DWORD stencil) = 0;

  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL8* material) = 0;
  virtual HRESULT GetMaterial(D3DMATERIAL8* material) = 0;
  virtual HRESULT SetLight(DWORD index, const D3DLIGHT8* light) = 0;
  virtual HRESULT GetLight(DWORD index, D3DLIGHT8* light) = 0;
  // Enabling a light that was never set creates the default light first: white, directional, +z.
  virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
  virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;

  // SetTexture and GetTexture take the stage's texture; GetTexture adds a reference (null: none).
  virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;

  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
  // minIndex and vertexCount describe the range of vertices the indices refer to, before the base
  // vertex index is added; startIndex is where reading begins in the index buffer. Indices 4 to 9
  // give minIndex 4 and vertexCount 6.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                       UINT startIndex, UINT primitiveCount) = 0;
  // Vertices come straight from the caller's memory, stride bytes apart. Direct3D leaves stream 0
  // without a buffer afterwards, so the next buffered draw has to call SetStreamSource again.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                  UINT stride) = 0;

  // Vertex shaders. declaration: D3DVSD tokens (see above). vs11Source: the vs.1.1 assembly text, or
  // null for a declaration-only shader, which runs the fixed-function pipeline on the declared inputs.
  // Handles always have bit 0 set, which no FVF code has; SetVertexShader takes either.
  virtual HRESULT CreateVertexShader(const DWORD* declaration, const char* vs11Source, DWORD* handle,
                                     DWORD usage) = 0;
  virtual HRESULT SetVertexShader(DWORD fvfOrHandle) = 0;
  virtual HRESULT GetVertexShader(DWORD* fvfOrHandle) = 0;
  virtual HRESULT DeleteVertexShader(DWORD handle) = 0;
  // count: the number of 4-float registers.
  virtual HRESULT SetVertexShaderConstant(DWORD firstRegister, const void* data, DWORD count) = 0;
  virtual HRESULT GetVertexShaderConstant(DWORD firstRegister, void* data, DWORD count) = 0;

  // Pixel shaders: ps.1.4 assembly text. Handle 0 returns to the texture stages.
  virtual HRESULT CreatePixelShader(const char* ps14Source, DWORD* handle) = 0;
  virtual HRESULT SetPixelShader(DWORD handle) = 0;
  virtual HRESULT GetPixelShader(DWORD* handle) = 0;
  virtual HRESULT DeletePixelShader(DWORD handle) = 0;
  // As for vertex constants, count is in registers of four floats, and firstRegister + count has
  // to stay within kPixelShaderConstantCount.
  virtual HRESULT SetPixelShaderConstant(DWORD firstRegister, const void* data, DWORD count) = 0;
  virtual HRESULT GetPixelShaderConstant(DWORD firstRegister, void* data, DWORD count) = 0;

  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) = 0;
  virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) = 0;
  // In Direct3D 8 the base belongs to the index buffer binding and not to the draw call. It is
  // added to the indices as they are read: with base 100, index 3 fetches vertex 103.
  virtual HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) = 0;
  virtual HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) = 0;
};

class IDirect3D8 : public IUnknownObject {
 public:
  virtual UINT GetAdapterCount() = 0;
  virtual UINT GetAdapterModeCount(UINT adapter) = 0;
  // mode runs from 0 to GetAdapterModeCount(adapter) - 1.
  virtual HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                  D3DFORMAT backBufferFormat, BOOL windowed) = 0;
  virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT format) = 0;
  // Answers only whether the two formats work together; whether the depth format exists on the
  // adapter is a question for CheckDeviceFormat, asked first.
  virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                         D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) = 0;
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) = 0;
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD behaviourFlags,
                               D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) = 0;
};

// The factory: null when sdkVersion is not D3D_SDK_VERSION or the recording log refuses it.
// It uses the backend chosen by UseRecordingBackend / UseOpenGLBackend (backend.h); OpenGL is the
// default.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);

// Every factory, device, texture, surface and buffer object that still exists. A program that has
// released everything it made sees 0.
int LiveObjectCount();

// Why the last refused call was refused (e.g. which DEFAULT-pool resource kept Reset from running).
const char* LastRefusal();

}  // namespace d3d8
