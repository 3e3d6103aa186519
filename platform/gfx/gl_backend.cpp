// The OpenGL 2.1 compatibility backend: an FBO back buffer and render targets (gl_render_targets.h),
// fixed-function draws from GL buffer objects kept from the CPU copies, ARB vertex and fragment
// programs for shaders, presentation into the SDL window.
#include "platform/gfx/gl_backend.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/gfx/gl_api.h"
#include "platform/gfx/gl_conventions.h"
#include "platform/gfx/gl_fixed_function.h"
#include "platform/gfx/gl_render_targets.h"
#include "platform/gfx/gl_vertex_input.h"
#include "platform/gfx/vertex_tween.h"
#include "platform/gfx/resources.h"
#include "platform/gfx/shader_records.h"
#include "platform/gfx/window.h"

namespace d3d8 {
namespace {

constexpr DWORD kUnits = 4;        // the stages the capabilities offer
constexpr DWORD kShaderUnits = 6;  // ps.1.4 samples up to six textures

GLenum PrimitiveMode(D3DPRIMITIVETYPE t) {
  switch (t) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

bool HasExtension(const char* name) {
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  for (GLint i = 0; i < n; ++i) {
    const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
    if (e && std::strcmp(e, name) == 0) return true;
  }
  return false;
}

GLint FloatCount(D3DVSDT_TYPE t) {
  switch (t) {
    case D3DVSDT_FLOAT1: return 1;
    case D3DVSDT_FLOAT2: return 2;
    case D3DVSDT_FLOAT3: return 3;
    default: return 4;
  }
}

// A vertex program's GL programs, one per texture-coordinate mapping.
struct VertexPrograms {
  std::map<TexcoordMapping, GLuint> programs;  // 0: the text did not compile
};

GLuint CompileProgram(GLenum target, const std::string& text) {
  GLuint id = 0;
  glGenProgramsARB(1, &id);
  glBindProgramARB(target, id);
  glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.data());
  GLint errorPos = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPos);
  if (errorPos != -1) {
    std::fprintf(stderr, "gfx: GL refused a program at %d: %s\n", errorPos,
                 reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB)));
    glDeleteProgramsARB(1, &id);
    return 0;
  }
  return id;
}

class GLBackend final : public RenderBackend {
 public:
  bool Init(std::string* error);
  ~GLBackend() override;
  bool Open(UINT width, UINT height, bool stencil, std::string* error) override;
  // Framebuffer objects are core in the OpenGL 3.0 that Init asks for.
  bool SupportsRenderTargets() const override { return true; }
  void SetRenderTarget(SurfaceObject* colour, SurfaceObject* depth, bool backBufferDepth) override;
  void Clear(const DeviceState& state, DWORD flags, D3DCOLOR colour, float z, DWORD stencil, const D3DRECT* rects,
             DWORD rectCount) override;
  void Draw(const DeviceState& state, const DrawCall& call) override;
  void Present() override;
  void ReadBackBuffer(uint8_t* bgra, UINT pitch) override;
  void ForgetTexture(TextureObject* texture) override;
  void ForgetSurface(SurfaceObject* surface) override { targets_.Forget(surface); }
  void ForgetBuffer(BufferStore* buffer) override { input_.Forget(buffer); }
  void ForgetVertexShader(VertexShaderRecord* shader) override;
  void ForgetPixelShader(PixelShaderRecord* shader) override;

 private:
  void DestroyBackBuffer();
  GLuint BindStageTexture(const DeviceState& state, DWORD stage, TextureObject* texture, GLuint bound);
  void Upload(TextureObject* texture, GLuint bound);
  void ApplySampler(const DeviceState& state, DWORD stage, TextureObject* texture);
  // Where the arrays of a draw point: per stream a GL buffer and offsets into it, or (buffer 0)
  // client memory from base; and the first vertex (non-indexed draws) or base vertex (indexed
  // draws) of the draw.
  struct VertexSource {
    GLuint buffer[kMaxStreams];
    const uint8_t* base[kMaxStreams];
    GLint first;
    const float* tweened;  // blended positions and normals (vertex_tween.h), or null
    const void* At(UINT stream, UINT offset) const {
      if (base[stream]) return base[stream] + offset;
      return reinterpret_cast<const void*>(uintptr_t(offset));
    }
  };
  bool PrepareVertices(const DeviceState& state, const DrawCall& call, VertexSource* source);
  void SetFixedFunctionArrays(const DeviceState& state, const DrawCall& call, const VertexSource& source,
                              DWORD units);
  void SetProgramArrays(const DrawCall& call, const VertexSource& source);
  void Submit(const DrawCall& call, const VertexSource& source);

