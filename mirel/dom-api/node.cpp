#include "mirel/dom-api/node.h"

#include "mirel/dom-api/document.h"
#include "mirel/dom-api/event.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/dom-core/namednodemapimpl.h"
#include "mirel/dom-core/nodelistimpl.h"

namespace DOM {

DOMString Node::nodeName() const
{
    return isNull() ? DOMString() : handle()->nodeName();
}

DOMString Node::nodeValue() const
{
    return isNull() ? DOMString() : handle()->nodeValue();
}

void Node::setNodeValue(const DOMString& value) const
{
    if (!isNull())
        checked([&](int& code) { handle()->setNodeValue(value, code); });
}

uint16_t Node::nodeType() const
{
    return isNull() ? 0 : static_cast<uint16_t>(handle()->nodeType());
}

Node Node::parentNode() const
{
    return isNull() ? nullptr : handle()->parentNode();
}

Node Node::firstChild() const
{
    return isNull() ? nullptr : handle()->firstChild();
}

Node Node::lastChild() const
{
    return isNull() ? nullptr : handle()->lastChild();
}

Node Node::previousSibling() const
{
    return isNull() ? nullptr : handle()->previousSibling();
}

Node Node::nextSibling() const
{
    return isNull() ? nullptr : handle()->nextSibling();
}

NodeList Node::childNodes() const
{
    return isNull() ? nullptr : handle()->childNodes();
}

bool Node::hasChildNodes() const
{
    return !isNull() && handle()->hasChildNodes();
}

NamedNodeMap Node::attributes() const
{
    return isNull() ? nullptr : handle()->attributes();
}

Document Node::ownerDocument() const
{
    return isNull() ? Document() : Document(handle()->ownerDocument());
}

Node Node::insertBefore(const Node& newChild, const Node& refChild) const
{
    if (isNull())
        return {};
    return checked([&](int& code) { return handle()->insertBefore(newChild.handle(), refChild.handle(), code); });
}

Node Node::replaceChild(const Node& newChild, const Node& oldChild) const
{
    if (isNull())
        return {};
    return checked([&](int& code) { return handle()->replaceChild(newChild.handle(), oldChild.handle(), code); });
}

Node Node::removeChild(const Node& oldChild) const
{
    if (isNull())
        return {};
    return checked([&](int& code) { return handle()->removeChild(oldChild.handle(), code); });
}

Node Node::appendChild(const Node& newChild) const
{
    if (isNull())
        return {};
    return checked([&](int& code) { return handle()->appendChild(newChild.handle(), code); });
}

Node Node::cloneNode(bool deep) const
{
    if (isNull())
        return {};
    return checked([&](int& code) { return handle()->cloneNode(deep, code); });
}

void Node::addEventListener(const DOMString& type, EventListener* listener, bool useCapture) const
{
    checked([&](int& code) { require().addEventListener(type, listener, useCapture, code); });
}

void Node::removeEventListener(const DOMString& type, EventListener* listener, bool useCapture) const
{
    checked([&](int& code) { require().removeEventListener(type, listener, useCapture, code); });
}

bool Node::dispatchEvent(const Event& event) const
{
    if (event.isNull())
        throw DOMException(DOMException::INVALID_STATE_ERR);
    return checked([&](int& code) { return require().dispatchEvent(event.handle(), code); });
}

uint16_t Node::elementId() const
{
    return isNull() ? 0 : static_cast<uint16_t>(handle()->id());
}

uint32_t Node::index() const
{
    return isNull() ? 0 : handle()->nodeIndex();
}

QString Node::toHTML() const
{
    return isNull() ? QString() : handle()->toHTML();
}

void Node::applyChanges() const
{
    if (!isNull())
        handle()->applyChanges();
}

void Node::getCursor(int offset, int& x, int& y, int& height) const
{
    if (!isNull())
        handle()->getCursor(offset, x, y, height);
}

QRect Node::getRect() const
{
    return isNull() ? QRect() : handle()->getRect();
}

Node NodeList::item(uint32_t index) const
{
    return isNull() ? nullptr : handle()->item(index);
}

uint32_t NodeList::length() const
{
    return isNull() ? 0 : handle()->length();
}

Node NamedNodeMap::getNamedItem(const DOMString& name) const
{
    return isNull() ? nullptr : handle()->getNamedItem(name);
}

Node NamedNodeMap::setNamedItem(const Node& node) const
{
    if (isNull())
        return {};
    return checked([&](int& code) { return handle()->setNamedItem(node.handle(), code); });
}

Node NamedNodeMap::removeNamedItem(const DOMString& name) const
{
    if (isNull())
        return {};
    return checked([&](int& code) { return handle()->removeNamedItem(name, code); });
}

Node NamedNodeMap::item(uint32_t index) const
{
    return isNull() ? nullptr : handle()->item(index);
}

uint32_t NamedNodeMap::length() const
{
    return isNull() ? 0 : handle()->length();
}

} // namespace DOM
