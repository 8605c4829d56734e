// The message queue and loop, and the translation of X events into window
// messages: one table keyed by X event type.
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <algorithm>
#include <vector>

#include "win/state.h"
#include "win/text.h"

namespace win {
namespace detail {
namespace {

// Double-click limits that on_button_press applies. Both are inclusive: a second press exactly 500
// ms later and 4 pixels away on each axis still counts.
constexpr Time kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;

// Milliseconds since the first call, on a clock that setting the system time does not disturb. The
// 32-bit value wraps after about 49.7 days, so compare two readings with reached(), not with <. It
// is also a different clock from the X server's timestamps, which queue_input stores in input
// messages.
DWORD now_ms()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// The timers of the thread and of windows, in the order they were set.
struct Timer {
    // Null for a timer of the thread. Together with id it is the key that SetTimer replaces by and
    // KillTimer removes by.
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    // Reading of now_ms() from which the timer may fire. reached() takes the difference as signed:
    // with now = 5 and due = 0xFFFFFFF0 the difference is 21, so the timer is due although 5 is
    // the smaller number. This holds while the two lie less than 2^31 ms apart.
    DWORD due;
    // Travels in the lParam of WM_TIMER. When null, DispatchMessage hands the message to the
    // window procedure instead.
    TIMERPROC proc;
};
// Never destroyed: timers may be killed from destructors that run at exit.
std::vector<Timer>& timers()
{
    static auto* all = new std::vector<Timer>;
    return *all;
}
// SetTimer numbers the timers without a window from here. Starting at 1 keeps 0 free as its
// failure result.
UINT_PTR next_thread_timer_id = 1;

// Whether `a` comes at or after `b` on the wrapping millisecond clock.
bool reached(DWORD a, DWORD b) { return static_cast<std::int32_t>(a - b) >= 0; }

// The first timer due now, or null.
Timer* due_timer(HWND filter)
{
    const DWORD now = now_ms();
    // Timers are tried in the order they were set, not by how long they are overdue. The pointer
    // returned points into the vector, so it is good only until a timer is set or killed.
    for (Timer& t : timers()) {
        if (filter && t.hwnd != filter)
            continue;
        if (reached(now, t.due))
            return &t;
    }
    return nullptr;
}

// Milliseconds until the next timer is due: -1 (forever) without timers.
int wait_for_timers()
{
    if (timers().empty())
        return -1;
    const DWORD now = now_ms();
    int wait = -1;
    for (const Timer& t : timers()) {
        // An overdue timer counts as 0, so that poll returns at once; the plain subtraction would
        // wrap to a huge wait. With timers due in 30 ms and 12 ms the result is 12.
        const int left = reached(now, t.due) ? 0 : static_cast<int>(t.due - now);
        if (wait < 0 || left < wait)
            wait = left;
    }
    return wait;
}

// Finds the record for the window an event names. Null is an ordinary result, because events
// already under way can arrive after their window's record has gone, so each handler checks for
// it.
WindowRec* target(::Window xid)
{
    const State& s = state();
    auto it = s.by_xid.find(xid);
    return it == s.by_xid.end() ? nullptr : find_window(it->second);
}

// Appends to the same queue that post() uses, so input and posted messages come out in order of
// arrival. x_state lands in the message's lPrivate, where track_key_state reads the modifiers;
// on_key is the handler that passes it.
void queue_input(const WindowRec& w, UINT msg, WPARAM wp, LPARAM lp, Time time, int root_x, int root_y,
                 unsigned int x_state = 0)
{
    state().queue.push_back(
        MSG{w.handle, msg, wp, lp, static_cast<DWORD>(time), POINT{root_x, root_y}, static_cast<DWORD>(x_state)});
}

// Messages of the user's input, which a disabled window never receives.
bool is_input(UINT msg)
{
    return (msg >= WM_KEYDOWN && msg <= WM_CHAR) || (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL);
}

// Key state follows the key messages as they are taken: the modifiers as
// X reported them with the key, then the key itself.
void track_key_state(State& s, const MSG& m)
{
    if (m.message != WM_KEYDOWN && m.message != WM_KEYUP)
        return;
    // X reports the modifiers as they were just before the event. Pressing Shift therefore arrives
    // with ShiftMask clear, and releasing it with ShiftMask set. The assignment for the key itself
    // must come last to correct that.
    s.keys_down[VK_SHIFT] = (m.lPrivate & ShiftMask) != 0;
    s.keys_down[VK_CONTROL] = (m.lPrivate & ControlMask) != 0;
    s.keys_down[VK_MENU] = (m.lPrivate & Mod1Mask) != 0;
    if (m.wParam < s.keys_down.size())
        s.keys_down[m.wParam] = m.message == WM_KEYDOWN;
}

// Translates X's button and modifier mask into MK_ flags. For a button event the mask shows the
// state before it, so on_button_press adds the button's own flag and on_button_release takes it
// away.
WPARAM key_state(unsigned int x_state)
{
    WPARAM mk = 0;
    if (x_state & Button1Mask)
        mk |= MK_LBUTTON;
    if (x_state & Button2Mask)
        mk |= MK_MBUTTON;
    if (x_state & Button3Mask)
        mk |= MK_RBUTTON;
    if (x_state & ShiftMask)
        mk |= MK_SHIFT;
    if (x_state & ControlMask)
        mk |= MK_CONTROL;
    return mk;
}

// The three messages of a mouse button and its MK_ flag. All zero means a button without messages,
// which the press and release handlers ignore.
struct ButtonInfo {
    UINT down = 0;
    UINT up = 0;
    UINT dblclk = 0;
    WPARAM mk = 0;
};

ButtonInfo button_info(unsigned int button)
{
    switch (button) {
    case Button1:
        return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON};
    case Button2:
        return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MK_MBUTTON};
    case Button3:
        return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON};
    default:
        return {};
    }
}

