// Windows and messages: top-level and child windows over X windows, each with
// a window procedure and a user pointer, the message queue and loop, painting
// requests, and presenting or reading back 32-bit pixels.
//
// Threading: every call here belongs to one user-interface thread.
//
// Messages arrive in two ways, as on the platform this layer stands in for:
// - sent: the window procedure is called at once, from inside the call that
//   sends it. WM_CREATE (inside CreateWindow, the window exists), WM_SIZE and
//   WM_MOVE (after WM_CREATE and inside MoveWindow/SetWindowPos), WM_DESTROY
//   and WM_NCDESTROY (inside DestroyWindow), WM_SHOWWINDOW, WM_ENABLE,
//   WM_SETFOCUS/WM_KILLFOCUS, and SendMessage.
// - queued: returned by GetMessage/PeekMessage and handed to DispatchMessage:
//   posted messages, input translated from X events (mouse, wheel, keys with
//   their WM_CHAR), WM_CLOSE (the window manager's close request), WM_SIZE and
//   WM_MOVE when the window manager moves or resizes a top-level window,
//   WM_QUERYNEWPALETTE (to a top-level window that becomes active),
//   WM_PALETTECHANGED (see gdi.h), and WM_PAINT.
//
// Painting: InvalidateRect and X expose events accumulate an update rectangle
// per window. When the queue holds nothing else, GetMessage returns WM_PAINT
// for an invalid window that is visible. DispatchMessage (and UpdateWindow,
// which paints at once) validates the window, sends WM_ERASEBKGND (wParam:
// the window's device context) when erasing was requested, then WM_PAINT.
// A window procedure therefore need not validate anything itself; BeginPaint
// gives the rectangle being painted.
//
// Input to a disabled window, or to any window inside a disabled one, is
// dropped: mouse buttons and moves, wheel and keys, when X reports them and
// again when they are taken from the queue (input queued before the window
// was disabled never reaches it). The window manager's close request to such
// a window brings the modal dialog that disabled it forward instead.
#pragma once

#include <cstdint>
#include <functional>

#include "win/types.h"

namespace win {

// ---- Messages --------------------------------------------------------------

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;  // 783
inline constexpr UINT WM_PALETTECHANGED = 0x0311;   // 785
inline constexpr UINT WM_USER = 0x0400;

// WM_SIZE wParam
inline constexpr WPARAM SIZE_RESTORED = 0;

// Key and button state in the wParam of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

inline constexpr int WHEEL_DELTA = 120;

// Virtual-key codes of WM_KEYDOWN/WM_KEYUP (letters and digits are their
// upper-case ASCII codes).
inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_SHIFT = 0x10;
inline constexpr WPARAM VK_CONTROL = 0x11;
inline constexpr WPARAM VK_MENU = 0x12;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
inline constexpr WPARAM VK_PRIOR = 0x21;
inline constexpr WPARAM VK_NEXT = 0x22;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_INSERT = 0x2D;
inline constexpr WPARAM VK_DELETE = 0x2E;
inline constexpr WPARAM VK_ADD = 0x6B;       // + of the numeric keypad
inline constexpr WPARAM VK_SUBTRACT = 0x6D;  // - of the numeric keypad
inline constexpr WPARAM VK_F1 = 0x70;
inline constexpr WPARAM VK_F5 = 0x74;
inline constexpr WPARAM VK_OEM_PLUS = 0xBB;   // the key of + and =
inline constexpr WPARAM VK_OEM_MINUS = 0xBD;  // the key of - and _

// ---- Styles ----------------------------------------------------------------

inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Extended styles. A top-level window with WS_EX_DLGMODALFRAME is a modal
// dialog: the window manager is told so (_NET_WM_WINDOW_TYPE_DIALOG,
// _NET_WM_STATE_MODAL) and keeps it above its owner.
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_SHOWNA = 8;

// SetWindowPos flags and insert-after values.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr HWND HWND_TOP{};
inline constexpr HWND HWND_BOTTOM{std::uintptr_t{1}};
inline constexpr HWND HWND_TOPMOST{~std::uintptr_t{0}};
inline constexpr HWND HWND_NOTOPMOST{~std::uintptr_t{1}};

// PeekMessage
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// ---- Creation --------------------------------------------------------------

// The lParam of WM_CREATE points to this record.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    DWORD style = 0;
    const char* lpszName = "";
    UINT classStyle = 0;
};

