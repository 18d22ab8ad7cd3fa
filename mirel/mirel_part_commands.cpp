// The part's actions and what they do.

#include "mirel/mirel_part_p.h"

#include "dropin/nuv/job.h"
#include "dropin/nuv/vrun.h"
#include "dropin/vglobal.h"
#include "mirel/css/csshelper.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/loader/docloader.h"
#include "mirel/mirel_commands.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_view.h"
#include "segmal/event.h"
#include "ssl/gui/vsslinfodlg.h"
#include "vylcore/vtempfile.h"

#include <algorithm>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Creates the part's menu actions, keeps their enabled state in step with the page and carries out
// the commands behind them. createActions() keeps in the private data those that change later, and
// ties both `completed` signals and `started` to updateActions(), which a change of the active
// frame also calls. It has to run first, since updateActions() uses the stored actions without
// testing them. A command works on this part, on activeFrame(), or on commandTarget(), which falls
// back to this part when the active frame holds no HTML part.
QString bodyBackground(const DOM::HTMLDocumentImpl* document)
{
    const DOM::HTMLElementImpl* body = document ? document->body() : nullptr;
    return body ? mirel::parseURL(body->getAttribute(DOM::AttrId::Background)).string() : QString();
}

void savePage(QWidget* parent, VURL url, MirelPageCache::Id cacheId)
{
    if (url.fileName().isEmpty())
        url.setFileName(u"index.html"_s);
    MirelPopupGUIClient::saveURL(parent, i18n("Save as"), url, i18n("*.html *.htm|HTML files"), cacheId);
}

// The part's extension, if it can print.
QObject* printingExtension(QObject* part)
{
    QObject* extension = Segmal::BrowserExtension::childObject(part);
    // A frame can hold any component, so the slot is looked up by name at run time. The signature
    // needs its parentheses here, while invokeMethod() in slotPrintFrame() takes the bare name.
    return extension && extension->metaObject()->indexOfSlot("print()") >= 0 ? extension : nullptr;
}

} // namespace

void MirelPart::createActions()
{
    VActionCollection* actions = actionCollection();
    // The slot is a member pointer, so for a virtual one such as slotSaveDocument() a subclass's
    // override runs.
    const auto add = [&](const QString& text, const char* name, void (MirelPart::*slot)(), const char* icon = "") {
        return new VAction(text, QString::fromLatin1(icon), {}, this, slot, actions, name);
    };
    add(i18n("View Document Source"), "viewDocumentSource", &MirelPart::slotViewDocumentSource);
    d->m_viewFrameSourceAction = add(i18n("View Frame Source"), "viewFrameSource", &MirelPart::slotViewFrameSource);
    d->m_saveBackgroundAction
        = add(i18n("Save &Background Image As..."), "saveBackground", &MirelPart::slotSaveBackground);
    add(i18n("&Save As..."), "saveDocument", &MirelPart::slotSaveDocument)->setShortcut(Qt::CTRL | Qt::Key_S);
    d->m_saveFrameAction = add(i18n("Save &Frame As..."), "saveFrame", &MirelPart::slotSaveFrame);
    d->m_securityAction = add(i18n("Security..."), "security", &MirelPart::slotSecurity, "unlock");
    add(u"print rendering tree to stdout"_s, "debugRenderTree", &MirelPart::slotDebugRenderTree);
    add(u"print DOM tree to stdout"_s, "debugDOMTree", &MirelPart::slotDebugDOMTree);
    d->m_setEncodingAction
        = new VSelectAction(i18n("Set &Encoding"), {}, this, &MirelPart::slotSetEncoding, actions, "setEncoding");
    // "Auto" must stay the first item: slotSetEncoding() knows it by its index 0, not by its
    // translated text.
    d->m_setEncodingAction->setItems(QStringList { i18n("Auto") } + VGlobal::charsets()->descriptiveEncodingNames());
    d->m_setEncodingAction->setCurrentItem(0);
    new MirelFontSizeAction(
        i18n("Increase Font Sizes"), u"viewmag+"_s, {}, this, &MirelPart::slotIncFontSizes, actions, "incFontSizes");
    d->m_decFontSizesAction = new MirelFontSizeAction(
        i18n("Decrease Font Sizes"), u"viewmag-"_s, {}, this, &MirelPart::slotDecFontSizes, actions, "decFontSizes");
    d->m_decFontSizesAction->setEnabled(false);
    d->m_findAction = VStdAction::find(this, &MirelPart::slotFind, actions, "find");
    d->m_printFrameAction = add(i18n("Print Frame"), "printFrame", &MirelPart::slotPrintFrame, "frameprint");
    d->m_selectAllAction = VStdAction::selectAll(this, &MirelPart::slotSelectAll, actions, "selectAll");

    // `completed` has two overloads and a load may end with either, so both are connected.
    connect(this, qOverload<>(&MirelPart::completed), this, &MirelPart::updateActions);
    connect(this, qOverload<bool>(&MirelPart::completed), this, &MirelPart::updateActions);
    connect(this, &MirelPart::started, this, &MirelPart::updateActions);
}

