// The PNG writer: 8-bit samples, one filter type for every row, one IDAT chunk holding a
// complete zlib stream packed by the system's DEFLATE encoder.
#pragma once

#include <cstdint>
#include <vector>

#include "lib3d/image/image.h"

// Encodes width x height pixels of channels bytes each (3: RGB, colour type 2; 4: RGBA,
// colour type 6), rows top to bottom without padding, into png (replacing its content),
// with every row filtered by filter (0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth). False, with
// png empty, when a side is outside 1..kMaxPngSide, channels or filter is out of range or
// memory runs out.
bool EncodePng(const uint8_t* pixels, int width, int height, int channels, int filter, std::vector<uint8_t>* png);

// EncodePng into the file at path ('\' read as '/'). False when encoding fails or the file
// cannot be written.
bool WritePngFile(const char* path, const uint8_t* pixels, int width, int height, int channels, int filter);

// Writes image's RGBA pixels as an 8-bit RGB file with each colour cut to 5-6-5 precision
// (red and blue keep their top 5 bits, green its top 6) and filter 0 to 3 on every row; the
// alpha is ignored. False on a null or empty image, another filter, or a file not written.
bool WritePng(const char* path, const CImage* image, int filter);
