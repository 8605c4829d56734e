// Headless window backend: controls never get a window.
#include "WindowBackend.h"

#include "Forms.h"

#include <cstdio>

void WindowBackend::Create(TWinControl&, const TCreateParams&) {}
void WindowBackend::Destroy(TWinControl& control) { SetHandle(control, 0); }
void WindowBackend::DefaultHandling(TWinControl&, TMessage&) {}
void WindowBackend::Invalidate(TWinControl&) {}
void WindowBackend::Update(TWinControl&) {}
void WindowBackend::Show(TWinControl&, bool) {}
void WindowBackend::Move(TWinControl&) {}
void WindowBackend::Raise(TWinControl&) {}
PixelSurface* WindowBackend::BackBuffer(TWinControl&) { return nullptr; }
void WindowBackend::RunMessageLoop(TApplication&) { throw Exception("no display"); }
void WindowBackend::ProcessMessages(TApplication&) {}
void WindowBackend::ShowMessageBox(const AnsiString& text, const AnsiString&) { std::fprintf(stderr, "%s\n", text.c_str()); }
