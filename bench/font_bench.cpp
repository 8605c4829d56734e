// Speed of the panel's display-list fonts: building its default 3D font (96
// glyphs of bold Arial, polygons, extrusion 0.1, deviation 0) and its default
// 2D font, with the context already made, and drawing a 20-character 3D text
// with the lists built once. Needs an X display with GLX:
//   scripts/with-xvfb build/release/bench/quellor_font_bench
#include "Forms.h"
#include "Openglpanel.h"

#include "win/wgl.h"
#include "win/window.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

class BenchForm : public TForm {
public:
    BenchForm() : TForm(nullptr) {}
    const char* ClassName() const override { return "TFontBenchForm"; }
};

// One shown panel with its context current for the whole run.
struct Scene {
    std::unique_ptr<BenchForm> form;
    TOpenGLPanel* panel = nullptr;

    Scene()
    {
        if (!win::OpenDisplay())
            return;
        form = std::make_unique<BenchForm>();
        form->SetBounds(20, 20, 420, 380);
        panel = new TOpenGLPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(8, 8, 369, 337);
        form->Show();
        panel->MakeOpenGLPanelCurrent();
    }
    ~Scene()
    {
        if (panel)
            panel->MakeOpenGLPanelNotCurrent();
    }
};

// Made by main before the benchmarks run and released before it returns:
// the window layer must not be used from static destructors, once the
// thread's own storage is gone.
Scene* g_scene = nullptr;
Scene& TheScene() { return *g_scene; }

bool Ready(benchmark::State& state)
{
    if (TheScene().panel && win::wglGetCurrentContext())
        return true;
    state.SkipWithError("no X display with GLX");
    return false;
}

void BM_Build3DFont(benchmark::State& state)
{
    if (!Ready(state))
        return;
    TOpenGLPanel& p = *TheScene().panel;
    for (auto _ : state) {
        std::unique_ptr<OpenGLFont3D> font(p.Create3DFont(p.Font3D_Type(), p.Font3D_FirstGylph, p.Font3D_NumGylph,
                                                          p.Font3D_MaxDeviation, p.Font3D_Extrustion, 1));
        glFinish();
        benchmark::DoNotOptimize(font.get());
    }
}
BENCHMARK(BM_Build3DFont)->Unit(benchmark::kMillisecond);

void BM_Build2DFont(benchmark::State& state)
{
    if (!Ready(state))
        return;
    TOpenGLPanel& p = *TheScene().panel;
    for (auto _ : state) {
        std::unique_ptr<OpenGLFont2D> font(p.Create2DFont(p.Font2D_Type(), p.Font2D_FirstGylph, p.Font2D_NumGylph));
        glFinish();
        benchmark::DoNotOptimize(font.get());
    }
}
BENCHMARK(BM_Build2DFont)->Unit(benchmark::kMillisecond);

// Twenty characters in one list call, lists built beforehand.
void BM_Draw3DText20(benchmark::State& state)
{
    if (!Ready(state))
        return;
    TOpenGLPanel& p = *TheScene().panel;
    std::unique_ptr<OpenGLFont3D> font(p.Create3DFont(p.Font3D_Type(), 32, 96, 0, 0.1f, 1));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 12, -3, 3, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        p.Draw3DText(font.get(), "Quellor draws text!!");
        glFinish();
    }
}
BENCHMARK(BM_Draw3DText20)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    auto scene = std::make_unique<Scene>();
    g_scene = scene.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_scene = nullptr;
    scene.reset();
    return 0;
}
