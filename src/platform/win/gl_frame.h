// An offscreen frame for the current OpenGL context: a framebuffer object with
// colour and depth (and stencil) renderbuffers of a given size, in the
// formats of a window's pixel format. While it is bound, everything the
// context draws lands in it instead of in the window, so a frame can be
// rendered and read back whole whether the window is covered by other
// windows, partly off the screen or not mapped at all: the window system's
// pixel ownership never applies to it.
#pragma once

#include "win/wgl.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace win {

class OffscreenFrame {
public:
    // A frame of width x height pixels for the context current on this
    // thread, its buffers following the described pixel format (colour
    // depth, alpha, depth and stencil buffers). Null, with a last-error
    // code, when no context is current (ERROR_INVALID_OPERATION), when the
    // context offers no framebuffer objects (ERROR_NOT_SUPPORTED), for a
    // size that is not positive or beyond the context's limits
    // (ERROR_INVALID_PARAMETER), or when the implementation cannot make
    // such a frame (ERROR_GEN_FAILURE).
    static std::unique_ptr<OffscreenFrame> Create(const PIXELFORMATDESCRIPTOR& format, int width, int height);
    // Deletes the buffers; the context that made the frame must be current.
    ~OffscreenFrame();
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Makes the frame the target of drawing and reading, remembering what
    // was bound before; Unbind puts that back. The destructor unbinds.
    void Bind();
    void Unbind();

    // Reads the frame's pixels as 0x00RRGGBB values, row 0 at the top, rows
    // `strideBytes` apart (a multiple of 4, at least 4 x Width()). The
    // context's pixel-store and pixel-buffer settings are as before
    // afterwards. FALSE with a last-error code when the read fails.
    BOOL Read(std::uint32_t* pixels, std::size_t strideBytes);

private:
    OffscreenFrame() = default;

    int width_ = 0;
    int height_ = 0;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    bool bound_ = false;
    int previousDraw_ = 0;
    int previousRead_ = 0;
};

}  // namespace win
