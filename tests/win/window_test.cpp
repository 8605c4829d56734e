// Windows and messages on a real X server.
#include "x_helpers.h"  // first: gtest before the X headers and their macros

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace wintest;
using namespace win;

using WindowTest = XTest;

// Asks the server for the attributes of `xid` under an error trap, because Xlib's default handler
// would end the program on an unknown id. The attributes are thrown away; the trap's verdict is
// the answer. The layer's display has to be open, as the question goes over that connection.
bool x_window_exists(::Window xid)
{
    x11::ErrorTrap trap;
    XWindowAttributes attrs;
    XGetWindowAttributes(x11::display(), xid, &attrs);
    return trap.ok();
}

// ---- Creation and destruction ------------------------------------------------

TEST_F(WindowTest, CreationSendsCreateWhileTheWindowExistsThenSizeAndMove)
{
    Recorder r;
    bool existed_at_create = false;
    const CREATESTRUCT* seen = nullptr;
    // The address is what matters here, not the value: it goes in as create_param and has to come
    // out of the CREATESTRUCT unchanged.
    int marker = 0;
    r.on_message = [&](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_CREATE) {
            // Looked up inside the handler because a check after CreateWindow returns could not
            // tell whether the window was there in time. WM_CREATE has to find both a valid handle
            // and a window the server knows.
            existed_at_create = IsWindow(h) && x11::window_of(h) != 0 && x_window_exists(x11::window_of(h));
            seen = reinterpret_cast<const CREATESTRUCT*>(l);
            EXPECT_EQ(seen->lpCreateParams, &marker);
            EXPECT_EQ(seen->cx, 120);
            EXPECT_EQ(seen->cy, 80);
        }
        return std::nullopt;
    };
    // Filled in by hand because make_window has no argument for create_param.
    WindowSpec spec;
    spec.proc = recording_proc;
    spec.user_data = &r;
    spec.style = WS_VISIBLE;
    spec.x = 30;
    spec.y = 40;
    spec.width = 120;
    spec.height = 80;
    spec.create_param = &marker;
    const HWND h = CreateWindow(spec);
    ASSERT_TRUE(h);
    EXPECT_TRUE(existed_at_create);
    // sequence() drops all other messages, so extra ones in between do no harm, but a repeat of
    // one of these four would fail the comparison.
    EXPECT_EQ(r.sequence({WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
              (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    const auto size = r.of(WM_SIZE).at(0);
    EXPECT_EQ(GET_X_LPARAM(size.lParam), 120);
    EXPECT_EQ(GET_Y_LPARAM(size.lParam), 80);
    const auto move = r.of(WM_MOVE).at(0);
    EXPECT_EQ(GET_X_LPARAM(move.lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(move.lParam), 40);
    // This window did not come from the fixture's window(), so TearDown does not know it. It has
    // to go here, while the recorder its user data points to is still alive.
    EXPECT_TRUE(DestroyWindow(h));
}

TEST_F(WindowTest, CreateAnsweringMinusOneFailsAndLeavesNoWindow)
{
    Recorder r;
    // Keeps the handle seen during WM_CREATE, since a failed creation returns none to check
    // afterwards.
    HWND created;
    r.on_message = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CREATE) {
            created = h;
            // A returned value takes the place of DefWindowProc in recording_proc, so this -1 is
            // what the creating code gets as the answer.
            return -1;
        }
        return std::nullopt;
    };
    EXPECT_FALSE(make_window(&r, 0, 0, 50, 50));
    ASSERT_TRUE(created);
    EXPECT_FALSE(IsWindow(created));
    // Although creation failed, the window had already been told of its birth, so it must hear of
    // its end, exactly once.
    EXPECT_EQ(r.count(WM_DESTROY), 1u);
}

TEST_F(WindowTest, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst)
{
    // One recorder serves all four windows, so its log shows the order of messages across them and
    // not just within one.
    Recorder r;
    const HWND top = make_window(&r, 0, 0, 200, 200);
    const HWND child = make_window(&r, 10, 10, 100, 100, WS_CHILD | WS_VISIBLE, top);
    const HWND grandchild = make_window(&r, 5, 5, 20, 20, WS_CHILD | WS_VISIBLE, child);
    const HWND sibling = make_window(&r, 120, 10, 50, 50, WS_CHILD | WS_VISIBLE, top);
    ASSERT_TRUE(top && child && grandchild && sibling);
    // The X ids are taken now because the handles will be dead by the time the server is asked
    // whether the windows are gone.
    const ::Window xids[] = {x11::window_of(top), x11::window_of(child), x11::window_of(grandchild),
                             x11::window_of(sibling)};
    // Children are still there while their parent hears of its destruction.
    bool children_alive_at_parent_destroy = false;
    r.on_message = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY && h == top)
            children_alive_at_parent_destroy = IsWindow(child) && IsWindow(grandchild);
        return std::nullopt;
    };
    r.log.clear();

    EXPECT_TRUE(DestroyWindow(top));

    std::vector<std::pair<HWND, UINT>> order;
    for (const auto& m : r.log) {
        if (m.msg == WM_DESTROY || m.msg == WM_NCDESTROY)
            order.emplace_back(m.hwnd, m.msg);
    }
    // WM_DESTROY walks the tree from the top down, with the grandchild before the sibling.
    // WM_NCDESTROY comes in a second pass from the bottom up, so a parent gets its last message
    // after all its descendants have had theirs.
    const std::vector<std::pair<HWND, UINT>> expected = {
        {top, WM_DESTROY},          {child, WM_DESTROY},   {grandchild, WM_DESTROY}, {sibling, WM_DESTROY},
        {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {sibling, WM_NCDESTROY},  {top, WM_NCDESTROY},
    };
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(children_alive_at_parent_destroy);
    for (HWND h : {top, child, grandchild, sibling})
        EXPECT_FALSE(IsWindow(h));
    for (::Window x : xids)
        EXPECT_FALSE(x_window_exists(x));
    // A stale handle must be refused with an error code, not destroyed twice.
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, ChildWithoutParentAndBadParentAreRefused)
{
    Recorder r;
    // No parent at all and a parent handle that names no window are told apart by their error
    // codes.
    EXPECT_FALSE(make_window(&r, 0, 0, 10, 10, WS_CHILD));
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
    EXPECT_FALSE(make_window(&r, 0, 0, 10, 10, WS_CHILD, HWND{std::uintptr_t{0x7FFFFFF}}));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// ---- Painting ------------------------------------------------------------------

TEST_F(WindowTest, ExposeErasesThenPaintsAndRequestsCoalesce)
{
    Recorder r;
    const HWND h = window(&r, 10, 10, 100, 60);
    ASSERT_TRUE(wait_painted(r));
    // Gives a surplus expose time to arrive; a second erase or paint would then show in the
    // comparison below.
    pump_for(std::chrono::milliseconds(50));
    EXPECT_EQ(r.sequence({WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_ERASEBKGND, WM_PAINT}));

    // Two requests before the loop runs: one paint, covering both, no erase.
    r.log.clear();
    const RECT a{1, 2, 10, 12};
    const RECT b{50, 30, 60, 40};
    // Lives outside the handler so that the rectangle BeginPaint reports can still be examined
    // after the message has been handled.
    PAINTSTRUCT ps{};
    r.on_message = [&](HWND hw, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_PAINT) {
            BeginPaint(hw, &ps);
            EndPaint(hw, &ps);
        }
        return std::nullopt;
    };
    EXPECT_TRUE(InvalidateRect(h, &a, FALSE));
    EXPECT_TRUE(InvalidateRect(h, &b, FALSE));
    pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(r.sequence({WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_PAINT}));
    // The bounding box of both requests: left min(1, 50) = 1, top min(2, 30) = 2, right max(10,
    // 60) = 60, bottom max(12, 40) = 40. It also takes in area that neither request named.
    EXPECT_EQ(ps.rcPaint, (RECT{1, 2, 60, 40}));

    // UpdateWindow paints before it returns; erasing when asked.
    r.log.clear();
    // A null rectangle stands for the whole client area, hence {0, 0, 100, 60} below. Nothing is
    // pumped between here and the check, so the messages must come from UpdateWindow itself.
    EXPECT_TRUE(InvalidateRect(h, nullptr, TRUE));
    EXPECT_TRUE(UpdateWindow(h));
    EXPECT_EQ(r.sequence({WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_ERASEBKGND, WM_PAINT}));
    EXPECT_EQ(ps.rcPaint, (RECT{0, 0, 100, 60}));
    r.log.clear();
    EXPECT_TRUE(UpdateWindow(h));  // nothing left to paint
    EXPECT_EQ(r.count(WM_PAINT), 0u);
}

TEST_F(WindowTest, HiddenWindowsAreNotPainted)
{
    Recorder r;
    // Style 0 leaves out WS_VISIBLE, so the window exists but is not shown.
    const HWND h = window(&r, 10, 10, 50, 50, 0);
    ASSERT_TRUE(h);
    EXPECT_TRUE(InvalidateRect(h, nullptr, TRUE));
    // Having nothing to paint on is not a failure: the call still returns TRUE, and the log must
    // stay free of WM_PAINT until the window is shown.
    EXPECT_TRUE(UpdateWindow(h));
    pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(r.count(WM_PAINT), 0u);
    ShowWindow(h, SW_SHOW);
    EXPECT_TRUE(wait_painted(r));
}

// ---- Pixels --------------------------------------------------------------------

TEST_F(WindowTest, PresentedPixelsReadBackExactly)
{
    Recorder r;
    constexpr int kW = 64, kH = 48, kStride = kW + 7;  // padded rows
    const HWND h = window(&r, 20, 20, kW, kH);
    ASSERT_TRUE(wait_painted(r));

    // The filler ends up in the 7 padding pixels of each row. If the stride were ignored it would
    // land in the window and spoil the comparison.
    std::vector<std::uint32_t> image(static_cast<std::size_t>(kStride) * kH, 0xDEADBEEF);
    for (int y = 0; y < kH; ++y) {
        // The largest values are 63 * 4 = 252, 47 * 5 = 235 and 63 + 47 = 110, so no channel
        // spills into its neighbour. Red gives the column and green the row, which makes each
        // pixel unique and exposes shifted or swapped rows.
        for (int x = 0; x < kW; ++x)
            image[static_cast<std::size_t>(y * kStride + x)] = (x * 4u) << 16 | (y * 5u) << 8 | ((x + y) & 0xFF);
    }
    ASSERT_TRUE(PresentPixels(h, 0, 0, kW, kH, image.data(), kStride * 4));

    // A small block on top, away from the origin.
    const std::vector<std::uint32_t> red(6 * 4, 0x00FF0000);
    ASSERT_TRUE(PresentPixels(h, 10, 5, 6, 4, red.data(), 6 * 4));

    std::vector<std::uint32_t> back(static_cast<std::size_t>(kW) * kH, 0);
    ASSERT_TRUE(ReadWindowPixels(h, 0, 0, kW, kH, back.data(), kW * 4));
    // Mismatches are counted so that a broken read gives one failure and not up to 64 * 48 = 3072
    // of them.
    int wrong = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // The block was put at (10, 5) with size 6 x 4, so it covers columns 10 to 15 and rows
            // 5 to 8. The comparison takes in all 32 bits, so the unused top byte must read back
            // as zero.
            const bool in_block = x >= 10 && x < 16 && y >= 5 && y < 9;
            const std::uint32_t want = in_block ? 0x00FF0000 : image[static_cast<std::size_t>(y * kStride + x)];
            if (back[static_cast<std::size_t>(y * kW + x)] != want)
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);

    // Part of the window, into a padded buffer.
    std::vector<std::uint32_t> part(3 * 10, 0);
    // Reads 2 x 3 pixels from inside the red block into rows of 10. part[0] is window pixel (12,
    // 6), part[11] is row 1, column 1, that is (13, 7), and part[2] is the first padding pixel of
    // row 0.
    ASSERT_TRUE(ReadWindowPixels(h, 12, 6, 2, 3, part.data(), 10 * 4));
    EXPECT_EQ(part[0], 0x00FF0000u);
    EXPECT_EQ(part[11], 0x00FF0000u);
    EXPECT_EQ(part[2], 0u);  // padding untouched
}