// Everything CreateWindow needs. Position and size are those of the client
// area: relative to the parent's client area for a child window, on the
// screen for a top-level one (a window manager may add its frame outside).
//
// What a window manager learns of a top-level window: its caption and icon,
// the program's class (WM_CLASS: the program's name and that name
// capitalised), process id and host; its size limits (fixed at its size
// unless the style has WS_THICKFRAME); the buttons and functions its style
// asks for (_MOTIF_WM_HINTS: minimise, maximise, resize, close); and for a
// window owned by another (a top-level window created with a parent handle
// and without WS_CHILD): transient for its owner, no task-bar entry of its
// own, and the owner's icon when it has none.
struct WindowSpec {
    WNDPROC proc = nullptr;     // DefWindowProc when null
    void* user_data = nullptr;  // GetWindowUserData; set before WM_CREATE arrives
    const char* caption = "";   // Windows-1252
    DWORD style = 0;            // WS_*
    DWORD ex_style = 0;         // WS_EX_*
    UINT class_style = 0;       // CS_*
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    HWND parent;                   // required with WS_CHILD
    void* create_param = nullptr;  // CREATESTRUCT::lpCreateParams
};

// Creates the window. WM_CREATE is sent before this returns, when the window
// and its X window exist; a result of -1 destroys the window again and makes
// CreateWindow fail. Then WM_SIZE and WM_MOVE are sent, and with WS_VISIBLE
// the window is shown. Fails with null and a last-error code when no display
// can be opened (ERROR_DEVICE_NOT_AVAILABLE), the parent is not a window, or
// WS_CHILD is given without a parent.
HWND CreateWindow(const WindowSpec& spec);

// Destroys the window and its children: hides it, sends WM_DESTROY to the
// window, then to its children (parents before children), then WM_NCDESTROY
// children first; afterwards the handles are invalid. Destroying a window that
// is already being destroyed returns TRUE and does nothing more.
BOOL DestroyWindow(HWND hwnd);

BOOL IsWindow(HWND hwnd);
HWND GetParent(HWND hwnd);

void* GetWindowUserData(HWND hwnd);
void SetWindowUserData(HWND hwnd, void* data);
// Replaces the window procedure; returns the previous one (null on failure).
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
DWORD GetWindowStyle(HWND hwnd);

// ---- Appearance and geometry -----------------------------------------------

// SW_HIDE hides, any other command shows. Returns whether the window was
// visible before. Sends WM_SHOWWINDOW when the visibility changes.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);  // the window and all its ancestors shown

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// insert_after: HWND_TOP (raise to the top of its siblings), HWND_BOTTOM, or a
// sibling to place the window just below.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);

BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);  // client area on the screen
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);

// Sets the caption (Windows-1252). For a top-level window this is what the
// window manager shows: WM_NAME in Latin-1 and _NET_WM_NAME in UTF-8.
BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size);
int GetWindowTextLength(HWND hwnd);

// Sets the icon a window manager shows for a top-level window
// (_NET_WM_ICON): width * height pixels, row 0 at the top, 0xAARRGGBB.
BOOL SetWindowIcon(HWND hwnd, int width, int height, const std::uint32_t* argb);

// ---- Input state -----------------------------------------------------------

// Returns whether the window was disabled before. Sends WM_ENABLE when the
// state changes.
BOOL EnableWindow(HWND hwnd, BOOL enable);
// The window's own state (input also needs its ancestors enabled).
BOOL IsWindowEnabled(HWND hwnd);

// Gives the keyboard focus to the window. Sends WM_KILLFOCUS to the window
// that had it and WM_SETFOCUS to this one; when the top-level window changes,
// WM_QUERYNEWPALETTE is queued for the new one. Returns the previous focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// The top-level window that holds the keyboard focus; null when the focus
// is outside the program's windows.
HWND GetActiveWindow();

// Whether a virtual key is down (the high bit of the result set) as of the
// key message last taken from the queue: a handler of WM_KEYDOWN asks it
// for the Shift and Control keys held with the key. Shift, Control and Alt
// (VK_MENU) are as X reported them with that key, so a modifier let go
// while the program's windows did not take keys (a modal box was up, the
// focus was elsewhere) is not held afterwards. Other keys are released when
// the focus leaves the program's windows.
using SHORT = std::int16_t;
SHORT GetKeyState(int virtual_key);

