/*
 * Executes the statement nodes. Each run() returns a completion that tells whether control goes on
 * normally or leaves by `break`, `continue`, `return` or an exception, and the enclosing statement
 * absorbs it or passes it up. What goes with a completion is kept elsewhere: the value in the
 * context's result, the label of a jump in its target, and a thrown value in Runtime. An
 * expression has no completion and just leaves its exception pending, so hadException() must be
 * asked before a statement that has evaluated one may complete normally.
 */
#include "oxa/syntax/statementnodes.h"

#include "oxa/operations.h"

#include <algorithm>

#include <QScopeGuard>

namespace Oxa {

namespace {

Compl unlessThrown(Compl completion)
{
    return hadException() ? Throw : completion;
}

// False also when the condition throws.
Q_ALWAYS_INLINE bool holds(const Node& condition, Context& context)
{
    return condition.evaluate(context).toBoolean() && !hadException();
}

// Every set of labels holds the null label, which a plain `break` or `continue` has.
bool contains(const LabelStack& labels, const Identifier& label)
{
    return label.isNull() || std::ranges::find(labels, label) != labels.end();
}

Compl jump(Compl kind, const Identifier& label, int line, Context& context)
{
    // Labels are checked when the jump is executed, not by the parser. The target is set only for
    // a label that is in effect.
    if (!contains(context.seenLabels(), label)) {
        Error::create(SyntaxError, "Label not found in containing block", line);
        return Throw;
    }
    context.setTarget(label);
    return kind;
}

Compl executeInScope(const StatementNode& statement, Imp* object, Context& context)
{
    context.pushScope(object);
    // Pops the scope after the statement has run, whatever its completion, so that the scopes stay
    // balanced.
    const auto pop = qScopeGuard([&] { context.popScope(); });
    return statement.execute(context);
}

} // namespace

Compl BlockNode::run(Context& context) const
{
    return executeAll(m_statements, context);
}

Compl EmptyStatementNode::run(Context&) const
{
    return Normal;
}

Compl ExprStatementNode::run(Context& context) const
{
    const Value value = m_expression->evaluate(context);
    // An expression that throws leaves the earlier result in place.
    if (hadException())
        return Throw;
    context.setResult(value);
    return Normal;
}

Value VarDeclNode::compute(Context& context) const
{
    // Null for a declaration without an initializer. `var x;` then leaves the value of x as it is.
    if (m_assignment)
        m_assignment->evaluate(context);
    return Undefined();
}

Compl VarStatementNode::run(Context& context) const
{
    for (const Node* declaration : m_declarations) {
        declaration->evaluate(context);
        if (hadException())
            return Throw;
    }
    return Normal;
}

Compl IfNode::run(Context& context) const
{
    const StatementNode* branch = holds(*m_condition, context) ? m_thenStatement : m_elseStatement;
    // A condition that throws also counts as false, so without this check the else branch would
    // run.
    if (hadException())
        return Throw;
    return branch ? branch->execute(context) : Normal;
}

// Nothing means that the loop goes on, and a value is the completion with which it ends. With
// `continue a` in an inner loop and the label a on the outer one, the inner loop does not know the
// label and ends with Continue. The outer loop knows it and goes on with its next round.
inline std::optional<Compl> LoopNode::runBody(Context& context) const
{
    const Compl completion = m_body->execute(context);
    if (Q_LIKELY(completion == Normal))
        return std::nullopt;
    if ((completion != Break && completion != Continue) || !contains(m_labels, context.target()))
        return completion;
    return completion == Break ? std::optional(Normal) : std::nullopt;
}

// This loop has no value of its own.
Compl DoWhileNode::run(Context& context) const
{
    const OxaO earlierResult = context.result();
    std::optional<Compl> end;
    do {
        end = runBody(context);
    } while (!end && holds(*m_condition, context));

    const Compl completion = unlessThrown(end.value_or(Normal));
    // Only for a normal end, because after a `return` in the body the result holds the returned
    // value.
    if (completion == Normal)
        context.setResult(earlierResult);
    return completion;
}

Compl WhileNode::run(Context& context) const
{
    while (holds(*m_condition, context)) {
        if (const auto end = runBody(context))
            return *end;
    }
    return unlessThrown(Normal);
}

Compl ForNode::run(Context& context) const
{
    if (m_init)
        m_init->evaluate(context);
    // The first check catches an exception from the initializer and, in later rounds, from the
    // update.
    while (!hadException() && (!m_condition || holds(*m_condition, context))) {
        if (const auto end = runBody(context))
            return *end;
        // Also reached after a `continue`, for which runBody() gives nothing.
        if (m_update)
            m_update->evaluate(context);
    }
    return unlessThrown(Normal);
}

Compl ForInNode::run(Context& context) const
{
    const Value value = m_object->evaluate(context);
    // The object is converted only if its expression has not thrown. The check below then covers
    // both steps.
    const Object object = hadException() ? Object() : value.toObject();
    if (hadException())
        return Throw;

    for (const Identifier& name : object->propList()) {
        // The body may delete properties that are still to come. Those get neither an assignment
        // nor a round.
        const bool stillExists = object->hasProperty(name);
        // The target is evaluated anew in each round, so an index such as `a[i++]` moves on.
        if (stillExists)
            m_target->evaluateReference(context).putValue(String(name.ustring()));
        if (hadException())
            return Throw;
        if (const auto end = stillExists ? runBody(context) : std::nullopt)
            return *end;
    }
    return unlessThrown(Normal);
}

Compl ContinueNode::run(Context& context) const
{
    return jump(Continue, m_label, lineNo(), context);
}

Compl BreakNode::run(Context& context) const
{
    return jump(Break, m_label, lineNo(), context);
}

Compl ReturnNode::run(Context& context) const
{
    context.setResult(m_value ? m_value->evaluate(context) : Undefined());
    return unlessThrown(ReturnValue);
}

Compl WithNode::run(Context& context) const
{
    const Value value = m_object->evaluate(context);
    const Object object = hadException() ? Object() : value.toObject();
    return hadException() ? Throw : executeInScope(*m_body, object.imp(), context);
}

// The first clause that matches, or else the default clause, or else the end.
size_t SwitchNode::findClause(Context& context) const
{
    const OxaO input = m_discriminant->evaluate(context);
    size_t fallback = m_clauses.size();
    for (size_t index = 0; index < m_clauses.size() && Runtime::mayContinue(); ++index) {
        // The default clause is only remembered, since a later case may still match. In `switch
        // (2) { default: x; case 2: y }` the first round sets the fallback to 0 and the second
        // returns 1.
        if (!m_clauses[index].test)
            fallback = index;
        else if (strictEqual(input, m_clauses[index].test->evaluate(context)))
            return index;
    }
    return fallback;
}

// Only a clause that ends in a `break` gives the statement a value.
Compl SwitchNode::run(Context& context) const
{
    const OxaO earlierResult = context.result();
    // Starts at the clause found and falls through into those after it. Without a match or default
    // the index equals the size and nothing runs. An exception from a test also keeps the clauses
    // from running.
    for (size_t index = findClause(context); index < m_clauses.size() && !hadException(); ++index) {
        const Compl completion = executeAll(m_clauses[index].statements, context);
        if (completion != Normal)
            return completion == Break && context.target().isNull() ? Normal : completion;
        context.setResult(earlierResult);
    }
    return unlessThrown(Normal);
}

LabelNode::LabelNode(Identifier label, StatementNode* statement)
    : m_label(std::move(label))
    , m_statement(statement)
{
    // Lets a loop know its own labels, which runBody() needs for `continue a`. The member is
    // passed, as the parameter has been moved from.
    m_statement->pushLabel(m_label);
}

Compl LabelNode::run(Context& context) const
{
    if (contains(context.seenLabels(), m_label)) {
        throwError(SyntaxError, "Duplicated label found");
        return Throw;
    }
    // In effect only while the statement runs. jump() looks for the label here, and the same label
    // inside itself is refused above.
    context.seenLabels().push_back(m_label);
    const Compl completion = m_statement->execute(context);
    context.seenLabels().pop_back();
    // This is what ends a labelled block at `break a`.
    return completion == Break && context.target() == m_label ? Normal : completion;
}

Compl ThrowNode::run(Context& context) const
{
    const Value value = m_value->evaluate(context);
    // If evaluating the value has itself thrown, that exception stands.
    if (!hadException())
        Runtime::setException({ value.isNull() ? Undefined() : value });
    return Throw;
}

Compl TryNode::run(Context& context) const
{
    const OxaO earlierResult = context.result();
    Compl completion = m_block->execute(context);
    // An abort is no script error: neither the catch block nor the finally block gets to run for
    // it.
    if (completion == Throw && m_catchBlock && !Runtime::exception().isAbort) {
        context.setResult(earlierResult); // A block that has thrown gives the statement no value.
        completion = runCatch(context);
    }
    // Asked again, because the catch block may have been aborted as well. An exception thrown by
    // that block still passes through the finally block.
    return m_finallyBlock && !Runtime::exception().isAbort ? runFinally(context, completion) : completion;
}

Compl TryNode::runCatch(Context& context) const
{
    auto* scope = new ObjectImp(UndefClass);
    // The value must be stored before the exception is cleared, and cleared before the block runs,
    // since a pending exception would make its statements end with Throw.
    scope->put(m_catchName, Runtime::exception().value, DontDelete);
    Runtime::clearException();
    return executeInScope(*m_catchBlock, scope, context);
}

// When the block ends normally, the completion from before it takes effect after all.
Compl TryNode::runFinally(Context& context, Compl completion) const
{
    // The exception and the result are put aside, as the finally block runs with no exception
    // pending and may set both itself.
    const PendingException exception = Runtime::exception();
    const OxaO thrown = exception.value;
    const OxaO result = context.result();
    const Identifier* target = completion == Break || completion == Continue ? &context.target() : nullptr;

    Runtime::clearException();
    // Any other end of the block replaces the earlier completion: `try { throw 1 } finally {
    // return 2 }` returns 2, and the exception is dropped.
    if (const Compl own = m_finallyBlock->execute(context); own != Normal)
        return own;

    Runtime::setException(exception);
    context.setResult(result);
    if (target)
        context.setTarget(*target);
    return completion;
}

} // namespace Oxa
