// The main window's handlers, each a few lines over the window's parts: the
// update operation that repaves the configuration space (PavingRun), the
// ceiling buttons, the mouse over the image (the labels, the arm's verdict,
// the view's zoom and drag: ViewNavigator) and over the working space
// (ObstacleEditor), the keys (KeyTable), the play (PlayControl), saving
// (ViewSaving) and printing, and the status line (StatusReport).
#include "Unit1.h"

#include "Arm.h"
#include "KeyTable.h"
#include "SceneFile.h"
#include "Sivia.h"
#include "win/window.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <chrono>

TForm1* Form1 = nullptr;
box domain(2, true);
PavingSettings Settings;

namespace {
// Decimals that tell apart two values `step` apart: 10^-decimals <= step.
int DecimalsFor(double step)
{
    if (!(step > 0.0) || step >= 1.0)
        return 0;
    return std::min(15, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

}  // namespace

TForm1::TForm1(TComponent* Owner)
    : TForm(Owner),
      scene(Settings.scene),
      navigator_([this] { Button1Click(this); }),
      editor_(scene, [this] { Button1Click(this); }),
      mode_(Settings.mode),
      status_([this](const std::string& text) { StatusLine->SetCaption(text); }, [this] { return PointerMayReport(); }),
      player_([this] { ShowPlay(); }),
      run_({[this](const TBitmap& image) { Image1->Canvas()->Draw(0, 0, image); },
            [this](PaintRecording paints) { BeginPlay(std::move(paints)); },
            [this](const std::string& why) { RefusePlay(why); },
            [this](const std::string& text, bool progress) {
                status_.Report(progress ? StatusReport::Source::Progress : StatusReport::Source::Outcome, text);
            }})
{
    SetCeilingSource(&ceiling);
    SetSceneSource(&scene);
    RegisterEmbeddedResources();
    Openglpanel::Register();
    LoadDefinition();
    ceilingLabel_.emplace(*Label1);
    feasible = tribool();
    Image1->OnMouseWheel = TMouseWheelEvent(this, &TForm1::Image1MouseWheel, "Image1MouseWheel");
    Image1->OnMouseDown = TMouseEvent(this, &TForm1::Image1MouseDown, "Image1MouseDown");
    Image1->OnMouseUp = TMouseEvent(this, &TForm1::Image1MouseUp, "Image1MouseUp");
}

TForm1::~TForm1()
{
    player_.Stop();
    run_.Abandon();
    if (CeilingSource() == &ceiling)
        SetCeilingSource(nullptr);
    if (SceneSource() == &scene)
        SetSceneSource(nullptr);
}

FieldTable TForm1::Fields()
{
    return {
        {"OpenGLPanel1", Field(OpenGLPanel1)},
        {"Image1", Field(Image1)},
        {"Label1", Field(Label1)},
        {"Button1", Field(Button1)},
        {"Label2", Field(Label2)},
        {"Label3", Field(Label3)},
        {"SpeedButton1", Field(SpeedButton1)},
        {"SpeedButton2", Field(SpeedButton2)},
        {"Label4", Field(Label4)},
        {"Label5", Field(Label5)},
        {"Label7", Field(Label7)},
        {"StatusLine", Field(StatusLine)},
    };
}

MethodTable TForm1::Methods()
{
    return {
        {"FormCreate", Method<TNotifyEvent>("FormCreate", &TForm1::FormCreate)},
        {"Button1Click", Method<TNotifyEvent>("Button1Click", &TForm1::Button1Click)},
        {"SpeedButton1Click", Method<TNotifyEvent>("SpeedButton1Click", &TForm1::SpeedButton1Click)},
        {"SpeedButton2Click", Method<TNotifyEvent>("SpeedButton2Click", &TForm1::SpeedButton2Click)},
        {"Image1MouseMove", Method<TMouseMoveEvent>("Image1MouseMove", &TForm1::Image1MouseMove)},
        {"FormKeyDown", Method<TKeyEvent>("FormKeyDown", &TForm1::FormKeyDown)},
        {"OpenGLPanel1Init", Method<TNotifyEvent>("OpenGLPanel1Init", &TForm1::OpenGLPanel1Init)},
        {"OpenGLPanel1Paint", Method<TNotifyEvent>("OpenGLPanel1Paint", &TForm1::OpenGLPanel1Paint)},
        {"OpenGLPanel1MouseDown", Method<TMouseEvent>("OpenGLPanel1MouseDown", &TForm1::OpenGLPanel1MouseDown)},
        {"OpenGLPanel1MouseMove", Method<TMouseMoveEvent>("OpenGLPanel1MouseMove", &TForm1::OpenGLPanel1MouseMove)},
        {"OpenGLPanel1MouseUp", Method<TMouseEvent>("OpenGLPanel1MouseUp", &TForm1::OpenGLPanel1MouseUp)},
    };
}

void TForm1::FormCreate(TObject* /*Sender*/)
{
    baseCaption_ = Caption();
    ShowTitle();
    ceiling = Settings.ceiling;
    Button1Click(this);
    if (Settings.play)
        StartPlay();
}

// The title names the scene and says when its pavings are proofs.
void TForm1::ShowTitle()
{
    AnsiString title = baseCaption_;
    if (!scene.name.empty())
        title += " - " + scene.name;
    if (scene.rigorous)
        title += " (rigorous)";
    SetCaption(title);
}

void TForm1::ReloadScene()
{
    if (!Settings.sceneGiven) {
        status_.Report(StatusReport::Source::Note, "No scene file to read again: the window shows the built-in arm.");
        return;
    }
    armscene::ArmScene fresh;
    try {
        fresh = armscene::ReadSceneFile(Settings.sceneChoice.file);
    } catch (const std::exception& e) {
        ShowMessage(std::string("Reading the scene again failed: ") + e.what() + "\nThe scene stays as it was.");
        return;
    }
    fresh.rigorous = fresh.rigorous || Settings.sceneChoice.rigorous;
    scene = std::move(fresh);
    editor_.Forget();
    ShowTitle();
    Button1Click(this);
    status_.Report(StatusReport::Source::Note, "Read the scene again from " + Settings.sceneChoice.file + ".");
}

void TForm1::Button1Click(TObject* /*Sender*/)
{
    // A paving still running, or a play, is abandoned for this one. A
    // precision too fine to finish stops at the budget; the part painted so
    // far stays.
    StopPlay();
    status_.Report(StatusReport::Source::Outcome, "");
    reasonTest_.reset();  // the scene or the ceiling has changed
    ShowCeiling();
    const PavingRun::Job job = CurrentJob(Settings.maxBoxes);
    run_.Pave(job, [this, &job](const PavingControl& control, PavingObserver& watcher) {
        return Repave(job, control, watcher);
    });
    // With a scene, the arm's verdict follows the ceiling and the obstacles
    // (without one, the ceiling buttons keep the last move's verdict, and
    // the arm starts blue).
    if (Settings.sceneGiven)
        feasible = tribool(ConfigurationFeasible(scene, ceiling, alpha, beta));
    OpenGLPanel1->Repaint();
}

PavingRun::Job TForm1::CurrentJob(long long maxBoxes) const
{
    return {
        navigator_.View(),     mode_, ViewPrecision(), maxBoxes, FeasibilityTest(scene, ceiling), Image1->ClientWidth(),
        Image1->ClientHeight()};
}

void TForm1::FinishPaving() { run_.FinishAll(); }

void TForm1::FinishRecording() { run_.FinishRecording(); }

PavingResult TForm1::Repave(const PavingRun::Job& job, const PavingControl& control, PavingObserver& watcher)
{
    // The unit's domain is the box the window last paved.
    domain = job.view.Shown();
    const std::optional<PavingOrder> order = OrderOfMode(job.mode);
    return PaveImage(*Image1, domain, job.test, order.value_or(PavingOrder::BreadthFirst), job.precision, control,
                     &watcher);
}

double TForm1::ViewPrecision() const { return navigator_.View().ScaledPrecision(Settings.precision); }

void TForm1::ShowCeiling()
{
    ceilingLabel_->Show(ceiling, scene.ceilingEnabled, OpenGLPanel1->Left() + OpenGLPanel1->Width(), ClientWidth());
}

void TForm1::SpeedButton1Click(TObject* /*Sender*/)
{
    if (!scene.ceilingEnabled)
        return;
    ceiling = ceiling - scene.ceilingStep;
    Button1Click(this);
}

void TForm1::SpeedButton2Click(TObject* /*Sender*/)
{
    if (!scene.ceilingEnabled)
        return;
    ceiling = ceiling + scene.ceilingStep;
    Button1Click(this);
}

void TForm1::Image1MouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int X, int Y)
{
    // A drag moves the view under the pointer: the labels then name what
    // lies under it in the moved view.
    navigator_.DragTo(X, Y, Image1->ClientWidth(), Image1->ClientHeight());
    ShowConfigurationAt(X, Y);
}

void TForm1::ShowConfigurationAt(int X, int Y)
{
    const PlaneView& view = navigator_.View();
    if (view.IsHome()) {
        // One pixel a degree, the image's centre pixel (0, 0).
        alpha = X - Image1->ClientWidth() / 2;
        beta = Image1->ClientHeight() / 2 - Y;
    } else {
        // The configuration at the pixel's corner.
        alpha = Degrees(view.Angle1At(X, Image1->ClientWidth()));
        beta = Degrees(view.Angle2At(Y, Image1->ClientHeight()));
    }
    ShowAngles();
    if (status_.PointerMayReport())
        ShowBoxAt(X, Y);

    // The scene's limits, ceiling and obstacles, as the paver decides them,
    // for this one configuration in doubles.
    feasible = tribool(ConfigurationFeasible(scene, ceiling, alpha, beta));

    OpenGLPanel1->Repaint();
}

void TForm1::ShowAngles()
{
    const PlaneView& view = navigator_.View();
    if (view.IsHome()) {
        Label2->SetCaption("alpha = " + LabelNumber(alpha) + kDegreeSign);
        Label3->SetCaption("beta = " + LabelNumber(beta) + kDegreeSign);
        return;
    }
    // With the decimals that tell one pixel from the next.
    const int decimals = DecimalsFor(Degrees(view.Hi1() - view.Lo1()) / Image1->ClientWidth());
    Label2->SetCaption("alpha = " + FloatToStrF(alpha, ffFixed, 18, decimals) + kDegreeSign);
    Label3->SetCaption("beta = " + FloatToStrF(beta, ffFixed, 18, decimals) + kDegreeSign);
}

void TForm1::FormKeyDown(TObject* /*Sender*/, std::uint16_t& Key, TShiftState Shift)
{
    if (RunKey(*this, Key, Shift.count(ssCtrl) != 0, Shift.count(ssShift) != 0))
        Key = 0;
}

void TForm1::CloseWindow()
{
    StopPlay();
    run_.Abandon();
    Close();
}

void TForm1::SaveViews()
{
    armscene::ArmScene now = scene;
    now.ceilingHeight = ceiling;
    ShowMessage(SaveViewFiles({*Image1, *OpenGLPanel1, now, Settings.sceneGiven || editor_.Edited(), navigator_.View(),
                               ceiling, mode_, Settings.precision}));
}

void TForm1::PrintView()
{
    try {
        OpenGLPanel1->PrintOpenGLPanel();
    } catch (const std::exception& e) {
        ShowMessage(std::string("Printing failed: ") + e.what());
    }
}

namespace {

// With QUELLOR_DRAG_LOG naming a file, each paving that follows a dragged
// obstacle appends a line: the milliseconds from the motion event (the X
// server's time, its monotonic clock) to the new configuration space on
// the screen, and the microseconds the window took from taking the event to
// that point. bench/drag-latency reads it.
class DragLog {
public:
    DragLog()
    {
        if (const char* path = std::getenv("QUELLOR_DRAG_LOG"))
            file_ = std::fopen(path, "a");
    }
    ~DragLog()
    {
        if (file_)
            std::fclose(file_);
    }
    DragLog(const DragLog&) = delete;
    DragLog& operator=(const DragLog&) = delete;

