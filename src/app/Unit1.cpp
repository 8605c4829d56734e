// The main window's handlers: the update operation that repaves the
// configuration space, the ceiling buttons and the mouse over the image.
#include "Unit1.h"

#include "Arm.h"
#include "Sivia.h"

#include <cmath>

TForm1* Form1 = nullptr;
box domain(2, true);

namespace {
// Where the image's centre pixel lies: the configuration (0, 0).
constexpr int kImageCentre = 180;
constexpr char kDegreeSign = '\xB0';

AnsiString LabelNumber(double v) { return FloatToStrF(v, ffGeneral, 3, 3); }
}  // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner)
{
    SetCeilingSource(&ceiling);
    RegisterEmbeddedResources();
    Openglpanel::Register();
    LoadDefinition();
    feasible = tribool();
}

TForm1::~TForm1()
{
    if (CeilingSource() == &ceiling)
        SetCeilingSource(nullptr);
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
        {"OpenGLPanel1Init", Method<TNotifyEvent>("OpenGLPanel1Init", &TForm1::OpenGLPanel1Init)},
        {"OpenGLPanel1Paint", Method<TNotifyEvent>("OpenGLPanel1Paint", &TForm1::OpenGLPanel1Paint)},
    };
}

void TForm1::FormCreate(TObject* /*Sender*/)
{
    ceiling = kInitialCeiling;
    Button1Click(this);
}

void TForm1::Button1Click(TObject* /*Sender*/)
{
    Repave(kSiviaQueue, kPavingPrecision, nullptr);
    OpenGLPanel1->Repaint();
}

void TForm1::Repave(int mode, double precision, SiviaStats* stats)
{
    Label1->SetCaption(LabelNumber(ceiling));
    PaveConfigurationSpace(Image1, domain, mode, precision, stats);
}

void TForm1::SpeedButton1Click(TObject* /*Sender*/)
{
    ceiling = ceiling - kCeilingStep;
    Button1Click(this);
}

void TForm1::SpeedButton2Click(TObject* /*Sender*/)
{
    ceiling = ceiling + kCeilingStep;
    Button1Click(this);
}

void TForm1::Image1MouseMove(TObject* /*Sender*/, TShiftState /*Shift*/, int X, int Y)
{
    alpha = X - kImageCentre;
    beta = kImageCentre - Y;
    Label2->SetCaption("alpha = " + LabelNumber(alpha) + kDegreeSign);
    Label3->SetCaption("beta = " + LabelNumber(beta) + kDegreeSign);

    const double a = Radians(alpha);
    const double s = Radians(alpha + beta);
    const double elbow = kFirstLink * std::sin(a);
    const double tip = kFirstLink * std::sin(a) + kSecondLink * std::sin(s);
    // Written as negated comparisons so that a NaN passes the first three
    // tests and fails the last.
    feasible = tribool(!(elbow > ceiling) && !(tip > ceiling) && !(alpha > kDegreesPerHalfTurn) && alpha >= 0);

    OpenGLPanel1->Repaint();
}
