// Reading and writing stored form definitions.
#include "FormDef.h"

#include "Controls.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace {

// Turns form definition text into a tree of ObjectDef, builds live components from such a tree,
// and writes components back as text. Parser pulls tokens from Lexer one at a time; LoadComponent
// then walks the finished tree, finding classes and property setters through ClassRegistry. Errors
// met while parsing or loading end here, as an EReadError that carries the line in the definition.
// Two maps that live as long as the program keep definition texts by class name and resource bytes
// by name.
[[noreturn]] void Fail(int line, const std::string& what)
{
    throw EReadError("form definition, line " + std::to_string(line) + ": " + what);
}

enum class Tok { Name, Int, Float, String, Resource, LBrace, RBrace, LBracket, RBracket, Colon, Equals, Comma, End };

// The kind decides which field counts: i for Int, d for Float, text for Name, String and Resource.
// A fresh token is an End, which is what Next returns when the input runs out.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    std::int64_t i = 0;
    double d = 0;
    int line = 0;
};

// Keeps a reference to the text, not a copy, so the text must outlive the lexer.
class Lexer {
public:
    explicit Lexer(const std::string& s) : s_(s) {}

    Token Next()
    {
        SkipSpace();
        Token t;
        // Taken after the spaces are skipped, so it is the line the token starts on and not the
        // one where the previous token ended.
        t.line = line_;
        if (pos_ >= s_.size())
            return t;
        const char c = s_[pos_];
        switch (c) {
        case '{':
            ++pos_;
            t.kind = Tok::LBrace;
            return t;
        case '}':
            ++pos_;
            t.kind = Tok::RBrace;
            return t;
        case '[':
            ++pos_;
            t.kind = Tok::LBracket;
            return t;
        case ']':
            ++pos_;
            t.kind = Tok::RBracket;
            return t;
        case ':':
            ++pos_;
            t.kind = Tok::Colon;
            return t;
        case '=':
            ++pos_;
            t.kind = Tok::Equals;
            return t;
        case ',':
            ++pos_;
            t.kind = Tok::Comma;
            return t;
        case '"':
            return String(t);
        case '@':
            ++pos_;
            t.kind = Tok::Resource;
            t.text = Word();
            if (t.text.empty())
                Fail(line_, "a picture name must follow @");
            return t;
        default:
            break;
        }
        // A sign or a dot is enough to start a number; a lone '-' is taken in here and then
        // refused by Number as malformed. The cast is needed because isdigit is undefined for
        // negative char values.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')
            return Number(t);
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            t.kind = Tok::Name;
            t.text = Word();
            return t;
        }
        Fail(line_, std::string("unexpected character '") + c + "'");
    }

private:
    void SkipSpace()
    {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '#') {
                // Stops in front of the newline, so that the branch above counts it.
                while (pos_ < s_.size() && s_[pos_] != '\n')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    // Dots belong to the word, so Font.Height is a single name. The result is empty when no word
    // character follows, which the '@' case checks for.
    std::string Word()
    {
        const std::size_t start = pos_;
        while (pos_ < s_.size() &&
               (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' || s_[pos_] == '.'))
            ++pos_;
        return s_.substr(start, pos_ - start);
    }

    // Scans loosely, then lets the conversion judge: it must use up the whole text. 1.2.3 is
    // scanned as one piece, strtod stops after 1.2, and the number is refused. In 1e-5 the sign is
    // taken because it follows the e, while 12-3 gives the two tokens 12 and -3.
    Token Number(Token& t)
    {
        const std::size_t start = pos_;
        if (s_[pos_] == '-' || s_[pos_] == '+')
            ++pos_;
        bool isFloat = false;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '.' || c == 'e' || c == 'E') {
                isFloat = true;
                ++pos_;
                if ((c == 'e' || c == 'E') && pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+'))
                    ++pos_;
            } else {
                break;
            }
        }
        const std::string text = s_.substr(start, pos_ - start);
        char* end = nullptr;
        if (isFloat) {
            t.kind = Tok::Float;
            t.d = std::strtod(text.c_str(), &end);
        } else {
            t.kind = Tok::Int;
            // strtoll reports overflow through errno and does not clear it on success, so an old
            // value must not be left there.
            errno = 0;
            t.i = std::strtoll(text.c_str(), &end, 10);
            if (errno == ERANGE)
                Fail(line_, "number out of range: " + text);
        }
        if (text.empty() || end != text.c_str() + text.size())
            Fail(line_, "malformed number: " + text);
        return t;
    }

    // A string must close on the line where it opens; a newline inside it is written as \x0a. The
    // x escape takes exactly two hex digits, so \x414 gives the character 0x41 followed by a plain
    // 4.
    Token String(Token& t)
    {
        ++pos_;
        t.kind = Tok::String;
        while (true) {
            if (pos_ >= s_.size() || s_[pos_] == '\n')
                Fail(t.line, "unterminated string");
            const char c = s_[pos_++];
            if (c == '"')
                return t;
            if (c != '\\') {
                t.text += c;
                continue;
            }
            if (pos_ >= s_.size())
                Fail(t.line, "unterminated string");
            const char e = s_[pos_++];
            if (e == '"' || e == '\\') {
                t.text += e;
            } else if (e == 'x' && pos_ + 2 <= s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_])) &&
                       std::isxdigit(static_cast<unsigned char>(s_[pos_ + 1]))) {
                // Both digits were checked above, so stoi cannot throw here.
                t.text += static_cast<char>(std::stoi(s_.substr(pos_, 2), nullptr, 16));
                pos_ += 2;
            } else {
                Fail(t.line, std::string("unknown escape \\") + e);
            }
        }
    }

    const std::string& s_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// Recursive descent with one token of lookahead: tok_ is the next token not yet consumed, which is
