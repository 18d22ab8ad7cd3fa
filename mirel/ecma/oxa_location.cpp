#include "mirel/ecma/oxa_location.h"

#include "dropin/vlocale.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/ecma/oxa_proxy.h"
#include "mirel/ecma/oxa_window.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_view.h"

using namespace Qt::StringLiterals;

namespace Oxa {

namespace {

// Of the document that is shown, never of one that has only been asked for. The empty page that a frame writes for
// "about:blank" has no address of its own, but pages ask for that one.
VURL shownURL(const MirelPart* part)
{
    const DOM::DocumentImpl* document = part ? part->xmlDocImpl() : nullptr;
    if (!document)
        return {};
    const VURL url(document->URL().string());
    return url.isEmpty() && part->showsBlankPage() ? VURL(u"about:blank"_s) : url;
}

QString port(const VURL& url)
{
    return url.port() ? QString::number(url.port()) : QString();
}

QString host(const VURL& url)
{
    return url.port() ? url.host() + u':' + port(url) : url.host();
}

QString pathname(const VURL& url)
{
    return url.hasPath() ? url.path() : u"/"_s;
}

QString protocol(const VURL& url)
{
    return url.protocol() + u':';
}

QString href(VURL url)
{
    if (url.isEmpty())
        return {};
    if (!url.hasPath())
        url.setPath(u"/"_s);
    return url.prettyURL();
}

void setHash(VURL& url, const QString& text)
{
    url.setRef(text.startsWith(u'#') ? text.sliced(1) : text);
}

void setPort(VURL& url, const QString& text)
{
    url.setPort(text.toUShort());
}

void setHost(VURL& url, const QString& text)
{
    url.setHost(text.section(u':', 0, 0));
    setPort(url, text.section(u':', 1));
}

void setPathname(VURL& url, const QString& text)
{
    url.setPath(url.hasHost() && !text.startsWith(u'/') ? u'/' + text : text);
}

void setProtocol(VURL& url, const QString& text)
{
    url.setProtocol(text.endsWith(u':') ? text.chopped(1) : text);
}

void setSearch(VURL& url, const QString& text)
{
    url.setQuery(text);
}

template<auto component>
QString readComponent(const Location& location)
{
    return std::invoke(component, location.url());
}

// A script of another origin could have the rest of the URL sent to a host of its own.
template<auto setComponent>
void writeComponent(const Location& location, const QString& text)
{
    if (!isSafeScriptFor(location.part()))
        return;
    VURL url = location.url();
    std::invoke(setComponent, url, text);
    navigate(location.part(), url.url());
}

// The reference the page already has leaves it where it is. Loading the page again would run its scripts again, and
// a script that sets the reference as it starts would then reload the page without end.
void writeHash(const Location& location, const QString& text)
{
    VURL url = location.url();
    const QString current = url.htmlRef();
    setHash(url, text);
    if (url.htmlRef() == current || !isSafeScriptFor(location.part()))
        return;
    // An empty reference leads to the top of the page. Without its "#" the URL would be the page's own address,
    // which is fetched anew.
    navigate(location.part(), url.hasRef() ? url.url() : url.url() + u'#');
}

void setHref(const Location& location, const QString& url)
{
    moveTo(location.part(), resolveForScript(url));
}

void replace(const Location& location, const QString& url)
{
    if (MirelPart* part = location.part())
        moveTo(part, resolveAgainst(*part, url));
}

// A reload is meant to show what is new; the copy that the cache kept would show the page as it was.
void reload(const Location& location)
{
    navigate(location.part(), location.url().url(), true);
}

// The part drops a redirection with its document, so what is judged here cannot reach the next page.
bool maySend(const ScriptPage& page, MirelPart* part, const QString& url)
{
    if (isScriptURL(url))
        return isSafeScriptFor(part);
    // What counts is the link that the part will make of the text. A remote page asks about local files by itself.
    const VURL link = part->completeURL(url);
    return link.isValid() && (part->isRemotePage() || mayFollow(page, link));
}

} // namespace

bool isScriptURL(const QString& url)
{
    return !mirel::scriptOfUrl(url).isNull();
}

QString resolveAgainst(const MirelPart& part, const QString& url)
{
    const QString text = trimmedURL(url);
    if (isScriptURL(text))
        return text;
    // An empty place leaves no "#" in the URL, and the URL could no longer be told from the page's own address. An
    // opaque URL, such as "about:blank#", keeps its "#" in its path.
    const VURL link = part.completeURL(text);
    const QString complete = link.url();
    return link.hasRef() || !text.endsWith(u'#') || complete.endsWith(u'#') ? complete : complete + u'#';
}

QString resolveForScript(const QString& url)
{
    const ScriptPage* page = ScriptPage::active();
    return page && page->isShown() ? resolveAgainst(*page->part(), url) : url;
}

bool mayFollow(const ScriptPage& page, const VURL& url)
{
    const QString question = i18n("<qt>The link <B>%1</B><BR>leads from this untrusted page to your local filesystem."
                                  "<BR>Do you want to follow the link?");
    return page.isShown() && page.part()->checkLinkSecurity(url, question, i18n("Follow")) && page.isShown();
}

// A page that is being left sends no window anywhere, neither its own nor another.
void navigate(MirelPart* part, const QString& url, bool fetchAnew)
{
    const ScriptPage* page = ScriptPage::active();
    const MirelPart* source = page ? page->part() : nullptr;
    const QPointer target(part);
    if (!part || !source || !page->isShown() || source->isUnloading() || url.isEmpty() || !maySend(*page, part, url)
        || !target)
        return;
    // A window that a script has just opened has not begun the load that open() asked for. A place that it is given
    // before then is the one meant, as in a popup that is opened and sent on in one go, and that load would end it.
    // A script URL is run there and goes nowhere, so it leaves that load as it is.
    if (part->url().isEmpty() && ScriptProxy::of(part).isOpenedByScript() && !isScriptURL(url))
        part->browserExtension()->dropDelayedOpenURLRequest();
    part->scheduleRedirection(0, "target://_self/#"_L1 + url, fetchAnew);
}

// Loading the page again would run its scripts again, and a script that moves the page to the place that it is at as
// it starts would then reload it without end. So the page only goes to that place again. Whether a page of another
// origin is at a given place is not for the script to find out, so that one is loaded as for any other URL.
void moveTo(MirelPart* part, const QString& url)
{
    const ScriptPage* page = ScriptPage::active();
    const VURL target(url);
    const VURL current = shownURL(part);
    // "#" alone leads to the top of the page, as a link to it does.
    const bool toAPlace = target.hasHTMLRef() || url.endsWith(u'#');
    if (!part || !toAPlace || target.htmlRef() != current.htmlRef() || !urlcmp(target.url(), current.url(), true, true)
        || !isSafeScriptFor(part))
        return navigate(part, url);
    if (!page || !page->isShown() || page->part()->isUnloading())
        return;
    if (target.hasHTMLRef())
        part->gotoAnchor(target.htmlRef());
    else if (MirelView* view = part->view())
        view->setContentsPos(0, 0);
}

const Interface Location::members("Location", nullptr,
    {
        property<readComponent<&VURL::ref>, writeHash>("hash"),
        property<readComponent<host>, writeComponent<setHost>>("host"),
        property<readComponent<&VURL::host>, writeComponent<&VURL::setHost>>("hostname"),
        property<readComponent<href>, setHref>("href"),
        property<readComponent<pathname>, writeComponent<setPathname>>("pathname"),
        property<readComponent<port>, writeComponent<setPort>>("port"),
        property<readComponent<protocol>, writeComponent<setProtocol>>("protocol"),
        property<readComponent<&VURL::query>, writeComponent<setSearch>>("search"),
        property<readComponent<href>>("[[==]]"),
        method<replace>("replace"),
        method<reload>("reload"),
        method<&Location::toString>("toString"),
    });

VURL Location::url() const
{
    return shownURL(part());
}

UString Location::toString() const
{
    return isSafeScriptFor(part()) ? UString(href(url())) : UString("");
}

// Stored values hide the methods, but not the parts of the URL.
OxaO Location::tryGet(const Identifier& name) const
{
    if (!isSafeScriptFor(part()))
        return Undefined();
    const Member* member = members.find(name);
    return member && (member->get || !Imp::hasProperty(name, false)) ? getMember(*member) : Imp::get(name);
}

} // namespace Oxa
