// A form of this program's own with an OpenGL panel on it, made in code, that
// clears to one colour. The test looks for that colour on the screen.
#include "Forms.h"
#include "Openglpanel.h"

#include <GL/gl.h>

#include <cstdio>

namespace {

// Channel values that a 24-bit screen shows exactly (51, 153, 102).
constexpr float kClear[] = {0.2f, 0.6f, 0.4f};
constexpr int kPanelLeft = 12;
constexpr int kPanelTop = 12;
constexpr int kPanelWidth = 200;
constexpr int kPanelHeight = 150;

class TConsumerForm : public TForm {
public:
    explicit TConsumerForm(TComponent* owner) : TForm(owner)
    {
        SetBounds(60, 60, 240, 200);
        SetCaption("Panel consumer");
        panel_ = new TOpenGLPanel(this);
        panel_->SetParent(this);
        panel_->SetBounds(kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
        panel_->OnInit = TNotifyEvent(this, &TConsumerForm::PanelInit);
        panel_->OnPaint = TNotifyEvent(this, &TConsumerForm::PanelPaint);
    }
    const char* ClassName() const override { return "TConsumerForm"; }

    void PanelInit(TObject*)
    {
        glViewport(0, 0, kPanelWidth, kPanelHeight);
        glClearColor(kClear[0], kClear[1], kClear[2], 1);
    }
    void PanelPaint(TObject*) { glClear(GL_COLOR_BUFFER_BIT); }

private:
    TOpenGLPanel* panel_ = nullptr;
};

TConsumerForm* ConsumerForm = nullptr;

}  // namespace

int main()
{
    if (!Application->DisplayAvailable()) {
        std::fprintf(stderr, "panel-consumer: no X display\n");
        return 1;
    }
    try {
        Application->Initialize();
        Application->Title = "Panel consumer";
        Application->CreateForm(ConsumerForm);
        Application->Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "panel-consumer: %s\n", e.what());
        return 1;
    }
    return 0;
}
