// Controls: geometry, parenthood, mouse input and the drawing of the
// standard controls onto canvases. Windows themselves are made by the
// installed window system when a form is shown; what happens to them comes
// back here.
#include "Controls.h"

#include <algorithm>

namespace {
// Keeps a tree of controls in step with the windows that an installed window system makes for
// them. A windowed control holds its children in one list whose order is both the painting order
// and, read backwards, the order of the hit test. CreateHandle works from parent to child, while
// window reports come in through the Window... methods and are turned into painting, resizing,
// mouse and key calls. Graphic controls have no window: they invalidate, paint and receive the
// mouse through their parent. The pointer to the window system, shared by the code below, must be
// set before a control can get a window.
WindowSystem* installedWindowSystem = nullptr;

// The installed window system; windowed controls cannot get windows without one.
WindowSystem& TheWindowSystem()
{
    if (!installedWindowSystem)
        throw Exception("no window system is installed: windowed controls cannot have windows");
    return *installedWindowSystem;
}

// Width of the raised or sunken edge of buttons and panels.
constexpr int kButtonBevel = 1;

// Right and Bottom are exclusive: for a rectangle from (0, 0) to (23, 22) the far edges are drawn
// at x = 22 and y = 21. The columns are drawn after the rows, so the top right corner ends dark
// and the bottom left corner light (the reverse when sunken).
void DrawBevel(TCanvas& canvas, const TRect& r, bool sunken)
{
    const TColor light = sunken ? clBtnShadow : clBtnHighlight;
    const TColor dark = sunken ? clBtnHighlight : clBtnShadow;
    for (int i = 0; i < kButtonBevel; ++i) {
        for (int x = r.Left + i; x < r.Right - i; ++x) {
            canvas.SetPixel(x, r.Top + i, light);
            canvas.SetPixel(x, r.Bottom - 1 - i, dark);
        }
        for (int y = r.Top + i; y < r.Bottom - i; ++y) {
            canvas.SetPixel(r.Left + i, y, light);
            canvas.SetPixel(r.Right - 1 - i, y, dark);
        }
    }
}

// A scratch bitmap whose canvas measures texts.
TCanvas& MeasuringCanvas()
{
    // One bitmap serves every label, so its canvas keeps the font of the last one measured; a
    // caller must assign its own font before measuring.
    static TBitmap bitmap;
    if (bitmap.Empty())
        bitmap.SetSize(1, 1);
    return *bitmap.Canvas();
}
}  // namespace

// Only the pointer is stored and nothing here deletes it, so the window system must outlive its
// use by the controls.
void SetWindowSystem(WindowSystem* system) { installedWindowSystem = system; }

// ---- TControl --------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// When this runs for a windowed control, its TWinControl part is already gone, so the cast in
// RemoveControl yields null and no window is destroyed there. That is why ~TWinControl destroys
// the window itself.
TControl::~TControl()
{
    // Leaving the parent also ends its mouse capture by this control.
    if (parent_)
        parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    // The old parent must be left first: RemoveControl sets parent_ to null, which would wipe out
    // the new parent if InsertControl had run before it. A null parent just detaches the control.
    if (parent_)
        parent_->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Worked out before the fields are overwritten, since BoundsChanged needs to know whether the
    // size changed or only the position.
    const bool resized = width != width_ || height != height_;
    if (left == left_ && top == top_ && !resized)
        return;
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
    BoundsChanged(resized);
}

void TControl::BoundsChanged(bool resized)
{
    if (resized)
        Resize();
}

void TControl::SetVisible(bool v)
{
    if (v == visible_)
        return;
    visible_ = v;
    Invalidate();
}

void TControl::SetCaption(const AnsiString& text)
{
    if (text == caption_)
        return;
    caption_ = text;
    Invalidate();
}

void TControl::SetColor(TColor c)
{
    color_ = c;
    Invalidate();
}

// Climbs the tree through the virtual Invalidate until a control with a window is reached; if
// there is none, nothing happens.
void TControl::Invalidate()
{
    if (parent_ && visible_)
        parent_->Invalidate();
}

void TControl::Repaint()
{
    // A control without a window of its own is drawn in its parent's: only
    // its part of it is painted again.
    if (parent_ && visible_)
        parent_->RepaintRect(Left(), Top(), Left() + Width(), Top() + Height());
}

