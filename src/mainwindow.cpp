// The window's actions and bars, the preferences and the bookmarks.

#include "src/mainwindow.h"

#include "dropin/gui/vapplication.h"
#include "dropin/gui/vmessagebox.h"
#include "dropin/vconfig.h"
#include "dropin/vfilenotices.h"
#include "dropin/vlocale.h"
#include "mirel/css/csshelper.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_factory.h"
#include "mirel/mirel_settings.h"
#include "nuv/slavebase.h"
#include "src/bookmarkeditorimpl.h"
#include "src/bookmarkfile.h"
#include "src/htmlview.h"
#include "src/icons.h"
#include "src/popupaction.h"
#include "src/preferencesimpl.h"
#include "src/view.h"
#include "vylcore/vstandarddirs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize normalSize(1024, 768);
constexpr std::chrono::seconds statusBarTime(5);

QString withoutMarkup(QString text)
{
    text.remove(u"<b>"_s).remove(u"</b>"_s);
    const qsizetype imageStart = text.indexOf(u"<img");
    const qsizetype imageEnd = text.lastIndexOf(u'>');
    if (imageStart >= 0 && imageEnd > imageStart)
        text.remove(imageStart, imageEnd + 1 - imageStart);
    return text;
}

} // namespace

class MainWindow::ModalScope {
public:
    explicit ModalScope(MainWindow* window)
        : m_window(window)
    {
        ++m_window->m_modalDepth;
    }

    ~ModalScope()
    {
        if (--m_window->m_modalDepth == 0 && std::exchange(m_window->m_closeAfterModal, false))
            QTimer::singleShot(0, m_window, &QWidget::close);
    }

    Q_DISABLE_COPY_MOVE(ModalScope)

private:
    MainWindow* m_window;
};

MainWindow::MainWindow()
{
    setAttribute(Qt::WA_DeleteOnClose);
}

MainWindow::~MainWindow()
{
    disconnect(m_locationFocus); // The focus moves as the widgets go.
    disconnectView();
    for (View* view : std::exchange(m_views, {})) {
        view->disconnect(this);
        delete view;
    }
}

void MainWindow::init()
{
    m_stack = Forms::make<QStackedWidget>(this, "main widget stack");
    setCentralWidget(m_stack);
    setContextMenuPolicy(Qt::NoContextMenu); // Qt's own would offer to hide the bars.
    // Qt follows the pointer over a main window for the separators of dock widgets, of which this one has none: each
    // move over the page went to the window once more.
    setAttribute(Qt::WA_Hover, false);

    m_mainMenu = new QMenu(this);
    m_windowListMenu = new QMenu(this);
    connect(m_windowListMenu, &QMenu::aboutToShow, this, &MainWindow::prepareWindowListMenu);

    m_statusBarTimer.setObjectName(u"statusBarAutoHideTimer"_s);
    m_statusBarTimer.setSingleShot(true);
    connect(&m_statusBarTimer, &QTimer::timeout, statusBar(), &QWidget::hide);
    statusBar()->hide();

    initActions();
    initBookmarks();
    initGUI();
    connectBars();
    showFindBar(false);

    resize(normalSize.boundedTo(screen()->availableSize()));
    showMaximized();
    // Without a window manager nobody else gives the window the keyboard, and its keys would do nothing until a click.
    activateWindow();
}

