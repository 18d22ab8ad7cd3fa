/*
 * Keeps the media names of a sheet or rule in the order given and converts them from and to
 * comma-separated text. Duplicates are kept. The parent may be a sheet or a rule, so at least one
 * of parentStyleSheet() and parentRule() is null.
 */
#include "mirel/css/medialistimpl.h"

#include "mirel/css/cssruleimpl.h"
#include "mirel/css/cssscanner.h"
#include "mirel/css/cssstylesheetimpl.h"

#include <QStringList>

#include <algorithm>

namespace DOM {

CSSStyleSheetImpl* MediaListImpl::parentStyleSheet() const
{
    return parent() && parent()->isCSSStyleSheet() ? static_cast<CSSStyleSheetImpl*>(parent()) : nullptr;
}

CSSRuleImpl* MediaListImpl::parentRule() const
{
    return parent() && parent()->isRule() ? static_cast<CSSRuleImpl*>(parent()) : nullptr;
}

void MediaListImpl::del(const DOMString& medium)
{
    if (const auto found = std::find(m_media.begin(), m_media.end(), medium); found != m_media.end())
        m_media.erase(found);
}

DOMString MediaListImpl::mediaText() const
{
    QStringList names;
    for (const DOMString& medium : m_media)
        names.append(medium.string());
    return names.isEmpty() ? DOMString() : DOMString(names.join(u", "));
}

void MediaListImpl::setMediaText(const DOMString& text)
{
    m_media.clear();
    // Replaces the old list. Empty parts are skipped: "screen,, print" gives "screen" and "print".
    for (const QStringView medium : text.view().split(u',', Qt::SkipEmptyParts))
        m_media.emplace_back(mirel::trimSpace(medium));
}

} // namespace DOM
