// Describing a link in the status bar, and following it.

#include "mirel/mirel_part_p.h"

#include "dropin/vglobal.h"
#include "dropin/vlocale.h"
#include "mirel/mirel_commands.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_view.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kilobyte = 1024;
constexpr int sizeDigits = 2;

struct MailField {
    QStringView prefix;
    const char* label;
};

constexpr MailField mailFields[] = {
    { u"subject=", " - Subject: " },
    { u"cc=", " - CC: " },
    { u"bcc=", " - BCC: " },
};

// Two blanks lead to the kind of file, which is known only for a symbolic link.
QString describeLocalFile(const VURL& url)
{
    const QFileInfo file(url.path());
    QString text = url.url();
    if (file.exists() && file.isSymbolicLink()) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(QFile::encodeName(url.path()).toStdString(), error);
        if (!error)
            text += u" -> "_s + QFile::decodeName(target.c_str());
        return text + u"  "_s + i18n("Symbolic Link");
    }
    if (file.isFile() && file.size() < kilobyte)
        text = i18n("%2 (%1 bytes)").arg(QString::number(file.size()), text);
    else if (file.isFile())
        text = i18n("%1 (%2 K)").arg(text, VGlobal::locale()->formatNumber(float(file.size()) / kilobyte, sizeDigits));
    return text + u"  "_s;
}

QString describeMail(const VURL& url)
{
    QString text = i18n("Email to: ") + VURL::decode_string(url.path());
    for (const QString& piece : url.query().mid(1).split(u'&')) {
        for (const MailField& field : mailFields) {
            if (piece.startsWith(field.prefix))
                text += i18n(field.label) + VURL::decode_string(piece.sliced(field.prefix.size()));
        }
    }
    return text;
}

QString describeTarget(const QString& target)
{
    if (target == u"_blank")
        return i18n(" (In new window)");
    if (target.isEmpty() || target == u"_top" || target == u"_self" || target == u"_parent")
        return {};
    return i18n(" (In other frame)");
}

QString describeLink(const VURL& url, const QString& target)
{
    if (!url.isValid())
        return url.prettyURL();
    if (url.isLocalFile())
        return describeLocalFile(url);
    if (url.protocol() == u"mailto")
        return describeMail(url);
    return url.prettyURL() + describeTarget(target);
}

bool inThisFrame(const Segmal::URLArgs& args)
{
    return args.frameName.isEmpty() || args.frameName.compare(u"_self", Qt::CaseInsensitive) == 0;
}

bool jumpsWithinPage(const QString& text, const VURL& link, const VURL& page)
{
    return text.contains(u'#') && urlcmp(link.url(), page.url(), true, true);
}

MirelPart* frameOfWindow(const MirelPart& part, const QString& name)
{
    if (MirelPart* frame = part.findFrame(name))
        return frame;
    for (Segmal::ReadOnlyPart* child : part.frames()) {
        const auto* html = qobject_cast<const MirelPart*>(child);
        if (MirelPart* frame = html ? frameOfWindow(*html, name) : nullptr)
            return frame;
    }
    return nullptr;
}

// The page of the window that a link aimed at the target opens in, as the host finds it: this one, the top for
// "_top" and "_parent", this one or another frame by its name. None for a new window.
MirelPart* targetPart(MirelPart& part, const Segmal::URLArgs& args)
{
    if (inThisFrame(args))
        return &part;
    MirelPart* top = &part;
    while (MirelPart* outer = top->parentPart())
        top = outer;
    const QString& name = args.frameName;
    if (name.compare(u"_top", Qt::CaseInsensitive) == 0 || name.compare(u"_parent", Qt::CaseInsensitive) == 0)
        return top;
    if (name.compare(u"_blank", Qt::CaseInsensitive) == 0)
        return nullptr;
    if (part.objectName() == name)
        return &part;
    return top->objectName() == name ? top : frameOfWindow(*top, name);
}

} // namespace

