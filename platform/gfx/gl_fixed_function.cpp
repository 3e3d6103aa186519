// Render states, lights, materials and texture-stage combiners on OpenGL.
#include "platform/gfx/gl_fixed_function.h"

#include <algorithm>

#include "platform/gfx/gl_conventions.h"

namespace d3d8 {
namespace {

// Values outside the listed ones, D3DCMP_ALWAYS among them, fall to GL_ALWAYS, so an unset or
// unknown comparison lets the fragment through. Depth, alpha and stencil tests all share this
// mapping.
GLenum CompareFunc(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// D3DBLEND_BOTHSRCALPHA and D3DBLEND_BOTHINVSRCALPHA have no case here because each sets both
// factors at once; they come out as GL_ONE and ApplyRenderStates then replaces the pair.
GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

// The names cross over between the two APIs: Direct3D's INCRSAT and DECRSAT clamp, which is plain
// GL_INCR and GL_DECR, while its INCR and DECR wrap and need the _WRAP forms. With 8 stencil bits,
// INCR takes 255 to 0 and INCRSAT leaves it at 255.
GLenum StencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

void Toggle(GLenum cap, bool on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}

// GL reads four floats from this address, so r, g, b and a must stay adjacent and in that order in
// D3DCOLORVALUE. The pointer refers into c and is good only while c lives.
const float* Floats(const D3DCOLORVALUE& c) { return &c.r; }

}  // namespace

// D3DCOLOR packs alpha in the top byte, then red, green and blue; out is in GL's order of red,
// green, blue, alpha. For example 0x80FF4000 becomes about (1.0, 0.251, 0.0, 0.502).
void ColourToFloats(D3DCOLOR c, float out[4]) {
  out[0] = float((c >> 16) & 0xFF) / 255.0f;
  out[1] = float((c >> 8) & 0xFF) / 255.0f;
  out[2] = float(c & 0xFF) / 255.0f;
  out[3] = float(c >> 24) / 255.0f;
}

// Sends each state on every call without comparing it with what GL already holds, so skipping
// redundant work is left to the caller. Both branches of each choice are written out, because GL
// keeps whatever the previous call set.
void ApplyRenderStates(const DeviceState& s) {
  const DWORD* rs = s.renderStates;
  Toggle(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
  glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
  if (rs[D3DRS_ZBIAS]) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The slope factor stays 0, so the shift is the same at any polygon angle. The sign is
    // negative because a larger ZBIAS brings a surface nearer and nearer means a smaller depth: a
    // bias of 3 gives -3 units. Values above 16 count as 16.
    glPolygonOffset(0.0f, -float(std::min<DWORD>(rs[D3DRS_ZBIAS], 16)));
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  ApplyCullMode(rs[D3DRS_CULLMODE]);
  glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
  glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                   : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                             : GL_FILL);

  Toggle(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
  GLenum src = BlendFactor(rs[D3DRS_SRCBLEND]), dst = BlendFactor(rs[D3DRS_DESTBLEND]);
  // The BOTH modes are given in SRCBLEND alone and override whatever DESTBLEND says, so they must
  // be handled after both factors have been looked up.
  if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) src = GL_SRC_ALPHA, dst = GL_ONE_MINUS_SRC_ALPHA;
  if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) src = GL_ONE_MINUS_SRC_ALPHA, dst = GL_SRC_ALPHA;
  glBlendFunc(src, dst);
  switch (rs[D3DRS_BLENDOP]) {
    case D3DBLENDOP_SUBTRACT: glBlendEquation(GL_FUNC_SUBTRACT); break;
    case D3DBLENDOP_REVSUBTRACT: glBlendEquation(GL_FUNC_REVERSE_SUBTRACT); break;
    case D3DBLENDOP_MIN: glBlendEquation(GL_MIN); break;
    case D3DBLENDOP_MAX: glBlendEquation(GL_MAX); break;
    default: glBlendEquation(GL_FUNC_ADD); break;
  }