// Maps a keysym to a virtual key code, or 0 when there is none. Upper and lower case give the same
// code: XK_c and XK_C both give 'C'. A key that yields 0 gets no WM_KEYDOWN or WM_KEYUP from
// on_key, but may still produce a WM_CHAR.
WPARAM virtual_key(KeySym sym)
{
    if (sym >= XK_a && sym <= XK_z)
        return 'A' + (sym - XK_a);
    if (sym >= XK_A && sym <= XK_Z)
        return 'A' + (sym - XK_A);
    if (sym >= XK_0 && sym <= XK_9)
        return '0' + (sym - XK_0);
    if (sym >= XK_F1 && sym <= XK_F12)
        return VK_F1 + (sym - XK_F1);
    switch (sym) {
    case XK_BackSpace:
        return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return VK_TAB;
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
        return VK_MENU;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_space:
        return VK_SPACE;
    case XK_Prior:
        return VK_PRIOR;
    case XK_Next:
        return VK_NEXT;
    case XK_End:
        return VK_END;
    case XK_Home:
        return VK_HOME;
    case XK_Left:
        return VK_LEFT;
    case XK_Up:
        return VK_UP;
    case XK_Right:
        return VK_RIGHT;
    case XK_Down:
        return VK_DOWN;
    case XK_Insert:
        return VK_INSERT;
    case XK_Delete:
        return VK_DELETE;
    case XK_plus:
    case XK_equal:
        return VK_OEM_PLUS;
    case XK_minus:
    case XK_underscore:
        return VK_OEM_MINUS;
    case XK_KP_Add:
        return VK_ADD;
    case XK_KP_Subtract:
        return VK_SUBTRACT;
    default:
        return 0;
    }
}

// The Windows-1252 character a key press types, or -1.
int typed_character(KeySym sym, const char* lookup, int lookup_length)
{
    // These keys are settled by keysym first, so that their character does not depend on what the
    // lookup returned.
    switch (sym) {
    case XK_Return:
    case XK_KP_Enter:
        return '\r';
    case XK_BackSpace:
        return '\b';
    case XK_Tab:
        return '\t';
    case XK_Escape:
        return 0x1B;
    default:
        break;
    }
    char32_t cp = 0;
    // Keysyms in these two ranges equal their Latin-1 code points. Those with 0x01 in the top byte
    // carry a Unicode code point in the lower 24 bits: 0x010020AC is U+20AC.
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) {
        cp = static_cast<char32_t>(sym);
    } else if ((sym & 0xFF000000UL) == 0x01000000UL) {
        cp = static_cast<char32_t>(sym & 0x00FFFFFFUL);
    } else if (sym == XK_EuroSign) {
        cp = 0x20AC;
    } else if (lookup_length == 1) {
        // Keypad digits come this way too: their keysyms lie outside the ranges above, but the
        // lookup gives the one digit.
        return static_cast<unsigned char>(lookup[0]);  // control characters (Ctrl+letter)
    } else {
        return -1;
    }
    // With Ctrl held the keysym is still the letter, while the lookup gives the control code.
    // Ctrl+C has keysym XK_c and lookup byte 3, and types 3 rather than 'c'.
    if (lookup_length == 1 && static_cast<unsigned char>(lookup[0]) < 0x20) {
        return static_cast<unsigned char>(lookup[0]);  // Ctrl+letter gives its control code
    }
    return CodePointToCp1252(cp);
}