    static std::uint64_t MonotonicMicroseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
    }

    bool On() const { return file_ != nullptr; }

    void Record(std::uint32_t eventMs, std::uint64_t takenUs)
    {
        const std::uint64_t doneUs = MonotonicMicroseconds();
        // The server's time is its monotonic clock in milliseconds, cut to
        // 32 bits.
        const std::uint32_t sinceEventMs = static_cast<std::uint32_t>(doneUs / 1000u) - eventMs;
        std::fprintf(file_, "%u %llu\n", sinceEventMs, static_cast<unsigned long long>(doneUs - takenUs));
        std::fflush(file_);
    }

private:
    std::FILE* file_ = nullptr;
};

DragLog& TheDragLog()
{
    static DragLog log;
    return log;
}

}  // namespace

void TForm1::OpenGLPanel1MouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/, int X, int Y)
{
    if (Button == mbLeft)
        editor_.Grab(ScenePointAt(X, Y));
    else if (Button == mbRight)
        editor_.RemoveOrAdd(ScenePointAt(X, Y));
}

void TForm1::OpenGLPanel1MouseMove(TObject* /*Sender*/, TShiftState Shift, int X, int Y)
{
    if (!Shift.count(ssLeft))
        return;
    const std::uint64_t taken = DragLog::MonotonicMicroseconds();
    // Moves that queued up while the last paving ran arrive as one: only the
    // latest position is paved.
    if (!editor_.DragTo(ScenePointAt(X, Y)))
        return;
    // On the screen before the next move is taken.
    Image1->Repaint();
    if (TheDragLog().On())
        TheDragLog().Record(win::GetMessageTime(), taken);
}

