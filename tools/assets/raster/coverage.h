// Coverage masks: how much of each pixel a shape covers, 0 to 1, over a window of the picture.
// Shapes are filled by exact area: each polygon edge deposits the signed area it sweeps into
// an accumulation row, and a running sum along the row gives the winding coverage. Same-way
// contours add up (and saturate at 1); a reversed contour inside one cuts a hole.
#pragma once

#include <vector>

#include "tools/assets/raster/path.h"

namespace assets {

struct Mask {
  int x0 = 0, y0 = 0;  // the window's top-left pixel in the picture
  int width = 0, height = 0;
  std::vector<float> coverage;  // width × height, rows top first

  float At(int x, int y) const {
    x -= x0;
    y -= y0;
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return coverage[static_cast<size_t>(y) * width + x];
  }
};

// Fills the polygons (in pixel units, y down) over a picture of pictureWidth × pictureHeight;
// the mask's window is the polygons' bounds clipped to the picture.
Mask RasterizePolygons(const std::vector<Polygon>& polygons, int pictureWidth, int pictureHeight);

// The path mapped into pixels by toPixels, then filled.
Mask RasterizePath(const Path& path, const Affine& toPixels, int pictureWidth, int pictureHeight);

}  // namespace assets
