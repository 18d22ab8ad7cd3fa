#include "mirel/html/htmllinkelementimpl.h"

#include "mirel/css/csshelper.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/dom-core/attrimpl.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/html/mediaattribute.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/cachedtext.h"
#include "mirel/loader/docloader.h"
#include "mirel/loader/loader.h"

#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace DOM {

HTMLLinkElementImpl::HTMLLinkElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Link)
{
}

HTMLLinkElementImpl::~HTMLLinkElementImpl()
{
    cancelRequest();
}

void HTMLLinkElementImpl::parseAttribute(AttrImpl* attr)
{
    if (attr->attrId() == AttrId::Rel && attr->value().equalsIgnoringCase(shortcutIcon)) {
        if (DocumentImpl* owner = document())
            owner->noteShortcutIcon();
    }
    HTMLElementImpl::parseAttribute(attr);
    // The medium decides whether the sheet applies, now and not at the next change of some other sheet. One for a
    // medium that is never shown was not asked for when the element was attached: it is asked for once that changes.
    if (attr->attrId() != AttrId::Media || !inDocument())
        return;
    if (m_sheet)
        document()->sheetChanged(this);
    else if (!m_cachedSheet && attached() && wantsStyleSheet())
        requestStyleSheet();
}

void HTMLLinkElementImpl::attach()
{
    if (!m_sheet && document() && wantsStyleSheet())
        requestStyleSheet();
    HTMLElementImpl::attach();
    sheetLoaded();
}

// Taken out of the document while its sheet is still coming, the element no longer waits for it: the load ends when
// nobody else uses or waits for it. Put back, the element asks for the sheet again.
void HTMLLinkElementImpl::detach()
{
    if (m_cachedSheet && m_cachedSheet->request() && document() && !inDocument()) {
        // Not at once: a link moved elsewhere by the same script asks for the sheet again before this runs.
        QTimer::singleShot(0, mirel::Cache::loader(),
            [url = m_cachedSheet->url(), waiter = WeakPtr<mirel::DocLoader>(document()->docLoader())] {
                if (mirel::CachedObject* released = mirel::Cache::find(url.string()); released && waiter)
                    mirel::Cache::loader()->dropReplaced(waiter, released, nullptr);
            });
        cancelRequest();
    }
    sheetLoaded();
    HTMLElementImpl::detach();
}

bool HTMLLinkElementImpl::wantsStyleSheet() const
{
    const DOMString relation = getAttribute(AttrId::Rel);
    const bool isStyleSheet = relation.equalsIgnoringCase("stylesheet"_L1)
        || getAttribute(AttrId::Type).view().contains("text/css"_L1, Qt::CaseInsensitive);
    return isStyleSheet && !relation.view().contains("alternate"_L1, Qt::CaseInsensitive)
        && namesSupportedMedium(getAttribute(AttrId::Media));
}

void HTMLLinkElementImpl::requestStyleSheet()
{
    cancelRequest();
    const DOMString url = mirel::parseURL(getAttribute(AttrId::Href));
    const QString charset = getAttribute(AttrId::Charset).string();
    m_cachedSheet = document()->docLoader()->requestStyleSheet(url, document()->baseURL(), charset);
    if (m_cachedSheet)
        m_cachedSheet->ref(this);
}

void HTMLLinkElementImpl::cancelRequest()
{
    if (mirel::CachedCSSStyleSheet* cachedSheet = std::exchange(m_cachedSheet, nullptr))
        cachedSheet->deref(this);
}

void HTMLLinkElementImpl::setStyleSheet(const DOMString& url, const DOMString& text)
{
    if (m_sheet)
        return;
    const bool strict = false;
    m_sheet = makeRef<CSSStyleSheetImpl>(this, url);
    m_sheet->setEncoding(m_cachedSheet ? m_cachedSheet->encoding() : QString());
    m_sheet->parseString(text, strict);
    sheetLoaded();
}

StyleSheetImpl* HTMLLinkElementImpl::sheet() const
{
    return namesCurrentMedium(getAttribute(AttrId::Media)) ? m_sheet.get() : nullptr;
}

void HTMLLinkElementImpl::sheetLoaded()
{
    if (sheet() && document())
        document()->sheetChanged(this);
}

bool HTMLLinkElementImpl::isLoading() const
{
    return m_sheet ? m_sheet->isLoading() : m_cachedSheet != nullptr;
}

} // namespace DOM