bool MirelPart::loadIsWaiting() const
{
    const Segmal::BrowserExtension& extension = *d->m_extension;
    if (const VURL& delayed = extension.delayedURL(); !delayed.isEmpty())
        return !inThisFrame(extension.delayedArgs()) || !jumpsWithinPage(delayed.url(), delayed, m_url);
    if (!d->m_redirectionTimer.isActive() || d->m_redirectDelay > 0)
        return false;
    Segmal::URLArgs redirectArgs;
    const QString redirect = mirel::splitUrlTarget(d->m_redirectURL, &redirectArgs.frameName);
    return !inThisFrame(redirectArgs) || !jumpsWithinPage(redirect, completeURL(redirect), m_url);
}

void MirelPart::overURL(const QString& url, const QString& target, bool shiftPressed)
{
    if (d->m_scriptStatusBarText.isEmpty() || shiftPressed)
        return overURL(url, target);
    emit onURL(url);
    emit setStatusBarText(std::exchange(d->m_scriptStatusBarText, {}));
}

void MirelPart::overURL(const QString& url, const QString& target)
{
    emit onURL(url);
    const bool shownAsWritten = url.isEmpty() || !mirel::scriptOfUrl(url).isNull();
    emit setStatusBarText(shownAsWritten ? url : describeLink(completeURL(url), target));
}

void MirelPart::urlSelected(
    const QString& url, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QString& target)
{
    urlSelected(url, button, modifiers, target, {});
}

void MirelPart::urlSelected(const QString& url, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
    const QString& target, Segmal::URLArgs args)
{
    const QPointer self(this);
    const BusyScope busy(this);
    if (const QString script = mirel::scriptOfUrl(url); !script.isNull()) {
        executeScript(script);
        return;
    }
    const VURL link = completeURL(url);
    // Text such as "http:javascript:..." turns into a script only here, and has passed every guard as a plain link.
    if (!link.isValid() || link.protocol() == u"javascript")
        return;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    if (shift && button == Qt::LeftButton)
        return MirelPopupGUIClient::saveURL(d->m_view, i18n("Save As..."), link);

    args.frameName = target.isEmpty() ? d->m_baseTarget : target;
    // A jump within the page, "#" included, would take the place of a load that the link's own handler has asked
    // for, such as the submission of the page's form or a new location, and what the user typed would be lost. A
    // jump that the handler asked for is no such load: the link's own jump comes after it.
    if (button == Qt::LeftButton && inThisFrame(args) && jumpsWithinPage(url, link, m_url) && loadIsWaiting())
        return;
    if (!d->m_referrer.isEmpty())
        args.metaData().insert(u"referrer"_s, d->m_referrer);
    const QString question = i18n("<qt>The link <B>%1</B><BR>leads from this untrusted page to your local filesystem."
                                  "<BR>Do you want to follow the link?");
    if (!checkLinkSecurity(link, question, i18n("Follow")) || !self)
        return;
    if (std::exchange(d->m_httpRefresh, false))
        args.metaData().insert(u"cache"_s, u"reload"_s);

    const bool newWindow = shift && button == Qt::MiddleButton;
    // The address of a link to "#" is that of the page without a place, which would be fetched anew.
    if (MirelPart* frame = newWindow || link.hasHTMLRef() ? nullptr : targetPart(*this, args);
        frame && jumpsWithinPage(url, link, frame->m_url))
        frame->d->m_linkToTop = link;
    if (!args.frameName.isEmpty() && recursiveFrameRequest(link, args, false))
        return;
    // A jump within the page that is coming lets the rest of it come: nothing would fetch it again.
    if (args.frameName.isEmpty() && !d->m_complete && !isReferenceJump(link, args))
        closeURL();
    if (!self)
        return;

    if (newWindow) {
        Segmal::ReadOnlyPart* newPart = nullptr;
        emit d->m_extension->createNewWindow(link, args, {}, newPart);
    } else {
        emit d->m_extension->openURLRequest(link, args);
    }
}