TEST_F(WindowTest, ReadingPixelsOfAHiddenWindowOrOutsideItFails)
{
    Recorder r;
    const HWND h = window(&r, 0, 0, 40, 40, 0);
    std::vector<std::uint32_t> buf(40 * 40);
    // Clears the code so that an error left by an earlier call cannot satisfy the check below.
    SetLastError(0);
    EXPECT_FALSE(ReadWindowPixels(h, 0, 0, 40, 40, buf.data(), 40 * 4));
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    // Columns 30 to 49 run past the width of 40. The window is hidden here as well, so the bad
    // rectangle has to be reported ahead of that.
    EXPECT_FALSE(ReadWindowPixels(h, 30, 0, 20, 10, buf.data(), 40 * 4));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A row of 40 pixels needs 160 bytes; a stride of 39 * 4 = 156 would make rows overlap and is
    // refused.
    EXPECT_FALSE(PresentPixels(h, 0, 0, 40, 40, buf.data(), 39 * 4));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// ---- X errors ------------------------------------------------------------------

TEST_F(WindowTest, ErrorTrapTurnsXErrorsIntoCodesWithoutEndingTheProgram)
{
    Display* d = x11::display();
    constexpr ::Window kBogus = 0x1FFFFFFF;
    {
        x11::ErrorTrap outer;
        XMapWindow(d, DefaultRootWindow(d));  // harmless
        {
            x11::ErrorTrap inner;
            XMapWindow(d, kBogus);
            EXPECT_FALSE(inner.ok());
            // The same error in its three forms: the X code, the matching last-error number, and a
            // false result that also stores that number for GetLastError.
            EXPECT_EQ(inner.error_code(), BadWindow);
            EXPECT_EQ(inner.last_error(), ERROR_INVALID_WINDOW_HANDLE);
            EXPECT_FALSE(inner.ok_or_set_last_error());
            EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        }
        EXPECT_TRUE(outer.ok());  // the inner trap's error is not the outer one's
        XDestroyWindow(d, kBogus);
        EXPECT_FALSE(outer.ok());
    }
    // Outside any trap an error is counted and ignored.
    const auto before = x11::untrapped_error_count();
    XUnmapWindow(d, kBogus);
    // XUnmapWindow merely queues the request. XSync sends it and waits until the server has dealt
    // with it, so the error has been counted before the next line reads the count.
    XSync(d, False);
    EXPECT_EQ(x11::untrapped_error_count(), before + 1);
    EXPECT_TRUE(OpenDisplay());
}

// ---- Input ---------------------------------------------------------------------

TEST_F(WindowTest, MouseMovesArriveInTheWindowsOwnCoordinatesAndFollowTheButton)
{
    // Separate recorders show which of the two windows a message went to.
    Recorder top_r, child_r;
    const HWND top = window(&top_r, 100, 100, 300, 200);
    const HWND child = window(&child_r, 50, 40, 100, 80, WS_CHILD | WS_VISIBLE, top);
    ASSERT_TRUE(child);
    ASSERT_TRUE(wait_painted(child_r));

    // Over the child: its own client coordinates.
    ASSERT_TRUE(xdotool("mousemove 170 165"));  // (100+50+20, 100+40+25)
    ASSERT_TRUE(pump_until([&] {
        // Waits for the exact position, as the pointer may cause other moves before it gets there.
        auto moves = child_r.of(WM_MOUSEMOVE);
        return !moves.empty() && GET_X_LPARAM(moves.back().lParam) == 20 && GET_Y_LPARAM(moves.back().lParam) == 25;
    }));
    EXPECT_EQ(child_r.of(WM_MOUSEMOVE).back().wParam, 0u);

    // Press in the child, drag out to the upper left of it: the moves stay with
    // the child, with negative coordinates and the button flag.
    child_r.log.clear();
    top_r.log.clear();
    // The child starts at (150, 140) on the screen, so (130, 120) is (-20, -20) to it. The press
    // still happens at the earlier position, which is why its x is 20.
    ASSERT_TRUE(xdotool("mousedown 1 mousemove 130 120 mouseup 1"));
    ASSERT_TRUE(pump_until([&] { return child_r.count(WM_LBUTTONUP) == 1; }));
    const auto down = child_r.of(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 20);
    bool outside_move = false;
    for (const auto& m : child_r.of(WM_MOUSEMOVE)) {
        // Other moves may be logged as well, so the loop looks for the one at the end of the drag
        // instead of relying on its place in the log.
        if (GET_X_LPARAM(m.lParam) == -20 && GET_Y_LPARAM(m.lParam) == -20) {
            outside_move = true;
            EXPECT_EQ(m.wParam & MK_LBUTTON, MK_LBUTTON);
        }
    }
    EXPECT_TRUE(outside_move);
    const auto up = child_r.of(WM_LBUTTONUP);
    EXPECT_EQ(GET_X_LPARAM(up[0].lParam), -20);
    // The flags describe the state after the release, so the button that went up is no longer
    // among them.
    EXPECT_EQ(up[0].wParam & MK_LBUTTON, 0u);
    EXPECT_EQ(top_r.count(WM_LBUTTONDOWN), 0u);

    // A disabled parent silences its children.
    EnableWindow(top, FALSE);
    child_r.log.clear();
    // (175, 170) is (25, 30) inside the child, so both the move and the click would reach it if
    // the parent were enabled.
    ASSERT_TRUE(xdotool("mousemove 175 170 click 3"));
    pump_for(std::chrono::milliseconds(200));
    EXPECT_EQ(child_r.count(WM_MOUSEMOVE), 0u);
    EXPECT_EQ(child_r.count(WM_RBUTTONDOWN), 0u);
    EnableWindow(top, TRUE);
    // A different position from the last one is needed, because a pointer that stays where it is
    // causes no motion event.
    ASSERT_TRUE(xdotool("mousemove 180 170"));
    EXPECT_TRUE(pump_until([&] { return child_r.count(WM_MOUSEMOVE) > 0; }));
}

TEST_F(WindowTest, KeysGiveKeyAndCharacterMessages)
{
    Recorder r;
    const HWND h = window(&r, 600, 600, 100, 100);
    ASSERT_TRUE(wait_painted(r));
    ASSERT_TRUE(xdotool("mousemove 650 650"));  // the server's focus follows the pointer
    SetFocus(h);
    ASSERT_TRUE(xdotool("key a Return"));
    // The second WM_KEYUP is the last message expected from the two keys, so the log is complete
    // once it is there.
    ASSERT_TRUE(pump_until([&] { return r.count(WM_KEYUP) >= 2; }));
    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const auto& m : r.log) {
        if (m.msg == WM_KEYDOWN || m.msg == WM_CHAR || m.msg == WM_KEYUP)
            keys.emplace_back(m.msg, m.wParam);
    }
    // Key messages carry the key's code, 'A' even without Shift, while WM_CHAR carries the
    // character typed. It sits between the key's down and up.
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, 'A'},       {WM_CHAR, 'a'},  {WM_KEYUP, 'A'},
        {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, '\r'}, {WM_KEYUP, VK_RETURN},
    };
    EXPECT_EQ(keys, expected);
}

