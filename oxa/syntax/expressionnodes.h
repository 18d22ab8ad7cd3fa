// Literals, variables, property access and calls. Parentheses need no node.
#pragma once

#include "oxa/syntax/nodes.h"

#include <memory>
#include <utility>
#include <vector>

namespace Oxa {

// A declaration is enough, as only a shared_ptr to it is held here.
class RegExp;

// The value is made once, with the node, and each evaluation yields that same value. Holding it in
// an OxaO keeps it alive between evaluations.
class LiteralNode : public Node {
protected:
    explicit LiteralNode(const OxaO& value)
        : m_value(value)
    {
        // Inherited from Node, which thereby knows the value without the virtual compute().
        m_constant = value;
    }

private:
    Value compute(Context&) const override { return m_value; }

    OxaO m_value;
};

class NullNode final : public LiteralNode {
public:
    NullNode()
        : LiteralNode(Null())
    {
    }
};

class BooleanNode final : public LiteralNode {
public:
    explicit BooleanNode(bool value)
        : LiteralNode(Boolean(value))
    {
    }
};

class NumberNode final : public LiteralNode {
public:
    explicit NumberNode(double value)
        : LiteralNode(Number(value))
    {
    }
};

class StringNode final : public LiteralNode {
public:
    explicit StringNode(const UString& value)
        : LiteralNode(String(value))
    {
    }
};

// No LiteralNode, because a regular expression is an object that script can change: each
// evaluation asks createRegExp() for one.
class RegExpNode final : public Node {
public:
    RegExpNode(UString pattern, UString flags)
        : m_pattern(std::move(pattern))
        , m_flags(std::move(flags))
    {
    }

private:
    Value compute(Context& context) const override;

    UString m_pattern;
    UString m_flags;
    // Mutable so that compute(), which is const, can pass it to createRegExp() in writable form.
    mutable std::shared_ptr<const RegExp> m_compiled;
};

class ThisNode final : public Node {
private:
    Value compute(Context& context) const override;
};

// A variable. Made by TreeBuilder::variable(), which binds it as closely as the text allows; what stays unbound is
// looked up by name along the scope chain.
class ResolveNode final : public Node {
public:
    explicit ResolveNode(Identifier name)
        : m_name(std::move(name))
    {
    }

    const Identifier& name() const { return m_name; }
    // To be called once for each scope, from the innermost outwards, that cannot hold the name.
    // Skipping a scope that might hold it would make the lookup miss a variable.
    void skipScope() { ++m_skippedScopes; }
    void bindToLocal(int slot) { m_localSlot = slot; }
    // The slot counts in the activation reached after the skipped scopes, so it is valid only
    // together with their final number. One skipped scope and slot 2 mean the third local of the
    // second scope's activation.
    void bindToOuter(int slot) { m_outerSlot = slot; }

    Reference evaluateReference(Context& context) const override;

private:
    Value compute(Context& context) const override;
    Scope* firstScope(const Context& context) const;
    Value& outerVariable(const Context& context) const;
    Property* findOwnGlobal(const Scope& scope) const;

    Identifier m_name;
    int m_skippedScopes = 0; // Known not to hold the name.
    int m_outerSlot = -1; // In the activation that follows these.
    // Where findOwnGlobal() last found the name. Any start value will do, since the name at that
    // position is compared before it is used.
    mutable uint32_t m_globalPosition = 0;
};

// A null element is a hole: [1,,] has the elements 1 and null.
class ArrayNode final : public Node {
public:
    explicit ArrayNode(NodeList elements)
        : m_elements(std::move(elements))
    {
    }

private:
    Value compute(Context& context) const override;

    NodeList m_elements;
};

// The value is not owned, and the order in the list is the order of evaluation.
struct PropertyValueNode {
    Identifier name;
    Node* value;
};

class ObjectLiteralNode final : public Node {
public:
    explicit ObjectLiteralNode(std::vector<PropertyValueNode> properties)
        : m_properties(std::move(properties))
    {
    }

private:
    Value compute(Context& context) const override;

    std::vector<PropertyValueNode> m_properties;
};

// base[index]
class AccessorNode1 final : public Node {
public:
    AccessorNode1(Node* base, Node* index)
        : m_base(base)
        , m_index(index)
    {
    }

    Reference evaluateReference(Context& context) const override;

private:
    Value compute(Context& context) const override;

    // Plain pointers, as in the other nodes: the SyntaxTree owns all nodes of a parse, so it must
    // outlive any evaluation of them.
    const Node* m_base;
    const Node* m_index;
};

// base.name, made by TreeBuilder::member().
class AccessorNode2 final : public Node {
public:
    AccessorNode2(Node* base, Identifier name)
        : m_base(base)
        , m_name(std::move(name))
    {
    }

    Reference evaluateReference(Context& context) const override;

private:
    Value compute(Context& context) const override;

    const Node* m_base;
    Identifier m_name;
};

class NewExprNode final : public Node {
public:
    NewExprNode(Node* callee, NodeList arguments)
        : m_callee(callee)
        , m_arguments(std::move(arguments))
    {
    }

private:
    Value compute(Context& context) const override;

    // Evaluated as a mere value, since construct() takes no this-object.
    const Node* m_callee;
    NodeList m_arguments;
};

// The callee is evaluated as a reference, not a value, because a.f() needs a as its this-object
// and a refused call is reported by its name.
class FunctionCallNode final : public Node {
public:
    FunctionCallNode(Node* callee, NodeList arguments)
        : m_callee(callee)
        , m_arguments(std::move(arguments))
    {
    }

private:
    Value compute(Context& context) const override;
    // Reports the failed call on stderr and raises the TypeError. Only for a callee that is no
    // function, with no exception pending.
    Value refuseCall(const Reference& reference, Value callee) const;

    const Node* m_callee;
    NodeList m_arguments;
};

} // namespace Oxa
