// The display connection (opened lazily, once), the X error trap, and the
// state object that owns every record of the layer.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <cstdlib>
#include <string_view>

#include "win/display_lost.h"
#include "win/state.h"

namespace win {
namespace detail {

State& state()
{
    // Never destroyed: the display connection and the records stay reachable
    // until the process ends, whatever order static destructors run in.
    static State* s = new State;
    return *s;
}

std::uintptr_t new_handle_value() { return state().next_handle++; }

namespace {

constexpr int kDefaultDpi = 96;

int glx_error_base = -1;
unsigned long untrapped_errors = 0;
thread_local std::vector<x11::ErrorTrap*> t_traps;

int dpi = kDefaultDpi;

// The X server's own resource database may name the screen resolution that
// desktop programs use (Xft.dpi); without it the customary 96 applies.
int read_dpi(Display* d)
{
    const char* resources = XResourceManagerString(d);
    if (!resources)
        return kDefaultDpi;
    std::string_view text(resources);
    constexpr std::string_view kKey = "Xft.dpi:";
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (line.substr(0, kKey.size()) == kKey) {
            const std::string value(line.substr(kKey.size()));
            const double v = std::strtod(value.c_str(), nullptr);
            if (v >= 1.0 && v <= 10000.0)
                return static_cast<int>(v + 0.5);
        }
        pos = end + 1;
    }
    return kDefaultDpi;
}

// Xlib calls this when the connection breaks. Where the layer's own calls
// broke it, they return failures from then on. Inside the GL driver, or
// inside XOpenDisplay (the display is not ours yet, and Xlib ends the
// process itself once this returns), nothing can return safely: the
// program's way out is taken there.
int on_io_error(Display* d)
{
    State& s = state();
    if (d == s.dpy)
        s.lost = true;
    if (d != s.dpy || in_driver())
        exit_for_lost_display();
    return 0;
}

// Called by Xlib after an I/O error instead of ending the process: the
// connection is marked lost, and every later call fails cleanly.
void on_io_error_exit(Display*, void*) { state().lost = true; }

}  // namespace

int x_dpi() { return dpi; }

Display* display()
{
    State& s = state();
    if (s.lost)
        return fail<Display*>(ERROR_DEVICE_NOT_AVAILABLE, nullptr);
    if (s.dpy)
        return s.dpy;

    // Before opening: the server may go away while the connection is set up.
    XSetIOErrorHandler(on_io_error);
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return fail<Display*>(ERROR_DEVICE_NOT_AVAILABLE, nullptr);

    XSetErrorHandler(x11::handle_x_error);
    XSetIOErrorExitHandler(d, on_io_error_exit, nullptr);
    note_connection(ConnectionNumber(d));

    s.dpy = d;
    s.screen = DefaultScreen(d);
    s.root = RootWindow(d, s.screen);
    s.default_visual = DefaultVisual(d, s.screen);
    s.default_depth = DefaultDepth(d, s.screen);
    s.default_colormap = DefaultColormap(d, s.screen);

    int count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(d, &count)) {
        for (int i = 0; i < count; ++i)
            s.bits_per_pixel[formats[i].depth] = formats[i].bits_per_pixel;
        XFree(formats);
    }

    s.atoms.wm_protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    s.atoms.wm_delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
    s.atoms.net_wm_ping = XInternAtom(d, "_NET_WM_PING", False);
    s.atoms.net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
    s.atoms.utf8_string = XInternAtom(d, "UTF8_STRING", False);
    s.atoms.net_wm_icon = XInternAtom(d, "_NET_WM_ICON", False);
    s.atoms.net_wm_pid = XInternAtom(d, "_NET_WM_PID", False);
    s.atoms.net_wm_window_type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    s.atoms.net_wm_window_type_normal = XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    s.atoms.net_wm_window_type_dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    s.atoms.net_wm_state = XInternAtom(d, "_NET_WM_STATE", False);
    s.atoms.net_wm_state_modal = XInternAtom(d, "_NET_WM_STATE_MODAL", False);
    s.atoms.net_wm_state_skip_taskbar = XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False);
    s.atoms.net_active_window = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    s.atoms.motif_wm_hints = XInternAtom(d, "_MOTIF_WM_HINTS", False);

    int glx_event_base = 0;
    {
        DriverCall call;
        if (!call.usable() || !glXQueryExtension(d, &glx_error_base, &glx_event_base))
            glx_error_base = -1;
    }

    // Held keys repeat as presses only, without a release before each.
    XkbSetDetectableAutoRepeat(d, True, nullptr);

    dpi = read_dpi(d);
    return d;
}

}  // namespace detail

// ---- Error trap ----------------------------------------------------------

