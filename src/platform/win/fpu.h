// Floating-point control of the calling thread: masking the six IEEE
// floating-point exceptions, so that an invalid operation gives a NaN, a
// division by zero an infinity, and so on, instead of a trap.
#pragma once

namespace win {

// One bit per exception, in the order the x86 control registers use.
inline constexpr unsigned FP_INVALID = 0x01;
inline constexpr unsigned FP_DENORMAL = 0x02;  // denormal operand
inline constexpr unsigned FP_ZERODIVIDE = 0x04;
inline constexpr unsigned FP_OVERFLOW = 0x08;
inline constexpr unsigned FP_UNDERFLOW = 0x10;
inline constexpr unsigned FP_INEXACT = 0x20;
inline constexpr unsigned FP_ALL_EXCEPTIONS = 0x3F;

// Masks all six exceptions, the denormal-operand one included, for the
// calling thread: in the SSE control register and in the x87 control word on
// x86 processors (both are used by compiled code), through <fenv.h> elsewhere.
void MaskAllFloatingPointExceptions() noexcept;

// The exceptions (FP_* bits) that are masked for the calling thread; on x86
// a bit is set only when the exception is masked in both units.
unsigned MaskedFloatingPointExceptions() noexcept;

}  // namespace win
