// The window half of the component layer on a real X display: an exception
// escaping a handler is shown and the window stays; the message box is modal;
// closing the main form ends the application; a form shows the
// application's icon; key presses in a control reach the form first when it
// previews keys.
#include <gtest/gtest.h>  // first: gtest before the X headers and their macros

#include "Forms.h"

#include "../bmp/BmpTestWriter.h"
#include "win/window.h"
#include "win/x11.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

class TClickForm : public TForm {
public:
    TLabel* Target = nullptr;
    int clicks = 0;
    explicit TClickForm(TComponent* owner) : TForm(owner) {}
    const char* ClassName() const override { return "TClickForm"; }
    void Throwing(TObject*) { throw Exception("the handler failed"); }
    void Counting(TObject*) { ++clicks; }
    FieldTable Fields() override { return {{"Target", Field(Target)}}; }
    MethodTable Methods() override
    {
        return {{"Throwing", Method<TNotifyEvent>("Throwing", &TClickForm::Throwing)},
                {"Counting", Method<TNotifyEvent>("Counting", &TClickForm::Counting)}};
    }
    void Load(const std::string& handler)
    {
        LoadDefinition("Form: TClickForm {\n Left = 40\n Top = 40\n Width = 300\n Height = 200\n"
                       " Caption = \"Clicks\"\n"
                       " Target: TLabel {\n  Left = 10\n  Top = 10\n  Width = 100\n  Height = 30\n"
                       "  AutoSize = false\n  OnClick = " +
                       handler + "\n }\n}\n");
    }
};

void ClickAt(TWinControl& form, int x, int y)
{
    const win::HWND hwnd(form.Handle());
    const win::LPARAM at = (static_cast<win::LPARAM>(y) << 16) | x;
    win::SendMessage(hwnd, win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    win::SendMessage(hwnd, win::WM_LBUTTONUP, 0, at);
}

TEST(Window, AnExceptionFromAHandlerIsShownAndTheWindowStays)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X display";
    std::vector<std::string> shown;
    MessageBoxHook previous =
        SetMessageBoxHook([&](const AnsiString& text, const AnsiString&) { shown.push_back(text); });
    {
        TClickForm form(nullptr);
        form.Load("Throwing");
        form.Show();
        ASSERT_TRUE(form.HandleAllocated());
        ClickAt(form, 20, 20);
        EXPECT_EQ(shown, std::vector<std::string>{"the handler failed"});
        EXPECT_TRUE(form.HandleAllocated());
        EXPECT_TRUE(win::IsWindow(win::HWND(form.Handle())));
    }
    SetMessageBoxHook(std::move(previous));
}

TEST(Window, TheMessageBoxIsModalUntilOkIsPressed)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X display";
    TClickForm form(nullptr);
    form.Load("Counting");
    form.Show();
    Application->ProcessMessages();
    // While the box is up, a click on the form's label is not taken; then
    // Return presses OK. The input comes from another program, as a user's would.
    const std::string click = "xdotool mousemove --window $(xdotool search --name '^Clicks$' | head -1) 20 20 click 1";
    const std::string script = "(d=$(xdotool search --sync --name '^Notice$' | head -1); " + click +
                               "; sleep 0.3; xdotool windowfocus --sync $d key Return) &";
    ASSERT_EQ(std::system(script.c_str()), 0);
    MessageBox("Something to read", "Notice");
    Application->ProcessMessages();
    EXPECT_EQ(form.clicks, 0);

    // Once the box is gone the same click reaches the form.
    ASSERT_EQ(std::system(click.c_str()), 0);
    for (int i = 0; i < 100 && form.clicks == 0; ++i) {
        Application->ProcessMessages();
        usleep(20000);
    }
    EXPECT_EQ(form.clicks, 1);
}

