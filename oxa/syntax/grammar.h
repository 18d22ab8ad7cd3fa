// The recursive-descent parser behind parser.h. Each rule starts at its first token and stops behind its last.
#pragma once

#include "oxa/syntax/lexer.h"
#include "oxa/syntax/parser.h"
#include "oxa/syntax/treebuilder.h"

#include <string_view>
#include <vector>

namespace Oxa {

// Serves for one text. No script runs meanwhile, so it has the current interpreter's lexer to itself.
class Parser {
public:
    explicit Parser(std::u16string_view text)
        : m_lexer(*Lexer::curr())
    {
        m_lexer.setCode(text);
    }

    ParseResult<ProgramNode> parseProgram();
    ParseResult<FunctionBodyNode> parseFunctionBody(const std::vector<Identifier>& parameters);

private:
    struct Failure {}; // Thrown by fail(), and caught by the two entry points.

    // Counts one level of recursion, and fails the parse when there are too many.
    class Nesting {
    public:
        explicit Nesting(Parser& parser);
        ~Nesting() { --m_parser.m_depth; }
        Q_DISABLE_COPY_MOVE(Nesting)

    private:
        Parser& m_parser;
    };

    // parser.cpp
    [[noreturn]] void fail() const;
    void advance();
    bool at(TokenType type) const { return m_token.type == type; }
    bool accept(TokenType type);
    void expect(TokenType type);
    Identifier expectName();
    StatementList sourceElements(TokenType closer);
    FunctionBodyNode* function();

    // parser_statements.cpp
    StatementNode* statement();
    StatementList statementList();
    bool atObjectLiteral() const;
    bool atLabel() const;
    bool atStatementEnd() const;
    void endStatement();
    StatementNode* block();
    StatementNode* expressionStatement();
    StatementNode* labelledStatement();
    StatementNode* varStatement();
    NodeList declarations(Identifier name);
    StatementNode* ifStatement();
    StatementNode* doStatement();
    StatementNode* whileStatement();
    StatementNode* forStatement();
    StatementNode* forInLoop(Node* target);
    StatementNode* forLoop(Node* init);
    Node* optionalExpression(TokenType closer);
    Identifier jumpTarget();
    StatementNode* returnStatement();
    StatementNode* throwStatement();
    StatementNode* withStatement();
    StatementNode* switchStatement();
    StatementNode* tryStatement();

    // parser_expressions.cpp. `head` is a left-hand side with which the caller has found the expression to begin.
    Node* expression(Node* head = nullptr);
    Node* parenthesized();
    Node* assignment(Node* head = nullptr);
    Node* conditional(Node* condition);
    Node* binary(Node* left, int minPrecedence);
    bool atUnaryOperator() const;
    Node* unary();
    Node* postfix(Node* operand);
    Node* leftHandSide();
    Node* memberExpression();
    Node* accessors(Node* base);
    NodeList arguments();
    Node* primary();
    Node* singleToken();
    Node* regExpLiteral();
    Node* arrayLiteral();
    Node* objectLiteral();
    Identifier propertyName();

    Lexer& m_lexer;
    Token m_token;
    TreeBuilder m_builder;
    int m_depth = 0;
};

} // namespace Oxa