// ---- Painting --------------------------------------------------------------

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase = FALSE;
    RECT rcPaint;
};

// Adds the rectangle (null: the whole client area) to the window's update
// area; several requests before the next paint give one WM_PAINT. Ignored
// for a window that is not visible.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);  // rect is ignored: validates all
// Paints the window now (WM_ERASEBKGND if requested, then WM_PAINT) when it
// has an update area; does nothing otherwise.
BOOL UpdateWindow(HWND hwnd);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Inside WM_PAINT: the window's device context and the rectangle being painted.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// Copies 32-bit pixels (0x00RRGGBB, row 0 at the top, `stride_bytes` apart)
// into the window's client area with their top-left corner at (x, y).
BOOL PresentPixels(HWND hwnd, int x, int y, int width, int height, const std::uint32_t* pixels,
                   std::size_t stride_bytes);

// Reads the window's on-screen pixels of the given client rectangle into
// `pixels` (0x00RRGGBB, row 0 at the top). The rectangle must be shown on
// the screen: a hidden window or one partly off screen fails with a
// last-error code.
BOOL ReadWindowPixels(HWND hwnd, int x, int y, int width, int height, std::uint32_t* pixels, std::size_t stride_bytes);

// ---- Messages --------------------------------------------------------------

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A null hwnd posts a message for the thread (GetMessage returns it with a
// null hwnd; DispatchMessage ignores it).
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exit_code);

// Waits for the next message for `hwnd` (null: any) with a number in
// [min, max] (0, 0: any). Returns 0 for WM_QUIT (msg->wParam holds the exit
// code; PostQuitMessage's quit passes every filter and comes once the queue
// holds nothing else), -1 when there is nothing to wait for because no
// display is open, and a positive value otherwise.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max);
// As GetMessage without waiting; returns FALSE when there is no message.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove);
LRESULT DispatchMessage(const MSG* msg);
// The X server's time, in milliseconds, of the input message being
// dispatched (or last dispatched).
DWORD GetMessageTime();
BOOL TranslateMessage(const MSG* msg);  // characters are queued with the key itself

// Runs a nested message loop for a modal window: every other top-level window
// is disabled (the ones that were enabled are enabled again afterwards), and
// messages are dispatched until `finished` returns true or `dialog` has been
// destroyed. Input that reaches a disabled window meanwhile, queued before
// or after it was disabled, is dropped; a close request from the window
// manager to one brings the dialog to the front and gives it the focus. A WM_QUIT received meanwhile ends the loop and is posted again
// for the outer loop; the result is then FALSE, TRUE otherwise.
BOOL RunModalLoop(HWND dialog, const std::function<bool()>& finished);

// ---- Timers ------------------------------------------------------------------

using UINT_PTR = std::uintptr_t;
using TIMERPROC = void (*)(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);

// Every `elapse` milliseconds (at least 1) the message loop hands out a
// WM_TIMER message (wParam: the timer's id, lParam: `proc`), once the queue
// holds nothing else and no window waits to be painted; ticks missed while
// the loop was busy come as one. DispatchMessage calls `proc` when it is not
// null (even for a null hwnd), else sends the message to the window. A null
// hwnd makes a timer of the thread: the result is a fresh id (`id` is
// ignored). For a window, the id is `id`, and setting it again restarts it.
// Returns 0 when the window does not exist.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
// Stops the timer; FALSE when there is none of that window and id.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- Display ---------------------------------------------------------------

// Opens the display connection if it is not open yet (once; nothing is opened
// before a call needs it). FALSE with ERROR_DEVICE_NOT_AVAILABLE when there
// is no X server to talk to, or the connection has been lost.
BOOL OpenDisplay();

// Whether the connection to the X server was lost (the server went away).
// From then on no call talks to X: the message loop ends with an error, and
// windows and contexts are only forgotten.
bool DisplayLost();

// Destroys every remaining window (without sending messages), device
// context and rendering context, and closes the display connection; their
// handles become invalid. Palettes need no display and stay. Calling it
// again, or without a connection, does nothing. A later call that needs the
// display opens it again.
void CloseDisplay();

// Screen size in pixels (0 without a display).
int GetScreenWidth();
int GetScreenHeight();

}  // namespace win