// why the constructor reads the first one.
class Parser {
public:
    explicit Parser(const std::string& text) : lex_(text) { Advance(); }

    ObjectDef Root()
    {
        ObjectDef def = Object();
        if (tok_.kind != Tok::End)
            Fail(tok_.line, "text after the end of the definition");
        return def;
    }

private:
    void Advance() { tok_ = lex_.Next(); }

    Token Expect(Tok kind, const char* what)
    {
        if (tok_.kind != kind)
            Fail(tok_.line, std::string("expected ") + what);
        // Copied because Advance overwrites tok_.
        Token t = tok_;
        Advance();
        return t;
    }

    ObjectDef Object() { return ObjectAfterName(Expect(Tok::Name, "a component name")); }

    ObjectDef ObjectAfterName(const Token& name)
    {
        ObjectDef def;
        def.name = name.text;
        def.line = name.line;
        Expect(Tok::Colon, "':' after the component name");
        def.className = Expect(Tok::Name, "a class name").text;
        Expect(Tok::LBrace, "'{'");
        Body(def);
        return def;
    }

    // The rest of an object after its '{'.
    void Body(ObjectDef& def)
    {
        while (tok_.kind != Tok::RBrace) {
            if (tok_.kind == Tok::End)
                Fail(tok_.line, "missing '}' for " + def.name);
            // A name alone does not tell a property from a child; the token after it does. That is
            // why ObjectAfterName takes a name already consumed. The two kinds go into separate
            // lists, so their order relative to each other is not kept.
            Token key = Expect(Tok::Name, "a property or component name");
            if (tok_.kind == Tok::Colon) {
                def.children.push_back(ObjectAfterName(key));
                continue;
            }
            Expect(Tok::Equals, "'='");
            def.properties.push_back({key.text, Value(), key.line});
        }
        Advance();
    }

    // The spelling fixes the type held: 3 becomes an integer, 3.0 a double, and a bare word an
    // Ident, not a string.
    PropValue Value()
    {
        Token t = tok_;
        switch (t.kind) {
        case Tok::Int:
            Advance();
            return t.i;
        case Tok::Float:
            Advance();
            return t.d;
        case Tok::String:
            Advance();
            return t.text;
        case Tok::Name:
            Advance();
            return Ident{t.text};
        case Tok::Resource:
            Advance();
            return ResourceRef{t.text};
        case Tok::LBracket: {
            Advance();
            IdentSet set;
            // An empty set is accepted, and so is a comma before the closing bracket: [a, b,]
            // holds a and b. A comma with no name before it fails in Expect.
            while (tok_.kind != Tok::RBracket) {
                set.push_back(Expect(Tok::Name, "a set member").text);
                if (tok_.kind == Tok::Comma)
                    Advance();
                else if (tok_.kind != Tok::RBracket)
                    Fail(tok_.line, "expected ',' or ']'");
            }
            Advance();
            return set;
        }
        default:
            Fail(t.line, "expected a value");
        }
    }

    Lexer lex_;
    Token tok_;
};

// Applies the properties in the order they were written. An EReadError from a setter knows nothing
// of the text, so it is rethrown with the line, the object and the property added.
void ApplyProperties(TComponent& c, const ObjectDef& def, const MethodTable& methods, TComponent& root)
{
    for (const PropertyDef& p : def.properties) {
        try {
            SetPropertyByName(c, p.name, p.value, &methods, &root);
        } catch (const EReadError& e) {
            Fail(p.line, def.name + "." + p.name + ": " + e.what());
        }
    }
}

