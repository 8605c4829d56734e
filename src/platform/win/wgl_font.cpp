// Display-list fonts from FreeType glyphs: 1-bit bitmaps for raster text,
// flattened outlines tessellated by the GLU tessellator for model-space text.
#include "win/wgl_font.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "win/error.h"
#include "win/font_rec.h"
#include "win/state.h"
#include "win/wgl.h"

namespace win {
namespace detail {
namespace {

// FreeType's 26.6 fixed point.
constexpr int kF26Dot6One = 64;
// The most segments one curve is cut into, whatever deviation is asked:
// bounds the work for absurdly small deviations.
constexpr int kMaxCurveSegments = 4096;
// Gray bitmaps (fonts with embedded strikes) count a pixel as set from here.
constexpr unsigned kGrayThreshold = 128;
// Synthetic bold and oblique, as FreeType's own slot synthesis: strokes
// widened by 1/24 em, a shear of 0x0366A / 0x10000 (about 12 degrees).
constexpr int kEmboldenDivisor = 24;
constexpr FT_Fixed kObliqueShear = 0x0366A;

int round_pixels(FT_Pos v)
{
    return static_cast<int>(std::floor((static_cast<double>(v) + kF26Dot6One / 2) / kF26Dot6One));
}

// The checks both builders make before building anything; sets the last
// error and returns an empty face on failure.
LoadedFace usable_face(HDC hdc, DWORD count, DWORD list_base, const FontRec*& font)
{
    if (!wglGetCurrentContext())
        return fail<LoadedFace>(ERROR_INVALID_OPERATION, {});
    font = selected_font(hdc);
    if (!font)
        return fail<LoadedFace>(ERROR_INVALID_HANDLE, {});
    if (count > 0 && list_base > UINT32_MAX - (count - 1))
        return fail<LoadedFace>(ERROR_INVALID_PARAMETER, {});
    LoadedFace face = load_face(*font);
    if (!face.face)
        return fail<LoadedFace>(ERROR_GEN_FAILURE, {});
    return face;
}

// ---- Bitmaps -------------------------------------------------------------------

// The glyph of a character code in the font's face, its charset heeded.
FT_UInt glyph_index(FT_Face face, const FontRec& font, unsigned code)
{
    return CharGlyphIndex(face, code, font.logfont.lfCharSet == SYMBOL_CHARSET);
}

// Keeps the pixel-unpacking state of the client as it was, and sets the plain
// one glBitmap data is laid out for here: byte rows, most significant bit
// first.
class PlainUnpacking {
public:
    PlainUnpacking()
    {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
        glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    }
    ~PlainUnpacking() { glPopClientAttrib(); }
    PlainUnpacking(const PlainUnpacking&) = delete;
    PlainUnpacking& operator=(const PlainUnpacking&) = delete;
};

// One glyph as glBitmap wants it: rows bottom-up, each (width + 7) / 8 bytes.
struct BitmapGlyph {
    int width = 0;
    int rows = 0;
    int left = 0;  // pixels from the origin to the bitmap's left edge
    int top = 0;   // pixels from the baseline up to the bitmap's top row
    int advance = 0;
    std::vector<GLubyte> bits;
};

BitmapGlyph render_bitmap(FT_Face face, const LoadedFace& loaded, FT_UInt index)
{
    BitmapGlyph g;
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0)
        return g;
    FT_GlyphSlot slot = face->glyph;
    if (loaded.embolden)
        FT_GlyphSlot_Embolden(slot);
    if (loaded.oblique)
        FT_GlyphSlot_Oblique(slot);
    g.advance = round_pixels(slot->advance.x);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return g;
    const FT_Bitmap& bm = slot->bitmap;
    const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    const bool gray = bm.pixel_mode == FT_PIXEL_MODE_GRAY;
    if ((!mono && !gray) || bm.width == 0 || bm.rows == 0)
        return g;

    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    const std::size_t stride = (bm.width + 7) / 8;
    g.bits.assign(stride * bm.rows, 0);
    // The pitch is the step from one row down to the next; a negative one
    // means the buffer starts with the bottom row.
    const std::ptrdiff_t pitch = bm.pitch;
    const unsigned char* top_row =
        pitch >= 0 ? bm.buffer : bm.buffer - pitch * (static_cast<std::ptrdiff_t>(bm.rows) - 1);
    for (unsigned r = 0; r < bm.rows; ++r) {
        const unsigned char* src = top_row + pitch * static_cast<std::ptrdiff_t>(r);
        GLubyte* dst = g.bits.data() + stride * (bm.rows - 1 - r);  // bottom-up
        if (mono) {
            std::copy_n(src, stride, dst);
        } else {
            for (unsigned x = 0; x < bm.width; ++x) {
                if (src[x] >= kGrayThreshold)
                    dst[x / 8] |= static_cast<GLubyte>(0x80u >> (x % 8));
            }
        }
    }
    return g;
}

// ---- Outlines ------------------------------------------------------------------

using Point = std::array<double, 2>;
using Contour = std::vector<Point>;

// Collects a glyph outline as polylines in font units, flattening each curve
// into as many equal parameter steps as keep every chord within `tolerance`
// of the curve. A chord over a parameter step h of a curve with second
// derivative bounded by D lies within h^2 D / 8 of it; for a quadratic,
// D = 2 |p0 - 2c + p1|; for a cubic, D <= 6 max(|p0 - 2c1 + c2|, |c1 - 2c2 + p1|).
struct Flattener {
    double tolerance = 1;
    std::vector<Contour> contours;

