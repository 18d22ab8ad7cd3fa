/*
 * Forwards the calls of the character data handles to their nodes and decides which nodes may be
 * held as such. On a null handle the calls on the whole text give an empty result or do nothing,
 * while those that take an offset throw through require(). An error code from the implementation
 * is thrown by checked.
 */
#include "mirel/dom-api/text.h"

#include "mirel/dom-core/textimpl.h"

namespace DOM {

// Defers to the two subclasses, so a change in what either accepts changes this as well.
bool CharacterData::accepts(const Node& node)
{
    return Text::accepts(node) || Comment::accepts(node);
}

DOMString CharacterData::data() const
{
    return isNull() ? DOMString() : handle()->data();
}

void CharacterData::setData(const DOMString& data) const
{
    if (!isNull())
        handle()->setData(data);
}

uint32_t CharacterData::length() const
{
    return isNull() ? 0 : handle()->length();
}

void CharacterData::appendData(const DOMString& text) const
{
    if (!isNull())
        handle()->appendData(text);
}

DOMString CharacterData::substringData(uint32_t offset, uint32_t count) const
{
    return checked(
        [&](int& code) { return require(DOMException::HIERARCHY_REQUEST_ERR).substringData(offset, count, code); });
}

void CharacterData::insertData(uint32_t offset, const DOMString& text) const
{
    checked([&](int& code) { require(DOMException::HIERARCHY_REQUEST_ERR).insertData(offset, text, code); });
}

void CharacterData::deleteData(uint32_t offset, uint32_t count) const
{
    checked([&](int& code) { require(DOMException::HIERARCHY_REQUEST_ERR).deleteData(offset, count, code); });
}

void CharacterData::replaceData(uint32_t offset, uint32_t count, const DOMString& text) const
{
    checked([&](int& code) { require(DOMException::HIERARCHY_REQUEST_ERR).replaceData(offset, count, text, code); });
}

// The node must not be null, as its pointer is dereferenced untested. CharacterData::accepts()
// calls this first and so shares the precondition.
bool Text::accepts(const Node& node)
{
    return node.handle()->isTextNode();
}

// Splitting "abcdef" at 2 leaves "ab" in this node and returns a node with "cdef".
Text Text::splitText(uint32_t offset) const
{
    return checked(
        [&](int& code) { return require(DOMException::NO_MODIFICATION_ALLOWED_ERR).splitText(offset, code); });
}

} // namespace DOM
