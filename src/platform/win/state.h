// Inside the windowing layer: the records behind the handles and the one
// state object that owns them. Only the layer's own sources include this.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "win/dib.h"
#include "win/error.h"
#include "win/gdi.h"
#include "win/types.h"
#include "win/wgl.h"
#include "win/window.h"
#include "win/x11.h"

namespace win::detail {

// Sets the thread's last-error code and returns `result`, for one-line
// failure returns.
template <class T>
T fail(DWORD error, T result)
{
    SetLastError(error);
    return result;
}

// The X side of a window: its X window, the colour map made for it (0 when
// it uses its parent's or the screen's) and its graphics context (null until
// it is first drawn with).
struct XWindowResources {
    ::Window xid = 0;
    Colormap colormap = 0;
    GC gc = nullptr;
};

// Releases a window's X side, the X window before the colour map it may
// still use; nothing is sent over a lost connection. Every path that lets go
// of a window's X resources comes here, children before their parents.
void release_x_resources(const XWindowResources& x);

struct WindowRec {
    HWND handle;
    ::Window xid = 0;
    HWND parent;                 // null for a top-level window
    HWND owner;                  // a top-level window's owner, if any
    std::vector<HWND> children;  // in creation order
    WNDPROC proc = nullptr;
    void* user_data = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD ex_style = 0;
    UINT class_style = 0;
    int x = 0;  // client-area origin: parent's client coordinates or screen
    int y = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
    bool enabled = true;
    bool destroying = false;

    // Painting
    bool needs_paint = false;
    bool erase = false;
    RECT update;
    RECT paint_rect;
    bool paint_erase = false;

    // X resources
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;  // created for this window, freed with it; 0 if inherited
    GC gc = nullptr;
    bool mapped = false;
    bool reparented = false;                        // a window manager put a frame around it
    std::deque<std::pair<int, int>> pending_sizes;  // sizes requested, not yet confirmed

    std::vector<unsigned long> icon;  // _NET_WM_ICON payload
    int pixel_format = 0;
    HDC own_dc;

    // Double-click detection
    Time last_press_time = 0;
    unsigned last_press_button = 0;
    int last_press_x = 0;
    int last_press_y = 0;

    bool is_top_level() const { return !parent; }
    XWindowResources x_resources() const { return {xid, colormap, gc}; }
};

struct DcRec {
    HDC handle;
    HWND hwnd;  // null: the screen
    bool own = false;
    HPALETTE palette;
    bool palette_background = false;
    HFONT font;                          // the font selected into it; null when none
    std::optional<PrinterPage> printer;  // a printer context (CreatePrinterDC)
};

struct PaletteRec {
    std::vector<PALETTEENTRY> entries;
    bool stock = false;
};

struct FontRec;  // win/font_rec.h

struct GdiRec {
    HGDIOBJ handle;
    std::optional<PaletteRec> palette;
    std::shared_ptr<FontRec> font;
};

// Owns one GLX context and destroys it when it goes (nothing is sent over a
// lost connection). Every GLX context of the layer is held by one of these.
class GlxContext {
public:
    GlxContext() = default;
    explicit GlxContext(GLXContext context) : context_(context) {}
    ~GlxContext() { reset(); }
    GlxContext(GlxContext&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}
    GlxContext& operator=(GlxContext&& other) noexcept
    {
        if (this != &other) {
            reset();
            context_ = std::exchange(other.context_, nullptr);
        }
        return *this;
    }
    GLXContext get() const { return context_; }
    explicit operator bool() const { return context_ != nullptr; }
    // Destroys the context now (if any).
    void reset();

private:
    GLXContext context_ = nullptr;
};

struct ContextRec {
    HGLRC handle;
    GlxContext glx;
    int format = 0;
    std::thread::id current_thread;  // default id: current nowhere
    bool ever_current = false;
    HWND window;  // the window whose context created it
};

struct PixelFormat {
    GLXFBConfig config = nullptr;
    VisualID visual_id = 0;
    Visual* visual = nullptr;
    int visual_depth = 0;
    int visual_class = 0;
    bool double_buffer = false;
    bool stereo = false;
    bool rgba = true;
    bool slow = false;
    int samples = 0;
    int drawable_types = 0;
    PIXELFORMATDESCRIPTOR pfd;
};

struct SystemPaletteSlot {
    PALETTEENTRY colour;
    bool reserved = false;  // static colour
    bool used = false;
};

struct SharedSegment {
    int id = -1;
    ShmSeg server_id = 0;  // the server's name for it, once attached
    char* address = nullptr;
    std::size_t size = 0;
};

struct State {
    Display* dpy = nullptr;
    // The X server's time (ms) of the message being dispatched.
    unsigned long message_time = 0;
    bool lost = false;  // the connection died; nothing is reopened
    int screen = 0;
    ::Window root = 0;
    Visual* default_visual = nullptr;
    int default_depth = 0;
    Colormap default_colormap = 0;
    std::map<int, int> bits_per_pixel;  // depth -> pixmap bits per pixel
    // Cells of the default colormap handed out for 0x00RRGGBB colours when the
    // screen's visual is indexed (see pixels.cpp).
    std::unordered_map<std::uint32_t, unsigned long> default_colour_cells;

