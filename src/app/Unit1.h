// The main window: the configuration-space image with its paving, the
// working-space view of the arm, the angle and ceiling labels and the two
// ceiling buttons, and the state the rest of the program reads.
#pragma once

#include "ArmScene.h"
#include "BackgroundPaving.h"
#include "Forms.h"
#include "Geometry.h"
#include "Openglpanel.h"
#include "Sivia.h"
#include "Timers.h"
#include "box.h"
#include "interval.h"

#include <memory>

class TForm1 : public TForm {
public:
    TOpenGLPanel* OpenGLPanel1 = nullptr;
    TImage* Image1 = nullptr;
    TLabel* Label1 = nullptr;
    TButton* Button1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label7 = nullptr;
    // Along the bottom: what a paving or a play is doing; empty otherwise.
    TLabel* StatusLine = nullptr;

    double alpha = 0.0;    // first joint angle, degrees
    double beta = 0.0;     // second joint angle from the first link, degrees
    double ceiling = 0.0;  // height of the ceiling, in the arm's length unit
    tribool feasible;      // verdict for (alpha, beta) under ceiling

    // What the arm works in (the built-in scene unless the command line
    // named one); obstacles move with the mouse. The robot test reads it.
    armscene::ArmScene scene;

    // Hands the robot test its ceiling (this window's `ceiling` field) and
    // its scene, and takes them back on destruction.
    explicit TForm1(TComponent* Owner);
    ~TForm1() override;
    const char* ClassName() const override { return "TForm1"; }

    void FormCreate(TObject* Sender);
    void Button1Click(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    // The keys: Up and Down as the ceiling buttons, Ctrl+S saves both views,
    // Ctrl+P prints the working space, F1 lists the keys, Ctrl+Q and Escape
    // close the window. The form previews the keys of its controls.
    void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    // Saves the configuration-space image as PNG and the working-space view
    // as BMP into the current folder, under names that give the ceiling and
    // never replace a file; a message box names the files or the failure.
    void SaveViews();
    // Prints the working-space view on the default printer; a failure is
    // shown in a message box.
    void PrintView();
    // The working-space scene, drawn in OpenGLPanel1.
    void OpenGLPanel1Init(TObject* Sender);
    void OpenGLPanel1Paint(TObject* Sender);
    // Obstacles under the mouse in the working space: the left button drags
    // one (the configuration space paved again as it moves), the right
    // button removes one, or adds a disc on empty ground.
    void OpenGLPanel1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void OpenGLPanel1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void OpenGLPanel1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The point of the arm's plane drawn at pixel (X, Y) of the working-space
    // view.
    armscene::Point ScenePointAt(int X, int Y) const;

    // The update operation with another paving mode and precision: shows the
    // ceiling, clears the image and paves the whole plane of angles into it.
    // `stats`, when not null, receives the paving's counts. A paving past the
    // budget of `control` raises PavingTooFine, the image partly painted.
    void Repave(int mode, double precision, SiviaStats* stats, const PavingControl* control = nullptr);

    FieldTable Fields() override;
    MethodTable Methods() override;

    // Whether a paving is still running on its own thread.
    bool Paving() const { return background_ != nullptr; }
    // Waits for a paving still running and shows it (for tests and saving).
    void FinishPaving();

private:
    // A paving too long for one go runs on its own thread; the timer shows
    // its progress and takes its image when it is done.
    std::unique_ptr<BackgroundPaving> background_;
    TTimer pavingTimer_;
    void PavingTick();
    // Shows a paving stopped by its budget in the status line.
    void ShowBudgetStop(double precision, long long maxBoxes);
    // The scene's obstacles as the window's feasibility test takes them.
    std::vector<armscene::Shape<double>> shapes_;
    // The obstacle being dragged (an index into scene.obstacles), and where
    // the pointer held it last; -1 when none.
    int dragged_ = -1;
    armscene::Point dragFrom_;
    // Whether Ctrl+S writes the scene too: one was named, or edited.
    bool sceneInPlay_ = false;
    // After an edit of the obstacles: the test's shapes, and a fresh paving.
    void SceneChanged();
    // The topmost obstacle holding the point, or -1.
    int ObstacleAt(armscene::Point p) const;
    // Where the ceiling's label starts as the layout places it.
    int ceilingLabelLeft_ = 0;
    // Keeps the ceiling's label, sized to its text, inside the window.
    void PlaceCeilingLabel();
};

extern TForm1* Form1;
// The box the update operation paves.
extern box domain;

// A paving that needs more boxes than this, about a frame's work, goes on
// on a thread of its own instead of holding up the window.
constexpr long long kForegroundBoxes = 50'000;
// How often the window looks at a paving on its own thread, milliseconds.
constexpr unsigned kPavingPollMs = 40;

// The ceiling at start-up and its step, the built-in scene's. (The paving's
// precision and pi come from the paver's headers.)
constexpr double kInitialCeiling = 2.3;
constexpr double kCeilingStep = 0.2;
// The radius of a disc added with the right button.
constexpr double kAddedDiscRadius = 0.3;

// What the command line chose for the window's pavings: the ceiling at
// start-up, the paving mode and precision of every update. The defaults are
// the window's own values.
struct PavingSettings {
    double ceiling = kInitialCeiling;
    int mode = kSiviaQueue;
    double precision = kPavingPrecision;
    long long maxBoxes = kDefaultMaxBoxes;
    armscene::ArmScene scene = armscene::BuiltInScene();
    bool sceneGiven = false;  // a scene file was named
};
extern PavingSettings Settings;

// The part of a saved file's name that gives the ceiling: up to six
// significant digits ("2.3", "3.5", "-0.1").
std::string CeilingInFileName(double ceiling);

// The text of the F1 message box.
extern const char* const kKeysHelp;

// Registers the main window's stored definition and pictures (once).
void RegisterEmbeddedResources();