void MainWindow::initActions()
{
    const auto make = [this](const char* text, Icon icon, const QKeySequence& key, auto slot, const char* name = "") {
        auto* action = new QAction(makeIcon(icon), i18n(text), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        addAction(action); // For its shortcut, which must work without a button.
        return action;
    };
    const auto inActiveView = [this](void (View::*operation)()) {
        return [this, operation] {
            if (!m_activeView)
                return;
            (m_activeView->*operation)();
            showMovedLocation();
        };
    };

    Actions& a = m_actions;
    a.menu = new PopupAction(m_mainMenu, i18n("Menu"), makeIcon(Icon::Menu), this);
    a.closeView = make("Close View", Icon::None, Qt::CTRL | Qt::Key_W, &MainWindow::closeView, "close");
    // Also from the box of a page's script, which holds back the input of that page alone.
    a.closeView->setShortcutContext(Qt::ApplicationShortcut);
    a.stop = make("Stop Loading", Icon::Stop, {}, inActiveView(&View::stopPage), "stop");
    a.back = make("Backward", Icon::Back, Qt::ALT | Qt::Key_Left, inActiveView(&View::back), "back");
    a.forward = make("Forward", Icon::Forward, Qt::ALT | Qt::Key_Right, inActiveView(&View::forward), "forward");
    a.addBookmark = make("Add Bookmark", Icon::None, Qt::CTRL | Qt::Key_B, qOverload<>(&MainWindow::addBookmark));
    a.home = make("Home", Icon::Home, Qt::CTRL | Qt::Key_Home, &MainWindow::home);
    a.reload = make("Reload", Icon::Reload, Qt::Key_F5, inActiveView(&View::reload));
    a.find = make("Find in Document", Icon::None, Qt::CTRL | Qt::Key_F, &MainWindow::find);
    a.closeFind = make("Close Find", Icon::Close, {}, &MainWindow::closeFind);
    a.windowList = new PopupAction(m_windowListMenu, i18n("Window List"), makeIcon(Icon::Windows), this);
    a.security = make("Show Security Information", Icon::Lock, {}, &MainWindow::showSecurity);
    a.newView = make("Open new View", Icon::None, {}, &MainWindow::newView);
    a.preferences = make("Preferences...", Icon::None, {}, &MainWindow::showPreferences);
    a.editBookmarks = make("Edit Bookmarks...", Icon::None, {}, &MainWindow::editBookmarks);

    a.stop->setIconText(i18n("Stop"));
    a.stop->setToolTip(i18n("Stop"));
    for (QAction* action : std::initializer_list<QAction*> { a.stop, a.back, a.forward, a.windowList })
        action->setEnabled(false);
}

void MainWindow::connectBars()
{
    QLineEdit* location = m_locationCombo->lineEdit();
    // The combo box would activate an entry equal to the text: once more after Return, and on losing the focus.
    disconnect(location, &QLineEdit::editingFinished, m_locationCombo, nullptr);
    connect(location, &QLineEdit::returnPressed, this, [this, location] { urlEntered(location->text()); });
    connect(m_locationCombo, &QComboBox::textActivated, this, &MainWindow::urlEntered);
    connect(m_findField, &QLineEdit::returnPressed, this, &MainWindow::findNext);
    // Left without a change, the bar shows where the view has gone meanwhile.
    m_locationFocus = connect(qApp, &QApplication::focusChanged, this, [this](const QWidget* old) {
        if (old && (old == m_locationCombo || m_locationCombo->isAncestorOf(old)) && !hasTypedLocation()
            && m_activeView)
            setLocationBarURL(m_activeView->locationBarURL());
    });
}

void MainWindow::urlEntered(const QString& entered)
{
    // An address pasted into the bar often comes with blanks around it.
    const QString text = typedAddress(entered);
    VURL url(text);
    if (url.isMalformed() && text.startsWith(u"www"))
        url = u"http://"_s + text;
    if (url.isMalformed()) {
        const ModalScope modal(this); // The box runs inside the location bar's key press.
        VMessageBox::error(this, i18n("Malformed URL\n%1").arg(url.prettyURL()));
    } else if (m_activeView) {
        m_activeView->document()->widget()->setFocus();
        // The page's scripts would go elsewhere after it: what the user asks for wins. An address that no slave can
        // fetch leaves the page where it is, and its scripts go on.
        if (!m_activeView->document()->isReferenceJump(url, {}) && Nuv::SlaveBase::knownProtocol(url.protocol()))
            m_activeView->stopPage();
        m_activeView->openURL(url);
    }
}

void MainWindow::setLocationBarURL(const QString& text)
{
    // A page that begins names its address again: set anew, the bar would be painted once more for nothing.
    if (m_locationCombo->currentText() == text && m_locationCombo->currentIndex() == m_locationCombo->findText(text)) {
        m_locationCombo->lineEdit()->setCursorPosition(0);
        return;
    }
    // A page that moves itself many times a second makes the list long: only a text that it holds is looked for there.
    int index = m_locationEntries.contains(text) ? m_locationCombo->findText(text) : -1;
    if (index < 0 && !text.isEmpty()) {
        m_locationCombo->insertItem(0, text);
        m_locationEntries.insert(text);
        m_locationCharacters += text.size();
        index = 0;
        // A page that moves itself to a new address each time would make the list grow as long as it is shown, and
        // one that makes its addresses long would make each entry large.
        while (m_locationCombo->count() > maxLocationEntries
            || (m_locationCombo->count() > 1 && m_locationCharacters > maxLocationCharacters)) {
            const int last = m_locationCombo->count() - 1;
            const QString gone = m_locationCombo->itemText(last);
            m_locationCharacters -= gone.size();
            m_locationEntries.remove(gone);
            m_locationCombo->removeItem(last);
        }
    }
    m_locationCombo->setCurrentIndex(index);
    m_locationCombo->setEditText(text);
    m_locationCombo->lineEdit()->setCursorPosition(0);
}

// The bar is the user's while it has the focus or its list is open: a page's scripts can move the view many times a
// second, and a load that the user is about to leave names its address when its page begins.
void MainWindow::showViewLocation(const QString& text)
{
    if (!m_locationCombo->lineEdit()->hasFocus() && !m_locationCombo->view()->isVisible())
        setLocationBarURL(text);
}

// A move that the user asks for from a button or a key shows where the view has gone also in a bar that has the focus,
// unless the user has typed there.
void MainWindow::showMovedLocation()
{
    if (!m_activeView || hasTypedLocation() || m_locationCombo->view()->isVisible())
        return;
    // Where the view stays, the user's place in the text stays too.
    if (m_activeView->locationBarURL() != m_locationCombo->currentText())
        setLocationBarURL(m_activeView->locationBarURL());
}

// A text that the user typed and then took back to the address shown is none of the user's.
bool MainWindow::hasTypedLocation() const
{
    const QLineEdit* field = m_locationCombo->lineEdit();
    return field->isModified() && field->text() != m_locationCombo->itemText(m_locationCombo->currentIndex());
}

void MainWindow::setCaption(const QString& caption)
{
    // The window system takes a title in one request, and ends the connection over one of a page's megabytes.
    QString title = VMessageBox::shortened(caption);
    setWindowTitle(title.replace(u"[*]"_s, u"[*][*]"_s)); // Alone, it is Qt's mark for unsaved changes.
}

void MainWindow::statusMessage(const QString& text)
{
    statusBar()->show();
    // A line of the bar shows a few hundred characters, and laying out a script's megabytes would stall the window.
    statusBar()->showMessage(VMessageBox::shortened(withoutMarkup(text)));
    m_statusBarTimer.start(statusBarTime);
}

// Escape closes the bar while that is shown, and stops the load otherwise.
void MainWindow::showFindBar(bool shown)
{
    m_findBar->setVisible(shown);
    (shown ? m_actions.stop : m_actions.closeFind)->setShortcut({});
    (shown ? m_actions.closeFind : m_actions.stop)->setShortcut(Qt::Key_Escape);
}

void MainWindow::find()
{
    if (!m_activeView)
        return;
    showFindBar(true);
    m_findField->setFocus();
    m_findField->selectAll();
    m_activeView->setFindEnabled(true);
    m_activeView->find();
}

void MainWindow::findNext()
{
    if (!m_activeView)
        return;
    m_activeView->setFindText(m_findField->text());
    m_activeView->findNext();
}

void MainWindow::closeFind()
{
    if (m_activeView) {
        m_activeView->setFindEnabled(false);
        m_activeView->document()->widget()->setFocus();
    }
    showFindBar(false);
}

VURL MainWindow::startPageURL()
{
    VURL url;
    if (const QString path = locate("data", u"wand-embed/start.html"_s); !path.isEmpty())
        url.setPath(QDir::cleanPath(path));
    return url;
}

QString MainWindow::typedAddress(const QString& text)
{
    // An address copied where it was wrapped brings the line breaks inside it too: it loses what a page's own loses.
    return mirel::trimmedURL(text);
}

QString MainWindow::argumentAddress(const QByteArray& argument)
{
    const QString text = QString::fromLocal8Bit(argument);
    if (text.toLocal8Bit() == argument)
        return text;
    QByteArray escaped;
    for (const char byte : argument) {
        if (uchar(byte) < 0x80)
            escaped += byte;
        else
            escaped += '%' + QByteArray::number(uchar(byte), 16).toUpper();
    }
    return QString::fromLatin1(escaped);
}

VURL MainWindow::homeURL()
{
    VConfig* config = VGlobal::config();
    const VConfigGroupSaver saver(config, u"General"_s);
    // A file edited by hand may hold blanks before the address, which would make it no address.
    const QString text = typedAddress(config->readEntry(u"HomeURL"_s));
    return text.isEmpty() ? startPageURL() : VURL(text);
}

void MainWindow::home()
{
    if (!m_activeView)
        return;
    m_activeView->openURL(homeURL());
    showMovedLocation();
}

void MainWindow::showSecurity()
{
    if (m_activeView)
        m_activeView->document()->slotSecurity();
}

void MainWindow::showPreferences()
{
    // A save of the settings, as of the answer to a cookie question, takes in what another browser on the same home
    // saved since the engine read them: the dialog shows what they are now, and does not write the old values back.
    MirelFactory::defaultHTMLSettings()->init();
    const ModalScope modal(this);
    Forms::run(new Preferences(this), [this](const Preferences& preferences) {
        if (!preferences.save()) {
            VGlobal::config()->reparseConfiguration(); // The slaves would go on with what the file says.
            VMessageBox::error(this, i18n("Could not save the preferences."));
            return;
        }
        for (const View* view : views())
            view->document()->browserExtension()->reparseConfiguration();
        VGlobal::config()->reparseConfiguration();
        VApplication::self()->ralkClient()->send("vcookiejar", "vcookiejar", "reloadPolicy()", {});
    });
}

void MainWindow::popupMenu(const QString& url, const QPoint&)
{
    if (url.isEmpty() || !m_activeView)
        return;
    const VURL link = m_activeView->document()->completeURL(url);
    const QPointer menu = new QMenu(this);
    menu->addAction(u"Open link in new window"_s, this, [this, link] { createNewView(link); });
    menu->addAction(u"Bookmark this link"_s, this, [this, link] { addBookmark(link, {}); });
    const ModalScope modal(this);
    m_linkMenu = menu;
    menu->exec(QCursor::pos());
    delete menu;
}

void MainWindow::initBookmarks()
{
    m_bookmarks = std::make_unique<BookmarkFile>(locateLocal("data", u"wand-embed/bookmarks.xml"_s));
    m_bookmarkMenu = new BookmarkMenu(m_bookmarks->topFolder(), this);
    connect(m_bookmarkMenu, &BookmarkMenu::activatedBookmark, this, &MainWindow::bookmarkSelected);
    // Before the bookmark menu can open: another browser may have saved bookmarks meanwhile.
    connect(m_mainMenu, &QMenu::aboutToShow, this, &MainWindow::reloadBookmarks);
}

void MainWindow::reloadBookmarks()
{
    if (m_bookmarks->reload())
        m_bookmarkMenu->refill(m_bookmarks->topFolder());
}

void MainWindow::addBookmark()
{
    // A view that was opened on nothing has no address to keep.
    if (m_activeView && !m_activeView->document()->url().isEmpty())
        addBookmark(m_activeView->document()->url(), m_activeView->caption());
}

void MainWindow::addBookmark(const VURL& url, const QString& title)
{
    const Bookmark bookmark = m_bookmarks->topFolder().appendBookmark();
    bookmark.setURL(url.url());
    bookmark.setTitle(title.isEmpty() ? url.prettyURL() : title);
    saveBookmarks();
}

void MainWindow::editBookmarks()
{
    reloadBookmarks();
    const ModalScope modal(this);
    Forms::run(new BookmarkEditor(m_bookmarks->tree().clone(), this), [this](BookmarkEditor& editor) {
        m_bookmarks->setTree(editor.donateBookmarks());
        saveBookmarks();
    });
}

void MainWindow::saveBookmarks()
{
    const ModalScope modal(this); // Its boxes may run inside the main menu's key press or click.
    const bool saved = m_bookmarks->save();
    m_bookmarkMenu->refill(m_bookmarks->topFolder());
    if (const QString copy = m_bookmarks->takeDamagedCopy(); !copy.isEmpty())
        VFileNotices::tellDamaged(m_bookmarks->path(), copy);
    if (!saved)
        VMessageBox::error(this, i18n("Could not save the bookmarks to\n%1").arg(m_bookmarks->path()));
}