void TForm1::UndoEdit() { editor_.Undo(); }

void TForm1::RedoEdit() { editor_.Redo(); }

void TForm1::OpenGLPanel1MouseUp(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/, int /*X*/, int /*Y*/)
{
    if (Button == mbLeft)
        editor_.Release();
}

// ---- Views --------------------------------------------------------------------

void TForm1::ShowView(const PlaneView& view)
{
    const bool moved = !(view.IsHome() && navigator_.View().IsHome());
    navigator_.Show(view);
    // The arm's configuration stays; the labels write it as the new view
    // does, and the box named under the pointer was the old view's.
    if (moved) {
        ShowAngles();
        status_.Report(StatusReport::Source::Pointer, "");
    }
}

void TForm1::Image1MouseWheel(TObject* /*Sender*/, TShiftState /*Shift*/, int WheelDelta, int X, int Y)
{
    if (WheelDelta == 0)
        return;
    if (navigator_.Zoom(X, Y, Image1->ClientWidth(), Image1->ClientHeight(), WheelDelta > 0)) {
        // The labels and the box named are the zoomed view's, under the
        // pointer, which has not moved.
        ShowConfigurationAt(X, Y);
        return;
    }
    // The limit as a number is written, "1e-9" (the exponent without its
    // leading zero).
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", kFinestPixel);
    std::string shown = limit;
    if (const std::size_t e = shown.find("e-0"); e != std::string::npos)
        shown.erase(e + 2, 1);
    status_.Report(StatusReport::Source::Note,
                   "Zoomed in as far as it goes: a pixel would be narrower than " + shown + " radian.");
}