  GLuint fbo_ = 0, colour_ = 0, depth_ = 0, white_ = 0;
  int width_ = 0, height_ = 0;
  GLRenderTargets targets_;
  GLVertexInput input_;
  std::vector<uint8_t> converted_;  // pre-transformed vertices with clip-space positions
  std::vector<float> tweened_;      // positions and normals of a tweened draw
  unsigned lightsVersion_ = ~0u;
  bool lightsValid_ = false;
  float uploadedConstants_[kVertexShaderConstantCount][4];
  bool constantsValid_ = false;
  // What GL already holds, so a draw sends only what changed (llvmpipe revalidates on every change).
  struct Applied {
    bool valid = false;
    DWORD renderStates[kRenderStateCount];
    D3DVIEWPORT8 viewport;
    D3DMATRIX projection;
    bool projectionIdentity;
    struct Unit {
      bool enabled;
      GLuint texture;  // bound on the unit; ~0u: unknown
      DWORD combiner[kCombinerStates];
      DWORD factor;
      bool combinerValid;
    } units[kShaderUnits];
    bool materialValid;
    D3DMATERIAL8 material;
    DWORD materialKey[7];
    bool lighting;
    // What the modelview holds: nothing known, the identity of pre-transformed draws, or V·W.
    enum class Modelview { Unknown, Identity, ViewWorld } modelview;
    D3DMATRIX view, world;
  } applied_;
  void Invalidate() { applied_.valid = false; }
};

bool GLBackend::Init(std::string* error) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    *error = "no current OpenGL context";
    return false;
  }
  GLint major = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  if (major < 3) {
    *error = std::string("OpenGL 3.0 or later with the compatibility profile is needed, found ") + version;
    return false;
  }
  bool clipControl = major >= 4 || HasExtension("GL_ARB_clip_control");
  if (!clipControl || !HasExtension("GL_ARB_vertex_program")) {
    *error = "GL_ARB_clip_control and GL_ARB_vertex_program are needed";
    return false;
  }
  ApplyClipConventions();
  input_.Invalidate();
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  const uint8_t whiteTexel[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, whiteTexel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  return true;
}

GLBackend::~GLBackend() {
  DestroyBackBuffer();
  if (white_) glDeleteTextures(1, &white_);
}

void GLBackend::DestroyBackBuffer() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colour_) glDeleteRenderbuffers(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = colour_ = depth_ = 0;
}

bool GLBackend::Open(UINT width, UINT height, bool stencil, std::string* error) {
  DestroyBackBuffer();
  width_ = int(width);
  height_ = int(height);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                            GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    *error = "the back-buffer framebuffer is incomplete";
    DestroyBackBuffer();
    return false;
  }
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  targets_.UseBackBuffer(fbo_, depth_, stencil);
  // A new back buffer starts black with the far depth, as a fresh device's does.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Invalidate();
  lightsValid_ = false;
  return true;
}

