// The OpenGL 2.1 compatibility backend: draws on the GL context current at device creation.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/render_backend.h"

namespace d3d8 {

// Null (with error set) when no GL context is current or it lacks what the backend needs
// (framebuffer objects, clip control, texture combiners).
std::unique_ptr<RenderBackend> MakeOpenGLBackend(std::string* error);

}  // namespace d3d8