// Whether the quit message is waiting in the queue (it stays there).
bool QuitQueued()
{
    win::MSG msg;
    bool quit = false;
    while (win::PeekMessage(&msg, win::HWND(), 0, 0, win::PM_REMOVE)) {
        if (msg.message == win::WM_QUIT) {
            quit = true;
            win::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        win::DispatchMessage(&msg);
    }
    return quit;
}

TEST(Window, ClosingTheMainFormEndsTheApplicationAndAnyOtherFormOnlyCloses)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X display";
    ASSERT_EQ(Application->MainForm(), nullptr);
    TClickForm* main = nullptr;
    Application->CreateForm(main);
    ASSERT_EQ(Application->MainForm(), main);
    main->Load("Counting");
    main->Show();
    TClickForm other(nullptr);
    other.Load("Counting");
    other.Show();
    ASSERT_TRUE(main->HandleAllocated() && other.HandleAllocated());

    // The window's close request, as the window manager's close button sends it.
    win::PostMessage(win::HWND(other.Handle()), win::WM_CLOSE, 0, 0);
    Application->ProcessMessages();
    EXPECT_FALSE(other.HandleAllocated());
    EXPECT_TRUE(main->HandleAllocated());
    EXPECT_FALSE(Application->Terminated());
    EXPECT_FALSE(QuitQueued());

    win::PostMessage(win::HWND(main->Handle()), win::WM_CLOSE, 0, 0);
    Application->ProcessMessages();
    EXPECT_FALSE(main->HandleAllocated());
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(QuitQueued());
}

// A 2 x 2 picture: red, green on the top row; blue, white below.
std::vector<std::uint8_t> TwoByTwoBmp()
{
    const std::uint32_t colours[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
    bmptest::BmpSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.bpp = 24;
    spec.pixelData = bmptest::PackRows(2, 2, 24, false, [&](int x, int y) { return colours[y][x]; });
    return bmptest::Build(spec);
}

// The window's _NET_WM_ICON property as 32-bit values; empty when unset.
std::vector<std::uint32_t> IconProperty(const TWinControl& form)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, win::x11::window_of(win::HWND(form.Handle())), XInternAtom(d, "_NET_WM_ICON", False), 0,
                       1 << 16, False, XA_CARDINAL, &type, &format, &n, &after, &data);
    std::vector<std::uint32_t> values;
    if (data && format == 32) {
        std::vector<long> longs(n);
        std::memcpy(longs.data(), data, n * sizeof(long));
        values.assign(longs.begin(), longs.end());
    }
    if (data)
        XFree(data);
    XCloseDisplay(d);
    return values;
}