// ---- Handlers, one per X event type ----------------------------------------

void on_expose(XEvent& e)
{
    WindowRec* w = target(e.xexpose.window);
    if (!w)
        return;
    // X gives a corner and a size, RECT holds edges: an area 30 by 40 at (10, 20) becomes 10, 20,
    // 40, 60. No message is queued here; next_message makes up WM_PAINT when it finds nothing more
    // urgent.
    const RECT r{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height};
    invalidate(*w, r, true);
}

// Only top-level windows are moved or resized by anyone but the program (the
// window manager); child windows change only through SetWindowPos, which has
// already recorded and announced the change.
void on_configure(XEvent& e)
{
    WindowRec* w = target(e.xconfigure.window);
    if (!w || !w->is_top_level())
        return;
    const XConfigureEvent& c = e.xconfigure;

    bool ours = false;
    // Looks for this size among those recorded as pending. Entries ahead of the match are dropped
    // with it: with 300x200 and 400x300 pending, an event for 400x300 removes both and counts as
    // ours. A size that matches none empties the list and is treated as a change from outside.
    while (!w->pending_sizes.empty()) {
        const auto size = w->pending_sizes.front();
        w->pending_sizes.pop_front();
        if (size.first == c.width && size.second == c.height) {
            ours = true;
            break;
        }
    }
    // X has no windows of zero width or height, so a recorded 0 is compared as 1. Otherwise such a
    // window would seem to have been resized to 1 pixel and get a needless WM_SIZE.
    const int x_width = w->width > 0 ? w->width : 1;
    const int x_height = w->height > 0 ? w->height : 1;
    if (!ours && (c.width != x_width || c.height != x_height)) {
        w->width = c.width;
        w->height = c.height;
        queue_input(*w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.width, c.height), CurrentTime, 0, 0);
    }
    // Coordinates are the screen's when the event comes from the window manager
    // or the window sits directly on the root; relative to a frame otherwise.
    if (c.send_event || !w->reparented) {
        if (c.x != w->x || c.y != w->y) {
            w->x = c.x;
            w->y = c.y;
            queue_input(*w, WM_MOVE, 0, MAKELPARAM(c.x, c.y), CurrentTime, 0, 0);
        }
    }
}

void on_reparent(XEvent& e)
{
    // A parent other than the root means a window manager's frame. on_configure relies on this
    // flag to tell screen coordinates from frame-relative ones.
    if (WindowRec* w = target(e.xreparent.window))
        w->reparented = e.xreparent.parent != state().root;
}

void on_motion(XEvent& e)
{
    const XMotionEvent& m = e.xmotion;
    // Only the latest of several queued moves over the same window matters.
    Display* d = state().dpy;
    // Looks only at events already read, so it cannot block; XPeekEvent would wait on an empty
    // queue. Only the very next event is examined, so a move followed by a button press is kept
    // and the press still finds the pointer's last position reported before it.
    if (XEventsQueued(d, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(d, &next);
        if (next.type == MotionNotify && next.xmotion.window == m.window)
            return;
    }
    WindowRec* w = target(m.window);
    if (!w || !input_enabled(*w))
        return;
    queue_input(*w, WM_MOUSEMOVE, key_state(m.state), MAKELPARAM(m.x, m.y), m.time, m.x_root, m.y_root);
}

void on_button_press(XEvent& e)
{
    const XButtonEvent& b = e.xbutton;
    WindowRec* w = target(b.window);
    if (!w || !input_enabled(*w))
        return;
    // X reports the wheel as presses of buttons 4 and 5. The matching releases fall through
    // button_info as unknown buttons, so each notch gives one message. Unlike the other mouse
    // messages, this one carries screen coordinates in lParam.
    if (b.button == Button4 || b.button == Button5) {
        const int delta = b.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
        queue_input(*w, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(key_state(b.state)), delta),
                    MAKELPARAM(b.x_root, b.y_root), b.time, b.x_root, b.y_root);
        return;
    }
    const ButtonInfo info = button_info(b.button);
    if (!info.down)
        return;
    UINT msg = info.down;
    // Presses are remembered only for classes that ask for double clicks; other windows get a
    // plain down message each time.
    if (w->class_style & CS_DBLCLKS) {
        const bool dbl = w->last_press_button == b.button && w->last_press_time != 0 &&
                         b.time - w->last_press_time <= kDoubleClickMs &&
                         std::abs(b.x - w->last_press_x) <= kDoubleClickSlop &&
                         std::abs(b.y - w->last_press_y) <= kDoubleClickSlop;
        if (dbl) {
            msg = info.dblclk;
            // Clearing the time ends the pair: a quick third press is a plain press that may start
            // a new pair, not a second double click.
            w->last_press_time = 0;
        } else {
            w->last_press_time = b.time;
            w->last_press_button = b.button;
            w->last_press_x = b.x;
            w->last_press_y = b.y;
        }
    }
    queue_input(*w, msg, key_state(b.state) | info.mk, MAKELPARAM(b.x, b.y), b.time, b.x_root, b.y_root);
}

