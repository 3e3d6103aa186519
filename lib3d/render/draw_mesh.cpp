// CRenderer::DrawMesh and CRenderer::DrawFace. DrawMesh draws the renderer's current mesh
// buffer through one of its paths, chosen from the buffer's format, flags and draw ranges: the
// plain fixed-function draw, the two-texture blend, the environment map, the buffer's own
// effect, range by range for uploaded buffers, shadow volumes (draw_mesh_shadow.cpp) and
// lightmapped surfaces (draw_mesh_lightmap.cpp). The built-in effects the paths use are made on
// first use and kept in the renderer's slots.
//
// A failed effect creation or technique choice ends the draw at once; a slot that failed stays
// empty and is tried again by the next draw that needs it.
#include <cstring>

#include "lib3d/render/draw_mesh.h"

#include "lib3d/model/object3d.h"
#include "lib3d/render/builtin_effects.h"
#include "lib3d/render/device_calls.h"
#include "platform/gfx/d3dx8_math.h"

using namespace d3d8;

namespace mesh_draw {

namespace {

constexpr int kEnvironmentSlot = 0;
constexpr int kEnvironmentLitSlot = 1;
constexpr int kBlendSlot = 2;  // slots 2..5: (MODULATE, MODULATE), (MODULATE, ADD), (ADD, MODULATE), (ADD, ADD)

}  // namespace

DeviceTransforms::DeviceTransforms(IDirect3DDevice8& dev) {
  dev.GetTransform(D3DTS_VIEW, &view);
  dev.GetTransform(D3DTS_WORLD, &world);
  dev.GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMatrixMultiply(&viewProjection, &view, &projection);
}

CVector3 DeviceTransforms::Camera() const {
  D3DXMATRIX inverse;
  if (!D3DXMatrixInverse(&inverse, nullptr, &view)) D3DXMatrixIdentity(&inverse);
  return CVector3{inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
}

void MeshDraw::EffectPasses(ID3DXEffect* effect, const DrawSpan& span) {
  UINT passes = 0;
  effect->Begin(&passes, 0);
  for (UINT i = 0; i < passes; ++i) {
    if (replaceAtEnd_)
      dev_.SetRenderState(D3DRS_STENCILPASS, i + 1 == passes ? D3DSTENCILOP_REPLACE : D3DSTENCILOP_KEEP);
    effect->Pass(i);
    DrawSpanCall(span);
  }
  effect->End();
}

// Makes the built-in effect of a slot when it has none; with chooseTechnique its first valid
// technique is selected at creation. False when the creation or the choice fails.
bool MeshDraw::CreateSlot(int slot, bool chooseTechnique) {
  if (r_.effects[slot]) return true;
  const char* text = BuiltinEffectText(slot);
  ID3DXEffect* effect = nullptr;
  if (!text || FAILED(D3DXCreateEffect(&dev_, text, static_cast<UINT>(std::strlen(text)), &effect, nullptr)) ||
      !effect)
    return false;
  r_.effects[slot] = effect;
  r_.effectsCreated = 1;
  if (!chooseTechnique) return true;
  D3DXTECHNIQUE_DESC technique;
  if (FAILED(effect->FindNextValidTechnique(nullptr, &technique))) return false;
  effect->SetTechnique(technique.Name);
  return true;
}

void MeshDraw::SetMaterialOf(TextureId texture) {
  const CMaterial* material = texture >= 0 ? r_.GetMaterial(texture) : nullptr;
  static const float white[4] = {1, 1, 1, 1};
  if (material)
    render_detail::SetMaterialColours(r_, material->diffuse, material->ambient, material->specular,
                                      static_cast<float>(material->power));
  else
    render_detail::SetMaterialColours(r_, white, white, white, 20.0f);
}

void MeshDraw::SetUpVertices() {
  const auto stage1Wrap = [this] {
    dev_.SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    dev_.SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    dev_.SetTextureStageState(1, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  };
  const auto stream = [this](DWORD fvf, UINT stride) {
    dev_.SetStreamSource(0, b_.vertexBuffer, stride);
    dev_.SetVertexShader(fvf);
  };
  switch (b_.format) {
    case 0: case 1: case 3: stream(kFvfXyzDiffuseTex1, 24); break;
    case 2: dev_.SetTexture(0, nullptr); stream(D3DFVF_XYZ | D3DFVF_DIFFUSE, 16); break;
    case 4: case 6: stream(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2, 32); break;
    case 5:
      if (b_.flags & MeshFlags::kEdgeBuffer) {
        dev_.SetVertexShader(kFvfXyzNormalTex1);
        dev_.SetStreamSource(0, b_.vertexBuffer, 32);
        break;
      }
      dev_.SetStreamSource(0, b_.vertexBuffer, 32);
      if ((b_.flags & MeshFlags::kMorphFrames) && b_.morphBuffers) {
        if (!r_.tweenDeclaration) {
          const DWORD declaration[] = {D3DVSD_STREAM(0),
                                       D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                                       D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
                                       D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2),
                                       D3DVSD_STREAM(1),
                                       D3DVSD_REG(D3DVSDE_POSITION2, D3DVSDT_FLOAT3),
                                       D3DVSD_REG(D3DVSDE_NORMAL2, D3DVSDT_FLOAT3),
                                       D3DVSD_END()};
          DWORD handle = 0;
          if (SUCCEEDED(dev_.CreateVertexShader(declaration, nullptr, &handle, 0))) r_.tweenDeclaration = handle;
        }
        dev_.SetVertexShader(r_.tweenDeclaration);
        dev_.SetStreamSource(0, b_.vertexBuffer, 32);
        dev_.SetStreamSource(1, b_.morphBuffers[0], 32);
        dev_.SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
        DWORD tween;
        std::memcpy(&tween, &b_.tweenFactor, 4);
        dev_.SetRenderState(D3DRS_TWEENFACTOR, tween);
      } else {
        dev_.SetVertexShader(kFvfXyzNormalTex1);
      }
      SetMaterialOf(r_.currentTexture0);
      break;
    case 7: stage1Wrap(); stream(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX3, 40); break;
    case 9: stage1Wrap(); stream(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX4, 60); break;
    case 32: case 33: case 35: stream(0x114E, 44); break;
    case 34: dev_.SetTexture(0, nullptr); stream(0x104E, 36); break;
    case 36: case 38: stream(0x124E, 52); break;
    case 37: stream(0x111E, 52); SetMaterialOf(r_.currentTexture0); break;
    case 39: stage1Wrap(); stream(0x134E, 60); break;
    case 41: stage1Wrap(); stream(0x145E, 80); break;
    default: break;  // 8, 10..31, 40: the streams and shader set before stay
  }
}

// The two-texture blend of the current stage textures, by the pair of stage operations.
bool MeshDraw::Blend(const DrawSpan& span, DWORD coord0, DWORD coord1) {
  for (int slot = kBlendSlot; slot < kBlendSlot + 4; ++slot)
    if (!CreateSlot(slot, true)) return false;
  const bool add0 = r_.stage0ColorOp == D3DTOP_ADD, add1 = r_.stage1ColorOp == D3DTOP_ADD;
  ID3DXEffect* effect = r_.effects[kBlendSlot + (add0 ? 2 : 0) + (add1 ? 1 : 0)];
  IDirect3DBaseTexture8 *tex0 = nullptr, *tex1 = nullptr;
  dev_.GetTexture(0, &tex0);
  dev_.GetTexture(1, &tex1);
  effect->SetTexture("tex1", tex0);
  effect->SetTexture("tex2", tex1);
  effect->SetDword("coord0", coord0);
  effect->SetDword("coord1", coord1);
  dev_.SetIndices(b_.indexBuffer, 0);
  EffectPasses(effect, span);
  if (tex0) tex0->Release();
  if (tex1) tex1->Release();
  return true;
}

bool MeshDraw::Environment(const DrawSpan& span) {
  // Each slot is made only while it is empty, so a failure of the second never makes the first again.
  if (!CreateSlot(kEnvironmentSlot, false) || !CreateSlot(kEnvironmentLitSlot, false)) return false;
  const bool lit = r_.GetOption(OptionName::kLitEnvironmentMaps) == 1;
  ID3DXEffect* effect = r_.effects[lit ? kEnvironmentLitSlot : kEnvironmentSlot];
  D3DXTECHNIQUE_DESC technique;
  if (FAILED(effect->FindNextValidTechnique(nullptr, &technique))) return false;
  effect->SetTechnique(technique.Name);

  const DeviceTransforms t(dev_);
  IDirect3DBaseTexture8 *tex0 = nullptr, *tex1 = nullptr;
  dev_.GetTexture(0, &tex0);
  dev_.GetTexture(1, &tex1);
  const CVector3 camera = t.Camera();
  CVector3 d{-b_.objectPosition.x, -b_.objectPosition.y, -b_.objectPosition.z};
  d.Normalize();
  // The direction from a light towards the world origin, w = 1; (0, 0, 0, 1) without a light.
  const auto lightVector = [this](int slot) {
    if (slot < 0) return D3DXVECTOR4{0, 0, 0, 1};
    CVector3 l = r_.lights[slot].position;
    l = CVector3{-l.x, -l.y, -l.z};
    l.Normalize();
    return D3DXVECTOR4{l.x, l.y, l.z, 1};
  };
  D3DXVECTOR4 vecLight{d.x, d.y, d.z, 1}, vecLight2{0, 0, 0, 1};
  if (lit) {
    const int l1 = r_.FindNearestLight(0, 0, 0);
    vecLight = lightVector(l1);
    vecLight2 = lightVector(r_.FindNearestLightExcept(l1, 0, 0, 0));
  }
  b_.environmentAxis = CVector3{-d.x, -d.y, -d.z};
  CMatrix light;
  light.SetIdentity();
  light.LookAt(CVector3{0, 0, 0}, b_.environmentAxis, 0);

  effect->SetMatrix("matWorld", &t.world);
  effect->SetMatrix("matViewProj", &t.viewProjection);
  effect->SetMatrix("matLight", reinterpret_cast<const D3DXMATRIX*>(light.m));
  effect->SetVector("vecLight", &vecLight);
  const D3DXVECTOR4 posCamera{camera.x, camera.y, camera.z, 0};
  effect->SetVector("posCamera", &posCamera);
  effect->SetTexture("texMap", tex1);
  effect->SetTexture("texEnvMap", tex0);
  if (lit) {
    const D3DXVECTOR4 ambient{r_.ambient[0], r_.ambient[1], r_.ambient[2], 0};
    effect->SetVector("ambient", &ambient);
    effect->SetVector("vecLight2", &vecLight2);
  }
  dev_.SetStreamSource(0, b_.vertexBuffer, 32);
  dev_.SetVertexShader(kFvfXyzNormalTex1);
  dev_.SetIndices(b_.indexBuffer, 0);
  EffectPasses(effect, span);
  if (tex0) tex0->Release();
  if (tex1) tex1->Release();
  return true;
}

bool MeshDraw::OwnEffect() {
  // Only a buffer whose effect exists draws through it; the flag alone is not enough.
  if (!b_.effect) return false;
  dev_.SetIndices(b_.indexBuffer, 0);
  EffectPasses(b_.effect, WholeBuffer(b_));
  for (IDirect3DBaseTexture8*& texture : b_.effectTextures) {
    if (texture) texture->Release();
    texture = nullptr;
  }
  b_.effectTextureCount = 0;
  return true;
}

void MeshDraw::AlphaKinds(int* first, int* end) {
  const int32_t kinds = r_.GetOption(OptionName::kAlphaKindsDrawn);
  *first = kinds == kAlphaRangesOnly ? 1 : 0;
  *end = kinds == kOpaqueRangesOnly ? 1 : kinds == kOpaqueThenAlphaRanges || kinds == kAlphaRangesOnly ? 2 : 0;
}

bool MeshDraw::Ranges() {
  dev_.SetIndices(b_.indexBuffer, 0);
  int first, end;
  AlphaKinds(&first, &end);
  for (int kind = first; kind < end; ++kind) {
    for (const DrawRange& range : b_.drawRanges) {
      if (range.alpha != kind) continue;
      dev_.SetRenderState(D3DRS_ALPHABLENDENABLE, kind != 0);
      if (kind != 0) {
        dev_.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        dev_.SetRenderState(D3DRS_DESTBLEND, kind == 1 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
      }
      const DrawSpan span = RangeSpan(range);
      if (b_.format == 4) {
        if (r_.IsTextureValid(range.texture)) r_.BindTexture(range.texture);
        if (r_.IsTextureValid(range.secondTexture)) r_.BindTextureStage1(range.secondTexture);
        if (!Blend(span, 0, 1)) return false;
      } else if (b_.format == 6) {
        IDirect3DTexture8* lightmap = range.lightmap1 >= 0 ? r_.GetDeviceTexture(range.lightmap1) : nullptr;
        dev_.SetTexture(0, lightmap);
        r_.BindTextureStage1(range.texture);
        if (!Blend(span, 1, 0)) return false;
      } else if (b_.format == 5 && (b_.flags & MeshFlags::kEnvironment)) {
        r_.BindTextureStage1(range.texture);
        const bool ownMap = r_.GetOption(OptionName::kSharedEnvironmentMap) == 0;
        if (ownMap && r_.IsTextureValid(range.secondTexture)) r_.BindTexture(range.secondTexture);
        SetMaterialOf(range.texture);
        if (!Environment(span)) return false;
      } else {
        if (r_.IsTextureValid(range.texture)) r_.BindTexture(range.texture);
        if (b_.format == 5 || b_.format == 37) SetMaterialOf(range.texture);
        FixedFunctionPass(span);
      }
    }
  }
  return true;
}

void MeshDraw::EndStates() {
  dev_.SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  dev_.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  dev_.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  dev_.SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev_.SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  dev_.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  dev_.SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  dev_.SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

void MeshDraw::Run() {
  SetUpVertices();
  dev_.SetTextureStageState(0, D3DTSS_COLOROP, r_.stage0ColorOp);
  dev_.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  dev_.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  dev_.SetTextureStageState(0, D3DTSS_ALPHAOP, r_.stage0ColorOp);
  dev_.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  dev_.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

  bool drawn;
  if (b_.prepared) {
    if (b_.format == 7 || b_.format == 9)
      drawn = Lightmapped();
    else
      drawn = (b_.flags & MeshFlags::kOwnEffect) ? OwnEffect() : Ranges();
  } else if (b_.flags & MeshFlags::kOwnEffect) {
    drawn = OwnEffect();
  } else if (b_.flags & MeshFlags::kEdgeBuffer) {
    drawn = ShadowVolumes();
  } else if (b_.format == 4 || b_.format == 6) {
    drawn = Blend(WholeBuffer(b_), 0, 1);
  } else if (!(b_.flags & MeshFlags::kEnvironment)) {
    dev_.SetIndices(b_.indexBuffer, 0);
    DrawSpanCall(WholeBuffer(b_));
    drawn = true;
  } else {
    drawn = Environment(WholeBuffer(b_));
  }
  if (drawn) EndStates();
}

}  // namespace mesh_draw

void CRenderer::DrawMesh(CVertexBuffer* buffer) {
  if (!buffer) return;
  verticesDrawn += buffer->drawVertexCount;
  trianglesDrawn += buffer->drawIndexCount / 3;
  Flush2D();
  if (!device) return;
  device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  if (!renderTargetsEnabled && currentTarget != kTargetScreen) return;
  // A buffer whose device buffers were never made (or are lost) has nothing to draw.
  if (!buffer->vertexBuffer || !buffer->indexBuffer) return;
  mesh_draw::MeshDraw(*this, *buffer).Run();
}

void CRenderer::DrawFace(const CFace3D* face) {
  if (!face || !device || !faceVertexBuffer) return;
  for (const CVertex3D* corner : face->corners)
    if (!corner) return;
  struct FaceVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
  };
  const uint32_t colour = PackVertexColour(face->colour[0], face->colour[1], face->colour[2], face->colour[3]);
  BYTE* p = nullptr;
  if (FAILED(faceVertexBuffer->Lock(0, 3 * sizeof(FaceVertex), &p, 0)) || !p) return;
  for (int k = 0; k < 3; ++k) {
    const CVertex3D& v = *face->corners[k];
    const FaceVertex vertex{v.position.x, v.position.y, v.position.z, colour, v.uv0.u, v.uv0.v};
    std::memcpy(p + k * sizeof(FaceVertex), &vertex, sizeof vertex);
  }
  faceVertexBuffer->Unlock();
  device->SetVertexShader(mesh_draw::kFvfXyzDiffuseTex1);
  device->SetStreamSource(0, faceVertexBuffer, sizeof(FaceVertex));
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
}
