// The window backend and the font text engine, as the component layer asks
// for them.
#include "Desktop.h"

#include "Graphics.h"
#include "TextRender.h"
#include "WindowBackend.h"

#include "win/font.h"
#include "win/gdi.h"

#include <algorithm>
#include <cstring>

namespace {

// Puts a real window backend and a real font engine behind the two interfaces that the component
// layer calls. Both adapters are stateless and pass their arguments on unchanged, so
// InstallDesktop can register one static instance of each for the life of the program.
// TFont::Handle stands apart from them: it caches one font handle per description and replaces it
// when the description differs.
class BackendWindowSystem final : public WindowSystem {
public:
    std::uintptr_t Create(WindowClient& client, const TCreateParams& params, std::uintptr_t parent) override
    {
        return WindowBackend::Create(client, params, parent);
    }
    void Destroy(std::uintptr_t handle) override { WindowBackend::Destroy(handle); }
    void DefaultHandling(std::uintptr_t handle, TMessage& message) override
    {
        WindowBackend::DefaultHandling(handle, message);
    }
    std::intptr_t Send(std::uintptr_t handle, const TMessage& message) override
    {
        return WindowBackend::Send(handle, message);
    }
    void Invalidate(std::uintptr_t handle) override { WindowBackend::Invalidate(handle); }
    void Update(std::uintptr_t handle) override { WindowBackend::Update(handle); }
    void UpdateRect(std::uintptr_t handle, int left, int top, int right, int bottom) override
    {
        WindowBackend::UpdateRect(handle, left, top, right, bottom);
    }
    void Show(std::uintptr_t handle, bool visible) override { WindowBackend::Show(handle, visible); }
    void Move(std::uintptr_t handle, int x, int y, int clientWidth, int clientHeight) override
    {
        WindowBackend::Move(handle, x, y, clientWidth, clientHeight);
    }
    void Raise(std::uintptr_t handle) override { WindowBackend::Raise(handle); }
    PixelSurface* BackBuffer(std::uintptr_t handle) override { return WindowBackend::BackBuffer(handle); }
};

class FontTextEngine final : public TextEngine {
public:
    int TextWidth(const textrender::FontSpec& font, std::string_view text) override
    {
        return textrender::TextWidth(font, text);
    }
    int TextHeight(const textrender::FontSpec& font) override { return textrender::TextHeight(font); }
    void DrawText(const textrender::PixelTarget& target, int x, int y, const textrender::FontSpec& font,
                  std::uint32_t pixel, std::string_view text) override
    {
        textrender::DrawText(target, x, y, font, pixel, text);
    }
};

}  // namespace

void InstallDesktop()
{
    // Neither holds state of its own: they live as long as the program.
    static BackendWindowSystem windows;
    static FontTextEngine text;
    SetWindowSystem(&windows);
    SetTextEngine(&text);
}

// The font handle behind a TFont: made from its description when first asked
// for, made anew when the description has changed, deleted with the font.
win::HFONT TFont::Handle() const
{
    // Owns the font handle together with the description it was made from. Destroying the record
    // deletes the font.
    struct Record final : HandleOwner::Made {
        win::HFONT handle;
        win::LOGFONT description{};
        ~Record() override
        {
            if (handle)
                win::DeleteObject(handle);
        }
    };

    // Zero-filled first, so fields not set below compare equal in the memcmp and the face name
    // ends in a zero.
    win::LOGFONT lf{};
    lf.lfHeight = Height;
    lf.lfWeight = Style.count(fsBold) ? win::FW_BOLD : win::FW_NORMAL;
    lf.lfItalic = Style.count(fsItalic) ? 1 : 0;
    lf.lfUnderline = Style.count(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = Style.count(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = Charset;
    const std::string& name = Name;
    // At most LF_FACESIZE - 1 characters are copied, which keeps the final zero. A longer name is
    // cut, so names that differ only beyond that point share a description.
    std::copy_n(name.data(), std::min<std::size_t>(name.size(), win::LF_FACESIZE - 1), lf.lfFaceName);

    auto* made = static_cast<Record*>(handle_.made.get());
    // A record whose handle is null does not count as a match, so a failed creation is tried again
    // on the next call.
    if (made && made->handle && std::memcmp(&lf, &made->description, sizeof lf) == 0)
        return made->handle;
    // Allocated before the old record is dropped: if this throws, the cached font is still intact.
    auto fresh = std::make_unique<Record>();
    fresh->description = lf;
    // This deletes the old font, so a handle returned before the description changed must not be
    // used afterwards.
    handle_.made.reset();  // the old handle goes before the new one is made
    fresh->handle = win::CreateFontIndirect(&lf);
    const win::HFONT handle = fresh->handle;
    handle_.made = std::move(fresh);
    return handle;
}
