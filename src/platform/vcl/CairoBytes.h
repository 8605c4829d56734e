// A cairo write function that appends what cairo writes to a byte vector,
// for the surfaces and PNG streams that are made in memory.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

// `closure` is the std::vector<std::uint8_t> to append to; running out of
// memory is reported to cairo as CAIRO_STATUS_NO_MEMORY.
cairo_status_t AppendCairoBytes(void* closure, const unsigned char* data, unsigned int length);