TEST_F(WindowTest, CloseRequestFromTheWindowManagerClosesUnlessDisabled)
{
    Recorder r;
    const HWND h = window(&r, 0, 0, 50, 50);
    ASSERT_TRUE(wait_painted(r));
    OtherClient wm;
    ASSERT_TRUE(wm.get());
    // Sends what a window manager sends when the user closes a window: a WM_PROTOCOLS client
    // message naming WM_DELETE_WINDOW, with a time stamp second. With an empty event mask the
    // server delivers it to the client that created the window, whatever events that client
    // selected. The XSync makes sure it has left before the test pumps.
    auto request_close = [&] {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = x11::window_of(h);
        e.xclient.message_type = XInternAtom(wm.get(), "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(wm.get(), "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(wm.get(), x11::window_of(h), False, NoEventMask, &e);
        XSync(wm.get(), False);
    };

    // A disabled window must not even see WM_CLOSE, so the count is checked along with the
    // window's survival.
    EnableWindow(h, FALSE);
    request_close();
    pump_for(std::chrono::milliseconds(200));
    EXPECT_EQ(r.count(WM_CLOSE), 0u);
    EXPECT_TRUE(IsWindow(h));

    EnableWindow(h, TRUE);
    request_close();
    // The recorder has no on_message here, so WM_CLOSE goes on to DefWindowProc, and that is what
    // has to destroy the window.
    ASSERT_TRUE(pump_until([&] { return !IsWindow(h); }));
    EXPECT_EQ(r.sequence({WM_CLOSE, WM_DESTROY}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
}

// ---- Caption, icon, geometry ---------------------------------------------------

TEST_F(WindowTest, CaptionAndIconAreWhatTheWindowManagerReads)
{
    Recorder r;
    const HWND h = window(&r, 0, 0, 50, 50);
    // One byte per character: 0x80 is the euro sign, which Latin-1 lacks. WM_NAME therefore shows
    // "?" in its place, while _NET_WM_NAME carries it in UTF-8 as E2 82 AC.
    ASSERT_TRUE(SetWindowText(h, "Caf\xE9 \x80 20\xB0"));
    const std::uint32_t icon[] = {0xFF0000FF, 0x8000FF00, 0x00FF0000, 0xFFFFFFFF};
    ASSERT_TRUE(SetWindowIcon(h, 2, 2, icon));

    OtherClient wm;
    ASSERT_TRUE(wm.get());
    // Reads a whole property over the second connection, leaving it in place. A property that is
    // not set gives type None, format 0 and no bytes, so the type checks below also prove that it
    // exists.
    auto property = [&](const char* name, Atom* type, int* format) {
        Atom actual = None;
        int fmt = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(wm.get(), x11::window_of(h), XInternAtom(wm.get(), name, False), 0, 1 << 20, False,
                           AnyPropertyType, &actual, &fmt, &n, &after, &data);
        std::vector<unsigned char> bytes;
        if (data) {
            // Xlib hands out format 32 data as an array of long, whatever the size of long, so n
            // items take n * sizeof(long) bytes and not n * 4.
            const std::size_t unit = fmt == 32 ? sizeof(long) : static_cast<std::size_t>(fmt / 8);
            bytes.assign(data, data + n * unit);
            XFree(data);
        }
        *type = actual;
        *format = fmt;
        return bytes;
    };
    Atom type;
    int format;
    auto name = property("WM_NAME", &type, &format);
    EXPECT_EQ(type, XA_STRING);
    EXPECT_EQ(std::string(name.begin(), name.end()), "Caf\xE9 ? 20\xB0");
    auto net_name = property("_NET_WM_NAME", &type, &format);
    EXPECT_EQ(type, XInternAtom(wm.get(), "UTF8_STRING", False));
    EXPECT_EQ(std::string(net_name.begin(), net_name.end()), "Caf\xC3\xA9 \xE2\x82\xAC 20\xC2\xB0");

    auto icon_bytes = property("_NET_WM_ICON", &type, &format);
    EXPECT_EQ(type, XA_CARDINAL);
    // Width, height and the 2 x 2 pixels make six values.
    ASSERT_EQ(icon_bytes.size(), 6 * sizeof(long));
    std::vector<long> longs(6);
    std::memcpy(longs.data(), icon_bytes.data(), icon_bytes.size());
    // Each value travels in 32 bits (Xlib widens them to long on reading).
    std::vector<std::uint32_t> values(longs.begin(), longs.end());
    EXPECT_EQ(values, (std::vector<std::uint32_t>{2, 2, 0xFF0000FF, 0x8000FF00, 0x00FF0000, 0xFFFFFFFF}));

    char buffer[8];
    // Eight bytes hold seven characters and the terminator, so the text is cut after the second
    // space. The full length stays available from GetWindowTextLength: 10 characters.
    EXPECT_EQ(GetWindowText(h, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "Caf\xE9 \x80 ");
    EXPECT_EQ(GetWindowTextLength(h), 10);
}

TEST_F(WindowTest, MovingSendsMoveAndSizeAtOnceAndRaisingRestacksSiblings)
{
    Recorder r, a_r, b_r;
    const HWND top = window(&r, 0, 0, 300, 300);
    const HWND a = window(&a_r, 10, 10, 100, 100, WS_CHILD | WS_VISIBLE, top);
    const HWND b = window(&b_r, 50, 50, 100, 100, WS_CHILD | WS_VISIBLE, top);
    ASSERT_TRUE(a && b);

    a_r.log.clear();
    ASSERT_TRUE(MoveWindow(a, 20, 30, 150, 120, TRUE));
    // Nothing is pumped after MoveWindow, so both messages must have been delivered before it
    // returned.
    EXPECT_EQ(a_r.sequence({WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_MOVE, WM_SIZE}));
    EXPECT_EQ(GET_X_LPARAM(a_r.of(WM_SIZE)[0].lParam), 150);
    EXPECT_EQ(GET_Y_LPARAM(a_r.of(WM_MOVE)[0].lParam), 30);
    RECT rc;
    GetClientRect(a, &rc);
    EXPECT_EQ(rc, (RECT{0, 0, 150, 120}));
    GetWindowRect(a, &rc);
    // Right and bottom are 20 + 150 and 30 + 120. The parent sits at (0, 0), so positions within
    // it and on the screen are the same here.
    EXPECT_EQ(rc, (RECT{20, 30, 170, 150}));
    ::Window root_return;
    int x, y;
    unsigned w, hgt, border, depth;
    // Asks the server as well, since the layer's own record of the geometry could be right while
    // the X window had not moved.
    XGetGeometry(x11::display(), x11::window_of(a), &root_return, &x, &y, &w, &hgt, &border, &depth);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(w, 150u);
    EXPECT_EQ(hgt, 120u);

    // b was created last and is on top; raising a puts it above b.
    auto top_child = [&] {
        ::Window root, parent, *kids = nullptr;
        unsigned n = 0;
        XQueryTree(x11::display(), x11::window_of(top), &root, &parent, &kids, &n);
        // XQueryTree lists children from the bottom of the stack to the top, so the last one is
        // the topmost; 0 stands for no children.
        const ::Window last = n ? kids[n - 1] : 0;
        if (kids)
            XFree(kids);
        return last;
    };
    EXPECT_EQ(top_child(), x11::window_of(b));
    // The two flags make the zero position and size count for nothing; the call changes the
    // stacking alone.
    ASSERT_TRUE(SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(top_child(), x11::window_of(a));
    ASSERT_TRUE(SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));  // just below b
    EXPECT_EQ(top_child(), x11::window_of(b));
    a_r.log.clear();
    // The previous step put a below b, so this call really restacks, and still it must send
    // neither WM_MOVE nor WM_SIZE.
    ASSERT_TRUE(SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(a_r.count(WM_MOVE) + a_r.count(WM_SIZE), 0u);
}

// ---- Queue and modal loop ------------------------------------------------------

TEST_F(WindowTest, PostedMessagesKeepTheirOrderAndQuitEndsTheLoop)
{
    Recorder r;
    const HWND h = window(&r, 0, 0, 20, 20, 0);
    PostMessage(h, WM_USER + 1, 1, 0);
    PostMessage(nullptr, WM_USER + 2, 2, 0);  // for the thread
    PostMessage(h, WM_USER + 3, 3, 0);
    PostQuitMessage(42);
    std::vector<UINT> got;
    MSG msg;
    BOOL result;
    // GetMessage returns 0 for WM_QUIT and a negative value for an error. Both end the loop, so
    // the check on `result` below is what shows it ended by the quit.
    while ((result = GetMessage(&msg, nullptr, 0, 0)) > 0) {
        got.push_back(msg.message);
        DispatchMessage(&msg);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(msg.wParam, 42u);
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
    // The thread's message passed through the loop but has no window, so the window procedure sees
    // just the other two.
    EXPECT_EQ(r.sequence({WM_USER + 1, WM_USER + 2, WM_USER + 3}), (std::vector<UINT>{WM_USER + 1, WM_USER + 3}));
    EXPECT_FALSE(PostMessage(HWND{std::uintptr_t{0x7FFFFFF}}, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowTest, ModalLoopDisablesOtherWindowsUntilItEnds)
{
    Recorder main_r, other_r, dialog_r;
    const HWND main_window = window(&main_r, 0, 0, 100, 100);
    const HWND other = window(&other_r, 200, 0, 100, 100);
    const HWND dialog = window(&dialog_r, 50, 50, 80, 60);
    EnableWindow(other, FALSE);  // already disabled: stays so afterwards

    bool done = false;
    bool main_disabled_inside = false;
    bool dialog_enabled_inside = false;
    dialog_r.on_message = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER) {
            main_disabled_inside = !IsWindowEnabled(main_window);
            dialog_enabled_inside = IsWindowEnabled(dialog);
            done = true;
        }
        return std::nullopt;
    };
    // Posted beforehand because RunModalLoop does not return until it is over; the message waits
    // in the queue and is handled inside the loop.
    PostMessage(dialog, WM_USER, 0, 0);
    EXPECT_TRUE(RunModalLoop(dialog, [&] { return done; }));
    EXPECT_TRUE(main_disabled_inside);
    EXPECT_TRUE(dialog_enabled_inside);
    EXPECT_TRUE(IsWindowEnabled(main_window));
    // The loop has to give back the state it found, not simply enable all the other windows when
    // it ends.
    EXPECT_FALSE(IsWindowEnabled(other));

    // A quit inside ends the loop and reaches the outer one.
    dialog_r.on_message = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER)
            PostQuitMessage(7);
        return std::nullopt;
    };
    PostMessage(dialog, WM_USER, 0, 0);
    // The condition never holds, so the quit alone can end the loop, and FALSE tells the caller
    // that this is what happened.
    EXPECT_FALSE(RunModalLoop(dialog, [] { return false; }));
    EXPECT_TRUE(IsWindowEnabled(main_window));
    MSG msg;
    // The quit must still be waiting for the outer loop. Fetching it here also takes it off the
    // queue, so that it cannot end the next modal loop too early.
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 7u);

    // Destroying the dialog ends the loop too.
    dialog_r.on_message = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER)
            DestroyWindow(h);
        return std::nullopt;
    };
    PostMessage(dialog, WM_USER, 0, 0);
    // The condition never holds here either: the loop ends because its window is gone, which
    // counts as a normal end and returns TRUE.
    EXPECT_TRUE(RunModalLoop(dialog, [] { return false; }));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(main_window));
}

}  // namespace
