#include "oxa/syntax/treebuilder.h"

#include <algorithm>

namespace Oxa {

TreeBuilder::TreeBuilder()
    : m_tree(std::make_shared<SyntaxTree>())
{
    m_program = make<ProgramNode>();
    openScope(nullptr);
}

void TreeBuilder::openScope(FunctionBodyNode* function, const Identifier& catchName)
{
    m_scopes.push_back({ function, catchName, {} });
}

TreeBuilder::OpenScope TreeBuilder::closeScope()
{
    OpenScope scope = std::move(m_scopes.back());
    m_scopes.pop_back();
    return scope;
}

Node* TreeBuilder::variable(const Identifier& name)
{
    auto* node = make<ResolveNode>(name);
    m_scopes.back().uses.push_back({ node });
    m_scopes.back().callsEval |= name == Names::eval;
    return node;
}

Node* TreeBuilder::member(Node* base, const Identifier& name)
{
    m_scopes.back().callsEval |= name == Names::eval; // window.eval() runs in the caller's scope as well.
    return make<AccessorNode2>(base, name);
}

Node* TreeBuilder::declareVariable(const Identifier& name, Node* initializer)
{
    FunctionBodyNode* function = m_scopes.back().function;
    if (function)
        function->addSlot(name);
    else
        m_program->m_variables.push_back(name);
    // The declaration goes to the variable object, but the value goes wherever the name resolves, as inside `with`.
    return make<VarDeclNode>(initializer ? make<AssignNode>(variable(name), initializer) : nullptr);
}

void TreeBuilder::declareFunction(const Identifier& name, const FunctionBodyNode* body)
{
    if (FunctionBodyNode* function = m_scopes.back().function)
        function->m_functions.push_back({ name, body, function->addSlot(name) });
    else
        m_program->m_functions.push_back({ name, body, -1 });
}

void TreeBuilder::beginFunction(const std::vector<Identifier>& parameters)
{
    auto* function = make<FunctionBodyNode>(*m_tree);
    for (const Identifier& name : parameters)
        function->m_parameterSlots.push_back(function->addSlot(name));
    openScope(function);
}

FunctionBodyNode* TreeBuilder::endFunction(StatementList statements)
{
    const OpenScope scope = closeScope();
    scope.function->m_statements = std::move(statements);
    reserveArguments(scope);
    const std::vector<Use> freeUses = bindLocals(scope);

    OpenScope& outer = m_scopes.back();
    outer.uses.insert(outer.uses.end(), freeUses.begin(), freeUses.end());
    outer.innerFunctionCallsEval |= scope.callsEval || scope.innerFunctionCallsEval;
    return scope.function;
}

void TreeBuilder::reserveArguments(const OpenScope& scope)
{
    const auto namesArguments = [](const Use& use) { return use.node->name() == Names::arguments; };
    if (scope.callsEval || std::ranges::any_of(scope.uses, namesArguments))
        scope.function->m_argumentsSlot = scope.function->addSlot(Names::arguments);
}

// Binds the uses of the function's own variables, and gives the others as the enclosing scope sees them.
std::vector<TreeBuilder::Use> TreeBuilder::bindLocals(const OpenScope& scope)
{
    FunctionBodyNode& function = *scope.function;
    function.m_needsActivation = scope.callsEval || scope.innerFunctionCallsEval;

    std::vector<Use> freeUses;
    for (const Use& use : scope.uses) {
        const int slot = function.slotOf(use.node->name());
        if (slot < 0) {
            freeUses.push_back({ use.node, true, use.isByName || scope.callsEval });
        } else if (!use.isByName && !use.isInInnerFunction) {
            use.node->bindToLocal(slot);
        } else {
            function.m_needsActivation = true;
            if (!use.isByName)
                use.node->bindToOuter(slot);
        }
    }
    for (const Use& use : freeUses) {
        if (function.m_needsActivation && !use.isByName)
            use.node->skipScope();
    }
    return freeUses;
}

void TreeBuilder::beginWith()
{
    openScope(m_scopes.back().function);
}

void TreeBuilder::endWith()
{
    for (Use& use : m_scopes.back().uses)
        use.isByName = true;
    closeBlockScope();
}

void TreeBuilder::beginCatch(const Identifier& name)
{
    openScope(m_scopes.back().function, name);
}

void TreeBuilder::endCatch()
{
    // A use of the caught value finds it by name, and goes no further.
    OpenScope& scope = m_scopes.back();
    std::erase_if(scope.uses, [&](const Use& use) { return use.node->name() == scope.catchName; });
    for (const Use& use : scope.uses) {
        if (!use.isByName)
            use.node->skipScope();
    }
    closeBlockScope();
}

void TreeBuilder::closeBlockScope()
{
    const OpenScope scope = closeScope();
    OpenScope& outer = m_scopes.back();
    outer.uses.insert(outer.uses.end(), scope.uses.begin(), scope.uses.end());
    outer.callsEval |= scope.callsEval;
    outer.innerFunctionCallsEval |= scope.innerFunctionCallsEval;
}

std::shared_ptr<const ProgramNode> TreeBuilder::finishProgram(StatementList statements)
{
    m_program->m_statements = std::move(statements);
    return { m_tree, m_program };
}

} // namespace Oxa