void on_button_release(XEvent& e)
{
    const XButtonEvent& b = e.xbutton;
    WindowRec* w = target(b.window);
    if (!w || !input_enabled(*w))
        return;
    const ButtonInfo info = button_info(b.button);
    if (!info.up)
        return;
    // The released button is still set in X's mask, so its flag is removed. Releasing left while
    // right is held gives MK_RBUTTON alone.
    queue_input(*w, info.up, key_state(b.state) & ~info.mk, MAKELPARAM(b.x, b.y), b.time, b.x_root, b.y_root);
}

void on_key(XEvent& e)
{
    XKeyEvent& k = e.xkey;
    WindowRec* w = target(k.window);
    if (!w || !input_enabled(*w))
        return;
    char buffer[16] = {};
    KeySym sym = NoSymbol;
    const int n = XLookupString(&k, buffer, sizeof buffer, &sym, nullptr);
    const bool press = e.type == KeyPress;
    constexpr LPARAM kReleaseBits = static_cast<LPARAM>(0xC0000000u);
    // Repeat count 1 in the low word, the keycode in bits 16 to 23, and bits 30 and 31 set on
    // release. Keycode 38 gives 0x00260001 when pressed and 0xC0260001 when released.
    const LPARAM lp = 1 | (static_cast<LPARAM>(k.keycode & 0xFF) << 16) | (press ? 0 : kReleaseBits);
    if (const WPARAM vk = virtual_key(sym))
        queue_input(*w, press ? WM_KEYDOWN : WM_KEYUP, vk, lp, k.time, k.x_root, k.y_root, k.state);
    if (press) {
        // The character is queued right behind its WM_KEYDOWN, which is why TranslateMessage has
        // nothing to do. Releases type nothing.
        const int ch = typed_character(sym, buffer, n);
        if (ch >= 0)
            queue_input(*w, WM_CHAR, static_cast<WPARAM>(ch), lp, k.time, k.x_root, k.y_root, k.state);
    }
}

