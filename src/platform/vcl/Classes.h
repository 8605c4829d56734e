// The component model: objects, components with owner, name and state,
// events bound to methods, and the class registry through which stored form
// definitions create components and set their published properties.
#pragma once

#include "SysUtils.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

class TPersistent : public TObject {};

// An event: a closure bound to a method of an object, or unassigned.
template <class... Args>
class TEvent {
public:
    TEvent() = default;

    template <class C>
    TEvent(C* object, void (C::*method)(Args...), std::string methodName = {})
        : object_(object),
          call_([object, method](Args... args) { (object->*method)(args...); }),
          methodName_(std::move(methodName))
    {}

    explicit operator bool() const { return static_cast<bool>(call_); }
    void operator()(Args... args) const { call_(args...); }
    TObject* Object() const { return object_; }
    // The name of the bound method, as a form definition gives it.
    const std::string& MethodName() const { return methodName_; }

private:
    TObject* object_ = nullptr;
    std::function<void(Args...)> call_;
    std::string methodName_;
};

enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = std::set<TShiftStateFlag>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TNotifyEvent = TEvent<TObject*>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
// A turn of the mouse wheel: the keys and buttons held, the turn (WHEEL_DELTA
// a notch away from the user, minus that towards), and where the pointer is.
using TMouseWheelEvent = TEvent<TObject*, TShiftState, int, int, int>;
// A key pressed: its virtual-key code (set it to 0 to say the key has been
// dealt with) and the Shift, Ctrl and Alt keys held with it.
using TKeyEvent = TEvent<TObject*, std::uint16_t&, TShiftState>;

enum TComponentStateFlag { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = std::set<TComponentStateFlag>;

// Owns the components created with it as owner and destroys them with itself,
// the last created first.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& name) { name_ = name; }
    const TComponentState& ComponentState() const { return state_; }
    void SetDesigning(bool designing);
    void SetLoading(bool loading);

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int i) const { return components_[static_cast<std::size_t>(i)]; }
    TComponent* FindComponent(const AnsiString& name) const;

    // The registered class name of this component ("TImage", "TForm1").
    virtual const char* ClassName() const = 0;

    // Called when loading from a stored definition has finished.
    virtual void Loaded() {}

protected:
    // Destroys the owned components; a derived destructor calls it when they
    // may still reach the derived part of their owner.
    void DestroyComponents();

    TComponentState state_;

private:
    void Insert(TComponent* c) { components_.push_back(c); }
    void Remove(TComponent* c);

    TComponent* owner_ = nullptr;
    AnsiString name_;
    std::vector<TComponent*> components_;
};

// ---- Published properties and the class registry --------------------------

// A value as a stored form definition writes it.
struct Ident {
    std::string name;
    bool operator==(const Ident&) const = default;
};
using IdentSet = std::vector<std::string>;
// A reference to a picture embedded in the program ("@arrow_down").
struct ResourceRef {
    std::string name;
    bool operator==(const ResourceRef&) const = default;
};
using PropValue = std::variant<std::int64_t, double, std::string, Ident, IdentSet, ResourceRef>;

// A handler of the form class, found by its method name and bound to the
// form instance; `kind` tells which event type `make` returns in the std::any.
struct MethodEntry {
    const std::type_info* kind;
    std::function<std::any(TObject* self)> make;
};
using MethodTable = std::map<std::string, MethodEntry>;

template <class Event, class C, class... Args>
MethodEntry Method(const char* name, void (C::*method)(Args...))
{
    return MethodEntry{&typeid(Event),
                       [method, name](TObject* self) { return std::any(Event(static_cast<C*>(self), method, name)); }};
}

// A property of a registered class. Setters raise EReadError on a value of
// the wrong kind; `events` resolves handler names for event properties.
struct PropInfo {
    std::function<void(TComponent*, const PropValue&, const MethodTable* methods, TObject* methodOwner)> set;
    std::function<PropValue(TComponent*)> get;
    // A property equal to its stored default is not written back.
    std::optional<PropValue> storedDefault;
    bool isEvent = false;
    // When set and false for a component, the property is not written back.
    std::function<bool(TComponent*)> stored;
};

struct ClassInfo {
    std::string name;
    std::string parent;  // empty for a root class
    std::function<TComponent*(TComponent* owner)> create;
    std::vector<std::pair<std::string, PropInfo>> properties;  // in published order
};

class ClassRegistry {
public:
    static ClassRegistry& Instance();
    void Register(ClassInfo info);
    const ClassInfo* Find(const std::string& name) const;
    // The property by name, looked up along the parent chain.
    const PropInfo* FindProperty(const std::string& className, const std::string& prop) const;
    // All published properties of a class, parents' first.
    std::vector<std::pair<std::string, const PropInfo*>> Properties(const std::string& className) const;

private:
    std::map<std::string, ClassInfo> classes_;
};

// Helpers that build PropInfo entries from member accessors.
PropValue ToPropValue(bool v);
std::int64_t PropInt(const PropValue& v, const char* prop);
double PropFloat(const PropValue& v, const char* prop);
const std::string& PropString(const PropValue& v, const char* prop);
const std::string& PropIdent(const PropValue& v, const char* prop);
bool PropBool(const PropValue& v, const char* prop);
const IdentSet& PropSet(const PropValue& v, const char* prop);
std::string PropValueText(const PropValue& v);

// Binds an event property: the value is a method name that the method table
// resolves to a handler of the right event type.
template <class Event, class C>
PropInfo EventProp(Event C::*field)
{
    PropInfo p;
    p.isEvent = true;
    p.set = [field](TComponent* c, const PropValue& v, const MethodTable* methods, TObject* owner) {
        const std::string& name = PropIdent(v, "event");
        if (!methods || !owner)
            throw EReadError("no handlers to bind " + name + " to");
        auto it = methods->find(name);
        if (it == methods->end())
            throw EReadError("unknown handler " + name);
        if (*it->second.kind != typeid(Event))
            throw EReadError("handler " + name + " does not fit this event");
        static_cast<C*>(c)->*field = std::any_cast<Event>(it->second.make(owner));
    };
    p.get = [field](TComponent* c) -> PropValue { return Ident{(static_cast<C*>(c)->*field).MethodName()}; };
    return p;
}
