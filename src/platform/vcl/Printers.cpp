// The printer object over libcups and cairo (see Printers.h).
//
// One connection to the print server serves the lookup and the job, so that
// the destination, its settings and the job all come from the same server.
// It is opened with a time limit, and requests give up after a while, so a
// server that does not answer is an error and not a hang.
#include "Printers.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr int kConnectAttempts = 3;
constexpr std::chrono::milliseconds kConnectRetryPause(100);
constexpr double kRequestTimeoutSeconds = 10.0;
constexpr int kDefaultDpi = 300;
constexpr const char* kDefaultPaper = "iso_a4_210x297mm";
constexpr double kHundredthsOfMmPerInch = 2540.0;
constexpr double kPointsPerInch = 72.0;
constexpr double kCentimetresPerInch = 2.54;

const char* const kNoPrinterMessage =
    "There is no default printer. Add a printer in the system's printer settings (or with lpadmin) and make "
    "it the default (lpoptions -d NAME), or name one in the PRINTER variable.";

// A request that waits this long gives up instead of waiting on.
int GiveUp(http_t*, void*) { return 0; }

cairo_status_t AppendToBuffer(void* closure, const unsigned char* data, unsigned int length)
{
    auto* buffer = static_cast<std::vector<unsigned char>*>(closure);
    buffer->insert(buffer->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

AnsiString ServerName()
{
    const char* server = cupsServer();
    return server ? server : "";
}

AnsiString LastCupsError() { return cupsLastErrorString() ? cupsLastErrorString() : "unknown error"; }

// A paper size by any of its names (PWG, legacy or PPD); null if unknown.
pwg_media_t* PaperNamed(const std::string& name)
{
    if (name.empty())
        return nullptr;
    if (pwg_media_t* media = pwgMediaForPWG(name.c_str()))
        return media;
    if (pwg_media_t* media = pwgMediaForLegacy(name.c_str()))
        return media;
    if (pwg_media_t* media = pwgMediaForPPD(name.c_str()))
        return media;
    // The system's names are lower case ("a4", "letter"), the PPD names of
    // the same sizes capitalised.
    std::string capitalised = name;
    capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[0])));
    return pwgMediaForPPD(capitalised.c_str());
}

// The system's paper size, for a printer that reports none: the PAPERSIZE
// variable, else the first word of /etc/papersize, else A4.
pwg_media_t* SystemPaper()
{
    std::string name;
    if (const char* env = std::getenv("PAPERSIZE"); env && *env)
        name = env;
    else if (std::ifstream file("/etc/papersize"); file) {
        std::string line;
        while (name.empty() && std::getline(file, line)) {
            const auto begin = line.find_first_not_of(" \t");
            if (begin == std::string::npos || line[begin] == '#')
                continue;
            name = line.substr(begin, line.find_first_of(" \t", begin) - begin);
        }
    }
    pwg_media_t* media = PaperNamed(name);
    return media ? media : pwgMediaForPWG(kDefaultPaper);
}

// The sheet and its printable area (inside the printer's margins), in
// hundredths of a millimetre as the print system gives them.
struct Geometry {
    int dpiX = kDefaultDpi;
    int dpiY = kDefaultDpi;
    int widthHmm = 0;
    int lengthHmm = 0;
    int leftHmm = 0;
    int topHmm = 0;
    int rightHmm = 0;
    int bottomHmm = 0;

    static int Px(int hmm, int dpi)
    {
        return static_cast<int>(std::lround(hmm * static_cast<double>(dpi) / kHundredthsOfMmPerInch));
    }
    int SheetWidthPx() const { return Px(widthHmm, dpiX); }
    int SheetHeightPx() const { return Px(lengthHmm, dpiY); }
    int OffsetXPx() const { return Px(leftHmm, dpiX); }
    int OffsetYPx() const { return Px(topHmm, dpiY); }
    // The printable area ends where the right and bottom margins begin.
    int WidthPx() const { return SheetWidthPx() - Px(rightHmm, dpiX) - OffsetXPx(); }
    int HeightPx() const { return SheetHeightPx() - Px(bottomHmm, dpiY) - OffsetYPx(); }
    double WidthPt() const { return widthHmm * kPointsPerInch / kHundredthsOfMmPerInch; }
    double HeightPt() const { return lengthHmm * kPointsPerInch / kHundredthsOfMmPerInch; }

    win::PrinterPage Page(cairo_t* cr) const
    {
        return {cr, dpiX, dpiY, WidthPx(), HeightPx(), OffsetXPx(), OffsetYPx(), SheetWidthPx(), SheetHeightPx()};
    }
    // Margins that leave no printable area are not the printer's real ones:
    // the whole sheet is printable then.
    void DropImpossibleMargins()
    {
        if (leftHmm < 0 || topHmm < 0 || rightHmm < 0 || bottomHmm < 0 || WidthPx() <= 0 || HeightPx() <= 0)
            leftHmm = topHmm = rightHmm = bottomHmm = 0;
    }
    void SetMedia(const cups_size_t& size)
    {
        widthHmm = size.width;
        lengthHmm = size.length;
        leftHmm = size.left;
        topHmm = size.top;
        rightHmm = size.right;
        bottomHmm = size.bottom;
    }
};

}  // namespace