    Point last() const { return contours.back().back(); }
    static Point pt(const FT_Vector* v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }

    int steps(double bound_numerator) const
    {
        // h^2 * numerator <= tolerance with h = 1 / n.
        const double n = std::ceil(std::sqrt(bound_numerator / tolerance));
        if (!(n >= 1))
            return 1;
        return n > kMaxCurveSegments ? kMaxCurveSegments : static_cast<int>(n);
    }

    void quadratic(const Point& p0, const Point& c, const Point& p1)
    {
        const double d = std::hypot(p0[0] - 2 * c[0] + p1[0], p0[1] - 2 * c[1] + p1[1]);
        const int n = steps(d / 4);
        Contour& out = contours.back();
        for (int k = 1; k <= n; ++k) {
            const double t = static_cast<double>(k) / n, u = 1 - t;
            out.push_back(
                {u * u * p0[0] + 2 * u * t * c[0] + t * t * p1[0], u * u * p0[1] + 2 * u * t * c[1] + t * t * p1[1]});
        }
    }

    void cubic(const Point& p0, const Point& c1, const Point& c2, const Point& p1)
    {
        const double d1 = std::hypot(p0[0] - 2 * c1[0] + c2[0], p0[1] - 2 * c1[1] + c2[1]);
        const double d2 = std::hypot(c1[0] - 2 * c2[0] + p1[0], c1[1] - 2 * c2[1] + p1[1]);
        const int n = steps(3 * std::max(d1, d2) / 4);
        Contour& out = contours.back();
        for (int k = 1; k <= n; ++k) {
            const double t = static_cast<double>(k) / n, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, e = t * t * t;
            out.push_back(
                {a * p0[0] + b * c1[0] + cc * c2[0] + e * p1[0], a * p0[1] + b * c1[1] + cc * c2[1] + e * p1[1]});
        }
    }

    static Flattener& self(void* user) { return *static_cast<Flattener*>(user); }
    static int move_to(const FT_Vector* to, void* user)
    {
        self(user).contours.push_back({pt(to)});
        return 0;
    }
    static int line_to(const FT_Vector* to, void* user)
    {
        self(user).contours.back().push_back(pt(to));
        return 0;
    }
    static int conic_to(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        Flattener& f = self(user);
        f.quadratic(f.last(), pt(control), pt(to));
        return 0;
    }
    static int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        Flattener& f = self(user);
        f.cubic(f.last(), pt(c1), pt(c2), pt(to));
        return 0;
    }

