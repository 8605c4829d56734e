// What OpenGL would rasterise for some drawing, read back in feedback mode
// instead of drawn: the polygons (each triangle of a list is one) with their
// vertices in window coordinates. Their count and area show how a glyph was
// built, independently of pixels.
//
// Mesa's feedback mode (22.3) reports only the first primitive (one
// glBegin/glEnd) of each display list called, and has crashed on lists of
// several line primitives: capture only lists of one primitive, such as the
// triangles of a flat (not extruded) outline glyph.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace glfeedback {

using Vertex = std::array<float, 3>;

struct Primitives {
    std::vector<std::vector<Vertex>> polygons;

    // The area the polygons cover (the sum of theirs), in window units.
    double polygon_area() const
    {
        double total = 0;
        for (const auto& poly : polygons) {
            double twice = 0;
            for (std::size_t i = 0; i < poly.size(); ++i) {
                const Vertex& a = poly[i];
                const Vertex& b = poly[(i + 1) % poly.size()];
                twice += static_cast<double>(a[0]) * b[1] - static_cast<double>(a[1]) * b[0];
            }
            total += std::abs(twice) / 2;
        }
        return total;
    }
};

// Runs `draw` in feedback mode (with the current context's state) and parses
// what it produced; the buffer grows until everything fits.
inline Primitives Capture(const std::function<void()>& draw)
{
    std::vector<GLfloat> buffer(1 << 16);
    GLint used = -1;
    while (used < 0) {
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        used = glRenderMode(GL_RENDER);  // negative: the buffer overflowed
        if (used < 0)
            buffer.resize(buffer.size() * 4);
    }
    Primitives out;
    std::size_t at = 0;
    auto vertex = [&] {
        const Vertex v{buffer[at], buffer[at + 1], buffer[at + 2]};
        at += 3;
        return v;
    };
    while (at < static_cast<std::size_t>(used)) {
        const auto token = static_cast<GLenum>(buffer[at++]);
        switch (token) {
        case GL_POLYGON_TOKEN: {
            const auto n = static_cast<std::size_t>(buffer[at++]);
            std::vector<Vertex> poly;
            for (std::size_t i = 0; i < n; ++i)
                poly.push_back(vertex());
            out.polygons.push_back(std::move(poly));
            break;
        }
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            vertex();
            vertex();
            break;
        case GL_PASS_THROUGH_TOKEN:
            ++at;
            break;
        default:  // points, bitmaps and pixel rectangles: one vertex
            vertex();
            break;
        }
    }
    return out;
}

}  // namespace glfeedback
