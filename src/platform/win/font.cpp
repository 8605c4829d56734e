// Font handles, selecting them into device contexts, and the installed fonts
// behind them: fontconfig resolves face names, FreeType opens the files.
//
// One engine, made on first use, owns a fontconfig configuration of its own
// and the resolved face names; one store (FontFaces) owns the FreeType
// library and the opened faces for everything that draws text.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "win/font_face.h"
#include "win/font_rec.h"
#include "win/state.h"
#include "win/text.h"

namespace win {
namespace detail {
namespace {

// Symbol fonts map their characters to U+F000 + byte.
constexpr FT_ULong kSymbolAreaBase = 0xF000;
constexpr unsigned kByteValues = 256;
// Em size in pixels for a font height of 0, which asks for a default size.
constexpr LONG kDefaultEmPixels = 12;
// Largest em or cell size honoured; larger requests are made at this size.
constexpr LONG kMaxPixelSize = 2048;
// FreeType's 26.6 fixed point.
constexpr FT_Long kF26Dot6One = 64;

// Face names of the platform that are not installed here, with the families
// that stand in for them before the generic fallback. "MS Sans Serif", the
// classic dialog face, has Arial's metrics closely enough, and fontconfig's
// metric aliases map Arial to Liberation Sans.
struct FaceAlias {
    const char* name;  // lower case
    std::vector<const char*> families;
};
const std::vector<FaceAlias>& face_aliases()
{
    static const std::vector<FaceAlias> aliases = {
        {"ms sans serif", {"Arial"}}, {"ms shell dlg", {"Arial"}},       {"ms shell dlg 2", {"Tahoma", "Arial"}},
        {"system", {"Arial"}},        {"ms serif", {"Times New Roman"}}, {"courier", {"Courier New"}},
    };
    return aliases;
}
// The generic family tried after the name and its aliases.
constexpr const char* kFallbackFamily = "sans-serif";

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

struct FcConfigDeleter {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct FcPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcConfigPtr = std::unique_ptr<FcConfig, FcConfigDeleter>;
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

class FontEngine {
public:
    static FontEngine& instance()
    {
        static FontEngine engine;
        return engine;
    }

    // Returns null when nothing matched. The pointer aims into a std::map node, which later
    // insertions don't move, and entries are not erased, so it holds for the engine's lifetime.
    // The key keeps the name's case: "Arial" and "arial" are two entries.
    const FontFace* resolve(const std::string& name, bool bold, bool italic)
    {
        auto key = std::make_tuple(name, bold, italic);
        auto it = resolved_.find(key);
        // A failed match is stored too, as an empty optional, so the same request isn't put to
        // fontconfig again.
        if (it == resolved_.end())
            it = resolved_.emplace(key, match(name, bold, italic)).first;
        return it->second ? &*it->second : nullptr;
    }

private:
    FontEngine()
    {
        // A configuration of our own, released with the engine; fontconfig's
        // global default stays untouched.
        config_.reset(FcInitLoadConfigAndFonts());
    }

    // Builds a pattern of families in order of preference and takes fontconfig's best match. For
    // "MS Shell Dlg 2" the list is that name, Tahoma, Arial, sans-serif. The early returns free
    // the patterns through their owners.
    std::optional<FontFace> match(const std::string& name, bool bold, bool italic)
    {
        if (!config_)
            return std::nullopt;
        FcPatternPtr pattern(FcPatternCreate());
        if (!pattern)
            return std::nullopt;
        FcPattern* p = pattern.get();
        auto add_family = [p](const char* family) {
            FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        };
        if (!name.empty())
            add_family(name.c_str());
        const std::string low = lower(name);
        for (const FaceAlias& alias : face_aliases()) {
            if (low == alias.name) {
                for (const char* family : alias.families)
                    add_family(family);
            }
        }
        add_family(kFallbackFamily);
        FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // Prefers outline fonts, which NewFaceSize can set to any pixel size. Fontconfig ranks by
        // this property and doesn't filter, so a bitmap font can still come back.
        FcPatternAddBool(p, FC_SCALABLE, FcTrue);
        // FcFontMatch expects both substitutions to have run first: this one applies the
        // configuration's rules, such as aliases, and FcDefaultSubstitute then fills in what is
        // still unset.
        if (!FcConfigSubstitute(config_.get(), p, FcMatchPattern))
            return std::nullopt;
        FcDefaultSubstitute(p);
        FcResult result = FcResultNoMatch;
        FcPatternPtr found(FcFontMatch(config_.get(), p, &result));
        if (!found)
            return std::nullopt;

        FontFace out;
        FcChar8* file = nullptr;
        if (FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
            return std::nullopt;
        out.path = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(found.get(), FC_INDEX, 0, &index) == FcResultMatch)
            out.index = index;
        FcChar8* family = nullptr;
        if (FcPatternGetString(found.get(), FC_FAMILY, 0, &family) == FcResultMatch && family)
            out.family = reinterpret_cast<const char*>(family);
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(found.get(), FC_WEIGHT, 0, &weight);
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(found.get(), FC_SLANT, 0, &slant);
        FcBool embolden = FcFalse;
        FcPatternGetBool(found.get(), FC_EMBOLDEN, 0, &embolden);
        // Bold is faked when the configuration says so or the file found is too light: asked for
        // bold and given a regular face (80, below the demibold 180), embolden is set. A demibold
        // face already passes as bold.
        out.embolden = embolden == FcTrue || (bold && weight < FC_WEIGHT_DEMIBOLD);
        out.oblique = italic && slant == FC_SLANT_ROMAN;
        return out;
    }

