// The printer object against a private CUPS server started for each test:
// the current printer as `lp` finds it, its resolution and page size, a page
// printed as one job with the image exactly where it was drawn, and the
// failures a user meets (no printer, a queue refusing jobs, no server).
#include "Printers.h"
#include "private_cups.h"

#include "win/dib.h"
#include "win/gdi.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

using namespace printtest;

namespace {

// A 3 x 2 picture, top row first.
constexpr std::uint32_t kPicture[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0x000000, 0xFFFF00, 0x00FFFF}};
constexpr std::uint32_t kPaper = 0xFFFFFF;

// kPicture as a 24-bit bottom-up DIB.
struct PictureDib {
    win::BITMAPINFO info{};
    unsigned char bits[2][12] = {};
    PictureDib()
    {
        info.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 3;
        info.bmiHeader.biHeight = 2;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        for (int r = 0; r < 2; ++r)
            for (int x = 0; x < 3; ++x) {
                const std::uint32_t c = kPicture[1 - r][x];
                bits[r][3 * x] = c & 0xFF;
                bits[r][3 * x + 1] = (c >> 8) & 0xFF;
                bits[r][3 * x + 2] = (c >> 16) & 0xFF;
            }
    }
    int DrawAt(win::HDC dc, int x, int y, int w, int h) const
    {
        return win::StretchDIBits(dc, x, y, w, h, 0, 0, 3, 2, bits, &info, win::DIB_RGB_COLORS, win::SRCCOPY);
    }
};

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PrivateCups::CanRun())
            GTEST_SKIP() << "a private CUPS server needs root here (its filters run as the lp user)";
        ASSERT_TRUE(cups.started) << "the private CUPS server did not start in " << cups.dir;
        Printer()->Abort();
        Printer()->Title.clear();
    }
    void TearDown() override { Printer()->Abort(); }

    // Prints kPicture at (x, y) scaled to w x h; returns the job.
    int PrintPicture(int x, int y, int w, int h)
    {
        TPrinter& p = *Printer();
        p.BeginDoc();
        EXPECT_EQ(PictureDib().DrawAt(p.Handle(), x, y, w, h), 2);
        p.EndDoc();
        return p.LastJobId();
    }

    PrivateCups cups;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(PrinterTest, PrintsOnePageWithTheImageExactlyWhereItWasDrawn)
{
    ASSERT_TRUE(cups.AddQueue("office", "600dpi", "Letter"));
    ASSERT_TRUE(cups.SetDefault("office"));
    const std::string tmp = cups.dir + "/scratch";
    std::filesystem::create_directory(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);

    TPrinter& p = *Printer();
    EXPECT_EQ(p.PrinterName(), "office");
    EXPECT_EQ(win::GetDeviceCaps(p.Handle(), win::LOGPIXELSX), 600);
    EXPECT_EQ(win::GetDeviceCaps(p.Handle(), win::LOGPIXELSY), 600);
    // Letter's printable area, 8 x 10 inches from (0.25, 0.5) inch on: its
    // corner is the origin of drawing.
    EXPECT_EQ(p.PageWidth(), 4800);
    EXPECT_EQ(p.PageHeight(), 6000);
    EXPECT_EQ(win::GetDeviceCaps(p.Handle(), win::PHYSICALWIDTH), 5100);
    EXPECT_EQ(win::GetDeviceCaps(p.Handle(), win::PHYSICALHEIGHT), 6600);
    EXPECT_EQ(win::GetDeviceCaps(p.Handle(), win::PHYSICALOFFSETX), 150);
    EXPECT_EQ(win::GetDeviceCaps(p.Handle(), win::PHYSICALOFFSETY), 300);

    const int job = PrintPicture(107, 107, 2306, 2106);
    ASSERT_GT(job, 0);
    EXPECT_FALSE(p.Printing());
    const std::vector<Job> jobs = PrivateCups::Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].id, job);
    EXPECT_EQ(jobs[0].printer, "office");
    EXPECT_EQ(jobs[0].title, program_invocation_short_name);
    ASSERT_EQ(PrivateCups::WaitForJob(job), IPP_JSTATE_COMPLETED);
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "a temporary file was left behind";

    const std::string pdf = cups.Output("office");
    EXPECT_EQ(PdfPageSize(pdf), "612 x 792");
    const auto page = Rasterise(pdf, 600);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->width, 5100);
    // On the sheet, the image's corners at 600 dpi: (150 + 107, 300 + 107)
    // to (2562, 2512) inclusive.
    constexpr int left = 257, top = 407;
    EXPECT_EQ(page->At(left - 1, top), kPaper);
    EXPECT_EQ(page->At(left, top - 1), kPaper);
    EXPECT_EQ(page->At(left, top), kPicture[0][0]);
    EXPECT_EQ(page->At(left + 2305, top + 2105), kPicture[1][2]);
    EXPECT_EQ(page->At(left + 2306, top + 2105), kPaper);
    EXPECT_EQ(page->At(left + 2305, top + 2106), kPaper);
    // Each picture pixel is a block of one colour with sharp edges: the
    // printer pixels on both sides of each seam.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const int x0 = left + c * 2306 / 3, x1 = left + (c + 1) * 2306 / 3 - 1;
            const int y0 = top + r * 2106 / 2, y1 = top + (r + 1) * 2106 / 2 - 1;
            for (auto [x, y] :
                 {std::pair{x0 + 1, y0 + 1}, std::pair{x1 - 1, y1 - 1}, std::pair{(x0 + x1) / 2, (y0 + y1) / 2}})
                EXPECT_EQ(page->At(x, y), kPicture[r][c])
                    << "picture pixel " << c << "," << r << " at " << x << "," << y;
        }
}

