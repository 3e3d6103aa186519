// The PNG reader: 8 bits per sample, no interlace, colour types grey (0), RGB (2),
// palette (3) and RGB with alpha (6). Every image comes out as RGBA.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib3d/image/image.h"

// Reads the file at path ('\' read as '/') into image, whose previous pixels are not freed.
// alphaMode is kept for the callers, which all pass 0: pixels without alpha get 255 whatever
// its value. True with a new pixel buffer; false, with image emptied, when the file cannot
// be read or is refused by DecodePng.
bool ReadPng(const char* path, CImage* image, int alphaMode);

// Decodes the size bytes at data into image. Refused (false, image emptied): a wrong
// signature, an IHDR that is not the first chunk, not 13 bytes long or fails its CRC, a side
// of 0 or above kMaxPngSide, a bit depth other than 8, interlacing, a colour type other than
// 0, 2, 3 and 6, unknown compression or filter methods. Otherwise true: IDAT chunks whose CRC
// fails and a chunk that runs past the end of the data are left out, reading stops at IEND
// or the end of the data, and whatever the image data does not cover is zero (palette
// entries the PLTE chunk lacks are black). Grey pixels become (g, g, g, 255) with grey = 1.
bool DecodePng(const uint8_t* data, size_t size, CImage* image);