    FcConfigPtr config_;
    std::map<std::tuple<std::string, bool, bool>, std::optional<FontFace>> resolved_;
};

// Null for a null or unknown handle. The pointer goes into the shared object table, so it must not
// be used once that entry is erased.
GdiRec* find_object(HGDIOBJ object)
{
    if (!object)
        return nullptr;
    auto& objects = state().objects;
    auto it = objects.find(object.value());
    return it == objects.end() ? nullptr : &it->second;
}

const FontRec* find_font(HFONT font)
{
    const GdiRec* rec = find_object(HGDIOBJ(font));
    return rec ? rec->font.get() : nullptr;
}

std::string face_name(const LOGFONT& lf)
{
    // A name that fills the whole field has no zero byte; memchr then returns null and all
    // LF_FACESIZE characters are taken.
    const char* end = static_cast<const char*>(std::memchr(lf.lfFaceName, '\0', LF_FACESIZE));
    return std::string(lf.lfFaceName, end ? end : lf.lfFaceName + LF_FACESIZE);
}

}  // namespace

// The context holds a handle, not the record, so the lookup runs afresh each time and gives null
// if that object is gone.
const FontRec* selected_font(HDC hdc)
{
    const DcRec* dc = find_dc(hdc);
    return dc ? find_font(dc->font) : nullptr;
}

// A null buffer asks only for the size needed. A short buffer gets the leading bytes of the
// LOGFONT, a larger one no more than the whole structure, and the return value is the number
// copied.
int get_font_object(const FontRec& font, int size, void* buffer)
{
    constexpr int kSize = static_cast<int>(sizeof(LOGFONT));
    if (!buffer)
        return kSize;
    if (size <= 0)
        return fail<int>(ERROR_INVALID_PARAMETER, 0);
    const int n = std::min(size, kSize);
    std::memcpy(buffer, &font.logfont, static_cast<std::size_t>(n));
    return n;
}

// Weights from FW_SEMIBOLD (600) up ask for bold, so 500 resolves as regular. A file that resolves
// but can't be opened still gives a result, with a null face in it.
LoadedFace load_face(const FontRec& font)
{
    const LOGFONT& lf = font.logfont;
    FontEngine& engine = FontEngine::instance();
    const FontFace* file = engine.resolve(face_name(lf), lf.lfWeight >= FW_SEMIBOLD, lf.lfItalic != 0);
    if (!file)
        return {};
    return {FontFaces::Instance().Open(file->path, file->index), file->embolden, file->oblique};
}

}  // namespace detail

using namespace detail;

FontFaces& FontFaces::Instance()
{
    static FontFaces faces;
    return faces;
}

FontFaces::FontFaces()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0)
        library_.reset(library);
}

// The store keeps ownership and callers get a borrowed face, shared by everyone who asks for the
// same path and index. A failed open is remembered as a null entry and isn't retried.
FT_Face FontFaces::Open(const std::string& path, int index)
{
    auto key = std::make_pair(path, index);
    auto it = faces_.find(key);
    if (it != faces_.end())
        return it->second.get();
    FtFacePtr owner;
    FT_Face face = nullptr;
    if (library_ && FT_New_Face(library_.get(), path.c_str(), index, &face) == 0) {
        owner.reset(face);
        // Symbol fonts may have no Unicode map; CharGlyphIndex looks at which charmap was chosen
        // here.
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
            FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    }
    return faces_.emplace(key, std::move(owner)).first->second.get();
}

// A size must go before its face does, because FT_Done_Face frees the face's remaining sizes as
// well.
void FtSizeDeleter::operator()(FT_Size size) const { FT_Done_Size(size); }

