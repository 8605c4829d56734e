// TOpenGLPanel's display-list fonts: building 3D (outline) and 2D (bitmap)
// fonts from a TFont through the panel's device context, drawing texts with
// one list call each, and measuring 3D texts.
#include "Openglpanel.h"

#include "win/font.h"
#include "win/gdi.h"

#include <GL/gl.h>

#include <cstring>
#include <memory>

namespace {

// A copy of a TFont's GDI font, selected into a device context while a
// font is built from it, and deleted afterwards (which also deselects it).
class SelectedFontCopy {
public:
    SelectedFontCopy(win::HDC dc, const TFont& source)
    {
        win::LOGFONT description{};
        win::GetObject(source.Handle(), sizeof description, &description);
        font_ = win::CreateFontIndirect(&description);
        win::SelectObject(dc, font_);
    }
    ~SelectedFontCopy() { win::DeleteObject(font_); }
    SelectedFontCopy(const SelectedFontCopy&) = delete;
    SelectedFontCopy& operator=(const SelectedFontCopy&) = delete;

private:
    win::HFONT font_;
};

// The text's bytes up to its first zero byte.
std::size_t TextLength(const AnsiString& text) { return std::strlen(text.c_str()); }

// Whether every character of the text has a glyph in the range.
bool AllInRange(const char* text, std::size_t n, std::int32_t first, std::int32_t count)
{
    for (std::size_t i = 0; i < n; ++i) {
        const long long code = static_cast<unsigned char>(text[i]);
        if (code < first || code > static_cast<long long>(first) + count - 1)
            return false;
    }
    return true;
}

// Calls the lists of the text's characters, list base listBase - first.
void CallTextLists(std::uint32_t listBase, std::int32_t first, const char* text, std::size_t n)
{
    glListBase(listBase - static_cast<std::uint32_t>(first));
    glCallLists(static_cast<GLsizei>(n), GL_UNSIGNED_BYTE, text);
}

}  // namespace

OpenGLFont3D* TOpenGLPanel::Create3DFont(TFont* font, int first, int count, float deviation, float extrusion,
                                         int format)
{
    if (!font)
        return nullptr;
    const GLuint base = glGenLists(count);
    if (base == 0)
        return nullptr;
    auto record = std::make_unique<OpenGLFont3D>();
    record->firstGlyph = first;
    record->numGlyphs = count;
    record->listBase = base;
    record->extrusion = extrusion;
    record->glyphMetrics = new win::GLYPHMETRICSFLOAT[static_cast<std::size_t>(count)];

    SelectedFontCopy selected(DeviceContext, *font);
    // Glyphs the font cannot give stay empty lists with zero metrics. A
    // builder that refuses altogether (a font without outlines, no context,
    // no device context) leaves a font that draws nothing: it is not handed
    // out, and the record takes its lists with it.
    if (!win::wglUseFontOutlines(DeviceContext, static_cast<win::DWORD>(first), static_cast<win::DWORD>(count), base,
                                 deviation, extrusion, format, record->glyphMetrics))
        return nullptr;
    return record.release();
}

OpenGLFont2D* TOpenGLPanel::Create2DFont(TFont* font, int first, int count)
{
    if (!font)
        return nullptr;
    const GLuint base = glGenLists(count);
    if (base == 0)
        return nullptr;
    auto record = std::make_unique<OpenGLFont2D>();
    record->firstGlyph = first;
    record->numGlyphs = count;
    record->listBase = base;

    SelectedFontCopy selected(DeviceContext, *font);
    // As for outlines: a refused build hands out nothing and keeps no list.
    if (!win::wglUseFontBitmaps(DeviceContext, static_cast<win::DWORD>(first), static_cast<win::DWORD>(count), base))
        return nullptr;
    return record.release();
}

void TOpenGLPanel::Create3DFont()
{
    delete PanelFont3D;
    PanelFont3D = nullptr;
    PanelFont3D = Create3DFont(font3DType_.get(), Font3D_FirstGylph, Font3D_NumGylph, Font3D_MaxDeviation,
                               Font3D_Extrustion, font3DFormatCode_);
}

void TOpenGLPanel::Create2DFont()
{
    delete PanelFont2D;
    PanelFont2D = nullptr;
    PanelFont2D = Create2DFont(font2DType_.get(), Font2D_FirstGylph, Font2D_NumGylph);
}

void TOpenGLPanel::Draw3DText(OpenGLFont3D* font, const AnsiString& text)
{
    const std::size_t n = TextLength(text);
    if (!font || n == 0 || !AllInRange(text.c_str(), n, font->firstGlyph, font->numGlyphs))
        return;
    glPushAttrib(GL_LIST_BIT);
    // The glyph lists set their own winding; the caller's comes back after.
    GLint frontFace = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    CallTextLists(font->listBase, font->firstGlyph, text.c_str(), n);
    glFrontFace(static_cast<GLenum>(frontFace));
    glPopAttrib();
}

void TOpenGLPanel::Draw3DText(const AnsiString& text) { Draw3DText(PanelFont3D, text); }

void TOpenGLPanel::Draw2DText(OpenGLFont2D* font, const AnsiString& text)
{
    const std::size_t n = TextLength(text);
    if (!font || n == 0 || !AllInRange(text.c_str(), n, font->firstGlyph, font->numGlyphs))
        return;
    glPushAttrib(GL_LIST_BIT);
    CallTextLists(font->listBase, font->firstGlyph, text.c_str(), n);
    glPopAttrib();
}

void TOpenGLPanel::Draw2DText(const AnsiString& text) { Draw2DText(PanelFont2D, text); }

void TOpenGLPanel::Get3DTextSize(OpenGLFont3D* font, const AnsiString& text, double* size)
{
    const std::size_t n = TextLength(text);
    if (!font || !size || n == 0 || !font->glyphMetrics)
        return;
    double width = 0;
    double height = 0;
    const double depth = font->extrusion;
    for (std::size_t i = 0; i < n; ++i) {
        const char* c = text.c_str() + i;
        if (!AllInRange(c, 1, font->firstGlyph, font->numGlyphs)) {
            size[0] = size[1] = size[2] = 0.0;
            return;
        }
        const win::GLYPHMETRICSFLOAT& m = font->glyphMetrics[static_cast<unsigned char>(*c) - font->firstGlyph];
        if (i + 1 < n) {
            width += m.gmfCellIncX;
            height += m.gmfCellIncY;
        } else {
            width += m.gmfBlackBoxX;
            height += m.gmfBlackBoxY;
        }
    }
    size[0] = width;
    size[1] = height;
    size[2] = depth;
}

void TOpenGLPanel::Get3DTextSize(const AnsiString& text, double* size) { Get3DTextSize(PanelFont3D, text, size); }
