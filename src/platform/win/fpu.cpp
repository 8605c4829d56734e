// Floating-point exception masks (see fpu.h).
#include "win/fpu.h"

#include <cfenv>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define WIN_FPU_X86 1
#endif

namespace win {
namespace {

#ifdef WIN_FPU_X86
// The exception mask bits sit at bit 0 of the x87 control word and at bit 7
// of MXCSR, in the same order as the FP_* bits.
constexpr unsigned kMxcsrMaskShift = 7;

unsigned short x87_control_word() noexcept
{
    unsigned short cw = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
    return cw;
}

void set_x87_control_word(unsigned short cw) noexcept { __asm__ __volatile__("fldcw %0" : : "m"(cw)); }
#endif

}  // namespace

void MaskAllFloatingPointExceptions() noexcept
{
#ifdef WIN_FPU_X86
    set_x87_control_word(static_cast<unsigned short>(x87_control_word() | FP_ALL_EXCEPTIONS));
    _mm_setcsr(_mm_getcsr() | (FP_ALL_EXCEPTIONS << kMxcsrMaskShift));
#elif defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
}

unsigned MaskedFloatingPointExceptions() noexcept
{
#ifdef WIN_FPU_X86
    const unsigned x87 = x87_control_word() & FP_ALL_EXCEPTIONS;
    const unsigned sse = (_mm_getcsr() >> kMxcsrMaskShift) & FP_ALL_EXCEPTIONS;
    return x87 & sse;
#elif defined(__GLIBC__)
    const int enabled = fegetexcept();
    unsigned masked = FP_DENORMAL;  // no such trap outside x86
    if (!(enabled & FE_INVALID))
        masked |= FP_INVALID;
    if (!(enabled & FE_DIVBYZERO))
        masked |= FP_ZERODIVIDE;
    if (!(enabled & FE_OVERFLOW))
        masked |= FP_OVERFLOW;
    if (!(enabled & FE_UNDERFLOW))
        masked |= FP_UNDERFLOW;
    if (!(enabled & FE_INEXACT))
        masked |= FP_INEXACT;
    return masked;
#else
    return FP_ALL_EXCEPTIONS;  // traps are off by default in IEEE environments
#endif
}

}  // namespace win
