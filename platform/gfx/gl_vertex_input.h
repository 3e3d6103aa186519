// Where the OpenGL backend's draws take their vertices and indices from: a GL buffer object per
// vertex and index buffer (made from the CPU copy at its first draw, then sent only the bytes
// unlocks wrote), and the array bindings, which change a pointer only when it moves and an enable
// only when the vertex format changes (each change makes the driver revalidate the vertex input).
// Small buffers rewritten between draws are drawn from their CPU copies instead.
#pragma once

#include <cstdint>

#include "platform/gfx/gl_api.h"
#include "platform/gfx/resources.h"

namespace d3d8 {

class GLVertexInput {
 public:
  // The conventional arrays, then one per texture unit, then the generic attributes of vertex
  // programs.
  static constexpr int kPosition = 0, kNormal = 1, kColour = 2, kTexcoord0 = 3, kTexcoordUnits = 8,
                       kGeneric0 = kTexcoord0 + kTexcoordUnits, kGenericCount = 16,
                       kSlotCount = kGeneric0 + kGenericCount;

  GLVertexInput() = default;
  GLVertexInput(const GLVertexInput&) = delete;
  GLVertexInput& operator=(const GLVertexInput&) = delete;
  ~GLVertexInput();

  // The buffer's GL object, bound to target (GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER), with
  // what unlocks wrote since the last draw sent first.
  GLuint Buffer(BufferStore* store, GLenum target);
  // Drops the buffer's GL object.
  void Forget(BufferStore* store);
  // Whether a draw takes the buffer's vertices from its CPU copy as client arrays instead: a
  // small buffer written again between draws, draw after draw (new GL storage for every rewrite
  // costs the driver more than reading the copy at the draw). The bytes count as taken.
  bool Streamed(BufferStore* store);

  // One draw's arrays: Begin, then Array for each array the draw reads, then End, which disables
  // the arrays the previous draw used and this one does not. A pointer is an offset into buffer,
  // or a client address when buffer is 0.
  void Begin() { used_ = 0; }
  void Array(int slot, GLuint buffer, const void* pointer, GLsizei stride, GLint size, GLenum type,
             bool normalized = false);
  void End();
  // The constant values fixed function reads where an array is missing: a zero normal, opaque
  // white, texture coordinates (0, 0, 0, 1). Sent only when GL may hold another value.
  void DefaultNormal();
  void DefaultColour();
  void DefaultTexcoord(int unit);

  void BindElements(GLuint name);

  // GL's array state is unknown (a new backend on the context): every array is disabled and
  // everything is sent again.
  void Invalidate();

 private:
  struct Pointer {
    GLuint buffer;
    const void* pointer;
    GLsizei stride;
    GLint size;
    GLenum type;
    bool normalized;
    bool operator==(const Pointer& o) const {
      return buffer == o.buffer && pointer == o.pointer && stride == o.stride && size == o.size && type == o.type &&
             normalized == o.normalized;
    }
  };
  void BindArrayBuffer(GLuint name);
  void ClientUnit(int unit);
  void Enable(int slot, bool on);

  uint32_t enabled_ = 0, used_ = 0;
  uint32_t defaultsSent_ = 0;  // slots whose constant value GL holds
  Pointer pointers_[kSlotCount] = {};
  bool pointerValid_[kSlotCount] = {};
  GLuint arrayBuffer_ = 0, elementBuffer_ = 0;
  bool bindingsKnown_ = true;
  int clientUnit_ = 0;
};

}  // namespace d3d8
