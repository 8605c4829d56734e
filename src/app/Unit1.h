// The main window: the configuration-space image with its paving, the
// working-space view of the arm, the angle and ceiling labels and the two
// ceiling buttons, and the state the rest of the program reads.
#pragma once

#include "ArmScene.h"
#include "CeilingLabel.h"
#include "PavingOptions.h"
#include "PavingRun.h"
#include "Forms.h"
#include "Geometry.h"
#include "ObstacleEditor.h"
#include "Openglpanel.h"
#include "PavingPlay.h"
#include "PlayControl.h"
#include "StatusReport.h"
#include "ViewNavigator.h"
#include "ViewSaving.h"
#include "PlaneView.h"
#include "Sivia.h"
#include "Timers.h"
#include "box.h"
#include "interval.h"

#include <chrono>
#include <memory>
#include <optional>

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
    // Stops what runs (a play, a paving) and closes the window.
    void CloseWindow();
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
    // Ctrl+Z, Ctrl+Shift+Z: the last edit of the obstacles undone, redone.
    void UndoEdit();
    void RedoEdit();
    // F5: the scene file read again (its arm, limits and obstacles; the
    // ceiling stays where it is) and paved; a file that is now wrong is
    // shown in a message box and the scene stays as it was.
    void ReloadScene();
    // The point of the arm's plane drawn at pixel (X, Y) of the working-space
    // view.
    armscene::Point ScenePointAt(int X, int Y) const;

    // The update operation's paving of `job`: clears the image and paves the
    // job's view into it (the whole plane of angles at home; a zoomed view at
    // the precision scaled with it) under `control`, telling `watcher` of
    // every paint.
    PavingResult Repave(const PavingRun::Job& job, const PavingControl& control, PavingObserver& watcher);

    FieldTable Fields() override;
    MethodTable Methods() override;

    // ---- Views: zoom and pan ----
    // The view the configuration-space image shows; the home view,
    // [-pi, pi] x [-pi, pi], at first.
    const PlaneView& View() const { return navigator_.View(); }
    // Shows `view`: a fresh paving of its box (any play stops).
    void ShowView(const PlaneView& view);
    // The final box of the current view's paving painted at pixel (X, Y) of
    // the image, read from the paving's boxes; false outside the view, and
    // while the paving is not done (or where a paving stopped by its budget
    // did not reach).
    bool BoxAt(int X, int Y, LocatedBox& found) const;
    // The precision of the current view's pavings: the chosen one, scaled
    // with the zoom so that the boundary stays as many pixels wide.
    double ViewPrecision() const;
    // The wheel over the image zooms in (away from the user) or out by 2 a
    // notch around the pointer; the middle or right button drags the view.
    void Image1MouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, int X, int Y);
    void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // ---- Playing the paving ----
    // The paving mode of the window's pavings and plays (M switches it).
    int Mode() const { return mode_; }
    // Starts playing the current view's paving from a white image.
    void StartPlay();
    // Space: starts a play, or pauses and resumes it.
    void PlayOrPause();
    // Right while paused: one more paint.
    void StepPlay();
    // End: every paint at once.
    void FinishPlay();
    // M: the other mode, and the play starts again in it.
    void SwitchMode();
    // + and - (times or divided by 10 with Ctrl): the play's speed.
    void ChangePlaySpeed(bool faster, bool byTen);
    // Stops a play where it is, its image staying (nothing when none plays).
    void StopPlay();
    // The play under way (null when none), whether it is paused, its speed.
    const PavingPlay* Play() const { return player_.Play(); }
    bool PlayPaused() const { return player_.Paused(); }
    long PlaySpeed() const { return player_.Speed(); }

    // Whether a paving is still running on its own thread.
    bool Paving() const { return run_.Behind(); }
    // Waits for a paving still running and for a play still being recorded,
    // and shows them (for tests and saving).
    void FinishPaving();
    // Whether a play asked for is still being recorded on its own thread.
    bool Recording() const { return run_.Recording(); }
    // Waits for a play still being recorded, and starts it or says why not.
    void FinishRecording();

private:
    ViewNavigator navigator_;
    // The obstacles' mouse edits in the working space.
    ObstacleEditor editor_;
    int mode_ = kSiviaQueue;
    // The configuration at pixel (X, Y) of the image as the arm's: the
    // labels, the box named in the status line, the verdict and the arm.
    void ShowConfigurationAt(int X, int Y);
    // The labels of the arm's angles, as the view writes them.
    void ShowAngles();
    // The status line's text for the final box under pixel (X, Y) of the image.
    void ShowBoxAt(int X, int Y);
    // Whether the box under the pointer may take the status line.
    bool PointerMayReport() const;
    // The test the current paving was made with, for the reason of the box
    // under the pointer; made when first needed.
    std::optional<FeasibilityTest> reasonTest_;
    StatusReport status_;

    PlayControl player_;
    // Puts the play's image and the box being classified on the screen,
    // and its state in the status line.
    void ShowPlay();
    // The mode to go back to when the play asked for is refused: the mode
    // of the image shown.
    int modeOnRefusal_ = kSiviaQueue;
    // Asks for a play of the current view in mode_, going back to
    // `modeOnRefusal` if it is refused.
    void StartPlayOr(int modeOnRefusal);
    // Starts playing `paints`, the recording of the current view in mode_.
    void BeginPlay(PaintRecording paints);
    // Says in the status line that a play is not to be had, for a while
    // before a paving's progress.
    void RefusePlay(const std::string& why);

    // The pavings and recordings that may take longer than a frame (last:
    // its threads end first, and its events reach the parts above).
    PavingRun run_;
    // The paving of the current view in the current mode within `maxBoxes`.
    PavingRun::Job CurrentJob(long long maxBoxes) const;

    // The caption the stored layout gives, before the scene's name.
    AnsiString baseCaption_;
    // The caption: the layout's, the scene's name, and whether its pavings
    // are proofs.
    void ShowTitle();

    // The ceiling's value in Label1, once the layout has placed it.
    std::optional<CeilingLabel> ceilingLabel_;
    // Writes the ceiling's value into its label, whole, in the room there is.
    void ShowCeiling();
};

extern TForm1* Form1;
// The box the update operation paves.
extern box domain;

// The ceiling at start-up and its step are the built-in scene's (ArmScene.h);
// the paving's precision and pi come from the paver's headers.

// What the command line chose for the window's pavings: the ceiling at
// start-up, the paving mode and precision of every update. The defaults are
// the window's own values.
struct PavingSettings {
    double ceiling = armscene::ArmScene{}.ceilingHeight;
    int mode = kSiviaQueue;
    double precision = kPavingPrecision;
    long long maxBoxes = kDefaultMaxBoxes;
    armscene::ArmScene scene = armscene::BuiltInScene();
    bool sceneGiven = false;  // a scene file was named
    SceneChoice sceneChoice;  // the file and --rigorous, for reading it again
    bool play = false;        // play the first paving at once
};
extern PavingSettings Settings;

// Registers the main window's stored definition and pictures (once).
void RegisterEmbeddedResources();
