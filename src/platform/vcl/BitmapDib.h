// A bitmap in device-independent form, as printing needs it: the sizes of the
// header (with its colour table) and of the pixel rows, and the conversion of
// a bitmap into those two buffers.
#pragma once

#include "Graphics.h"

#include <cstddef>

// The device-independent form of a bitmap keeps its pixel format: 32 bits per
// pixel for pf32bit, 24 for every other (our bitmaps carry no palette, so the
// colour table is empty). Rows are stored bottom-up.
void GetDIBSizes(const TBitmap& bitmap, std::size_t& infoHeaderSize, std::size_t& imageSize);

// Fills `bitmapInfo` (infoHeaderSize bytes: a BITMAPINFOHEADER and its colour
// table) and `bits` (imageSize bytes) as GetDIBSizes sized them. False, with
// nothing written, for an empty bitmap.
bool GetDIB(const TBitmap& bitmap, void* bitmapInfo, void* bits);
