/*
 * Forwards calls on style sheets, sheet lists and media lists to their implementations. A null
 * handle is no error: it reads as a null string, zero, false or another null handle, and writes to
 * it do nothing. Inserting and deleting rules are the only calls that take an error code, which
 * becomes an exception through checked<throwCSSException>. Callers reach a sheet from a document
 * by DocumentStyle and its list, or from a single element by LinkStyle.
 */
#include "mirel/dom-api/stylesheet.h"

#include "mirel/css/cssruleimpl.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/css/medialistimpl.h"
#include "mirel/css/stylesheetlistimpl.h"
#include "mirel/dom-api/cssrule.h"
#include "mirel/dom-api/document.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/html/tagid.h"

namespace DOM {

namespace {

// The null test comes first because LinkStyle passes on whatever pointer its node holds, and
// hasTag() needs a real node.
bool isStyleOrLink(const NodeImpl* node)
{
    return node && (node->hasTag(TagId::Style) || node->hasTag(TagId::Link));
}

} // namespace

DOMString MediaList::mediaText() const
{
    return isNull() ? DOMString() : handle()->mediaText();
}

void MediaList::setMediaText(const DOMString& text) const
{
    if (!isNull())
        handle()->setMediaText(text);
}

uint32_t MediaList::length() const
{
    return isNull() ? 0 : handle()->length();
}

DOMString MediaList::item(uint32_t index) const
{
    return isNull() ? DOMString() : handle()->item(index);
}

void MediaList::deleteMedium(const DOMString& medium) const
{
    if (!isNull())
        handle()->del(medium);
}

void MediaList::appendMedium(const DOMString& medium) const
{
    if (!isNull())
        handle()->append(medium);
}

DOMString StyleSheet::type() const
{
    return isNull() ? DOMString() : handle()->type();
}

bool StyleSheet::disabled() const
{
    return !isNull() && handle()->disabled();
}

void StyleSheet::setDisabled(bool disabled) const
{
    if (!isNull())
        handle()->setDisabled(disabled);
}

Node StyleSheet::ownerNode() const
{
    return isNull() ? nullptr : handle()->ownerNode();
}

StyleSheet StyleSheet::parentStyleSheet() const
{
    return isNull() ? nullptr : handle()->parentStyleSheet();
}

DOMString StyleSheet::href() const
{
    return isNull() ? DOMString() : handle()->href();
}

DOMString StyleSheet::title() const
{
    return isNull() ? DOMString() : handle()->title();
}

MediaList StyleSheet::media() const
{
    return isNull() ? nullptr : handle()->media();
}

// CSSStyleSheet::accepts() rests on this answer, and a null sheet gives false.
bool StyleSheet::isCSSStyleSheet() const
{
    return !isNull() && handle()->isCSSStyleSheet();
}

CSSRule CSSStyleSheet::ownerRule() const
{
    return isNull() ? nullptr : handle()->ownerRule();
}

CSSRuleList CSSStyleSheet::cssRules() const
{
    return isNull() ? nullptr : handle()->cssRules();
}

uint32_t CSSStyleSheet::insertRule(const DOMString& rule, uint32_t index) const
{
    // Zero can also be the index of a rule inserted at the front, so the result alone does not
    // reveal a null handle.
    if (isNull())
        return 0;
    return checked<throwCSSException>([&](int& code) { return handle()->insertRule(rule, index, code); });
}

void CSSStyleSheet::deleteRule(uint32_t index) const
{
    if (!isNull())
        checked<throwCSSException>([&](int& code) { handle()->deleteRule(index, code); });
}

uint32_t StyleSheetList::length() const
{
    return isNull() ? 0 : handle()->length();
}

StyleSheet StyleSheetList::item(uint32_t index) const
{
    return isNull() ? nullptr : handle()->item(index);
}

// The tag is tested once, here. For a P element the handle becomes null, and sheet() then needs no
// test beyond isNull().
LinkStyle::LinkStyle(const Node& node)
    : Handle(isStyleOrLink(node.handle()) ? node.handle() : nullptr)
{
}

StyleSheet LinkStyle::sheet() const
{
    return isNull() ? nullptr : handle()->sheet();
}

DocumentStyle::DocumentStyle(const Document& document)
    : Handle(document.handle())
{
}

StyleSheetList DocumentStyle::styleSheets() const
{
    return isNull() ? nullptr : handle()->styleSheets();
}

} // namespace DOM
