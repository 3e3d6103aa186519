// The absolute value the engine's geometry and the shader compiler share.
#pragma once

// x < 0 gives -x; every other value, signed zeros and NaN included, comes back unchanged.
float AbsFloat(float x);