void on_client_message(XEvent& e)
{
    State& s = state();
    const XClientMessageEvent& c = e.xclient;
    if (c.message_type != s.atoms.wm_protocols || c.format != 32)
        return;
    const Atom protocol = static_cast<Atom>(c.data.l[0]);
    if (protocol == s.atoms.net_wm_ping) {
        // The window manager's check that the program still responds: the same event goes back to
        // the root window with only its window field changed. It is answered while events are
        // drained, without passing through the message queue.
        XEvent reply = e;
        reply.xclient.window = s.root;
        XSendEvent(s.dpy, s.root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
        return;
    }
    if (protocol == s.atoms.wm_delete_window) {
        WindowRec* w = target(c.window);
        if (!w)
            return;
        // A window disabled by a modal dialog cannot close now: the dialog,
        // which is what stands in the way, comes forward.
        if (input_enabled(*w))
            queue_input(*w, WM_CLOSE, 0, 0, CurrentTime, 0, 0);
        else
            bring_modal_dialog_forward();
    }
}

void on_focus_in(XEvent& e)
{
    const XFocusChangeEvent& f = e.xfocus;
    // A keyboard grab, such as a window manager's shortcut, takes the focus only for a moment;
    // following it would produce spurious focus changes.
    if (f.mode == NotifyGrab || f.mode == NotifyUngrab)
        return;
    if (f.detail == NotifyPointer || f.detail == NotifyPointerRoot || f.detail == NotifyDetailNone)
        return;
    if (WindowRec* w = target(f.window))
        focus_changed(w->handle);
}

void on_focus_out(XEvent& e)
{
    const XFocusChangeEvent& f = e.xfocus;
    if (f.mode == NotifyGrab || f.mode == NotifyUngrab)
        return;
    // NotifyInferior means the focus went to a window inside this one, so it has not left; the
    // inner window's own FocusIn reports the change.
    if (f.detail == NotifyInferior || f.detail == NotifyPointer)
        return;
    WindowRec* w = target(f.window);
    if (!w)
        return;
    // Focus left this window for one outside it; if it went to another window
    // of the program, that one's FocusIn follows.
    if (state().focus == w->handle)
        focus_changed(nullptr);
}

using Handler = void (*)(XEvent&);

// Built at compile time and indexed by X event type. Types not set here stay null, and
// drain_x_events discards their events. A new handler needs an entry here.
constexpr std::array<Handler, LASTEvent> make_table()
{
    std::array<Handler, LASTEvent> t{};
    t[Expose] = on_expose;
    t[ConfigureNotify] = on_configure;
    t[ReparentNotify] = on_reparent;
    t[MotionNotify] = on_motion;
    t[ButtonPress] = on_button_press;
    t[ButtonRelease] = on_button_release;
    t[KeyPress] = on_key;
    t[KeyRelease] = on_key;
    t[ClientMessage] = on_client_message;
    t[FocusIn] = on_focus_in;
    t[FocusOut] = on_focus_out;
    return t;
}

constexpr std::array<Handler, LASTEvent> kHandlers = make_table();

// A null filter accepts messages for all windows, and min and max both 0 accept every message
// number.
bool matches(const MSG& m, HWND filter, UINT min, UINT max)
{
    if (filter && m.hwnd != filter)
        return false;
    if (min == 0 && max == 0)
        return true;
    return m.message >= min && m.message <= max;
}

// The range rule of matches() for WM_PAINT and WM_TIMER, which next_message makes up on demand and
// which therefore have no queued MSG to test.
bool range_allows(UINT msg, UINT min, UINT max) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

// Outcome of next_message. Quit also fills in the message; Nothing comes only from a call that
// does not wait.
enum class Got { Message, Quit, Nothing, Error };

// Blocks until the server's connection has something to read (events, or the
// end of the connection). Xlib's own blocking reads cannot be used: when the
// server goes away while one waits, it returns with no event to hand back.
// Events Xlib has already read count as input too.
// Waits no longer than `timeout_ms` (negative: no limit).
void wait_for_x_input(Display* dpy, int timeout_ms)
{
    // Events in Xlib's own queue no longer show on the socket, so poll could sleep while they
    // wait.
    if (XEventsQueued(dpy, QueuedAlready) > 0)
        return;
    // Requests still in Xlib's buffer must go out before sleeping, or the server would never send
    // the events they lead to.
    XFlush(dpy);
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    while (poll(&fd, 1, timeout_ms) < 0 && errno == EINTR) {}
}

// The core of GetMessage and PeekMessage. Each round drains X events into the queue, then tries
// the sources in a fixed order: queued messages, a pending quit, WM_PAINT, WM_TIMER. Painting and
// timers thus wait until no queued message matches. With nothing found it returns, or sleeps until
// X input or the next timer and starts again.
Got next_message(MSG* out, HWND filter, UINT min, UINT max, bool remove, bool wait)
{
    State& s = state();
    for (;;) {
        drain_x_events();
        // Once the server has gone, what is still queued is never handled: it
        // would only lead to calls that cannot succeed.
        if (s.lost)
            return fail<Got>(ERROR_DEVICE_NOT_AVAILABLE, Got::Error);

        bool dropped = false;
        for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
            if (!matches(*it, filter, min, max))
                continue;
            *out = *it;
            if (remove) {
                s.queue.erase(it);
                // Done before the check for a disabled window, so that a key release which is then
                // dropped still clears the key's state.
                track_key_state(s, *out);
                // Input queued while its window still took it, which a
                // modal dialog has disabled since, is dropped now.
                const WindowRec* w = find_window(out->hwnd);
                if (w && is_input(out->message) && !input_enabled(*w)) {
                    dropped = true;
                    break;
                }
                // on_client_message refuses a close request for a disabled window, but this one
                // was queued before a dialog disabled its window. It gets the same treatment here:
                // the dialog comes forward instead.
                if (w && out->message == WM_CLOSE && !input_enabled(*w) && !s.modal_dialogs.empty()) {
                    bring_modal_dialog_forward();
                    dropped = true;
                    break;
                }
            }
            return out->message == WM_QUIT ? Got::Quit : Got::Message;
        }
        // Starts over instead of continuing the scan, because the erase has invalidated the
        // iterator.
        if (dropped)
            continue;
        // The quit ignores both the window filter and the message range, but comes after the
        // queued messages that match them.
        if (s.quit_pending) {
            *out = MSG{HWND{}, WM_QUIT, static_cast<WPARAM>(s.quit_code), 0, now_ms(), POINT{}};
            if (remove)
                s.quit_pending = false;
            return Got::Quit;
        }
        // Not cleared here even when remove is set: the window goes on producing WM_PAINT until
        // its needs_paint is reset. Taking the message without dispatching it would bring it back
        // on the next call.
        if (range_allows(WM_PAINT, min, max)) {
            for (auto& [id, w] : s.windows) {
                if (!w->needs_paint || w->destroying || !is_viewable(*w))
                    continue;
                if (filter && w->handle != filter)
                    continue;
                *out = MSG{w->handle, WM_PAINT, 0, 0, now_ms(), POINT{}};
                return Got::Message;
            }
        }
        if (range_allows(WM_TIMER, min, max)) {
            if (Timer* t = due_timer(filter)) {
                *out = MSG{t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc), now_ms(), POINT{}};
                // The next period counts from when the message is taken, so ticks missed in
                // between are not made up: a 10 ms timer taken 35 ms late fires once, then 10 ms
                // after that. A look without removal leaves the timer due.
                if (remove)
                    t->due = now_ms() + t->elapse;
                return Got::Message;
            }
        }
        if (!wait)
            return Got::Nothing;
        // Without a display nothing can ever arrive.
        if (!s.dpy || s.lost)
            return fail<Got>(ERROR_DEVICE_NOT_AVAILABLE, Got::Error);
        wait_for_x_input(s.dpy, wait_for_timers());
    }
}

}  // namespace

