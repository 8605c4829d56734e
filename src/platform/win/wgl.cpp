// Pixel formats (scored GLX framebuffer configurations) and rendering
// contexts (GLX contexts) for windows.
#include <GL/gl.h>
#include <GL/glx.h>
#include <GL/glxext.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>

#include "win/display_lost.h"
#include "win/fault_hooks.h"
#include "win/state.h"

namespace win {
namespace detail {
namespace {

// Each thread has its own pair, set and cleared together. The record's current_thread mirrors it,
// so that other threads can tell that a context is taken; both sides must change together.
thread_local HGLRC t_current_context;
thread_local HDC t_current_dc;

// A failed query reads as 0, so callers treat an attribute that cannot be read as absent.
int attribute(Display* d, GLXFBConfig config, int name)
{
    int value = 0;
    if (glXGetFBConfigAttrib(d, config, name, &value) != Success)
        return 0;
    return value;
}

// Clamping keeps large values large: 300 becomes 255, where a bare cast would wrap to 44.
BYTE byte_of(int v) { return static_cast<BYTE>(std::clamp(v, 0, 255)); }

// The shift is the position of the lowest set bit: 0xFF00 gives 8. An empty mask is caught first,
// since countr_zero would return the full width of the type.
BYTE shift_of(unsigned long mask) { return mask ? static_cast<BYTE>(std::countr_zero(mask)) : 0; }

// Copies what it needs out of vi, so the caller may free vi afterwards. The GLX queries in here
// rely on the caller holding a usable DriverCall.
PixelFormat describe_config(Display* d, GLXFBConfig config, const XVisualInfo& vi)
{
    PixelFormat f;
    f.config = config;
    f.visual_id = vi.visualid;
    f.visual = vi.visual;
    f.visual_depth = vi.depth;
    f.visual_class = vi.c_class;
    f.double_buffer = attribute(d, config, GLX_DOUBLEBUFFER) != 0;
    f.stereo = attribute(d, config, GLX_STEREO) != 0;
    f.rgba = (attribute(d, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) != 0;
    const int caveat = attribute(d, config, GLX_CONFIG_CAVEAT);
    // Non-conformant configurations count as slow too, which ranks them behind the others in
    // ChoosePixelFormat.
    f.slow = caveat == GLX_SLOW_CONFIG || caveat == GLX_NON_CONFORMANT_CONFIG;
    f.samples = attribute(d, config, GLX_SAMPLES);
    f.drawable_types = attribute(d, config, GLX_DRAWABLE_TYPE);

    PIXELFORMATDESCRIPTOR& p = f.pfd;
    p.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    p.nVersion = 1;
    // Both flags can be set without a test because pixel_formats drops configurations lacking
    // GLX_WINDOW_BIT before it gets here.
    p.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW;
    if (f.drawable_types & GLX_PIXMAP_BIT)
        p.dwFlags |= PFD_DRAW_TO_BITMAP;
    // Only a single-buffered window can also be drawn on by the program's
    // own (non-OpenGL) drawing.
    p.dwFlags |= f.double_buffer ? PFD_DOUBLEBUFFER : PFD_SUPPORT_GDI;
    if (f.stereo)
        p.dwFlags |= PFD_STEREO;
    switch (attribute(d, config, GLX_SWAP_METHOD_OML)) {
    case GLX_SWAP_EXCHANGE_OML:
        p.dwFlags |= PFD_SWAP_EXCHANGE;
        break;
    case GLX_SWAP_COPY_OML:
        p.dwFlags |= PFD_SWAP_COPY;
        break;
    default:
        break;
    }
    const bool palette_visual = vi.c_class == PseudoColor || vi.c_class == GrayScale;
    if (f.rgba && palette_visual)
        p.dwFlags |= PFD_NEED_PALETTE;

    p.iPixelType = f.rgba ? PFD_TYPE_RGBA : PFD_TYPE_COLORINDEX;
    p.cColorBits = byte_of(attribute(d, config, GLX_BUFFER_SIZE));
    p.cRedBits = byte_of(attribute(d, config, GLX_RED_SIZE));
    p.cGreenBits = byte_of(attribute(d, config, GLX_GREEN_SIZE));
    p.cBlueBits = byte_of(attribute(d, config, GLX_BLUE_SIZE));
    p.cAlphaBits = byte_of(attribute(d, config, GLX_ALPHA_SIZE));
    // Channel masks describe the pixel layout only for these two visual classes; in a palette
    // visual the pixel is an index.
    if (f.rgba && (vi.c_class == TrueColor || vi.c_class == DirectColor)) {
        p.cRedShift = shift_of(vi.red_mask);
        p.cGreenShift = shift_of(vi.green_mask);
        p.cBlueShift = shift_of(vi.blue_mask);
        if (p.cAlphaBits > 0) {
            // Alpha takes the lowest bits the colour channels leave free.
            const unsigned long colour = vi.red_mask | vi.green_mask | vi.blue_mask;
            // With 8-bit channels the masks join to 0xFFFFFF, and the lowest bit of the complement
            // is 24.
            p.cAlphaShift = shift_of(~colour);
        }
    }
    p.cAccumRedBits = byte_of(attribute(d, config, GLX_ACCUM_RED_SIZE));
    p.cAccumGreenBits = byte_of(attribute(d, config, GLX_ACCUM_GREEN_SIZE));
    p.cAccumBlueBits = byte_of(attribute(d, config, GLX_ACCUM_BLUE_SIZE));
    p.cAccumAlphaBits = byte_of(attribute(d, config, GLX_ACCUM_ALPHA_SIZE));
    p.cAccumBits = byte_of(p.cAccumRedBits + p.cAccumGreenBits + p.cAccumBlueBits + p.cAccumAlphaBits);
    p.cDepthBits = byte_of(attribute(d, config, GLX_DEPTH_SIZE));
    p.cStencilBits = byte_of(attribute(d, config, GLX_STENCIL_SIZE));
    p.cAuxBuffers = byte_of(attribute(d, config, GLX_AUX_BUFFERS));
    p.iLayerType = PFD_MAIN_PLANE;
    return f;
}

// Distance of a buffer size from the one asked; a shortfall counts double.
int distance(int have, int want) { return have < want ? 2 * (want - have) : have - want; }

// Format numbers start at 1, so 0 can mean that none is set. The lookup loads the list on first
// use, and the pointer holds only until release_gl_all clears that list.
const PixelFormat* format_of(int index)
{
    const std::vector<PixelFormat>* formats = pixel_formats();
    if (!formats || index < 1 || index > static_cast<int>(formats->size()))
        return nullptr;
    return &(*formats)[static_cast<std::size_t>(index - 1)];
}

// Releases the calling thread's current context, if any.
void release_current()
{
    State& s = state();
    if (t_current_context) {
        // Once the connection is lost no GLX call may be made, but the bookkeeping below still has
        // to run.
        if (s.dpy && !s.lost) {
            x11::ErrorTrap trap;
            if (DriverCall call; call.usable())
                glXMakeContextCurrent(s.dpy, None, None, nullptr);
        }
        // The context is looked up by handle because its record may be gone. If current_thread
        // stayed set, other threads would keep getting ERROR_BUSY for this context.
        if (ContextRec* c = find_context(t_current_context))
            c->current_thread = std::thread::id{};
    }
    t_current_context = nullptr;
    t_current_dc = nullptr;
}

// Returns an empty GlxContext when the driver cannot be used. Callers set up an ErrorTrap first,
// since the server may report a failed creation as an X error. A null share makes a context with
// lists of its own.
GlxContext create_glx_context(const PixelFormat& f, GLXContext share)
{
    DriverCall call;
    if (!call.usable())
        return GlxContext();
    return GlxContext(
        glXCreateNewContext(state().dpy, f.config, f.rgba ? GLX_RGBA_TYPE : GLX_COLOR_INDEX_TYPE, share, True));
}

}  // namespace

ContextRec* find_context(HGLRC context)
{
    if (!context)
        return nullptr;
    State& s = state();
    auto it = s.contexts.find(context.value());
    return it == s.contexts.end() ? nullptr : &it->second;
}

// Builds the list once and then serves it from the shared state, so format numbers stay stable
// until release_gl_all. A failure is not remembered: the next call tries again.
const std::vector<PixelFormat>* pixel_formats()
{
    State& s = state();
    if (s.formats_loaded)
        return &s.formats;
    Display* d = display();
    if (!d)
        return nullptr;
    // The first GLX call of a program also loads and sets up the driver,
    // many round trips to the server.
    DriverCall call;
    // The DriverCall stays alive to the end of the function and so also covers the queries made by
    // attribute and describe_config.
    if (!call.usable())
        return fail<decltype(&s.formats)>(ERROR_DEVICE_NOT_AVAILABLE, nullptr);
    int error_base = 0, event_base = 0;
    if (!glXQueryExtension(d, &error_base, &event_base))
        return fail<decltype(&s.formats)>(ERROR_NOT_SUPPORTED, nullptr);

    int count = 0;
    x11::ErrorTrap trap;
    GLXFBConfig* configs = glXGetFBConfigs(d, s.screen, &count);
    // An X error can come together with a non-null array, which then still has to be freed.
    if (!configs || !trap.ok()) {
        if (configs)
            XFree(configs);
        return fail<decltype(&s.formats)>(ERROR_NOT_SUPPORTED, nullptr);
    }
    for (int i = 0; i < count; ++i) {
        const int render = attribute(d, configs[i], GLX_RENDER_TYPE);
        if (!(attribute(d, configs[i], GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT))
            continue;
        if (!(render & (GLX_RGBA_BIT | GLX_COLOR_INDEX_BIT)))
            continue;
        // Without an X visual no window could be created for the configuration.
        if (attribute(d, configs[i], GLX_VISUAL_ID) == 0)
            continue;
        XVisualInfo* vi = glXGetVisualFromFBConfig(d, configs[i]);
        if (!vi)
            continue;
        // The position after filtering, plus one, is the format number that programs see; skipped
        // configurations leave no gaps.
        s.formats.push_back(describe_config(d, configs[i], *vi));
        XFree(vi);
    }
    // The array is kept, not freed, because the formats hold configurations taken from it;
    // release_gl_all frees it.
    s.fbconfigs = configs;
    // Set last, so that no early return above can mark an incomplete list as loaded.
    s.formats_loaded = true;
    return &s.formats;
}

void forget_window_gl(HWND hwnd)
{
    // A context drawing into a window that goes must not stay current on it.
    if (t_current_dc) {
        const DcRec* dc = find_dc(t_current_dc);
        // A device context that is no longer found cannot show which window it belonged to, so the
        // current context is released in that case as well. Only the calling thread's context is
        // looked at.
        if (!dc || dc->hwnd == hwnd)
            release_current();
    }
}

// Can be called repeatedly, since the pointer is cleared at the end. After the connection is lost
// the pointer is just dropped.
void GlxContext::reset()
{
    if (!context_)
        return;
    const State& s = state();
    if (s.dpy && !s.lost) {
        x11::ErrorTrap trap;
        if (DriverCall call; call.usable())
            glXDestroyContext(s.dpy, context_);
    }
    context_ = nullptr;
}

void release_gl_all()
{
    State& s = state();
    // This must come before the records are cleared, because release_current looks up the
    // context's record to mark it as free.
    release_current();
    s.contexts.clear();
    s.formats.clear();
    // Freed after the formats that refer to its entries are gone. With formats_loaded reset, a
    // later pixel_formats call starts afresh.
    if (s.fbconfigs)
        XFree(s.fbconfigs);
    s.fbconfigs = nullptr;
    s.formats_loaded = false;
}

}  // namespace detail

using namespace detail;

// Returns 0 for a number outside the list.
VisualID x11::visual_of_pixel_format(int format)
{
    const PixelFormat* f = format_of(format);
    return f ? f->visual_id : 0;
}

// ---- Pixel formats -------------------------------------------------------------

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd)
{
    // An error handed out by take makes the call fail at once, before its arguments are checked.
    // The other entry points that call take follow the same pattern.
    if (auto error = fault::detail::take("ChoosePixelFormat"))
        return fail<int>(*error, 0);
    if (!find_dc(hdc))
        return fail<int>(ERROR_INVALID_HANDLE, 0);
    if (!pfd)
        return fail<int>(ERROR_INVALID_PARAMETER, 0);
    const std::vector<PixelFormat>* formats = pixel_formats();
    if (!formats)
        return 0;
    const State& s = state();
    const PIXELFORMATDESCRIPTOR& want = *pfd;
    const DWORD flags = want.dwFlags;
    const bool double_dontcare = flags & PFD_DOUBLEBUFFER_DONTCARE;
    const bool stereo_dontcare = flags & PFD_STEREO_DONTCARE;
    // Zero switches off the depth test below, but the score still counts the depth bits a format
    // has, so a shallower buffer is preferred.
    const int want_depth = (flags & PFD_DEPTH_DONTCARE) ? 0 : want.cDepthBits;

    using Score = std::tuple<int, int, int, int, int, int, int>;
    // Holds a format number, not an index; 0 means that nothing has matched yet.
    int best = 0;
    Score best_score{};
    for (std::size_t i = 0; i < formats->size(); ++i) {
        const PixelFormat& f = (*formats)[i];
        const PIXELFORMATDESCRIPTOR& have = f.pfd;
        // These tests reject a format only for lacking something outright; amounts are left to the
        // score. A request for 32 depth bits accepts 24 but not 0. Auxiliary buffers are the
        // exception: their full number must be there.
        if (have.iPixelType != want.iPixelType)
            continue;
        if ((flags & PFD_DRAW_TO_WINDOW) && !(have.dwFlags & PFD_DRAW_TO_WINDOW))
            continue;
        if ((flags & PFD_DRAW_TO_BITMAP) && !(have.dwFlags & PFD_DRAW_TO_BITMAP))
            continue;
        if ((flags & PFD_SUPPORT_OPENGL) && !(have.dwFlags & PFD_SUPPORT_OPENGL))
            continue;
        if ((flags & PFD_SUPPORT_GDI) && !(have.dwFlags & PFD_SUPPORT_GDI))
            continue;
        if (!double_dontcare && (flags & PFD_DOUBLEBUFFER) && !f.double_buffer)
            continue;
        if (!stereo_dontcare && (flags & PFD_STEREO) && !f.stereo)
            continue;
        if (want_depth > 0 && have.cDepthBits == 0)
            continue;
        if (want.cAlphaBits > 0 && have.cAlphaBits == 0)
            continue;
        if (want.cStencilBits > 0 && have.cStencilBits == 0)
            continue;
        if (want.cAccumBits > 0 && have.cAccumBits == 0)
            continue;
        if (have.cAuxBuffers < want.cAuxBuffers)
            continue;

        // For 24 wanted bits, 32 costs 8 while 16 costs 2 * 8 = 16, so the larger buffer wins. A
        // request of 0 bits states no preference.
        const int colour = want.cColorBits ? distance(have.cColorBits, want.cColorBits) : 0;
        const int depth = distance(have.cDepthBits, want_depth);
        // Adds up what the format has beyond the request. Multisampling and an unrequested
        // accumulation buffer weigh 2 each, the other items 1, so unrequested stencil and alpha
        // together equal multisampling alone.
        int extras = 0;
        if (f.samples > 0)
            extras += 2;
        if (want.cAccumBits == 0 && have.cAccumBits > 0)
            extras += 2;
        if (want.cStencilBits == 0 && have.cStencilBits > 0)
            ++extras;
        if (want.cAlphaBits == 0 && have.cAlphaBits > 0)
            ++extras;
        if (f.visual_depth != s.default_depth)
            ++extras;  // another visual than the screen's
        // A request without the double-buffer flag still accepts a double-buffered format, but
        // prefers a single-buffered one if all earlier scores are equal. Stereo works the same
        // way.
        const int buffering = (!double_dontcare && !(flags & PFD_DOUBLEBUFFER) && f.double_buffer) ? 1 : 0;
        const int stereo = (!stereo_dontcare && !(flags & PFD_STEREO) && f.stereo) ? 1 : 0;
        // Tuples compare from left to right, so a slow format loses to any other that passed the
        // tests, however well its sizes fit. The index at the end breaks ties in favour of the
        // lower number.
        const Score score{f.slow ? 1 : 0, colour, depth, extras, buffering, stereo, static_cast<int>(i)};
        // The first match must be taken without comparing, because the initial all-zero score
        // would beat nearly every real one.
        if (!best || score < best_score) {
            best = static_cast<int>(i) + 1;
            best_score = score;
        }
    }
    if (!best)
        return fail<int>(ERROR_INVALID_PIXEL_FORMAT, 0);
    return best;
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*)
{
    // The descriptor argument is ignored; the number alone decides.
    if (auto error = fault::detail::take("SetPixelFormat"))
        return fail<BOOL>(*error, FALSE);
    const DcRec* dc = find_dc(hdc);
    if (!dc || !dc->hwnd)
        return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    WindowRec* w = find_window(dc->hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    // A window's format can be set only once; even repeating the same number fails.
    if (w->pixel_format != 0)
        return fail<BOOL>(ERROR_INVALID_PIXEL_FORMAT, FALSE);
    const PixelFormat* f = format_of(format);
    if (!f)
        return fail<BOOL>(ERROR_INVALID_PIXEL_FORMAT, FALSE);
    // An X window's visual is fixed at creation, so a different one needs a new X window. Formats
    // that share the window's visual leave it in place.
    if (XVisualIDFromVisual(w->visual) != f->visual_id) {
        // On failure pixel_format is still 0, so the call can be tried again.
        if (!recreate_x_window(*w, f->visual, f->visual_depth))
            return FALSE;
    }
    w->pixel_format = format;
    return TRUE;
}

int GetPixelFormat(HDC hdc)
{
    const DcRec* dc = find_dc(hdc);
    if (!dc || !dc->hwnd)
        return fail<int>(ERROR_INVALID_HANDLE, 0);
    const WindowRec* w = find_window(dc->hwnd);
    if (!w)
        return fail<int>(ERROR_INVALID_WINDOW_HANDLE, 0);
    // Zero marks a window for which SetPixelFormat has not yet succeeded.
    if (w->pixel_format == 0)
        return fail<int>(ERROR_INVALID_PIXEL_FORMAT, 0);
    return w->pixel_format;
}

int DescribePixelFormat(HDC hdc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* pfd)
{
    if (auto error = fault::detail::take("DescribePixelFormat"))
        return fail<int>(*error, 0);
    if (!find_dc(hdc))
        return fail<int>(ERROR_INVALID_HANDLE, 0);
    const std::vector<PixelFormat>* formats = pixel_formats();
    if (!formats)
        return 0;
    const int count = static_cast<int>(formats->size());
    // Without a descriptor the call only asks for the highest format number, and the format
    // argument is not checked.
    if (!pfd)
        return count;
    const PixelFormat* f = format_of(format);
    if (!f)
        return fail<int>(ERROR_INVALID_PARAMETER, 0);

    // Works on a copy, so that the changes below do not reach the shared list.
    PIXELFORMATDESCRIPTOR described = f->pfd;
    // Presents the format as 8-bit RGBA with a palette: red in bits 0 to 2, green in 3 to 5, blue
    // in 6 and 7. Full intensity is 0x07 | 0x38 | 0xC0 = 0xFF.
    if (fault::detail::take_palettized332()) {
        described.iPixelType = PFD_TYPE_RGBA;
        described.dwFlags |= PFD_NEED_PALETTE;
        described.cColorBits = 8;
        described.cRedBits = 3;
        described.cRedShift = 0;
        described.cGreenBits = 3;
        described.cGreenShift = 3;
        described.cBlueBits = 2;
        described.cBlueShift = 6;
        described.cAlphaBits = 0;
        described.cAlphaShift = 0;
    }
    // Never writes more than the caller's size allows: a smaller buffer gets the leading fields,
    // and in a larger one the rest stays untouched.
    std::memcpy(pfd, &described, std::min<std::size_t>(bytes, sizeof described));
    return count;
}

// ---- Contexts ------------------------------------------------------------------

HGLRC wglCreateContext(HDC hdc)
{
    if (auto error = fault::detail::take("wglCreateContext"))
        return fail<HGLRC>(*error, nullptr);
    const DcRec* dc = find_dc(hdc);
    if (!dc || !dc->hwnd)
        return fail<HGLRC>(ERROR_INVALID_HANDLE, nullptr);
    const WindowRec* w = find_window(dc->hwnd);
    if (!w)
        return fail<HGLRC>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    // A window without a format has number 0, which format_of rejects, so SetPixelFormat has to
    // come first.
    const PixelFormat* f = format_of(w->pixel_format);
    if (!f)
        return fail<HGLRC>(ERROR_INVALID_PIXEL_FORMAT, nullptr);

    x11::ErrorTrap trap;
    GlxContext glx = create_glx_context(*f, nullptr);
    // Both checks are needed: GLX can return a context although the server reported an error.
    if (!trap.ok() || !glx) {
        // The fallback code keeps a failure without an X error from being reported as
        // ERROR_SUCCESS.
        return fail<HGLRC>(trap.last_error() != ERROR_SUCCESS ? trap.last_error() : ERROR_INVALID_OPERATION, nullptr);
    }
    // The record is added only now, so a failed creation leaves nothing behind in the table.
    const HGLRC h{new_handle_value()};
    ContextRec& c = state().contexts[h.value()];
    c.handle = h;
    c.glx = std::move(glx);
    // Kept for make_current, which demands a window of the same format, and for wglShareLists,
    // which creates the context again from it.
    c.format = w->pixel_format;
    c.window = dc->hwnd;
    return h;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC context)
{
    if (auto error = fault::detail::take("wglMakeCurrent")) {
        // As a real failure: the thread is left with no current context.
        release_current();
        return fail<BOOL>(*error, FALSE);
    }
    return make_current(hdc, context);
}

namespace detail {

// Binds the context to the window behind hdc for the calling thread. Every failure also takes away
// the context that was current before, so a caller cannot go on drawing into the old window by
// mistake. A null context is a plain release and succeeds whatever hdc is.
BOOL make_current(HDC hdc, HGLRC context)
{
    if (!context) {
        release_current();
        return TRUE;
    }
    auto failed = [](DWORD error) {
        release_current();
        return fail<BOOL>(error, FALSE);
    };
    ContextRec* c = find_context(context);
    if (!c)
        return failed(ERROR_INVALID_HANDLE);
    const DcRec* dc = find_dc(hdc);
    if (!dc || !dc->hwnd)
        return failed(ERROR_INVALID_HANDLE);
    const WindowRec* w = find_window(dc->hwnd);
    if (!w)
        return failed(ERROR_INVALID_WINDOW_HANDLE);
    // The formats are compared, not the windows, so a context may draw into another window than
    // the one it was created for.
    if (w->pixel_format != c->format)
        return failed(ERROR_INVALID_PIXEL_FORMAT);
    const std::thread::id self = std::this_thread::get_id();
    // A context can be current in one thread at a time. An empty id means it is free, and making
    // it current again in the same thread is allowed.
    if (c->current_thread != std::thread::id{} && c->current_thread != self)
        return failed(ERROR_BUSY);

    State& s = state();
    x11::ErrorTrap trap;
    DriverCall call;
    // The same X window serves for drawing and reading.
    const Bool made = call.usable() && glXMakeContextCurrent(s.dpy, w->xid, w->xid, c->glx.get());
    if (!made || !trap.ok()) {
        const DWORD error = trap.last_error() != ERROR_SUCCESS ? trap.last_error() : ERROR_INVALID_OPERATION;
        // GLX leaves nothing current after a failure.
        if (ContextRec* previous = find_context(t_current_context))
            previous->current_thread = std::thread::id{};
        // Cleared before failed runs, so that release_current finds nothing to release and makes
        // no further GLX call.
        t_current_context = nullptr;
        t_current_dc = nullptr;
        return failed(error);
    }
    // Switching directly from one context to another frees the old one for use by other threads.
    if (t_current_context != context) {
        if (ContextRec* previous = find_context(t_current_context))
            previous->current_thread = std::thread::id{};
    }
    c = find_context(context);
    c->current_thread = self;
    // Stays set after the context is released; from then on wglShareLists refuses this context as
    // its second argument.
    c->ever_current = true;
    t_current_context = context;
    t_current_dc = hdc;
    return TRUE;
}

}  // namespace detail

HGLRC wglGetCurrentContext() { return t_current_context; }

bool detail::context_current() noexcept { return static_cast<bool>(t_current_context); }
HDC wglGetCurrentDC() { return t_current_dc; }

BOOL wglDeleteContext(HGLRC context)
{
    if (auto error = fault::detail::take("wglDeleteContext"))
        return fail<BOOL>(*error, FALSE);
    ContextRec* c = find_context(context);
    if (!c)
        return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    // The caller's own current context is released first and then deleted. One that is current in
    // another thread is refused, since this thread can only release its own.
    if (c->current_thread == std::this_thread::get_id()) {
        release_current();
    } else if (c->current_thread != std::thread::id{}) {
        return fail<BOOL>(ERROR_BUSY, FALSE);
    }
    // The handle is unknown from here on, so deleting it a second time gives ERROR_INVALID_HANDLE.
    state().contexts.erase(context.value());
    return TRUE;
}

BOOL wglShareLists(HGLRC first, HGLRC second)
{
    if (auto error = fault::detail::take("wglShareLists"))
        return fail<BOOL>(*error, FALSE);
    const ContextRec* a = find_context(first);
    ContextRec* b = find_context(second);
    if (!a || !b)
        return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    if (first == second)
        return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    // GLX fixes sharing when a context is created, so `second` can only be
    // re-created to share. A context that has been current may hold settings,
    // matrices, textures or lists that a new one would not have: it is refused
    // and left exactly as it is.
    if (b->ever_current)
        return fail<BOOL>(ERROR_BUSY, FALSE);
    // The format of `second` is used, not that of `first`, so the new context still suits the
    // windows the old one did.
    const PixelFormat* f = format_of(b->format);
    if (!f)
        return fail<BOOL>(ERROR_INVALID_PIXEL_FORMAT, FALSE);

    x11::ErrorTrap trap;
    GlxContext shared = create_glx_context(*f, a->glx.get());
    if (!trap.ok() || !shared) {
        return fail<BOOL>(trap.last_error() != ERROR_SUCCESS ? trap.last_error() : ERROR_INVALID_OPERATION, FALSE);
    }
    // Replaced only after the new context exists, so a failure leaves `second` usable as before.
    // Its handle, window and format do not change.
    b->glx = std::move(shared);
    return TRUE;
}

BOOL SwapBuffers(HDC hdc)
{
    if (auto error = fault::detail::take("SwapBuffers"))
        return fail<BOOL>(*error, FALSE);
    const DcRec* dc = find_dc(hdc);
    if (!dc || !dc->hwnd)
        return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    const WindowRec* w = find_window(dc->hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    const PixelFormat* f = format_of(w->pixel_format);
    if (!f)
        return fail<BOOL>(ERROR_INVALID_PIXEL_FORMAT, FALSE);
    // A single-buffered window has nothing to swap, which counts as success.
    if (!f->double_buffer)
        return TRUE;
    x11::ErrorTrap trap;
    if (DriverCall call; call.usable())
        glXSwapBuffers(state().dpy, w->xid);
    return trap.ok_or_set_last_error() ? TRUE : FALSE;
}

}  // namespace win