namespace x11 {

Display* display() { return detail::display(); }

int handle_x_error(Display*, XErrorEvent* event)
{
    for (auto it = detail::t_traps.rbegin(); it != detail::t_traps.rend(); ++it) {
        ErrorTrap* trap = *it;
        if (event->serial >= trap->first_serial_) {
            if (!trap->failed_) {
                trap->failed_ = true;
                trap->error_code_ = event->error_code;
                trap->request_code_ = event->request_code;
            }
            return 0;
        }
    }
    ++detail::untrapped_errors;
    return 0;
}

ErrorTrap::ErrorTrap()
{
    if (Display* d = detail::state().dpy)
        first_serial_ = NextRequest(d);
    synced_up_to_ = first_serial_;
    detail::t_traps.push_back(this);
}

ErrorTrap::~ErrorTrap()
{
    // Collect the answers to this trap's requests before it goes, so that their
    // errors are not mistaken for untrapped ones.
    detail::State& s = detail::state();
    if (s.dpy && NextRequest(s.dpy) > synced_up_to_ && !detail::connection_gone())
        XSync(s.dpy, False);
    if (!detail::t_traps.empty() && detail::t_traps.back() == this) {
        detail::t_traps.pop_back();
    } else {
        std::erase(detail::t_traps, this);
    }
}

bool ErrorTrap::ok()
{
    detail::State& s = detail::state();
    if (s.dpy && NextRequest(s.dpy) > synced_up_to_ && !detail::connection_gone()) {
        XSync(s.dpy, False);
        synced_up_to_ = NextRequest(s.dpy);
    }
    if (s.lost)
        failed_ = true;
    return !failed_;
}

DWORD ErrorTrap::last_error() const noexcept
{
    if (detail::state().lost)
        return ERROR_DEVICE_NOT_AVAILABLE;
    if (!failed_)
        return ERROR_SUCCESS;
    return last_error_for_x_error(error_code_);
}

bool ErrorTrap::ok_or_set_last_error()
{
    if (ok())
        return true;
    SetLastError(last_error());
    return false;
}

unsigned long untrapped_error_count() { return detail::untrapped_errors; }

DWORD last_error_for_x_error(int code) noexcept
{
    switch (code) {
    case Success:
        return ERROR_SUCCESS;
    case BadWindow:
    case BadDrawable:
        return ERROR_INVALID_WINDOW_HANDLE;
    case BadAlloc:
        return ERROR_NOT_ENOUGH_MEMORY;
    case BadAccess:
        return ERROR_ACCESS_DENIED;
    case BadValue:
    case BadMatch:
    case BadAtom:
    case BadLength:
        return ERROR_INVALID_PARAMETER;
    case BadPixmap:
    case BadCursor:
    case BadFont:
    case BadColor:
    case BadGC:
    case BadIDChoice:
        return ERROR_INVALID_HANDLE;
    case BadImplementation:
    case BadRequest:
    case BadName:
        return ERROR_NOT_SUPPORTED;
    default:
        break;
    }
    // The GLX extension's errors, numbered from its error base by the GLX
    // protocol.
    enum GlxError {
        kBadContext = 0,
        kBadContextState = 1,
        kBadDrawable = 2,
        kBadContextTag = 4,
        kBadCurrentWindow = 5,
        kBadFBConfig = 9,
        kBadCurrentDrawable = 11,
        kBadWindow = 12,
    };
    if (detail::glx_error_base >= 0 && code >= detail::glx_error_base) {
        switch (code - detail::glx_error_base) {
        case kBadContext:
        case kBadContextState:
        case kBadContextTag:
            return ERROR_INVALID_HANDLE;
        case kBadDrawable:
        case kBadWindow:
        case kBadCurrentWindow:
        case kBadCurrentDrawable:
            return ERROR_INVALID_WINDOW_HANDLE;
        case kBadFBConfig:
            return ERROR_INVALID_PIXEL_FORMAT;
        default:
            return ERROR_INVALID_OPERATION;
        }
    }
    return ERROR_GEN_FAILURE;
}

::Window window_of(HWND hwnd)
{
    const detail::WindowRec* w = detail::find_window(hwnd);
    return w ? w->xid : 0;
}

}  // namespace x11

namespace {

// The X resources of a window and of everything inside it, children first.
void release_x_tree(const detail::WindowRec& w)
{
    for (HWND c : w.children) {
        if (const detail::WindowRec* child = detail::find_window(c))
            release_x_tree(*child);
    }
    detail::release_x_resources(w.x_resources());
}

}  // namespace

BOOL OpenDisplay() { return detail::display() ? TRUE : FALSE; }

bool DisplayLost() { return detail::state().lost; }

int GetScreenWidth()
{
    const detail::State& s = detail::state();
    return s.dpy && !s.lost ? DisplayWidth(s.dpy, s.screen) : 0;
}

int GetScreenHeight()
{
    const detail::State& s = detail::state();
    return s.dpy && !s.lost ? DisplayHeight(s.dpy, s.screen) : 0;
}

void CloseDisplay()
{
    detail::State& s = detail::state();
    if (!s.dpy)
        return;
    detail::release_gl_all();

    for (auto& [id, w] : s.windows) {
        if (w->is_top_level())
            release_x_tree(*w);
    }
    s.windows.clear();
    s.by_xid.clear();
    s.dcs.clear();
    s.queue.clear();
    s.quit_pending = false;
    s.focus = nullptr;
    s.active = nullptr;
    s.bits_per_pixel.clear();
    s.default_colour_cells.clear();
    detail::release_shared_segment(s);
    s.shm_usable.reset();

    // A lost connection is left as it is: closing it would talk to a server
    // that is gone.
    if (!s.lost) {
        detail::note_connection(-1);
        XCloseDisplay(s.dpy);
        s.dpy = nullptr;
    }
}

}  // namespace win
