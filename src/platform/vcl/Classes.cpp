// Components, ownership and the class registry.
#include "Classes.h"

#include <algorithm>
#include <cstdio>

// An owner keeps plain pointers and later frees them with delete, so a component given an owner
// must come from new. With a null owner nothing here frees it.
TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_)
        owner_->Insert(this);
}

// Derived destructors have already run by now, so owned components die after the derived part of
// their owner. A derived class whose children still need its members can call DestroyComponents
// earlier; the second call then finds an empty list.
TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_)
        owner_->Remove(this);
}

void TComponent::DestroyComponents()
{
    state_.insert(csDestroying);
    // Owned components go first, the last created first, so that a control
    // never outlives the controls created before it that it may refer to.
    while (!components_.empty()) {
        // Unlinking both ways before the delete keeps the child's destructor from calling Remove
        // on this list. The last element is read afresh each round because a child's destructor
        // may delete a sibling, which shrinks the list.
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;
        delete last;
    }
}

// Only forgets the pointer: c is not deleted and its owner_ is left as it was. A component not in
// the list is ignored.
void TComponent::Remove(TComponent* c)
{
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end())
        components_.erase(it);
}

void TComponent::SetDesigning(bool designing)
{
    if (designing)
        state_.insert(csDesigning);
    else
        state_.erase(csDesigning);
    // The flag goes down the whole ownership tree, whereas SetLoading changes this component
    // alone.
    for (TComponent* c : components_)
        c->SetDesigning(designing);
}

void TComponent::SetLoading(bool loading)
{
    if (loading)
        state_.insert(csLoading);
    else
        state_.erase(csLoading);
}

// Looks at directly owned components, not at theirs, and returns the first match in list order.
TComponent* TComponent::FindComponent(const AnsiString& name) const
{
    for (TComponent* c : components_)
        if (c->Name() == name)
            return c;
    return nullptr;
}

// ---- registry --------------------------------------------------------------

ClassRegistry& ClassRegistry::Instance()
{
    // Built on the first call, so static initialisers elsewhere can register classes whatever
    // order they run in.
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::Register(ClassInfo info)
{
    std::string name = info.name;
    // Registering a name again overwrites its entry, so PropInfo pointers taken from the old one
    // must not be kept.
    classes_[name] = std::move(info);
}

const ClassInfo* ClassRegistry::Find(const std::string& name) const
{
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
}

const PropInfo* ClassRegistry::FindProperty(const std::string& className, const std::string& prop) const
{
    // Starting at the class itself lets its own entry win over an inherited one. The walk ends at
    // an empty or unregistered parent, so parent links must not form a cycle.
    for (const ClassInfo* ci = Find(className); ci; ci = ci->parent.empty() ? nullptr : Find(ci->parent)) {
        for (const auto& [name, info] : ci->properties)
            if (name == prop)
                return &info;
    }
    return nullptr;
}

std::vector<std::pair<std::string, const PropInfo*>> ClassRegistry::Properties(const std::string& className) const
{
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* ci = Find(className); ci; ci = ci->parent.empty() ? nullptr : Find(ci->parent))
        chain.push_back(ci);
    std::vector<std::pair<std::string, const PropInfo*>> out;
    // The chain was gathered from class to root; walking it backwards lists inherited properties
    // first. If the base has A and B and the class has A and C, the result is A, B, C, with A's
    // info from the class.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& [name, info] : (*it)->properties) {
            auto same = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == name; });
            if (same != out.end())
                same->second = &info;  // a class may republish a property with another default
            else
                out.emplace_back(name, &info);
        }
    return out;
}

// ---- property values -------------------------------------------------------

namespace {
// The caller names the property; `what` says which kind of value it is.
[[noreturn]] void WrongKind(const char* what, const char* expected)
{
    throw EReadError(std::string(what) + " expects " + expected);
}
}  // namespace

PropValue ToPropValue(bool v) { return Ident{v ? "true" : "false"}; }

std::int64_t PropInt(const PropValue& v, const char* prop)
{
    if (auto p = std::get_if<std::int64_t>(&v))
        return *p;
    WrongKind(prop, "an integer");
}

double PropFloat(const PropValue& v, const char* prop)
{
    if (auto p = std::get_if<double>(&v))
        return *p;
    // Integers are widened here, but PropInt does not accept a double, not even 1.0.
    if (auto p = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*p);
    WrongKind(prop, "a number");
}

// The reference points into v, so it must not outlive it.
const std::string& PropString(const PropValue& v, const char* prop)
{
    if (auto p = std::get_if<std::string>(&v))
        return *p;
    WrongKind(prop, "a string");
}

const std::string& PropIdent(const PropValue& v, const char* prop)
{
    if (auto p = std::get_if<Ident>(&v))
        return p->name;
    WrongKind(prop, "a name");
}

bool PropBool(const PropValue& v, const char* prop)
{
    const std::string& name = PropIdent(v, prop);
    if (name == "true")
        return true;
    if (name == "false")
        return false;
    WrongKind(prop, "true or false");
}

const IdentSet& PropSet(const PropValue& v, const char* prop)
{
    if (auto p = std::get_if<IdentSet>(&v))
        return *p;
    WrongKind(prop, "a set [a, b]");
}

std::string PropValueText(const PropValue& v)
{
    struct Visitor {
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const
        {
            char buf[40];
            // Nine significant digits can round a double. 2.0 prints as "2" and gains ".0" below;
            // 1e+20, inf and nan already hold an e or n and stay unchanged.
            std::snprintf(buf, sizeof buf, "%.9g", d);
            std::string s = buf;
            // Keep a float recognisable as one when read back.
            if (s.find_first_of(".eEn") == std::string::npos)
                s += ".0";
            return s;
        }
        std::string operator()(const std::string& s) const
        {
            std::string out = "\"";
            // Unsigned, so bytes from 0x80 up compare as large values and print as two hex digits:
            // a newline becomes \x0A.
            for (unsigned char c : s) {
                if (c == '"' || c == '\\') {
                    out += '\\';
                    out += static_cast<char>(c);
                } else if (c < 0x20 || c >= 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
            }
            return out + "\"";
        }
        std::string operator()(const Ident& i) const { return i.name; }
        std::string operator()(const IdentSet& set) const
        {
            std::string out = "[";
            for (std::size_t i = 0; i < set.size(); ++i)
                out += (i ? ", " : "") + set[i];
            return out + "]";
        }
        std::string operator()(const ResourceRef& r) const { return "@" + r.name; }
    };
    return std::visit(Visitor{}, v);
}
