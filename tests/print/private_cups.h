// A private CUPS server for one test, started by the private-cupsd script in
// a fresh temporary folder and stopped when the test ends, with this process
// (and the commands it runs) pointed at it: CUPS_SERVER, CUPS_SERVERROOT and
// HOME lead into that folder, so neither the machine's server nor anyone's
// lpoptions file is read; PRINTER and LPDEST are unset. Also: reading the
// jobs it holds and rasterising what a queue printed. The environment is put
// back as it was when the server stops.
#pragma once

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace printtest {

inline std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command; true when it exits 0.
inline bool Sh(const std::string& command) { return std::system(command.c_str()) == 0; }

// One job the server holds.
struct Job {
    int id = 0;
    std::string title;
    std::string printer;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
};

// A rasterised region of a page: RGB pixels.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    std::uint32_t At(int x, int y) const
    {
        const unsigned char* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
        return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
};

class PrivateCups {
public:
    PrivateCups()
    {
        for (const char* name : kVariables)
            if (const char* v = std::getenv(name))
                saved_.emplace_back(name, v);
        char pattern[] = "/tmp/quellor-cups-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        dir = pattern;
        setenv("CUPS_SERVER", (dir + "/sock").c_str(), 1);
        setenv("CUPS_SERVERROOT", (dir + "/client").c_str(), 1);
        setenv("HOME", dir.c_str(), 1);
        for (const char* name : {"PRINTER", "LPDEST", "PAPERSIZE", "TMPDIR"})
            unsetenv(name);
        // The library keeps the server it first read: point it here again.
        cupsSetServer(nullptr);
        started = Sh(std::string(PRIVATE_CUPSD) + " start " + Quote(dir));
    }
    ~PrivateCups()
    {
        Stop();
        if (!dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
        for (const char* name : kVariables)
            unsetenv(name);
        for (const auto& [name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
    }
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Whether this machine lets the test run a server of its own.
    static bool CanRun() { return geteuid() == 0; }

    void Stop()
    {
        if (started)
            Sh(std::string(PRIVATE_CUPSD) + " stop " + Quote(dir));
        started = false;
    }

    // A PDF queue writing to Output(name); `res` such as "600dpi", `page`
    // such as "Letter" or "Wide" (11 x 7 inches).
    bool AddQueue(const std::string& name, const std::string& res, const std::string& page)
    {
        return Sh(std::string(PRIVATE_CUPSD) + " queue " + Quote(dir) + " " + Quote(name) + " " + res + " " + page);
    }
    bool SetDefault(const std::string& name) { return Sh("lpadmin -d " + Quote(name)); }
    std::string Output(const std::string& name) const { return dir + "/" + name + ".pdf"; }

    // Every job the server holds, in any state.
    static std::vector<Job> Jobs()
    {
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
        std::vector<Job> out;
        for (int i = 0; i < n; ++i)
            out.push_back(
                {jobs[i].id, jobs[i].title ? jobs[i].title : "", jobs[i].dest ? jobs[i].dest : "", jobs[i].state});
        cupsFreeJobs(n, jobs);
        return out;
    }

    // Waits until the job has left the queue (completed, cancelled or
    // aborted) and returns its last state.
    static ipp_jstate_t WaitForJob(int id, std::chrono::seconds limit = std::chrono::seconds(30))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        while (std::chrono::steady_clock::now() < deadline) {
            for (const Job& j : Jobs())
                if (j.id == id)
                    state = j.state;
            if (state >= IPP_JSTATE_CANCELED)
                return state;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return state;
    }

    std::string dir;
    bool started = false;

private:
    // What the tests and this fixture change in the environment.
    static constexpr const char* kVariables[] = {"CUPS_SERVER", "CUPS_SERVERROOT", "HOME",  "PRINTER",
                                                 "LPDEST",      "PAPERSIZE",       "TMPDIR"};
    std::vector<std::pair<std::string, std::string>> saved_;
};

// A binary PPM file (P6, 8 bits a sample), as Ghostscript and ImageMagick
// write them; nullopt when it is not one.
inline std::optional<Raster> ReadPpm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic;
    auto number = [&in] {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        int v = 0;
        in >> v;
        return v;
    };
    const int width = number(), height = number(), max = number();
    in.get();
    if (magic != "P6" || width <= 0 || height <= 0 || max != 255)
        return std::nullopt;
    Raster r;
    r.width = width;
    r.height = height;
    r.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    in.read(reinterpret_cast<char*>(r.rgb.data()), static_cast<std::streamsize>(r.rgb.size()));
    if (!in)
        return std::nullopt;
    return r;
}

// The first page of a PDF at dpiX x dpiY, rasterised by Ghostscript (which
// puts image edges exactly on the printer-pixel grid; pdftoppm widens them by
// a row).
inline std::optional<Raster> Rasterise(const std::string& pdf, int dpiX, int dpiY)
{
    const std::string out = pdf + ".ppm";
    const std::string command = std::string(GHOSTSCRIPT) + " -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1" +
                                " -sDEVICE=ppmraw -dGraphicsAlphaBits=1 -dTextAlphaBits=1 -r" + std::to_string(dpiX) +
                                "x" + std::to_string(dpiY) + " -o " + Quote(out) + " " + Quote(pdf);
    if (!Sh(command))
        return std::nullopt;
    std::optional<Raster> r = ReadPpm(out);
    std::filesystem::remove(out);
    return r;
}
inline std::optional<Raster> Rasterise(const std::string& pdf, int dpi) { return Rasterise(pdf, dpi, dpi); }

// The page size of a PDF in points, as "W x H" from pdfinfo's words.
inline std::string PdfPageSize(const std::string& pdf)
{
    const std::string out = pdf + ".info";
    if (!Sh("pdfinfo " + Quote(pdf) + " > " + Quote(out) + " 2>/dev/null"))
        return "";
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Page size:", 0) == 0) {
            std::filesystem::remove(out);
            const auto b = line.find_first_not_of(' ', 10);
            const auto e = line.find(" pts");
            return line.substr(b, e - b);
        }
    return "";
}

}  // namespace printtest
