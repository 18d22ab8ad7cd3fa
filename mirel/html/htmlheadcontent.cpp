#include "mirel/html/htmlheadcontent.h"

#include "dropin/nuv/job.h"
#include "mirel/css/csshelper.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/html/markupcharacters.h"
#include "mirel/loader/docloader.h"
#include "mirel/mirel_part.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

// The part's timer counts milliseconds in an int.
constexpr int maxRefreshDelay = std::numeric_limits<int>::max() / 1000;

MirelPart* partOf(const NodeImpl& node)
{
    return node.document() ? node.document()->part() : nullptr;
}

bool endsDelay(QChar c)
{
    return c == u';' || c == u',' || c.isSpace();
}

// Reads what follows the delay of a refresh, such as " ; URL = next.html".
QString refreshTarget(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u';') || text.startsWith(u','))
        text = text.sliced(1).trimmed();

    constexpr QLatin1StringView keyword = "url"_L1;
    if (text.startsWith(keyword, Qt::CaseInsensitive)) {
        const QStringView assignment = text.sliced(keyword.size()).trimmed();
        if (assignment.startsWith(u'='))
            return assignment.sliced(1).toString().simplified();
    }
    return text.toString();
}

} // namespace

HTMLBaseElementImpl::HTMLBaseElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Base)
{
}

void HTMLBaseElementImpl::attach()
{
    if (MirelPart* part = partOf(*this)) {
        // A base that does not parse would leave no relative address of the page to load: the page keeps the one
        // it had.
        if (const DOMString href = mirel::parseURL(getAttribute(AttrId::Href)); !href.isEmpty()) {
            // Each BASE reads from the same place, whatever an earlier one or the page around a written frame set.
            if (const VURL base(part->baseElementOrigin(), href.string()); base.isValid())
                part->setBaseURL(base);
        }
        if (const DOMString target = getAttribute(AttrId::Target); !target.isEmpty())
            part->setBaseTarget(target.string());
    }
    HTMLElementImpl::attach();
}

HTMLBaseFontElementImpl::HTMLBaseFontElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::BaseFont)
{
}

HTMLMetaElementImpl::HTMLMetaElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Meta)
{
}

void HTMLMetaElementImpl::attach()
{
    if (MirelPart* part = partOf(*this); part && hasAttribute(AttrId::Content))
        applyHeader(*part);
    HTMLElementImpl::attach();
}

void HTMLMetaElementImpl::applyHeader(MirelPart& part)
{
    const DOMString name = getAttribute(AttrId::HttpEquiv);
    const QString content = getAttribute(AttrId::Content).string().trimmed();
    const VURL url = part.url();
    const bool fromHTTP = url.protocol().startsWith("http"_L1);

    if (name.equalsIgnoringCase("refresh"_L1) && part.metaRefreshEnabled()) {
        if (const std::optional<Refresh> refresh = parseRefresh(content)) {
            // A page that reloads itself is fetched anew, or the cache would show it unchanged each time. One that
            // sends the user on to another page may come from the cache, as a link to it does.
            if (refresh->url.isEmpty() || urlcmp(part.completeURL(refresh->url).url(), url.url(), false, true))
                part.scheduleRefresh(refresh->delaySeconds, refresh->url.isEmpty() ? url.url() : refresh->url);
            else
                part.scheduleRedirection(refresh->delaySeconds, mirel::refreshURL(refresh->url));
        }
    } else if (name.equalsIgnoringCase("expires"_L1) && fromHTTP) {
        document()->docLoader()->setExpireDate(content.toInt());
    } else if (name.equalsIgnoringCase("pragma"_L1) && fromHTTP) {
        if (content.compare("no-cache"_L1, Qt::CaseInsensitive) == 0)
            Nuv::http_update_cache(url, true, 0);
    }
}

std::optional<HTMLMetaElementImpl::Refresh> HTMLMetaElementImpl::parseRefresh(QStringView content)
{
    content = content.trimmed();
    const auto separator = std::ranges::find_if(content, endsDelay);
    const std::optional<int> delay = parseInteger(DOMString(QStringView(content.begin(), separator)));
    if (!delay)
        return std::nullopt;
    const QString target = refreshTarget(QStringView(separator, content.end()));
    return Refresh { std::clamp(*delay, 0, maxRefreshDelay), mirel::parseURL(target).string() };
}

HTMLScriptElementImpl::HTMLScriptElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Script)
{
}

HTMLTitleElementImpl::HTMLTitleElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Title)
{
    if (DocumentImpl* owner = this->document())
        owner->registerTitleElement(this);
}

HTMLTitleElementImpl::~HTMLTitleElementImpl()
{
    if (DocumentImpl* owner = document())
        owner->unregisterTitleElement(this);
}

void HTMLTitleElementImpl::setTitle()
{
    MirelPart* part = partOf(*this);
    if (part && !part->parentPart() && firstChild() && firstChild()->isTextNode())
        emit part->setWindowCaption(text().string());
}

DOMString HTMLTitleElementImpl::text() const
{
    if (!firstChild() || !firstChild()->isTextNode())
        return {};
    return mirel::collapsedMarkupSpace(firstChild()->nodeValue().string());
}

} // namespace DOM