void GLBackend::Clear(const DeviceState& state, DWORD flags, D3DCOLOR colour, float z, DWORD stencil,
                      const D3DRECT* rects, DWORD rectCount) {
  glBindFramebuffer(GL_FRAMEBUFFER, targets_.Framebuffer());
  float c[4];
  ColourToFloats(colour, c);
  glClearColor(c[0], c[1], c[2], c[3]);
  glClearDepth(z);
  glClearStencil(GLint(stencil));
  // A clear writes whatever the write masks say, as Direct3D's does.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFFu);
  GLbitfield bits = ((flags & D3DCLEAR_TARGET) ? GL_COLOR_BUFFER_BIT : 0) |
                    ((flags & D3DCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0) |
                    ((flags & D3DCLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0);
  const D3DVIEWPORT8& v = state.viewport;
  glEnable(GL_SCISSOR_TEST);
  if (rectCount == 0) {
    glScissor(GLint(v.X), GLint(v.Y), GLsizei(v.Width), GLsizei(v.Height));
    glClear(bits);
  }
  for (DWORD i = 0; i < rectCount; ++i) {
    LONG x1 = std::max<LONG>(rects[i].x1, LONG(v.X)), y1 = std::max<LONG>(rects[i].y1, LONG(v.Y));
    LONG x2 = std::min<LONG>(rects[i].x2, LONG(v.X + v.Width)), y2 = std::min<LONG>(rects[i].y2, LONG(v.Y + v.Height));
    if (x2 <= x1 || y2 <= y1) continue;
    glScissor(x1, y1, x2 - x1, y2 - y1);
    glClear(bits);
  }
  glDisable(GL_SCISSOR_TEST);
  // The clear changed the write masks: the next draw sends its render states again (code 0 is
  // no render state, so it never matches).
  applied_.renderStates[0] = ~0u;
}

// Binds the texture on the active unit (unless it is the one bound there) with its contents current.
void GLBackend::Upload(TextureObject* t, GLuint bound) {
  TextureObject::BackendSlot& b = t->backend;
  bool fresh = b.name == 0;
  if (fresh) glGenTextures(1, &b.name);
  if (fresh || b.name != bound) glBindTexture(GL_TEXTURE_2D, b.name);
  // What a render-target texture shows is drawn on the GPU; its CPU copy only starts it.
  if (!fresh && (b.uploadedVersion == t->version() || (t->usage() & D3DUSAGE_RENDERTARGET))) return;
  GLint internal;
  GLenum format, type;
  if (!TextureUploadFormat(t->format(), &internal, &format, &type)) return;
  const auto& levels = t->levels();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (size_t i = 0; i < levels.size(); ++i) {
    const TextureObject::Level& l = levels[i];
    if (fresh)
      glTexImage2D(GL_TEXTURE_2D, GLint(i), internal, GLsizei(l.width), GLsizei(l.height), 0, format, type, l.bytes.data());
    else
      glTexSubImage2D(GL_TEXTURE_2D, GLint(i), 0, 0, GLsizei(l.width), GLsizei(l.height), format, type, l.bytes.data());
  }
  if (fresh) {
    // The chain may stop before 1×1; GL must not expect the missing levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size()) - 1);
  }
  b.uploadedVersion = t->version();
}

// Sampler state belongs to the stage: it is put on whichever texture the stage draws with.
void GLBackend::ApplySampler(const DeviceState& state, DWORD stage, TextureObject* t) {
  const DWORD* ts = state.stageStates[stage];
  const DWORD want[6] = {ts[D3DTSS_ADDRESSU], ts[D3DTSS_ADDRESSV], ts[D3DTSS_MAGFILTER],
                         ts[D3DTSS_MINFILTER], ts[D3DTSS_MIPFILTER], ts[D3DTSS_BORDERCOLOR]};
  TextureObject::BackendSlot& b = t->backend;
  if (b.samplerValid && std::memcmp(b.sampler, want, sizeof want) == 0) return;
  std::memcpy(b.sampler, want, sizeof want);
  b.samplerValid = true;
  auto address = [](DWORD a) -> GLint {
    switch (a) {
      case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
      case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
      case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
      case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
      default: return GL_REPEAT;
    }
  };
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, address(want[0]));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, address(want[1]));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, want[2] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
  bool linear = want[3] >= D3DTEXF_LINEAR;
  GLint min = linear ? GL_LINEAR : GL_NEAREST;
  if (want[4] == D3DTEXF_POINT) min = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (want[4] >= D3DTEXF_LINEAR) min = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  float border[4];
  ColourToFloats(want[5], border);
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
}

// A stage without a texture reads opaque white. bound: the name the active unit holds; the
// result: the name it holds after.
GLuint GLBackend::BindStageTexture(const DeviceState& state, DWORD stage, TextureObject* t, GLuint bound) {
  if (!t) {
    if (bound != white_) glBindTexture(GL_TEXTURE_2D, white_);
    return white_;
  }
  Upload(t, bound);
  ApplySampler(state, stage, t);
  return t->backend.name;
}

