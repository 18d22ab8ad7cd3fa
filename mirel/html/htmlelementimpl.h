// The base of every HTML element: the attributes that all of them share, presentational hints, and the content as
// markup or text. Also the element for tags that need no class of their own.
#pragma once

#include "mirel/css/csskeyword.h"
#include "mirel/css/cssproperty.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/eventid.h"

#include <optional>

namespace DOM {

class HTMLElementImpl : public ElementImpl {
public:
    // Overrides treat a null value as removal, and pass on the attributes that they do not handle.
    void parseAttribute(AttrImpl* attr) override;

    // Hints rank below every style sheet. A null value removes the hint, and so does one that does not parse.
    void addCSSProperty(CSSProperty id, const DOMString& value);
    void addCSSProperty(CSSProperty id, CSSKeyword value);
    // Reads "50" and "50%"; any unit is cut off, so "50em" is 50 pixels.
    void addCSSLength(CSSProperty id, const DOMString& value);
    // The ALIGN of an image, as float and vertical-align hints. It replaces both.
    void addHTMLAlignment(const DOMString& value);
    // The BACKGROUND of a body or a table. An empty URL removes the hint.
    void addBackgroundImage(const DOMString& url);
    void removeCSSProperty(CSSProperty id);
    DOMString getCSSProperty(CSSProperty id) const;

    // Merges a declaration block into the inline style.
    void addCSSProperty(const DOMString& declarations);
    void addCSSProperty(const DOMString& property, const DOMString& value, bool nonCSSHint);
    void removeCSSProperty(const DOMString& property);

    DOMString innerHTML() const;
    DOMString innerText() const;
    // False when the element cannot have such content; it then keeps what it had.
    bool setInnerHTML(const DOMString& html);
    bool setInnerText(const DOMString& text);

protected:
    HTMLElementImpl(DocumentPtr* document, TagId id);

    // Makes the text of an attribute such as ONCLICK the element's handler for the event; null removes the handler.
    // The code runs on the event's current target, or else on its target.
    void setEventHandler(EventId event, const DOMString& code, bool useCurrentTarget = true);

    // Ignores whatever follows the last digit, as in "50px". Nothing for a null value or one that is no number.
    static std::optional<int> parseInteger(const DOMString& value);

private:
    void setStyleAttribute(const DOMString& declarations);
    void setTabIndexAttribute(const DOMString& index);
    bool acceptsContent(NodeImpl& content);
    bool replaceContent(NodeImpl* content);
};

class HTMLGenericElementImpl final : public HTMLElementImpl {
public:
    HTMLGenericElementImpl(DocumentPtr* document, TagId id);

    // Lower case outside HTML documents.
    DOMString nodeName() const override;
};

} // namespace DOM
