// GL buffer objects for the device's buffers, the streaming buffer, and the array bindings.
#include "platform/gfx/gl_vertex_input.h"

namespace d3d8 {
// GL is left with no array enabled and no buffer bound, as the next device on the context expects.
GLVertexInput::~GLVertexInput() {
  used_ = 0;
  End();
  BindArrayBuffer(0);
  BindElements(0);
}

void GLVertexInput::BindArrayBuffer(GLuint name) {
  if (bindingsKnown_ && arrayBuffer_ == name) return;
  glBindBuffer(GL_ARRAY_BUFFER, name);
  arrayBuffer_ = name;
}

void GLVertexInput::BindElements(GLuint name) {
  if (bindingsKnown_ && elementBuffer_ == name) return;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
  elementBuffer_ = name;
}

namespace {
constexpr size_t kStreamedBytes = 64 * 1024;
constexpr unsigned kStreamedAfter = 2;  // rewrites
}  // namespace

bool GLVertexInput::Streamed(BufferStore* s) {
  if (s->rewrites < kStreamedAfter || s->bytes.size() > kStreamedBytes) return false;
  s->MarkUploaded();
  return true;
}

GLuint GLVertexInput::Buffer(BufferStore* s, GLenum target) {
  bool fresh = s->backendName == 0;
  if (!fresh && s->Dirty()) ++s->rewrites;
  if (fresh) glGenBuffers(1, &s->backendName);
  if (target == GL_ARRAY_BUFFER)
    BindArrayBuffer(s->backendName);
  else
    BindElements(s->backendName);
  GLsizeiptr size = GLsizeiptr(s->bytes.size());
  if (fresh || (s->dirtyBegin == 0 && s->dirtyEnd == s->bytes.size())) {
    // A whole buffer gets new storage: no wait for draws that still read the old contents.
    glBufferData(target, size, s->bytes.data(), fresh ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
  } else if (s->Dirty()) {
    glBufferSubData(target, GLintptr(s->dirtyBegin), GLsizeiptr(s->dirtyEnd - s->dirtyBegin),
                    s->bytes.data() + s->dirtyBegin);
  }
  s->MarkUploaded();
  return s->backendName;
}

void GLVertexInput::Forget(BufferStore* s) {
  if (!s->backendName) return;
  // GL unbinds a deleted buffer; what this side believes bound follows.
  if (arrayBuffer_ == s->backendName) arrayBuffer_ = 0;
  if (elementBuffer_ == s->backendName) elementBuffer_ = 0;
  for (int i = 0; i < kSlotCount; ++i)
    if (pointerValid_[i] && pointers_[i].buffer == s->backendName) pointerValid_[i] = false;
  glDeleteBuffers(1, &s->backendName);
  s->backendName = 0;
}

void GLVertexInput::ClientUnit(int unit) {
  if (clientUnit_ == unit) return;
  glClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
  clientUnit_ = unit;
}

void GLVertexInput::Enable(int slot, bool on) {
  if (slot >= kGeneric0) {
    if (on)
      glEnableVertexAttribArrayARB(GLuint(slot - kGeneric0));
    else
      glDisableVertexAttribArrayARB(GLuint(slot - kGeneric0));
  } else {
    GLenum array = GL_TEXTURE_COORD_ARRAY;
    if (slot == kPosition) array = GL_VERTEX_ARRAY;
    if (slot == kNormal) array = GL_NORMAL_ARRAY;
    if (slot == kColour) array = GL_COLOR_ARRAY;
    if (slot >= kTexcoord0) ClientUnit(slot - kTexcoord0);
    if (on)
      glEnableClientState(array);
    else
      glDisableClientState(array);
  }
  if (on)
    enabled_ |= 1u << slot;
  else
    enabled_ &= ~(1u << slot);
}

void GLVertexInput::Array(int slot, GLuint buffer, const void* pointer, GLsizei stride, GLint size, GLenum type,
                          bool normalized) {
  uint32_t bit = 1u << slot;
  used_ |= bit;
  // After a draw from an array GL's constant value for it is undefined.
  defaultsSent_ &= ~bit;
  if (!(enabled_ & bit)) Enable(slot, true);
  Pointer p = {buffer, pointer, stride, size, type, normalized};
  if (pointerValid_[slot] && pointers_[slot] == p) return;
  BindArrayBuffer(buffer);
  if (slot == kPosition) {
    glVertexPointer(size, type, stride, pointer);
  } else if (slot == kNormal) {
    glNormalPointer(type, stride, pointer);
  } else if (slot == kColour) {
    glColorPointer(size, type, stride, pointer);
  } else if (slot < kGeneric0) {
    ClientUnit(slot - kTexcoord0);
    glTexCoordPointer(size, type, stride, pointer);
  } else {
    glVertexAttribPointerARB(GLuint(slot - kGeneric0), size, type, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
  }
  pointers_[slot] = p;
  pointerValid_[slot] = true;
}

void GLVertexInput::End() {
  uint32_t stale = enabled_ & ~used_;
  for (int slot = 0; stale; ++slot, stale >>= 1)
    if (stale & 1) Enable(slot, false);
}

void GLVertexInput::DefaultNormal() {
  if (defaultsSent_ & (1u << kNormal)) return;
  // Direct3D lights a vertex without a normal with N·L = 0: ambient and emissive only.
  glNormal3f(0.0f, 0.0f, 0.0f);
  defaultsSent_ |= 1u << kNormal;
}

void GLVertexInput::DefaultColour() {
  if (defaultsSent_ & (1u << kColour)) return;
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  defaultsSent_ |= 1u << kColour;
}

void GLVertexInput::DefaultTexcoord(int unit) {
  uint32_t bit = 1u << (kTexcoord0 + unit);
  if (defaultsSent_ & bit) return;
  glMultiTexCoord4f(GLenum(GL_TEXTURE0 + unit), 0.0f, 0.0f, 0.0f, 1.0f);
  defaultsSent_ |= bit;
}

void GLVertexInput::Invalidate() {
  // The arrays GL may have enabled are disabled explicitly, so the bookkeeping starts from
  // "nothing enabled" as GL's own defaults do.
  clientUnit_ = -1;
  enabled_ = ~0u >> (32 - kSlotCount);
  used_ = 0;
  End();
  defaultsSent_ = 0;
  for (bool& v : pointerValid_) v = false;
  bindingsKnown_ = false;
  BindArrayBuffer(0);
  BindElements(0);
  bindingsKnown_ = true;
  ClientUnit(0);
}

}  // namespace d3d8
