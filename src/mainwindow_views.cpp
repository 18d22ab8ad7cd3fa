// The window's views: making, switching and closing them, and finding the one that a request is aimed at.

#include "src/mainwindow.h"

#include "dropin/gui/vmessagebox.h"
#include "dropin/vlocale.h"
#include "mirel/mirel_extensions.h"
#include "src/bookmarks.h"
#include "src/htmlview.h"
#include "src/popupaction.h"
#include "src/view.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QStackedWidget>

#include <utility>

using Segmal::BrowserExtension;
using Segmal::BrowserHostExtension;
using Segmal::URLArgs;

namespace {

enum class Target { SameView, NewView, Named };

Target targetOf(const QString& frameName)
{
    const QString name = frameName.toLower();
    if (name == u"_top" || name == u"_self" || name == u"_parent")
        return Target::SameView;
    return name.isEmpty() || name == u"_blank" ? Target::NewView : Target::Named;
}

URLArgs withoutFrameName(URLArgs args)
{
    args.frameName.clear();
    return args;
}

QString windowListTitle(const View& view, qsizetype index)
{
    if (!view.caption().isEmpty())
        return view.caption();
    const QString url = view.document()->url().prettyURL();
    return url.isEmpty() ? i18n("Untitled %1").arg(index + 1) : url;
}

} // namespace

void MainWindow::openInitialViews(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (const VURL url(argument); url.isValid() && !url.isEmpty())
            createNewView(url);
    }
    if (m_views.isEmpty())
        createNewView(startPageURL());
}

void MainWindow::newView()
{
    createNewView({});
    m_locationCombo->setFocus();
}

void MainWindow::createNewView(const VURL& url, const URLArgs& args)
{
    createNewViewInternal(url, args);
}

View* MainWindow::createNewViewInternal(const VURL& url, const URLArgs& args)
{
    const QString name = targetOf(args.frameName) == Target::Named ? args.frameName : QString();
    auto* view = new View(name, m_stack, "htmlview", this, "htmlpart");
    connect(view, &QObject::destroyed, this, [this, view] { viewDestroyed(view); });
    connect(view, &View::openURLRequest, this, &MainWindow::openURL);

    const BrowserExtension* extension = view->document()->browserExtension();
    constexpr auto forLink = qOverload<const VURL&, const URLArgs&>;
    constexpr auto forScript
        = qOverload<const VURL&, const URLArgs&, const Segmal::WindowArgs&, Segmal::ReadOnlyPart*&>;
    connect(extension, forLink(&BrowserExtension::createNewWindow), this, forLink(&MainWindow::createNewView));
    connect(extension, forScript(&BrowserExtension::createNewWindow), this, forScript(&MainWindow::createNewView));

    view->document()->view()->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(view->document()->widget());
    m_views.append(view);
    m_actions.windowList->setEnabled(m_views.size() > 1);
    setActiveView(view);

    if (!url.isEmpty())
        view->openURL(url, withoutFrameName(args));
    return view;
}

void MainWindow::createNewView(
    const VURL& url, const URLArgs& args, const Segmal::WindowArgs&, Segmal::ReadOnlyPart*& part)
{
    const Target target = targetOf(args.frameName);
    View* view = target == Target::NewView ? nullptr : requestingView();
    // A script that has closed its own window and opens one of that name again wants a window that stays.
    if (target == Target::Named
        && !(view && !view->document()->isCloseRequested() && view->canHandleFrame(args.frameName)))
        view = findChildView(args.frameName);
    part = (view ? view : createNewViewInternal(url, args))->document();
}

// The view whose page sent the signal that is being handled, or else the active one.
View* MainWindow::requestingView() const
{
    for (View* view : m_views) {
        if (view->document()->browserExtension() == sender())
            return view;
    }
    return m_activeView;
}

