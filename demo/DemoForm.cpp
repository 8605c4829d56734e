// The demo window's handlers: the scene set up at panel creation, the view
// fitted at each resize, the word and the lines drawn at each paint, the
// mouse drag that turns the word, and the buttons that save and print it.
#include "DemoForm.h"

#include "Files.h"
#include "Printers.h"
#include "win/window.h"

#include <GL/gl.h>

#include <cerrno>
#include <cstring>
#include <string>

TDemoForm* DemoForm = nullptr;

namespace {

constexpr float kBackground[] = {0.08f, 0.09f, 0.14f, 1.0f};
constexpr GLfloat kLightPosition[] = {0.4f, 0.6f, 1.0f, 0.0f};  // directional, from the viewer's upper right
constexpr GLfloat kLetterColour[] = {0.95f, 0.65f, 0.15f, 1.0f};
constexpr GLfloat kTextColour[] = {0.85f, 0.9f, 1.0f};
// The view: a frustum whose near plane is kNear away, the word kDistance
// away, with kHalfWidth of the word's width fitting in the near plane's half.
constexpr double kNear = 1.0;
constexpr double kFar = 20.0;
constexpr double kDistance = 6.0;
constexpr double kViewHalfWidth = 0.45;
// Degrees turned per pixel dragged.
constexpr double kDegreesPerPixel = 0.5;
// 2D text: left margin and line spacing in pixels, first baseline from the top.
constexpr int kTextLeft = 8;
constexpr int kLineHeight = 17;
constexpr int kFirstBaseline = 18;
// Characters the 2D font lacks are shown as this.
constexpr char kMissing = '?';
// How many numbered names the Save button tries before giving up.
constexpr int kMaxSaveNumber = 9999;

// A text the panel's 2D font (codes 32 to 127) can draw whole.
AnsiString Printable(const char* text)
{
    AnsiString out = text ? text : "";
    for (char& c : out) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code > 127)
            c = kMissing;
    }
    return out;
}

}  // namespace

TDemoForm::TDemoForm(TComponent* Owner) : TForm(Owner)
{
    RegisterEmbeddedResources();
    Openglpanel::Register();
    LoadDefinition();
}

FieldTable TDemoForm::Fields()
{
    return {{"Panel", Field(Panel)},
            {"SaveButton", Field(SaveButton)},
            {"PrintButton", Field(PrintButton)},
            {"StatusLabel", Field(StatusLabel)}};
}

MethodTable TDemoForm::Methods()
{
    return {
        {"PanelInit", Method<TNotifyEvent>("PanelInit", &TDemoForm::PanelInit)},
        {"PanelResize", Method<TNotifyEvent>("PanelResize", &TDemoForm::PanelResize)},
        {"PanelPaint", Method<TNotifyEvent>("PanelPaint", &TDemoForm::PanelPaint)},
        {"PanelMouseDown", Method<TMouseEvent>("PanelMouseDown", &TDemoForm::PanelMouseDown)},
        {"PanelMouseMove", Method<TMouseMoveEvent>("PanelMouseMove", &TDemoForm::PanelMouseMove)},
        {"SaveButtonClick", Method<TNotifyEvent>("SaveButtonClick", &TDemoForm::SaveButtonClick)},
        {"PrintButtonClick", Method<TNotifyEvent>("PrintButtonClick", &TDemoForm::PrintButtonClick)},
        {"FormKeyDown", Method<TKeyEvent>("FormKeyDown", &TDemoForm::FormKeyDown)},
    };
}

void TDemoForm::PanelInit(TObject*)
{
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer_ = Printable(renderer);
    displayBits_ = Panel->GetDisplayBPP();
    extensionPresent_ = Panel->QueryOpenGLExtention(kExtension);

    glClearColor(kBackground[0], kBackground[1], kBackground[2], kBackground[3]);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, kLightPosition);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kLetterColour);
    PanelResize(Panel);
}

void TDemoForm::PanelResize(TObject*)
{
    const int w = Panel->Width();
    const int h = Panel->Height() > 0 ? Panel->Height() : 1;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double halfHeight = kViewHalfWidth * h / (w > 0 ? w : 1);
    glFrustum(-kViewHalfWidth, kViewHalfWidth, -halfHeight, halfHeight, kNear, kFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void TDemoForm::PanelPaint(TObject*)
{
    ++frames_;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The word, centred on its own middle and turned by the drag.
    double size[3] = {0, 0, 0};
    Panel->Get3DTextSize(kWord, size);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -kDistance);
    glRotated(pitch_, 1, 0, 0);
    glRotated(yaw_, 0, 1, 0);
    glTranslated(-size[0] / 2, -size[1] / 2, size[2] / 2);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    Panel->Draw3DText(kWord);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);

    // The lines, in pixels from the top left, over the word.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, Panel->Width(), Panel->Height(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3fv(kTextColour);
    const AnsiString lines[] = {
        "Renderer: " + renderer_,
        "Display depth: " + std::to_string(displayBits_) + " bits",
        AnsiString(kExtension) + (extensionPresent_ ? ": present" : ": absent"),
    };
    int baseline = kFirstBaseline;
    for (const AnsiString& line : lines) {
        glRasterPos2i(kTextLeft, baseline);
        Panel->Draw2DText(line);
        baseline += kLineHeight;
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void TDemoForm::PanelMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    lastX_ = X;
    lastY_ = Y;
}

void TDemoForm::PanelMouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    if (!Shift.count(ssLeft))
        return;
    yaw_ += (X - lastX_) * kDegreesPerPixel;
    pitch_ += (Y - lastY_) * kDegreesPerPixel;
    lastX_ = X;
    lastY_ = Y;
    Panel->Repaint();
}

// There is no file dialog to ask for a name: the picture goes to a fresh
// numbered file in the current folder, and the line under the panel names it.
// A failure leaves no file and is shown by the application.
void TDemoForm::SaveButtonClick(TObject*)
{
    StatusLabel->SetCaption("");
    UnplacedFile file;
    if (file.Error())
        throw EFCreateError("Cannot create a file in the current folder. " + std::string(std::strerror(file.Error())));
    Panel->SaveOpenGLPanelToFile(file.Name());
    const UnplacedFile::Placed placed = file.Place(
        [](int n) { return TDemoForm::kSavePrefix + std::to_string(n) + TDemoForm::kSaveSuffix; }, 1, kMaxSaveNumber);
    if (placed.error == EEXIST)
        throw EFCreateError("Cannot create a file for the picture: " + std::string(TDemoForm::kSavePrefix) + "1" +
                            TDemoForm::kSaveSuffix + " to " + std::to_string(kMaxSaveNumber) +
                            " all exist in the current folder");
    if (placed.error)
        throw EFCreateError("Cannot create file \"" + placed.name + "\". " + std::strerror(placed.error));
    StatusLabel->SetCaption("Saved as " + placed.name);
}

// Printer errors are shown by the application; a print that started no job
// (the panel has said why) leaves the line empty.
void TDemoForm::PrintButtonClick(TObject*)
{
    StatusLabel->SetCaption("");
    const int lastJob = Printer()->LastJobId();
    Panel->PrintOpenGLPanel();
    if (Printer()->LastJobId() != lastJob)
        StatusLabel->SetCaption("Sent to the printer as job " + std::to_string(Printer()->LastJobId()));
}

void TDemoForm::FormKeyDown(TObject*, std::uint16_t& Key, TShiftState Shift)
{
    const bool ctrl = Shift.count(ssCtrl) != 0;
    if (Key == win::VK_ESCAPE || (ctrl && (Key == 'Q' || Key == 'W'))) {
        Key = 0;
        Close();
    }
}
