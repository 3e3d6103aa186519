// The render-state switch: each (RenderState, RenderValue) pair becomes device render and
// texture-stage states, renderer records, render-target switches and option values. Nothing is
// cached or compared with the device's state: every call issues its device calls at once.
#include "lib3d/render/render_state.h"

#include <initializer_list>
#include <new>

#include "lib3d/render/device_calls.h"
#include "lib3d/render/renderer.h"

using namespace d3d8;
using namespace render_detail;

namespace {

constexpr uint32_t kAllBits = 0xFFFFFFFFu;

// RV_LESS .. RV_LESS + 7 in the engine's order.
constexpr D3DCMPFUNC kCompareFunctions[8] = {D3DCMP_LESS,         D3DCMP_GREATER, D3DCMP_ALWAYS,
                                             D3DCMP_LESSEQUAL,    D3DCMP_GREATEREQUAL, D3DCMP_EQUAL,
                                             D3DCMP_NOTEQUAL,     D3DCMP_NEVER};

bool FlushesFirst(CRenderer& r, int32_t state) {
  switch (state) {
    case RS_CULL:
    case RS_TEXTURE0:
    case RS_BLEND:
    case RS_PASS:
    case RS_LIGHTING:
    case RS_ALPHA_TEST:
      return true;
    case RS_STENCIL:
      return r.stencilPresent != 0;
    default:
      return false;
  }
}

void SetDepth(CRenderer& r, uint32_t value) {
  *r.OptionRef("Q") = static_cast<int32_t>(value);
  if (value == 0 || value == RV_DISABLE) {
    SetRS(r, D3DRS_ZENABLE, 0);
    SetRS(r, D3DRS_ZWRITEENABLE, 0);
  } else if (value == 1 || value == RV_ENABLE) {
    SetRS(r, D3DRS_ZENABLE, 1);
    SetRS(r, D3DRS_ZWRITEENABLE, 1);
  } else if (value == 17) {
    SetRS(r, D3DRS_ZWRITEENABLE, 0);
  } else if (value >= RV_LESS && value <= RV_LESS + 6) {
    // NEVER (263) is not a depth function of the switch.
    SetRS(r, D3DRS_ZFUNC, kCompareFunctions[value - RV_LESS]);
  } else if (value == 266) {
    SetRS(r, D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  }
}

void SetCull(CRenderer& r, uint32_t value) {
  if (value == 0) {
    SetRS(r, D3DRS_CULLMODE, D3DCULL_NONE);
  } else if (value == RV_CULL_CW) {
    *r.OptionRef("P") = 0;
    SetRS(r, D3DRS_CULLMODE, D3DCULL_CW);
  } else if (value == RV_CULL_CCW) {
    *r.OptionRef("P") = 1;
    SetRS(r, D3DRS_CULLMODE, D3DCULL_CCW);
  }
}

void UnbindBothStages(CRenderer& r) {
  SetStageTexture(r, 0, nullptr);
  SetStageTexture(r, 1, nullptr);
  r.currentTexture0 = kNoTexture;
  r.currentTexture1 = kNoTexture;
}

void SetTexture0(CRenderer& r, uint32_t value) {
  switch (value) {
    case 0:
      UnbindBothStages(r);
      SetTSS(r, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
      SetTSS(r, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      break;
    case 1:
      SetTSS(r, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      SetTSS(r, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
      SetTSS(r, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      SetTSS(r, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
      SetTSS(r, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
      SetTSS(r, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      break;
    case RV_MODULATE:
    case 81: {
      const uint32_t op = value == RV_MODULATE ? D3DTOP_MODULATE : D3DTOP_ADD;
      r.stage0ColorOp = op;
      SetTSS(r, 0, D3DTSS_COLOROP, op);
      SetTSS(r, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      SetTSS(r, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
      SetTSS(r, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      SetTSS(r, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
      break;
    }
    case 82:
      SetRS(r, D3DRS_WRAP0, D3DWRAP_U | D3DWRAP_V);
      SetRS(r, D3DRS_WRAP1, D3DWRAP_U | D3DWRAP_V);
      break;
    case 83:
      SetRS(r, D3DRS_WRAP0, 0);
      SetRS(r, D3DRS_WRAP1, 0);
      break;
    default:
      break;
  }
}

void SetBlend(CRenderer& r, uint32_t value) {
  D3DBLEND source, destination;
  int32_t recorded;
  switch (value) {
    case 0:
      SetRS(r, D3DRS_ALPHABLENDENABLE, 0);
      *r.OptionRef("N") = 0;
      return;
    case 1: source = D3DBLEND_SRCALPHA; destination = D3DBLEND_INVSRCALPHA; recorded = 0; break;
    case RV_BLEND_ADD: source = D3DBLEND_SRCALPHA; destination = D3DBLEND_ONE; recorded = 1; break;
    case 49: source = D3DBLEND_DESTCOLOR; destination = D3DBLEND_ZERO; recorded = -1; break;
    case 58: source = D3DBLEND_INVSRCALPHA; destination = D3DBLEND_SRCALPHA; recorded = 2; break;
    default: return;
  }
  SetRS(r, D3DRS_ALPHABLENDENABLE, 1);
  SetRS(r, D3DRS_SRCBLEND, source);
  SetRS(r, D3DRS_DESTBLEND, destination);
  if (recorded >= 0) *r.OptionRef("N") = recorded;
}

void SetTextureCreation(CRenderer& r, uint32_t value) {
  switch (value) {
    case RV_CLAMP_ON: *r.OptionRef(OptionName::kClampNewTextures) = 1; break;
    case RV_CLAMP_OFF: *r.OptionRef(OptionName::kClampNewTextures) = 0; break;
    case 11: *r.OptionRef("Z") = 1; break;
    case RV_OPTION_Z_OFF: *r.OptionRef("Z") = 0; break;
    case RV_MIPMAP_ON: *r.OptionRef(OptionName::kMipmapNewTextures) = 1; break;
    case RV_MIPMAP_OFF: *r.OptionRef(OptionName::kMipmapNewTextures) = 0; break;
    case 66: *r.OptionRef("W") = 0; break;
    case RV_OPTION_W_ON: *r.OptionRef("W") = 1; break;
    default: break;
  }
}

void SetTargets(CRenderer& r, uint32_t value) {
  if (value == 0) {
    r.renderTargetsEnabled = 0;
  } else if (value == 1) {
    r.renderTargetsEnabled = 1;
    r.renderTargetCount = 1;
  } else if (value == 36) {
    *r.OptionRef(OptionName::kScreenAspectForTargets) = 1;
  } else if (value == 37) {
    *r.OptionRef(OptionName::kScreenAspectForTargets) = 0;
  } else if (value >= 38 && value <= 47) {
    r.renderTargetCount = static_cast<int32_t>(value) - 37;
    r.renderTargetsEnabled = 1;
  }
}

void ReturnToBackBuffer(CRenderer& r) {
  if (!r.device) return;
  if (r.currentTarget == kTargetScreen) {
    r.device->SetViewport(&r.viewport);
    return;
  }
  r.currentTarget = kTargetScreen;
  r.device->SetRenderTarget(r.savedRenderTarget, r.savedDepthSurface);
  r.device->SetViewport(&r.mainViewport);
  r.device->GetViewport(&r.viewport);
  ReleaseAndClear(r.savedRenderTarget);
  ReleaseAndClear(r.savedDepthSurface);
}

void SwitchToTargetSet(CRenderer& r, uint32_t value) {
  const int set = value == 14 ? 1 : static_cast<int>(value) - 37;
  // Only a set that the device set-up made can become the target.
  if (!r.device || !r.renderTargetSurface[set - 1]) return;
  if (r.currentTarget == kTargetScreen) {
    r.device->GetRenderTarget(&r.savedRenderTarget);
    r.device->GetDepthStencilSurface(&r.savedDepthSurface);
    r.device->GetViewport(&r.mainViewport);
  }
  r.currentTarget = static_cast<int32_t>(value);
  r.device->SetRenderTarget(r.renderTargetSurface[set - 1], r.renderTargetDepth[set - 1]);
  r.device->SetViewport(&r.renderTargetViewport[set - 1]);
}

void ApplyPassPreset(CRenderer& r, uint32_t value) {
  const bool stencil = r.stencilPresent != 0;
  switch (value) {
    case 19:
    case 34:
      if (!stencil) return;
      SetRS(r, D3DRS_ALPHABLENDENABLE, 1);
      SetRS(r, D3DRS_SRCBLEND, D3DBLEND_ZERO);
      SetRS(r, D3DRS_DESTBLEND, D3DBLEND_ONE);
      SetRS(r, D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
      SetRS(r, D3DRS_STENCILZFAIL, value == 19 ? D3DSTENCILOP_KEEP : D3DSTENCILOP_REPLACE);
      SetRS(r, D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
      SetRS(r, D3DRS_ZENABLE, 1);
      SetRS(r, D3DRS_ZWRITEENABLE, 0);
      SetRS(r, D3DRS_STENCILENABLE, 1);
      SetRS(r, D3DRS_SHADEMODE, D3DSHADE_FLAT);
      *r.OptionRef("U") = value == 19 ? 0 : 1;
      break;
    case 20:
      SetRS(r, D3DRS_SRCBLEND, D3DBLEND_ONE);
      SetRS(r, D3DRS_DESTBLEND, D3DBLEND_ZERO);
      SetRS(r, D3DRS_ZENABLE, 1);
      SetRS(r, D3DRS_ZWRITEENABLE, 1);
      SetRS(r, D3DRS_STENCILENABLE, 0);
      SetRS(r, D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
      break;
    case 21:
    case 57:
      if (!stencil) return;
      SetRS(r, D3DRS_ZENABLE, 1);
      SetRS(r, D3DRS_ZWRITEENABLE, value == 57 ? 1 : 0);
      SetRS(r, D3DRS_STENCILENABLE, 1);
      SetRS(r, D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
      SetRS(r, D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
      SetRS(r, D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
      break;
    case 35:
      SetRS(r, D3DRS_ALPHABLENDENABLE, 1);
      SetRS(r, D3DRS_SRCBLEND, D3DBLEND_ZERO);
      SetRS(r, D3DRS_DESTBLEND, D3DBLEND_ONE);
      SetRS(r, D3DRS_ZWRITEENABLE, 1);
      break;
    default:
      break;
  }
}

void SetPass(CRenderer& r, uint32_t value) {
  if (value == kTargetScreen) ReturnToBackBuffer(r);
  else if (value == 14 || (value >= 38 && value <= 47)) SwitchToTargetSet(r, value);
  *r.OptionRef("J") = static_cast<int32_t>(value);
  ApplyPassPreset(r, value);
}

void SetLighting(CRenderer& r, uint32_t value) {
  if (value == 1) {
    static const float kOne[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    SetRS(r, D3DRS_LIGHTING, 1);
    SetMaterialColours(r, kOne, kOne, kOne, 20.0f);
    SetRS(r, D3DRS_SPECULARENABLE, r.specularFlag ? 1 : 0);
  } else {
    SetRS(r, D3DRS_LIGHTING, 0);
    SetRS(r, D3DRS_SPECULARENABLE, 0);
  }
}

// STENCILREF is always first; the further states follow in the order of each preset.
void SetStencil(CRenderer& r, uint32_t value) {
  auto fullMasks = [&r] {
    SetRS(r, D3DRS_STENCILMASK, kAllBits);
    SetRS(r, D3DRS_STENCILWRITEMASK, kAllBits);
  };
  auto passAndFail = [&r](uint32_t pass) {
    SetRS(r, D3DRS_STENCILPASS, pass);
    SetRS(r, D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  };
  auto compare = [&r, &passAndFail](uint32_t reference, D3DCMPFUNC function, uint32_t pass) {
    SetRS(r, D3DRS_STENCILREF, reference);
    SetRS(r, D3DRS_STENCILFUNC, function);
    passAndFail(pass);
  };
  auto replaceWithMasks = [&](uint32_t reference) {
    SetRS(r, D3DRS_STENCILREF, reference);
    fullMasks();
    passAndFail(D3DSTENCILOP_REPLACE);
  };
  auto count = [&](uint32_t pass) {
    SetRS(r, D3DRS_STENCILREF, 1);
    fullMasks();
    passAndFail(pass);
  };

  if (value >= 1000 && value <= 2000) return replaceWithMasks(value - 1000);
  if (value > 2000) return compare(value - 2000, D3DCMP_EQUAL, D3DSTENCILOP_REPLACE);
  switch (value) {
    case 22:
    case 23: {
      const uint32_t op = value == 22 ? D3DSTENCILOP_INCR : D3DSTENCILOP_DECR;
      count(op);
      if (r.GetOption("U") == 1) SetRS(r, D3DRS_STENCILZFAIL, op);
      break;
    }
    case 24: replaceWithMasks(1); break;
    case 25: compare(0, D3DCMP_EQUAL, D3DSTENCILOP_KEEP); break;
    case 26: compare(1, D3DCMP_EQUAL, D3DSTENCILOP_KEEP); break;
    case 28: compare(1, D3DCMP_NOTEQUAL, D3DSTENCILOP_KEEP); break;
    case 29: compare(0, D3DCMP_NOTEQUAL, D3DSTENCILOP_KEEP); break;
    case 30: compare(1, D3DCMP_LESSEQUAL, D3DSTENCILOP_KEEP); break;
    case 31: compare(1, D3DCMP_GREATEREQUAL, D3DSTENCILOP_KEEP); break;
    case 32: count(D3DSTENCILOP_INCRSAT); break;
    case 33: count(D3DSTENCILOP_DECRSAT); break;
    case 65: replaceWithMasks(0); break;
    case 74:
      SetRS(r, D3DRS_STENCILREF, 0);
      SetRS(r, D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
      fullMasks();
      SetRS(r, D3DRS_STENCILPASS, D3DSTENCILOP_ZERO);
      SetRS(r, D3DRS_STENCILFAIL, D3DSTENCILOP_INCR);
      SetRS(r, D3DRS_STENCILZFAIL, D3DSTENCILOP_INCR);
      break;
    case 75: compare(0, D3DCMP_NOTEQUAL, D3DSTENCILOP_REPLACE); break;
    case 76: compare(0, D3DCMP_EQUAL, D3DSTENCILOP_REPLACE); break;
    case 258: compare(1, D3DCMP_ALWAYS, D3DSTENCILOP_KEEP); break;
    default: break;
  }
}

void SetTexture1(CRenderer& r, uint32_t value) {
  switch (value) {
    case 0:
      UnbindBothStages(r);
      SetTSS(r, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
      SetTSS(r, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
      break;
    case 1:
      SetTSS(r, 1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      SetTSS(r, 1, D3DTSS_COLORARG2, D3DTA_CURRENT);
      break;
    case RV_MODULATE:
    case 81: {
      const uint32_t op = value == RV_MODULATE ? D3DTOP_MODULATE : D3DTOP_ADD;
      r.stage1ColorOp = op;
      SetTSS(r, 1, D3DTSS_COLOROP, op);
      break;
    }
    default:
      break;
  }
}

void SetSpecular(CRenderer& r, uint32_t value) {
  if (value == 1) {
    r.specularFlag = 1;
    SetRS(r, D3DRS_SPECULARENABLE, 1);
    return;
  }
  r.specularFlag = 0;
  SetRS(r, D3DRS_SPECULARENABLE, 0);
  if (value == 54) {
    // A specular-only pass.
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    static const float kOne[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    SetRS(r, D3DRS_LIGHTING, 1);
    SetMaterialColours(r, kZero, kZero, kOne, 60.0f);
    r.specularFlag = 1;
    SetRS(r, D3DRS_SPECULARENABLE, 1);
  }
}

void SetAlphaTest(CRenderer& r, uint32_t value) {
  if (value <= 255) SetRS(r, D3DRS_ALPHAREF, value);
  else if (value <= RV_LESS + 7) SetRS(r, D3DRS_ALPHAFUNC, kCompareFunctions[value - RV_LESS]);
  else if (value == RV_ENABLE) SetRS(r, D3DRS_ALPHATESTENABLE, 1);
  else if (value == RV_DISABLE) SetRS(r, D3DRS_ALPHATESTENABLE, 0);
}

void SetTechnique(CRenderer& r, uint32_t value) {
  const uint32_t selector = value & 0x3FFu;
  const uint32_t flags = value & ~0x3FFu;
  switch (selector) {
    case 59: *r.OptionRef("b") = 1; break;
    case 62: *r.OptionRef("b") = 0; break;
    case 60: *r.OptionRef("a") = 1; break;
    case 70: *r.OptionRef("a") = 2; break;
    case 61: *r.OptionRef("a") = 0; break;
    default:
      if (flags == 0x3C00u || flags == 0x1C00u) {
        *r.OptionRef("c") = 0;
        *r.OptionRef("a") = 0;
      } else if (flags == 0xC00u) {
        *r.OptionRef("c") = 2;
        *r.OptionRef("a") = 0;
      } else if (flags == 0x400u) {
        *r.OptionRef("c") = 3;
      }
      if (flags & 0x4000u) *r.OptionRef("c") = 3;
      break;
  }
  r.SelectTechniques();
}

void SetBatch2D(CRenderer& r, uint32_t value) {
  if (value == 1) {
    if (!r.batch2D) r.batch2D = new (std::nothrow) CQuadVertex[kBatch2DVertices];
    r.batch2DCount = 0;
  } else if (value == 0) {
    delete[] r.batch2D;
    r.batch2D = nullptr;
    r.batch2DCount = 0;
  }
}

void SetFilter(CRenderer& r, uint32_t value) {
  if (value < 84 || value > 87) return;
  const uint32_t stage = (value == 85 || value == 87) ? 1 : 0;
  const uint32_t filter = value <= 85 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  SetTSS(r, stage, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  SetTSS(r, stage, D3DTSS_MAGFILTER, filter);
  SetTSS(r, stage, D3DTSS_MINFILTER, filter);
}

struct OptionCode {
  uint32_t code;
  int32_t value;
};

// Options that take one value for each of a few codes; any other code changes nothing.
void SetCodedOption(CRenderer& r, const char* name, uint32_t value, std::initializer_list<OptionCode> codes) {
  for (const OptionCode& code : codes) {
    if (value != code.code) continue;
    *r.OptionRef(name) = code.value;
    return;
  }
}

// Options that take one of two values from a pair of codes.
void SetPairOption(CRenderer& r, const char* name, uint32_t value, uint32_t onCode, uint32_t offCode) {
  SetCodedOption(r, name, value, {{onCode, 1}, {offCode, 0}});
}

}  // namespace

void CRenderer::SetState(int32_t state, uint32_t value) {
  if (state < 1 || state > RS_MIPFILTER) return;
  if (FlushesFirst(*this, state)) Flush2D();
  switch (state) {
    case RS_DEPTH: SetDepth(*this, value); break;
    case RS_CULL: SetCull(*this, value); break;
    case RS_TEXTURE0: SetTexture0(*this, value); break;
    case RS_BLEND: SetBlend(*this, value); break;
    case RS_TEXTURE_CREATION: SetTextureCreation(*this, value); break;
    case RS_TARGETS: SetTargets(*this, value); break;
    case RS_PASS: SetPass(*this, value); break;
    case RS_LIGHTING: SetLighting(*this, value); break;
    case RS_ZBIAS: SetRS(*this, D3DRS_ZBIAS, value); break;
    case RS_STENCIL:
      if (stencilPresent) SetStencil(*this, value);
      break;
    case RS_DITHER: SetRS(*this, D3DRS_DITHERENABLE, value == 1 ? 1 : 0); break;
    case RS_TEXTURE1: SetTexture1(*this, value); break;
    case RS_SPECULAR: SetSpecular(*this, value); break;
    case RS_ENVIRONMENT_LIT:
      SetPairOption(*this, OptionName::kLitEnvironmentMaps, value, RV_ENVIRONMENT_LIT, RV_ENVIRONMENT_UNLIT);
      break;
    case RS_UNREAD_SWITCH:
      SetPairOption(*this, OptionName::kUnreadSwitch, value, RV_UNREAD_SWITCH_ON, RV_UNREAD_SWITCH_OFF);
      break;
    case RS_ALPHA_KINDS:
      SetCodedOption(*this, OptionName::kAlphaKindsDrawn, value,
                     {{RV_OPAQUE_THEN_ALPHA_RANGES, kOpaqueThenAlphaRanges},
                      {RV_OPAQUE_RANGES_ONLY, kOpaqueRangesOnly},
                      {RV_ALPHA_RANGES_ONLY, kAlphaRangesOnly}});
      break;
    case RS_SHARED_ENVIRONMENT_MAP:
      *OptionRef(OptionName::kSharedEnvironmentMap) = value == RV_SHARED_ENVIRONMENT_MAP ? 1 : 0;
      break;
    case RS_TEXTURE_OFFSET: textureIdOffset = static_cast<int32_t>(value); break;
    case RS_ALPHA_TEST: SetAlphaTest(*this, value); break;
    case RS_HARDWARE_VERTICES_ALLOWED:
      if (value <= 1) *OptionRef(OptionName::kHardwareVerticesAllowed) = static_cast<int32_t>(value);
      break;
    case RS_TECHNIQUE: SetTechnique(*this, value); break;
    case RS_SHADOW_VOLUMES:
      SetCodedOption(*this, OptionName::kShadowVolumeMethod, value,
                     {{RV_SHADOW_DEPTH_FAIL, kDepthFail},
                      {RV_SHADOW_DEPTH_PASS, kDepthPass},
                      {RV_SHADOW_DEPTH_PASS_CLAMPED, kDepthPassClampedToNearPlane}});
      SetPairOption(*this, OptionName::kSkipVolumesLitFromBehind, value, RV_SKIP_VOLUMES_LIT_FROM_BEHIND,
                    RV_KEEP_VOLUMES_LIT_FROM_BEHIND);
      break;
    case RS_TEXTURE_OFFSET2: textureIdOffset2 = static_cast<int32_t>(value); break;
    case RS_TEXTURE_OFFSET3: textureIdOffset3 = static_cast<int32_t>(value); break;
    case RS_BATCH2D: SetBatch2D(*this, value); break;
    case RS_VSYNC:
      SetCodedOption(*this, OptionName::kPresentInterval, value,
                     {{RV_PRESENT_EVERY_BLANK, kPresentEveryBlank},
                      {RV_PRESENT_IMMEDIATELY, kPresentImmediately},
                      {RV_PRESENT_EVERY_SECOND_BLANK, kPresentEverySecondBlank},
                      {RV_PRESENT_EVERY_THIRD_BLANK, kPresentEveryThirdBlank}});
      break;
    case RS_OPTION_V: SetPairOption(*this, "V", value, 71, 72); break;
    case RS_STENCIL_REPLACE_AT_END:
      if (value <= 1) *OptionRef(OptionName::kStencilReplaceAtEnd) = static_cast<int32_t>(value);
      break;
    case RS_CLIPPING:
      if (value <= 1) SetRS(*this, D3DRS_CLIPPING, value);
      break;
    case RS_EDGE_ANTIALIAS:
      if (value <= 1) SetRS(*this, D3DRS_EDGEANTIALIAS, value);
      break;
    case RS_OPTION_I: SetPairOption(*this, "I", value, 77, 78); break;
    case RS_FILTER: SetFilter(*this, value); break;
    case RS_OPTION_B:
      *OptionRef("B") = (value >= 1 && value <= 15) ? static_cast<int32_t>(value) : 1;
      break;
    case RS_MIPFILTER: SetPairOption(*this, OptionName::kLinearMipFilter, value, RV_ENABLE, RV_DISABLE); break;
    default:
      break;
  }
}