void MainWindow::openURL(View* view, const VURL& url, const URLArgs& args)
{
    const Target target = args.frameName.isEmpty() ? Target::SameView : targetOf(args.frameName);
    BrowserHostExtension* host = nullptr;
    if (target == Target::NewView)
        view = nullptr;
    else if (target == Target::Named && !view->canHandleFrame(args.frameName, &host))
        view = findChildView(args.frameName, &host);

    // A view made for a name that no view knows is not given that name: a later link aimed at it makes
    // another view, which is shown, instead of loading out of sight in one the user has left.
    // A move that takes the place of the page that asked for it, as a refresh does, leaves no page behind to put back:
    // in a view of its own, a page that refreshes itself would open one view after another.
    if (!view && args.lockHistory())
        return;
    if (!view)
        createNewView(url, withoutFrameName(args));
    else if (host)
        host->openURLInFrame(url, args);
    else
        view->openURL(url, withoutFrameName(args));
}

// A window on its way out is not one that another can still aim at, nor are its frames; its own page's requests still
// reach it.
View* MainWindow::findChildView(const QString& name, BrowserHostExtension** hostExtension) const
{
    for (View* view : m_views) {
        if (!view->document()->isCloseRequested() && view->canHandleFrame(name, hostExtension))
            return view;
    }
    return nullptr;
}

void MainWindow::closeView()
{
    View* view = m_activeView;
    if (!view)
        return;
    if (m_views.size() == 1) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    setActiveView(m_views.value(m_views.indexOf(view) + 1, m_views.first()));
    view->document()->endWaitingScripts();
    view->document()->destroyWhenIdle();
}

// A script that waits in a dialog of a page ends before the program does.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_modalDepth > 0) {
        m_closeAfterModal = true;
        if (m_linkMenu)
            m_linkMenu->close();
        for (QDialog* dialog : findChildren<QDialog*>()) {
            if (dialog->isVisible())
                dialog->reject();
        }
        event->ignore();
        return;
    }
    const QList<QPointer<View>> views(m_views.cbegin(), m_views.cend()); // Stopping may run an event loop.
    for (const QPointer<View>& view : views) {
        if (view)
            view->stop();
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::viewDestroyed(View* view)
{
    m_views.removeOne(view);
    m_actions.windowList->setEnabled(m_views.size() > 1);
    if (view == m_activeView)
        disconnectView();
    if (m_views.isEmpty())
        QTimer::singleShot(0, this, &QWidget::close);
    else if (!m_activeView)
        setActiveView(m_views.first());
}

void MainWindow::setActiveView(View* view)
{
    disconnectView();
    QWidget* widget = view->document()->widget();
    // A part that is only waiting for its script to end has left the stack.
    if (const int index = m_stack->indexOf(widget); index >= 0) {
        m_stack->setCurrentIndex(index);
        widget->setFocus();
    }
    connectView(view);
}

void MainWindow::connectView(View* view)
{
    m_activeView = view;
    m_activeViewConnections = {
        connect(view, &View::stopStatusChanged, m_actions.stop, &QAction::setEnabled),
        connect(view, &View::backStatusChanged, m_actions.back, &QAction::setEnabled),
        connect(view, &View::forwardStatusChanged, m_actions.forward, &QAction::setEnabled),
        connect(view, &View::statusMessage, this, &MainWindow::statusMessage),
        connect(view, &View::captionChanged, this, &MainWindow::setCaption),
        connect(view, &View::locationBarURLChanged, this, &MainWindow::showViewLocation),
        connect(view->document(), qOverload<const QString&, const QPoint&>(&MirelPart::popupMenu), this,
            &MainWindow::popupMenu),
    };
    m_actions.stop->setEnabled(view->hasSomethingToStop());
    m_actions.back->setEnabled(view->canGoBack());
    m_actions.forward->setEnabled(view->canGoForward());
    setCaption(view->caption());
    setLocationBarURL(view->locationBarURL());
    showFindBar(view->isFindEnabled());
}

void MainWindow::disconnectView()
{
    m_activeView = nullptr;
    for (const QMetaObject::Connection& connection : std::exchange(m_activeViewConnections, {}))
        disconnect(connection);
}

void MainWindow::prepareWindowListMenu()
{
    m_windowListMenu->clear();
    for (qsizetype index = 0; index < m_views.size(); ++index) {
        View* view = m_views[index];
        m_windowListMenu->addAction(
            // A menu lays its entries out as a box does its text, and a page's title can be megabytes long.
            escapedForMenu(VMessageBox::shortened(windowListTitle(*view, index))), view,
            [this, view] { setActiveView(view); });
    }
}
