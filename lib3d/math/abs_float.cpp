/*
 * Flips the sign of negative inputs with one comparison, no library call.
 */
#include "lib3d/math/abs_float.h"

float AbsFloat(float x) { return x < 0.0f ? -x : x; }
