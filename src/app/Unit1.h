// The main window: the configuration-space image with its paving, the
// working-space view of the arm, the angle and ceiling labels and the two
// ceiling buttons, and the state the rest of the program reads.
#pragma once

#include "Forms.h"
#include "Openglpanel.h"
#include "Sivia.h"
#include "box.h"
#include "interval.h"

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

    double alpha = 0.0;    // first joint angle, degrees
    double beta = 0.0;     // second joint angle from the first link, degrees
    double ceiling = 0.0;  // height of the ceiling, in the arm's length unit
    tribool feasible;      // verdict for (alpha, beta) under ceiling

    // Hands the robot test its ceiling (this window's `ceiling` field) and
    // takes it back on destruction.
    explicit TForm1(TComponent* Owner);
    ~TForm1() override;
    const char* ClassName() const override { return "TForm1"; }

    void FormCreate(TObject* Sender);
    void Button1Click(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    // The working-space scene, drawn in OpenGLPanel1.
    void OpenGLPanel1Init(TObject* Sender);
    void OpenGLPanel1Paint(TObject* Sender);

    // The update operation with another paving mode and precision: shows the
    // ceiling, clears the image and paves the whole plane of angles into it.
    // `stats`, when not null, receives the paving's counts.
    void Repave(int mode, double precision, SiviaStats* stats);

    FieldTable Fields() override;
    MethodTable Methods() override;
};

extern TForm1* Form1;
// The box the update operation paves.
extern box domain;

// The ceiling at start-up and its step. (The paving's precision and pi come
// from the paver's headers.)
constexpr double kInitialCeiling = 2.3;
constexpr double kCeilingStep = 0.2;

// Registers the main window's stored definition and pictures (once).
void RegisterEmbeddedResources();