void TControl::BringToFront()
{
    if (!parent_)
        return;
    // The end of the list is the front: PaintWindow draws it last and ControlAtPos tests it first.
    auto& siblings = parent_->controls_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) {
        siblings.erase(it);
        siblings.push_back(this);
    }
    Invalidate();
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseWheel(TShiftState shift, int delta, int x, int y)
{
    if (OnMouseWheel)
        OnMouseWheel(this, shift, delta, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
    // A captured release can arrive from outside the control, with negative or too large
    // coordinates, and must not click. With a width of 23, x = 22 still clicks and x = 23 does
    // not. OnMouseUp has already run by then.
    if (button == mbLeft && x >= 0 && y >= 0 && x < width_ && y < height_)
        Click();
}

void TControl::Click()
{
    // Enabled is tested here only for the click; the mouse events above are raised for a disabled
    // control too.
    if (enabled_ && OnClick)
        OnClick(this);
}

void TControl::Resize() {}

// ---- TWinControl -----------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl()
{
    DestroyHandle();
    // Children not owned by this control lose their parent.
    while (!controls_.empty())
        controls_.back()->SetParent(nullptr);
}

void TWinControl::InsertControl(TControl* c)
{
    controls_.push_back(c);
    // Set before CreateHandle, which reads the parent's handle through it. If the parent has no
    // window yet, the child gets its own later, when the parent's CreateHandle goes through its
    // children.
    c->parent_ = this;
    if (HandleAllocated()) {
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->CreateHandle();
        Invalidate();
    }
}

void TWinControl::RemoveControl(TControl* c)
{
    auto it = std::find(controls_.begin(), controls_.end(), c);
    if (it == controls_.end())
        return;
    if (auto* w = dynamic_cast<TWinControl*>(c))
        w->DestroyHandle();
    controls_.erase(it);
    c->parent_ = nullptr;
    // Without this, the next mouse message would go to a control that has left the window and may
    // already be destroyed.
    if (captured_ == c)
        captured_ = nullptr;
    Invalidate();
}

void TWinControl::HandleNeeded()
{
    if (!HandleAllocated())
        CreateHandle();
}

void TWinControl::CreateHandle()
{
    if (HandleAllocated())
        return;
    std::uintptr_t parent = 0;
    if (parent_) {
        // A child cannot have a window before its parent does, so the call quietly does nothing. A
        // control with no parent goes on with parent 0, as a top-level window.
        if (!parent_->HandleAllocated())
            return;
        parent = parent_->Handle();
    }
    TCreateParams params;
    CreateParams(params);
    handle_ = TheWindowSystem().Create(*this, params, parent);
    if (!HandleAllocated())
        return;
    // Goes through a copy, so that a change to controls_ while a child's window is being made does
    // not invalidate the loop.
    for (TControl* c : std::vector<TControl*>(controls_))
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->CreateHandle();
}

void TWinControl::DestroyHandle()
{
    // The handle stays valid while WM_DESTROY is handled; the window
    // clears it at its last message.
    if (HandleAllocated() && installedWindowSystem)
        installedWindowSystem->Destroy(handle_);
    handle_ = 0;
}

// Without a window there is nothing to do, as CreateParams reads the current fields when one is
// made. CreateHandle passes over children whose handle_ is still set, so they get new windows only
// if WindowDetached has cleared the old handles.
void TWinControl::RecreateWnd()
{
    if (!HandleAllocated())
        return;
    DestroyHandle();
    CreateHandle();
}

void TWinControl::CreateParams(TCreateParams& params)
{
    params.Caption = caption_;
    params.X = left_;
    params.Y = top_;
    params.Width = width_;
    params.Height = height_;
    // Keeps this window's painting from drawing over the windows of its children.
    params.Style = WS_CLIPCHILDREN;
    if (parent_)
        params.Style |= WS_CHILD;
    if (visible_)
        params.Style |= WS_VISIBLE;
    // Has the whole client area redrawn when its width or height changes; otherwise only the newly
    // exposed part would be, leaving parts such as an edge or a centred caption in their old
    // places.
    params.WindowClassStyle = CS_VREDRAW | CS_HREDRAW;
}

void TWinControl::Dispatch(void* message) { DefaultHandler(message); }

void TWinControl::DefaultHandler(void* message)
{
    // Without a window system, nothing handles what the control leaves alone.
    if (installedWindowSystem)
        installedWindowSystem->DefaultHandling(handle_, *static_cast<TMessage*>(message));
}

void TWinControl::Invalidate()
{
    if (HandleAllocated())
        TheWindowSystem().Invalidate(handle_);
    else
        TControl::Invalidate();
}

void TWinControl::Repaint()
{
    if (HandleAllocated())
        TheWindowSystem().Update(handle_);
}

void TWinControl::RepaintRect(int left, int top, int right, int bottom)
{
    if (HandleAllocated())
        TheWindowSystem().UpdateRect(handle_, left, top, right, bottom);
}

void TWinControl::SetVisible(bool v)
{
    if (v == visible_)
        return;
    TControl::SetVisible(v);
    if (HandleAllocated())
        TheWindowSystem().Show(handle_, v);
}

void TWinControl::BoundsChanged(bool /*resized*/)
{
    // A windowed control hears of its new size from its window (WM_SIZE),
    // so that its resize handling runs with a window to work on.
    if (HandleAllocated())
        TheWindowSystem().Move(handle_, left_, top_, ClientWidth(), ClientHeight());
}

void TWinControl::BringToFront()
{
    TControl::BringToFront();
    if (HandleAllocated())
        TheWindowSystem().Raise(handle_);
}

// Searches from the front, so the topmost of overlapping children wins. Windowed children are
// skipped because their own windows receive their mouse input. The right and bottom edges are
// exclusive: a child at Left 10 with Width 23 covers x from 10 to 32.
TControl* TWinControl::ControlAtPos(int x, int y)
{
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (!c->Visible() || dynamic_cast<TWinControl*>(c))
            continue;
        if (x >= c->Left() && y >= c->Top() && x < c->Left() + c->Width() && y < c->Top() + c->Height())
            return c;
    }
    return this;
}

