// Stored form definitions: a small text format naming each component's
// class, its published properties and its event handlers by method name.
//
//   # a comment
//   Form1: TForm1 {
//     Caption = "Quellor"            strings in double quotes, \xHH escapes
//     Left = 1                       integers, floats (1.5, 0.1e-3)
//     Color = clBtnFace              names
//     PFDFlags = [a, b]              sets of names
//     Glyph = @arrow_up              pictures embedded in the program
//     OnCreate = FormCreate          handlers by method name
//     Image1: TImage { ... }         owned components, in creation order
//   }
//
// An unknown class, property or handler is an error at load, with the line.
#pragma once

#include "Classes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct PropertyDef {
    std::string name;
    PropValue value;
    int line = 0;
};

struct ObjectDef {
    std::string name;
    std::string className;
    int line = 0;
    std::vector<PropertyDef> properties;
    std::vector<ObjectDef> children;
};

// Parses a definition; raises EReadError with the line on malformed text.
ObjectDef ParseFormDefinition(const std::string& text);

// Published fields of a form: assigns a created component to the field of
// that name, or fails (false) when the component's type does not fit.
using FieldTable = std::map<std::string, std::function<bool(TComponent*)>>;

template <class T>
std::function<bool(TComponent*)> Field(T*& field)
{
    return [&field](TComponent* c) {
        T* typed = dynamic_cast<T*>(c);
        if (!typed)
            return false;
        field = typed;
        return true;
    };
}

// Creates the children of `def` owned by `root` (and parented to it where they
// are controls), sets the properties of `root` and of every child, binds
// handlers through `methods` and fields through `fields`.
void LoadComponent(TComponent& root, const ObjectDef& def, const FieldTable& fields, const MethodTable& methods);

// Writes a component and the components it owns in the same format;
// properties equal to their stored default are left out.
std::string WriteComponent(TComponent& root);

// Sets one published property by name; raises EReadError when unknown.
void SetPropertyByName(TComponent& c, const std::string& prop, const PropValue& value,
                       const MethodTable* methods = nullptr, TObject* methodOwner = nullptr);
PropValue GetPropertyByName(TComponent& c, const std::string& prop);

// Definitions and pictures embedded in the program, registered at start-up.
// A definition is registered under the class of its root component; raises
// EReadError when it does not parse.
void RegisterFormDefinition(const std::string& text);
const std::string* FindFormDefinition(const std::string& className);
void RegisterResource(const std::string& name, const std::uint8_t* data, std::size_t size);
const std::vector<std::uint8_t>* FindResource(const std::string& name);
