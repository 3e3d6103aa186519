/*
 * Frees the pixels, then clears the fields so a repeat deletes null.
 */
#include "lib3d/image/image.h"

void FreeImage(CImage* image) {
  delete[] image->pixels;
  *image = CImage{};
}
