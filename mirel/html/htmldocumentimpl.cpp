/*
 * Adds to the general document what an HTML page needs: finding and replacing the body, pairing
 * image maps with the images that use them, and sending the window's load and unload events to the
 * body. Maps and their users are kept in two tables under the same names, so that either side can
 * be found from the other. The tables hold plain pointers and own nothing. The XHTML variant
 * differs only in its tokenizer.
 */
#include "mirel/html/htmldocumentimpl.h"

#include "mirel/dom-core/nodelistimpl.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/html/htmlimageelementimpl.h"
#include "mirel/html/htmlmapelementimpl.h"
#include "mirel/html/htmltokenizer.h"
#include "mirel/html/xmltokenizer.h"
#include "vylcore/vurl.h"

#include <algorithm>

namespace DOM {

HTMLDocumentImpl::HTMLDocumentImpl(MirelView* view)
    : DocumentImpl(view)
{
}

Ref<ElementImpl> HTMLDocumentImpl::createElement(const DOMString& tagName)
{
    return createHTMLElement(tagName);
}

std::unique_ptr<mirel::Tokenizer> HTMLDocumentImpl::createTokenizer()
{
    return std::make_unique<mirel::HTMLTokenizer>(docPtr());
}

bool HTMLDocumentImpl::childAllowed(NodeImpl* newChild)
{
    return newChild && (newChild->hasTag(TagId::Html) || newChild->nodeType() == NodeType::Comment);
}

HTMLElementImpl* HTMLDocumentImpl::body() const
{
    const ElementImpl* html = documentElement();
    // The first match among the root's children wins. An empty document has no root, and the loop
    // then does not run.
    for (NodeImpl* child = html ? html->firstChild() : nullptr; child; child = child->nextSibling()) {
        if (child->hasTag(TagId::Body) || child->hasTag(TagId::FrameSet))
            return static_cast<HTMLElementImpl*>(child);
    }
    return nullptr;
}

void HTMLDocumentImpl::setBody(HTMLElementImpl* newBody)
{
    ElementImpl* html = documentElement();
    HTMLElementImpl* oldBody = body();
    // An old body can only have been found below an existing root, so just the last case has to
    // test html.
    int exceptioncode = 0;
    if (newBody && oldBody)
        html->replaceChild(newBody, oldBody, exceptioncode);
    else if (oldBody)
        html->removeChild(oldBody, exceptioncode);
    else if (newBody && html)
        html->appendChild(newBody, exceptioncode);
}

Ref<NodeListImpl> HTMLDocumentImpl::getElementsByName(const DOMString& name)
{
    return makeRef<NameNodeListImpl>(documentElement(), name);
}

DOMString HTMLDocumentImpl::domain() const
{
    return VURL(URL().string()).host();
}

QString HTMLDocumentImpl::mapName(const DOMString& url)
{
    const QString text = url.string();
    // Without a '#' indexOf() gives -1, and the text is taken from 0, which is all of it. In
    // "nav.html#menu" the '#' is at 8, so the name starts at 9: "menu".
    return text.mid(text.indexOf(u'#') + 1);
}

HTMLMapElementImpl* HTMLDocumentImpl::getMap(const DOMString& url) const
{
    // For several entries under one key, value() gives the one inserted last; for none, a null
    // pointer.
    return m_maps.value(mapName(url));
}

uint64_t HTMLDocumentImpl::addMapUser(const QString& name, HTMLImageElementImpl* image)
{
    // Keys only grow, starting at 1, so the ordered map keeps the images in the order they came.
    m_mapUsers[name].emplace(++m_mapUserKeys, image);
    return m_mapUserKeys;
}

void HTMLDocumentImpl::removeMapUser(const QString& name, uint64_t key)
{
    const auto users = m_mapUsers.find(name);
    if (users == m_mapUsers.end())
        return;
    users->erase(key);
    // Dropping an empty entry keeps names that are no longer used from piling up.
    if (users->empty())
        m_mapUsers.erase(users);
}

// Of two maps of one name, the images use the later.
HTMLImageElementImpl* HTMLDocumentImpl::shownMapUser(const HTMLMapElementImpl& map) const
{
    const QString name = map.getName().string();
    // A map without a name, or one hidden by a later map of the same name, has no users. If A and
    // then B are added as "m", asking for A gives null.
    const auto users = name.isNull() || m_maps.value(name) != &map ? m_mapUsers.cend() : m_mapUsers.constFind(name);
    if (users == m_mapUsers.cend())
        return nullptr;
    const auto shown = std::ranges::find_if(*users, [](const auto& user) { return user.second->showsBox(); });
    return shown == users->end() ? nullptr : shown->second;
}

void HTMLDocumentImpl::slotFinishedParsing()
{
    const Ref self(this); // The part may let go of the document when it hears of the end.
    DocumentImpl::slotFinishedParsing();
    sendToBody(EventId::Load);
}

void HTMLDocumentImpl::detach()
{
    const Ref self(this);
    // Unload goes out before the base class detaches the document, so handlers still find the page
    // in place. They may drop the last other reference to it, hence the one held above.
    sendToBody(EventId::Unload);
    DocumentImpl::detach();
}

void HTMLDocumentImpl::sendToBody(EventId event)
{
    // The reference keeps the body alive while its handlers run, since they may replace it through
    // setBody(). Without a body the event is not sent.
    if (const Ref target { body() })
        target->dispatchWindowEvent(event, false, false);
}

// Everything else, the element classes included, is shared with HTML documents.
std::unique_ptr<mirel::Tokenizer> XHTMLDocumentImpl::createTokenizer()
{
    return std::make_unique<mirel::XMLTokenizer>(docPtr());
}

} // namespace DOM