    // Drops repeated points and the closing point that repeats the first;
    // contours left with fewer than two points are dropped.
    void tidy()
    {
        for (Contour& c : contours) {
            c.erase(std::unique(c.begin(), c.end()), c.end());
            while (c.size() > 1 && c.back() == c.front())
                c.pop_back();
        }
        std::erase_if(contours, [](const Contour& c) { return c.size() < 2; });
    }
};

// Receives the GLU tessellator's output for one glyph through the *_DATA
// callbacks. With an edge-flag callback present the tessellator hands out
// separate triangles only. Vertices made where contours cross (combine) are
// owned here, at stable addresses, until the glyph is done.
struct TessBuilder {
    std::vector<Point> triangles;  // three points a triangle
    std::deque<std::array<GLdouble, 3>> combined;
    bool failed = false;

    static TessBuilder& self(void* data) { return *static_cast<TessBuilder*>(data); }
    static void begin(GLenum, void*) {}
    static void edge_flag(GLboolean, void*) {}
    static void vertex(void* vertex_data, void* data)
    {
        const auto* v = static_cast<const GLdouble*>(vertex_data);
        self(data).triangles.push_back({v[0], v[1]});
    }
    static void end(void*) {}
    static void combine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data)
    {
        TessBuilder& b = self(data);
        b.combined.push_back({coords[0], coords[1], coords[2]});
        *out = b.combined.back().data();
    }
    static void error(GLenum, void* data) { self(data).failed = true; }
};

struct TessDeleter {
    void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};
using TessPtr = std::unique_ptr<GLUtesselator, TessDeleter>;

using GluCallback = void (*)();  // the tessellator's generic callback type

TessPtr new_tessellator()
{
    TessPtr tess(gluNewTess());
    if (!tess)
        return nullptr;
    GLUtesselator* t = tess.get();
    gluTessCallback(t, GLU_TESS_BEGIN_DATA, reinterpret_cast<GluCallback>(&TessBuilder::begin));
    gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<GluCallback>(&TessBuilder::edge_flag));
    gluTessCallback(t, GLU_TESS_VERTEX_DATA, reinterpret_cast<GluCallback>(&TessBuilder::vertex));
    gluTessCallback(t, GLU_TESS_END_DATA, reinterpret_cast<GluCallback>(&TessBuilder::end));
    gluTessCallback(t, GLU_TESS_COMBINE_DATA, reinterpret_cast<GluCallback>(&TessBuilder::combine));
    gluTessCallback(t, GLU_TESS_ERROR_DATA, reinterpret_cast<GluCallback>(&TessBuilder::error));
    gluTessNormal(t, 0, 0, 1);
    return tess;
}

