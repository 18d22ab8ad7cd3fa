/*
 * Parses expressions by recursive descent, from the loosest binding to the tightest: expression()
 * takes the commas, then come assignment(), conditional(), binary(), unary(), postfix(),
 * leftHandSide() and primary(). Parsing never backs up, so a left-hand side that forStatement()
 * has already read is handed in as `head` instead of being read again. A token that fits nowhere
 * ends in fail(), which throws, so callers need not check the nodes they get for null.
 */
#include "oxa/syntax/grammar.h"

#include <utility>

namespace Oxa {

namespace {

// Loosest first. The order matters, because binary() compares these values and adds one to them:
// LogicalOr is 0, Additive 8 and Multiplicative 9.
enum Precedence {
    LogicalOr,
    LogicalAnd,
    BitwiseOr,
    BitwiseXor,
    BitwiseAnd,
    Equality,
    Relational,
    Shift,
    Additive,
    Multiplicative,
};

Precedence precedenceOf(Operator op)
{
    switch (op) {
    case Operator::Multiply:
    case Operator::Divide:
    case Operator::Remainder:
        return Multiplicative;
    case Operator::Add:
    case Operator::Subtract:
        return Additive;
    case Operator::ShiftLeft:
    case Operator::ShiftRight:
    case Operator::ShiftRightUnsigned:
        return Shift;
    case Operator::Less:
    case Operator::Greater:
    case Operator::LessOrEqual:
    case Operator::GreaterOrEqual:
    case Operator::InstanceOf:
    case Operator::In:
        return Relational;
    case Operator::Equal:
    case Operator::NotEqual:
    case Operator::StrictEqual:
    case Operator::StrictNotEqual:
        return Equality;
    case Operator::BitAnd:
        return BitwiseAnd;
    case Operator::BitXor:
        return BitwiseXor;
    case Operator::BitOr:
        return BitwiseOr;
    case Operator::And:
        return LogicalAnd;
    case Operator::Or:
        return LogicalOr;
    }
    Q_UNREACHABLE();
}

} // namespace

// A null `head` means that nothing has been read yet. Otherwise it is the start of the first
// operand, and parsing goes on behind it.
Node* Parser::expression(Node* head)
{
    Node* first = assignment(head);
    if (!at(TokenType::Comma))
        return first;
    NodeList operands { first };
    while (accept(TokenType::Comma))
        operands.push_back(assignment());
    return m_builder.make<CommaNode>(std::move(operands));
}

Node* Parser::parenthesized()
{
    expect(TokenType::OpenParen);
    Node* value = expression();
    expect(TokenType::CloseParen);
    return value;
}

// Reads a left-hand side first and only then learns from the next token whether it is a target or
// the first operand of something larger. The right side calls assignment() again, so `a = b = c`
// groups as `a = (b = c)`.
Node* Parser::assignment(Node* head)
{
    const Nesting nesting(*this);
    // What starts with a unary operator is no target. In `-a = 1` the `=` is left over, and
    // endStatement() fails on it.
    if (!head && atUnaryOperator())
        return conditional(binary(unary(), LogicalOr));
    if (!head)
        head = leftHandSide();
    if (accept(TokenType::Assign))
        return m_builder.make<AssignNode>(head, assignment());
    // Saved before accept(), which replaces the token when it matches.
    const Operator op = m_token.op;
    if (accept(TokenType::CompoundAssign))
        return m_builder.compoundAssign(head, op, assignment());
    return conditional(binary(postfix(head), LogicalOr));
}

Node* Parser::conditional(Node* condition)
{
    if (!accept(TokenType::Question))
        return condition;
    // Both branches are whole assignments, so they may hold an `=` or another conditional, but a
    // comma only in parentheses.
    Node* ifTrue = assignment();
    expect(TokenType::Colon);
    return m_builder.make<ConditionalNode>(condition, ifTrue, assignment());
}

// Applies to `left` the operators that bind at least as tightly as `minPrecedence`.
Node* Parser::binary(Node* left, int minPrecedence)
{
    // In `a + b * c` the call for the right side of `+` starts with b and a minimum of 9. `*` has
    // 9, so that call takes it, and the sum gets `b * c` as its right side.
    while (at(TokenType::Binary) && precedenceOf(m_token.op) >= minPrecedence) {
        const Operator op = m_token.op;
        advance();
        // The added one makes equal operators group to the left: in `a - b - c` the inner call
        // wants at least 9, leaves the second `-` alone, and this loop applies it to `a - b`.
        left = m_builder.binary(left, op, binary(unary(), precedenceOf(op) + 1));
    }
    return left;
}

// Plus and minus are also binary operators, so this may be asked only where an operand is due.
bool Parser::atUnaryOperator() const
{
    return at(TokenType::Delete) || at(TokenType::Void) || at(TokenType::TypeOf) || at(TokenType::Increment)
        || at(TokenType::Decrement) || at(TokenType::LogicalNot) || at(TokenType::BitwiseNot)
        || m_token.is(Operator::Add) || m_token.is(Operator::Subtract);
}

Node* Parser::unary()
{
    if (!atUnaryOperator())
        return postfix(leftHandSide());
    // Counted only when there is an operator, since only then does the method call itself.
    const Nesting nesting(*this);
    // The kind of operator is noted before advance(), as the node can be made only once its
    // operand has been read.
    const TokenType type = m_token.type;
    const bool isMinus = m_token.is(Operator::Subtract);
    advance();
    // The operand takes its own postfix operator along, so `-x++` negates the result of `x++`.
    Node* operand = unary();
    switch (type) {
    case TokenType::Delete:
        return m_builder.make<DeleteNode>(operand);
    case TokenType::Void:
        return m_builder.make<VoidNode>(operand);
    case TokenType::TypeOf:
        return m_builder.make<TypeOfNode>(operand);
    case TokenType::Increment:
        return m_builder.make<PrefixNode>(operand, 1);
    case TokenType::Decrement:
        return m_builder.make<PrefixNode>(operand, -1);
    case TokenType::LogicalNot:
        return m_builder.make<LogicalNotNode>(operand);
    case TokenType::BitwiseNot:
        return m_builder.make<BitwiseNotNode>(operand);
    default:
        if (isMinus)
            return m_builder.make<NegateNode>(operand);
        return m_builder.make<UnaryPlusNode>(operand);
    }
}

Node* Parser::postfix(Node* operand)
{
    if (m_token.followsLineBreak) // Then "++" and "--" belong to the next statement.
        return operand;
    if (accept(TokenType::Increment))
        return m_builder.make<PostfixNode>(operand, 1);
    if (accept(TokenType::Decrement))
        return m_builder.make<PostfixNode>(operand, -1);
    return operand;
}

Node* Parser::leftHandSide()
{
    Node* node = memberExpression();
    // Each round takes one call and the accessors behind it, so `f(1)(2).x` becomes a call of f, a
    // call of its result, and then a member.
    while (at(TokenType::OpenParen))
        node = accessors(m_builder.make<FunctionCallNode>(node, arguments()));
    return node;
}

// Holds no call: the first argument list belongs to the innermost `new`.
Node* Parser::memberExpression()
{
    if (!accept(TokenType::New))
        return accessors(primary());
    const Nesting nesting(*this);
    Node* callee = memberExpression();
    // In `new a.b(1).c(2)` the callee is `a.b`, (1) goes to the `new`, and `.c` is read from the
    // new object. The (2) is left for leftHandSide(), which makes it a call. Without parentheses
    // the list is empty.
    return accessors(m_builder.make<NewExprNode>(callee, at(TokenType::OpenParen) ? arguments() : NodeList()));
}

Node* Parser::accessors(Node* base)
{
    while (true) {
        if (accept(TokenType::Dot)) {
            base = m_builder.member(base, expectName());
        } else if (accept(TokenType::OpenBracket)) {
            Node* index = expression();
            expect(TokenType::CloseBracket);
            base = m_builder.make<AccessorNode1>(base, index);
        } else {
            return base;
        }
    }
}

NodeList Parser::arguments()
{
    NodeList list;
    expect(TokenType::OpenParen);
    if (!at(TokenType::CloseParen)) {
        // The elements are assignments because a comma separates them here; `f((a, b))` passes one
        // argument. After a comma another one must follow, so `f(a,)` fails.
        do
            list.push_back(assignment());
        while (accept(TokenType::Comma));
    }
    expect(TokenType::CloseParen);
    return list;
}

Node* Parser::primary()
{
    switch (m_token.type) {
    case TokenType::Name:
        return m_builder.variable(expectName());
    case TokenType::OpenParen:
        return parenthesized();
    case TokenType::OpenBracket:
        return arrayLiteral();
    case TokenType::OpenBrace:
        return objectLiteral();
    case TokenType::Function:
        advance();
        return m_builder.make<FuncExprNode>(function());
    // Where an operand is due, a division sign can only open a regular expression. One that starts
    // with `/=` arrives as a CompoundAssign token. The other operators fail in regExpLiteral().
    case TokenType::Binary:
    case TokenType::CompoundAssign:
        return regExpLiteral();
    default:
        // The node is made before advance(), because it takes its number or string from the
        // current token.
        Node* node = singleToken();
        advance();
        return node;
    }
}

// The node for the current token, which is left in place.
Node* Parser::singleToken()
{
    switch (m_token.type) {
    case TokenType::This:
        return m_builder.make<ThisNode>();
    case TokenType::Null:
        return m_builder.make<NullNode>();
    case TokenType::True:
    case TokenType::False:
        return m_builder.make<BooleanNode>(at(TokenType::True));
    case TokenType::NumberLiteral:
        return m_builder.make<NumberNode>(m_token.number);
    case TokenType::StringLiteral:
        return m_builder.make<StringNode>(m_token.string);
    default:
        fail();
    }
}

Node* Parser::regExpLiteral()
{
    if (m_token.op != Operator::Divide)
        fail();
    // The lexer has read only the opening `/` or `/=` so far. It must scan the rest as a pattern
    // before advance() would split it into ordinary tokens.
    const std::optional<Lexer::RegExpLiteral> literal = m_lexer.scanRegExp();
    if (!literal)
        fail();
    advance();
    return m_builder.make<RegExpNode>(literal->pattern, literal->flags);
}

Node* Parser::arrayLiteral()
{
    NodeList elements;
    advance();
    while (!at(TokenType::CloseBracket)) {
        // A comma where an element is due stands for a hole, kept as null: `[1,,2]` gives 1, null
        // and 2. The comma after an element is taken below, so `[1,]` has one element.
        elements.push_back(at(TokenType::Comma) ? nullptr : assignment());
        if (!accept(TokenType::Comma))
            break;
    }
    expect(TokenType::CloseBracket);
    return m_builder.make<ArrayNode>(std::move(elements));
}

Node* Parser::objectLiteral()
{
    std::vector<PropertyValueNode> properties;
    advance();
    if (!at(TokenType::CloseBrace)) {
        // Unlike an array, an object takes no comma at its end: `{a: 1,}` fails in propertyName().
        do {
            const Identifier name = propertyName();
            expect(TokenType::Colon);
            properties.push_back({ name, assignment() });
        } while (accept(TokenType::Comma));
    }
    expect(TokenType::CloseBrace);
    return m_builder.make<ObjectLiteralNode>(std::move(properties));
}

Identifier Parser::propertyName()
{
    if (!at(TokenType::StringLiteral) && !at(TokenType::NumberLiteral))
        return expectName();
    // A number is named by its value and not by its spelling, so `1` and `1.0` are the same
    // property.
    const UString name = at(TokenType::StringLiteral) ? m_token.string : UString::from(m_token.number);
    advance();
    return name;
}

} // namespace Oxa
