/*
 * Forwards iterator and walker handles to their implementations under two rules for null. The
 * moves and detach() of an iterator go through require() and checked, so a null handle or an error
 * code becomes an exception. The iterator's getters and the whole of TreeWalker test isNull()
 * instead and answer with an empty value or do nothing.
 */
#include "mirel/dom-api/traversal.h"

#include "mirel/dom-core/nodeimpl.h"
#include "mirel/dom-core/nodeiteratorimpl.h"
#include "mirel/dom-core/treewalkerimpl.h"

namespace DOM {

Node NodeIterator::root() const
{
    return isNull() ? nullptr : handle()->root();
}

uint32_t NodeIterator::whatToShow() const
{
    return isNull() ? 0 : handle()->whatToShow();
}

NodeFilter NodeIterator::filter() const
{
    return isNull() ? NodeFilter() : handle()->filter();
}

bool NodeIterator::expandEntityReferences() const
{
    return !isNull() && handle()->expandEntityReferences();
}

// A null result means that the iteration has run out, while errors arrive as exceptions, so a loop
// may simply stop on null.
Node NodeIterator::nextNode() const
{
    return checked([&](int& code) { return require().nextNode(code); });
}

Node NodeIterator::previousNode() const
{
    return checked([&](int& code) { return require().previousNode(code); });
}

// The handle stays non-null after this, so isNull() does not tell a detached iterator from a live
// one.
void NodeIterator::detach() const
{
    checked([&](int& code) { require().detach(code); });
}

Node TreeWalker::root() const
{
    return isNull() ? nullptr : handle()->getRoot();
}

// A live walker gives 0 too, so the result cannot serve as the mask for a second walker.
uint32_t TreeWalker::whatToShow() const
{
    return isNull() ? 0 : handle()->getWhatToShow();
}

NodeFilter TreeWalker::filter() const
{
    return isNull() ? NodeFilter() : handle()->getFilter();
}

bool TreeWalker::expandEntityReferences() const
{
    return !isNull() && handle()->getExpandEntityReferences();
}

Node TreeWalker::currentNode() const
{
    return isNull() ? nullptr : handle()->getCurrentNode();
}

void TreeWalker::setCurrentNode(const Node& node) const
{
    if (!isNull())
        handle()->setCurrentNode(node.handle());
}

// Null from this and the moves below means either a null handle or no such node; isNull() tells
// the two apart.
Node TreeWalker::parentNode() const
{
    return isNull() ? nullptr : handle()->parentNode();
}

Node TreeWalker::firstChild() const
{
    return isNull() ? nullptr : handle()->firstChild();
}

Node TreeWalker::lastChild() const
{
    return isNull() ? nullptr : handle()->lastChild();
}

Node TreeWalker::previousSibling() const
{
    return isNull() ? nullptr : handle()->previousSibling();
}

Node TreeWalker::nextSibling() const
{
    return isNull() ? nullptr : handle()->nextSibling();
}

Node TreeWalker::previousNode() const
{
    return isNull() ? nullptr : handle()->previousNode();
}

Node TreeWalker::nextNode() const
{
    return isNull() ? nullptr : handle()->nextNode();
}

} // namespace DOM
