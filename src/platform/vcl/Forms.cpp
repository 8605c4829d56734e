// Forms, the application object and message boxes.
#include "Forms.h"

#include "BmpReader.h"
#include "Desktop.h"
#include "WindowBackend.h"

// ---- TForm -----------------------------------------------------------------

TForm::TForm(TComponent* owner) : TWinControl(owner)
{
    RegisterStandardControls();
    width_ = 320;
    height_ = 240;
    visible_ = false;
    // The form keeps its own font, which LoadDefinition later hands down to controls that follow
    // their parent's.
    parentFont_ = false;
}

// Clears the application's main form pointer if it refers to this form, so neither Run nor
// MessageBox is left with a dangling one.
TForm::~TForm() { Application->FormDestroyed(this); }

void TForm::LoadDefinition()
{
    // In a constructor, virtual calls resolve to the class being constructed, so ClassName(),
    // Fields() and Methods() give a derived form's versions only once its own constructor body
    // runs.
    const std::string* text = FindFormDefinition(ClassName());
    if (!text)
        throw EReadError(std::string("no stored definition for ") + ClassName());
    LoadDefinition(*text);
}

void TForm::LoadDefinition(const std::string& text)
{
    // A form class publishes the form's properties; its own fields and
    // handlers come from Fields() and Methods().
    if (!ClassRegistry::Instance().Find(ClassName()))
        ClassRegistry::Instance().Register({ClassName(), "TForm", nullptr, {}});
    LoadComponent(*this, ParseFormDefinition(text), Fields(), Methods());
    // Controls that take their parent's font get the form's.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->ParentFont())
            c->Font()->Assign(font_);
    }
}

// CreateForm calls this before it records the main form, so during the first form's OnCreate
// MainForm() is still null.
void TForm::AfterConstruction()
{
    if (OnCreate)
        OnCreate(this);
}

void TForm::Show()
{
    visible_ = true;
    HandleNeeded();
    if (HandleAllocated())
        WindowBackend::Show(Handle(), true);
    if (OnShow)
        OnShow(this);
}

void TForm::Close()
{
    // Only the window goes; the form object stays with its owner.
    DestroyHandle();
    if (Application->MainForm() == this)
        Application->Terminate();
}

void TForm::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.Style |= WS_OVERLAPPEDWINDOW;
    if (BorderStyle == bsSingle)
        params.Style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    // The window is sized by its client area, without the frame: the default 320 x 240 form asks
    // for 312 x 213.
    params.Width = ClientWidth();
    params.Height = ClientHeight();
    // A top-level form shows the application's icon.
    if (!Parent() && !Application->IconPixels(params.Icon))
        params.Icon = PixelSurface();
}

void TForm::PaintWindow(TCanvas& canvas)
{
    // The background goes down first, as it would cover anything the base class paints.
    canvas.Brush()->Style = bsSolid;
    canvas.Brush()->Color = color_;
    canvas.FillRect(ClientRect());
    TWinControl::PaintWindow(canvas);
}

// ---- TApplication ----------------------------------------------------------

namespace {
TApplication& TheApplication()
{
    static TApplication app;
    return app;
}

MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}
}  // namespace

// Set during static initialisation, so it is still null while the TApplication constructor runs.
TApplication* Application = &TheApplication();

TApplication::TApplication() : TComponent(nullptr)
{
    InstallDesktop();
    // The handler captures this, so the destructor has to remove it.
    WindowBackend::SetExceptionHandler([this](const std::exception& e) { HandleException(e); });
}
TApplication::~TApplication()
{
    // Forms tell the application when they go: they must go while it is one.
    DestroyComponents();
    WindowBackend::SetExceptionHandler(nullptr);
}

void TApplication::Initialize() { RegisterStandardControls(); }

void TApplication::Run()
{
    if (!mainForm_)
        return;
    // Tested before availability, so a lost connection raises EDisplayLost and not the general
    // message below.
    if (WindowBackend::DisplayLost())
        throw EDisplayLost();
    if (!DisplayAvailable())
        throw Exception((Title.empty() ? AnsiString("The program") : Title) +
                        " needs an X display: none could be opened (is DISPLAY set?)");
    mainForm_->Show();
    // The flag is read before waiting for a message, so a Terminate() call made in OnCreate or
    // OnShow ends the loop at once.
    while (!terminated_ && WindowBackend::HandleMessage()) {}
    // A handler may have met the lost display first (in a message box's own
    // loop, say) and returned: the loop still ends with the loss.
    if (WindowBackend::DisplayLost())
        throw EDisplayLost();
}

void TApplication::Terminate()
{
    terminated_ = true;
    WindowBackend::PostQuit(0);
}

void TApplication::ProcessMessages() { WindowBackend::ProcessMessages(); }

bool TApplication::DisplayAvailable() const { return WindowBackend::DisplayAvailable(); }

bool TApplication::IconPixels(PixelSurface& icon) const
{
    const std::vector<std::uint8_t>* bytes = FindResource(IconResource);
    // A missing resource and one that fails to decode both give false; the decoder's error text is
    // dropped.
    return bytes && DecodeBmp(bytes->data(), bytes->size(), icon, nullptr);
}

void TApplication::ShowException(const std::exception& e) { MessageBox(e.what(), Title); }

// ---- message boxes ---------------------------------------------------------

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    MessageBoxHook old = std::move(Hook());
    // Assigning also gives the moved-from hook a definite value; an empty hook brings the real
    // message boxes back.
    Hook() = std::move(hook);
    return old;
}

void MessageBox(const AnsiString& text, const AnsiString& caption)
{
    if (Hook()) {
        Hook()(text, caption);
        return;
    }
    const TForm* main = Application->MainForm();
    // Without a main form, or before its window exists, the box gets 0 as its owner handle.
    WindowBackend::ShowMessageBox(text, caption, main && main->HandleAllocated() ? main->Handle() : 0);
}

void ShowMessage(const AnsiString& text) { MessageBox(text, Application->Title); }
