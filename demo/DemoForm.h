// The demo's window: one OpenGL panel, made from the demo's own stored form
// definition, that shows a word in extruded, lit 3D letters (turned by
// dragging with the mouse) and three lines of 2D text about the display.
#pragma once

#include "Forms.h"
#include "Openglpanel.h"

class TDemoForm : public TForm {
public:
    TOpenGLPanel* Panel = nullptr;

    explicit TDemoForm(TComponent* Owner);
    const char* ClassName() const override { return "TDemoForm"; }

    void PanelInit(TObject* Sender);
    void PanelResize(TObject* Sender);
    void PanelPaint(TObject* Sender);
    void PanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PanelMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

    FieldTable Fields() override;
    MethodTable Methods() override;

    // The word in 3D, and the extension whose presence the 2D text tells.
    static constexpr const char* kWord = "Quellor";
    static constexpr const char* kExtension = "GL_ARB_multitexture";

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
};

extern TDemoForm* DemoForm;

// Registers the demo's embedded form definition (generated at build time).
void RegisterEmbeddedResources();
