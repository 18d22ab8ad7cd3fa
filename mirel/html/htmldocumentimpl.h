// The document of an HTML page: its body, its image maps, and the "load" and "unload" events of its window.
#pragma once

#include "mirel/dom-core/documentimpl.h"
#include "mirel/html/namedelementindex.h"

#include <QMultiHash>

#include <cstdint>
#include <map>

namespace DOM {

class HTMLElementImpl;
class HTMLImageElementImpl;
class HTMLMapElementImpl;

class HTMLDocumentImpl : public DocumentImpl {
    Q_OBJECT

public:
    explicit HTMLDocumentImpl(MirelView* view = nullptr);

    bool isHTMLDocument() const final { return true; }
    Ref<ElementImpl> createElement(const DOMString& tagName) override;
    bool childAllowed(NodeImpl* newChild) override;
    void detach() override;

    // The BODY or FRAMESET element.
    HTMLElementImpl* body() const;
    // Null removes the body. A failure is not reported.
    void setBody(HTMLElementImpl* newBody);
    Ref<NodeListImpl> getElementsByName(const DOMString& name);
    NamedElementIndex& namedElements() { return m_namedElements; }

    DOMString domain() const;
    // Not recorded: always null.
    DOMString referrer() const { return {}; }

    // The map that the URL's fragment names, or the whole text if it has none. Of two with one name, the later.
    HTMLMapElementImpl* getMap(const DOMString& url) const;
    // A map must leave before it is renamed or destroyed.
    void addMap(const QString& name, HTMLMapElementImpl* map) { m_maps.insert(name, map); }
    void removeMap(const QString& name, HTMLMapElementImpl* map) { m_maps.remove(name, map); }
    // The name of the map that an image's USEMAP looks up.
    static QString mapName(const DOMString& url);
    // The images whose USEMAP looks that name up. An image must leave, with the key it was given, before its USEMAP
    // changes or it is destroyed.
    uint64_t addMapUser(const QString& name, HTMLImageElementImpl* image);
    void removeMapUser(const QString& name, uint64_t key);
    // Of the images that use the map, the first to have taken it that shows on the page; null when none does.
    HTMLImageElementImpl* shownMapUser(const HTMLMapElementImpl& map) const;

public Q_SLOTS:
    void slotFinishedParsing() override;
    // Links that are already shown keep their style.
    void slotHistoryChanged() {}

protected:
    std::unique_ptr<mirel::Tokenizer> createTokenizer() override;

private:
    void sendToBody(EventId event);

    QMultiHash<QString, HTMLMapElementImpl*> m_maps;
    // By the order in which they took the name: many images may leave at once, and each must leave at a small cost.
    QHash<QString, std::map<uint64_t, HTMLImageElementImpl*>> m_mapUsers;
    uint64_t m_mapUserKeys = 0;
    NamedElementIndex m_namedElements { *this };
};

// An HTML document whose source is XML.
class XHTMLDocumentImpl final : public HTMLDocumentImpl {
public:
    using HTMLDocumentImpl::HTMLDocumentImpl;

protected:
    std::unique_ptr<mirel::Tokenizer> createTokenizer() override;
};

} // namespace DOM
