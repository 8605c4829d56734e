// Published properties of the standard controls and forms, registered with
// the class registry so that stored form definitions can set them by name.
#include "Forms.h"
#include "Graphics.h"
#include "PropHelpers.h"

#include <mutex>

namespace {

// Accepts a colour as a number, taken as it is, or as an identifier that IdentToColor knows.
// `prop` is handed to PropIdent along with the value.
TColor ColorValue(const PropValue& v, const char* prop)
{
    if (auto i = std::get_if<std::int64_t>(&v))
        return static_cast<TColor>(*i);
    TColor c = 0;
    if (!IdentToColor(PropIdent(v, prop), c))
        throw EReadError(std::string("unknown colour ") + PropIdent(v, prop));
    return c;
}

// The reverse of ColorValue: a name where ColorToIdent has one, else the number. ColorValue takes
// both forms, so what is read here can be set again.
PropValue ColorPropValue(TColor c)
{
    std::string ident;
    if (ColorToIdent(c, ident))
        return Ident{ident};
    return static_cast<std::int64_t>(c);
}

// Numbers from 0 to 255 are accepted and checked before the cast, so 256 raises an error instead
// of being cut to 0. Two charsets can be given by name; the others have to come as numbers.
TFontCharset CharsetValue(const PropValue& v)
{
    if (auto i = std::get_if<std::int64_t>(&v)) {
        if (*i < 0 || *i > 255)
            throw EReadError("charset out of range");
        return static_cast<TFontCharset>(*i);
    }
    const std::string& name = PropIdent(v, "Font.Charset");
    if (name == "ANSI_CHARSET")
        return ANSI_CHARSET;
    if (name == "DEFAULT_CHARSET")
        return DEFAULT_CHARSET;
    throw EReadError("unknown charset " + name);
}

// Names the same two charsets that CharsetValue understands; keep the two functions in step when
// adding one, or a name written here could not be read back.
PropValue CharsetPropValue(TFontCharset c)
{
    if (c == ANSI_CHARSET)
        return Ident{"ANSI_CHARSET"};
    if (c == DEFAULT_CHARSET)
        return Ident{"DEFAULT_CHARSET"};
    return static_cast<std::int64_t>(c);
}

// Serves both directions, StyleValue and StylePropValue, so a style added here can be read and
// written at once. The order of the entries is the order in which the names are written.
const std::pair<const char*, TFontStyle> kFontStyles[] = {
    {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};

// Builds the whole set anew, so the result replaces the font's former styles and an empty list
// clears them. An unknown name raises before the caller assigns anything, which leaves the font as
// it was.
TFontStyles StyleValue(const PropValue& v)
{
    TFontStyles styles;
    for (const std::string& name : PropSet(v, "Font.Style")) {
        bool found = false;
        for (const auto& [ident, style] : kFontStyles)
            if (name == ident) {
                styles.insert(style);
                found = true;
            }
        if (!found)
            throw EReadError("unknown font style " + name);
    }
    return styles;
}

const std::pair<const char*, TFormBorderStyle> kBorderStyles[] = {{"bsSingle", bsSingle}, {"bsSizeable", bsSizeable}};

// Finds the style by name in kBorderStyles and assigns the form's member directly. The casts are
// unchecked, so the entry belongs to TForm and its descendants only.
PropInfo BorderStyleProp()
{
    PropInfo p;
    p.set = [](TComponent* c, const PropValue& v, const MethodTable*, TObject*) {
        const std::string& name = PropIdent(v, "BorderStyle");
        for (const auto& [ident, style] : kBorderStyles)
            if (name == ident) {
                static_cast<TForm*>(c)->BorderStyle = style;
                return;
            }
        throw EReadError("unknown border style " + name);
    };
    p.get = [](TComponent* c) -> PropValue {
        for (const auto& [ident, style] : kBorderStyles)
            if (static_cast<TForm*>(c)->BorderStyle == style)
                return Ident{ident};
        // Reached for a style that the table does not list; it is then given as the default.
        return Ident{"bsSizeable"};
    };
    p.storedDefault = Ident{"bsSizeable"};
    return p;
}

// Walks the table and not the set, so the result has a fixed order: italic and bold give fsBold,
// fsItalic however they were added.
PropValue StylePropValue(const TFontStyles& styles)
{
    IdentSet set;
    for (const auto& [ident, style] : kFontStyles)
        if (styles.count(style))
            set.push_back(ident);
    return set;
}

}  // namespace

// Appends five entries that share the accessors. `font` is called at each read or write and its
// result is not kept, so a component may change its font object between calls. A value that cannot
// be converted raises before `changed` is called.
void AddFontProperties(ClassInfo& ci, const std::string& prefix, std::function<TFont*(TComponent*)> font,
                       std::function<void(TComponent*)> changed, std::function<bool(TComponent*)> stored)
{
    // Marks where the new entries begin, so that the loop at the end leaves earlier ones alone.
    // For TControl 14 entries are already there, so the font's take the indexes 14 to 18.
    const std::size_t first = ci.properties.size();
    // Calling an empty std::function throws, so an omitted `changed` is skipped here.
    auto notify = [changed](TComponent* c) {
        if (changed)
            changed(c);
    };
    ci.properties.emplace_back(
        prefix + ".Name",
        PropInfo{[font, notify](TComponent* c, const PropValue& v, const MethodTable*, TObject*) {
                     font(c)->Name = PropString(v, "Font.Name");
                     notify(c);
                 },
                 [font](TComponent* c) -> PropValue { return font(c)->Name; }, std::nullopt, false, nullptr});
    ci.properties.emplace_back(
        prefix + ".Height",
        PropInfo{[font, notify](TComponent* c, const PropValue& v, const MethodTable*, TObject*) {
                     font(c)->Height = static_cast<int>(PropInt(v, "Font.Height"));
                     notify(c);
                 },
                 [font](TComponent* c) -> PropValue { return static_cast<std::int64_t>(font(c)->Height); },
                 std::nullopt, false, nullptr});
    ci.properties.emplace_back(
        prefix + ".Charset", PropInfo{[font, notify](TComponent* c, const PropValue& v, const MethodTable*, TObject*) {
                                          font(c)->Charset = CharsetValue(v);
                                          notify(c);
                                      },
                                      [font](TComponent* c) -> PropValue { return CharsetPropValue(font(c)->Charset); },
                                      std::nullopt, false, nullptr});
    ci.properties.emplace_back(
        prefix + ".Color", PropInfo{[font, notify](TComponent* c, const PropValue& v, const MethodTable*, TObject*) {
                                        font(c)->Color = ColorValue(v, "Font.Color");
                                        notify(c);
                                    },
                                    [font](TComponent* c) -> PropValue { return ColorPropValue(font(c)->Color); },
                                    std::nullopt, false, nullptr});
    ci.properties.emplace_back(
        prefix + ".Style", PropInfo{[font, notify](TComponent* c, const PropValue& v, const MethodTable*, TObject*) {
                                        font(c)->Style = StyleValue(v);
                                        notify(c);
                                    },
                                    [font](TComponent* c) -> PropValue { return StylePropValue(font(c)->Style); },
                                    std::nullopt, false, nullptr});
    for (std::size_t i = first; i < ci.properties.size(); ++i)
        ci.properties[i].second.stored = stored;
}

// The default goes through ColorPropValue as well, so it has the same form, name or number, as the
// value that `get` returns.
PropInfo ColorProp(std::function<TColor(TComponent*)> get, std::function<void(TComponent*, TColor)> set,
                   std::optional<TColor> storedDefault)
{
    PropInfo p;
    p.set = [set](TComponent* c, const PropValue& v, const MethodTable*, TObject*) { set(c, ColorValue(v, "Color")); };
    p.get = [get](TComponent* c) { return ColorPropValue(get(c)); };
    if (storedDefault)
        p.storedDefault = ColorPropValue(*storedDefault);
    return p;
}

namespace {

// Registers each class after the parent it names, and lists only the properties that the class
// adds itself. Classes with a null function in place of a creator, such as TControl and TForm,
// have no way here to be made by name.
void RegisterAll()
{
    ClassRegistry& reg = ClassRegistry::Instance();

    ClassInfo control{"TControl", "", nullptr, {}};
    // This assignment replaces the whole list, so it has to come before AddFontProperties, which
    // appends to it; the other way round the font entries would be lost.
    control.properties = {
        {"Left", IntProp<TControl>(&TControl::Left, &TControl::SetLeft)},
        {"Top", IntProp<TControl>(&TControl::Top, &TControl::SetTop)},
        {"Width", IntProp<TControl>(&TControl::Width, &TControl::SetWidth)},
        {"Height", IntProp<TControl>(&TControl::Height, &TControl::SetHeight)},
        {"Caption", StringProp<TControl>(&TControl::Caption, &TControl::SetCaption)},
        {"Visible", BoolProp<TControl>(&TControl::Visible, &TControl::SetVisible, true)},
        {"Enabled", BoolProp<TControl>(&TControl::Enabled, &TControl::SetEnabled, true)},
        {"ParentFont", BoolProp<TControl>(&TControl::ParentFont, &TControl::SetParentFont, true)},
        {"Color", ColorProp([](TComponent* c) { return static_cast<TControl*>(c)->Color(); },
                            [](TComponent* c, TColor v) { static_cast<TControl*>(c)->SetColor(v); }, clBtnFace)},
        {"OnClick", EventProp(&TControl::OnClick)},
        {"OnDblClick", EventProp(&TControl::OnDblClick)},
        {"OnMouseDown", EventProp(&TControl::OnMouseDown)},
        {"OnMouseMove", EventProp(&TControl::OnMouseMove)},
        {"OnMouseUp", EventProp(&TControl::OnMouseUp)},
    };
    // Setting any attribute of a control's font gives it a font of its own.
    AddFontProperties(
        control, "Font", [](TComponent* c) { return static_cast<TControl*>(c)->Font(); },
        [](TComponent* c) { static_cast<TControl*>(c)->SetParentFont(false); },
        [](TComponent* c) { return !static_cast<TControl*>(c)->ParentFont(); });
    // The description is moved into the call, so all its properties must be in place by now.
    reg.Register(std::move(control));

    ClassInfo winControl{"TWinControl", "TControl", nullptr, {}};
    winControl.properties = {
        {"TabOrder", IntProp<TWinControl>(&TWinControl::TabOrder, &TWinControl::SetTabOrder, -1)},
        {"TabStop", BoolProp<TWinControl>(&TWinControl::TabStop, &TWinControl::SetTabStop, false)},
        {"OnKeyDown", EventProp(&TWinControl::OnKeyDown)},
    };
    reg.Register(std::move(winControl));

    reg.Register({"TCustomControl", "TWinControl", nullptr, {}});
    reg.Register({"TCustomPanel", "TCustomControl", nullptr, {}});

    reg.Register({"TImage", "TControl", [](TComponent* owner) -> TComponent* { return new TImage(owner); }, {}});

    ClassInfo label{"TLabel", "TControl", [](TComponent* owner) -> TComponent* { return new TLabel(owner); }, {}};
    // AutoSize goes through its setter, while Transparent is written straight to the member.
    label.properties = {
        {"AutoSize", BoolProp<TLabel>(&TLabel::AutoSize, &TLabel::SetAutoSize, true)},
        {"Transparent", FieldBoolProp<TLabel>(&TLabel::Transparent, false)},
    };
    reg.Register(std::move(label));

    reg.Register({"TButton", "TWinControl", [](TComponent* owner) -> TComponent* { return new TButton(owner); }, {}});

    ClassInfo speed{
        "TSpeedButton", "TControl", [](TComponent* owner) -> TComponent* { return new TSpeedButton(owner); }, {}};
    // Has a setter only: the picture is loaded from a named resource, and no getter or default is
    // given.
    PropInfo glyph;
    glyph.set = [](TComponent* c, const PropValue& v, const MethodTable*, TObject*) {
        const auto* ref = std::get_if<ResourceRef>(&v);
        if (!ref)
            throw EReadError("Glyph expects a picture @name");
        const std::vector<std::uint8_t>* bytes = FindResource(ref->name);
        if (!bytes)
            throw EReadError("no picture named " + ref->name);
        // A picture that cannot be loaded is reported as a read error that names the resource,
        // like the other bad values here. Exceptions of other types pass through unchanged.
        try {
            static_cast<TSpeedButton*>(c)->Glyph()->LoadFromBytes(bytes->data(), bytes->size());
        } catch (const EFOpenError& e) {
            throw EReadError("picture " + ref->name + ": " + e.what());
        }
        // Reached only after a successful load, since both the checks and a failed load throw.
        static_cast<TSpeedButton*>(c)->Invalidate();
    };
    speed.properties = {{"Glyph", glyph}};
    reg.Register(std::move(speed));

    // PixelsPerInch and TextHeight carry no default, unlike the two flags and the border style.
    // All of these but the events are members written directly, without a setter.
    ClassInfo form{"TForm", "TWinControl", nullptr, {}};
    form.properties = {
        {"PixelsPerInch", FieldIntProp<TForm>(&TForm::PixelsPerInch)},
        {"TextHeight", FieldIntProp<TForm>(&TForm::TextHeight)},
        {"OldCreateOrder", FieldBoolProp<TForm>(&TForm::OldCreateOrder, false)},
        {"KeyPreview", FieldBoolProp<TForm>(&TForm::KeyPreview, false)},
        {"BorderStyle", BorderStyleProp()},
        {"OnCreate", EventProp(&TForm::OnCreate)},
        {"OnShow", EventProp(&TForm::OnShow)},
    };
    reg.Register(std::move(form));
}

}  // namespace

// May be called repeatedly and from several threads: the first call registers, and others wait
// until it is done. Should RegisterAll throw, the flag stays unset and the next call runs it again
// from the start.
void RegisterStandardControls()
{
    static std::once_flag once;
    std::call_once(once, RegisterAll);
}