void MirelPart::offerLoadImagesAction(bool offer)
{
    // Unplugged in both cases: no menu may still hold the action when it is deleted, and plugging
    // it below starts afresh.
    unplugActionList(u"loadImages"_s);
    if (!offer) {
        // The member is null before the deletion starts, so guiActivateEvent() can't plug a dead
        // action.
        delete std::exchange(d->m_loadImagesAction, nullptr);
        return;
    }
    if (!d->m_loadImagesAction) {
        d->m_loadImagesAction = new VAction(i18n("Display Images on Page"), u"images_display"_s, {}, this,
            &MirelPart::slotLoadImages, actionCollection(), "loadImages");
    }
    plugActionList(u"loadImages"_s, { d->m_loadImagesAction });
}

void MirelPart::updateActions()
{
    // Inline frames don't count: a page that has only those keeps its frame commands disabled,
    // even while one of them is active.
    const bool hasFrames
        = std::ranges::any_of(d->m_frames, [](const auto& child) { return child->m_kind == mirel::ChildFrame::Frame; });
    Segmal::Part* frame = hasFrames ? activeFrame() : nullptr;
    // Without an active frame the search falls to this part. Only a frame that shows another kind
    // of component, such as an image, rules it out.
    const bool canSearch = !frame || qobject_cast<MirelPart*>(frame);

    d->m_viewFrameSourceAction->setEnabled(hasFrames);
    d->m_saveFrameAction->setEnabled(hasFrames);
    d->m_findAction->setText(hasFrames ? i18n("&Find in Frame") : i18n("&Find"));
    d->m_findAction->setEnabled(canSearch);
    d->m_selectAllAction->setEnabled(canSearch);
    d->m_printFrameAction->setEnabled(printingExtension(frame));
    // While the page is being cleared its document is not asked for a body.
    d->m_saveBackgroundAction->setEnabled(!d->m_clearing && !bodyBackground(docImpl()).isEmpty());
}

void MirelPart::updateSecurityAction()
{
    d->m_securityAction->setIcon(d->m_security.inUse ? u"lock"_s : u"unlock"_s);
}

void MirelPart::guiActivateEvent(Segmal::GUIActivateEvent* event)
{
    if (!event->activated())
        return;
    emitSelectionChanged();
    emit d->m_extension->enableAction("print", d->m_doc != nullptr);
    // Plugs only an action that offerLoadImagesAction() has made before; none is created here.
    if (!d->m_settings.autoLoadImages() && d->m_loadImagesAction)
        plugActionList(u"loadImages"_s, { d->m_loadImagesAction });
}

void MirelPart::popupMenu(const QString& url)
{
    // The host's menu can run an event loop. The scope puts off a destroyWhenIdle() that comes
    // meanwhile, and the guarded pointer notices a part that was deleted all the same.
    const QPointer self(this);
    const BusyScope busy(this);
    const VURL completed = completeURL(url);
    // For a click beside any link the client gets an empty URL, while the host's signal carries
    // the completed one in either case.
    MirelPopupGUIClient client(this, d->m_popupMenuXML, url.isEmpty() ? VURL() : completed);
    emit d->m_extension->popupMenu(&client, QCursor::pos(), completed, u"text/html"_s, S_IFDIR);
    if (self)
        emit popupMenu(url, QCursor::pos());
}

void MirelPart::slotViewDocumentSource()
{
    if (!MirelPageCache::self()->isValid(d->m_cacheId))
        return VRun::runURL(m_url, u"text/plain"_s);

    VURL source = m_url;
    VTempFile file({}, u".html"_s);
    // If the temporary file can't be made, `source` remains the page's address and that is opened
    // instead.
    if (file.status() == 0) {
        MirelPageCache::self()->saveData(d->m_cacheId, file.dataStream());
        // Starts from an empty URL, so that no host or query of the page is left beside the local
        // path.
        source = VURL();
        source.setPath(file.name());
    }
    file.close();
    VRun::runURL(source, u"text/plain"_s);
}

