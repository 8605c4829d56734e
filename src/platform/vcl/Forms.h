// Forms, the application object and message boxes.
#pragma once

#include "Controls.h"
#include "FormDef.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

// The frame the window system adds around a form's client area: a form's
// Width and Height include it, as stored form definitions give them.
constexpr int kFormBorderWidth = 4;
constexpr int kFormCaptionHeight = 23;

// How a form's frame lets the user change it: bsSizeable can be resized and
// maximised; bsSingle keeps the size it was made with (it can still be
// minimised).
enum TFormBorderStyle { bsSingle, bsSizeable };

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    int ClientWidth() const override { return width_ - 2 * kFormBorderWidth; }
    int ClientHeight() const override { return height_ - kFormCaptionHeight - kFormBorderWidth; }
    void SetClientSize(int w, int h)
    {
        SetBounds(left_, top_, w + 2 * kFormBorderWidth, h + kFormCaptionHeight + kFormBorderWidth);
    }

    int PixelsPerInch = 96;
    int TextHeight = 13;
    bool OldCreateOrder = false;
    // The form's OnKeyDown sees the keys pressed in its controls first.
    bool KeyPreview = false;
    bool PreviewsKeys() const override { return KeyPreview; }
    TFormBorderStyle BorderStyle = bsSizeable;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;

    // Creates the window and shows it.
    void Show();
    // Destroys the window; closing the application's main form ends the
    // application.
    void Close();
    // Runs OnCreate once construction is complete.
    virtual void AfterConstruction();

    // The form's published fields and handlers, by name, for its stored definition.
    virtual FieldTable Fields() { return {}; }
    virtual MethodTable Methods() { return {}; }

protected:
    // Creates the controls of the stored definition registered for this
    // form's class and binds them to its fields and handlers.
    void LoadDefinition();
    // Creates the controls of the given definition text.
    void LoadDefinition(const std::string& text);
    void CreateParams(TCreateParams& params) override;
    void PaintWindow(TCanvas& canvas) override;
    // The window's close button closes the form.
    void WindowCloseRequested() override { Close(); }
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    const char* ClassName() const override { return "TApplication"; }

    void Initialize();
    AnsiString Title;

    // Creates a form: the reference is set to the new object before its
    // constructor runs, so the form is reachable through it during
    // construction and its creation event. The object's storage starts zeroed.
    template <class T>
    void CreateForm(T*& reference)
    {
        void* storage = ::operator new(sizeof(T));
        std::memset(storage, 0, sizeof(T));
        reference = static_cast<T*>(storage);
        T* form = nullptr;
        try {
            form = ::new (storage) T(this);
        } catch (...) {
            ::operator delete(storage);
            reference = nullptr;
            throw;
        }
        form->AfterConstruction();
        if (!mainForm_)
            mainForm_ = form;
    }

    TForm* MainForm() const { return mainForm_; }
    // A form being destroyed stops being the main form.
    void FormDestroyed(TForm* form)
    {
        if (mainForm_ == form)
            mainForm_ = nullptr;
    }
    // Shows the main form and runs the message loop until it is closed;
    // raises Exception when there is no display, EDisplayLost when the
    // connection to it is lost.
    void Run();
    // Ends the message loop: it stops once the message being handled is done.
    void Terminate();
    bool Terminated() const { return terminated_; }
    void ProcessMessages();
    // Whether the application can show windows: an X display can be opened.
    bool DisplayAvailable() const;
    // The application's icon as 0x00RRGGBB pixels, from the picture
    // embedded under the resource name IconResource; false when there is none.
    bool IconPixels(PixelSurface& icon) const;
    AnsiString IconResource = "mainicon";
    // Shows an exception's message in a message box.
    void ShowException(const std::exception& e);
    // Called when a handler lets an exception escape: the window stays.
    void HandleException(const std::exception& e) { ShowException(e); }

private:
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

extern TApplication* Application;

// Shows a modal message box with the text and an OK button.
void ShowMessage(const AnsiString& text);
// Shows a modal message box with a caption.
void MessageBox(const AnsiString& text, const AnsiString& caption);

// Tests may record message boxes instead of showing them. Returns the previous hook.
using MessageBoxHook = std::function<void(const AnsiString& text, const AnsiString& caption)>;
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