void TWinControl::WindowAttached(std::uintptr_t handle) { handle_ = handle; }

void TWinControl::WindowDetached(std::uintptr_t handle)
{
    // The comparison keeps a late report from an old window from clearing the handle of a newer
    // one.
    if (handle_ == handle)
        handle_ = 0;
}

void TWinControl::WindowMessage(TMessage& message) { Dispatch(&message); }

void TWinControl::WindowClientSize(int& width, int& height) const
{
    width = ClientWidth();
    height = ClientHeight();
}

void TWinControl::WindowPaint(TCanvas& canvas) { PaintWindow(canvas); }

// Adds the change in client size to the outer size. With a width of 300 of which 292 is client
// area, a new client width of 392 gives 300 + 392 - 292 = 400. Where ClientWidth is simply width_,
// the result is the new client width itself.
void TWinControl::WindowResized(int clientWidth, int clientHeight)
{
    // The control takes the window's size, keeping its frame.
    width_ += clientWidth - ClientWidth();
    height_ += clientHeight - ClientHeight();
    Resize();
}

// Mouse input of the window goes to the graphic child under the pointer (or
// the control holding the capture), in that child's coordinates.
void TWinControl::WindowMouse(TMouseAction action, TMouseButton button, const TShiftState& shift, int x, int y)
{
    TControl* target = captured_ ? captured_ : ControlAtPos(x, y);
    // The child's position is taken off: x = 50 over a child at Left 30 becomes 20. During a
    // capture the result may be negative, so x = 10 becomes -20.
    const int cx = target == this ? x : x - target->Left();
    const int cy = target == this ? y : y - target->Top();
    switch (action) {
    case TMouseAction::Move:
        target->MouseMove(shift, cx, cy);
        break;
    case TMouseAction::Down:
        captured_ = target;
        target->MouseDown(button, shift, cx, cy);
        break;
    case TMouseAction::Up:
        // Cleared before the handlers run, so that a handler that removes the target or throws
        // leaves no capture behind.
        captured_ = nullptr;
        target->MouseUp(button, shift, cx, cy);
        break;
    }
}