// Vertices from the program's memory (DrawPrimitiveUP) are drawn from there as client arrays,
// which llvmpipe takes faster than a streaming buffer object, and so are those of a one-stream
// buffer rewritten between draws (from its CPU copy); pre-transformed vertices are copied with
// their positions turned into clip coordinates (drawn with identity transforms). The others are
// drawn from their buffers' GL objects.
bool GLBackend::PrepareVertices(const DeviceState& state, const DrawCall& call, VertexSource* source) {
  const VertexLayout& layout = *call.layout;
  bool fromMemory = layout.pretransformed;
  bool oneStream = true;
  for (const VertexElement& e : layout.elements) {
    fromMemory = fromMemory || !call.streamBuffer[e.stream];
    oneStream = oneStream && e.stream == 0;
  }
  if (!fromMemory && oneStream) fromMemory = input_.Streamed(call.streamBuffer[0]);
  for (UINT s = 0; s < kMaxStreams; ++s) source->buffer[s] = 0, source->base[s] = nullptr;
  source->tweened = nullptr;
  if (!fromMemory) {
    for (UINT s = 0; s < kMaxStreams; ++s)
      if (call.streamBuffer[s]) source->buffer[s] = input_.Buffer(call.streamBuffer[s], GL_ARRAY_BUFFER);
    source->first = GLint(call.firstVertex);
    return true;
  }
  // Such layouts have one stream (an FVF code, or DrawPrimitiveUP's check), already at the first vertex.
  source->first = 0;
  source->base[0] = call.streamData[0];
  if (!layout.pretransformed) return true;
  UINT stride = call.streamStride[0];
  UINT count = call.indices ? call.highestIndex + 1 : call.vertexCount;
  const uint8_t* in = call.streamData[0];
  converted_.assign(in, in + size_t(count) * stride);
  const VertexElement* pos = layout.Find(D3DVSDE_POSITION);
  for (UINT i = 0; i < count; ++i) {
    float p[4], clip[4];
    uint8_t* at = converted_.data() + size_t(i) * stride + pos->offset;
    std::memcpy(p, at, 16);
    ScreenToClip(state.viewport, p, clip);
    std::memcpy(at, clip, 16);
  }
  source->base[0] = converted_.data();
  return true;
}

