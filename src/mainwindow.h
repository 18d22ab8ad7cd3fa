// The browser's one window. It holds the views, of which one is shown, and the actions and menus, and it decides where
// a requested URL opens. A subclass lays out the bars. The window deletes itself when closed, and closes with its last
// view.
#pragma once

#include "mirel/mirel_factory.h"
#include "segmal/urlargs.h"
#include "vylcore/vurl.h"

#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

class BookmarkFile;
class BookmarkMenu;
class PopupAction;
class QComboBox;
class QLineEdit;
class QStackedWidget;
class View;

namespace Segmal {
class BrowserHostExtension;
class ReadOnlyPart;
} // namespace Segmal

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The addresses that the location list keeps, the latest first.
    static constexpr int maxLocationEntries = 2000;
    // The characters that their texts may hold together; the latest address stays whatever its length.
    static constexpr qsizetype maxLocationCharacters = 1 << 20;
    // What the bar's field holds of an address: beyond a million or so characters the toolkit no longer draws it.
    static constexpr int maxLocationLength = 1 << 19;

    static MainWindow* instantiate();
    ~MainWindow() override;

    // Null only while the window is closing, or before its first view.
    View* currentView() const { return m_activeView; }
    QList<View*> views() const { return m_views; }

    static VURL homeURL();
    // A typed or pasted address without the blanks and line breaks around it, and without line breaks and tabs
    // inside it. Only those go: a file name may begin or end with any other letter, a no-break space among them.
    static QString typedAddress(const QString& text);
    // The default home; empty if the page is not installed.
    static VURL startPageURL();
    // The address that an argument of the command line gives. When its bytes are no text in the locale's encoding,
    // as those of a file name in Latin-1, the bytes beyond ASCII are kept as escapes: as text, each would become a
    // replacement character, and the address would name another file.
    static QString argumentAddress(const QByteArray& argument);

    // Opens a view for each text that is a URL, or else one for the start page.
    void openInitialViews(const QStringList& arguments);
    void createNewView(const VURL& url, const Segmal::URLArgs& args = {});
    // Gives the part of the view that the frame name stands for. Only a view that has to be made opens the URL.
    void createNewView(const VURL& url, const Segmal::URLArgs& args, const Segmal::WindowArgs& windowArgs,
        Segmal::ReadOnlyPart*& part);

protected:
    MainWindow();

    virtual void init();
    virtual void initGUI() = 0;
    virtual void initBookmarks();
    virtual View* createNewViewInternal(const VURL& url, const Segmal::URLArgs& args);
    virtual void popupMenu(const QString& url, const QPoint& position);
    void closeEvent(QCloseEvent* event) override;

    struct Actions {
        PopupAction* menu;
        PopupAction* windowList;
        QAction* closeView;
        QAction* stop;
        QAction* back;
        QAction* forward;
        QAction* addBookmark;
        QAction* home;
        QAction* reload;
        QAction* find;
        QAction* closeFind;
        QAction* security;
        QAction* newView;
        QAction* preferences;
        QAction* editBookmarks;
    } m_actions {};

    QMenu* m_mainMenu = nullptr;
    BookmarkMenu* m_bookmarkMenu = nullptr;

    // Made by initGUI().
    QComboBox* m_locationCombo = nullptr;
    QToolBar* m_findBar = nullptr;
    QLineEdit* m_findField = nullptr;

private:
    // mainwindow.cpp
    void initActions();
    void connectBars();
    void urlEntered(const QString& text);
    void setLocationBarURL(const QString& text);
    void showViewLocation(const QString& text);
    void showMovedLocation();
    bool hasTypedLocation() const;
    void setCaption(const QString& caption);
    void statusMessage(const QString& text);
    void showFindBar(bool shown);
    void find();
    void findNext();
    void closeFind();
    void home();
    void showSecurity();
    void showPreferences();
    void addBookmark();
    void addBookmark(const VURL& url, const QString& title);
    void bookmarkSelected(const QString& url) { urlEntered(url); }
    void editBookmarks();
    void reloadBookmarks();
    void saveBookmarks();

    // mainwindow_views.cpp
    void newView();
    void closeView();
    void viewDestroyed(View* view);
    void setActiveView(View* view);
    void connectView(View* view);
    void disconnectView();
    void prepareWindowListMenu();
    void openURL(View* view, const VURL& url, const Segmal::URLArgs& args);
    View* requestingView() const;
    View* findChildView(const QString& name, Segmal::BrowserHostExtension** hostExtension = nullptr) const;

    const MirelFactory m_engine { true }; // Keeps the engine's settings and caches while there is no view.
    QStackedWidget* m_stack = nullptr;
    QMenu* m_windowListMenu = nullptr;
    QTimer m_statusBarTimer { this };
    std::unique_ptr<BookmarkFile> m_bookmarks;

    // The link menu, the preferences and the bookmark editor run inside the delivery of the click or key that opened
    // them, to a widget of the window. A close that comes meanwhile ends them and waits until they have returned.
    class ModalScope;
    QPointer<QMenu> m_linkMenu;
    int m_modalDepth = 0;
    bool m_closeAfterModal = false;

    QList<View*> m_views;
    View* m_activeView = nullptr;
    QList<QMetaObject::Connection> m_activeViewConnections;
    QMetaObject::Connection m_locationFocus;
    // The texts of the location list.
    QSet<QString> m_locationEntries;
    qsizetype m_locationCharacters = 0;
};
