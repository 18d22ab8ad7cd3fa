#include "mirel/dom-api/htmldocument.h"

#include "dropin/gui/vapplication.h"
#include "dropin/ralkclient.h"
#include "dropin/vdebug.h"
#include "mirel/dom-api/text.h"
#include "mirel/dom-core/nodelistimpl.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/html/htmlheadcontent.h"
#include "mirel/mirel_view.h"
#include "vylcore/datastream.h"

#include <QByteArray>
#include <QStringView>

#include <algorithm>

namespace DOM {

namespace {

constexpr char cookieService[] = "vcookiejar";
constexpr int debugArea = 6010;

void warnOfMissingCookieService()
{
    vdWarning(debugArea) << "Can't communicate with cookiejar!\n";
}

// What follows a line break would be taken for a header of its own.
QByteArray setCookieHeader(const DOMString& value)
{
    const QStringView text = value.view();
    const auto end
        = std::find_if(text.begin(), text.end(), [](QChar c) { return c == u'\r' || c == u'\n' || c.isNull(); });
    return "Set-Cookie: " + QStringView(text.begin(), end).toUtf8() + '\n';
}

// Asking the view itself would turn it into a native window.
qint32 windowIdOf(const MirelView* view)
{
    return view ? static_cast<qint32>(view->window()->winId()) : 0;
}

} // namespace

HTMLDocument::HTMLDocument()
    : TypedHandle(makeRef<HTMLDocumentImpl>())
{
}

HTMLDocument::HTMLDocument(MirelView* view)
    : TypedHandle(makeRef<HTMLDocumentImpl>(view))
{
}

DOMString HTMLDocument::title() const
{
    const auto* title = isNull() ? nullptr : static_cast<const HTMLTitleElementImpl*>(handle()->titleElement());
    return title ? title->text() : DOMString();
}

DOMString HTMLDocument::referrer() const
{
    return isNull() ? DOMString() : handle()->referrer();
}

DOMString HTMLDocument::domain() const
{
    return isNull() ? DOMString() : handle()->domain();
}

DOMString HTMLDocument::URL() const
{
    return isNull() ? DOMString() : handle()->URL();
}

HTMLElement HTMLDocument::body() const
{
    return isNull() ? nullptr : handle()->body();
}

void HTMLDocument::setBody(const HTMLElement& body) const
{
    if (!isNull())
        handle()->setBody(body.handle());
}

HTMLCollection HTMLDocument::images() const
{
    return { handle(), HTMLCollection::Kind::Images };
}

HTMLCollection HTMLDocument::applets() const
{
    return { handle(), HTMLCollection::Kind::Applets };
}

HTMLCollection HTMLDocument::forms() const
{
    return { handle(), HTMLCollection::Kind::Forms };
}

HTMLCollection HTMLDocument::links() const
{
    return { handle(), HTMLCollection::Kind::Links };
}

HTMLCollection HTMLDocument::anchors() const
{
    return { handle(), HTMLCollection::Kind::Anchors };
}

HTMLCollection HTMLDocument::all() const
{
    return { handle(), HTMLCollection::Kind::All };
}

Element HTMLDocument::getElementById(const DOMString& elementId) const
{
    return isNull() ? nullptr : handle()->getElementById(elementId);
}

NodeList HTMLDocument::getElementsByName(const DOMString& elementName) const
{
    return isNull() ? nullptr : handle()->getElementsByName(elementName);
}

DOMString HTMLDocument::cookie() const
{
    QByteArray replyType;
    QByteArray reply;
    if (!VApplication::self()->ralkClient()->call(
            cookieService, cookieService, "findDOMCookies(QString)", pack(URL().string()), replyType, reply)) {
        warnOfMissingCookieService();
        return {};
    }
    if (replyType != "QString") {
        vdError(debugArea) << "Ralk function findDOMCookies(...) returns " << replyType << ", expected QString\n";
        return {};
    }
    QString cookies;
    unpack(reply, cookies);
    return cookies;
}

void HTMLDocument::setCookie(const DOMString& value) const
{
    if (isNull())
        return;
    const QByteArray arguments = pack(URL().string(), CString { setCookieHeader(value) }, windowIdOf(view()));
    if (!VApplication::self()->ralkClient()->send(
            cookieService, cookieService, "addScriptCookies(QString,QCString,long int)", arguments))
        warnOfMissingCookieService();
}

void HTMLDocument::open() const
{
    if (!isNull())
        handle()->open();
}

void HTMLDocument::close() const
{
    if (!isNull())
        handle()->close();
}

void HTMLDocument::write(const DOMString& text) const
{
    if (!isNull())
        handle()->write(text);
}

void HTMLDocument::writeln(const DOMString& text) const
{
    if (!isNull())
        handle()->writeln(text);
}

} // namespace DOM