TEST(Window, AFormShowsTheApplicationsIconOpaque)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X display";
    const std::vector<std::uint8_t> bmp = TwoByTwoBmp();
    RegisterResource("window_test_icon", bmp.data(), bmp.size());
    const AnsiString previous = Application->IconResource;
    Application->IconResource = "window_test_icon";
    {
        TClickForm form(nullptr);
        form.Load("Counting");
        form.Show();
        ASSERT_TRUE(form.HandleAllocated());
        EXPECT_EQ(IconProperty(form),
                  (std::vector<std::uint32_t>{2, 2, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
    }
    // An application without an icon leaves the window without one.
    Application->IconResource = "no such picture";
    {
        TClickForm form(nullptr);
        form.Load("Counting");
        form.Show();
        ASSERT_TRUE(form.HandleAllocated());
        EXPECT_TRUE(IconProperty(form).empty());
    }
    Application->IconResource = previous;
}

}  // namespace

namespace {

// A form that previews keys, with a windowed control inside.
class TKeyForm : public TForm {
public:
    TButton* Inner = nullptr;
    struct Press {
        std::uint16_t key;
        bool ctrl;
        bool operator==(const Press&) const = default;
    };
    std::vector<Press> previewed;
    std::vector<Press> own;
    explicit TKeyForm(TComponent* owner) : TForm(owner)
    {
        LoadDefinition("Form: TKeyForm {\n Left = 40\n Top = 40\n Width = 300\n Height = 200\n"
                       " Caption = \"Keys\"\n KeyPreview = true\n OnKeyDown = Preview\n"
                       " Inner: TButton {\n  Left = 10\n  Top = 10\n  Width = 100\n  Height = 30\n"
                       "  OnKeyDown = Own\n }\n}\n");
    }
    const char* ClassName() const override { return "TKeyForm"; }
    // The form takes A; every other key goes on to the control.
    void Preview(TObject*, std::uint16_t& key, TShiftState shift)
    {
        if (key >= 'A' && key <= 'Z')
            previewed.push_back({key, shift.count(ssCtrl) != 0});
        if (key == 'A')
            key = 0;
    }
    void Own(TObject*, std::uint16_t& key, TShiftState shift)
    {
        if (key >= 'A' && key <= 'Z')
            own.push_back({key, shift.count(ssCtrl) != 0});
    }
    FieldTable Fields() override { return {{"Inner", Field(Inner)}}; }
    MethodTable Methods() override
    {
        return {{"Preview", Method<TKeyEvent>("Preview", &TKeyForm::Preview)},
                {"Own", Method<TKeyEvent>("Own", &TKeyForm::Own)}};
    }
};

// Sends a key press or release to an X window from a connection of its own,
// as the server delivers a key to the window holding the focus.
void SendKey(Display* d, ::Window to, KeySym sym, bool press, unsigned int state)
{
    XEvent e{};
    e.xkey.type = press ? KeyPress : KeyRelease;
    e.xkey.display = d;
    e.xkey.window = to;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.state = state;
    e.xkey.keycode = XKeysymToKeycode(d, sym);
    e.xkey.same_screen = True;
    XSendEvent(d, to, False, press ? KeyPressMask : KeyReleaseMask, &e);
}

}  // namespace

TEST(Window, KeysOfAControlReachThePreviewingFormFirstWithTheCtrlKeyHeld)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "this test needs an X display";
    TKeyForm form(nullptr);
    form.Show();
    ASSERT_TRUE(form.Inner->HandleAllocated());
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const ::Window inner = win::x11::window_of(win::HWND(form.Inner->Handle()));
    // Ctrl+A, Ctrl+B, then B alone; Ctrl is let go before the last.
    SendKey(d, inner, XK_Control_L, true, 0);
    SendKey(d, inner, XK_a, true, ControlMask);
    SendKey(d, inner, XK_a, false, ControlMask);
    SendKey(d, inner, XK_b, true, ControlMask);
    SendKey(d, inner, XK_b, false, ControlMask);
    SendKey(d, inner, XK_Control_L, false, ControlMask);
    SendKey(d, inner, XK_b, true, 0);
    SendKey(d, inner, XK_b, false, 0);
    XSync(d, False);
    XCloseDisplay(d);
    for (int i = 0; i < 50 && form.own.size() < 2; ++i) {
        Application->ProcessMessages();
        usleep(20000);
    }
    using P = TKeyForm::Press;
    EXPECT_EQ(form.previewed, (std::vector<P>{{'A', true}, {'B', true}, {'B', false}}));
    // A was taken by the form; the control sees the rest.
    EXPECT_EQ(form.own, (std::vector<P>{{'B', true}, {'B', false}}));
    // Without a preview, the control alone hears its keys.
    form.KeyPreview = false;
    form.previewed.clear();
    d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    SendKey(d, inner, XK_a, true, 0);
    SendKey(d, inner, XK_a, false, 0);
    XSync(d, False);
    XCloseDisplay(d);
    for (int i = 0; i < 50 && form.own.size() < 3; ++i) {
        Application->ProcessMessages();
        usleep(20000);
    }
    EXPECT_TRUE(form.previewed.empty());
    EXPECT_EQ(form.own.back(), (P{'A', false}));
}
