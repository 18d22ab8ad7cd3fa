// The operators and assignment.
#pragma once

#include "oxa/syntax/nodes.h"

#include <memory>
#include <utility>

namespace Oxa {

// Gives the tree its nodes for the operators, from `a + b` and `a += b` through `++` and `typeof`
// to `?:`, `=` and the comma. A binary or compound operator is named by an Operator value and made
// by a factory function; the others have classes that the parser builds directly. The nodes keep
// plain pointers to their operands and free none of them: the root of the parse result owns the
// whole tree. The order of the enumerators says nothing about binding, which precedenceOf() in the
// parser decides.
enum class Operator {
    Multiply,
    Divide,
    Remainder,
    Add,
    Subtract,
    ShiftLeft,
    ShiftRight,
    ShiftRightUnsigned,
    Less,
    Greater,
    LessOrEqual,
    GreaterOrEqual,
    InstanceOf,
    In,
    Equal,
    NotEqual,
    StrictEqual,
    StrictNotEqual,
    BitAnd,
    BitXor,
    BitOr,
    And,
    Or,
};

// The node for `left op right`. Each operator has a class of its own, so that none is chosen at run time.
std::unique_ptr<Node> createBinaryNode(Node* left, Operator op, Node* right);
// The node for `target op= value`.
std::unique_ptr<Node> createCompoundAssignNode(Node* target, Operator op, Node* value);

// The step is 1 for ++ and -1 for --.
class PostfixNode final : public Node {
public:
    PostfixNode(Node* operand, int step)
        : m_operand(operand)
        , m_step(step)
    {
    }

private:
    Value compute(Context& context) const override;

    const Node* m_operand;
    int m_step;
};

// With x at 5, `++x` gives 6, the value after the step, where `x++` gives 5. The step itself is
// the same as in PostfixNode.
class PrefixNode final : public Node {
public:
    PrefixNode(Node* operand, int step)
        : m_operand(operand)
        , m_step(step)
    {
    }

private:
    Value compute(Context& context) const override;

    const Node* m_operand;
    int m_step;
};

// The operand is kept as a node, since `delete` acts on the property it refers to and not on its
// value.
class DeleteNode final : public Node {
public:
    explicit DeleteNode(Node* operand)
        : m_operand(operand)
    {
    }

private:
    Value compute(Context& context) const override;

    const Node* m_operand;
};

class VoidNode final : public Node {
public:
    explicit VoidNode(Node* operand)
        : m_operand(operand)
    {
    }

private:
    Value compute(Context& context) const override;

    const Node* m_operand;
};

class TypeOfNode final : public Node {
public:
    explicit TypeOfNode(Node* operand)
        : m_operand(operand)
    {
    }

private:
    Value compute(Context& context) const override;

    const Node* m_operand;
};

class UnaryPlusNode final : public Node {
public:
    explicit UnaryPlusNode(Node* operand)
        : m_operand(operand)
    {
    }

private:
    Value compute(Context& context) const override;

    const Node* m_operand;
};

// The literal in `-1` is one of these too, around a NumberNode for 1.
class NegateNode final : public Node {
public:
    explicit NegateNode(Node* operand)
        : m_operand(operand)
    {
    }

private:
    Value compute(Context& context) const override;

    const Node* m_operand;
};

class BitwiseNotNode final : public Node {
public:
    explicit BitwiseNotNode(Node* operand)
        : m_operand(operand)
    {
    }

private:
    Value compute(Context& context) const override;

    const Node* m_operand;
};

class LogicalNotNode final : public Node {
public:
    explicit LogicalNotNode(Node* operand)
        : m_operand(operand)
    {
    }

private:
    Value compute(Context& context) const override;

    const Node* m_operand;
};

class ConditionalNode final : public Node {
public:
    ConditionalNode(Node* condition, Node* ifTrue, Node* ifFalse)
        : m_condition(condition)
        , m_ifTrue(ifTrue)
        , m_ifFalse(ifFalse)
    {
    }

private:
    Value compute(Context& context) const override;

    const Node* m_condition;
    const Node* m_ifTrue;
    // Holds the rest of a chain: in `a ? b : c ? d : e` this is the node for `c ? d : e`.
    const Node* m_ifFalse;
};

class AssignNode final : public Node {
public:
    AssignNode(Node* target, Node* value)
        : m_target(target)
        , m_value(value)
    {
    }

private:
    Value compute(Context& context) const override;

    const Node* m_target;
    // For `a = b = 1` this is the AssignNode for `b = 1`.
    const Node* m_value;
};

// Also the declarations of one `var`.
class CommaNode final : public Node {
public:
    explicit CommaNode(NodeList operands)
        : m_operands(std::move(operands))
    {
    }

private:
    Value compute(Context& context) const override;

    // Never empty. A comma expression has two operands or more, but `for (var i = 0; ...)` gives a
    // list of one.
    NodeList m_operands;
};

} // namespace Oxa