// The job title is the printer's Title when set.
TEST_F(PrinterTest, JobCarriesTheTitle)
{
    ASSERT_TRUE(cups.AddQueue("office", "300dpi", "Letter"));
    ASSERT_TRUE(cups.SetDefault("office"));
    Printer()->Title = "Working space";
    const int job = PrintPicture(0, 0, 3, 2);
    const std::vector<Job> jobs = PrivateCups::Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].id, job);
    EXPECT_EQ(jobs[0].title, "Working space");
}

// Which printer is current, as `lp` chooses it, and the geometry each reports:
// the printable size inside the queue's margins (a raw queue reports
// neither resolution nor paper nor margins: 300 dpi and the whole of the
// system's paper, here PAPERSIZE's).
TEST_F(PrinterTest, CurrentPrinterAndItsGeometry)
{
    ASSERT_TRUE(cups.AddQueue("letter300", "300dpi", "Letter"));
    ASSERT_TRUE(cups.AddQueue("wide600", "600dpi", "Wide"));
    ASSERT_TRUE(Sh("lpadmin -p bare -E -v file:///dev/null"));
    ASSERT_TRUE(cups.SetDefault("letter300"));
    setenv("PAPERSIZE", "a5", 1);  // neither of the usual system defaults

    struct Case {
        const char* how;
        std::function<void()> choose;
        const char* name;
        int dpi, width, height;
    };
    const std::vector<Case> cases = {
        {"the server's default", [] {}, "letter300", 300, 2400, 3000},
        {"the user's lpoptions", [] { ASSERT_TRUE(Sh("lpoptions -d wide600 >/dev/null")); }, "wide600", 600, 6300,
         3900},
        {"PRINTER", [] { setenv("PRINTER", "bare", 1); }, "bare", 300, 1748, 2480},
        {"LPDEST before PRINTER", [] { setenv("LPDEST", "letter300", 1); }, "letter300", 300, 2400, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.choose();
        TPrinter& p = *Printer();
        p.Refresh();
        EXPECT_EQ(p.PrinterName(), c.name);
        EXPECT_EQ(win::GetDeviceCaps(p.Handle(), win::LOGPIXELSX), c.dpi);
        EXPECT_EQ(win::GetDeviceCaps(p.Handle(), win::LOGPIXELSY), c.dpi);
        EXPECT_EQ(p.PageWidth(), c.width);
        EXPECT_EQ(p.PageHeight(), c.height);
        EXPECT_EQ(win::GetDeviceCaps(p.Handle(), win::HORZRES), c.width);
    }
}

TEST_F(PrinterTest, WidePagePrintsAsAWidePage)
{
    ASSERT_TRUE(cups.AddQueue("wide600", "600dpi", "Wide"));
    ASSERT_TRUE(cups.SetDefault("wide600"));
    const int job = PrintPicture(600, 300, 3000, 2000);
    ASSERT_EQ(PrivateCups::WaitForJob(job), IPP_JSTATE_COMPLETED);
    const std::string pdf = cups.Output("wide600");
    EXPECT_EQ(PdfPageSize(pdf), "792 x 504");
    const auto page = Rasterise(pdf, 600);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width, 6600);
    EXPECT_EQ(page->height, 4200);
    // From the printable corner, a quarter inch in from both edges.
    EXPECT_EQ(page->At(749, 450), kPaper);
    EXPECT_EQ(page->At(750, 449), kPaper);
    EXPECT_EQ(page->At(750, 450), kPicture[0][0]);
    EXPECT_EQ(page->At(3749, 2449), kPicture[1][2]);
    EXPECT_EQ(page->At(3750, 2449), kPaper);
}