// Reads what the server has sent and runs the handler for each event. XPending does not block, and
// XNextEvent is reached only when an event is there. The lost flag is tested every round because
// an I/O error in Xlib or in a handler may set it.
void drain_x_events()
{
    State& s = state();
    if (!s.dpy || s.lost)
        return;
    while (!s.lost && XPending(s.dpy) > 0) {
        XEvent event;
        XNextEvent(s.dpy, &event);
        if (event.type >= 0 && event.type < LASTEvent && kHandlers[event.type])
            kHandlers[event.type](event);
    }
}

// Calls the window procedure directly, past the queue, and returns its result. The record is not
// used after the call, since the procedure may destroy the window.
LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const WindowRec* w = find_window(hwnd);
    if (!w)
        return 0;
    WNDPROC proc = w->proc ? w->proc : DefWindowProc;
    return proc(hwnd, msg, wParam, lParam);
}

// Does not check the handle; PostMessage does that for its callers.
void post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    state().queue.push_back(MSG{hwnd, msg, wParam, lParam, now_ms(), POINT{}});
}

}  // namespace detail

using namespace detail;

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM, LPARAM)
{
    switch (msg) {
    case WM_CLOSE:
        // Closing destroys the window unless its own procedure handles WM_CLOSE without passing it
        // on.
        DestroyWindow(hwnd);
        return 0;
    default:
        return 0;
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!proc)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!find_window(hwnd))
        return fail<LRESULT>(ERROR_INVALID_WINDOW_HANDLE, 0);
    return send(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A null window is allowed: the message reaches callers that do not filter by window, but
    // DispatchMessage has no procedure to give it to.
    if (hwnd && !find_window(hwnd))
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    post(hwnd, msg, wParam, lParam);
    return TRUE;
}

// Only sets a flag, so messages already queued are still delivered first. A second call before the
// quit is taken replaces the exit code.
void PostQuitMessage(int exit_code)
{
    State& s = state();
    s.quit_pending = true;
    s.quit_code = exit_code;
}