// The sign survives, since it tells em height (negative) from cell height (positive): 0 becomes
// -12, 5000 becomes 2048, -3000 becomes -2048.
LONG FontPixelHeight(LONG height)
{
    return std::clamp<LONG>(height == 0 ? -kDefaultEmPixels : height, -kMaxPixelSize, kMaxPixelSize);
}

// Gives the caller a size object of its own, so callers sharing one face don't overwrite each
// other's scale. Null for a null face or when sizing fails.
FtSizePtr NewFaceSize(FT_Face face, LONG height)
{
    FT_Size raw = nullptr;
    if (!face || FT_New_Size(face, &raw) != 0)
        return nullptr;
    FtSizePtr size(raw);
    // The sizing calls below act on the face's active size, so without this they would change
    // another caller's.
    FT_Activate_Size(raw);
    const LONG h = FontPixelHeight(height);
    FT_Error err = 0;
    if (FT_IS_SCALABLE(face)) {
        if (h < 0) {
            err = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(-h));  // the em square
        } else {
            FT_Size_RequestRec req{};  // ascent plus descent: the cell
            req.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
            req.height = static_cast<FT_Long>(h) * kF26Dot6One;
            err = FT_Request_Size(face, &req);
        }
    } else if (face->num_fixed_sizes > 0) {
        // A bitmap font: the strike nearest to the asked size.
        const int want = std::abs(static_cast<int>(h));
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i) {
            // Strictly nearer, so on a tie the earlier strike stays: strikes of 10 and 14 with 12
            // wanted pick 10.
            if (std::abs(face->available_sizes[i].height - want) < std::abs(face->available_sizes[best].height - want))
                best = i;
        }
        err = FT_Select_Size(face, best);
    } else {
        err = 1;
    }
    return err == 0 ? std::move(size) : nullptr;
}

// Codes of 256 and up are looked up as they are. A byte tries the symbol area first when the
// charmap or the caller says symbol, so 0x41 looks for U+F041, then falls back to its Windows-1252
// character. A result of 0 means no glyph.
FT_UInt CharGlyphIndex(FT_Face face, unsigned code, bool symbol_charset)
{
    if (code >= kByteValues)
        return FT_Get_Char_Index(face, code);
    const auto byte = static_cast<unsigned char>(code);
    const bool symbol_map = face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL;
    if (symbol_map || symbol_charset) {
        if (FT_UInt index = FT_Get_Char_Index(face, kSymbolAreaBase + byte))
            return index;
    }
    return FT_Get_Char_Index(face, Cp1252ToCodePoint(byte));
}

bool ResolveFontFace(const std::string& faceName, bool bold, bool italic, FontFace& out)
{
    const FontFace* f = FontEngine::instance().resolve(faceName, bold, italic);
    if (!f)
        return false;
    out = *f;
    return true;
}

HFONT CreateFontIndirect(const LOGFONT* description)
{
    if (!description)
        return fail<HFONT>(ERROR_INVALID_PARAMETER, nullptr);
    auto rec = std::make_shared<FontRec>();
    rec->logfont = *description;
    // The name ends at its first zero byte, and always within the field.
    const std::string name = face_name(*description);
    // Clears the bytes after the terminator, so get_font_object returns no stray ones, and keeps
    // the last byte zero: a 32-character name is stored as its first 31.
    std::memset(rec->logfont.lfFaceName, 0, LF_FACESIZE);
    std::memcpy(rec->logfont.lfFaceName, name.data(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1));

    const HGDIOBJ h{new_handle_value()};
    GdiRec& obj = state().objects[h.value()];
    obj.handle = h;
    obj.font = std::move(rec);
    return HFONT(h);
}

// Only fonts are selected here; another kind of object fails with ERROR_INVALID_PARAMETER and
// leaves the context as it was. Returns the handle selected before, so a caller can put it back
// later.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    DcRec* dc = find_dc(hdc);
    const GdiRec* rec = find_object(object);
    if (!dc || !rec)
        return fail<HGDIOBJ>(ERROR_INVALID_HANDLE, nullptr);
    if (!rec->font)
        return fail<HGDIOBJ>(ERROR_INVALID_PARAMETER, nullptr);
    const HFONT previous = dc->font;
    dc->font = HFONT(object);
    return previous;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    const DcRec* dc = find_dc(hdc);
    if (!dc)
        return fail<HGDIOBJ>(ERROR_INVALID_HANDLE, nullptr);
    switch (type) {
    case OBJ_FONT:
        return dc->font;
    case OBJ_PAL:
        return dc->palette;
    default:
        return fail<HGDIOBJ>(ERROR_INVALID_PARAMETER, nullptr);
    }
}

}  // namespace win
