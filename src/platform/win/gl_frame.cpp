// Offscreen frames (framebuffer objects) for reading back a whole rendered
// frame, whatever the window system does with the window's own pixels.
#include "win/gl_frame.h"

#include "win/error.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace win {
namespace {

// The framebuffer-object entry points, as the current context offers them
// (OpenGL 3.0, or the ARB extension under the same names).
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;  // for the pixel-pack buffer
};

// F is deduced from the member passed in, so the generic pointer GLX returns is cast to exactly
// that entry point's type. A non-null address does not prove that the context supports the
// function, which is why Create asks HasFramebufferObjects as well as Complete.
template <class F>
void Load(F& f, const char* name)
{
    f = reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// Looks for name as a whole word in a space-separated list. A hit counts only at the start or
// after a space, and only before a space or the end, so a longer name that merely begins with the
// same text does not match; the search then goes on behind it.
bool Listed(const char* list, const char* name)
{
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

// Whether the current context has framebuffer objects; false also with no
// context current (glGetString answers null then).
bool HasFramebufferObjects()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version)
        return false;
    constexpr long kFirstCoreVersion = 3;
    // strtol stops at the first non-digit: "4.6.0" gives 4 and passes, while "2.1" gives 2 and
    // falls through to the extension list.
    if (std::strtol(version, nullptr, 10) >= kFirstCoreVersion)
        return true;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && Listed(extensions, "GL_ARB_framebuffer_object");
}

// The table is filled once, on the first call, and the same addresses serve every later frame, the
// destructor included. An entry that was not found stays null.
const FramebufferCalls& Calls()
{
    static const FramebufferCalls calls = [] {
        FramebufferCalls c;
        Load(c.genFramebuffers, "glGenFramebuffers");
        Load(c.deleteFramebuffers, "glDeleteFramebuffers");
        Load(c.bindFramebuffer, "glBindFramebuffer");
        Load(c.checkFramebufferStatus, "glCheckFramebufferStatus");
        Load(c.framebufferRenderbuffer, "glFramebufferRenderbuffer");
        Load(c.genRenderbuffers, "glGenRenderbuffers");
        Load(c.deleteRenderbuffers, "glDeleteRenderbuffers");
        Load(c.bindRenderbuffer, "glBindRenderbuffer");
        Load(c.renderbufferStorage, "glRenderbufferStorage");
        Load(c.bindBuffer, "glBindBuffer");
        return c;
    }();
    return calls;
}

// The other functions call these pointers without testing them, so Create refuses to make a frame
// unless every one is present.
bool Complete(const FramebufferCalls& c)
{
    return c.genFramebuffers && c.deleteFramebuffers && c.bindFramebuffer && c.checkFramebufferStatus &&
           c.framebufferRenderbuffer && c.genRenderbuffers && c.deleteRenderbuffers && c.bindRenderbuffer &&
           c.renderbufferStorage && c.bindBuffer;
}

// The colour format closest to the pixel format's: 5-6-5 for a 16-bit
// format, so that the frame is quantised as the window's would be; eight
// bits a channel otherwise, with alpha when the format has it.
GLenum ColourFormat(const PIXELFORMATDESCRIPTOR& f)
{
    constexpr int kHighColourChannelBits = 6;
    // Red, green and blue of 5, 6 and 5 bits without alpha give GL_RGB565; 5-5-5 with one alpha
    // bit goes on to GL_RGBA8, because 5-6-5 could not hold the alpha.
    if (f.cRedBits > 0 && f.cRedBits <= kHighColourChannelBits && f.cGreenBits <= kHighColourChannelBits &&
        f.cBlueBits <= kHighColourChannelBits && f.cAlphaBits == 0)
        return GL_RGB565;
    return f.cAlphaBits > 0 ? GL_RGBA8 : GL_RGB8;
}

// The depth (and stencil) formats to try, best first; none for a format
// without a depth or stencil buffer.
std::vector<GLenum> DepthFormats(const PIXELFORMATDESCRIPTOR& f)
{
    constexpr int kShortDepthBits = 16, kMidDepthBits = 24;
    // Stencil is tested first, so a format with stencil gets the packed 24+8 layout whatever depth
    // it asks for.
    if (f.cStencilBits > 0)
        return {GL_DEPTH24_STENCIL8};
    if (f.cDepthBits == 0)
        return {};
    if (f.cDepthBits <= kShortDepthBits)
        return {GL_DEPTH_COMPONENT16};
    if (f.cDepthBits <= kMidDepthBits)
        return {GL_DEPTH_COMPONENT24};
    // More than 24 bits, such as 32, tries 32 first and falls back to 24 when the driver refuses
    // it.
    return {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT24};
}

// GL errors stay pending until they are read, so old ones are cleared before a step whose own
// outcome is tested with glGetError.
void DrainErrors()
{
    // Bounded: a context that is lost may keep answering with an error.
    constexpr int kMaxPendingErrors = 32;
    for (int i = 0; i < kMaxPendingErrors && glGetError() != GL_NO_ERROR; ++i) {}
}

}  // namespace