// Triangles filling the contours (in em units) under the fill rule, each
// turned counter-clockwise as seen from +z.
std::vector<Point> tessellate(GLUtesselator* tess, const std::vector<Contour>& contours, bool even_odd)
{
    std::vector<std::array<GLdouble, 3>> input;
    std::size_t total = 0;
    for (const Contour& c : contours)
        total += c.size();
    input.reserve(total);  // the tessellator keeps pointers into it
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, even_odd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);

    TessBuilder builder;
    gluTessBeginPolygon(tess, &builder);
    for (const Contour& c : contours) {
        if (c.size() < 3)
            continue;
        gluTessBeginContour(tess);
        for (const Point& p : c) {
            input.push_back({p[0], p[1], 0});
            gluTessVertex(tess, input.back().data(), input.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    if (builder.failed)
        return {};
    std::vector<Point>& tris = builder.triangles;
    tris.resize(tris.size() - tris.size() % 3);
    for (std::size_t i = 0; i < tris.size(); i += 3) {
        const Point &a = tris[i], &b = tris[i + 1], &c = tris[i + 2];
        const double cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        if (cross < 0)
            std::swap(tris[i + 1], tris[i + 2]);
    }
    return std::move(tris);
}

struct OutlineGlyph {
    std::vector<Contour> contours;  // em units
    bool even_odd = false;
    bool fill_left = false;  // the filled side of each contour, seen along it
    GLYPHMETRICSFLOAT metrics;
};

OutlineGlyph load_outline(FT_Face face, const LoadedFace& loaded, FT_UInt index, double deviation)
{
    OutlineGlyph g;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return g;
    FT_GlyphSlot slot = face->glyph;
    const double em = face->units_per_EM > 0 ? face->units_per_EM : 1;
    double advance = static_cast<double>(slot->advance.x);
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        g.metrics.gmfCellIncX = static_cast<float>(advance / em);
        return g;
    }
    FT_Outline& outline = slot->outline;
    if (loaded.embolden) {
        const FT_Pos strength = static_cast<FT_Pos>(em / kEmboldenDivisor);
        FT_Outline_Embolden(&outline, strength);
        advance += static_cast<double>(strength);
    }
    if (loaded.oblique) {
        FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
        FT_Outline_Transform(&outline, &shear);
    }

    Flattener flat;
    flat.tolerance = deviation > 0 ? deviation * em : 1.0;
    FT_Outline_Funcs funcs{};
    funcs.move_to = &Flattener::move_to;
    funcs.line_to = &Flattener::line_to;
    funcs.conic_to = &Flattener::conic_to;
    funcs.cubic_to = &Flattener::cubic_to;
    if (outline.n_contours > 0 && FT_Outline_Decompose(&outline, &funcs, &flat) == 0) {
        flat.tidy();
        g.contours = std::move(flat.contours);
        for (Contour& c : g.contours)
            for (Point& p : c)
                p = {p[0] / em, p[1] / em};
    }
    g.even_odd = (outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
    g.fill_left = FT_Outline_Get_Orientation(&outline) == FT_ORIENTATION_POSTSCRIPT;

    FT_BBox box{};
    if (!g.contours.empty() && FT_Outline_Get_BBox(&outline, &box) == 0) {
        g.metrics.gmfBlackBoxX = static_cast<float>((box.xMax - box.xMin) / em);
        g.metrics.gmfBlackBoxY = static_cast<float>((box.yMax - box.yMin) / em);
        g.metrics.gmfptGlyphOrigin = {static_cast<float>(box.xMin / em), static_cast<float>(box.yMax / em)};
    }
    g.metrics.gmfCellIncX = static_cast<float>(advance / em);
    return g;
}

void emit_polygons(GLUtesselator* tess, const OutlineGlyph& g, double extrusion)
{
    const std::vector<Point> tris = tessellate(tess, g.contours, g.even_odd);
    const double back = -extrusion;
    glFrontFace(GL_CCW);
    glBegin(GL_TRIANGLES);
    glNormal3d(0, 0, 1);
    for (const Point& p : tris)
        glVertex3d(p[0], p[1], 0);
    if (extrusion != 0) {
        // The back, seen from -z: each triangle in the other order.
        glNormal3d(0, 0, -1);
        for (std::size_t i = 0; i < tris.size(); i += 3) {
            glVertex3d(tris[i][0], tris[i][1], back);
            glVertex3d(tris[i + 2][0], tris[i + 2][1], back);
            glVertex3d(tris[i + 1][0], tris[i + 1][1], back);
        }
    }
    glEnd();
    if (extrusion == 0)
        return;

    // Side walls: one quad per contour edge, facing away from the filled side.
    glBegin(GL_QUADS);
    for (const Contour& c : g.contours) {
        for (std::size_t i = 0; i < c.size(); ++i) {
            const Point& a = c[i];
            const Point& b = c[(i + 1) % c.size()];
            const double dx = b[0] - a[0], dy = b[1] - a[1];
            const double len = std::hypot(dx, dy);
            if (len == 0)
                continue;
            if (g.fill_left) {
                glNormal3d(dy / len, -dx / len, 0);
                glVertex3d(a[0], a[1], 0);
                glVertex3d(a[0], a[1], back);
                glVertex3d(b[0], b[1], back);
                glVertex3d(b[0], b[1], 0);
            } else {
                glNormal3d(-dy / len, dx / len, 0);
                glVertex3d(a[0], a[1], 0);
                glVertex3d(b[0], b[1], 0);
                glVertex3d(b[0], b[1], back);
                glVertex3d(a[0], a[1], back);
            }
        }
    }
    glEnd();
}

void emit_lines(const OutlineGlyph& g, double extrusion)
{
    const double back = -extrusion;
    auto loops = [&g](double z) {
        for (const Contour& c : g.contours) {
            glBegin(GL_LINE_LOOP);
            for (const Point& p : c)
                glVertex3d(p[0], p[1], z);
            glEnd();
        }
    };
    loops(0);
    if (extrusion == 0)
        return;
    loops(back);
    glBegin(GL_LINES);
    for (const Contour& c : g.contours) {
        for (const Point& p : c) {
            glVertex3d(p[0], p[1], 0);
            glVertex3d(p[0], p[1], back);
        }
    }
    glEnd();
}

}  // namespace
}  // namespace detail