void MirelPart::slotViewFrameSource()
{
    if (const Segmal::ReadOnlyPart* frame = activeFrame())
        VRun::runURL(frame->url(), u"text/plain"_s);
}

void MirelPart::slotSaveBackground()
{
    // Tested again here, since the document may have changed since updateActions() last ran.
    if (docImpl() && docImpl()->body())
        MirelPopupGUIClient::saveURL(
            d->m_view, i18n("Save background image as"), VURL(m_url, bodyBackground(docImpl())));
}

void MirelPart::slotSaveDocument()
{
    savePage(d->m_view, m_url, d->m_cacheId);
}

void MirelPart::slotSaveFrame()
{
    // The frame may hold any component, which has a URL but no known cache entry, hence the id 0.
    if (const Segmal::ReadOnlyPart* frame = activeFrame())
        savePage(d->m_view, frame->url(), 0);
}

void MirelPart::slotSecurity()
{
    using enum mirel::SecurityInfo::Detail;
    auto* notice = new VSSLInfoDlg(d->m_security.inUse, widget(), "vssl_info_dlg", true);
    // The details are passed on only for a connection in use. A number that is missing or
    // unreadable becomes 0 in toInt().
    if (const auto& details = d->m_security.details; d->m_security.inUse) {
        notice->setup(details[PeerCertSubject], details[PeerCertIssuer], details[PeerIP], m_url.url(), details[Cipher],
            details[CipherDescription], details[CipherVersion], details[CipherUsedBits].toInt(),
            details[CipherBits].toInt(), details[CertState].toInt(), details[GoodFrom], details[GoodUntil]);
    }
    notice->exec();
}

void MirelPart::slotSetEncoding()
{
    // An empty name without override drops the user's choice; any other item is a descriptive
    // name, from which the encoding's own name is taken, and overrides.
    if (d->m_setEncodingAction->currentItem() == 0)
        setEncoding({}, false);
    else
        setEncoding(VCharsets::encodingForName(d->m_setEncodingAction->currentText()), true);
}

// The frame that the user works in, or else this part.
MirelPart* MirelPart::commandTarget()
{
    auto* frame = qobject_cast<MirelPart*>(activeFrame());
    return frame ? frame : this;
}

void MirelPart::slotFind()
{
    MirelPart* target = commandTarget();
    // One dialog serves the whole part: each call aims it at the current target and fills in what
    // was last sought there.
    if (!d->m_findDialog) {
        d->m_findDialog = new MirelFind(target, widget(), "mirelfind");
        // The action is also the connection's context, so the lambda can't run once the action is
        // gone.
        connect(d->m_findDialog, &QObject::destroyed, d->m_findAction,
            [action = d->m_findAction] { action->setEnabled(true); });
    }
    const MirelPartPrivate::FindState& state = target->d->m_findState;
    d->m_findDialog->setPart(target);
    d->m_findDialog->setText(state.text);
    d->m_findDialog->setCaseSensitive(state.caseSensitive);
    d->m_findDialog->setDirection(state.direction);
    d->m_findDialog->show();
    // Stays off while the dialog is open; slotFindDone() or the dialog's destruction turns it on
    // again.
    d->m_findAction->setEnabled(false);
}

void MirelPart::slotFindDone()
{
    // The terms go to the part that the dialog searched, which may be a frame and not this part,
    // and are dropped if that part has gone.
    if (const MirelFind* dialog = d->m_findDialog; dialog && dialog->part())
        dialog->part()->d->m_findState = { dialog->getText(), dialog->case_sensitive(), dialog->get_direction() };
    d->m_findAction->setEnabled(true);
}

void MirelPart::slotPrintFrame()
{
    if (QObject* extension = printingExtension(activeFrame()))
        QMetaObject::invokeMethod(extension, "print");
}

void MirelPart::slotSelectAll()
{
    commandTarget()->selectAll();
}

void MirelPart::slotLoadImages()
{
    if (d->m_doc)
        d->m_doc->docLoader()->setAutoloadImages(!autoloadImages());
    // Each frame runs this same slot, so nested frames are reached too, and each part passes the
    // opposite of its own autoloadImages().
    forEachHtmlFrame(&MirelPart::slotLoadImages);
}
