// The bases of the syntax tree. Nodes are made by a TreeBuilder, and do not own their children.
#pragma once

#include "oxa/context.h"
#include "oxa/reference.h"
#include "oxa/runtime.h"

#include <vector>

namespace Oxa {

class TreeNode {
public:
    virtual ~TreeNode() = default;
    Q_DISABLE_COPY_MOVE(TreeNode)

    int lineNo() const { return m_line; }

protected:
    TreeNode() = default;

    Value throwError(ErrorType type, const char* message) const { return Error::create(type, message, m_line); }

private:
    friend class TreeBuilder;

    int m_line = -1;
};

// An expression. Once an exception is pending, its value means nothing and it has no further effect.
class Node : public TreeNode {
public:
    // The result is not pinned: hold it in an OxaO while evaluating anything else.
    Q_ALWAYS_INLINE Value evaluate(Context& context) const
    {
        if (isLocal())
            return context.local(m_localSlot);
        if (!m_constant.isNull())
            return m_constant;
        return Runtime::checkStack() ? compute(context) : Undefined();
    }

    virtual Reference evaluateReference(Context& context) const { return Reference::toValue(evaluate(context)); }

    bool isLocal() const { return m_localSlot >= 0; }
    int localSlot() const { return m_localSlot; }

protected:
    virtual Value compute(Context& context) const = 0;

    // The last step of an assignment. Both give the value.
    Value store(const Reference& target, const OxaO& value) const;
    static Value storeLocal(Context& context, int slot, Value value)
    {
        if (!hadException())
            context.local(slot) = value;
        return value;
    }

    // Literals and local variables are the commonest operands, and evaluate without a virtual call.
    int m_localSlot = -1;
    Value m_constant;
};

class StatementNode : public TreeNode {
public:
    // Gives Throw exactly when it leaves an exception pending.
    Compl execute(Context& context) const { return Runtime::mayStartStatement() ? run(context) : Throw; }

    // Tells a loop of a label that stands before it.
    virtual void pushLabel(const Identifier&) {}

protected:
    virtual Compl run(Context& context) const = 0;
};

using NodeList = std::vector<Node*>;
using StatementList = std::vector<StatementNode*>;

inline Compl executeAll(const StatementList& statements, Context& context)
{
    for (const StatementNode* statement : statements) {
        if (const Compl completion = statement->execute(context); completion != Normal)
            return completion;
    }
    return Normal;
}

} // namespace Oxa
