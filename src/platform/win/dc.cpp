// Device contexts, device capabilities and display-mode changes.
#include <cstddef>

#include "win/fault_hooks.h"
#include "win/state.h"

namespace win {
namespace detail {
namespace {

// Files a record under a fresh handle in the shared state and fills it in place, so the reference
// returned is the map's own entry. A context with own set stays with its window: release_dc leaves
// it alone.
DcRec& new_dc(HWND hwnd, bool own)
{
    State& s = state();
    const HDC h{new_handle_value()};
    DcRec& dc = s.dcs[h.value()];
    dc.handle = h;
    dc.hwnd = hwnd;
    dc.own = own;
    dc.palette = HPALETTE(GetStockObject(DEFAULT_PALETTE));
    return dc;
}

// A display whose default visual has writable colour cells: colours come from
// a hardware palette.
bool palette_display(const State& s)
{
    // Without a default visual, the display counts as having no palette.
    return s.default_visual && (s.default_visual->c_class == PseudoColor || s.default_visual->c_class == GrayScale);
}

}  // namespace

// The pointer leads into the map, so it is good only until that context is erased. A null or
// unknown handle gives null and sets no error; callers choose their own.
DcRec* find_dc(HDC hdc)
{
    if (!hdc)
        return nullptr;
    State& s = state();
    auto it = s.dcs.find(hdc.value());
    return it == s.dcs.end() ? nullptr : &it->second;
}

void forget_window_dcs(HWND hwnd)
{
    State& s = state();
    // Takes the window's contexts whether own or borrowed. Screen contexts are filed under a null
    // window, so a null hwnd here would drop those too.
    std::erase_if(s.dcs, [hwnd](const auto& entry) { return entry.second.hwnd == hwnd; });
    if (WindowRec* w = find_window(hwnd))
        w->own_dc = nullptr;
}

HDC get_dc(HWND hwnd)
{
    if (!hwnd) {
        if (!display())
            return nullptr;
        return new_dc(HWND{}, false).handle;
    }
    WindowRec* w = find_window(hwnd);
    if (!w)
        return fail<HDC>(ERROR_INVALID_WINDOW_HANDLE, nullptr);
    if (w->class_style & CS_OWNDC) {
        // An own context is made at the first request and handed out again afterwards; if its
        // record has gone, a new one takes its place.
        if (!find_dc(w->own_dc))
            w->own_dc = new_dc(hwnd, true).handle;
        return w->own_dc;
    }
    return new_dc(hwnd, false).handle;
}

int release_dc(HWND hwnd, HDC hdc)
{
    DcRec* dc = find_dc(hdc);
    // The window must be the one the context was got for; a screen context is released with a null
    // window.
    if (!dc || dc->hwnd != hwnd)
        return fail<int>(ERROR_DC_NOT_FOUND, 0);
    // Releasing an own context succeeds but keeps it, so the next request returns the same handle.
    if (!dc->own)
        state().dcs.erase(hdc.value());
    return 1;
}

}  // namespace detail

using namespace detail;

HDC GetDC(HWND hwnd)
{
    if (auto error = fault::detail::take("GetDC"))
        return fail<HDC>(*error, nullptr);
    return get_dc(hwnd);
}

int ReleaseDC(HWND hwnd, HDC hdc)
{
    if (auto error = fault::detail::take("ReleaseDC"))
        return fail<int>(*error, 0);
    return release_dc(hwnd, hdc);
}

HWND WindowFromDC(HDC hdc)
{
    const DcRec* dc = find_dc(hdc);
    if (!dc)
        return fail<HWND>(ERROR_INVALID_HANDLE, nullptr);
    // Null is also the valid answer for a screen context.
    return dc->hwnd;
}

int GetDeviceCaps(HDC hdc, int index)
{
    const DcRec* dc = find_dc(hdc);
    if (!dc)
        return fail<int>(ERROR_INVALID_HANDLE, 0);
    // Printers answer from their page alone, before the display check, so they need no X
    // connection.
    if (dc->printer)
        return printer_caps(*dc->printer, index);
    const State& s = state();
    if (!s.dpy || s.lost)
        return fail<int>(ERROR_DEVICE_NOT_AVAILABLE, 0);
    const bool palette = palette_display(s);
    constexpr int kBlitCaps = 0x0001 | 0x0008 | 0x0080 | 0x0200 | 0x0800 | 0x2000;
    switch (index) {
    case BITSPIXEL: {
        // Storage size can differ from depth: pixels of depth 24 commonly take 32 bits. The depth
        // itself stands in when the table has no entry.
        auto it = s.bits_per_pixel.find(s.default_depth);
        return it != s.bits_per_pixel.end() ? it->second : s.default_depth;
    }
    case PLANES:
        return 1;
    case HORZRES:
        return DisplayWidth(s.dpy, s.screen);
    case VERTRES:
        return DisplayHeight(s.dpy, s.screen);
    case HORZSIZE:
        return DisplayWidthMM(s.dpy, s.screen);
    case VERTSIZE:
        return DisplayHeightMM(s.dpy, s.screen);
    case LOGPIXELSX:
    case LOGPIXELSY:
        return x_dpi();
    case NUMCOLORS:
        return palette ? STATIC_COLOR_COUNT : -1;
    case RASTERCAPS:
        return kBlitCaps | (palette ? RC_PALETTE : 0);
    case SIZEPALETTE:
        // A depth of 8 gives 256 entries.
        return palette ? (1 << s.default_depth) : 0;
    case NUMRESERVED:
        return palette ? STATIC_COLOR_COUNT : 0;
    case COLORRES:
        return palette ? 18 : 0;
    default:
        return 0;
    }
}

// Switches nothing: success means that the mode asked for is the one the display already has.
LONG ChangeDisplaySettings(const DEVMODE* mode, DWORD flags)
{
    // Noted before anything can fail, so refused calls leave their flags too.
    fault::detail::note_display_settings_flags(flags);
    if (fault::detail::take("ChangeDisplaySettings"))
        return DISP_CHANGE_FAILED;
    constexpr DWORD kKnownFlags = CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN;
    if (flags & ~kKnownFlags)
        return DISP_CHANGE_BADFLAGS;
    if (!display())
        return DISP_CHANGE_FAILED;
    if (!mode)
        return DISP_CHANGE_SUCCESSFUL;
    if (mode->dmSize < offsetof(DEVMODE, dmDisplayFlags))
        return DISP_CHANGE_BADPARAM;

    const State& s = state();
    // Uses the inner get_dc and release_dc, so a fault set for GetDC or ReleaseDC does not strike
    // here.
    const HDC screen = get_dc(HWND{});
    const int bpp = GetDeviceCaps(screen, BITSPIXEL);
    release_dc(HWND{}, screen);
    // A field counts only when its bit is set in dmFields; the others are ignored whatever they
    // hold.
    if ((mode->dmFields & DM_BITSPERPEL) && mode->dmBitsPerPel != static_cast<DWORD>(bpp))
        return DISP_CHANGE_BADMODE;
    if ((mode->dmFields & DM_PELSWIDTH) && mode->dmPelsWidth != static_cast<DWORD>(DisplayWidth(s.dpy, s.screen)))
        return DISP_CHANGE_BADMODE;
    if ((mode->dmFields & DM_PELSHEIGHT) && mode->dmPelsHeight != static_cast<DWORD>(DisplayHeight(s.dpy, s.screen)))
        return DISP_CHANGE_BADMODE;
    // The refresh rate and display flags cannot be checked or changed here:
    // only their "hardware default" values are accepted.
    if ((mode->dmFields & DM_DISPLAYFREQUENCY) && mode->dmDisplayFrequency > 1)
        return DISP_CHANGE_BADMODE;
    if ((mode->dmFields & DM_DISPLAYFLAGS) && mode->dmDisplayFlags != 0)
        return DISP_CHANGE_BADMODE;
    return DISP_CHANGE_SUCCESSFUL;
}

}  // namespace win
