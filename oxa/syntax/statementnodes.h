// The statements.
#pragma once

#include "oxa/syntax/nodes.h"

#include <optional>
#include <utility>
#include <vector>

namespace Oxa {

class BlockNode final : public StatementNode {
public:
    explicit BlockNode(StatementList statements)
        : m_statements(std::move(statements))
    {
    }

private:
    Compl run(Context& context) const override;

    StatementList m_statements;
};

class EmptyStatementNode final : public StatementNode {
private:
    Compl run(Context& context) const override;
};

class ExprStatementNode final : public StatementNode {
public:
    explicit ExprStatementNode(Node* expression)
        : m_expression(expression)
    {
    }

private:
    Compl run(Context& context) const override;

    const Node* m_expression;
};

// One declaration, made by TreeBuilder::declareVariable(). The variable exists from the start of the code, so only an
// initialiser has an effect here. Outside functions the slot is negative.
// The declaration itself is made before the code runs; what is left is the assignment of the initialiser, if any.
class VarDeclNode final : public Node {
public:
    explicit VarDeclNode(Node* assignment)
        : m_assignment(assignment)
    {
    }

private:
    Value compute(Context& context) const override;

    const Node* m_assignment;
};

class VarStatementNode final : public StatementNode {
public:
    explicit VarStatementNode(NodeList declarations)
        : m_declarations(std::move(declarations))
    {
    }

private:
    Compl run(Context& context) const override;

    NodeList m_declarations;
};

// The else statement may be null.
class IfNode final : public StatementNode {
public:
    IfNode(Node* condition, StatementNode* thenStatement, StatementNode* elseStatement)
        : m_condition(condition)
        , m_thenStatement(thenStatement)
        , m_elseStatement(elseStatement)
    {
    }

private:
    Compl run(Context& context) const override;

    const Node* m_condition;
    const StatementNode* m_thenStatement;
    const StatementNode* m_elseStatement;
};

class LoopNode : public StatementNode {
public:
    void pushLabel(const Identifier& label) override { m_labels.push_back(label); }

protected:
    explicit LoopNode(StatementNode* body)
        : m_body(body)
    {
    }

    // Runs the body once. Gives the completion of the whole loop if that ends here.
    std::optional<Compl> runBody(Context& context) const;

private:
    const StatementNode* m_body;
    LabelStack m_labels;
};

class DoWhileNode final : public LoopNode {
public:
    DoWhileNode(StatementNode* body, Node* condition)
        : LoopNode(body)
        , m_condition(condition)
    {
    }

private:
    Compl run(Context& context) const override;

    const Node* m_condition;
};

class WhileNode final : public LoopNode {
public:
    WhileNode(Node* condition, StatementNode* body)
        : LoopNode(body)
        , m_condition(condition)
    {
    }

private:
    Compl run(Context& context) const override;

    const Node* m_condition;
};

// Each of the three expressions may be null.
class ForNode final : public LoopNode {
public:
    ForNode(Node* init, Node* condition, Node* update, StatementNode* body)
        : LoopNode(body)
        , m_init(init)
        , m_condition(condition)
        , m_update(update)
    {
    }

private:
    Compl run(Context& context) const override;

    const Node* m_init;
    const Node* m_condition;
    const Node* m_update;
};

// For `for (var x in o)`, x is declared and the target is the variable x.
class ForInNode final : public LoopNode {
public:
    ForInNode(Node* target, Node* object, StatementNode* body)
        : LoopNode(body)
        , m_target(target)
        , m_object(object)
    {
    }

private:
    Compl run(Context& context) const override;

    const Node* m_target;
    const Node* m_object;
};

// The label may be null, here and for `break`.
class ContinueNode final : public StatementNode {
public:
    explicit ContinueNode(Identifier label)
        : m_label(std::move(label))
    {
    }

private:
    Compl run(Context& context) const override;

    Identifier m_label;
};

class BreakNode final : public StatementNode {
public:
    explicit BreakNode(Identifier label)
        : m_label(std::move(label))
    {
    }

private:
    Compl run(Context& context) const override;

    Identifier m_label;
};

// The value may be null.
class ReturnNode final : public StatementNode {
public:
    explicit ReturnNode(Node* value)
        : m_value(value)
    {
    }

private:
    Compl run(Context& context) const override;

    const Node* m_value;
};

class WithNode final : public StatementNode {
public:
    WithNode(Node* object, StatementNode* body)
        : m_object(object)
        , m_body(body)
    {
    }

private:
    Compl run(Context& context) const override;

    const Node* m_object;
    const StatementNode* m_body;
};

struct CaseClauseNode {
    Node* test; // Null for the default clause.
    StatementList statements;
};

class SwitchNode final : public StatementNode {
public:
    SwitchNode(Node* discriminant, std::vector<CaseClauseNode> clauses)
        : m_discriminant(discriminant)
        , m_clauses(std::move(clauses))
    {
    }

private:
    Compl run(Context& context) const override;
    size_t findClause(Context& context) const;

    const Node* m_discriminant;
    std::vector<CaseClauseNode> m_clauses;
};

class LabelNode final : public StatementNode {
public:
    LabelNode(Identifier label, StatementNode* statement);

    void pushLabel(const Identifier& label) override { m_statement->pushLabel(label); }

private:
    Compl run(Context& context) const override;

    Identifier m_label;
    StatementNode* m_statement;
};

class ThrowNode final : public StatementNode {
public:
    explicit ThrowNode(Node* value)
        : m_value(value)
    {
    }

private:
    Compl run(Context& context) const override;

    const Node* m_value;
};

// The catch block or the finally block may be null.
class TryNode final : public StatementNode {
public:
    TryNode(StatementNode* block, Identifier catchName, StatementNode* catchBlock, StatementNode* finallyBlock)
        : m_block(block)
        , m_catchName(std::move(catchName))
        , m_catchBlock(catchBlock)
        , m_finallyBlock(finallyBlock)
    {
    }

private:
    Compl run(Context& context) const override;
    Compl runCatch(Context& context) const;
    Compl runFinally(Context& context, Compl completion) const;

    const StatementNode* m_block;
    Identifier m_catchName;
    const StatementNode* m_catchBlock;
    const StatementNode* m_finallyBlock;
};

} // namespace Oxa
