// The PNG row filters: None 0, Sub 1, Up 2, Average 3, Paeth 4, over whole pixels of
// bytesPerPixel bytes. The row above the first one and the pixel left of the first one
// count as zeros.
#pragma once

#include <cstddef>
#include <cstdint>

// Undoes filter type on the rowBytes filtered bytes at src, writing the row to dst; prior is
// the row above, already unfiltered (all zeros for the first row). dst either does not
// overlap src or starts before it (a row moved down its buffer as it is unfiltered); it
// never overlaps prior. Any type above 3 is taken as Paeth. bytesPerPixel is 1, 3 or 4.
void UnfilterRow(int type, const uint8_t* src, uint8_t* dst, const uint8_t* prior, size_t rowBytes,
                 int bytesPerPixel);

// Writes row filtered with type (0 to 4) into out; prior is the row above (all zeros for the
// first row). out must not overlap row or prior.
void FilterRow(int type, const uint8_t* row, const uint8_t* prior, size_t rowBytes, int bytesPerPixel,
               uint8_t* out);
