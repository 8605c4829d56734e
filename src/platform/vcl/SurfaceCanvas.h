// A canvas over a pixel surface owned elsewhere, for painting a window: it
// notes whether anyone drew on it, so that a window whose painting used no
// canvas (OpenGL) keeps what it shows.
#pragma once

#include "Graphics.h"

class SurfaceCanvas : public TCanvas {
public:
    explicit SurfaceCanvas(PixelSurface& surface) : surface_(surface) {}
    // The surface counts as drawn on once anyone asks for it.
    PixelSurface* Surface() override
    {
        used_ = true;
        return &surface_;
    }
    bool Used() const { return used_; }

private:
    PixelSurface& surface_;
    bool used_ = false;
};
