// The whole Win32-like layer for program code: windows and messages, device
// contexts, palettes and fonts, pixel formats and rendering contexts,
// display-list fonts, last-error codes, floating-point control and text
// conversion. (The X side is in x11.h, the test fault switch in fault.h.)
#pragma once

#include "win/error.h"
#include "win/font.h"
#include "win/fpu.h"
#include "win/gdi.h"
#include "win/text.h"
#include "win/types.h"
#include "win/wgl.h"
#include "win/wgl_font.h"
#include "win/window.h"
