// Basic types of the windowing layer: fixed-size integers under their
// customary names, the handle types, and the small geometry and message
// records shared by every other header of the layer.
//
// Handles are small value types holding a serial number that the layer
// looks up in its own tables; they are never dereferenced, so a stale or
// made-up handle is detected and reported instead of crashing.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace win {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;  // 0x00BBGGRR

#ifndef TRUE
inline constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
inline constexpr BOOL FALSE = 0;
#endif

namespace handle_tag {
struct Window;
struct DeviceContext;
struct GlContext;
struct GdiObject;
struct Palette;
struct Font;

// Which specific object kinds convert implicitly to the generic object handle
// (as a palette or font handle may be passed wherever any GDI object is
// accepted).
template <class From, class To>
inline constexpr bool widens_to = false;
template <>
inline constexpr bool widens_to<Palette, GdiObject> = true;
template <>
inline constexpr bool widens_to<Font, GdiObject> = true;
}  // namespace handle_tag

template <class Tag>
class Handle {
public:
    constexpr Handle() noexcept = default;
    constexpr Handle(std::nullptr_t) noexcept {}
    constexpr explicit Handle(std::uintptr_t value) noexcept : value_(value) {}

    // Generic-to-specific conversions are explicit casts; specific-to-generic
    // (palette to GDI object) are implicit.
    template <class Other>
    requires(!std::is_same_v<Other, Tag>) constexpr explicit(!handle_tag::widens_to<Other, Tag>)
        Handle(Handle<Other> other) noexcept
        : value_(other.value())
    {}

    constexpr std::uintptr_t value() const noexcept { return value_; }
    constexpr explicit operator bool() const noexcept { return value_ != 0; }

    friend constexpr bool operator==(const Handle&, const Handle&) noexcept = default;
    friend constexpr auto operator<=>(const Handle&, const Handle&) noexcept = default;

private:
    std::uintptr_t value_ = 0;
};

using HWND = Handle<handle_tag::Window>;
using HDC = Handle<handle_tag::DeviceContext>;
using HGLRC = Handle<handle_tag::GlContext>;
using HGDIOBJ = Handle<handle_tag::GdiObject>;
using HPALETTE = Handle<handle_tag::Palette>;
using HFONT = Handle<handle_tag::Font>;

struct POINT {
    LONG x = 0;
    LONG y = 0;
    friend constexpr bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
    friend constexpr bool operator==(const SIZE&, const SIZE&) = default;
};

// Right and bottom edges are excluded.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    friend constexpr bool operator==(const RECT&, const RECT&) = default;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct MSG {
    HWND hwnd;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
    // The layer's own: for input from X, the modifier state (ShiftMask,
    // ControlMask, Mod1Mask) that X sent with the event.
    DWORD lPrivate = 0;
};

constexpr WORD LOWORD(std::uintptr_t v) noexcept { return static_cast<WORD>(v & 0xFFFFu); }
constexpr WORD HIWORD(std::uintptr_t v) noexcept { return static_cast<WORD>((v >> 16) & 0xFFFFu); }
constexpr LPARAM MAKELPARAM(int low, int high) noexcept
{
    return static_cast<LPARAM>(static_cast<std::uint32_t>(static_cast<WORD>(low)) |
                               (static_cast<std::uint32_t>(static_cast<WORD>(high)) << 16));
}
constexpr WPARAM MAKEWPARAM(int low, int high) noexcept
{
    return static_cast<WPARAM>(static_cast<std::uint32_t>(MAKELPARAM(low, high)));
}
// Signed coordinates packed in a message's lParam (they may be negative while
// the mouse is captured by a window it has left).
constexpr int GET_X_LPARAM(LPARAM lp) noexcept
{
    return static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lp)));
}
constexpr int GET_Y_LPARAM(LPARAM lp) noexcept
{
    return static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lp)));
}

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) noexcept
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

}  // namespace win

template <class Tag>
struct std::hash<win::Handle<Tag>> {
    std::size_t operator()(const win::Handle<Tag>& h) const noexcept { return std::hash<std::uintptr_t>{}(h.value()); }
};