struct TPrinter::Impl {
    // The printer, while looked up.
    http_t* http = nullptr;
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    Geometry geometry;
    win::HDC dc;

    // The open document.
    bool printing = false;
    std::vector<unsigned char> pdf;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;

    int lastJob = 0;

    ~Impl()
    {
        CloseDocument();
        Forget();
    }

    void CloseDocument()
    {
        if (cr)
            cairo_destroy(cr);
        cr = nullptr;
        if (surface)
            cairo_surface_destroy(surface);
        surface = nullptr;
        pdf.clear();
        pdf.shrink_to_fit();
        printing = false;
    }

    void Forget()
    {
        if (dc)
            win::DeleteDC(dc);
        dc = nullptr;
        if (info)
            cupsFreeDestInfo(info);
        info = nullptr;
        if (dest)
            cupsFreeDests(1, dest);
        dest = nullptr;
        if (http)
            httpClose(http);
        http = nullptr;
    }

    void LookUp()
    {
        if (dest)
            return;
        try {
            Connect();
            dest = cupsGetNamedDest(http, nullptr, nullptr);
            if (!dest) {
                const ipp_status_t status = cupsLastError();
                if (status == IPP_STATUS_OK || status == IPP_STATUS_ERROR_NOT_FOUND) {
                    // The print system may say why: a PRINTER variable or an
                    // lpoptions file naming a printer that does not exist.
                    const AnsiString why = status == IPP_STATUS_OK ? "" : LastCupsError();
                    throw EPrinter(why.empty() ? kNoPrinterMessage : kNoPrinterMessage + (" (" + why + ")"));
                }
                throw EPrinter("Cannot ask the print server at " + ServerName() +
                               " for the default printer: " + LastCupsError());
            }
            info = cupsCopyDestInfo(http, dest);
            if (!info)
                throw EPrinter("Cannot read the settings of the printer \"" + AnsiString(dest->name) +
                               "\": " + LastCupsError());
            ReadGeometry();
            dc = win::CreatePrinterDC(geometry.Page(nullptr));
            if (!dc)
                throw EPrinter("The printer \"" + AnsiString(dest->name) + "\" reports a page of no size");
        } catch (...) {
            Forget();
            throw;
        }
    }

    void Connect()
    {
        // The server as it is configured now (CUPS_SERVER, client.conf), not
        // as the library first read it.
        cupsSetServer(nullptr);
        const AnsiString server = ServerName();
        // A local server now and then turns a connection away while it is
        // busy accepting others ("host is down"): try a few times.
        for (int attempt = 0; attempt < kConnectAttempts && !http; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(kConnectRetryPause);
            http = httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs,
                                nullptr);
        }
        // No reason is given: neither errno nor the library's last error
        // still says why the connection failed once the call has returned
        // (they read "Bad file descriptor" or "Host is down" for a server
        // that is simply not running).
        if (!http)
            throw EPrinter("Cannot reach the print server at " + server +
                           ". Start the printing service, or point CUPS_SERVER at one that runs.");
        httpSetTimeout(http, kRequestTimeoutSeconds, GiveUp, nullptr);
    }

    void ReadGeometry()
    {
        geometry = Geometry{};
        if (ipp_attribute_t* res = cupsFindDestDefault(http, dest, info, "printer-resolution")) {
            ipp_res_t units = IPP_RES_PER_INCH;
            int y = 0;
            const int x = ippGetResolution(res, 0, &y, &units);
            const double scale = units == IPP_RES_PER_CM ? kCentimetresPerInch : 1.0;
            if (x > 0 && y > 0) {
                geometry.dpiX = static_cast<int>(std::lround(x * scale));
                geometry.dpiY = static_cast<int>(std::lround(y * scale));
            }
        }
        // The paper: the destination's own media option (the user's choice
        // or the queue's default, by name), else what the printer reports as
        // its default, else the system's paper. The printer's margins for
        // that paper come with it when the printer lists the paper.
        const char* named = cupsGetOption("media", dest->num_options, dest->options);
        cups_size_t size{};
        if (const pwg_media_t* paper = PaperNamed(named ? named : "")) {
            // The paper by name (copied: the library reuses the record of a
            // size it made up), with its margins from the printer's own
            // entry of that size, the queue's default or one it lists (for a
            // size it does not list it may answer with a custom size of
            // other dimensions: no margins then).
            const int width = paper->width, length = paper->length;
            auto same = [width, length](const cups_size_t& s) { return s.width == width && s.length == length; };
            if ((cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size) && same(size)) ||
                (cupsGetDestMediaBySize(http, dest, info, width, length, CUPS_MEDIA_FLAGS_DEFAULT, &size) &&
                 same(size))) {
                geometry.SetMedia(size);
            } else {
                geometry.widthHmm = width;
                geometry.lengthHmm = length;
            }
        } else if (cupsGetDestMediaDefault(http, dest, info, 0, &size) && size.width > 0 && size.length > 0) {
            geometry.SetMedia(size);
        } else {
            const pwg_media_t* paper = SystemPaper();
            geometry.widthHmm = paper->width;
            geometry.lengthHmm = paper->length;
        }
        geometry.DropImpossibleMargins();
    }

    AnsiString JobTitle(const AnsiString& title) const
    {
        if (!title.empty())
            return title;
        return program_invocation_short_name;
    }

    int Submit(const AnsiString& title)
    {
        const AnsiString name = dest->name;
        int job = 0;
        if (cupsCreateDestJob(http, dest, info, &job, title.c_str(), 0, nullptr) != IPP_STATUS_OK || job <= 0) {
            const ipp_status_t status = cupsLastError();
            if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
                throw EPrinter("The printer \"" + name + "\" does not accept jobs now (" + LastCupsError() + ").");
            throw EPrinter("The printer \"" + name + "\" refused the job: " + LastCupsError());
        }
        // From here on a failure cancels the job, so nothing half-sent stays queued.
        auto fail = [&](const AnsiString& what) {
            const AnsiString message = "Cannot send the page to the printer \"" + name + "\" (" + what + ")";
            cupsCancelDestJob(http, dest, job);
            throw EPrinter(message);
        };
        if (cupsStartDestDocument(http, dest, info, job, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1) !=
            HTTP_STATUS_CONTINUE)
            fail(LastCupsError());
        if (cupsWriteRequestData(http, reinterpret_cast<const char*>(pdf.data()), pdf.size()) != HTTP_STATUS_CONTINUE) {
            cupsFinishDestDocument(http, dest, info);
            fail(LastCupsError());
        }
        if (cupsFinishDestDocument(http, dest, info) != IPP_STATUS_OK)
            fail(LastCupsError());
        return job;
    }
};

