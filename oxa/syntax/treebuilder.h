// Makes the nodes of one parse, and resolves variables to slots as the parser reports the scopes that it passes.
#pragma once

#include "oxa/syntax/expressionnodes.h"
#include "oxa/syntax/functionnodes.h"
#include "oxa/syntax/operatornodes.h"
#include "oxa/syntax/statementnodes.h"

#include <memory>
#include <utility>
#include <vector>

namespace Oxa {

// After a parse error it is simply dropped, whatever is still open.
class TreeBuilder {
public:
    TreeBuilder();

    void setLine(int line) { m_line = line; } // For the nodes made from now on.

    template<typename T, typename... Args>
    T* make(Args&&... args)
    {
        return adopt(std::make_unique<T>(std::forward<Args>(args)...));
    }

    Node* variable(const Identifier& name);
    Node* member(Node* base, const Identifier& name);
    Node* binary(Node* left, Operator op, Node* right) { return adopt(createBinaryNode(left, op, right)); }
    Node* compoundAssign(Node* target, Operator op, Node* value)
    {
        return adopt(createCompoundAssignNode(target, op, value));
    }

    Node* declareVariable(const Identifier& name, Node* initializer); // The initialiser may be null.
    void declareFunction(const Identifier& name, const FunctionBodyNode* body); // After its endFunction().

    void beginFunction(const std::vector<Identifier>& parameters);
    FunctionBodyNode* endFunction(StatementList statements);
    // Around the body of `with`, and around the block of `catch`.
    void beginWith();
    void endWith();
    void beginCatch(const Identifier& name);
    void endCatch();

    std::shared_ptr<const ProgramNode> finishProgram(StatementList statements);

private:
    static constexpr size_t bytesPerNode = 96; // A typical one, with the lists that point to it.

    // A use of a variable whose declaration has not been found yet.
    struct Use {
        ResolveNode* node;
        bool isInInnerFunction = false;
        bool isByName = false; // A scope on the way may hold the name, which only shows at run time.
    };

    struct OpenScope {
        FunctionBodyNode* function = nullptr; // The innermost one; null in the program itself.
        Identifier catchName;
        std::vector<Use> uses;
        bool callsEval = false;
        bool innerFunctionCallsEval = false;
    };

    template<typename T>
    T* adopt(std::unique_ptr<T> node)
    {
        T* adopted = node.get();
        adopted->m_line = m_line;
        m_tree->nodes.push_back(std::move(node));
        m_tree->bytes.add(bytesPerNode);
        return adopted;
    }

    void openScope(FunctionBodyNode* function, const Identifier& catchName = {});
    OpenScope closeScope();
    void closeBlockScope();
    static void reserveArguments(const OpenScope& scope);
    static std::vector<Use> bindLocals(const OpenScope& scope);

    std::shared_ptr<SyntaxTree> m_tree;
    ProgramNode* m_program = nullptr;
    std::vector<OpenScope> m_scopes;
    int m_line = 1;
};

} // namespace Oxa