void TForm1::Image1MouseDown(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/, int X, int Y)
{
    navigator_.BeginDrag(Button, Button == mbMiddle || Button == mbRight, X, Y);
}

void TForm1::Image1MouseUp(TObject* /*Sender*/, TMouseButton Button, TShiftState /*Shift*/, int /*X*/, int /*Y*/)
{
    navigator_.EndDrag(Button);
}

bool TForm1::BoxAt(int X, int Y, LocatedBox& found) const
{
    // The box painted at the pixel.
    const int W = Image1->ClientWidth(), H = Image1->ClientHeight();
    if (X < 0 || X >= W || Y < 0 || Y >= H)
        return false;
    const PlaneView::Point at = navigator_.View().PaintedAt(X, Y, W, H);
    const LocatedBox* box = run_.Shown().Locate(at.alpha, at.beta);
    if (!box)
        return false;
    found = *box;
    return true;
}

void TForm1::ShowBoxAt(int X, int Y)
{
    LocatedBox found{};
    if (!BoxAt(X, Y, found)) {
        status_.Report(StatusReport::Source::Pointer, "");
        return;
    }
    // Why it has its verdict: the rules of the test the paving was made
    // with, prepared once a paving (a polygon of many corners takes a while).
    if (!reasonTest_)
        reasonTest_.emplace(scene, ceiling);
    box b(2, true);
    b[1] = interval(found.lo1, found.hi1);
    b[2] = interval(found.lo2, found.hi2);
    status_.Report(StatusReport::Source::Pointer,
                   StatusReport::BoxText(found, StatusReport::Reason(reasonTest_->Constraints(b), found.row, scene)));
}