using namespace detail;

BOOL wglUseFontBitmaps(HDC hdc, DWORD first, DWORD count, DWORD listBase)
{
    const FontRec* font = nullptr;
    const LoadedFace loaded = usable_face(hdc, count, listBase, font);
    if (!loaded.face)
        return FALSE;
    const FtSizePtr size = NewFaceSize(loaded.face, font->logfont.lfHeight);
    if (!size)
        return fail<BOOL>(ERROR_GEN_FAILURE, FALSE);

    PlainUnpacking unpacking;
    for (DWORD i = 0; i < count; ++i) {
        const BitmapGlyph g = render_bitmap(loaded.face, loaded, glyph_index(loaded.face, *font, first + i));
        // An empty glyph (a space) still hands GL a pointer: Mesa compiles a
        // bitmap without data into a list that does not move the raster
        // position when called.
        static const GLubyte kNoBits = 0;
        glNewList(listBase + i, GL_COMPILE);
        glBitmap(g.width, g.rows, static_cast<GLfloat>(-g.left), static_cast<GLfloat>(g.rows - g.top),
                 static_cast<GLfloat>(g.advance), 0, g.bits.empty() ? &kNoBits : g.bits.data());
        glEndList();
    }
    return TRUE;
}

BOOL wglUseFontOutlines(HDC hdc, DWORD first, DWORD count, DWORD listBase, float deviation, float extrusion, int format,
                        GLYPHMETRICSFLOAT* metrics)
{
    if (format != WGL_FONT_LINES && format != WGL_FONT_POLYGONS)
        return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    const FontRec* font = nullptr;
    const LoadedFace loaded = usable_face(hdc, count, listBase, font);
    if (!loaded.face)
        return FALSE;
    if (!FT_IS_SCALABLE(loaded.face))
        return fail<BOOL>(ERROR_NOT_SUPPORTED, FALSE);
    const TessPtr tess = new_tessellator();
    if (!tess)
        return fail<BOOL>(ERROR_NOT_ENOUGH_MEMORY, FALSE);

    for (DWORD i = 0; i < count; ++i) {
        const OutlineGlyph g = load_outline(loaded.face, loaded, glyph_index(loaded.face, *font, first + i),
                                            static_cast<double>(deviation));
        glNewList(listBase + i, GL_COMPILE);
        if (format == WGL_FONT_POLYGONS)
            emit_polygons(tess.get(), g, extrusion);
        else
            emit_lines(g, extrusion);
        glTranslated(static_cast<double>(g.metrics.gmfCellIncX), 0, 0);
        glEndList();
        if (metrics)
            metrics[i] = g.metrics;
    }
    return TRUE;
}

}  // namespace win
