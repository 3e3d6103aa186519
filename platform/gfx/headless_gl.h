// A GL context without any window: EGL's surfaceless platform (Mesa llvmpipe on a machine
// without a GPU). Tests and benchmarks draw through the device into its FBO back buffer.
#pragma once

#include <string>

namespace gfx {

// Makes the process's headless context current, creating it on first use; false with why set
// when EGL cannot give one.
bool MakeHeadlessGlContextCurrent(std::string* why);

}  // namespace gfx