void GLBackend::SetFixedFunctionArrays(const DeviceState& state, const DrawCall& call, const VertexSource& source,
                                       DWORD units) {
  const VertexLayout& layout = *call.layout;
  input_.Begin();
  const VertexElement* pos = layout.Find(D3DVSDE_POSITION);
  const VertexElement* n = layout.Find(D3DVSDE_NORMAL);
  if (source.tweened) {
    input_.Array(GLVertexInput::kPosition, 0, source.tweened, 24, 3, GL_FLOAT);
    if (n) input_.Array(GLVertexInput::kNormal, 0, source.tweened + 3, 24, 3, GL_FLOAT);
  } else {
    input_.Array(GLVertexInput::kPosition, source.buffer[pos->stream], source.At(pos->stream, pos->offset),
                 GLsizei(call.streamStride[pos->stream]), layout.pretransformed ? 4 : 3, GL_FLOAT);
    if (n)
      input_.Array(GLVertexInput::kNormal, source.buffer[n->stream], source.At(n->stream, n->offset),
                   GLsizei(call.streamStride[n->stream]), 3, GL_FLOAT);
  }
  if (!n)
    input_.DefaultNormal();
  if (const VertexElement* d = layout.Find(D3DVSDE_DIFFUSE))
    input_.Array(GLVertexInput::kColour, source.buffer[d->stream], source.At(d->stream, d->offset),
                 GLsizei(call.streamStride[d->stream]), GL_BGRA, GL_UNSIGNED_BYTE);
  else
    input_.DefaultColour();
  for (DWORD u = 0; u < units; ++u) {
    DWORD set = state.stageStates[u][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
    const VertexElement* t = set < 8 ? layout.Find(D3DVSDE_TEXCOORD0 + set) : nullptr;
    if (t)
      input_.Array(GLVertexInput::kTexcoord0 + int(u), source.buffer[t->stream], source.At(t->stream, t->offset),
                   GLsizei(call.streamStride[t->stream]), FloatCount(t->type), GL_FLOAT);
    else
      input_.DefaultTexcoord(int(u));
  }
  input_.End();
}

void GLBackend::SetProgramArrays(const DrawCall& call, const VertexSource& source) {
  input_.Begin();
  for (const VertexElement& e : call.layout->elements) {
    int slot = GLVertexInput::kGeneric0 + int(e.reg);
    GLuint buffer = source.buffer[e.stream];
    const void* p = source.At(e.stream, e.offset);
    GLsizei stride = GLsizei(call.streamStride[e.stream]);
    switch (e.type) {
      case D3DVSDT_D3DCOLOR: input_.Array(slot, buffer, p, stride, GL_BGRA, GL_UNSIGNED_BYTE, true); break;
      case D3DVSDT_UBYTE4: input_.Array(slot, buffer, p, stride, 4, GL_UNSIGNED_BYTE); break;
      case D3DVSDT_SHORT2: input_.Array(slot, buffer, p, stride, 2, GL_SHORT); break;
      case D3DVSDT_SHORT4: input_.Array(slot, buffer, p, stride, 4, GL_SHORT); break;
      default: input_.Array(slot, buffer, p, stride, FloatCount(e.type), GL_FLOAT); break;
    }
  }
  input_.End();
}

void GLBackend::Submit(const DrawCall& call, const VertexSource& source) {
  GLenum mode = PrimitiveMode(call.type);
  if (call.indices) {
    input_.BindElements(input_.Buffer(call.indexBuffer, GL_ELEMENT_ARRAY_BUFFER));
    size_t indexSize = call.indices32 ? 4 : 2;
    glDrawRangeElementsBaseVertex(mode, call.lowestIndex, call.highestIndex, GLsizei(call.vertexCount),
                                  call.indices32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                  reinterpret_cast<const void*>(uintptr_t(call.firstIndex) * indexSize), source.first);
  } else {
    glDrawArrays(mode, source.first, GLsizei(call.vertexCount));
  }
}

void GLBackend::Draw(const DeviceState& state, const DrawCall& call) {
  glBindFramebuffer(GL_FRAMEBUFFER, targets_.Framebuffer());
  if (!applied_.valid) {
    glDisable(GL_FOG);
    for (auto& u : applied_.units) u.enabled = false, u.texture = ~0u, u.combinerValid = false;
    applied_.materialValid = false;
    applied_.modelview = Applied::Modelview::Unknown;
  }
  if (!applied_.valid || std::memcmp(&applied_.viewport, &state.viewport, sizeof state.viewport) != 0) {
    ApplyViewport(state.viewport);
    applied_.viewport = state.viewport;
  }
  if (!applied_.valid || std::memcmp(applied_.renderStates, state.renderStates, sizeof applied_.renderStates) != 0) {
    ApplyRenderStates(state);
    std::memcpy(applied_.renderStates, state.renderStates, sizeof applied_.renderStates);
  }

  bool program = call.vertexShader && call.vertexShader->hasProgram;
  GLuint vertexProgram = 0;
  if (program) {
    TexcoordMapping mapping;
    for (DWORD u = 0; u < 8; ++u) mapping[u] = int(state.stageStates[u][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
    auto* programs = static_cast<VertexPrograms*>(call.vertexShader->backendData);
    if (!programs) call.vertexShader->backendData = programs = new VertexPrograms;
    auto it = programs->programs.find(mapping);
    if (it == programs->programs.end()) {
      const ProgramText& text = call.vertexShader->ProgramFor(mapping);
      GLuint id = text.ok ? CompileProgram(GL_VERTEX_PROGRAM_ARB, text.text) : 0;
      it = programs->programs.emplace(mapping, id).first;
    }
    vertexProgram = it->second;
    if (!vertexProgram) return;  // refused program: nothing to draw with
  }

  GLuint fragmentProgram = 0;
  if (call.pixelShader) {
    if (!call.pixelShader->backendData) {
      GLuint id = CompileProgram(GL_FRAGMENT_PROGRAM_ARB, call.pixelShader->program.text);
      call.pixelShader->backendData = reinterpret_cast<void*>(uintptr_t(id ? id : ~0u));
    }
    uintptr_t id = reinterpret_cast<uintptr_t>(call.pixelShader->backendData);
    if (id == ~0u) return;
    fragmentProgram = GLuint(id);
  }

  // Texture units: the stages' combiners, or every sampled stage for a fragment program.
  DWORD units = fragmentProgram ? kShaderUnits : ActiveStageCount(state, kUnits);
  for (DWORD u = 0; u < kShaderUnits; ++u) {
    Applied::Unit& a = applied_.units[u];
    bool enable = u < units;
    if (!enable && !a.enabled) continue;
    glActiveTexture(GL_TEXTURE0 + u);
    if (!enable) {
      glDisable(GL_TEXTURE_2D);
      a.enabled = false;
      continue;
    }
    a.texture = BindStageTexture(state, u, state.textures[u], a.texture);
    if (!a.enabled) glEnable(GL_TEXTURE_2D);
    a.enabled = true;
    if (fragmentProgram) continue;
    // Sampler states (addressing, filters) live on the textures; only the combiner's own states
    // and the texture factor make the unit's environment change.
    DWORD factor = state.renderStates[D3DRS_TEXTUREFACTOR];
    DWORD combiner[kCombinerStates];
    CombinerStates(state, u, combiner);
    if (!a.combinerValid || a.factor != factor || std::memcmp(a.combiner, combiner, sizeof combiner) != 0) {
      ApplyStageCombiner(state, u);
      std::memcpy(a.combiner, combiner, sizeof combiner);
      a.factor = factor;
      a.combinerValid = true;
    }
  }
  glActiveTexture(GL_TEXTURE0);

  if (fragmentProgram) {
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fragmentProgram);
    for (DWORD i = 0; i < kPixelShaderConstantCount; ++i)
      glProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, i, state.pixelConstants[i]);
  } else {
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
  }
  // Direct3D adds the specular colour after the stages only when SPECULARENABLE is set.
  if (state.renderStates[D3DRS_SPECULARENABLE])
    glEnable(GL_COLOR_SUM);
  else
    glDisable(GL_COLOR_SUM);

  if (program) {
    glEnable(GL_VERTEX_PROGRAM_ARB);
    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, vertexProgram);
    if (!constantsValid_ || std::memcmp(uploadedConstants_, state.vertexConstants, sizeof uploadedConstants_) != 0) {
      for (DWORD i = 0; i < kVertexShaderConstantCount; ++i)
        glProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, i, state.vertexConstants[i]);
      std::memcpy(uploadedConstants_, state.vertexConstants, sizeof uploadedConstants_);
      constantsValid_ = true;
    }
    glDisable(GL_LIGHTING);
    applied_.lighting = false;
    applied_.valid = true;
    VertexSource source;
    if (PrepareVertices(state, call, &source)) {
      SetProgramArrays(call, source);
      Submit(call, source);
    }
    glDisable(GL_VERTEX_PROGRAM_ARB);
    return;
  }
  glDisable(GL_VERTEX_PROGRAM_ARB);

  bool pretransformed = call.layout->pretransformed;
  if (!applied_.valid || applied_.projectionIdentity != pretransformed ||
      (!pretransformed && std::memcmp(&applied_.projection, &state.projection, sizeof state.projection) != 0)) {
    glMatrixMode(GL_PROJECTION);
    if (pretransformed)
      glLoadIdentity();
    else
      glLoadMatrixf(&state.projection._11);
    glMatrixMode(GL_MODELVIEW);
    applied_.projection = state.projection;
    applied_.projectionIdentity = pretransformed;
  }
  // A Direct3D matrix in memory is the transpose GL expects, so it loads unchanged; modelview is
  // V·W in Direct3D's terms, with the lights placed while only V is loaded. An unchanged modelview
  // is not sent again (each load makes the driver recompute its derived matrices).
  if (pretransformed) {
    if (applied_.modelview != Applied::Modelview::Identity) glLoadIdentity();
    applied_.modelview = Applied::Modelview::Identity;
  } else {
    bool lightsStale = !lightsValid_ || lightsVersion_ != state.lightsVersion;
    if (lightsStale || applied_.modelview != Applied::Modelview::ViewWorld ||
        std::memcmp(&applied_.view, &state.view, sizeof state.view) != 0 ||
        std::memcmp(&applied_.world, &state.world, sizeof state.world) != 0) {
      glLoadMatrixf(&state.view._11);
      if (lightsStale) {
        ApplyLights(state);
        lightsVersion_ = state.lightsVersion;
        lightsValid_ = true;
      }
      glMultMatrixf(&state.world._11);
      applied_.modelview = Applied::Modelview::ViewWorld;
      applied_.view = state.view;
      applied_.world = state.world;
    }
  }
  bool lit = state.renderStates[D3DRS_LIGHTING] && !pretransformed;
  bool lightingWas = applied_.valid && applied_.lighting;
  if (lit) {
    if (!lightingWas) glEnable(GL_LIGHTING);
    // The material and the light model hang on these states besides the material itself.
    const DWORD* rs = state.renderStates;
    DWORD key[7] = {rs[D3DRS_AMBIENT], rs[D3DRS_LOCALVIEWER], rs[D3DRS_SPECULARENABLE], rs[D3DRS_COLORVERTEX],
                    rs[D3DRS_DIFFUSEMATERIALSOURCE] | rs[D3DRS_AMBIENTMATERIALSOURCE] << 8 |
                        rs[D3DRS_EMISSIVEMATERIALSOURCE] << 16,
                    call.layout->Find(D3DVSDE_DIFFUSE) != nullptr, 0};
    // The engine sets the same material again and again; only a change of its values is sent.
    if (!lightingWas || !applied_.materialValid ||
        std::memcmp(&applied_.material, &state.material, sizeof state.material) != 0 ||
        std::memcmp(applied_.materialKey, key, sizeof key) != 0) {
      float ambient[4];
      ColourToFloats(rs[D3DRS_AMBIENT], ambient);
      ambient[3] = 1.0f;
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
      glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);
      ApplyMaterial(state, key[5] != 0);
      applied_.material = state.material;
      applied_.materialValid = true;
      std::memcpy(applied_.materialKey, key, sizeof key);
    }
  } else if (!applied_.valid || applied_.lighting) {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
  }
  applied_.lighting = lit;
  applied_.valid = true;
  VertexSource source;
  if (!PrepareVertices(state, call, &source)) return;
  if (DrawTweens(state, call)) {
    TweenVertices(state, call, source.first, &tweened_);
    source.tweened = tweened_.data();
  }
  SetFixedFunctionArrays(state, call, source, units);
  Submit(call, source);
}