TPrinter::TPrinter() : impl_(std::make_unique<Impl>()) {}
TPrinter::~TPrinter() = default;

AnsiString TPrinter::PrinterName()
{
    impl_->LookUp();
    return impl_->dest->name;
}

int TPrinter::PageWidth()
{
    impl_->LookUp();
    return impl_->geometry.WidthPx();
}

int TPrinter::PageHeight()
{
    impl_->LookUp();
    return impl_->geometry.HeightPx();
}

win::HDC TPrinter::Handle()
{
    impl_->LookUp();
    return impl_->dc;
}

bool TPrinter::Printing() const { return impl_->printing; }

int TPrinter::LastJobId() const { return impl_->lastJob; }

void TPrinter::Refresh()
{
    if (impl_->printing)
        throw EPrinter("The printer cannot change while a document is being printed");
    impl_->Forget();
}

void TPrinter::BeginDoc()
{
    Impl& p = *impl_;
    if (p.printing)
        throw EPrinter("A document is already being printed");
    p.LookUp();
    const Geometry& g = p.geometry;
    p.surface = cairo_pdf_surface_create_for_stream(AppendToBuffer, &p.pdf, g.WidthPt(), g.HeightPt());
    p.cr = cairo_create(p.surface);
    if (cairo_status(p.cr) != CAIRO_STATUS_SUCCESS) {
        const AnsiString why = cairo_status_to_string(cairo_status(p.cr));
        p.CloseDocument();
        throw EPrinter("Cannot open a page for printing: " + why);
    }
    // User space is the printer's pixel grid.
    cairo_scale(p.cr, kPointsPerInch / g.dpiX, kPointsPerInch / g.dpiY);
    const win::HDC page = win::CreatePrinterDC(g.Page(p.cr));
    if (!page) {
        p.CloseDocument();
        throw EPrinter("Cannot open a page for printing");
    }
    win::DeleteDC(p.dc);
    p.dc = page;
    p.printing = true;
}

void TPrinter::EndDoc()
{
    Impl& p = *impl_;
    if (!p.printing)
        throw EPrinter("No document is being printed");
    struct Done {
        Impl& p;
        ~Done()
        {
            p.CloseDocument();
            p.Forget();
        }
    } done{p};
    cairo_destroy(p.cr);
    p.cr = nullptr;
    cairo_surface_finish(p.surface);
    const cairo_status_t status = cairo_surface_status(p.surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw EPrinter(AnsiString("Cannot finish the page: ") + cairo_status_to_string(status));
    p.lastJob = p.Submit(p.JobTitle(Title));
}

void TPrinter::Abort()
{
    impl_->CloseDocument();
    impl_->Forget();
}

TPrinter* Printer()
{
    static TPrinter printer;
    return &printer;
}