  Toggle(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != 0);
  // The reference is an integer from 0 to 255 while GL compares with a float from 0 to 1: 128
  // becomes about 0.502. Higher bits are dropped first, so 0x180 also means 128.
  glAlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]), float(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);

  Toggle(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != 0);
  glStencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), GLint(rs[D3DRS_STENCILREF] & 0xFF), rs[D3DRS_STENCILMASK]);
  glStencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]), StencilOp(rs[D3DRS_STENCILPASS]));
  // GL applies this write mask to stencil clears as well as to draws, and does the same with the
  // depth and colour masks set here; a clear issued afterwards is limited by them.
  glStencilMask(rs[D3DRS_STENCILWRITEMASK]);

  DWORD mask = rs[D3DRS_COLORWRITEENABLE];
  glColorMask((mask & D3DCOLORWRITEENABLE_RED) != 0, (mask & D3DCOLORWRITEENABLE_GREEN) != 0,
              (mask & D3DCOLORWRITEENABLE_BLUE) != 0, (mask & D3DCOLORWRITEENABLE_ALPHA) != 0);
  Toggle(GL_DITHER, rs[D3DRS_DITHERENABLE] != 0);
  Toggle(GL_NORMALIZE, rs[D3DRS_NORMALIZENORMALS] != 0);
}