// Builds the framebuffer with a colour and, if wanted, a depth renderbuffer, and returns it
// unbound with the caller's bindings restored. On failure it returns null and the last error tells
// the cause.
std::unique_ptr<OffscreenFrame> OffscreenFrame::Create(const PIXELFORMATDESCRIPTOR& format, int width, int height)
{
    if (!wglGetCurrentContext() || !glGetString(GL_VERSION)) {
        SetLastError(ERROR_INVALID_OPERATION);
        return nullptr;
    }
    const FramebufferCalls& c = Calls();
    if (!HasFramebufferObjects() || !Complete(c)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Both sides must lie within 1 and the renderbuffer limit of the context.
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DrainErrors();

    std::unique_ptr<OffscreenFrame> frame(new OffscreenFrame);
    frame->width_ = width;
    frame->height_ = height;
    GLint previousRenderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);
    c.genFramebuffers(1, &frame->framebuffer_);
    c.genRenderbuffers(1, &frame->colour_);
    c.bindRenderbuffer(GL_RENDERBUFFER, frame->colour_);
    c.renderbufferStorage(GL_RENDERBUFFER, ColourFormat(format), width, height);

    frame->Bind();
    c.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frame->colour_);
    bool complete = false;
    const std::vector<GLenum> depthFormats = DepthFormats(format);
    if (depthFormats.empty()) {
        complete = c.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    } else {
        c.genRenderbuffers(1, &frame->depth_);
        c.bindRenderbuffer(GL_RENDERBUFFER, frame->depth_);
        // Each try gives the same renderbuffer new storage; the first format that is both
        // allocated and accepted as complete ends the loop.
        for (GLenum depthFormat : depthFormats) {
            DrainErrors();
            c.renderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
            if (glGetError() != GL_NO_ERROR)
                continue;
            const GLenum attachment =
                depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
            c.framebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, frame->depth_);
            complete = c.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            if (complete)
                break;
            // Detaches the rejected format so that the next try starts from the colour attachment
            // alone.
            c.framebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
        }
    }
    c.bindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previousRenderbuffer));
    frame->Unbind();
    if (!complete || glGetError() != GL_NO_ERROR) {
        // The destructor deletes whatever names were generated up to here.
        frame.reset();
        SetLastError(ERROR_GEN_FAILURE);
        return nullptr;
    }
    return frame;
}

// Needs the context that made the frame to be current. Unbinding comes first, since deleting a
// bound framebuffer would leave binding 0 in place instead of the one saved by Bind.
OffscreenFrame::~OffscreenFrame()
{
    const FramebufferCalls& c = Calls();
    Unbind();
    if (framebuffer_)
        c.deleteFramebuffers(1, &framebuffer_);
    if (colour_)
        c.deleteRenderbuffers(1, &colour_);
    if (depth_)
        c.deleteRenderbuffers(1, &depth_);
}

void OffscreenFrame::Bind()
{
    // A second Bind must not save this frame's own name as the previous one. Calls are not
    // counted: one Unbind ends them all.
    if (bound_)
        return;
    // Draw and read targets can differ, so each is saved separately, although the bind below sets
    // both.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead_);
    Calls().bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    bound_ = true;
}

void OffscreenFrame::Unbind()
{
    if (!bound_)
        return;
    const FramebufferCalls& c = Calls();
    c.bindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw_));
    c.bindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead_));
    bound_ = false;
}

// Copies the frame to the caller's memory top row first with the high byte zero. The stride is in
// bytes: a width of 100 needs at least 400, and 512 leaves 112 bytes untouched after each row. On
// failure nothing is written to pixels.
BOOL OffscreenFrame::Read(std::uint32_t* pixels, std::size_t strideBytes)
{
    if (!pixels || strideBytes % sizeof(std::uint32_t) != 0 ||
        strideBytes < static_cast<std::size_t>(width_) * sizeof(std::uint32_t)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const FramebufferCalls& c = Calls();
    const bool wasBound = bound_;
    Bind();
    DrainErrors();

    // Rows come bottom-up and packed, each pixel one 0xAARRGGBB value.
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    GLint packBuffer = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    // With a pack buffer bound, glReadPixels would take the pointer as an offset into that buffer.
    c.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // The caller's pack settings could swap, skip or pad the data and overrun rows, so each is set
    // to its plain value between push and pop.
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    glPopClientAttrib();
    c.bindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    const bool failed = glGetError() != GL_NO_ERROR;
    if (!wasBound)
        Unbind();
    if (failed) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }

    constexpr std::uint32_t kRgbBits = 0x00FFFFFF;
    auto* out = reinterpret_cast<unsigned char*>(pixels);
    for (int y = 0; y < height_; ++y) {
        // Flips the image: with a height of 3, output row 0 comes from GL row 2.
        const std::uint32_t* in =
            rows.data() + static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(width_);
        auto* row = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) * strideBytes);
        for (int x = 0; x < width_; ++x)
            row[x] = in[x] & kRgbBits;
    }
    return TRUE;
}

}  // namespace win