// ---- Playing the paving -----------------------------------------------------------

void TForm1::StartPlay() { StartPlayOr(mode_); }

void TForm1::StartPlayOr(int modeOnRefusal)
{
    StopPlay();
    modeOnRefusal_ = modeOnRefusal;
    run_.Record(CurrentJob(std::min(Settings.maxBoxes, kPlayMaxBoxes)));
}

void TForm1::BeginPlay(PaintRecording paints)
{
    std::unique_ptr<PavingPlay> play;
    try {
        play = std::make_unique<PavingPlay>(navigator_.View(), mode_, std::move(paints), Image1->ClientWidth(),
                                            Image1->ClientHeight());
    } catch (const std::bad_alloc&) {
        RefusePlay("Too long to play: not enough memory to record the paving.");
        return;
    }
    // The play shows the whole paving: one still running is not needed.
    run_.Abandon();
    player_.Start(std::move(play));
}

void TForm1::RefusePlay(const std::string& why)
{
    // A play refused leaves the mode of the image shown; a paving still
    // running goes on, its progress waiting a moment.
    mode_ = modeOnRefusal_;
    status_.Report(StatusReport::Source::Note, why);
}

void TForm1::StopPlay()
{
    player_.Stop();
    run_.DropRecording();
}

void TForm1::PlayOrPause()
{
    if (player_.Play())
        player_.TogglePause();
    else if (!run_.Recording())  // a play being recorded starts when it is ready
        StartPlay();
}

void TForm1::StepPlay() { player_.Step(); }

void TForm1::FinishPlay() { player_.Finish(); }

void TForm1::SwitchMode()
{
    const int before = mode_;
    mode_ = mode_ == kSiviaQueue ? kSiviaRecursive : kSiviaQueue;
    StartPlayOr(before);
}

void TForm1::ChangePlaySpeed(bool faster, bool byTen)
{
    player_.ChangeSpeed(faster, byTen);
    if (!player_.Play())
        status_.Report(StatusReport::Source::Note,
                       "Play speed: " + std::to_string(player_.Speed()) + " paints a second.");
}

void TForm1::ShowPlay() { status_.Report(StatusReport::Source::Play, player_.Draw(*Image1->Canvas())); }

// The box under the pointer is named only while nothing else has the line
// (no play, no paving behind the window or recording, no paving stopped at
// its budget).
bool TForm1::PointerMayReport() const
{
    return !player_.Play() && !run_.Behind() && !run_.Recording() && !run_.BudgetStopped();
}
