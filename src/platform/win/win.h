// The whole Win32-like layer for program code: windows and messages, device
// contexts, palettes and fonts, pixel formats and rendering contexts,
// display-list fonts, last-error codes, floating-point control, text
// conversion and the way out on a lost display. (The X side is in x11.h, the
// test fault switch in fault.h.)
#pragma once

#include "win/display_lost.h"
#include "win/error.h"
#include "win/font.h"
#include "win/fpu.h"
#include "win/gdi.h"
#include "win/text.h"
#include "win/types.h"
#include "win/wgl.h"
#include "win/wgl_font.h"
#include "win/window.h"
