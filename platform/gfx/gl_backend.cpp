// The OpenGL backend.
#include "platform/gfx/gl_backend.h"

namespace d3d8 {

std::unique_ptr<RenderBackend> MakeOpenGLBackend(std::string* error) {
  *error = "the OpenGL backend is not built yet";
  return nullptr;
}

}  // namespace d3d8
