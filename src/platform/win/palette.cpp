// Logical palettes, the stock default palette, and the modelled 256-entry
// system palette that realising them fills (see gdi.h).
#include <algorithm>
#include <cstring>

#include "win/fault_hooks.h"
#include "win/font_rec.h"
#include "win/state.h"

namespace win {
namespace detail {
namespace {

// Keeps logical palettes as records in the shared state and models the system palette as an array
// of slots. SelectPalette only notes a palette in a device context. RealizePalette then has
// realize() match that palette's colours against the slots, claim free ones for the rest, and
// posts a message to the top-level windows if a slot changed. The static slots are filled on first
// need, before slots are matched or read back.
constexpr WORD kMaxPaletteEntries = 1024;
constexpr int kStaticLow = STATIC_COLOR_COUNT / 2;  // entries 0..9 and 246..255

// The twenty static colours, in system-palette order: ten at the bottom, ten
// at the top.
constexpr std::array<PALETTEENTRY, STATIC_COLOR_COUNT> kStaticColours = {{
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
}};

// With 256 slots, static colours 0 to 9 keep their index, while colour 10 goes to 256 - 20 + 10 =
// 246 and colour 19 to 255.
int system_index_of_static(int i) { return i < kStaticLow ? i : SYSTEM_PALETTE_SIZE - STATIC_COLOR_COUNT + i; }

// The flags byte is left out, so entries that differ only in peFlags count as one colour.
bool same_colour(const PALETTEENTRY& a, const PALETTEENTRY& b)
{
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

HPALETTE ensure_stock_palette()
{
    State& s = state();
    if (s.stock_palette)
        return s.stock_palette;
    const HGDIOBJ h{new_handle_value()};
    GdiRec& rec = s.objects[h.value()];
    rec.handle = h;
    rec.palette.emplace();
    rec.palette->stock = true;
    rec.palette->entries.assign(kStaticColours.begin(), kStaticColours.end());
    s.stock_palette = HPALETTE(h);
    return s.stock_palette;
}

// The pointer leads into a map node: adding other objects leaves it valid, erasing this object
// does not.
GdiRec* find_object(HGDIOBJ object)
{
    if (!object)
        return nullptr;
    State& s = state();
    auto it = s.objects.find(object.value());
    return it == s.objects.end() ? nullptr : &it->second;
}

// Maps the palette's colours into the system palette; returns how many
// system entries changed.
UINT realize(const PaletteRec& palette, bool foreground)
{
    init_system_palette();
    auto& sys = state().system_palette;
    // Only the used marks are cleared. The colours stay, so a palette realised twice in a row can
    // reclaim its slots and report no change.
    if (foreground) {
        for (auto& slot : sys) {
            if (!slot.reserved)
                slot.used = false;
        }
    }
    // New colours wait until every entry has looked for a match; placed at once, they could
    // overwrite a slot a later entry would reclaim. If free slots 10 and 11 show X and Y,
    // realising {Z, X} gives X slot 10 back and puts Z in 11: one change, not two.
    std::vector<const PALETTEENTRY*> unmatched;
    for (const PALETTEENTRY& e : palette.entries) {
        SystemPaletteSlot* match = nullptr;
        for (auto& slot : sys) {
            if ((slot.reserved || slot.used) && same_colour(slot.colour, e)) {
                match = &slot;
                break;
            }
        }
        if (!match) {
            // A free entry that still shows this colour is taken back unchanged.
            for (auto& slot : sys) {
                if (!slot.reserved && !slot.used && same_colour(slot.colour, e)) {
                    match = &slot;
                    match->used = true;
                    break;
                }
            }
        }
        if (!match)
            unmatched.push_back(&e);
    }
    UINT changed = 0;
    auto slot = sys.begin();
    for (const PALETTEENTRY* e : unmatched) {
        // The search resumes at the last slot filled, since slots only become used in this loop
        // and none before it can be free again.
        slot = std::find_if(slot, sys.end(), [](const SystemPaletteSlot& s) { return !s.reserved && !s.used; });
        if (slot == sys.end())
            break;  // the rest map to the nearest colours present
        slot->colour = PALETTEENTRY{e->peRed, e->peGreen, e->peBlue, 0};
        slot->used = true;
        ++changed;
    }
    return changed;
}

}  // namespace

void init_system_palette()
{
    auto& sys = state().system_palette;
    // Slot 0 holds a static colour and realize() never clears reserved, so this flag also tells
    // that the fill has been done.
    if (sys[0].reserved)
        return;
    for (int i = 0; i < STATIC_COLOR_COUNT; ++i) {
        SystemPaletteSlot& slot = sys[static_cast<std::size_t>(system_index_of_static(i))];
        slot.colour = kStaticColours[static_cast<std::size_t>(i)];
        slot.reserved = true;
        slot.used = true;
    }
}

// Null for an unknown handle and also for an object of another kind, such as a font.
PaletteRec* find_palette(HPALETTE palette)
{
    GdiRec* rec = find_object(HGDIOBJ(palette));
    return rec && rec->palette ? &*rec->palette : nullptr;
}

}  // namespace detail

using namespace detail;

HGDIOBJ GetStockObject(int which)
{
    if (which == DEFAULT_PALETTE)
        return ensure_stock_palette();
    return fail<HGDIOBJ>(ERROR_INVALID_PARAMETER, nullptr);
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (auto error = fault::detail::take("DeleteObject"))
        return fail<BOOL>(*error, FALSE);
    GdiRec* rec = find_object(object);
    if (!rec)
        return fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    // Reports success but keeps the record, because the cached stock handle and the contexts using
    // it must stay valid.
    if (rec->palette && rec->palette->stock)
        return TRUE;
    State& s = state();
    const HPALETTE palette(object);
    // Contexts move to the stock palette before the erase; one left with the dead handle would
    // fail in RealizePalette. Creating the stock palette here adds to objects, not to the map
    // being walked.
    for (auto& [id, dc] : s.dcs) {
        if (dc.palette == palette) {
            dc.palette = HPALETTE(ensure_stock_palette());
            dc.palette_background = false;
        }
        // A font goes out of every context that holds it.
        if (dc.font.value() == object.value())
            dc.font = nullptr;
    }
    s.objects.erase(object.value());
    return TRUE;
}

int GetObject(HGDIOBJ object, int size, void* buffer)
{
    const GdiRec* rec = find_object(object);
    if (!rec)
        return fail<int>(ERROR_INVALID_HANDLE, 0);
    // A palette yields only its entry count, as a WORD: the stock palette writes 20 and returns 2.
    // A null buffer asks for the size needed. CreatePalette's limit of 1024 keeps the count within
    // a WORD.
    if (rec->palette) {
        constexpr int kCountSize = static_cast<int>(sizeof(WORD));
        if (!buffer)
            return kCountSize;
        if (size < kCountSize)
            return fail<int>(ERROR_INVALID_PARAMETER, 0);
        const WORD count = static_cast<WORD>(rec->palette->entries.size());
        std::memcpy(buffer, &count, sizeof count);
        return kCountSize;
    }
    if (rec->font)
        return get_font_object(*rec->font, size, buffer);
    return fail<int>(ERROR_INVALID_HANDLE, 0);
}

HPALETTE CreatePalette(const LOGPALETTE* description)
{
    if (auto error = fault::detail::take("CreatePalette"))
        return fail<HPALETTE>(*error, nullptr);
    if (!description || description->palVersion != PALETTE_VERSION || description->palNumEntries == 0 ||
        description->palNumEntries > kMaxPaletteEntries)
        return fail<HPALETTE>(ERROR_INVALID_PARAMETER, nullptr);
    State& s = state();
    const HGDIOBJ h{new_handle_value()};
    GdiRec& rec = s.objects[h.value()];
    rec.handle = h;
    rec.palette.emplace();
    // The entries run on past the record's first one.
    const PALETTEENTRY* entries = description->palPalEntry;
    // The caller's block must really hold palNumEntries entries in a row. They are copied, so it
    // may be freed afterwards.
    rec.palette->entries.assign(entries, entries + description->palNumEntries);
    return HPALETTE(h);
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL force_background)
{
    if (auto error = fault::detail::take("SelectPalette"))
        return fail<HPALETTE>(*error, nullptr);
    DcRec* dc = find_dc(hdc);
    if (!dc)
        return fail<HPALETTE>(ERROR_INVALID_HANDLE, nullptr);
    // Checked before the context is touched, so a failed call leaves the old selection in place.
    if (!find_palette(palette))
        return fail<HPALETTE>(ERROR_INVALID_HANDLE, nullptr);
    const HPALETTE previous = dc->palette;
    dc->palette = palette;
    dc->palette_background = force_background != FALSE;
    return previous;
}

// Returns the number of system slots rewritten, not of entries mapped; 0 is a success and
// GDI_ERROR a failure. A child window's context counts as foreground through its top-level
// ancestor, while a screen context, having no window, never does.
UINT RealizePalette(HDC hdc)
{
    if (auto error = fault::detail::take("RealizePalette"))
        return fail<UINT>(*error, GDI_ERROR);
    DcRec* dc = find_dc(hdc);
    if (!dc)
        return fail<UINT>(ERROR_INVALID_HANDLE, GDI_ERROR);
    const PaletteRec* palette = find_palette(dc->palette);
    if (!palette)
        return fail<UINT>(ERROR_INVALID_HANDLE, GDI_ERROR);

    State& s = state();
    // Only the palette of the window the user works in takes over the system
    // palette; every other one makes do with what is left.
    const bool foreground = !dc->palette_background && dc->hwnd && top_level_of(dc->hwnd) == s.active && s.active;
    const UINT changed = realize(*palette, foreground);
    if (changed > 0) {
        const auto cause = static_cast<WPARAM>(dc->hwnd.value());
        for (auto& [id, w] : s.windows) {
            // The realising window's own top-level window gets the message too; wParam carries the
            // context's window, so a handler can recognise its own change.
            if (w->is_top_level() && !w->destroying)
                post(w->handle, WM_PALETTECHANGED, cause, 0);
        }
    }
    return changed;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    const PaletteRec* p = find_palette(palette);
    if (!p)
        return fail<UINT>(ERROR_INVALID_HANDLE, 0);
    const auto size = static_cast<UINT>(p->entries.size());
    if (!entries)
        return size;
    // Also keeps the unsigned size - start below from wrapping. With 20 entries, start 15 and
    // count 10 copy min(10, 5) = 5.
    if (start >= size)
        return 0;
    const UINT n = std::min(count, size - start);
    std::copy_n(p->entries.begin() + start, n, entries);
    return n;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries)
{
    // The context is only checked for existence; all contexts read the same modelled palette.
    if (!find_dc(hdc))
        return fail<UINT>(ERROR_INVALID_HANDLE, 0);
    init_system_palette();
    const auto& sys = state().system_palette;
    if (!entries)
        return SYSTEM_PALETTE_SIZE;
    if (start >= SYSTEM_PALETTE_SIZE)
        return 0;
    const UINT n = std::min<UINT>(count, SYSTEM_PALETTE_SIZE - start);
    for (UINT i = 0; i < n; ++i)
        entries[i] = sys[start + i].colour;
    return n;
}

}  // namespace win
