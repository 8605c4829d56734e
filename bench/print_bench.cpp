// Speed of printing and saving what the panel shows, for a 369 x 337 panel:
//  - printing: from the call to PrintOpenGLPanel until its job is in the
//    print server's queue, at 600 dpi in proportion (2306 x 2106 printer
//    pixels), on a PDF queue of a private CUPS server that this program
//    starts and stops (the server's own work on each job is waited for
//    outside the timing, so that each print meets an idle server);
//  - saving: SaveOpenGLPanelToFile to a file in a temporary folder.
// Needs an X display with GLX, and root for the private server (its filters
// run as the lp user); a benchmark that cannot run says why.
//   scripts/with-xvfb build/release/bench/quellor_print_bench
#include "Forms.h"
#include "Openglpanel.h"
#include "Printers.h"

#include "win/wgl.h"
#include "win/window.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <cups/cups.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kPanelWidth = 369, kPanelHeight = 337;
constexpr const char* kQueue = "bench600";
constexpr std::chrono::seconds kJobLimit{60};

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool Sh(const std::string& command) { return std::system(command.c_str()) == 0; }

class BenchForm : public TForm {
public:
    BenchForm() : TForm(nullptr) {}
    const char* ClassName() const override { return "TPrintBenchForm"; }
};

// The panel's picture: a few coloured blocks.
class Painter : public TObject {
public:
    int paints = 0;
    void Paint(TObject* sender)
    {
        ++paints;
        auto* panel = static_cast<TOpenGLPanel*>(sender);
        const int w = panel->Width(), h = panel->Height();
        glViewport(0, 0, w, h);
        glEnable(GL_SCISSOR_TEST);
        Block(0, 0, w, h, 0.9f, 0.1f, 0.1f);
        Block(w / 2, 0, w - w / 2, h, 0.1f, 0.2f, 0.9f);
        Block(40, 40, 100, 60, 0.1f, 0.8f, 0.2f);
        glDisable(GL_SCISSOR_TEST);
    }

private:
    static void Block(int x, int y, int w, int h, float r, float g, float b)
    {
        glScissor(x, y, w, h);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

// The panel with its paint in reach, to time the parts of a save.
class BenchPanel : public TOpenGLPanel {
public:
    using TOpenGLPanel::TOpenGLPanel;
    using TOpenGLPanel::Paint;
};

// One panel shown on screen for the whole run.
struct Scene {
    Painter painter;
    std::unique_ptr<BenchForm> form;
    BenchPanel* panel = nullptr;
    std::string problem;

    Scene()
    {
        if (!win::OpenDisplay()) {
            problem = "needs an X display with GLX (run it under scripts/with-xvfb)";
            return;
        }
        form = std::make_unique<BenchForm>();
        form->SetBounds(40, 40, kPanelWidth + 40, kPanelHeight + 60);
        panel = new BenchPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(10, 10, kPanelWidth, kPanelHeight);
        panel->OnPaint = TNotifyEvent(&painter, &Painter::Paint);
        form->Show();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (painter.paints == 0 && std::chrono::steady_clock::now() < deadline) {
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (painter.paints == 0)
            problem = "the panel never painted (is there GLX on this display?)";
    }
    ~Scene() { win::wglMakeCurrent(nullptr, nullptr); }
};

// A private CUPS server with one 600-dpi Letter PDF queue as the default;
// this process is pointed at it, and nothing of the machine's set-up is used.
struct PrintServer {
    std::string dir;
    std::string problem;
    bool started = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;

    PrintServer()
    {
        if (geteuid() != 0) {
            problem = "a private print server needs root here (its filters run as the lp user)";
            return;
        }
        char pattern[] = "/tmp/quellor-bench-cups-XXXXXX";
        if (!mkdtemp(pattern)) {
            problem = "cannot make a temporary folder";
            return;
        }
        dir = pattern;
        for (const char* name : {"CUPS_SERVER", "CUPS_SERVERROOT", "HOME", "PRINTER", "LPDEST"}) {
            const char* v = std::getenv(name);
            saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        setenv("CUPS_SERVER", (dir + "/sock").c_str(), 1);
        setenv("CUPS_SERVERROOT", (dir + "/client").c_str(), 1);
        setenv("HOME", dir.c_str(), 1);
        unsetenv("PRINTER");
        unsetenv("LPDEST");
        cupsSetServer(nullptr);
        started = Sh(std::string(PRIVATE_CUPSD) + " start " + Quote(dir));
        if (!started)
            problem = "the private print server did not start";
        else if (!Sh(std::string(PRIVATE_CUPSD) + " queue " + Quote(dir) + " " + kQueue + " 600dpi Letter") ||
                 !Sh(std::string("lpadmin -d ") + kQueue))
            problem = "cannot add the queue to the private print server";
    }
    ~PrintServer()
    {
        if (started)
            Sh(std::string(PRIVATE_CUPSD) + " stop " + Quote(dir));
        if (!dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
};

// Waits until the server is done with the job; false when it failed or
// took too long.
bool WaitForJob(int id)
{
    const auto deadline = std::chrono::steady_clock::now() + kJobLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        for (int i = 0; i < n; ++i)
            if (jobs[i].id == id)
                state = jobs[i].state;
        cupsFreeJobs(n, jobs);
        if (state == IPP_JSTATE_COMPLETED)
            return true;
        if (state > IPP_JSTATE_STOPPED)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Made by main before the benchmarks run and released before it returns.
Scene* g_scene = nullptr;
PrintServer* g_server = nullptr;

bool SceneReady(benchmark::State& state)
{
    if (g_scene->problem.empty())
        return true;
    state.SkipWithError(g_scene->problem.c_str());
    return false;
}

void BM_PrintProportional600dpi(benchmark::State& state)
{
    if (!SceneReady(state))
        return;
    if (!g_server->problem.empty()) {
        state.SkipWithError(g_server->problem.c_str());
        return;
    }
    TOpenGLPanel& panel = *g_scene->panel;
    panel.SetOpenGLPrintScale(pglProportional);
    panel.SetOpenGLPixelsPerInch(96);
    for (auto _ : state) {
        try {
            panel.PrintOpenGLPanel();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        state.PauseTiming();
        const bool done = WaitForJob(Printer()->LastJobId());
        state.ResumeTiming();
        if (!done) {
            state.SkipWithError("the print server did not complete a job");
            break;
        }
    }
}
BENCHMARK(BM_PrintProportional600dpi)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(5);

void BM_SaveToFile(benchmark::State& state)
{
    if (!SceneReady(state))
        return;
    char pattern[] = "/tmp/quellor-bench-save-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::string dir = pattern;
    const std::string file = dir + "/panel.bmp";
    for (auto _ : state) {
        try {
            g_scene->panel->SaveOpenGLPanelToFile(file);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The parts of a save, one by one: a fresh frame (paint and swap) with the
// window's pixels read back after it, the read alone, and a captured
// bitmap written to a file (BMP encoding, write, rename).
void BM_SavePartPaintAndRead(benchmark::State& state)
{
    if (!SceneReady(state))
        return;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kPanelWidth) * kPanelHeight);
    const auto window = win::HWND(g_scene->panel->Handle());
    for (auto _ : state) {
        g_scene->panel->Paint();
        win::ReadWindowPixels(window, 0, 0, kPanelWidth, kPanelHeight, pixels.data(), kPanelWidth * 4);
    }
}
BENCHMARK(BM_SavePartPaintAndRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SavePartRead(benchmark::State& state)
{
    if (!SceneReady(state))
        return;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kPanelWidth) * kPanelHeight);
    const auto window = win::HWND(g_scene->panel->Handle());
    for (auto _ : state)
        win::ReadWindowPixels(window, 0, 0, kPanelWidth, kPanelHeight, pixels.data(), kPanelWidth * 4);
}
BENCHMARK(BM_SavePartRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SavePartEncode(benchmark::State& state)
{
    TBitmap bitmap;
    bitmap.SetWidth(kPanelWidth);
    bitmap.SetHeight(kPanelHeight);
    bitmap.PixelFormat = pf32bit;
    for (auto _ : state)
        benchmark::DoNotOptimize(bitmap.SaveToBytes());
}
BENCHMARK(BM_SavePartEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SavePartWrite(benchmark::State& state)
{
    char pattern[] = "/tmp/quellor-bench-save-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::string dir = pattern;
    TBitmap bitmap;
    bitmap.SetWidth(kPanelWidth);
    bitmap.SetHeight(kPanelHeight);
    bitmap.PixelFormat = pf32bit;
    for (auto _ : state)
        bitmap.SaveToFile(dir + "/panel.bmp");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_SavePartWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    auto server = std::make_unique<PrintServer>();
    auto scene = std::make_unique<Scene>();
    g_server = server.get();
    g_scene = scene.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_scene = nullptr;
    g_server = nullptr;
    scene.reset();
    server.reset();
    return 0;
}