TEST_F(PrinterTest, NoPrinterAtAllIsAClearErrorAndStartsNoJob)
{
    // With no queue, and with PRINTER naming one that does not exist.
    for (const char* printerVariable : {static_cast<const char*>(nullptr), "gone"}) {
        SCOPED_TRACE(printerVariable ? "PRINTER=gone" : "no queue");
        if (printerVariable)
            setenv("PRINTER", printerVariable, 1);
        TPrinter& p = *Printer();
        p.Refresh();
        try {
            p.Handle();
            FAIL() << "no error";
        } catch (const EPrinter& e) {
            EXPECT_TRUE(Contains(e.Message(), "no default printer")) << e.Message();
            EXPECT_TRUE(Contains(e.Message(), "lpadmin")) << e.Message();
        }
        EXPECT_THROW(p.BeginDoc(), EPrinter);
        EXPECT_FALSE(p.Printing());
        EXPECT_THROW(p.PageWidth(), EPrinter);
    }
    EXPECT_TRUE(PrivateCups::Jobs().empty());
}

// A queue that rejects jobs: the job is refused with the queue's name, nothing
// stays queued, and the printer prints again once the queue accepts.
TEST_F(PrinterTest, QueueRefusingJobsIsAClearErrorAndLeavesNothingQueued)
{
    ASSERT_TRUE(cups.AddQueue("office", "300dpi", "Letter"));
    ASSERT_TRUE(cups.SetDefault("office"));
    ASSERT_TRUE(Sh("cupsreject office"));
    TPrinter& p = *Printer();
    p.BeginDoc();
    PictureDib().DrawAt(p.Handle(), 0, 0, 3, 2);
    try {
        p.EndDoc();
        FAIL() << "no error";
    } catch (const EPrinter& e) {
        EXPECT_TRUE(Contains(e.Message(), "\"office\" does not accept jobs")) << e.Message();
    }
    EXPECT_FALSE(p.Printing());
    EXPECT_TRUE(PrivateCups::Jobs().empty());

    ASSERT_TRUE(Sh("cupsaccept office"));
    const int job = PrintPicture(0, 0, 3, 2);
    EXPECT_EQ(PrivateCups::WaitForJob(job), IPP_JSTATE_COMPLETED);
}

// A stopped (disabled) queue still takes the job and holds it until it is
// enabled again: nothing is lost and nothing is reported as failed.
TEST_F(PrinterTest, StoppedQueueHoldsTheJob)
{
    ASSERT_TRUE(cups.AddQueue("office", "300dpi", "Letter"));
    ASSERT_TRUE(cups.SetDefault("office"));
    ASSERT_TRUE(Sh("cupsdisable office"));
    const int job = PrintPicture(0, 0, 3, 2);
    const std::vector<Job> jobs = PrivateCups::Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].id, job);
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_PENDING);
    EXPECT_EQ(std::filesystem::file_size(cups.Output("office")), 0u);
    ASSERT_TRUE(Sh("cupsenable office"));
    EXPECT_EQ(PrivateCups::WaitForJob(job), IPP_JSTATE_COMPLETED);
    EXPECT_GT(std::filesystem::file_size(cups.Output("office")), 0u);
}

TEST_F(PrinterTest, UnreachableServerIsAClearError)
{
    ASSERT_TRUE(cups.AddQueue("office", "300dpi", "Letter"));
    ASSERT_TRUE(cups.SetDefault("office"));
    TPrinter& p = *Printer();

    // Gone before the printer is looked up.
    cups.Stop();
    try {
        p.Handle();
        FAIL() << "no error";
    } catch (const EPrinter& e) {
        EXPECT_TRUE(Contains(e.Message(), "Cannot reach the print server at " + cups.dir + "/sock")) << e.Message();
    }
    EXPECT_FALSE(p.Printing());
}

TEST_F(PrinterTest, ServerGoneDuringThePageFailsTheJobCleanly)
{
    ASSERT_TRUE(cups.AddQueue("office", "300dpi", "Letter"));
    ASSERT_TRUE(cups.SetDefault("office"));
    TPrinter& p = *Printer();
    p.BeginDoc();
    PictureDib().DrawAt(p.Handle(), 0, 0, 3, 2);
    cups.Stop();
    EXPECT_THROW(p.EndDoc(), EPrinter);
    EXPECT_FALSE(p.Printing());
}

TEST_F(PrinterTest, DocumentStateRules)
{
    ASSERT_TRUE(cups.AddQueue("office", "300dpi", "Letter"));
    ASSERT_TRUE(cups.SetDefault("office"));
    TPrinter& p = *Printer();
    EXPECT_THROW(p.EndDoc(), EPrinter);

    p.BeginDoc();
    EXPECT_TRUE(p.Printing());
    EXPECT_THROW(p.BeginDoc(), EPrinter);
    EXPECT_THROW(p.Refresh(), EPrinter);
    EXPECT_TRUE(p.Printing());
    p.Abort();
    EXPECT_FALSE(p.Printing());
    EXPECT_TRUE(PrivateCups::Jobs().empty());
    // The page context is gone with the document; the information context
    // cannot be drawn on.
    EXPECT_EQ(PictureDib().DrawAt(p.Handle(), 0, 0, 3, 2), 0);
}