void GLBackend::Present() {
  if (!gfx::WindowOpen()) return;
  BlitToWindow(fbo_, width_, height_);
  gfx::SwapWindow();
}

void GLBackend::ReadBackBuffer(uint8_t* bgra, UINT pitch) { ReadBackBufferRows(fbo_, width_, height_, bgra, pitch); }

// The texture's GL texture is made before its level becomes a framebuffer attachment.
void GLBackend::SetRenderTarget(SurfaceObject* colour, SurfaceObject* depth, bool backBufferDepth) {
  TextureObject* t = colour->texture();
  if (t) {
    Upload(t, ~0u);
    applied_.units[0].texture = ~0u;  // Upload bound it on unit 0, the active unit between draws
  }
  targets_.Select(colour, t ? t->backend.name : 0, depth, backBufferDepth);
}

void GLBackend::ForgetTexture(TextureObject* t) {
  if (!t->backend.name) return;
  // GL unbinds a deleted texture; what this side believes bound follows.
  for (auto& u : applied_.units)
    if (u.texture == t->backend.name) u.texture = ~0u;
  glDeleteTextures(1, &t->backend.name);
  t->backend.name = 0;
}

void GLBackend::ForgetVertexShader(VertexShaderRecord* shader) {
  auto* programs = static_cast<VertexPrograms*>(shader->backendData);
  if (!programs) return;
  for (auto& p : programs->programs)
    if (p.second) glDeleteProgramsARB(1, &p.second);
  delete programs;
  shader->backendData = nullptr;
}

void GLBackend::ForgetPixelShader(PixelShaderRecord* shader) {
  uintptr_t id = reinterpret_cast<uintptr_t>(shader->backendData);
  if (id && id != ~0u) {
    GLuint name = GLuint(id);
    glDeleteProgramsARB(1, &name);
  }
  shader->backendData = nullptr;
}

}  // namespace

std::unique_ptr<RenderBackend> MakeOpenGLBackend(std::string* error) {
  auto backend = std::make_unique<GLBackend>();
  if (!backend->Init(error)) return nullptr;
  return backend;
}

}  // namespace d3d8
