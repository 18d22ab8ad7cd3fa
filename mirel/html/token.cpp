/*
 * Answers questions about a scanned tag from its kind, identifier and attributes.
 */
#include "mirel/html/token.h"

namespace mirel {

DOM::DOMString Token::attribute(AttrId wanted) const
{
    for (const Attribute& candidate : attributes) {
        if (candidate.id == wanted)
            return candidate.value;
    }
    return {};
}

bool Token::isInlineObject() const
{
    if (kind != Kind::StartTag)
        return false;
    if (id == TagId::Input)
        return DOM::strcasecmp(attribute(AttrId::Type), "hidden") != 0;
    return id == TagId::Img || id == TagId::TextArea;
}

bool Token::isEmptyAnchor() const
{
    // The closing slash counts as an attribute, so an anchor needs another one besides it, and the
    // slash must come last.
    return id == TagId::A && attributes.size() > 1 && attributes.back().ownName == "/"
        && attribute(AttrId::Href).isNull();
}

} // namespace mirel
