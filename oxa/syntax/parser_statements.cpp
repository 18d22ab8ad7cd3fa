/*
 * Parses statements: statement() picks a method by the current token, and that method reads the
 * statement to its end and returns its node. Where one token cannot decide, as with `{` or a name,
 * a copy of the lexer looks ahead and the parser itself does not move. Simple statements close
 * through endStatement(), which applies the rules for semicolons left out. The builder is told of
 * variables, `with` bodies and `catch` blocks as they are met, so its begin and end calls must
 * stay around exactly the part they belong to.
 */
#include "oxa/syntax/grammar.h"

#include <utility>

namespace Oxa {

namespace {

// Whether the token makes an expression of the "{}" before it.
bool continuesEmptyBraces(const Token& token)
{
    switch (token.type) {
    case TokenType::Increment:
    case TokenType::Decrement:
        // After a line break the operator belongs to the next statement, as in postfix(), and the
        // braces are an empty block.
        return !token.followsLineBreak;
    case TokenType::OpenParen:
    case TokenType::OpenBracket:
    case TokenType::Semicolon:
        return true;
    default:
        return token.is(Operator::Add) || token.is(Operator::Subtract) || token.is(Operator::Divide);
    }
}

} // namespace

StatementNode* Parser::statement()
{
    // Statements nest without braces too, as in `if (a) if (b) ...`, so each one counts as a
    // level.
    const Nesting nesting(*this);
    switch (m_token.type) {
    case TokenType::OpenBrace:
        return atObjectLiteral() ? expressionStatement() : block();
    case TokenType::Semicolon:
        advance();
        return m_builder.make<EmptyStatementNode>();
    case TokenType::Var:
        return varStatement();
    case TokenType::If:
        return ifStatement();
    case TokenType::Do:
        return doStatement();
    case TokenType::While:
        return whileStatement();
    case TokenType::For:
        return forStatement();
    case TokenType::Continue:
        return m_builder.make<ContinueNode>(jumpTarget());
    case TokenType::Break:
        return m_builder.make<BreakNode>(jumpTarget());
    case TokenType::Return:
        return returnStatement();
    case TokenType::Throw:
        return throwStatement();
    case TokenType::With:
        return withStatement();
    case TokenType::Switch:
        return switchStatement();
    case TokenType::Try:
        return tryStatement();
    default:
        return atLabel() ? labelledStatement() : expressionStatement();
    }
}

// The statements of a block or of a switch clause.
StatementList Parser::statementList()
{
    StatementList statements;
    // The closing token is left for the caller. A `case` in a plain block also stops the loop, and
    // block() then fails because it wants a `}`.
    while (!at(TokenType::CloseBrace) && !at(TokenType::Case) && !at(TokenType::Default))
        statements.push_back(statement());
    return statements;
}

// For a "{" that starts a statement. `{a: 1}` is a block with a label, but `{"a": 1}` can only be an object.
bool Parser::atObjectLiteral() const
{
    // The current token is the `{`, so the copy starts with the token behind it.
    Lexer ahead = m_lexer;
    const TokenType first = ahead.lex().type;
    // A string or number cannot be a label, so a colon behind it settles the matter. `{"a"}` has
    // none and stays a block.
    if (first == TokenType::StringLiteral || first == TokenType::NumberLiteral)
        return ahead.lex().type == TokenType::Colon;
    return first == TokenType::CloseBrace && continuesEmptyBraces(ahead.lex());
}

bool Parser::atLabel() const
{
    // A label and an expression can both start with a name, and only the colon tells them apart.
    return at(TokenType::Name) && Lexer(m_lexer).lex().type == TokenType::Colon;
}

// At a semicolon, or where one may be inserted (ES3 7.9).
bool Parser::atStatementEnd() const
{
    return at(TokenType::Semicolon) || at(TokenType::CloseBrace) || at(TokenType::End) || m_token.followsLineBreak;
}

void Parser::endStatement()
{
    if (!atStatementEnd())
        fail();
    // Only a semicolon is taken. In `{ a }` the brace also ends the statement, but block() still
    // needs it.
    accept(TokenType::Semicolon);
}

StatementNode* Parser::block()
{
    expect(TokenType::OpenBrace);
    StatementList statements = statementList();
    expect(TokenType::CloseBrace);
    return m_builder.make<BlockNode>(std::move(statements));
}

StatementNode* Parser::expressionStatement()
{
    Node* value = expression();
    endStatement();
    return m_builder.make<ExprStatementNode>(value);
}

StatementNode* Parser::labelledStatement()
{
    const Identifier label = expectName();
    expect(TokenType::Colon);
    // The inner statement is complete before the LabelNode is made, as its constructor hands the
    // label down to it.
    return m_builder.make<LabelNode>(label, statement());
}

StatementNode* Parser::varStatement()
{
    advance();
    NodeList list = declarations(expectName());
    endStatement();
    return m_builder.make<VarStatementNode>(std::move(list));
}

// Starts behind the first name.
NodeList Parser::declarations(Identifier name)
{
    NodeList list;
    while (true) {
        // Null stands for no initializer. An initializer is an assignment, so the comma in `var a
        // = 1, b` starts the next declaration.
        list.push_back(m_builder.declareVariable(name, accept(TokenType::Assign) ? assignment() : nullptr));
        if (!accept(TokenType::Comma))
            return list;
        name = expectName();
    }
}

StatementNode* Parser::ifStatement()
{
    advance();
    Node* condition = parenthesized();
    StatementNode* thenStatement = statement();
    // The innermost `if` sees the `else` first, so in `if (a) if (b) x; else y;` it belongs to `if
    // (b)`.
    return m_builder.make<IfNode>(condition, thenStatement, accept(TokenType::Else) ? statement() : nullptr);
}

StatementNode* Parser::doStatement()
{
    advance();
    StatementNode* body = statement();
    expect(TokenType::While);
    Node* condition = parenthesized();
    // Optional even without a line break: `do x(); while (c) y();` is two statements.
    accept(TokenType::Semicolon);
    return m_builder.make<DoWhileNode>(body, condition);
}

StatementNode* Parser::whileStatement()
{
    advance();
    Node* condition = parenthesized();
    return m_builder.make<WhileNode>(condition, statement());
}

// An "in" makes a for-in loop only directly behind the first name or left-hand side. Elsewhere it is the operator.
StatementNode* Parser::forStatement()
{
    advance();
    expect(TokenType::OpenParen);
    // Only looked at here, since forLoop() expects the first semicolon itself.
    if (at(TokenType::Semicolon))
        return forLoop(nullptr);
    if (accept(TokenType::Var)) {
        const Identifier name = expectName();
        if (!m_token.is(Operator::In))
            return forLoop(m_builder.make<CommaNode>(declarations(name)));
        // This only declares the name. The loop assigns to a variable node of its own.
        m_builder.declareVariable(name, nullptr);
        return forInLoop(m_builder.variable(name));
    }
    // A unary operator cannot start a for-in target. The head is then null, and expression() reads
    // the initializer from its beginning.
    Node* head = atUnaryOperator() ? nullptr : leftHandSide();
    // In `for (i = 0; ...)` the head is `i`, and expression() goes on from the `=`. A null head
    // never gets to forInLoop(), as the current token is then a unary operator and not `in`.
    return m_token.is(Operator::In) ? forInLoop(head) : forLoop(expression(head));
}

StatementNode* Parser::forInLoop(Node* target)
{
    advance();
    Node* object = expression();
    expect(TokenType::CloseParen);
    return m_builder.make<ForInNode>(target, object, statement());
}

StatementNode* Parser::forLoop(Node* init)
{
    expect(TokenType::Semicolon);
    Node* condition = optionalExpression(TokenType::Semicolon);
    Node* update = optionalExpression(TokenType::CloseParen);
    return m_builder.make<ForNode>(init, condition, update, statement());
}

Node* Parser::optionalExpression(TokenType closer)
{
    // Null records a part that was left out. ForNode takes a missing condition as true.
    Node* value = at(closer) ? nullptr : expression();
    expect(closer);
    return value;
}

// A whole `break` or `continue`. Gives its label, or the null name.
Identifier Parser::jumpTarget()
{
    advance();
    // A line break ends the statement here: a name on the line after `break` starts a statement of
    // its own and is not the label.
    Identifier label = atStatementEnd() ? Identifier() : expectName();
    endStatement();
    return label;
}

StatementNode* Parser::returnStatement()
{
    advance();
    // For the same reason, `return` with its value on the next line returns undefined.
    Node* value = atStatementEnd() ? nullptr : expression();
    endStatement();
    return m_builder.make<ReturnNode>(value);
}

StatementNode* Parser::throwStatement()
{
    advance();
    // A throw needs its value on the same line. Without this check expression() would take one
    // from the next line.
    if (atStatementEnd())
        fail();
    Node* value = expression();
    endStatement();
    return m_builder.make<ThrowNode>(value);
}

StatementNode* Parser::withStatement()
{
    advance();
    Node* object = parenthesized();
    // Comes after the object, which is evaluated outside the scope that it provides.
    m_builder.beginWith();
    StatementNode* body = statement();
    m_builder.endWith();
    return m_builder.make<WithNode>(object, body);
}

StatementNode* Parser::switchStatement()
{
    advance();
    Node* discriminant = parenthesized();
    expect(TokenType::OpenBrace);
    std::vector<CaseClauseNode> clauses;
    bool hasDefault = false;
    while (!accept(TokenType::CloseBrace)) {
        Node* test = nullptr;
        if (accept(TokenType::Case))
            test = expression();
        else if (std::exchange(hasDefault, true) || !accept(TokenType::Default))
            fail();
        expect(TokenType::Colon);
        clauses.push_back({ test, statementList() });
    }
    return m_builder.make<SwitchNode>(discriminant, std::move(clauses));
}

StatementNode* Parser::tryStatement()
{
    advance();
    StatementNode* tryBlock = block();
    Identifier catchName;
    StatementNode* catchBlock = nullptr;
    if (accept(TokenType::Catch)) {
        expect(TokenType::OpenParen);
        catchName = expectName();
        expect(TokenType::CloseParen);
        // Covers only the catch block. The try and finally blocks do not see the caught name.
        m_builder.beginCatch(catchName);
        catchBlock = block();
        m_builder.endCatch();
    }
    StatementNode* finallyBlock = accept(TokenType::Finally) ? block() : nullptr;
    // A `try` needs at least one of the two.
    if (!catchBlock && !finallyBlock)
        fail();
    return m_builder.make<TryNode>(tryBlock, catchName, catchBlock, finallyBlock);
}

} // namespace Oxa
