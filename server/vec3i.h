// Three 32-bit integers: table coordinates and angles as the scripts give them.
#pragma once

struct Vec3i {
  int x = 0;
  int y = 0;
  int z = 0;
};