void TWinControl::WindowMouseWheel(const TShiftState& shift, int delta, int x, int y)
{
    TControl* target = ControlAtPos(x, y);
    const int cx = target == this ? x : x - target->Left();
    const int cy = target == this ? y : y - target->Top();
    target->MouseWheel(shift, delta, cx, cy);
}

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::WindowKeyDown(std::uint16_t key, const TShiftState& shift)
{
    TWinControl* top = this;
    while (top->Parent())
        top = top->Parent();
    // A top control that has the focus itself is left out here, or its KeyDown would run twice for
    // one key. The key is a local copy passed by reference, so a handler setting it to 0 stops the
    // KeyDown below.
    if (top != this && top->PreviewsKeys()) {
        top->KeyDown(key, shift);
        if (key == 0)
            return;
    }
    KeyDown(key, shift);
}

// Sent on to the windowed children (whose own default handling passes it
// further down); the answer is the first non-zero one.
std::intptr_t TWinControl::WindowPaletteNews(const TMessage& message)
{
    std::intptr_t result = 0;
    // The loop goes on after a non-zero answer, because the remaining children must hear the
    // message too.
    for (int i = 0; i < ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(Controls(i));
        if (!child || !child->HandleAllocated())
            continue;
        const std::intptr_t r = TheWindowSystem().Send(child->Handle(), message);
        if (!result)
            result = r;
    }
    return result;
}

void TWinControl::WindowCloseRequested() { DestroyHandle(); }

void TWinControl::PaintWindow(TCanvas& canvas)
{
    // List order puts later children on top. They share this window's canvas, so each is given its
    // own position as the origin to draw from.
    for (TControl* c : controls_)
        if (c->Visible() && !dynamic_cast<TWinControl*>(c))
            c->PaintTo(canvas, c->Left(), c->Top());
}

// ---- TCustomControl --------------------------------------------------------

// The canvas of a windowed control: while the control paints, it is the
// window's back buffer, presented when painting ends; outside painting it
// draws into that back buffer, which the next paint redraws.
class TCustomControl::ControlCanvas : public TCanvas {
public:
    explicit ControlCanvas(TCustomControl& owner) : owner_(owner) {}
    PixelSurface* Surface() override
    {
        // Looked up at every call, not stored, because the surface differs between painting and
        // other times. Outside painting and without a window the result is null.
        if (owner_.paintCanvas_)
            return owner_.paintCanvas_->Surface();
        return owner_.HandleAllocated() ? TheWindowSystem().BackBuffer(owner_.Handle()) : nullptr;
    }

private:
    TCustomControl& owner_;
};

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}
TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas()
{
    if (!canvas_)
        canvas_ = std::make_unique<ControlCanvas>(*this);
    return canvas_.get();
}

void TCustomControl::Paint() {}

void TCustomControl::PaintWindow(TCanvas& canvas)
{
    paintCanvas_ = &canvas;
    // Clears paintCanvas_ on leaving, even by an exception; the canvas belongs to the caller and
    // the pointer would otherwise outlive it.
    struct Reset {
        TCanvas*& ref;
        ~Reset() { ref = nullptr; }
    } reset{paintCanvas_};
    // The control paints itself first, so that its graphic children come out on top.
    Paint();
    TWinControl::PaintWindow(canvas);
}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner)
{
    width_ = 185;
    height_ = 41;
}

void TCustomPanel::Paint()
{
    TCanvas& c = *Canvas();
    c.Brush()->Style = bsSolid;
    c.Brush()->Color = color_;
    c.FillRect(ClientRect());
    DrawBevel(c, ClientRect(), false);
}

// ---- TImage ----------------------------------------------------------------

// The image's canvas: the picture, made on first use at the control's size.
class TImage::ImageCanvas : public TCanvas {
public:
    explicit ImageCanvas(TImage& owner) : owner_(owner) {}
    PixelSurface* Surface() override
    {
        // The size is taken once, when the picture is made; resizing the control later does not
        // resize the picture here.
        if (!owner_.picture_) {
            owner_.picture_ = std::make_unique<TBitmap>();
            owner_.picture_->SetSize(owner_.Width(), owner_.Height());
        }
        // Drawing on the picture changes what the image shows.
        owner_.Invalidate();
        return &owner_.picture_->Surface();
    }

private:
    TImage& owner_;
};

TImage::TImage(TComponent* owner) : TGraphicControl(owner)
{
    width_ = 105;
    height_ = 105;
}

TImage::~TImage() = default;

