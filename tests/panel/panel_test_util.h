// Shared pieces of the panel tests: a panel whose protected state the tests
// may read, a form to put it on, a recorder of message boxes, a recorder of
// the panel's events that notes, for each, whether a context was current, and
// a message pump that waits for a condition.
#pragma once

#include "Openglpanel.h"

#include "Forms.h"

#include "win/error.h"
#include "win/fault.h"
#include "win/wgl.h"
#include "win/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace paneltest {

// The panel with its internals in reach of the tests.
class TestPanel : public TOpenGLPanel {
public:
    using TOpenGLPanel::TOpenGLPanel;
    using TOpenGLPanel::ConstructPalette;
    using TOpenGLPanel::CreateParams;
    using TOpenGLPanel::DeviceContext;
    using TOpenGLPanel::ExtensionListed;
    using TOpenGLPanel::GLDoubleBuffer;
    using TOpenGLPanel::GLPalette;
    using TOpenGLPanel::PanelFont2D;
    using TOpenGLPanel::PanelFont3D;
    using TOpenGLPanel::RenderingContext;
    using TOpenGLPanel::RequestedDescriptor;
    win::HWND Hwnd() const { return win::HWND(Handle()); }
};

class TestForm : public TForm {
public:
    TestForm() : TForm(nullptr) {}
    const char* ClassName() const override { return "TPanelTestForm"; }
    void Load(const std::string& definition) { LoadDefinition(definition); }

    // Handlers a stored definition may bind.
    int inits = 0;
    int paints = 0;
    void PanelInit(TObject*) { ++inits; }
    void PanelPaint(TObject*) { ++paints; }
    MethodTable Methods() override
    {
        return {{"PanelInit", Method<TNotifyEvent>("PanelInit", &TestForm::PanelInit)},
                {"PanelPaint", Method<TNotifyEvent>("PanelPaint", &TestForm::PanelPaint)}};
    }
};

// Tests of panels on a form, on a real X server: the display is opened (the
// test fails without one) and a form of the given bounds made; afterwards any
// failure the fault switch was told of is cleared, the form destroyed and no
// context left current.
class PanelFormTest : public ::testing::Test {
protected:
    PanelFormTest(int left, int top, int width, int height) : left_(left), top_(top), width_(width), height_(height) {}

    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X server (run them under with-xvfb)";
        ASSERT_TRUE(win::OpenDisplay()) << "cannot open the display, error " << win::GetLastError();
        form = std::make_unique<TestForm>();
        form->SetBounds(left_, top_, width_, height_);
    }
    void TearDown() override
    {
        win::fault::Clear();
        form.reset();
        win::wglMakeCurrent(nullptr, nullptr);
    }

    std::unique_ptr<TestForm> form;

private:
    int left_, top_, width_, height_;
};

// Message boxes shown while it lives, by text.
class MessageRecorder {
public:
    MessageRecorder()
    {
        previous_ = SetMessageBoxHook([this](const AnsiString& text, const AnsiString&) { texts.push_back(text); });
    }
    ~MessageRecorder() { SetMessageBoxHook(std::move(previous_)); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<std::string> texts;

private:
    MessageBoxHook previous_;
};

// One raised event: its name, the sender, and the context current meanwhile.
struct Raised {
    std::string event;
    TObject* sender = nullptr;
    win::HGLRC current;
    bool windowExists = false;
};

// Binds the panel's four events to itself and logs them.
class EventLog : public TObject {
public:
    explicit EventLog(TestPanel& panel) : panel_(panel)
    {
        panel.OnPreInit = TNotifyEvent(this, &EventLog::PreInit);
        panel.OnInit = TNotifyEvent(this, &EventLog::Init);
        panel.OnPaint = TNotifyEvent(this, &EventLog::Paint);
        panel.OnResize = TNotifyEvent(this, &EventLog::Resized);
    }

    std::vector<Raised> raised;
    // Runs inside OnPaint / OnInit after logging, when set.
    std::function<void()> duringPaint;
    std::function<void()> duringInit;

    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const Raised& r : raised)
            out.push_back(r.event);
        return out;
    }
    int Count(const std::string& event) const
    {
        int n = 0;
        for (const Raised& r : raised)
            n += r.event == event;
        return n;
    }

private:
    void Log(const char* event, TObject* sender)
    {
        raised.push_back({event, sender, win::wglGetCurrentContext(), panel_.HandleAllocated()});
    }
    void PreInit(TObject* s) { Log("PreInit", s); }
    void Init(TObject* s)
    {
        Log("Init", s);
        if (duringInit)
            duringInit();
    }
    void Paint(TObject* s)
    {
        Log("Paint", s);
        if (duringPaint)
            duringPaint();
    }
    void Resized(TObject* s) { Log("Resize", s); }

    TestPanel& panel_;
};

// Dispatches window messages until `done` holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        win::MSG msg;
        while (win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
            if (msg.message == win::WM_QUIT)
                return done();
            win::DispatchMessage(&msg);
        }
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace paneltest