// Creates the children depth first. Each one gets its name, parent, field and properties before
// its own children are made, so they find a parent that is already set up.
void LoadChildren(TComponent& root, TComponent& parent, const ObjectDef& def, const FieldTable& fields,
                  const MethodTable& methods, std::vector<TComponent*>& loaded)
{
    for (const ObjectDef& child : def.children) {
        const ClassInfo* ci = ClassRegistry::Instance().Find(child.className);
        if (!ci || !ci->create)
            Fail(child.line, "unknown class " + child.className);
        // Looked up in the root and not in the parent, so a name found there is refused at
        // whatever depth the child stands.
        if (root.FindComponent(child.name))
            Fail(child.line, "duplicate component name " + child.name);
        TComponent* c = ci->create(&root);
        // Set before the name and the properties, so setters run while the component is marked as
        // loading. LoadComponent clears the mark through the loaded list.
        c->SetLoading(true);
        c->SetName(child.name);
        loaded.push_back(c);
        if (auto* control = dynamic_cast<TControl*>(c))
            if (auto* parentControl = dynamic_cast<TWinControl*>(&parent))
                control->SetParent(parentControl);
        // A child without a matching field is allowed; an existing field that does not accept the
        // component is an error.
        auto field = fields.find(child.name);
        if (field != fields.end() && !field->second(c))
            Fail(child.line, "field " + child.name + " does not hold a " + child.className);
        ApplyProperties(*c, child, methods, root);
        LoadChildren(root, *c, child, fields, methods, loaded);
    }
}

// Built on first use, so a definition can be registered during static initialisation in whatever
// order that runs.
std::map<std::string, std::string>& Definitions()
{
    static std::map<std::string, std::string> defs;
    return defs;
}

std::map<std::string, std::vector<std::uint8_t>>& Resources()
{
    static std::map<std::string, std::vector<std::uint8_t>> res;
    return res;
}

void WriteObject(TComponent& c, const std::string& indent, std::string& out)
{
    out += indent + c.Name() + ": " + c.ClassName() + " {\n";
    for (const auto& [name, info] : ClassRegistry::Instance().Properties(c.ClassName())) {
        // A property without a getter is left out, as is one whose stored check says no.
        if (!info->get || (info->stored && !info->stored(&c)))
            continue;
        PropValue v = info->get(&c);
        // Values equal to the stored default are omitted, so reading the text back relies on a new
        // component starting with that default.
        if (info->storedDefault && *info->storedDefault == v)
            continue;
        // An event with no handler has an empty name, and an equals sign with nothing after it
        // could not be parsed again.
        if (info->isEvent && std::get<Ident>(v).name.empty())
            continue;
        out += indent + "  " + name + " = " + PropValueText(v) + "\n";
    }
    for (int i = 0; i < c.ComponentCount(); ++i)
        WriteObject(*c.Components(i), indent + "  ", out);
    out += indent + "}\n";
}

}  // namespace

// The parser refers to the text only during this expression; the returned tree holds its own
// strings.
ObjectDef ParseFormDefinition(const std::string& text) { return Parser(text).Root(); }

void SetPropertyByName(TComponent& c, const std::string& prop, const PropValue& value, const MethodTable* methods,
                       TObject* methodOwner)
{
    const PropInfo* info = ClassRegistry::Instance().FindProperty(c.ClassName(), prop);
    // A property that exists but has no setter is reported as unknown too.
    if (!info || !info->set)
        throw EReadError(std::string("unknown property ") + prop + " of " + c.ClassName());
    info->set(&c, value, methods, methodOwner);
}

PropValue GetPropertyByName(TComponent& c, const std::string& prop)
{
    const PropInfo* info = ClassRegistry::Instance().FindProperty(c.ClassName(), prop);
    if (!info || !info->get)
        throw EReadError(std::string("unknown property ") + prop + " of " + c.ClassName());
    return info->get(&c);
}

void LoadComponent(TComponent& root, const ObjectDef& def, const FieldTable& fields, const MethodTable& methods)
{
    if (def.className != root.ClassName())
        Fail(def.line, "definition of " + def.className + " used for a " + root.ClassName());
    // The list has each parent ahead of its children. A root with A, which holds A1, and then B
    // gives root, A, A1, B.
    std::vector<TComponent*> loaded{&root};
    root.SetLoading(true);
    root.SetName(def.name);
    ApplyProperties(root, def, methods, root);
    LoadChildren(root, root, def, fields, methods, loaded);
    // Two passes, so that no component in the list is still marked as loading when the first
    // Loaded runs and looks at the others.
    for (TComponent* c : loaded)
        c->SetLoading(false);
    for (TComponent* c : loaded)
        c->Loaded();
}

std::string WriteComponent(TComponent& root)
{
    std::string out;
    WriteObject(root, "", out);
    return out;
}

// The whole text is parsed just to learn its class name, so malformed text throws here and leaves
// the map as it was. A second definition of the same class replaces the first.
void RegisterFormDefinition(const std::string& text) { Definitions()[ParseFormDefinition(text).className] = text; }

// Returns null for an unknown class. The pointer stays valid as other classes are added, but
// registering the same class again changes the string it points to.
const std::string* FindFormDefinition(const std::string& className)
{
    auto it = Definitions().find(className);
    return it == Definitions().end() ? nullptr : &it->second;
}

// Copies the bytes, so the caller's buffer may go afterwards. An existing resource of that name is
// replaced.
void RegisterResource(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    Resources()[name] = std::vector<std::uint8_t>(data, data + size);
}

const std::vector<std::uint8_t>* FindResource(const std::string& name)
{
    auto it = Resources().find(name);
    return it == Resources().end() ? nullptr : &it->second;
}
