// Window records: creation and destruction with their synchronous messages,
// visibility, geometry, stacking, captions and icons, enabled state, focus,
// and the update area that drives WM_PAINT.
#include <X11/Xatom.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

#include "win/state.h"
#include "win/text.h"

namespace win {
namespace detail {
namespace {

// X refuses windows with a zero width or height (BadValue), while a WindowRec may well be 0 wide
// or high. Sizes handed to X pass through here; the record keeps the real one.
int at_least_one(int v) { return v > 0 ? v : 1; }

// Right and bottom are exclusive, so equal edges already mean empty, and so do the crossed edges
// that rect_intersection gives for rectangles that do not meet.
bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// For disjoint input the result has crossed edges instead of being zeroed: {0,0,10,10} and
// {20,0,30,10} give {20,0,10,10}. Callers must test it with rect_empty before use.
RECT rect_intersection(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// The bounding box of both, so any gap between them is included. Neither input may be empty, or
// its corners would still stretch the result.
RECT rect_union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT client_rect(const WindowRec& w) { return RECT{0, 0, w.width, w.height}; }

void set_title_properties(const State& s, const WindowRec& w)
{
    const std::string latin1 = Cp1252ToLatin1(w.text);
    XChangeProperty(s.dpy, w.xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
    const std::string utf8 = Cp1252ToUtf8(w.text);
    XChangeProperty(s.dpy, w.xid, s.atoms.net_wm_name, s.atoms.utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

// The owner's icon stands for an owned window that has none of its own.
void set_icon_property(const State& s, const WindowRec& w)
{
    const WindowRec* owner = find_window(w.owner);
    const std::vector<unsigned long>& icon = w.icon.empty() && owner ? owner->icon : w.icon;
    // Reached when neither the window nor its owner has an icon; the property is then left unset
    // rather than written with no data.
    if (icon.empty())
        return;
    XChangeProperty(s.dpy, w.xid, s.atoms.net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
}

// WM_CLASS: the program's name (as started) and the same name capitalised,
// the class a desktop entry's StartupWMClass names.
void set_class_hint(const State& s, const WindowRec& w)
{
    std::string name = program_invocation_short_name;
    if (name.empty())
        name = "program";
    // The name is not empty by now, so class_name[0] exists. The cast to unsigned char matters
    // because toupper is undefined for negative char values.
    std::string class_name = name;
    class_name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(class_name[0])));
    // XClassHint wants non-const char pointers, hence data() on the two local strings. They only
    // need to outlive the XSetClassHint call, which sends their contents to the server.
    XClassHint hint{name.data(), class_name.data()};
    XSetClassHint(s.dpy, w.xid, &hint);
}

// _NET_WM_PID and WM_CLIENT_MACHINE: which process on which host shows the
// window.
void set_process_properties(const State& s, const WindowRec& w)
{
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(s.dpy, w.xid, s.atoms.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // One byte more than the longest host name, zeroed, and gethostname is told of one byte less
    // than the buffer holds: a truncated name may come back without a terminator, and strlen below
    // relies on one.
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0')
        XChangeProperty(s.dpy, w.xid, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(host), static_cast<int>(std::strlen(host)));
}

// _MOTIF_WM_HINTS, the one way to tell window managers which buttons and
// functions a window has: its style decides.
void set_motif_hints(const State& s, const WindowRec& w)
{
    // Bit values of the _MOTIF_WM_HINTS property, fixed by convention with window managers.
    // Functions and decorations are separate masks, so each style bit below has to set its bit in
    // both.
    enum : unsigned long {
        kHintsFunctions = 1,
        kHintsDecorations = 2,
        kFuncResize = 2,
        kFuncMove = 4,
        kFuncMinimize = 8,
        kFuncMaximize = 16,
        kFuncClose = 32,
        kDecorBorder = 2,
        kDecorResizeH = 4,
        kDecorTitle = 8,
        kDecorMenu = 16,
        kDecorMinimize = 32,
        kDecorMaximize = 64,
    };
    const bool popup = (w.style & WS_POPUP) != 0;
    unsigned long functions = kFuncMove;
    unsigned long decorations = 0;
    // With WS_OVERLAPPEDWINDOW and no owner every branch below is taken: functions become
    // 4+32+2+8+16 = 62 and decorations 2+8+16+4+32+64 = 126. A bare WS_POPUP ends with functions 4
    // and decorations 0, a window without a frame.
    if (!popup || (w.style & WS_BORDER))
        decorations |= kDecorBorder;
    // An overlapped window always has a caption.
    if (!popup || (w.style & WS_CAPTION) == WS_CAPTION)
        decorations |= kDecorTitle;
    if (w.style & WS_SYSMENU) {
        functions |= kFuncClose;
        decorations |= kDecorMenu;
    }
    if (w.style & WS_THICKFRAME) {
        functions |= kFuncResize;
        decorations |= kDecorResizeH;
    }
    // An owned window is never minimised on its own.
    if ((w.style & WS_MINIMIZEBOX) && !w.owner) {
        functions |= kFuncMinimize;
        decorations |= kDecorMinimize;
    }
    // Maximising needs a resizable window: without WS_THICKFRAME, set_size_hints pins minimum and
    // maximum to the current size, which a maximise button would contradict.
    if ((w.style & WS_MAXIMIZEBOX) && (w.style & WS_THICKFRAME)) {
        functions |= kFuncMaximize;
        decorations |= kDecorMaximize;
    }
    // The first element says which of the following fields count; the last two are not announced
    // there and stay 0.
    const unsigned long hints[5] = {kHintsFunctions | kHintsDecorations, functions, decorations, 0, 0};
    XChangeProperty(s.dpy, w.xid, s.atoms.motif_wm_hints, s.atoms.motif_wm_hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

// _NET_WM_WINDOW_TYPE and the initial _NET_WM_STATE: a modal dialog is a
// dialog, modal; an owned window has no task-bar entry.
void set_type_and_state(const State& s, const WindowRec& w)
{
    const bool dialog = (w.ex_style & WS_EX_DLGMODALFRAME) != 0;
    const Atom type = dialog ? s.atoms.net_wm_window_type_dialog : s.atoms.net_wm_window_type_normal;
    XChangeProperty(s.dpy, w.xid, s.atoms.net_wm_window_type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    std::vector<Atom> states;
    // Modal is only claimed with an owner to be modal for. A dialog with an owner gets both
    // states, a dialog without one gets the dialog type and no state.
    if (dialog && w.owner)
        states.push_back(s.atoms.net_wm_state_modal);
    if (w.owner)
        states.push_back(s.atoms.net_wm_state_skip_taskbar);
    if (states.empty())
        XDeleteProperty(s.dpy, w.xid, s.atoms.net_wm_state);
    else
        XChangeProperty(s.dpy, w.xid, s.atoms.net_wm_state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

// What a window manager needs to know of a top-level window.
void set_top_level_properties(const State& s, WindowRec& w, const WindowRec* owner)
{
    // Without WM_DELETE_WINDOW a window manager answers its close button by cutting the whole
    // client connection instead of sending a request.
    Atom protocols[] = {s.atoms.wm_delete_window, s.atoms.net_wm_ping};
    XSetWMProtocols(s.dpy, w.xid, protocols, 2);
    set_size_hints(s, w);
    if (owner)
        XSetTransientForHint(s.dpy, w.xid, owner->xid);
    set_class_hint(s, w);
    set_process_properties(s, w);
    set_motif_hints(s, w);
    set_type_and_state(s, w);
    set_title_properties(s, w);
    set_icon_property(s, w);
}

// A top-level window created with a parent handle is owned by it (a dialog
// of a main window): the window manager keeps it above its owner.
const WindowRec* owner_of(const WindowRec& w) { return find_window(w.owner); }

// Pre-order: WM_DESTROY to the window, then to each child.
void send_destroy(HWND h)
{
    WindowRec* w = find_window(h);
    if (!w)
        return;
    // Set before the message goes out, so that a WM_DESTROY handler calling DestroyWindow on the
    // same window gets TRUE at once instead of starting a second round.
    w->destroying = true;
    send(h, WM_DESTROY, 0, 0);
    // The handler may have removed the record, so the pointer from before the send must not be
    // used again. The same pattern follows nearly every send in this code.
    w = find_window(h);
    if (!w)
        return;
    // A copy, because handlers may destroy or create children while the loop runs and so change
    // the vector. Each handle is looked up again for the same reason, and a child already being
    // destroyed has had its WM_DESTROY.
    const std::vector<HWND> children = w->children;
    for (HWND c : children) {
        WindowRec* cw = find_window(c);
        if (cw && !cw->destroying)
            send_destroy(c);
    }
}

// Post-order: WM_NCDESTROY to each child, then to the window, and the records
// go with their X resources (children before their parents).
void send_ncdestroy_and_free(HWND h)
{
    WindowRec* w = find_window(h);
    if (!w)
        return;
    const std::vector<HWND> children = w->children;
    // Children first also suits X: destroying a parent window destroys its subwindows, and a later
    // XDestroyWindow on a child's id would be an error. The children erase themselves from
    // w->children meanwhile, hence the copy above.
    for (HWND c : children)
        send_ncdestroy_and_free(c);
    send(h, WM_NCDESTROY, 0, 0);

    w = find_window(h);
    if (!w)
        return;
    State& s = state();
    // Rendering and device-context state is let go while the record and its X window still exist;
    // the X resources follow.
    forget_window_gl(h);
    forget_window_dcs(h);
    release_x_resources(w->x_resources());
    s.by_xid.erase(w->xid);
    if (WindowRec* p = find_window(w->parent))
        std::erase(p->children, h);
    // Messages still queued for the window are dropped, so that none is taken from the queue later
    // for a handle that no longer exists.
    std::erase_if(s.queue, [h](const MSG& m) { return m.hwnd == h; });
    // Focus and active window are cleared silently: the window has had its last message, so no
    // WM_KILLFOCUS is sent.
    if (s.focus == h)
        s.focus = nullptr;
    if (s.active == h)
        s.active = nullptr;
    // The map owns the record, so this frees it; pointers to it are invalid from here on.
    s.windows.erase(h.value());
}

}  // namespace

void set_size_hints(const State& s, const WindowRec& w)
{
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = w.x;
    hints.y = w.y;
    hints.width = at_least_one(w.width);
    hints.height = at_least_one(w.height);
    // Equal minimum and maximum make the size fixed for the user. A 300 by 200 window without
    // WS_THICKFRAME gets 300 by 200 for both, which is why SetWindowPos has to call this again
    // after a resize.
    if (!(w.style & WS_THICKFRAME)) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = hints.width;
        hints.min_height = hints.max_height = hints.height;
    }
    XSetWMNormalHints(s.dpy, w.xid, &hints);
}

void bring_modal_dialog_forward()
{
    State& s = state();
    if (s.modal_dialogs.empty() || !s.dpy || s.lost)
        return;
    // Modal dialogs nest; the last entry is the innermost. A dialog that is not viewable is
    // skipped, since X refuses the focus to such a window.
    const WindowRec* w = find_window(s.modal_dialogs.back());
    if (!w || !is_viewable(*w))
        return;
    XRaiseWindow(s.dpy, w->xid);
    // A window manager decides what is active: ask it.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w->xid;
    e.xclient.message_type = s.atoms.net_active_window;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // from an application
    e.xclient.data.l[1] = CurrentTime;
    // The request is addressed to the root window with the substructure masks, because that is
    // where a window manager listens. XSetInputFocus below covers the case where none is running.
    XSendEvent(s.dpy, s.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
    x11::ErrorTrap trap;
    XSetInputFocus(s.dpy, w->xid, RevertToParent, CurrentTime);
    // The outcome is deliberately unused: the window may not be viewable on the server yet, and a
    // refused focus changes nothing in the program's state.
    trap.ok();
    XFlush(s.dpy);
}

void release_x_resources(const XWindowResources& x)
{
    // With the connection lost no X request may be made, so the GC is only set aside in lost_gcs,
    // and the server-side window and colormap are left alone. Zero or null members are skipped, so
    // partly built resources can be passed too.
    State& s = state();
    if (s.lost && x.gc)
        s.lost_gcs.push_back(x.gc);
    if (!s.dpy || s.lost)
        return;
    // Errors are trapped because some of these ids may be bad, for example after a creation the
    // server refused.
    x11::ErrorTrap trap;
    if (x.xid)
        XDestroyWindow(s.dpy, x.xid);
    if (x.colormap)
        XFreeColormap(s.dpy, x.colormap);
    if (x.gc)
        XFreeGC(s.dpy, x.gc);
}

// The pointer stays good while the window exists, since each record is allocated on its own and
// does not move when the map grows. It dies with the window, so look it up again after anything
// that can send a message. Null and unknown handles give null without setting an error.
WindowRec* find_window(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    State& s = state();
    auto it = s.windows.find(hwnd.value());
    return it == s.windows.end() ? nullptr : it->second.get();
}

// Follows parents only, not owners, so an owned dialog is its own top-level window. A null or
// unknown handle gives a null handle.
HWND top_level_of(HWND hwnd)
{
    WindowRec* w = find_window(hwnd);
    while (w && w->parent) {
        hwnd = w->parent;
        w = find_window(hwnd);
    }
    return w ? hwnd : HWND{};
}

// Judged from the records' own flags, not from what X has mapped: a shown window of size 0 by 0
// counts as viewable although sync_mapping keeps it unmapped.
bool is_viewable(const WindowRec& w)
{
    const WindowRec* p = &w;
    while (p) {
        if (!p->visible)
            return false;
        p = find_window(p->parent);
    }
    return true;
}

// One disabled ancestor is enough to block input, unlike IsWindowEnabled, which looks at the
// window's own flag alone.
bool input_enabled(const WindowRec& w)
{
    const WindowRec* p = &w;
    while (p) {
        if (!p->enabled)
            return false;
        p = find_window(p->parent);
    }
    return true;
}

// The one place that decides whether the X window is mapped. An empty window is 1 by 1 in X and
// would show as a dot, so it is kept unmapped: a visible 200 by 0 window is unmapped, and resizing
// it to 200 by 50 maps it.
void sync_mapping(WindowRec& w)
{
    State& s = state();
    const bool want = w.visible && w.width > 0 && w.height > 0;
    if (want == w.mapped)
        return;
    // Nothing is sent over a lost connection: Xlib would only complain on the
    // standard error.
    if (s.lost) {
        w.mapped = want;
        return;
    }
    if (want) {
        XMapWindow(s.dpy, w.xid);
    } else {
        XUnmapWindow(s.dpy, w.xid);
    }
    w.mapped = want;
}

void invalidate(WindowRec& w, const RECT& rect, bool erase)
{
    // Clipping keeps the update area inside the client area. In a 100 by 80 window,
    // {-10,-10,20,20} becomes {0,0,20,20}; adding {50,50,60,60} then gives {0,0,60,60}.
    const RECT r = rect_intersection(rect, client_rect(w));
    if (rect_empty(r))
        return;
    // w.update means something only while needs_paint is set; otherwise it holds a rectangle
    // already painted or validated, which must not be merged in.
    w.update = w.needs_paint ? rect_union(w.update, r) : r;
    w.needs_paint = true;
    // The erase request is sticky: once one caller asks for it, later calls with false do not
    // cancel it before the next paint.
    w.erase = w.erase || erase;
}

void paint_now(HWND hwnd)
{
    WindowRec* w = find_window(hwnd);
    if (!w || !w->needs_paint)
        return;
    // The request is moved to paint_rect and the flags are cleared before any message is sent. An
    // InvalidateRect made by a handler thus counts as a new request for another paint instead of
    // being wiped out afterwards.
    const bool erase = w->erase;
    w->paint_rect = w->update;
    w->paint_erase = false;
    w->needs_paint = false;
    w->erase = false;
    if (erase) {
        const HDC dc = get_dc(hwnd);
        const LRESULT erased = send(hwnd, WM_ERASEBKGND, static_cast<WPARAM>(dc.value()), 0);
        if (dc)
            release_dc(hwnd, dc);
        w = find_window(hwnd);
        if (!w)
            return;
        // A zero result means the procedure did not erase the background. BeginPaint passes that
        // on as fErase, so that WM_PAINT can do it.
        w->paint_erase = erased == 0;
    }
    send(hwnd, WM_PAINT, 0, 0);
}

void focus_changed(HWND hwnd)
{
    State& s = state();
    // Repeated reports of the same focus end here, so no window gets WM_SETFOCUS twice in a row.
    if (hwnd == s.focus)
        return;
    const HWND old = s.focus;
    // Stored before the messages go out, so that GetFocus already gives the new window inside both
    // handlers.
    s.focus = hwnd;
    // Keys let go while another program has the focus are never reported.
    if (!hwnd)
        s.keys_down.fill(false);
    if (old && find_window(old))
        send(old, WM_KILLFOCUS, static_cast<WPARAM>(hwnd.value()), 0);
    // Looked up only now, because the WM_KILLFOCUS handler may have destroyed the window that was
    // to get the focus.
    if (hwnd && find_window(hwnd))
        send(hwnd, WM_SETFOCUS, static_cast<WPARAM>(old.value()), 0);
    // Moving the focus between children of one top-level window leaves s.active as it is and posts
    // nothing. A null focus gives a null top and so clears s.active.
    const HWND top = top_level_of(hwnd);
    if (top != s.active) {
        s.active = top;
        if (top)
            post(top, WM_QUERYNEWPALETTE, 0, 0);
    }
}

// The visual and depth of an X window are fixed at creation, so changing them takes a new X window
// behind the same handle. No window message is sent, and the program keeps its HWND.
bool recreate_x_window(WindowRec& w, Visual* visual, int depth)
{
    State& s = state();
    Display* d = s.dpy;
    const WindowRec* parent = find_window(w.parent);
    const ::Window parent_xid = parent ? parent->xid : s.root;

    x11::ErrorTrap trap;
    const Colormap colormap = XCreateColormap(d, s.root, visual, AllocNone);
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;
    // Border pixel and colormap must be given explicitly: when depth or visual differ from the
    // parent's, the inherited defaults make XCreateWindow fail with BadMatch.
    attrs.border_pixel = 0;
    attrs.colormap = colormap;
    attrs.event_mask = kWindowEventMask;
    const ::Window xid = XCreateWindow(d, parent_xid, w.x, w.y, static_cast<unsigned>(at_least_one(w.width)),
                                       static_cast<unsigned>(at_least_one(w.height)), 0, depth, InputOutput, visual,
                                       CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attrs);
    if (!trap.ok_or_set_last_error()) {
        // The old X window has not been touched yet, so after this failure the record is still
        // valid as it was.
        release_x_resources({xid, colormap, nullptr});
        return false;
    }

    // Same place in the stacking order, same children, same properties.
    XWindowChanges changes{};
    // Placed directly above the old window, the new one takes over its exact position among the
    // siblings once the old one is destroyed.
    changes.sibling = w.xid;
    changes.stack_mode = Above;
    XConfigureWindow(d, xid, CWSibling | CWStackMode, &changes);
    // The children must move out before the old window is released, because XDestroyWindow takes
    // all remaining subwindows with it.
    for (HWND c : w.children) {
        if (const WindowRec* cw = find_window(c))
            XReparentWindow(d, cw->xid, xid, cw->x, cw->y);
    }
    if (w.is_top_level())
        set_top_level_properties(s, w, owner_of(w));
    if (w.mapped)
        XMapWindow(d, xid);

    // x_resources() has to be read while w still holds the old ids; swapping this with the
    // assignments below would destroy the new window.
    release_x_resources(w.x_resources());
    s.by_xid.erase(w.xid);
    s.by_xid[xid] = w.handle;
    w.xid = xid;
    w.visual = visual;
    w.depth = depth;
    w.colormap = colormap;
    // The old GC was just released, and a GC only fits drawables of the depth it was made for.
    w.gc = nullptr;
    // A failure here differs from the one above: the old X window is gone and the record already
    // names the new one.
    if (!trap.ok_or_set_last_error())
        return false;
    return true;
}

}  // namespace detail

using namespace detail;

// ---- Creation and destruction ----------------------------------------------

HWND CreateWindow(const WindowSpec& spec)
{
    Display* d = display();
    if (!d)
        return nullptr;
    State& s = state();

    WindowRec* parent = nullptr;
    // The parent handle has two meanings. With WS_CHILD it is the containing window and is
    // required; without, it is optional and names the owner of a top-level window. A handle that
    // is not a window fails in both cases.
    if (spec.style & WS_CHILD) {
        if (!spec.parent)
            return fail<HWND>(ERROR_TLW_WITH_WSCHILD, nullptr);
        parent = find_window(spec.parent);
        if (!parent)
            return fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    } else if (spec.parent && !find_window(spec.parent)) {
        return fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    }
    const WindowRec* owner = parent ? nullptr : find_window(spec.parent);

    auto rec = std::make_unique<WindowRec>();
    WindowRec& w = *rec;
    w.handle = HWND{new_handle_value()};
    w.parent = parent ? spec.parent : HWND{};
    w.owner = owner ? spec.parent : HWND{};
    w.proc = spec.proc;
    w.user_data = spec.user_data;
    w.text = spec.caption ? spec.caption : "";
    // Visibility lives in w.visible, which starts out false; ShowWindow sets it at the end, and
    // GetWindowStyle puts the bit back.
    w.style = spec.style & ~WS_VISIBLE;
    w.ex_style = spec.ex_style;
    w.class_style = spec.class_style;
    w.x = spec.x;
    w.y = spec.y;
    w.width = std::max(spec.width, 0);
    w.height = std::max(spec.height, 0);
    w.enabled = !(spec.style & WS_DISABLED);
    // The X window below is made with CopyFromParent, so these fields record what X will pick: the
    // parent's visual and depth, or the screen defaults under the root.
    w.visual = parent ? parent->visual : s.default_visual;
    w.depth = parent ? parent->depth : s.default_depth;

    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;  // the program paints everything itself
    attrs.border_pixel = 0;
    attrs.event_mask = kWindowEventMask;
    {
        x11::ErrorTrap trap;
        w.xid = XCreateWindow(d, parent ? parent->xid : s.root, w.x, w.y, static_cast<unsigned>(at_least_one(w.width)),
                              static_cast<unsigned>(at_least_one(w.height)), 0, CopyFromParent, InputOutput,
                              CopyFromParent, CWBackPixmap | CWBorderPixel | CWEventMask, &attrs);
        if (!w.xid || !trap.ok_or_set_last_error()) {
            // The handle has not been registered yet, so releasing the X side and letting rec go
            // out of scope undoes everything.
            release_x_resources(w.x_resources());
            return nullptr;
        }
    }
    if (!parent)
        set_top_level_properties(s, w, owner);

    const HWND h = w.handle;
    // The window is registered under both its X id and its handle before WM_CREATE, so that the
    // procedure can already use the handle in other calls. Moving rec into the map leaves the
    // record itself in place.
    s.by_xid[w.xid] = h;
    if (parent)
        parent->children.push_back(h);
    s.windows.emplace(h.value(), std::move(rec));

    // Lives on this stack frame, so a procedure may use the pointer in lParam only during
    // WM_CREATE and must copy what it wants to keep.
    CREATESTRUCT cs;
    cs.lpCreateParams = spec.create_param;
    cs.hwndParent = spec.parent;
    cs.cx = std::max(spec.width, 0);
    cs.cy = std::max(spec.height, 0);
    cs.x = spec.x;
    cs.y = spec.y;
    cs.style = spec.style;
    cs.lpszName = spec.caption ? spec.caption : "";
    cs.classStyle = spec.class_style;
    const LRESULT created = send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
    WindowRec* wp = find_window(h);
    if (!wp)
        return fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    // Refused creation goes through the normal destruction, so the procedure still gets WM_DESTROY
    // and WM_NCDESTROY and can free what it allocated.
    if (created == -1) {
        DestroyWindow(h);
        return fail<HWND>(ERROR_INVALID_OPERATION, nullptr);
    }

    // The size comes from the record, not from spec, because WM_CREATE may have resized the
    // window. Width sits in the low 16 bits and height in the high ones: 640 by 480 is sent as
    // 0x01E00280.
    send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(wp->width, wp->height));
    wp = find_window(h);
    if (!wp)
        return fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    send(h, WM_MOVE, 0, MAKELPARAM(wp->x, wp->y));
    if (!find_window(h))
        return fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);

    if (spec.style & WS_VISIBLE)
        ShowWindow(h, SW_SHOW);
    XFlush(d);
    return h;
}

BOOL DestroyWindow(HWND hwnd)
{
    WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    if (w->destroying)
        return TRUE;
    State& s = state();

    // Unmapping the outermost window first takes the whole tree off the screen at once, before the
    // handlers run.
    if (w->mapped && !s.lost)
        XUnmapWindow(s.dpy, w->xid);
    w->mapped = false;
    w->visible = false;
    send_destroy(hwnd);

    // A WM_DESTROY handler can have removed the record already, for instance through CloseDisplay.
    if (!find_window(hwnd))
        return TRUE;
    send_ncdestroy_and_free(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return find_window(hwnd) ? TRUE : FALSE; }

HWND GetParent(HWND hwnd)
{
    const WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    // For a top-level window this is the owner, or null when it has none.
    return w->parent ? w->parent : w->owner;
}

void* GetWindowUserData(HWND hwnd)
{
    const WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<void*>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    return w->user_data;
}

void SetWindowUserData(HWND hwnd, void* data)
{
    if (WindowRec* w = find_window(hwnd)) {
        w->user_data = data;
    } else {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc)
{
    WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<WNDPROC>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    // A null procedure stands for DefWindowProc, so the caller gets something callable back and
    // null is left to mean failure.
    WNDPROC old = w->proc ? w->proc : DefWindowProc;
    w->proc = proc;
    return old;
}

DWORD GetWindowStyle(HWND hwnd)
{
    const WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<DWORD>(ERROR_INVALID_WINDOW_HANDLE, 0);
    return w->style | (w->visible ? WS_VISIBLE : 0) | (w->enabled ? 0 : WS_DISABLED);
}

// ---- Visibility and geometry ---------------------------------------------------

BOOL ShowWindow(HWND hwnd, int cmd)
{
    WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    const bool was_visible = w->visible;
    const bool show = cmd != SW_HIDE;
    // This compares the window's own flag, not whether it can be seen: showing a child of a hidden
    // parent changes the flag and sends the message, yet IsWindowVisible stays FALSE.
    if (show == was_visible)
        return was_visible ? TRUE : FALSE;
    w->visible = show;
    sync_mapping(*w);
    XFlush(state().dpy);
    send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    return was_visible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    const WindowRec* w = find_window(hwnd);
    return w && is_viewable(*w) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, HWND_TOP, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags)
{
    WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    State& s = state();
    Display* d = s.dpy;
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    // Move and size count only if the values really differ from the record, so a call with the
    // present geometry makes no X request for it and sends neither WM_MOVE nor WM_SIZE.
    const bool move = !(flags & SWP_NOMOVE) && (x != w->x || y != w->y);
    const bool size = !(flags & SWP_NOSIZE) && (cx != w->width || cy != w->height);

    // Stacking is settled before the geometry, so a bad sibling returns FALSE with position and
    // size unchanged.
    if (!(flags & SWP_NOZORDER)) {
        if (insert_after == HWND_BOTTOM) {
            XLowerWindow(d, w->xid);
        } else if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
            XRaiseWindow(d, w->xid);
        } else {
            const WindowRec* sibling = find_window(insert_after);
            // Both windows need the same parent record; for two top-level windows that is null on
            // both sides. X can still refuse, which the trap below turns into FALSE.
            if (!sibling || sibling->parent != w->parent || sibling == w)
                return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
            XWindowChanges changes{};
            changes.sibling = sibling->xid;
            changes.stack_mode = Below;
            x11::ErrorTrap trap;
            XConfigureWindow(d, w->xid, CWSibling | CWStackMode, &changes);
            if (!trap.ok_or_set_last_error())
                return FALSE;
        }
    }

    if (move || size) {
        if (move) {
            w->x = x;
            w->y = y;
        }
        if (size) {
            w->width = cx;
            w->height = cy;
        }
        // Sends position and size together from the record, so whichever of the two was not to
        // change keeps its stored value.
        XMoveResizeWindow(d, w->xid, w->x, w->y, static_cast<unsigned>(at_least_one(w->width)),
                          static_cast<unsigned>(at_least_one(w->height)));
        if (w->is_top_level()) {
            w->pending_sizes.emplace_back(at_least_one(w->width), at_least_one(w->height));
            set_size_hints(s, *w);
        }
        // The new size may have become empty or stopped being so, which changes whether the window
        // should be mapped.
        sync_mapping(*w);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    XFlush(d);

    if (move) {
        // Looked up afresh because ShowWindow above may have run handlers that destroyed the
        // window; the same holds for WM_SIZE after WM_MOVE. The values sent are the record's
        // current ones, including changes such a handler made.
        w = find_window(hwnd);
        if (w)
            send(hwnd, WM_MOVE, 0, MAKELPARAM(w->x, w->y));
    }
    if (size) {
        w = find_window(hwnd);
        if (w)
            send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->width, w->height));
    }
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    const WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    if (!rect)
        return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    *rect = client_rect(*w);
    return TRUE;
}

namespace {
// Adds up positions along the parent chain: a child at (5,5) in a child at (10,20) of a top-level
// window at (100,50) starts at (115,75). Owners are not added, since an owned window's position is
// already on the screen.
POINT screen_origin(const WindowRec& w)
{
    POINT p{w.x, w.y};
    for (const WindowRec* a = find_window(w.parent); a; a = find_window(a->parent)) {
        p.x += a->x;
        p.y += a->y;
    }
    return p;
}
}  // namespace

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    const WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    if (!rect)
        return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    const POINT o = screen_origin(*w);
    *rect = RECT{o.x, o.y, o.x + w->width, o.y + w->height};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    const WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    if (!point)
        return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    const POINT o = screen_origin(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    const WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    if (!point)
        return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    const POINT o = screen_origin(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// ---- Caption and icon ----------------------------------------------------------

BOOL SetWindowText(HWND hwnd, const char* text)
{
    WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    // The text is stored for child windows too, where GetWindowText finds it, but only a top-level
    // window has X title properties to update.
    w->text = text ? text : "";
    if (w->is_top_level()) {
        set_title_properties(state(), *w);
        XFlush(state().dpy);
    }
    return TRUE;
}

int GetWindowText(HWND hwnd, char* buffer, int size)
{
    const WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<int>(ERROR_INVALID_WINDOW_HANDLE, 0);
    if (!buffer || size <= 0)
        return 0;
    // One byte is kept for the terminator: "Settings" with a size of 5 copies "Sett" and returns
    // 4. The size check above ensures that size - 1 is not negative.
    const std::size_t n = std::min(w->text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, w->text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int GetWindowTextLength(HWND hwnd)
{
    const WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<int>(ERROR_INVALID_WINDOW_HANDLE, 0);
    return static_cast<int>(w->text.size());
}

BOOL SetWindowIcon(HWND hwnd, int width, int height, const std::uint32_t* argb)
{
    // The limit bounds both the allocation, at most 1024 * 1024 + 2 elements, and the element
    // count cast to int in set_icon_property.
    constexpr int kMaxIconSide = 1024;
    WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    if (!argb || width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide)
        return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    // Format-32 properties travel as arrays of C long, whatever its size.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Laid out as _NET_WM_ICON wants it: width, height, then the pixels row by row. A 16 by 16
    // icon takes 258 elements.
    w->icon.assign(2 + count, 0);
    w->icon[0] = static_cast<unsigned long>(width);
    w->icon[1] = static_cast<unsigned long>(height);
    for (std::size_t i = 0; i < count; ++i)
        w->icon[2 + i] = argb[i];
    if (w->is_top_level()) {
        set_icon_property(state(), *w);
        XFlush(state().dpy);
    }
    return TRUE;
}

// ---- Input state ---------------------------------------------------------------

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    // Both values are taken before WM_ENABLE is sent, as its handler may destroy the window and
    // leave w dangling.
    const bool was_disabled = !w->enabled;
    const bool now_enabled = enable != FALSE;
    if (now_enabled != w->enabled) {
        w->enabled = now_enabled;
        send(hwnd, WM_ENABLE, now_enabled ? TRUE : FALSE, 0);
    }
    return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    const WindowRec* w = find_window(hwnd);
    return w && w->enabled ? TRUE : FALSE;
}

HWND SetFocus(HWND hwnd)
{
    State& s = state();
    const HWND previous = s.focus;
    if (!hwnd) {
        focus_changed(nullptr);
        return previous;
    }
    WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<HWND>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    // X rejects the focus for a window that is not viewable, so it is not asked then; the
    // program's own focus still moves through focus_changed below.
    if (is_viewable(*w)) {
        // The window system follows; a refusal (a window not yet on screen) is
        // of no consequence to the program's own notion of the focus.
        x11::ErrorTrap trap;
        XSetInputFocus(s.dpy, w->xid, RevertToParent, CurrentTime);
        trap.ok();
    }
    focus_changed(hwnd);
    return previous;
}

HWND GetFocus() { return state().focus; }

HWND GetActiveWindow() { return state().active; }

SHORT GetKeyState(int virtual_key)
{
    const State& s = state();
    // The high bit makes the 16-bit result negative, so callers may test either that bit or for a
    // value below zero.
    constexpr SHORT kDown = static_cast<SHORT>(0x8000);
    if (virtual_key < 0 || static_cast<std::size_t>(virtual_key) >= s.keys_down.size())
        return 0;
    return s.keys_down[static_cast<std::size_t>(virtual_key)] ? kDown : 0;
}

// ---- Painting ------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    if (!is_viewable(*w))
        return TRUE;
    // A caller's rectangle may reach beyond the client area or miss it entirely; invalidate clips
    // it and ignores an empty rest.
    invalidate(*w, rect ? *rect : client_rect(*w), erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*)
{
    WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    // w.update may keep its old value, because it is not read while needs_paint is false.
    w->needs_paint = false;
    w->erase = false;
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    if (w->needs_paint && is_viewable(*w))
        paint_now(hwnd);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL)
{
    const WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    // Inside WM_PAINT this reports nothing to paint unless something was invalidated again, since
    // paint_now has already taken the request over; the rectangle being painted comes from
    // BeginPaint.
    if (rect)
        *rect = w->needs_paint ? w->update : RECT{};
    return w->needs_paint ? TRUE : FALSE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    const WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<HDC>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    if (!ps)
        return fail<HDC>(ERROR_INVALID_PARAMETER, nullptr);
    // These are the values paint_now left in the record before sending WM_PAINT, so they describe
    // the current paint only while that message is being handled.
    ps->rcPaint = w->paint_rect;
    ps->fErase = w->paint_erase ? TRUE : FALSE;
    ps->hdc = get_dc(hwnd);
    return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps)
        return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    // Only the device context is given back here; validation already happened in paint_now. A
    // BeginPaint that got no context needs no release.
    if (ps->hdc)
        release_dc(hwnd, ps->hdc);
    return TRUE;
}

}  // namespace win
