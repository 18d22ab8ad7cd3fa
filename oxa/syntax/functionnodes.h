// Programs, function bodies, and the tree that owns their nodes.
#pragma once

#include "oxa/heldbytes.h"
#include "oxa/syntax/nodes.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Oxa {

class FunctionBodyNode;

// Owns the nodes of one parse. It is shared by the evaluation that runs it and by the functions made from it.
struct SyntaxTree : std::enable_shared_from_this<SyntaxTree> {
    std::vector<std::unique_ptr<TreeNode>> nodes;
    HeldBytes bytes;
};

struct FuncDeclNode {
    Identifier name;
    const FunctionBodyNode* body;
    int slot; // Negative in a program.
};

// A function's code, and the slot of each of its parameters, variables and inner functions.
class FunctionBodyNode final : public TreeNode {
public:
    explicit FunctionBodyNode(const SyntaxTree& tree)
        : m_tree(tree)
    {
    }

    std::shared_ptr<const FunctionBodyNode> share() const { return { m_tree.shared_from_this(), this }; }

    int parameterCount() const { return int(m_parameterSlots.size()); }
    int slotCount() const { return int(m_slots.size()); }
    int slotOf(const Identifier& name) const; // Negative for a name that is not local.
    bool needsActivation() const { return m_needsActivation; }

    // Runs the function in its fresh context, and gives what it returns.
    Value execute(Context& context, const List& args) const;

private:
    friend class TreeBuilder;

    int addSlot(const Identifier& name);

    const SyntaxTree& m_tree;
    std::unordered_map<Identifier, int> m_slots;
    std::vector<int> m_parameterSlots;
    int m_argumentsSlot = -1; // Only a function that can name "arguments" has one.
    bool m_needsActivation = false;
    std::vector<FuncDeclNode> m_functions;
    StatementList m_statements;
};

// Global or eval code, whose declarations become properties of the variable object.
class ProgramNode final : public TreeNode {
public:
    Compl execute(Context& context) const;

private:
    friend class TreeBuilder;

    std::vector<Identifier> m_variables;
    std::vector<FuncDeclNode> m_functions;
    StatementList m_statements;
};

class FuncExprNode final : public Node {
public:
    explicit FuncExprNode(FunctionBodyNode* body)
        : m_body(body)
    {
    }

private:
    Value compute(Context& context) const override;

    const FunctionBodyNode* m_body;
};

} // namespace Oxa
