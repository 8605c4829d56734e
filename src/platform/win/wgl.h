// OpenGL on windows: pixel formats and rendering contexts over GLX.
//
// Pixel formats are the GLX framebuffer configurations of the screen that can
// draw to a window through an X visual, numbered from 1 in the order the GLX
// implementation lists them (the numbering is fixed for the life of the
// display connection). A window's pixel format can be set once; setting it
// re-creates the X window underneath with the format's visual when that
// differs from the window's own (the HWND and its device contexts stay the
// same).
//
// A rendering context belongs to the pixel format of the window it was
// created for; it can be made current with any device context of a window of
// the same format. Each thread has at most one current context.
#pragma once

#include "win/types.h"

namespace win {

inline constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
inline constexpr DWORD PFD_STEREO = 0x00000002;
inline constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
inline constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
inline constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
inline constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
inline constexpr DWORD PFD_GENERIC_FORMAT = 0x00000040;
inline constexpr DWORD PFD_NEED_PALETTE = 0x00000080;
inline constexpr DWORD PFD_NEED_SYSTEM_PALETTE = 0x00000100;
inline constexpr DWORD PFD_SWAP_EXCHANGE = 0x00000200;
inline constexpr DWORD PFD_SWAP_COPY = 0x00000400;
inline constexpr DWORD PFD_SWAP_LAYER_BUFFERS = 0x00000800;
inline constexpr DWORD PFD_GENERIC_ACCELERATED = 0x00001000;
inline constexpr DWORD PFD_DEPTH_DONTCARE = 0x20000000;
inline constexpr DWORD PFD_DOUBLEBUFFER_DONTCARE = 0x40000000;
inline constexpr DWORD PFD_STEREO_DONTCARE = 0x80000000;

inline constexpr BYTE PFD_TYPE_RGBA = 0;
inline constexpr BYTE PFD_TYPE_COLORINDEX = 1;
inline constexpr BYTE PFD_MAIN_PLANE = 0;

// 40 bytes in the customary layout.
struct PIXELFORMATDESCRIPTOR {
    WORD nSize = 0;
    WORD nVersion = 0;
    DWORD dwFlags = 0;
    BYTE iPixelType = 0;
    BYTE cColorBits = 0;
    BYTE cRedBits = 0;
    BYTE cRedShift = 0;
    BYTE cGreenBits = 0;
    BYTE cGreenShift = 0;
    BYTE cBlueBits = 0;
    BYTE cBlueShift = 0;
    BYTE cAlphaBits = 0;
    BYTE cAlphaShift = 0;
    BYTE cAccumBits = 0;
    BYTE cAccumRedBits = 0;
    BYTE cAccumGreenBits = 0;
    BYTE cAccumBlueBits = 0;
    BYTE cAccumAlphaBits = 0;
    BYTE cDepthBits = 0;
    BYTE cStencilBits = 0;
    BYTE cAuxBuffers = 0;
    BYTE iLayerType = 0;
    BYTE bReserved = 0;
    DWORD dwLayerMask = 0;
    DWORD dwVisibleMask = 0;
    DWORD dwDamageMask = 0;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

// The best pixel format for the descriptor, or 0 with a last-error code when
// none fits. Hard requirements: the pixel type; double buffering when
// PFD_DOUBLEBUFFER is asked (and single buffering with PFD_SUPPORT_GDI),
// stereo when PFD_STEREO is asked, unless the matching *_DONTCARE flag is
// given; drawing to a window or bitmap when asked; some depth buffer when
// cDepthBits > 0; alpha, stencil and accumulation buffers when asked. Among
// the formats that meet them, the closest colour depth wins (a shortfall
// counts more than an excess), then the closest depth buffer, then fewer
// unasked extras (slow formats, multisampling, accumulation, stencil, alpha),
// then single buffering when double buffering was not asked, then the lower
// number.
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd);

// Fixes the window's pixel format. A second call for the same window fails
// with ERROR_INVALID_PIXEL_FORMAT, as does a number out of range; a context
// of the screen fails with ERROR_INVALID_HANDLE. The descriptor is not used.
BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd);

// The window's pixel format, 0 when none is set.
int GetPixelFormat(HDC hdc);

// Fills up to `bytes` bytes of the descriptor for the format and returns the
// number of pixel formats; with a null descriptor only the number is
// returned. 0 with a last-error code for a format out of range.
int DescribePixelFormat(HDC hdc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* pfd);

// A new context for the pixel format of the context's window; null with a
// last-error code when the window has no pixel format or GLX refuses.
HGLRC wglCreateContext(HDC hdc);
// Makes the context current on the calling thread for the context's window.
// With a null context, releases the current context (whatever hdc is) and
// succeeds. A context current on another thread fails with ERROR_BUSY; a
// window of another pixel format with ERROR_INVALID_PIXEL_FORMAT. On
// failure no context is current any more.
BOOL wglMakeCurrent(HDC hdc, HGLRC context);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
// Deletes the context, releasing it first when it is current on this thread.
// A context current on another thread fails with ERROR_BUSY.
BOOL wglDeleteContext(HGLRC context);
// Makes `second` share the display lists and textures of `first`. GLX fixes
// sharing when a context is created, so `second` is re-created with `first`
// as its share list (the handle stays the same). That is only done while
// `second` has never been current: a context that has been may hold state
// that cannot be carried over, so it is refused with ERROR_BUSY and left as
// it was (also while it is current on any thread). GLX's own refusal
// (contexts it cannot share between) gives the error it reports.
BOOL wglShareLists(HGLRC first, HGLRC second);
// Shows the back buffer of the context's window (glXSwapBuffers); TRUE and
// nothing else for a single-buffered format.
BOOL SwapBuffers(HDC hdc);

}  // namespace win