TCanvas* TImage::Canvas()
{
    if (!canvas_)
        canvas_ = std::make_unique<ImageCanvas>(*this);
    return canvas_.get();
}

void TImage::PaintTo(TCanvas& canvas, int x, int y)
{
    if (picture_)
        canvas.Draw(x, y, *picture_);
}

// ---- TLabel ----------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner)
{
    width_ = 65;
    height_ = 17;
}

void TLabel::SetCaption(const AnsiString& text)
{
    if (text == caption_)
        return;
    Invalidate();
    // Must be set before AdjustBounds, which measures caption_.
    caption_ = text;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetAutoSize(bool v)
{
    autoSize_ = v;
    AdjustBounds();
}

void TLabel::AdjustBounds()
{
    // While loading, the bounds set from the stored definition are left as they are.
    if (!autoSize_ || ComponentState().count(csLoading))
        return;
    TCanvas& c = MeasuringCanvas();
    c.Font()->Assign(font_);
    // An empty caption gives width 0 but the height of a space, so the label keeps the height of a
    // line.
    const int w = caption_.empty() ? 0 : c.TextWidth(caption_);
    const int h = c.TextHeight(caption_.empty() ? AnsiString(" ") : caption_);
    SetBounds(left_, top_, w, h);
}

void TLabel::PaintTo(TCanvas& canvas, int x, int y)
{
    canvas.Font()->Assign(font_);
    if (!Transparent) {
        canvas.Brush()->Style = bsSolid;
        canvas.Brush()->Color = parent_ ? parent_->Color() : color_;
        canvas.FillRect(Rect(x, y, x + width_, y + height_));
    }
    // With a clear brush the text is drawn without a background box, so a transparent label shows
    // what lies behind it.
    canvas.Brush()->Style = bsClear;
    canvas.TextOut(x, y, caption_);
}

// ---- TButton ---------------------------------------------------------------

TButton::TButton(TComponent* owner) : TWinControl(owner)
{
    width_ = 75;
    height_ = 25;
    tabStop_ = true;
}

void TButton::PaintWindow(TCanvas& canvas)
{
    const TRect r = ClientRect();
    canvas.Brush()->Style = bsSolid;
    canvas.Brush()->Color = clBtnFace;
    canvas.FillRect(r);
    DrawBevel(canvas, r, false);
    canvas.Font()->Assign(font_);
    canvas.Brush()->Style = bsClear;
    const int tw = canvas.TextWidth(caption_);
    const int th = canvas.TextHeight(caption_);
    // Centres the caption: in a 75 by 25 button, a text of 35 by 13 starts at (20, 6). A text
    // wider than the button gives a negative x and runs over both sides equally.
    canvas.TextOut((r.Width() - tw) / 2, (r.Height() - th) / 2, caption_);
}

// ---- TSpeedButton ----------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner)
{
    width_ = 23;
    height_ = 22;
}

void TSpeedButton::PaintTo(TCanvas& canvas, int x, int y)
{
    const TRect r = Rect(x, y, x + width_, y + height_);
    canvas.Brush()->Style = bsSolid;
    canvas.Brush()->Color = clBtnFace;
    canvas.FillRect(r);
    DrawBevel(canvas, r, pressed_);
    if (!glyph_.Empty()) {
        const int shift = pressed_ ? 1 : 0;
        // Centres the glyph and moves it one pixel right and down while pressed. In a 23 by 22
        // button, a 16 by 16 glyph is offset by 7 / 2 = 3 and 6 / 2 = 3, or by 4 and 4 when
        // pressed.
        canvas.Draw(x + (width_ - glyph_.Width()) / 2 + shift, y + (height_ - glyph_.Height()) / 2 + shift, glyph_);
    }
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && enabled_) {
        pressed_ = true;
        // Painted at once, not just invalidated, so the button already looks pressed while
        // OnMouseDown runs. A disabled button skips this but still raises the event.
        Repaint();
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Read before the flag is cleared, as it decides below whether the base method, which can
    // click, is called or only OnMouseUp is raised. The button is also painted as released before
    // a click handler starts.
    const bool wasPressed = pressed_;
    if (button == mbLeft) {
        pressed_ = false;
        Repaint();
    }
    // Only a press that started on the button clicks it.
    if (wasPressed)
        TGraphicControl::MouseUp(button, shift, x, y);
    else if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}
