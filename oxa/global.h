// The global object of an interpreter, which also holds the built-in prototypes out of scripts' reach.
#pragma once

#include "oxa/object.h"

#include <array>
#include <functional>
#include <memory>

namespace Oxa {

// The embedder makes its window the prototype. New globals that are not declared with `var` are then stored there.
class GlobalImp final : public ObjectImp {
public:
    GlobalImp(); // With NaN, Infinity, undefined and empty prototypes, which installBuiltins() fills.

    ObjectImp* prototypeFor(Class objectClass) const { return m_prototypes[objectClass]; }
    ObjectImp* objectPrototype() const { return prototypeFor(ObjectClass); }
    ObjectImp* functionPrototype() const { return prototypeFor(FunctionClass); }

    // Values that the embedder keeps for each global object. An unknown key gives the empty value.
    OxaO hidden(const Identifier& key) const;
    void setHidden(const Identifier& key, Value value);

    OxaO filter() const { return m_filter; } // Null until one is set.
    void setFilter(Value filter) { m_filter = filter; }
    void* extra() const { return m_extra; }
    void setExtra(void* extra) { m_extra = extra; }

    // Asked whenever the script of another interpreter touches this object. When it refuses, reads and writes go
    // straight to the prototype, and nothing can be deleted or enumerated.
    void setAccessTest(std::function<bool()> test) { m_accessTest = std::move(test); }
    bool allowsAccess() const override;

    // Global objects that share an identity compare as one object, as the pages that one window shows in turn do.
    // Without one, the object is compared as itself.
    void setIdentity(std::shared_ptr<const void> identity) { m_identity = std::move(identity); }
    const void* identity() const { return m_identity ? m_identity.get() : this; }

    using Imp::put;
    OxaO get(const Identifier& name) const override;
    bool hasProperty(const Identifier& name, bool recursive = true) const override;
    void put(const Identifier& name, const OxaO& value) override;
    bool deleteProperty(const Identifier& name) override;
    void mark() const override;

private:
    std::array<ObjectImp*, FunctionClass + 1> m_prototypes {};
    PropertyMap m_hidden;
    std::function<bool()> m_accessTest;
    std::shared_ptr<const void> m_identity;
    Value m_filter = Null();
    void* m_extra = nullptr;
};

namespace Global {
// The global object of the current interpreter, of which there must be one.
GlobalImp& current();
} // namespace Global

} // namespace Oxa
