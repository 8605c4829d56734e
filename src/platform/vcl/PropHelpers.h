// Builders of published-property entries for the class registry.
#pragma once

#include "Classes.h"
#include "Graphics.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// An integer property read and written through accessors.
template <class C>
PropInfo IntProp(std::function<int(C*)> get, std::function<void(C*, int)> set,
                 std::optional<std::int64_t> storedDefault = std::nullopt)
{
    PropInfo p;
    // The cast to C is unchecked, so the entry may only be used on components of class C. The
    // value arrives as 64 bits and is checked before it is narrowed: 2147483648 raises EReadError
    // instead of wrapping to a negative int.
    p.set = [set](TComponent* c, const PropValue& v, const MethodTable*, TObject*) {
        const std::int64_t i = PropInt(v, "integer property");
        if (i < INT32_MIN || i > INT32_MAX)
            throw EReadError("value out of range");
        set(static_cast<C*>(c), static_cast<int>(i));
    };
    p.get = [get](TComponent* c) -> PropValue { return static_cast<std::int64_t>(get(static_cast<C*>(c))); };
    if (storedDefault)
        p.storedDefault = *storedDefault;
    return p;
}

// Wraps the two member pointers in lambdas and passes them to the overload above, so the range
// check stands in one place.
template <class C>
PropInfo IntProp(int (C::*get)() const, void (C::*set)(int), std::optional<std::int64_t> storedDefault = std::nullopt)
{
    return IntProp<C>([get](C* c) { return (c->*get)(); }, [set](C* c, int v) { (c->*set)(v); }, storedDefault);
}

// Reads and writes the data member directly, so no setter runs and nothing else reacts to the
// change. The range check in IntProp is the one for int and comes before the cast to T.
template <class C, class T>
PropInfo FieldIntProp(T C::*field, std::optional<std::int64_t> storedDefault = std::nullopt)
{
    return IntProp<C>([field](C* c) { return static_cast<int>(c->*field); },
                      [field](C* c, int v) { c->*field = static_cast<T>(v); }, storedDefault);
}

template <class C>
PropInfo BoolProp(std::function<bool(C*)> get, std::function<void(C*, bool)> set,
                  std::optional<bool> storedDefault = std::nullopt)
{
    PropInfo p;
    p.set = [set](TComponent* c, const PropValue& v, const MethodTable*, TObject*) {
        set(static_cast<C*>(c), PropBool(v, "boolean property"));
    };
    p.get = [get](TComponent* c) { return ToPropValue(get(static_cast<C*>(c))); };
    if (storedDefault)
        p.storedDefault = ToPropValue(*storedDefault);
    return p;
}

template <class C>
PropInfo BoolProp(bool (C::*get)() const, void (C::*set)(bool), std::optional<bool> storedDefault = std::nullopt)
{
    return BoolProp<C>([get](C* c) { return (c->*get)(); }, [set](C* c, bool v) { (c->*set)(v); }, storedDefault);
}

template <class C>
PropInfo FieldBoolProp(bool C::*field, std::optional<bool> storedDefault = std::nullopt)
{
    return BoolProp<C>([field](C* c) { return c->*field; }, [field](C* c, bool v) { c->*field = v; }, storedDefault);
}

// Takes no default, unlike the integer and boolean builders. The getter's reference is turned into
// a PropValue of its own on return.
template <class C>
PropInfo StringProp(const AnsiString& (C::*get)() const, void (C::*set)(const AnsiString&))
{
    PropInfo p;
    p.set = [set](TComponent* c, const PropValue& v, const MethodTable*, TObject*) {
        (static_cast<C*>(c)->*set)(PropString(v, "string property"));
    };
    p.get = [get](TComponent* c) -> PropValue { return (static_cast<C*>(c)->*get)(); };
    return p;
}

// A single-precision property; the stored text keeps the float's own value.
template <class C>
PropInfo FieldFloatProp(float C::*field, std::optional<float> storedDefault = std::nullopt)
{
    PropInfo p;
    p.set = [field](TComponent* c, const PropValue& v, const MethodTable*, TObject*) {
        // Rounds the double to the nearest float. The way back in `get` is exact, so a value that
        // has been read and set again stays the same: 0.1 is held as about 0.100000001 and keeps
        // that value.
        static_cast<C*>(c)->*field = static_cast<float>(PropFloat(v, "float property"));
    };
    p.get = [field](TComponent* c) -> PropValue { return static_cast<double>(static_cast<C*>(c)->*field); };
    if (storedDefault)
        p.storedDefault = static_cast<double>(*storedDefault);
    return p;
}

// An enumeration stored by the names of its members, in ordinal order.
template <class C, class E>
PropInfo EnumProp(std::vector<std::string> names, std::function<E(C*)> get, std::function<void(C*, E)> set,
                  std::optional<E> storedDefault = std::nullopt)
{
    PropInfo p;
    // The position in `names` is the ordinal, so the list must start at the enumerator 0 and leave
    // no gaps: with three names, the third one sets static_cast<E>(2). The match is
    // case-sensitive, and the component is left untouched when no name fits. The lambda keeps its
    // own copy of the list.
    p.set = [names, set](TComponent* c, const PropValue& v, const MethodTable*, TObject*) {
        const std::string& name = PropIdent(v, "enumeration");
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) {
                set(static_cast<C*>(c), static_cast<E>(i));
                return;
            }
        throw EReadError("unknown value " + name);
    };
    p.get = [names, get](TComponent* c) -> PropValue {
        const auto i = static_cast<std::size_t>(get(static_cast<C*>(c)));
        // An ordinal beyond the list is given as its number, 5 with three names reading as "5", so
        // the lookup stays inside the vector.
        return Ident{i < names.size() ? names[i] : std::to_string(i)};
    };
    // The default has to be one of the named values, since its ordinal indexes `names` directly.
    if (storedDefault)
        p.storedDefault = Ident{names[static_cast<std::size_t>(*storedDefault)]};
    return p;
}

// Font.Name, Font.Height, Font.Charset, Font.Color and Font.Style under a prefix.
// `changed` runs after each change; `stored` tells whether the font is written back.
void AddFontProperties(ClassInfo& ci, const std::string& prefix, std::function<TFont*(TComponent*)> font,
                       std::function<void(TComponent*)> changed = nullptr,
                       std::function<bool(TComponent*)> stored = nullptr);

// Not tied to a class by a template parameter: the accessors receive the plain TComponent and cast
// it themselves.
PropInfo ColorProp(std::function<TColor(TComponent*)> get, std::function<void(TComponent*, TColor)> set,
                   std::optional<TColor> storedDefault = std::nullopt);
