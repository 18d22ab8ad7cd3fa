/*
 * Evaluates the operators of the language as nodes of the syntax tree. The two factories pick a
 * node class, usually a template instance, when the tree is built, so that most nodes have their
 * operator fixed at compile time. Arithmetic and comparisons go through apply(), which handles two
 * numbers directly and passes other operands, pinned, to the general conversions. Script
 * exceptions are a pending state and not C++ exceptions, so nodes ask hadException() or
 * Runtime::mayContinue() before going on to an effect or to another operand. Operands are
 * evaluated from left to right.
 */
#include "oxa/syntax/operatornodes.h"

#include "oxa/operations.h"

#include <cmath>

namespace Oxa {

namespace {

using enum Operator;

// The library's fmod is several times slower than the processor's division.
double remainderOf(double dividend, double divisor)
{
    // The bounds keep both conversions to int64_t exact and the divisor off zero. NaN fails the
    // comparisons, and a zero dividend is left to fmod, which preserves the sign of -0.
    if (dividend > 0 && dividend < 0x1p53 && divisor >= 1 && divisor < 0x1p53) {
        const auto wholeDividend = int64_t(dividend);
        const auto wholeDivisor = int64_t(divisor);
        // Only whole numbers survive the round trip: 7 and 3 give 1 here, while 7.5 and 2 go to
        // fmod for 1.5.
        if (double(wholeDividend) == dividend && double(wholeDivisor) == divisor)
            return double(wholeDividend % wholeDivisor);
    }
    return std::fmod(dividend, divisor);
}

Value hasInstance(Value function, Value value)
{
    // Comes before the prototype is read, so a primitive value gives false even where the
    // function's prototype is unusable.
    if (!value.isObject())
        return Boolean(false);
    const Imp* prototype = function.get(Names::prototype).imp();
    if (!prototype)
        return Error::create(TypeError, "Invalid prototype encountered in instanceof operation.");
    // The walk starts above the value, so an object is not an instance merely by being the
    // prototype itself.
    const Imp* ancestor = value.imp()->prototype();
    while (ancestor && ancestor != prototype)
        ancestor = ancestor->prototype();
    return Boolean(ancestor != nullptr);
}

// `op` is a constant wherever this is used, so only one case remains.
Q_ALWAYS_INLINE Value applyToNumbers(Operator op, Value left, Value right)
{
    const double a = left.asNumber();
    const double b = right.asNumber();
    switch (op) {
    case Multiply:
        return Number(a * b);
    case Divide:
        return Number(a / b);
    case Remainder:
        return Number(remainderOf(a, b));
    case Add:
        return Number(a + b);
    case Subtract:
        return Number(a - b);
    case ShiftLeft:
        // Only the low five bits of the count matter, so 1 << 33 is 2. Shifting as unsigned and
        // converting afterwards lets a bit reach the sign: 1 << 31 is -2147483648.
        return Number(int32_t(left.toUInt32() << (right.toUInt32() & 31)));
    case ShiftRight:
        return Number(left.toInt32() >> (right.toUInt32() & 31));
    case ShiftRightUnsigned:
        // The left side is unsigned here, so zeros come in from the top: -8 >>> 28 is 15, whereas
        // -8 >> 28 is -1.
        return Number(left.toUInt32() >> (right.toUInt32() & 31));
    case Less:
        return Boolean(a < b);
    case Greater:
        return Boolean(a > b);
    case LessOrEqual:
        return Boolean(a <= b);
    case GreaterOrEqual:
        return Boolean(a >= b);
    case Equal:
    case StrictEqual:
        // Between two numbers the loose and the strict comparison agree. NaN equals nothing,
        // itself included.
        return Boolean(a == b);
    case NotEqual:
    case StrictNotEqual:
        return Boolean(a != b);
    case BitAnd:
        return Number(left.toInt32() & right.toInt32());
    case BitXor:
        return Number(left.toInt32() ^ right.toInt32());
    case BitOr:
        return Number(left.toInt32() | right.toInt32());
    default:
        // And, Or, In and InstanceOf have node classes of their own and do not get here.
        Q_UNREACHABLE();
    }
}

Value applyToValues(Operator op, Value leftValue, Value rightValue)
{
    // Both values are pinned before anything else happens, since the conversions below may run
    // script.
    const OxaO left = leftValue;
    const OxaO right = rightValue;
    if (!Runtime::mayContinue())
        return Undefined();
    switch (op) {
    case Multiply:
        return mult(left, right, '*');
    case Divide:
        return mult(left, right, '/');
    case Remainder:
        return mult(left, right, '%');
    case Add:
        return add(left, right, '+');
    case Subtract:
        return add(left, right, '-');
    case Less:
        // The four comparisons share relation() by swapping operands: a <= b holds when b < a
        // gives 0. The tests are for exactly 1 or 0, so any other result makes the comparison
        // false in both directions.
        return Boolean(relation(left, right) == 1);
    case Greater:
        return Boolean(relation(right, left) == 1);
    case LessOrEqual:
        return Boolean(relation(right, left) == 0);
    case GreaterOrEqual:
        return Boolean(relation(left, right) == 0);
    case Equal:
    case NotEqual:
        return Boolean(equal(left, right) == (op == Equal));
    case StrictEqual:
    case StrictNotEqual:
        return Boolean(strictEqual(left, right) == (op == StrictEqual));
    default: {
        // Shifts and bitwise operators end up here. The left side is converted in a statement of
        // its own, because the order of conversions can be observed by script.
        const Number first(left.toNumber());
        return applyToNumbers(op, first, Number(right.toNumber()));
    }
    }
}

// Kept out of line, so that the path for numbers stays small.
Q_NEVER_INLINE Value applyToOther(Operator op, Value left, const Node& rightNode, Context& context)
{
    // The pin has to exist before the right operand is evaluated. If the left one raised an
    // exception, the right one is not evaluated at all.
    const OxaO pinned = left;
    return hadException() ? Undefined() : applyToValues(op, pinned, rightNode.evaluate(context));
}

// Evaluates the right operand and applies the operator. Two numbers need no pins and no conversions.
template<Operator op>
Q_ALWAYS_INLINE Value apply(Value left, const Node& rightNode, Context& context)
{
    // Tested before the right operand is evaluated, because a left value that is no number must be
    // pinned during that evaluation.
    if (Q_UNLIKELY(!left.isNumber()))
        return applyToOther(op, left, rightNode, context);
    const Value right = rightNode.evaluate(context);
    return Q_LIKELY(right.isNumber()) ? applyToNumbers(op, left, right) : applyToValues(op, left, right);
}

class BinaryNode : public Node {
public:
    BinaryNode(const Node* left, const Node* right)
        : m_left(left)
        , m_right(right)
    {
    }

protected:
    const Node* m_left;
    const Node* m_right;
};

// The multiplicative, additive, shift, relational, equality and bitwise operators.
template<Operator op>
class OperatorNode final : public BinaryNode {
public:
    using BinaryNode::BinaryNode;

private:
    Value compute(Context& context) const override { return apply<op>(m_left->evaluate(context), *m_right, context); }
};

// Reads the old value before evaluating the right side: with x at 1, x += (x = 5) gives 6.
template<Operator op>
class CompoundAssignNode final : public BinaryNode {
public:
    using BinaryNode::BinaryNode;

private:
    Value compute(Context& context) const override
    {
        if (m_left->isLocal())
            return storeLocal(context, m_left->localSlot(), apply<op>(m_left->evaluate(context), *m_right, context));
        // The target is evaluated once and serves for both reading and writing, so a[i++] += 1
        // advances i by one only.
        const Reference target = m_left->evaluateReference(context);
        return store(target, apply<op>(target.getValue(), *m_right, context));
    }
};

template<Operator op>
class BinaryLogicalNode final : public BinaryNode {
public:
    using BinaryNode::BinaryNode;

private:
    Value compute(Context& context) const override
    {
        const Value left = m_left->evaluate(context);
        // Gives an operand itself and not a boolean: 0 || "a" is "a", and 0 && f() is 0 without
        // calling f. The left value needs no pin, as it is not used once the right operand is
        // evaluated.
        return left.toBoolean() == (op == Or) || hadException() ? left : m_right->evaluate(context);
    }
};

class InNode final : public BinaryNode {
public:
    using BinaryNode::BinaryNode;

private:
    Value compute(Context& context) const override
    {
        const OxaO name = m_left->evaluate(context);
        const OxaO object = m_right->evaluate(context);
        if (!Runtime::mayContinue())
            return Undefined();
        // Tested before name.toString(), so a right operand of the wrong type raises its error
        // without converting the left one.
        if (!object.isObject())
            return throwError(TypeError, "Shift expression not an object into IN expression.");
        return Boolean(object.hasProperty(name.toString()));
    }
};

class InstanceOfNode final : public BinaryNode {
public:
    using BinaryNode::BinaryNode;

private:
    Value compute(Context& context) const override
    {
        const OxaO value = m_left->evaluate(context);
        const OxaO function = m_right->evaluate(context);
        if (!Runtime::mayContinue())
            return Undefined();
        // Tested ahead of the value's own type, so 1 instanceof 2 raises an error although 1
        // instanceof F is just false.
        if (!function.implementsCall())
            return throwError(TypeError, "Called instanceof operator on non-function object.");
        return hasInstance(function, value);
    }
};

// Picks the instance of a node template for an operator that is known only at run time.
template<template<Operator> class NodeFor, Operator... candidates>
std::unique_ptr<Node> createFor(Operator op, const Node* left, const Node* right)
{
    // Stays null when the operator is none of the candidates, which lets createBinaryNode() try
    // one group after another.
    std::unique_ptr<Node> node;
    ((op == candidates ? void(node = std::make_unique<NodeFor<candidates>>(left, right)) : void()), ...);
    return node;
}

template<template<Operator> class NodeFor>
std::unique_ptr<Node> createArithmetic(Operator op, const Node* left, const Node* right)
{
    // These are the operators that also have an assigning form, so the plain and the compound
    // nodes can share the list.
    return createFor<NodeFor, Multiply, Divide, Remainder, Add, Subtract, ShiftLeft, ShiftRight, ShiftRightUnsigned,
        BitAnd, BitXor, BitOr>(op, left, right);
}

// Adds the step to what the operand denotes, and gives the number from before.
Q_ALWAYS_INLINE double increment(const Node& operand, int step, Context& context)
{
    // The result is the old value as a number: for a variable holding "5" and a step of 1, this
    // stores 6 and returns 5. If the conversion raised an exception, the local variable keeps its
    // value.
    if (operand.isLocal()) {
        const double old = context.local(operand.localSlot()).toNumber();
        if (!hadException())
            context.local(operand.localSlot()) = Number(old + step);
        return old;
    }
    const Reference target = operand.evaluateReference(context);
    const double old = target.getValue().toNumber();
    target.putValue(Number(old + step));
    return old;
}

const char* typeName(Value value)
{
    switch (value.type()) {
    case UndefinedType:
        return "undefined";
    case BooleanType:
        return "boolean";
    case NumberType:
        return "number";
    case StringType:
        return "string";
    default:
        // Reached by every type without a case above; whether the value can be called decides
        // between the two names.
        return value.implementsCall() ? "function" : "object";
    }
}

} // namespace

// The groups do not overlap, so their order does not affect the result. An operator that is in
// none of them gives null; a new one has to be added to a group or get its own test.
std::unique_ptr<Node> createBinaryNode(Node* left, Operator op, Node* right)
{
    if (op == In)
        return std::make_unique<InNode>(left, right);
    if (op == InstanceOf)
        return std::make_unique<InstanceOfNode>(left, right);
    if (auto logical = createFor<BinaryLogicalNode, And, Or>(op, left, right))
        return logical;
    if (auto arithmetic = createArithmetic<OperatorNode>(op, left, right))
        return arithmetic;
    return createFor<OperatorNode, Less, Greater, LessOrEqual, GreaterOrEqual, Equal, NotEqual, StrictEqual,
        StrictNotEqual>(op, left, right);
}

std::unique_ptr<Node> createCompoundAssignNode(Node* target, Operator op, Node* value)
{
    // Gives null for an operator without an assigning form, such as a comparison.
    return createArithmetic<CompoundAssignNode>(op, target, value);
}

Value Node::store(const Reference& target, const OxaO& value) const
{
    // A pending exception is not replaced by this error, so the first cause is the one that is
    // reported.
    if (!target.isAssignable() && !hadException())
        return throwError(ReferenceError, "Invalid reference.");
    target.putValue(value);
    return value;
}

Value AssignNode::compute(Context& context) const
{
    if (m_target->isLocal())
        return storeLocal(context, m_target->localSlot(), m_value->evaluate(context));
    // The target comes before the value, so a[i] = i = 2 still stores under the old i.
    const Reference target = m_target->evaluateReference(context);
    return store(target, m_value->evaluate(context));
}

Value PostfixNode::compute(Context& context) const
{
    return Number(increment(*m_operand, m_step, context));
}

Value PrefixNode::compute(Context& context) const
{
    // increment() returns the number from before, so the step is added again to give what was
    // stored: from 4, ++x stores 5 and gives 4 + 1.
    return Number(increment(*m_operand, m_step, context) + m_step);
}

Value DeleteNode::compute(Context& context) const
{
    // Needs the place and not its value, so the operand is evaluated as a reference and never read
    // here.
    return Boolean(m_operand->evaluateReference(context).remove());
}

Value VoidNode::compute(Context& context) const
{
    m_operand->evaluate(context);
    return Undefined();
}

Value TypeOfNode::compute(Context& context) const
{
    const Reference operand = m_operand->evaluateReference(context);
    // An unresolved name is recognized before it is read, which is why typeof can be applied to an
    // undeclared variable.
    return String(typeName(operand.isUnresolved() ? Undefined() : operand.getValue()));
}

Value UnaryPlusNode::compute(Context& context) const
{
    return Number(m_operand->evaluate(context).toNumber());
}

Value NegateNode::compute(Context& context) const
{
    // Negates as a double, so 0 becomes -0.
    return Number(-m_operand->evaluate(context).toNumber());
}

Value BitwiseNotNode::compute(Context& context) const
{
    return Number(~m_operand->evaluate(context).toInt32());
}

Value LogicalNotNode::compute(Context& context) const
{
    return Boolean(!m_operand->evaluate(context).toBoolean());
}

Value ConditionalNode::compute(Context& context) const
{
    const bool condition = m_condition->evaluate(context).toBoolean();
    // Only the chosen branch is evaluated, and neither one if the condition raised an exception.
    return hadException() ? Undefined() : (condition ? m_ifTrue : m_ifFalse)->evaluate(context);
}

Value CommaNode::compute(Context& context) const
{
    Value value = Undefined();
    for (const Node* operand : m_operands) {
        // Asked before each operand, so those after a failed one are skipped. Earlier values are
        // dropped and need no pins.
        if (hadException())
            break;
        value = operand->evaluate(context);
    }
    return value;
}

} // namespace Oxa