// GL transforms a light's position and direction by the modelview matrix at the moment they are
// set, so these calls must be repeated when the view changes, not only when a light does.
void ApplyLights(const DeviceState& s) {
  float ambient[4];
  ColourToFloats(s.renderStates[D3DRS_AMBIENT], ambient);
  ambient[3] = 1.0f;
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, s.renderStates[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
  // The highlight is added after texturing, as Direct3D does it; with GL's single-colour default
  // the texture would darken it.
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  int n = 0;
  for (const auto& entry : s.lights) {
    // Enabled lights are packed into GL's slots without gaps: if only lights 0 and 5 are enabled,
    // they become GL_LIGHT0 and GL_LIGHT1. Once eight are placed the rest are skipped.
    if (!entry.second.enabled || n == 8) continue;
    const D3DLIGHT8& l = entry.second.light;
    GLenum g = GL_LIGHT0 + n++;
    glEnable(g);
    glLightfv(g, GL_AMBIENT, Floats(l.Ambient));
    glLightfv(g, GL_DIFFUSE, Floats(l.Diffuse));
    glLightfv(g, GL_SPECULAR, Floats(l.Specular));
    if (l.Type == D3DLIGHT_DIRECTIONAL) {
      // GL's directional position points towards the light; Direct3D's direction is the way it shines.
      const float towards[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
      glLightfv(g, GL_POSITION, towards);
      // A GL light keeps its old parameters when another Direct3D light takes its slot, so the
      // cone and attenuation of an earlier spot or point light are reset here. A cutoff of 180
      // degrees means no cone.
      glLightf(g, GL_SPOT_CUTOFF, 180.0f);
      glLightf(g, GL_CONSTANT_ATTENUATION, 1.0f);
      glLightf(g, GL_LINEAR_ATTENUATION, 0.0f);
      glLightf(g, GL_QUADRATIC_ATTENUATION, 0.0f);
      continue;
    }
    const float position[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
    glLightfv(g, GL_POSITION, position);
    float a0 = l.Attenuation0, a1 = l.Attenuation1, a2 = l.Attenuation2;
    if (a0 == 0.0f && a1 == 0.0f && a2 == 0.0f) a0 = 1.0f;  // no attenuation rather than a division by zero
    glLightf(g, GL_CONSTANT_ATTENUATION, a0);
    glLightf(g, GL_LINEAR_ATTENUATION, a1);
    glLightf(g, GL_QUADRATIC_ATTENUATION, a2);
    if (l.Type == D3DLIGHT_SPOT) {
      const float direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
      glLightfv(g, GL_SPOT_DIRECTION, direction);
      // Phi is the full cone angle in radians and GL wants half of it in degrees: Phi = 1.5708
      // gives 45. Apart from the special value 180, GL accepts cutoffs only from 0 to 90, hence
      // the upper limit.
      glLightf(g, GL_SPOT_CUTOFF, std::min(90.0f, l.Phi * 0.5f * 57.2957795f));
      // GL rejects exponents outside 0 to 128 and would keep the slot's previous value, so Falloff
      // is clamped into that range.
      glLightf(g, GL_SPOT_EXPONENT, std::min(128.0f, std::max(0.0f, l.Falloff)));
    } else {
      glLightf(g, GL_SPOT_CUTOFF, 180.0f);
    }
  }
  // Slots left over from a call with more lights would go on shining, so the remaining ones are
  // switched off; with no enabled light this covers all eight.
  for (; n < 8; ++n) glDisable(GL_LIGHT0 + n);
}

void ApplyMaterial(const DeviceState& s, bool vertexHasDiffuse) {
  const D3DMATERIAL8& m = s.material;
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, Floats(m.Ambient));
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, Floats(m.Diffuse));
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, Floats(m.Emissive));
  // Without SPECULARENABLE Direct3D computes no highlight at all.
  static const float kNone[4] = {0, 0, 0, 0};
  bool specular = s.renderStates[D3DRS_SPECULARENABLE] != 0;
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? Floats(m.Specular) : kNone);
  // GL accepts a shininess from 0 to 128 only; a Power outside that would raise an error and leave
  // the former value in force.
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(128.0f, std::max(0.0f, m.Power)));

  // A vertex colour replaces a material colour only if the vertex has one, COLORVERTEX is on and
  // that colour's source is COLOR1. Otherwise the material values sent above are meant to apply.
  bool fromVertex = vertexHasDiffuse && s.renderStates[D3DRS_COLORVERTEX];
  bool diffuse = fromVertex && s.renderStates[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
  bool ambient = fromVertex && s.renderStates[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
  bool emissive = fromVertex && s.renderStates[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1;
  // glColorMaterial holds one mode at a time, so the choice is ranked: diffuse and ambient
  // together, then either alone, then emissive when neither of them follows the vertex.
  GLenum mode = diffuse && ambient ? GL_AMBIENT_AND_DIFFUSE
                : diffuse          ? GL_DIFFUSE
                : ambient          ? GL_AMBIENT
                : emissive         ? GL_EMISSION
                                   : 0;
  if (mode) {
    // The mode is set before enabling because GL copies the current colour into the tracked
    // material parameters as soon as tracking is on; the other order could overwrite the
    // parameters of the previous mode.
    glColorMaterial(GL_FRONT_AND_BACK, mode);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    glDisable(GL_COLOR_MATERIAL);
  }
}

// One disabled stage ends the cascade even if later stages are set up: MODULATE, DISABLE, ADD
// counts as 1. Both limits are tested before the array is read, so n never indexes past the last
// stage.
DWORD ActiveStageCount(const DeviceState& s, DWORD maxUnits) {
  DWORD n = 0;
  while (n < maxUnits && n < kMaxTextureStages && s.stageStates[n][D3DTSS_COLOROP] != D3DTOP_DISABLE) ++n;
  return n;
}

namespace {

GLenum ArgSource(DWORD arg) {
  // The mask strips the COMPLEMENT and ALPHAREPLICATE flags, which ArgOperand turns into the
  // operand.
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: return GL_PRIMARY_COLOR;
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case D3DTA_TFACTOR: return GL_CONSTANT;
    case D3DTA_SPECULAR: return GL_PRIMARY_COLOR;  // not expressible; no stage of the engine asks for it
    default: return GL_PREVIOUS;                   // CURRENT; at stage 0 GL's previous is the diffuse colour
  }
}

// GL allows only alpha operands in the alpha half, so alpha forces them whatever the flags say. In
// the colour half ALPHAREPLICATE spreads alpha over red, green and blue: with COMPLEMENT as well,
// an alpha of 0.25 reads as 0.75 in each channel.
GLenum ArgOperand(DWORD arg, bool alpha) {
  bool complement = (arg & D3DTA_COMPLEMENT) != 0;
  if (alpha || (arg & D3DTA_ALPHAREPLICATE)) return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// One half (colour or alpha) of a stage as a GL_COMBINE setting. false: the stage's alpha is
// taken by a DOT3_RGBA colour operation and needs nothing.
void Combine(DWORD op, DWORD arg1, DWORD arg2, bool alpha) {
  const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
  const GLenum scale = alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE;
  const GLenum src[3] = {GLenum(alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB), GLenum(alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB),
                         GLenum(alpha ? GL_SRC2_ALPHA : GL_SRC2_RGB)};
  const GLenum operand[3] = {GLenum(alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB),
                             GLenum(alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB),
                             GLenum(alpha ? GL_OPERAND2_ALPHA : GL_OPERAND2_RGB)};
  auto set = [&](int i, GLenum source, GLenum operandValue) {
    glTexEnvi(GL_TEXTURE_ENV, src[i], GLint(source));
    glTexEnvi(GL_TEXTURE_ENV, operand[i], GLint(operandValue));
  };
  auto setArg = [&](int i, DWORD arg) { set(i, ArgSource(arg), ArgOperand(arg, alpha)); };
  GLint mode = GL_MODULATE;
  float factor = 1.0f;
  // Both arguments are set up front, and the cases below overwrite only what differs. The default
  // of MODULATE with factor 1 then needs no case of its own.
  setArg(0, arg1);
  setArg(1, arg2);
  switch (op) {
    case D3DTOP_DISABLE:  // alpha only (a disabled colour ends the cascade before this)
      mode = GL_REPLACE;
      set(0, GL_PREVIOUS, alpha ? GL_SRC_ALPHA : GL_SRC_COLOR);
      break;
    case D3DTOP_SELECTARG1: mode = GL_REPLACE; break;
    case D3DTOP_SELECTARG2:
      mode = GL_REPLACE;
      // GL_REPLACE reads source 0 only, so the second argument has to be moved there.
      setArg(0, arg2);
      break;
    case D3DTOP_MODULATE2X: factor = 2.0f; break;
    case D3DTOP_MODULATE4X: factor = 4.0f; break;
    case D3DTOP_ADD: mode = GL_ADD; break;
    // GL_ADD_SIGNED computes arg1 + arg2 - 0.5, so 0.75 and 0.5 give 0.75; the 2X form below
    // doubles that through the scale.
    case D3DTOP_ADDSIGNED: mode = GL_ADD_SIGNED; break;
    case D3DTOP_ADDSIGNED2X:
      mode = GL_ADD_SIGNED;
      factor = 2.0f;
      break;
    case D3DTOP_SUBTRACT: mode = GL_SUBTRACT; break;
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDCURRENTALPHA: {
      // GL_INTERPOLATE yields source0 * source2 + source1 * (1 - source2), which is Direct3D's
      // blend with arg1 weighted by the chosen alpha: at alpha 0.25 the result is a quarter arg1
      // and three quarters arg2.
      mode = GL_INTERPOLATE;
      GLenum by = op == D3DTOP_BLENDDIFFUSEALPHA   ? GL_PRIMARY_COLOR
                  : op == D3DTOP_BLENDTEXTUREALPHA ? GL_TEXTURE
                  : op == D3DTOP_BLENDFACTORALPHA  ? GL_CONSTANT
                                                   : GL_PREVIOUS;
      set(2, by, GL_SRC_ALPHA);
      break;
    }
    case D3DTOP_DOTPRODUCT3:
      mode = alpha ? GL_REPLACE : GL_DOT3_RGBA;  // DOT3_RGBA writes alpha too
      break;
    default: break;  // MODULATE, and operations the capabilities do not offer
  }
  glTexEnvi(GL_TEXTURE_ENV, combine, mode);
  // The scale is sent even when it is 1, since a unit that last ran MODULATE2X would otherwise
  // keep doubling its result. GL accepts just 1, 2 and 4 here.
  glTexEnvf(GL_TEXTURE_ENV, scale, factor);
}

}  // namespace

// These six values must stay the same ones that ApplyStageCombiner passes to Combine; a state read
// there but absent here could change without the unit's combiner being sent again.
void CombinerStates(const DeviceState& s, DWORD stage, DWORD out[kCombinerStates]) {
  const DWORD* ts = s.stageStates[stage];
  out[0] = ts[D3DTSS_COLOROP], out[1] = ts[D3DTSS_COLORARG1], out[2] = ts[D3DTSS_COLORARG2];
  out[3] = ts[D3DTSS_ALPHAOP], out[4] = ts[D3DTSS_ALPHAARG1], out[5] = ts[D3DTSS_ALPHAARG2];
}

void ApplyStageCombiner(const DeviceState& s, DWORD stage) {
  const DWORD* ts = s.stageStates[stage];
  // The combine settings below take effect only in GL_COMBINE mode. All of these calls act on the
  // active texture unit, so the caller selects it first.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  float factor[4];
  ColourToFloats(s.renderStates[D3DRS_TEXTUREFACTOR], factor);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
  Combine(ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], false);
  Combine(ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], true);
}

}  // namespace d3d8
