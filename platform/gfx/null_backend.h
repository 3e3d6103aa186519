// The recording backend's drawing side: it draws nothing, but keeps a back buffer in memory that
// clears fill, so a read-back shows the last clear colour.
#pragma once

#include <memory>

#include "platform/gfx/render_backend.h"

namespace d3d8 {

std::unique_ptr<RenderBackend> MakeNullBackend();

}  // namespace d3d8
