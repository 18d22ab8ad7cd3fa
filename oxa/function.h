// Function objects: the bases of built-in and host functions, and the functions written in script.
#pragma once

#include "oxa/object.h"

#include <memory>

namespace Oxa {

class FunctionBodyNode;
class Scope;

// Its prototype is the current interpreter's Function.prototype.
class FunctionImp : public ObjectImp {
public:
    static const TypeInfo info;
    const TypeInfo* typeInfo() const override { return &info; }

    static FunctionImp* cast(Value value)
    {
        Imp* imp = value.imp();
        return imp && imp->implementsCall() ? static_cast<FunctionImp*>(imp) : nullptr;
    }

    const UString& name() const { return m_name.ustring(); }
    void setLength(int length);

    // Calls the function, unless an exception is pending. Undefined or null as `this` stands for the global object.
    // From outside a running script, use OxaScript::call().
    OxaO executeCall(Value thisValue, const List& args);

protected:
    explicit FunctionImp(const Identifier& name);

    // The function and `thisValue` are pinned. `thisValue` is an object, or a string, number or boolean not yet
    // wrapped.
    virtual Value invoke(const OxaO& thisValue, const List& args) = 0;

private:
    Identifier m_name;
};

// A subclass overrides execute().
class InternalFunctionImp : public FunctionImp {
public:
    explicit InternalFunctionImp(int length = -1); // A negative length gives no "length" property.
    explicit InternalFunctionImp(const Identifier& name);

    static const TypeInfo info;
    const TypeInfo* typeInfo() const override { return &info; }
    OxaO toPrimitive(Type hint = UndefinedType) const override;
    UString toString() const override;

    virtual Completion execute(const List& args);
    // For execute(): the object that the function was called on.
    OxaO thisValue() const { return m_thisObject; }

protected:
    Value invoke(const OxaO& thisValue, const List& args) override;

private:
    Value m_thisObject; // Pinned by invoke().
};

// A function that `new` accepts.
class ConstructorImp : public InternalFunctionImp {
public:
    explicit ConstructorImp(int length = 1, const Identifier& name = {});

    static const TypeInfo info;
    const TypeInfo* typeInfo() const override { return &info; }

    static ConstructorImp* dynamicCast(Value value)
    {
        return value.isA(ConstructorType) ? static_cast<ConstructorImp*>(value.imp()) : nullptr;
    }

    Completion execute(const List& args) override;
    virtual Object construct(const List& args) = 0;
};

// A function written in script. It shares the syntax tree that holds its body.
class DeclaredFunctionImp final : public ConstructorImp {
public:
    DeclaredFunctionImp(const Identifier& name, const FunctionBodyNode& body, Scope* scopeChain);

    const FunctionBodyNode& body() const { return *m_body; }
    Scope* scopeChain() const { return m_scopeChain; }

    OxaO get(const Identifier& name) const override;
    Object construct(const List& args) override;
    void mark() const override;

private:
    Value invoke(const OxaO& thisValue, const List& args) override;

    std::shared_ptr<const FunctionBodyNode> m_body;
    Scope* m_scopeChain;
};

} // namespace Oxa