// Returns TRUE for a message, FALSE for WM_QUIT and -1 on failure, for instance when the display
// is lost. A loop must test for a result above 0, because -1 counts as true.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max)
{
    if (!msg)
        return fail<BOOL>(ERROR_INVALID_PARAMETER, -1);
    if (hwnd && !find_window(hwnd))
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, -1);
    switch (next_message(msg, hwnd, min, max, true, true)) {
    case Got::Message:
        return TRUE;
    case Got::Quit:
        return FALSE;
    default:
        return -1;
    }
}

// Never sleeps. WM_QUIT counts as a message here and returns TRUE, unlike in GetMessage, so the
// caller has to look at the message number.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove)
{
    if (!msg)
        return fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
    const Got got = next_message(msg, hwnd, min, max, (remove & PM_REMOVE) != 0, false);
    return got == Got::Message || got == Got::Quit ? TRUE : FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    // next_message put the timer's function into lParam. It is called directly, for thread timers
    // with a null window, unless the timer's window has gone since the message was taken.
    if (msg && msg->message == WM_TIMER && msg->lParam) {
        if (msg->hwnd && !find_window(msg->hwnd))
            return 0;
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg || !msg->hwnd || !find_window(msg->hwnd))
        return 0;
    // Set before the procedure runs, so that GetMessageTime called inside it answers for this
    // message. Timer functions called above leave it unchanged.
    state().message_time = msg->time;
    if (msg->message == WM_PAINT) {
        paint_now(msg->hwnd);
        return 0;
    }
    return send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

// For a window, a timer with the same id is replaced in place and its period starts afresh.
// Without a window the given id is ignored and a new one is made, so the caller must keep the
// result for KillTimer.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (hwnd && !find_window(hwnd))
        return fail<UINT_PTR>(ERROR_INVALID_WINDOW_HANDLE, 0);
    if (!hwnd)
        id = next_thread_timer_id++;
    // A period of 0 is raised to 1 ms; otherwise the timer would be due again the moment it was
    // taken, and the loop would never sleep.
    const Timer timer{hwnd, id, std::max<UINT>(elapse, 1), now_ms() + std::max<UINT>(elapse, 1), proc};
    for (Timer& t : timers()) {
        if (t.hwnd == hwnd && t.id == id) {
            t = timer;
            return id;
        }
    }
    timers().push_back(timer);
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    // WM_TIMER is never stored in the queue, so a killed timer leaves no message behind there.
    const std::size_t removed = std::erase_if(timers(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return removed ? TRUE : fail<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
}

DWORD GetMessageTime() { return static_cast<DWORD>(state().message_time); }

BOOL RunModalLoop(HWND dialog, const std::function<bool()>& finished)
{
    if (!find_window(dialog))
        return fail<BOOL>(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    State& s = state();
    const HWND dialog_top = top_level_of(dialog);

    // Only windows enabled now are listed. Those that an outer dialog has already disabled are
    // left out, so a nested loop does not enable them when it ends. The handles are gathered first
    // so that EnableWindow is not called while the window map is being walked.
    std::vector<HWND> disabled;
    for (auto& [id, w] : s.windows) {
        if (w->is_top_level() && w->handle != dialog_top && w->enabled && !w->destroying)
            disabled.push_back(w->handle);
    }
    for (HWND h : disabled)
        EnableWindow(h, FALSE);
    s.modal_dialogs.push_back(dialog_top);

    BOOL result = TRUE;
    MSG msg;
    // The condition is tested between messages, so a change made elsewhere is noticed only after
    // the next message has been handled. An empty function means the loop runs until the dialog is
    // destroyed.
    while (find_window(dialog) && !(finished && finished())) {
        const BOOL got = GetMessage(&msg, HWND{}, 0, 0);
        if (got == 0) {
            // GetMessage has consumed the quit. Posting it again with the same exit code lets the
            // enclosing loop, modal or main, end as well.
            PostQuitMessage(static_cast<int>(msg.wParam));
            result = FALSE;
            break;
        }
        if (got < 0) {
            result = FALSE;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }

    // Runs however the loop ended, quit and failure included, so the other windows do not stay
    // disabled. Windows destroyed in the meantime are skipped.
    std::erase(s.modal_dialogs, dialog_top);
    for (HWND h : disabled) {
        if (find_window(h))
            EnableWindow(h, TRUE);
    }
    return result;
}

}  // namespace win
