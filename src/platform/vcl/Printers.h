// The printer object: the current printer is the print system's (CUPS)
// default destination, found as `lp` finds it (the LPDEST and PRINTER
// variables, the user's lpoptions, then the server's default). A document is
// one page, composed with cairo as a PDF of the page's size whose user space
// is the printer's pixel grid, kept in memory and submitted as one job by
// EndDoc.
//
// Failures raise EPrinter with a message for the user: no default printer,
// a server that cannot be reached, a queue that refuses the job.
#pragma once

#include "SysUtils.h"

#include "win/dib.h"

#include <memory>

class EPrinter : public Exception {
public:
    using Exception::Exception;
};

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The printer is looked up on first use and kept until the document
    // ends (EndDoc, Abort) or Refresh is called; each of these may raise.
    AnsiString PrinterName();
    // The page's printable size in printer pixels: the part of the sheet
    // inside the printer's margins (its imageable area), whose top-left
    // corner is the origin (0, 0) of drawing on Handle().
    int PageWidth();
    int PageHeight();
    // The printer's device context: GetDeviceCaps answers the resolution
    // (LOGPIXELSX/Y) and the page's size; between BeginDoc and EndDoc it
    // draws on the page (StretchDIBits). Changes at BeginDoc.
    win::HDC Handle();

    // The job's title; when empty, the program's name.
    AnsiString Title;

    bool Printing() const;
    // Opens the page. Raises when a document is already open or there is
    // no printer to print on.
    void BeginDoc();
    // Submits the page as one job and closes the document, whatever
    // happens; raises when the job cannot be submitted (nothing is left
    // queued then).
    void EndDoc();
    // Drops the open document without printing anything.
    void Abort();
    // Forgets the printer, so that the next use looks the default again.
    void Refresh();

    // The print system's number of the last job that EndDoc submitted; 0
    // before any.
    int LastJobId() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The program's printer object, made on first use.
TPrinter* Printer();
