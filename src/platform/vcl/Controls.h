// Controls: the visual components of a form. A control is a plain object
// until its form is shown; windowed controls then get a window of their own
// (see WindowClient.h), graphic controls draw on their parent's canvas.
#pragma once

#include "Classes.h"
#include "Graphics.h"
#include "WindowClient.h"

#include <cstdint>
#include <memory>
#include <vector>

class TWinControl;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Rect(left_, top_, left_ + width_, top_ + height_); }
    virtual int ClientWidth() const { return width_; }
    virtual int ClientHeight() const { return height_; }
    TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }

    // The caption or text; labels resize to it.
    const AnsiString& Caption() const { return caption_; }
    virtual void SetCaption(const AnsiString& text);

    TColor Color() const { return color_; }
    void SetColor(TColor c);
    TFont* Font() { return &font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v) { parentFont_ = v; }

    // Asks for a repaint later, or at once.
    virtual void Invalidate();
    virtual void Repaint();
    // Places the control above its siblings.
    virtual void BringToFront();

    // Mouse input in the control's own coordinates, raised by its parent's
    // window or its own.
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseWheel(TShiftState shift, int delta, int x, int y);
    virtual void Click();

    // Draws a graphic control onto its parent's canvas at its own position.
    virtual void PaintTo(TCanvas& /*canvas*/, int /*x*/, int /*y*/) {}

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;

protected:
    virtual void Resize();
    // After a change of position or size: graphic controls resize at once.
    virtual void BoundsChanged(bool resized);
    virtual void FontChanged() {}
    friend class TWinControl;

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    AnsiString caption_;
    TColor color_ = clBtnFace;
    TFont font_;
    bool parentFont_ = true;
};

// A control that has a window of its own once its form is shown.
class TWinControl : public TControl, public WindowClient {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int i) const { return controls_[static_cast<std::size_t>(i)]; }
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int v) { tabOrder_ = v; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v) { tabStop_ = v; }

    // The window, created on demand when the control is shown on screen.
    // Zero while the control has no window.
    std::uintptr_t Handle() const { return handle_; }
    bool HandleAllocated() const { return handle_ != 0; }
    void HandleNeeded();
    // Creates the window of this control and of its windowed children.
    virtual void CreateHandle();
    virtual void DestroyHandle();
    // Destroys and creates the window again, as a change of window
    // parameters requires.
    void RecreateWnd();

    // Routes a message to its handler; the default handling is WndProc.
    virtual void Dispatch(void* message);
    virtual void DefaultHandler(void* message);

    void Invalidate() override;
    void Repaint() override;
    // Paints now the part [left, right) x [top, bottom) of the client area
    // (with whatever else is invalid).
    void RepaintRect(int left, int top, int right, int bottom);
    void SetVisible(bool v) override;
    void BringToFront() override;

    // The control under a point of the client area: a visible child control,
    // or this control.
    TControl* ControlAtPos(int x, int y);

    // A key pressed while the control's window has the focus. The form that
    // holds the control sees it first when it previews keys (KeyPreview);
    // then, unless that set the key to 0, OnKeyDown.
    TKeyEvent OnKeyDown;
    virtual void KeyDown(std::uint16_t& key, TShiftState shift);
    // Whether this control sees the keys of the controls inside it first.
    virtual bool PreviewsKeys() const { return false; }

protected:
    void BoundsChanged(bool resized) override;
    virtual void CreateParams(TCreateParams& params);
    // Paints the client area: windowed controls override to draw themselves;
    // graphic children are drawn on top by the base.
    virtual void PaintWindow(TCanvas& canvas);
    friend class TControl;

    // What the window reports.
    void WindowAttached(std::uintptr_t handle) override;
    void WindowDetached(std::uintptr_t handle) override;
    void WindowMessage(TMessage& message) override;
    void WindowClientSize(int& width, int& height) const override;
    void WindowPaint(TCanvas& canvas) override;
    void WindowResized(int clientWidth, int clientHeight) override;
    void WindowMouse(TMouseAction action, TMouseButton button, const TShiftState& shift, int x, int y) override;
    // The wheel goes to the control under the pointer, captured or not.
    void WindowMouseWheel(const TShiftState& shift, int delta, int x, int y) override;
    void WindowKeyDown(std::uint16_t key, const TShiftState& shift) override;
    std::intptr_t WindowPaletteNews(const TMessage& message) override;
    // A windowed control asked to close loses its window.
    void WindowCloseRequested() override;

    std::vector<TControl*> controls_;
    std::uintptr_t handle_ = 0;
    // The control that took a mouse press in this window (a graphic child or
    // this control); it gets every move and the release until the button is
    // let go, wherever the pointer goes.
    TControl* captured_ = nullptr;
    int tabOrder_ = -1;
    bool tabStop_ = false;
};

// A control that draws on the canvas of its parent window.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
};

// A windowed control with a canvas of its own for painting.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* Canvas();

protected:
    virtual void Paint();
    void PaintWindow(TCanvas& canvas) override;

private:
    class ControlCanvas;
    std::unique_ptr<ControlCanvas> canvas_;
    TCanvas* paintCanvas_ = nullptr;
    friend class ControlCanvas;
};

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* owner);
    const char* ClassName() const override { return "TCustomPanel"; }

protected:
    void Paint() override;
};

// Shows a picture; its canvas makes a bitmap of the control's size on first use.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    const char* ClassName() const override { return "TImage"; }

    TCanvas* Canvas();
    TBitmap* Picture() { return picture_.get(); }
    bool HasPicture() const { return picture_ != nullptr; }
    void PaintTo(TCanvas& canvas, int x, int y) override;

private:
    class ImageCanvas;
    std::unique_ptr<TBitmap> picture_;
    std::unique_ptr<ImageCanvas> canvas_;
};

// A line of text in its own font; sizes itself to its text.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    const char* ClassName() const override { return "TLabel"; }

    void SetCaption(const AnsiString& text) override;
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool Transparent = false;
    void PaintTo(TCanvas& canvas, int x, int y) override;
    // Fits the label to its caption in its font.
    void AdjustBounds();

protected:
    void FontChanged() override { AdjustBounds(); }

private:
    bool autoSize_ = true;
};

// A push button with a window of its own.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    const char* ClassName() const override { return "TButton"; }

protected:
    void PaintWindow(TCanvas& canvas) override;
};

// A flat button showing a picture, drawn on its parent; looks pressed while held.
class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* owner);
    const char* ClassName() const override { return "TSpeedButton"; }

    TBitmap* Glyph() { return &glyph_; }
    bool Pressed() const { return pressed_; }
    void PaintTo(TCanvas& canvas, int x, int y) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TBitmap glyph_;
    bool pressed_ = false;
};

// Registers the standard controls with the class registry (once).
void RegisterStandardControls();
