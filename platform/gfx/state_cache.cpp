// Direct3D 8's default device state.
#include "platform/gfx/state_cache.h"

#include <cstring>

namespace d3d8 {
namespace {

D3DMATRIX Identity() {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof m);
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

}  // namespace

// Accepts just the numbers listed plus the WRAP0 to WRAP7 range; a number in a gap, such as 11,
// falls through to the range test and gives false.
bool IsRenderState(DWORD s) {
  switch (s) {
    case 7: case 8: case 9: case 10: case 14: case 15: case 16: case 19: case 20: case 22:
    case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 34: case 35:
    case 36: case 37: case 38: case 40: case 47: case 48: case 52: case 53: case 54: case 55:
    case 56: case 57: case 58: case 59: case 60: case 136: case 137: case 139: case 140:
    case 141: case 142: case 143: case 145: case 146: case 147: case 148: case 151: case 152:
    case 153: case 154: case 155: case 156: case 157: case 158: case 159: case 160: case 161:
    case 162: case 163: case 164: case 166: case 167: case 168: case 170: case 171:
      return true;
  }
  return s >= D3DRS_WRAP0 && s <= D3DRS_WRAP7;
}

// White light shining along +z. Whatever is not set here, such as specular, ambient, range and
// attenuation, stays zero from the memset.
D3DLIGHT8 DefaultLight() {
  D3DLIGHT8 l;
  std::memset(&l, 0, sizeof l);
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  l.Direction = {0.0f, 0.0f, 1.0f};
  return l;
}

// Overwrites the whole state it touches, including the texture, stream and index pointers, without
// calling Release. A caller that holds references through those pointers has to drop them first.
void SetDefaultState(DeviceState* st, UINT width, UINT height) {
  DWORD* rs = st->renderStates;
  // States not named below therefore default to 0. The size is taken from the member array,
  // because sizeof rs would be only that of a pointer.
  std::memset(rs, 0, sizeof st->renderStates);
  rs[D3DRS_ZENABLE] = D3DZB_TRUE;  // there is always an automatic depth buffer here
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_ALPHATESTENABLE] = FALSE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  // Triangles that wind counterclockwise on screen are dropped, so clockwise ones count as front
  // faces.
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAREF] = 0;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_DITHERENABLE] = FALSE;
  rs[D3DRS_ALPHABLENDENABLE] = FALSE;
  rs[D3DRS_FOGENABLE] = FALSE;
  rs[D3DRS_SPECULARENABLE] = FALSE;
  rs[D3DRS_FOGCOLOR] = 0;
  rs[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
  // Fog distances and density are float states, hence FloatBits; a plain 1 stored here would read
  // back as a tiny denormal number.
  rs[D3DRS_FOGSTART] = FloatBits(0.0f);
  rs[D3DRS_FOGEND] = FloatBits(1.0f);
  rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
  rs[D3DRS_EDGEANTIALIAS] = FALSE;
  rs[D3DRS_ZBIAS] = 0;
  rs[D3DRS_RANGEFOGENABLE] = FALSE;
  rs[D3DRS_STENCILENABLE] = FALSE;
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILREF] = 0;
  // All bits set, so neither the stencil comparison nor stencil writes mask anything out.
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_AMBIENT] = 0;
  rs[D3DRS_FOGVERTEXMODE] = D3DFOG_NONE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_NORMALIZENORMALS] = FALSE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_VERTEXBLEND] = D3DVBF_DISABLE;
  rs[D3DRS_CLIPPLANEENABLE] = 0;
  rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = FloatBits(0.0f);
  rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
  rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_PATCHSEGMENTS] = FloatBits(1.0f);
  // One bit for each of red, green, blue and alpha: all four channels are written.
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_TWEENFACTOR] = FloatBits(0.0f);
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

  for (DWORD s = 0; s < kMaxTextureStages; ++s) {
    DWORD* ts = st->stageStates[s];
    std::memset(ts, 0, sizeof st->stageStates[s]);
    // Only stage 0 is active: it multiplies the texture by the current colour, which at stage 0 is
    // the diffuse colour. Stage 1 is disabled, and a disabled colour operation ends the cascade
    // there.
    ts[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    // Alpha at stage 0 is taken from ALPHAARG1 alone, the texture, so diffuse alpha has no effect
    // by default.
    ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    // Each stage starts with the coordinate set of its own number, stage 2 reading set 2; the
    // memset alone would have pointed them all at set 0.
    ts[D3DTSS_TEXCOORDINDEX] = s;
    ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    ts[D3DTSS_MAXANISOTROPY] = 1;
    st->textureTransforms[s] = Identity();
    st->textures[s] = nullptr;
  }

  st->world = st->view = st->projection = Identity();
  // Covers the full width and height passed in, with the depth range 0 to 1.
  st->viewport = {0, 0, width, height, 0.0f, 1.0f};
  std::memset(&st->material, 0, sizeof st->material);
  // Leaves no lights at all, not even a default one, although D3DRS_LIGHTING starts as TRUE.
  st->lights.clear();
  for (StreamBinding& b : st->streams) b = {nullptr, 0};
  st->indices = nullptr;
  st->baseVertexIndex = 0;
  // Zero is the handle for no shader, in both fields.
  st->vertexShader = 0;
  st->pixelShader = 0;
  std::memset(st->vertexConstants, 0, sizeof st->vertexConstants);
  std::memset(st->pixelConstants, 0, sizeof st->pixelConstants);
  // Counted up rather than reset, so a version remembered from before this call no longer matches
  // and the cleared lights and material are noticed. Setting them to a fixed number could equal a
  // remembered one.
  ++st->lightsVersion;
  ++st->materialVersion;
}

}  // namespace d3d8
