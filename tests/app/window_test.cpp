// The window half of the component layer on a real X display: an exception
// escaping a handler is shown and the window stays; the message box is modal.
#include "Forms.h"

#include "win/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    MessageBoxHook previous = SetMessageBoxHook([&](const AnsiString& text, const AnsiString&) { shown.push_back(text); });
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

} // namespace
