// The engine's math types in one include: vectors, quaternions, matrices.
#pragma once

#include "lib3d/math/abs_float.h"
#include "lib3d/math/matrix.h"
#include "lib3d/math/quaternion.h"
#include "lib3d/math/vector.h"
