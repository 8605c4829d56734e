// The demo's window: one OpenGL panel, made from the demo's own stored form
// definition, that shows a word in extruded, lit 3D letters (turned by
// dragging with the mouse) and three lines of 2D text about the display;
// under it, buttons that save what the panel shows as a BMP file and print
// it on the default printer, and a line that tells what they did.
#pragma once

#include "Forms.h"
#include "Openglpanel.h"

class TDemoForm : public TForm {
public:
    TOpenGLPanel* Panel = nullptr;
    TButton* SaveButton = nullptr;
    TButton* PrintButton = nullptr;
    TLabel* StatusLabel = nullptr;

    explicit TDemoForm(TComponent* Owner);
    const char* ClassName() const override { return "TDemoForm"; }

    void PanelInit(TObject* Sender);
    void PanelResize(TObject* Sender);
    void PanelPaint(TObject* Sender);
    void PanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PanelMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void SaveButtonClick(TObject* Sender);
    void PrintButtonClick(TObject* Sender);
    // Escape, Ctrl+Q and Ctrl+W close the window, wherever in it the keys go.
    void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);

    // Frames the panel has painted so far.
    int Frames() const { return frames_; }

    FieldTable Fields() override;
    MethodTable Methods() override;

    // The word in 3D, and the extension whose presence the 2D text tells.
    static constexpr const char* kWord = "Quellor";
    static constexpr const char* kExtension = "GL_ARB_multitexture";
    // The Save button writes kSavePrefix N kSaveSuffix in the current folder,
    // N the first number from 1 whose file does not exist yet.
    static constexpr const char* kSavePrefix = "quellor-panel-";
    static constexpr const char* kSaveSuffix = ".bmp";

private:
    // The 2D lines, gathered once the context exists.
    AnsiString renderer_;
    int displayBits_ = 0;
    bool extensionPresent_ = false;
    // The word's turn, degrees, and where the last drag step ended.
    double yaw_ = -25;
    double pitch_ = 15;
    int lastX_ = 0;
    int lastY_ = 0;
    int frames_ = 0;
};

extern TDemoForm* DemoForm;

// Registers the demo's embedded form definition (generated at build time).
void RegisterEmbeddedResources();
