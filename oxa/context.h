// The state of one piece of running code: its scope chain, its variables and its `this`.
#pragma once

#include "oxa/blockcache.h"
#include "oxa/object.h"

#include <vector>

namespace Oxa {

class DeclaredFunctionImp;
class FunctionBodyNode;
class ProgramNode;

// One link of a scope chain. Chains share their tails.
class Scope final : public Cell {
public:
    Scope(Imp* object, Scope* next)
        : m_object(object)
        , m_next(next)
    {
    }

    Imp* object() const { return m_object; }
    Scope* next() const { return m_next; }
    void mark() const override;

private:
    Imp* m_object;
    Scope* m_next;
};

// The variables of a call, for when a closure, `with` or eval must reach them. Scripts never hold this object.
class ActivationImp final : public Imp {
public:
    explicit ActivationImp(const DeclaredFunctionImp& function);

    static const TypeInfo info;
    const TypeInfo* typeInfo() const override { return &info; }

    Value* locals() { return m_locals.data(); }

    OxaO get(const Identifier& name) const override;
    bool hasProperty(const Identifier& name, bool recursive = true) const override;
    void put(const Identifier& name, const OxaO& value) override;
    bool deleteProperty(const Identifier& name) override;
    void mark() const override;

private:
    const DeclaredFunctionImp& m_function;
    std::vector<Value, CachingAllocator<Value>> m_locals;
};

using LabelStack = std::vector<Identifier>;

// Lives on the native stack, and is current for as long. Everything that it holds is a root.
class Context {
public:
    // Global or eval code.
    Context(Scope* scopeChain, Imp* variableObject, Value thisValue);
    // Function code. `localStorage` has room for the function's variables, unless it needs an activation.
    Context(const DeclaredFunctionImp& function, Value thisValue, const List& args, Value* localStorage);
    ~Context() { s_current = m_caller; }
    Q_DISABLE_COPY_MOVE(Context)

    static Context* current() { return s_current; }
    static void markAll();
    // The arguments object of the function's innermost call, or null when it is not running.
    static Value argumentsOf(const DeclaredFunctionImp& function);

    // Runs eval code with this context's variables and `this`. Gives its value, or undefined.
    OxaO runEval(const ProgramNode& program);

    Value thisValue() const { return m_thisValue; }
    Imp* variableObject() const { return m_variableObject; } // Null for a call without an activation.
    Value& local(int slot) { return m_locals[slot]; }
    Value argumentsObject();

    Scope* scopeChain() const { return m_scopeChain; }
    void pushScope(Imp* object) { m_scopeChain = new Scope(object, m_scopeChain); }
    void popScope() { m_scopeChain = m_scopeChain->next(); }

    // Statements return only the type of their completion; its value and its target label are here.
    Value result() const { return m_result; }
    void setResult(Value value) { m_result = value; }
    const Identifier& target() const { return *m_target; }
    void setTarget(const Identifier& label) { m_target = &label; }
    LabelStack& seenLabels() { return m_seenLabels; }

private:
    OxaO runEval(const ProgramNode& program, Scope* scopeChain, Imp* variableObject) const;
    void mark() const;

    static inline Context* s_current = nullptr;

    Context* m_caller = s_current;
    Scope* m_scopeChain;
    Imp* m_variableObject = nullptr;
    Value m_thisValue;
    Value* m_locals = nullptr;
    const DeclaredFunctionImp* m_function = nullptr;
    const List* m_args = nullptr;
    Value m_argumentsObject;
    Value m_result;
    const Identifier* m_target = nullptr;
    LabelStack m_seenLabels;
};

} // namespace Oxa
