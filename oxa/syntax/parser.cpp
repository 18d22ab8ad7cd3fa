/*
 * Runs a parse from the first token to the finished tree, and holds the token primitives that the
 * expression and statement methods are built on. The parser works with one current token, m_token,
 * so each entry point has to call advance() before anything looks at it. A syntax error is thrown
 * as a Failure from whatever depth it occurs at, and ends here as a null root with the lexer's
 * line.
 */
#include "oxa/syntax/parser.h"

#include "oxa/syntax/grammar.h"

#include <cstdio>
#include <utility>

namespace Oxa {

namespace {
constexpr int maxNesting = 2500;
} // namespace

ParseResult<ProgramNode> parseProgram(std::u16string_view text)
{
    return Parser(text).parseProgram();
}

ParseResult<FunctionBodyNode> parseFunctionBody(std::vector<Identifier> parameters, std::u16string_view text)
{
    return Parser(text).parseFunctionBody(parameters);
}

ParseResult<ProgramNode> Parser::parseProgram()
{
    try {
        advance();
        return { m_builder.finishProgram(sourceElements(TokenType::End)) };
    } catch (const Failure&) {
        return { nullptr, m_lexer.lineNo() };
    }
}

ParseResult<FunctionBodyNode> Parser::parseFunctionBody(const std::vector<Identifier>& parameters)
{
    try {
        advance();
        m_builder.beginFunction(parameters);
        return { m_builder.endFunction(sourceElements(TokenType::End))->share() };
    } catch (const Failure&) {
        return { nullptr, m_lexer.lineNo() };
    }
}

Parser::Nesting::Nesting(Parser& parser)
    : m_parser(parser)
{
    // A plain `x;` takes three levels, in sourceElements(), statement() and assignment(), and each
    // pair of parentheses around the x adds one. Level 2500 still passes.
    if (++parser.m_depth > maxNesting)
        parser.fail();
    // Code run by a script that has used up the stack is no syntax error: what it meets is the overflow.
    if (!Runtime::checkStack())
        parser.fail();
}

void Parser::fail() const
{
    if (at(TokenType::Bad))
        std::fputs("yylex: ERROR.\n", stderr);
    throw Failure();
}

void Parser::advance()
{
    if (!Runtime::mayContinue())
        throw Failure();
    // Taken before lex() moves on, so that line breaks in front of the next token do not count
    // yet.
    m_builder.setLine(m_lexer.lineNo());
    m_token = m_lexer.lex();
}

bool Parser::accept(TokenType type)
{
    if (!at(type))
        return false;
    advance();
    return true;
}

void Parser::expect(TokenType type)
{
    if (!accept(type))
        fail();
}

Identifier Parser::expectName()
{
    // Has to be read first, because expect() replaces the token.
    const std::u16string_view name = m_token.source;
    expect(TokenType::Name);
    return Identifier(name);
}

StatementList Parser::sourceElements(TokenType closer)
{
    const Nesting nesting(*this);
    StatementList statements;
    // If the closer is missing, statement() fails at the end of the text, so the loop cannot run
    // on.
    while (!accept(closer)) {
        // A copy of the lexer peeks one token ahead and leaves the real one in place. `function f`
        // is a declaration, while `function (` starts an expression.
        if (at(TokenType::Function) && Lexer(m_lexer).lex().type == TokenType::Name) {
            advance();
            const Identifier name = expectName();
            m_builder.declareFunction(name, function());
        } else {
            statements.push_back(statement());
        }
    }
    return statements;
}

// The parameters and the body.
FunctionBodyNode* Parser::function()
{
    std::vector<Identifier> parameters;
    expect(TokenType::OpenParen);
    if (!at(TokenType::CloseParen)) {
        do
            parameters.push_back(expectName());
        while (accept(TokenType::Comma));
    }
    expect(TokenType::CloseParen);
    expect(TokenType::OpenBrace);
    m_builder.beginFunction(parameters);
    return m_builder.endFunction(sourceElements(TokenType::CloseBrace));
}

} // namespace Oxa
