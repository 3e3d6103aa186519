// The states an effect pass may assign and their value words.
#include "platform/gfx/effect_states.h"

#include <strings.h>

#include "platform/gfx/d3d8.h"

namespace d3d8 {

namespace {

using K = EffectValueKind;

// Two constant tables and two linear searches turn the text of an effect pass into device numbers.
// A state name is looked up with FindEffectState; the kind in its entry then tells
// FindEffectValueWord which words may stand as its value, so "srcblend" leads to Blend, and "one"
// under Blend to D3DBLEND_ONE. A search without a match is reported to the caller, not replaced by
// a default. The perStage flag has to travel with the code because the two number ranges overlap:
// D3DRS_ZWRITEENABLE and D3DTSS_ADDRESSV are both 14.
const EffectStateInfo kStates[] = {
    // Render states.
    {"ZEnable", false, D3DRS_ZENABLE, K::Bool},
    {"ShadeMode", false, D3DRS_SHADEMODE, K::ShadeMode},
    {"ZWriteEnable", false, D3DRS_ZWRITEENABLE, K::Bool},
    {"AlphaTestEnable", false, D3DRS_ALPHATESTENABLE, K::Bool},
    {"SrcBlend", false, D3DRS_SRCBLEND, K::Blend},
    {"DestBlend", false, D3DRS_DESTBLEND, K::Blend},
    {"CullMode", false, D3DRS_CULLMODE, K::Cull},
    {"ZFunc", false, D3DRS_ZFUNC, K::Compare},
    {"AlphaRef", false, D3DRS_ALPHAREF, K::Number},
    {"AlphaFunc", false, D3DRS_ALPHAFUNC, K::Compare},
    {"DitherEnable", false, D3DRS_DITHERENABLE, K::Bool},
    {"AlphaBlendEnable", false, D3DRS_ALPHABLENDENABLE, K::Bool},
    {"ZBias", false, D3DRS_ZBIAS, K::Number},
    {"StencilEnable", false, D3DRS_STENCILENABLE, K::Bool},
    {"StencilFail", false, D3DRS_STENCILFAIL, K::StencilOp},
    {"StencilZFail", false, D3DRS_STENCILZFAIL, K::StencilOp},
    {"StencilPass", false, D3DRS_STENCILPASS, K::StencilOp},
    {"StencilFunc", false, D3DRS_STENCILFUNC, K::Compare},
    {"StencilRef", false, D3DRS_STENCILREF, K::Number},
    {"StencilMask", false, D3DRS_STENCILMASK, K::Number},
    {"StencilWriteMask", false, D3DRS_STENCILWRITEMASK, K::Number},
    {"ClipPlaneEnable", false, D3DRS_CLIPPLANEENABLE, K::Number},
    // Texture-stage states.
    {"ColorOp", true, D3DTSS_COLOROP, K::TextureOp},
    {"ColorArg1", true, D3DTSS_COLORARG1, K::TextureArg},
    {"ColorArg2", true, D3DTSS_COLORARG2, K::TextureArg},
    {"AlphaOp", true, D3DTSS_ALPHAOP, K::TextureOp},
    {"AlphaArg1", true, D3DTSS_ALPHAARG1, K::TextureArg},
    {"AlphaArg2", true, D3DTSS_ALPHAARG2, K::TextureArg},
    {"TexCoordIndex", true, D3DTSS_TEXCOORDINDEX, K::Number},
    {"AddressU", true, D3DTSS_ADDRESSU, K::Address},
    {"AddressV", true, D3DTSS_ADDRESSV, K::Address},
    {"MagFilter", true, D3DTSS_MAGFILTER, K::Filter},
    {"MinFilter", true, D3DTSS_MINFILTER, K::Filter},
    {"MipFilter", true, D3DTSS_MIPFILTER, K::Filter},
};

// Kind and word together form the key, and the pair must stay unique: the search takes the first
// match, so a later duplicate would never be reached.
struct ValueWord {
  EffectValueKind kind;
  const char* word;
  uint32_t value;
};

// Number has no entries here, so a word given for a Number state is never found. Address holds
// Wrap and Clamp alone, so "Mirror" fails as a word even though D3DTADDRESS_MIRROR exists.
const ValueWord kWords[] = {
    {K::Bool, "True", TRUE}, {K::Bool, "False", FALSE},
    {K::ShadeMode, "Flat", D3DSHADE_FLAT}, {K::ShadeMode, "Gouraud", D3DSHADE_GOURAUD},
    {K::Blend, "Zero", D3DBLEND_ZERO}, {K::Blend, "One", D3DBLEND_ONE}, {K::Blend, "SrcColor", D3DBLEND_SRCCOLOR},
    {K::Blend, "InvSrcColor", D3DBLEND_INVSRCCOLOR}, {K::Blend, "SrcAlpha", D3DBLEND_SRCALPHA}, {K::Blend, "InvSrcAlpha", D3DBLEND_INVSRCALPHA},
    {K::Blend, "DestAlpha", D3DBLEND_DESTALPHA}, {K::Blend, "InvDestAlpha", D3DBLEND_INVDESTALPHA}, {K::Blend, "DestColor", D3DBLEND_DESTCOLOR},
    {K::Blend, "InvDestColor", D3DBLEND_INVDESTCOLOR},
    {K::Cull, "None", D3DCULL_NONE}, {K::Cull, "Cw", D3DCULL_CW}, {K::Cull, "Ccw", D3DCULL_CCW},
    {K::Compare, "Never", D3DCMP_NEVER}, {K::Compare, "Less", D3DCMP_LESS}, {K::Compare, "Equal", D3DCMP_EQUAL},
    {K::Compare, "LessEqual", D3DCMP_LESSEQUAL}, {K::Compare, "Greater", D3DCMP_GREATER}, {K::Compare, "NotEqual", D3DCMP_NOTEQUAL},
    {K::Compare, "GreaterEqual", D3DCMP_GREATEREQUAL}, {K::Compare, "Always", D3DCMP_ALWAYS},
    {K::StencilOp, "Keep", D3DSTENCILOP_KEEP}, {K::StencilOp, "Zero", D3DSTENCILOP_ZERO}, {K::StencilOp, "Replace", D3DSTENCILOP_REPLACE},
    {K::StencilOp, "IncrSat", D3DSTENCILOP_INCRSAT}, {K::StencilOp, "DecrSat", D3DSTENCILOP_DECRSAT}, {K::StencilOp, "Invert", D3DSTENCILOP_INVERT},
    {K::StencilOp, "Incr", D3DSTENCILOP_INCR}, {K::StencilOp, "Decr", D3DSTENCILOP_DECR},
    {K::TextureOp, "Disable", D3DTOP_DISABLE}, {K::TextureOp, "SelectArg1", D3DTOP_SELECTARG1}, {K::TextureOp, "SelectArg2", D3DTOP_SELECTARG2},
    {K::TextureOp, "Modulate", D3DTOP_MODULATE}, {K::TextureOp, "Modulate2x", D3DTOP_MODULATE2X}, {K::TextureOp, "Modulate4x", D3DTOP_MODULATE4X},
    {K::TextureOp, "Add", D3DTOP_ADD}, {K::TextureOp, "AddSigned", D3DTOP_ADDSIGNED}, {K::TextureOp, "Subtract", D3DTOP_SUBTRACT},
    {K::TextureOp, "BumpEnvMap", D3DTOP_BUMPENVMAP}, {K::TextureOp, "DotProduct3", D3DTOP_DOTPRODUCT3},
    {K::TextureArg, "Diffuse", D3DTA_DIFFUSE}, {K::TextureArg, "Current", D3DTA_CURRENT}, {K::TextureArg, "Texture", D3DTA_TEXTURE},
    {K::TextureArg, "Specular", D3DTA_SPECULAR},
    {K::Filter, "None", D3DTEXF_NONE}, {K::Filter, "Point", D3DTEXF_POINT}, {K::Filter, "Linear", D3DTEXF_LINEAR},
    {K::Address, "Wrap", D3DTADDRESS_WRAP}, {K::Address, "Clamp", D3DTADDRESS_CLAMP},
};

}  // namespace

// Walks the table from the top and returns a pointer into it, which stays valid for the whole run
// and must not be freed.
const EffectStateInfo* FindEffectState(const std::string& name) {
  for (const EffectStateInfo& state : kStates) {
    // The whole name has to match, apart from case: "zfunc" finds ZFunc, but "Stencil" does not
    // find StencilFail.
    if (strcasecmp(state.name, name.c_str()) == 0) return &state;
  }
  return nullptr;
}

// Writes *value only on a match, so the caller must check the result before reading it; value
// itself must not be null.
bool FindEffectValueWord(EffectValueKind kind, const std::string& word, uint32_t* value) {
  for (const ValueWord& entry : kWords) {
    // Comparing the kind first skips the string comparison for words of other kinds: "zero" with
    // StencilOp passes over Blend's Zero and yields 2.
    if (entry.kind == kind && strcasecmp(entry.word, word.c_str()) == 0) {
      *value = entry.value;
      return true;
    }
  }
  return false;
}

}  // namespace d3d8