    struct Atoms {
        Atom wm_protocols = 0;
        Atom wm_delete_window = 0;
        Atom net_wm_ping = 0;
        Atom net_wm_name = 0;
        Atom utf8_string = 0;
        Atom net_wm_icon = 0;
        Atom net_wm_pid = 0;
        Atom net_wm_window_type = 0;
        Atom net_wm_window_type_normal = 0;
        Atom net_wm_window_type_dialog = 0;
        Atom net_wm_state = 0;
        Atom net_wm_state_modal = 0;
        Atom net_wm_state_skip_taskbar = 0;
        Atom net_active_window = 0;
        Atom motif_wm_hints = 0;
    } atoms;

    std::uintptr_t next_handle = 0x100;  // below are reserved values (HWND_BOTTOM ...)

    std::map<std::uintptr_t, std::unique_ptr<WindowRec>> windows;  // ordered: parents first
    std::unordered_map<::Window, HWND> by_xid;
    std::map<std::uintptr_t, DcRec> dcs;
    std::map<std::uintptr_t, GdiRec> objects;
    std::map<std::uintptr_t, ContextRec> contexts;

    HPALETTE stock_palette;

    bool formats_loaded = false;
    std::vector<PixelFormat> formats;
    GLXFBConfig* fbconfigs = nullptr;  // owned list the formats point into

    std::array<SystemPaletteSlot, SYSTEM_PALETTE_SIZE> system_palette{};

    // Graphics contexts of windows destroyed after the connection was lost:
    // freeing one is a request to the server, so they stay with the dead
    // connection, which is never closed either.
    std::vector<GC> lost_gcs;

    // Whether window images can be read through shared memory (the MIT-SHM
    // extension on a local server): unknown until the first read needs it;
    // false once an attach fails (a remote server).
    std::optional<bool> shm_usable;
    // The segment window images are read into, attached on the server's side
    // and kept for the next read (a fresh one would cost its page faults on
    // both sides each time); grown when a larger image is read.
    SharedSegment shm;

    std::deque<MSG> queue;
    bool quit_pending = false;
    int quit_code = 0;

    HWND focus;
    HWND active;  // top-level window holding the focus

    // Which virtual keys are down, as of the key messages taken from the
    // queue so far (GetKeyState); Shift, Control and Alt as X reported them
    // with the last key taken.
    std::array<bool, 256> keys_down{};

    // The dialogs of the modal loops running, innermost last.
    std::vector<HWND> modal_dialogs;
};

State& state();
std::uintptr_t new_handle_value();

// Lets go of the shared-memory segment of window reads (pixels.cpp), before
// the connection closes.
void release_shared_segment(State& s);

// The display connection, opened on first use; null (last error set) when
// there is none.
Display* display();

// Screen resolution in dots per inch for LOGPIXELSX/Y.
int x_dpi();

WindowRec* find_window(HWND hwnd);
DcRec* find_dc(HDC hdc);
PaletteRec* find_palette(HPALETTE palette);
ContextRec* find_context(HGLRC context);

// Top-level ancestor of a window (the window itself when it is top-level).
HWND top_level_of(HWND hwnd);
bool is_viewable(const WindowRec& w);    // shown, as are all its ancestors
bool input_enabled(const WindowRec& w);  // enabled, as are all its ancestors

// Sends a message; 0 when the window does not exist (any more).
LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Reads every X event that has arrived and turns it into messages or
// window state (update areas, geometry, focus).
void drain_x_events();

// GetDC, ReleaseDC and wglMakeCurrent for the layer's own use: the fault
// switch is meant for the program's calls only.
HDC get_dc(HWND hwnd);
int release_dc(HWND hwnd, HDC hdc);
BOOL make_current(HDC hdc, HGLRC context);

// GetDeviceCaps of a printer context.
int printer_caps(const PrinterPage& page, int index);

// Device contexts of a window that is being destroyed.
void forget_window_dcs(HWND hwnd);
// GL state of a window that is being destroyed.
void forget_window_gl(HWND hwnd);
// Events every X window of the layer listens to.
inline constexpr long kWindowEventMask = ExposureMask | StructureNotifyMask | PointerMotionMask | ButtonPressMask |
                                         ButtonReleaseMask | KeyPressMask | KeyReleaseMask | FocusChangeMask;

// Maps or unmaps the X window to match the window's visibility (a window of
// zero width or height stays unmapped: X has no empty windows).
void sync_mapping(WindowRec& w);
// Adds a rectangle to the window's update area.
void invalidate(WindowRec& w, const RECT& rect, bool erase);
// Paints now: validates, WM_ERASEBKGND if requested, WM_PAINT.
void paint_now(HWND hwnd);
// Keyboard focus moved to `hwnd` (null: away from the program's windows).
void focus_changed(HWND hwnd);

// Brings the innermost modal dialog to the front and gives it the focus:
// the answer to input that reaches a window disabled by it.
void bring_modal_dialog_forward();

// Keeps the window manager's size limits in step with a top-level window's
// size: a window without WS_THICKFRAME cannot be resized by the user.
void set_size_hints(const State& s, const WindowRec& w);

// Creates the window's X window anew with another visual (pixel formats).
bool recreate_x_window(WindowRec& w, Visual* visual, int depth);

// Pixel formats, loaded on first use. Empty (last error set) without GLX.
const std::vector<PixelFormat>* pixel_formats();

// Puts the static colours into the modelled system palette (once).
void init_system_palette();

// Destroys every rendering context and forgets the pixel formats (CloseDisplay).
void release_gl_all();

}  // namespace win::detail
