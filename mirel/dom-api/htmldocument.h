// The handle of an HTML document. Its cookie property is the document's only link to the cookie service.
#pragma once

#include "mirel/dom-api/document.h"
#include "mirel/dom-api/htmlcollection.h"
#include "mirel/dom-api/htmlelement.h"

#include <QString>

class MirelView;

namespace DOM {

class HTMLDocumentImpl;

class HTMLDocument : public TypedHandle<HTMLDocument, Document, HTMLDocumentImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Document& document) { return document.isHTMLDocument(); }

    // These create an empty document. The null handle is HTMLDocument(Node()).
    HTMLDocument();
    explicit HTMLDocument(MirelView* view);

    DOMString title() const;
    // The title cannot be changed this way.
    void setTitle(const DOMString&) const {}
    DOMString referrer() const;
    DOMString domain() const;
    DOMString URL() const;

    // The BODY or FRAMESET element. Setting a null handle removes it.
    HTMLElement body() const;
    void setBody(const HTMLElement& body) const;

    HTMLCollection images() const;
    HTMLCollection applets() const;
    HTMLCollection forms() const;
    HTMLCollection links() const;
    HTMLCollection anchors() const;
    HTMLCollection all() const;
    Element getElementById(const DOMString& elementId) const;
    NodeList getElementsByName(const DOMString& elementName) const;

    // Null if the cookie service does not answer.
    DOMString cookie() const;
    // Takes what a Set-Cookie header holds, up to the first CR, LF or NUL. The user may be asked for consent.
    void setCookie(const DOMString& value) const;

    // Text is ignored unless the document is being parsed.
    void open() const;
    void close() const;
    void write(const DOMString& text) const;
    void writeln(const DOMString& text) const;
};

} // namespace DOM
