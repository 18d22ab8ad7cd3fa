#include "dropin/gui/vmessagebox.h"
#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/rendering/renderstyle.h"
#include "nuv/vprotocolmanager.h"
#include "src/popuphandler.h"
#include "tests/src/browser.h"
#include "tests/support/cookies.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProxyStyle>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

using Window = Browser;

TEST_F(Window, ListsAViewByTheBeginningOfATitleOfMegabytes)
{
    const QByteArray title(2 * VMessageBox::maxTextLength, 'x');
    start({ writeFile("long.html", "<title>" + title + "</title>"), writeFile("b.html", "b") });
    QMenu* list = action("Window List")->menu();
    emit list->aboutToShow();
    EXPECT_EQ(
        list->actions().first()->text(), QString::fromLatin1(title.first(VMessageBox::maxTextLength)) + u'\u2026');
}

TEST_F(Window, SizesAnAddressOfMegabytesInTheLocationListByItsBeginning)
{
    const QString page = writeFile("a.html", "a");
    const QString fragment(2 * VMessageBox::maxTextLength, u'x');
    start({ page });
    open(VURL(u"file:"_s + page + u'#' + fragment));
    QComboBox* bar = locationBar();
    ASSERT_EQ(bar->count(), 2);
    bar->addItem(VMessageBox::shortened(bar->itemText(0)));

    QStyleOptionViewItem option;
    option.initFrom(bar->view());
    const QAbstractItemDelegate* rows = bar->itemDelegate();
    EXPECT_EQ(rows->sizeHint(option, bar->model()->index(0, 0)), rows->sizeHint(option, bar->model()->index(2, 0)));

    // Opening the list sizes and draws its rows through the list's style.
    struct LongestText : QProxyStyle {
        QSize sizeFromContents(
            ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override
        {
            note(option);
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        }
        void drawControl(
            ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
        {
            note(option);
            QProxyStyle::drawControl(element, option, painter, widget);
        }
        void note(const QStyleOption* option) const
        {
            if (const auto* row = qstyleoption_cast<const QStyleOptionViewItem*>(option))
                longest = std::max(longest, row->text.size());
        }
        mutable qsizetype longest = 0;
    } laidOut;
    bar->view()->setStyle(&laidOut);
    bar->showPopup();
    bar->view()->viewport()->grab();
    bar->hidePopup();
    bar->view()->setStyle(nullptr);
    EXPECT_EQ(laidOut.longest, VMessageBox::maxTextLength + 1);
}

// A page that moves itself again and again makes the location list long. A new address goes in without a look at
// every entry, and one that the list holds is found in it.
TEST_F(Window, AddsToALongLocationListWithoutReadingItThrough)
{
    start();
    struct Reads : QStandardItemModel {
        QVariant data(const QModelIndex& index, int role) const override
        {
            ++count;
            return QStandardItemModel::data(index, role);
        }
        mutable qsizetype count = 0;
    };
    QComboBox* bar = locationBar();
    auto* reads = new Reads;
    reads->setParent(bar); // The box does not own a model it is given.
    bar->setModel(reads);
    const auto address = [](int number) { return u"http://www.test/#"_s + QString::number(number); };
    constexpr int moves = 2000;
    for (int number = 0; number < moves; ++number)
        emit view()->locationBarURLChanged(address(number));
    EXPECT_EQ(bar->count(), moves);
    EXPECT_LT(reads->count, 50 * moves);

    for (const int number : { moves - 1, 0, 7, moves - 1 }) {
        emit view()->locationBarURLChanged(address(number));
        EXPECT_EQ(bar->currentText(), address(number));
        EXPECT_EQ(bar->currentIndex(), moves - 1 - number);
    }
    EXPECT_EQ(bar->count(), moves);
}

TEST_F(Window, KeepsTheLatestAddressesOfAPageThatMovesItselfWithoutEnd)
{
    start();
    QComboBox* bar = locationBar();
    const auto address = [](int number) { return u"http://www.test/?"_s + QString::number(number); };
    constexpr int limit = MainWindow::maxLocationEntries;
    for (int number = 0; number < 3 * limit; ++number)
        emit view()->locationBarURLChanged(address(number));
    EXPECT_EQ(bar->count(), limit);
    EXPECT_EQ(bar->itemText(0), address(3 * limit - 1));
    EXPECT_EQ(bar->itemText(limit - 1), address(2 * limit));

    // One that has gone comes back at the top, and one that is still there is only selected.
    for (const int number : { 0, 3 * limit - 5 }) {
        emit view()->locationBarURLChanged(address(number));
        EXPECT_EQ(bar->currentText(), address(number));
    }
    EXPECT_EQ(bar->findText(address(0)), 0);
    EXPECT_EQ(bar->currentIndex(), 5);
    EXPECT_EQ(bar->count(), limit);

    // Long addresses are kept to a bound on what they hold together, and the latest one stays whatever its length.
    const QString tail(MainWindow::maxLocationCharacters / 8, u'x');
    for (int number = 0; number < 100; ++number)
        emit view()->locationBarURLChanged(address(number) + tail);
    qsizetype characters = 0;
    for (int item = 0; item < bar->count(); ++item)
        characters += bar->itemText(item).size();
    EXPECT_LE(characters, MainWindow::maxLocationCharacters);
    EXPECT_TRUE(bar->itemText(0) == address(99) + tail);
    const QString huge = address(0) + QString(2 * MainWindow::maxLocationCharacters, u'y');
    emit view()->locationBarURLChanged(huge);
    EXPECT_EQ(bar->count(), 1);
    EXPECT_TRUE(bar->itemText(0) == huge);
}

TEST_F(Window, ShowsTheStartOfATitleOfMegabytes)
{
    const QByteArray huge = "A " + QByteArray(1'000'000, 'x');
    start({ writeFile("a.html", "<title>" + huge + "</title>") });
    const QString title = window->windowTitle();
    EXPECT_LE(title.size(), VMessageBox::maxTextLength + 1);
    EXPECT_TRUE(title.startsWith(u"A xx"_s)) << title.left(10).toStdString();
    EXPECT_EQ(view()->caption(), QString::fromLatin1(huge)); // The whole of it is kept, for a bookmark.
}

TEST_F(Window, StartsWithTheStartPage)
{
    start({ "junk" });
    ASSERT_EQ(window->views().size(), 1);
    EXPECT_TRUE(location().endsWith("/wand-embed/start.html"));
    EXPECT_EQ(part()->view()->viewport()->grab().toImage().pixelColor(5, 5).name(), "#1f5f8b");
    for (const char* text : { "Backward", "Forward", "Window List" })
        EXPECT_FALSE(action(text)->isEnabled()) << text;
    EXPECT_FALSE(action("Stop Loading")->isEnabled()); // A loaded page has nothing to stop.
}

TEST_F(Window, ListsSwitchesAndClosesViews)
{
    start({ writeFile("a.html", "<title>A & a</title>"), "junk", writeFile("é.html", "<title>E</title>") });
    ASSERT_EQ(window->views().size(), 2);
    EXPECT_EQ(window->windowTitle(), "E");
    trigger("Open new View");
    EXPECT_EQ(location(), "");
    trigger("Reload");
    ASSERT_TRUE(waitUntil([&] { return !window->views().first()->isStopEnabled(); }));

    QMenu* list = action("Window List")->menu();
    emit list->aboutToShow();
    EXPECT_EQ(list->actions().size(), 3);
    EXPECT_EQ(list->actions().first()->text(), "A && a");
    EXPECT_EQ(list->actions().last()->text(), "Untitled 3");
    list->actions()[1]->trigger();
    EXPECT_TRUE(location().endsWith("é.html"));

    for (const char* nextCaption : { "", "A & a" }) {
        press(Qt::Key_W, Qt::ControlModifier);
        EXPECT_EQ(window->windowTitle(), nextCaption);
    }
    EXPECT_FALSE(action("Window List")->isEnabled());
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return !window; }));
}

TEST_F(Window, OpensTheFilesNamedOnTheCommandLineInTheirOwnBytes)
{
    const QTemporaryDir directory;
    const QByteArray path = QFile::encodeName(directory.path()) + '/';
    const struct {
        QByteArray name;
        const char* caption;
    } files[] = {
        { "caf\xE9 1.html", "Latin-1" }, // Not UTF-8: as text, the name would lose its bytes.
        { "na\xC3\xAFve.html", "UTF-8" },
        { "\xC3\xA9t\xE9.html", "both" },
    };
    QStringList arguments;
    for (const auto& [name, caption] : files) {
        const int descriptor = ::open((path + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(descriptor, 0) << name.constData();
        QFile file;
        ASSERT_TRUE(file.open(descriptor, QIODevice::WriteOnly, QFile::AutoCloseHandle));
        file.write("<title>" + QByteArray(caption) + "</title>");
        file.close();
        arguments << MainWindow::argumentAddress(path + name);
    }
    start(arguments);
    const QList<View*> views = window->views();
    ASSERT_EQ(views.size(), qsizetype(std::size(files)));
    for (qsizetype i = 0; i < views.size(); ++i)
        EXPECT_EQ(views[i]->caption(), QString::fromLatin1(files[i].caption)) << arguments[i];
    EXPECT_TRUE(messages.isEmpty());
    for (const auto& file : files)
        ::unlink((path + file.name).constData()); // The directory cannot read the names that are no text.

    EXPECT_EQ(MainWindow::argumentAddress("/a/caf\xC3\xA9 #1"), u"/a/caf\u00e9 #1"_s);
    EXPECT_EQ(MainWindow::argumentAddress("http://h/caf\xE9?q=\xFF%41"), u"http://h/caf%E9?q=%FF%41"_s);
}

TEST_F(Window, ClosesWhenAPageDestroysItsLastView)
{
    start();
    part()->destroyWhenIdle();
    for (const char* text : { "Home", "Reload", "Add Bookmark", "Find in Document", "Close Find", "Close View",
             "Show Security Information" })
        action(text)->trigger();
    EXPECT_TRUE(waitUntil([&] { return !window; }));
}

TEST_F(Window, LoadsATypedAddressOnce)
{
    server.useAsProxy();
    server.onOther(
        [](const HttpExchange& exchange) { exchange.reply("x", "text/html", { "Cache-Control: no-cache" }); });
    start();
    const auto enter = [&](const QString& text) {
        locationBar()->setFocus();
        locationBar()->setEditText(text);
        press(Qt::Key_Return);
        settle();
    };
    for (const char* text : { "www.test/a", "http://www.test/A", "http://www.test/a", "WWW.test", "example.org",
             " http://www.test/b ", "\twww.test/c  ", " WWW.test " })
        enter(text);
    EXPECT_EQ(server.log(),
        (QByteArrayList { "GET http://www.test:80/a", "GET http://www.test:80/A", "GET http://www.test:80/a",
            "GET http://www.test:80/b", "GET http://www.test:80/c" }));
    EXPECT_EQ(
        messages, (QStringList { "Malformed URL\nWWW.test", "Malformed URL\nexample.org", "Malformed URL\nWWW.test" }));
    EXPECT_EQ(locationBar()->count(), 5);

    // Leaving the field is no request.
    locationBar()->setEditText("http://www.test/A");
    part()->view()->setFocus();
    settle();
    EXPECT_EQ(view()->historyLength(), 6);
}

// A form sent by GET makes a long address, which Return in the bar loads again as it is, however long it is.
TEST_F(Window, ReloadsALongAddressFromTheBarWhole)
{
    server.serve("/long", "<title>long</title>", "text/html", { "Cache-Control: no-cache" });
    start();
    const qsizetype prefix = server.url("/long?t=").url().size();
    // Around the length at which a line edit stops by default, ending in the middle of an escaped four-byte letter.
    for (const qsizetype length : { 32766, 32767, 32768, 40000 }) {
        QString query = u"%F0%9F%98%80"_s.repeated((length - prefix) / 12 + 1);
        query.truncate(length - prefix);
        const QString address = server.url(u"/long?t="_s + query).url();
        ASSERT_EQ(address.size(), length);
        view()->openURL(VURL(address));
        settle();
        ASSERT_EQ(location(), address) << length;
        locationBar()->setFocus();
        press(Qt::Key_Return);
        settle();
        const QByteArray sent = "GET " + address.sliced(prefix - qsizetype(sizeof("/long?t=") - 1)).toLatin1();
        const QByteArrayList log = server.log();
        ASSERT_GE(log.size(), 2) << length;
        EXPECT_EQ(log.sliced(log.size() - 2), QByteArrayList(2, sent)) << length;
        EXPECT_EQ(locationBar()->lineEdit()->text(), address) << length;
    }
}

// Only blanks and line breaks around a typed address go, and line breaks and tabs inside it: the other spaces may end
// or begin a file's name.
TEST_F(Window, OpensTheTypedFileWhoseNameBeginsOrEndsInASpace)
{
    const QTemporaryDir directory;
    const QString names[] = { u"nb"_s, u"nb\u00a0"_s, u"\u00a0nb"_s, u"nb\u3000"_s, u"nb\u2028"_s, u"n b"_s };
    for (const QString& name : names) {
        QFile file(directory.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<title>" + QByteArray::number(&name - names) + "</title>");
    }
    start();
    const QString path = directory.path() + u'/';
    const struct {
        QString typed;
        QString caption;
    } cases[] = {
        { path + names[1], u"1"_s },
        { path + names[2], u"2"_s },
        { path + names[3], u"3"_s },
        { u"file:"_s + path + names[4], u"4"_s },
        { u" \t"_s + path + names[1] + u"\n "_s, u"1"_s },
        { u"\n"_s + path + u"nb%C2%A0 "_s, u"1"_s },
        { u"  "_s + path + names[0] + u"\t"_s, u"0"_s },
        // Copied where it was wrapped: the breaks inside go, a blank stays. Each follows a page of another caption.
        { u"file:"_s + path + u"\r\nn\tb\u00a0\r\n"_s, u"1"_s },
        { path + u"n\nb"_s, u"0"_s },
        { path + u"n\n b"_s, u"5"_s },
    };
    for (const auto& test : cases) {
        locationBar()->setFocus();
        locationBar()->setEditText(test.typed);
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(view()->caption(), test.caption) << test.typed.toStdString();
        EXPECT_TRUE(messages.isEmpty()) << test.typed.toStdString();
    }
}

TEST_F(Window, EscapeClosesTheFindBarBeforeItStops)
{
    server.hold("/slow");
    start({ writeFile("page.html", "one Needle, two needles") });
    view()->openURL(server.url("/slow"));
    press(Qt::Key_F, Qt::ControlModifier);
    auto* field = child<QLineEdit>(window, "search");
    QTest::keyClicks(field, "needle");
    EXPECT_FALSE(part()->hasSelection());
    for (const char* match : { "Needle", "needle" }) {
        press(Qt::Key_Return);
        EXPECT_EQ(part()->selectedText(), match);
    }

    press(Qt::Key_Escape);
    EXPECT_FALSE(field->isVisible());
    EXPECT_TRUE(view()->isStopEnabled());
    press(Qt::Key_Escape);
    EXPECT_FALSE(view()->isStopEnabled());
}

// The parts of the page and of its frames at any depth, each before its frames; a frame may have none.
void addParts(MirelPart* part, QList<MirelPart*>& parts)
{
    parts << part;
    for (Segmal::ReadOnlyPart* frame : part->frames()) {
        if (auto* framePart = qobject_cast<MirelPart*>(frame))
            addParts(framePart, parts);
    }
}

// Each Return of the find bar selects the next match in the page or in any frame of it, a frame set and frames in
// frames too; once no further match is left one Return finds nothing, and the next starts again with the page.
TEST_F(Window, FindsTheTextOfEveryFrame)
{
    writeFile("a.html", "<p>needle in a");
    writeFile("b.html", "<p>needle one in b<p>needle two in b");
    writeFile("none.html", "<p>nothing here");
    writeFile("inner.html", "<p>no match<iframe src=a.html></iframe>");
    const struct {
        const char* page;
        std::vector<const char*> matches; // The page or frame of each match, "-" for none.
    } cases[] = {
        { "<p>needle one, needle two", { "page.html", "page.html", "-", "page.html" } },
        { "<frameset cols='50%,*'><frame src=a.html><frame src=b.html></frameset>",
            { "a.html", "b.html", "b.html", "-", "a.html" } },
        { "<frameset rows='50%,*'><frame src=b.html><frameset cols='50%,*'><frame src=none.html>"
          "<frame src=a.html></frameset></frameset>",
            { "b.html", "b.html", "a.html", "-", "b.html" } },
        { "<p>a needle<iframe src=b.html></iframe><p>end", { "page.html", "b.html", "b.html", "-", "page.html" } },
        { "<iframe src=inner.html></iframe>", { "a.html", "-", "a.html" } },
        { "<frameset cols='50%,*'><frame src=none.html><frame src=none.html></frameset>", { "-", "-" } },
        // Frames that show nothing have no text a user sees.
        { "<p>needle<iframe style=display:none src=a.html></iframe><iframe style=visibility:hidden src=a.html>"
          "</iframe><iframe width=0 height=0 frameborder=0 src=a.html></iframe>"
          "<div style=display:none><iframe src=a.html></iframe></div>",
            { "page.html", "-", "page.html" } },
    };
    for (const auto& test : cases) {
        start({ writeFile("page.html", test.page) });
        QList<MirelPart*> parts;
        addParts(part(), parts);
        QStringList found;
        for (MirelPart* searched : parts)
            QObject::connect(searched, &MirelPart::selectionChanged, window, [&found, searched] {
                if (searched->hasSelection())
                    found << searched->url().fileName();
            });
        press(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(child<QLineEdit>(window, "search"), "needle");
        QStringList shown; // The part of the last match is the only one that shows a selection.
        for (const char* match : test.matches) {
            found.clear();
            press(Qt::Key_Return);
            const bool none = match == std::string_view("-");
            EXPECT_EQ(found, none ? QStringList() : QStringList { match }) << test.page << ' ' << match;
            if (!none)
                shown = QStringList { match };
            QStringList selected;
            for (const MirelPart* searched : parts) {
                if (searched->hasSelection())
                    selected << searched->url().fileName();
            }
            EXPECT_EQ(selected, shown) << test.page << ' ' << match;
        }
    }
}

// The page or its frames may change between two Returns: a frame of the last match that goes away or stops showing
// sends the search back to the page, one that loads another document goes on in that document.
TEST_F(Window, FindsOnInAFrameThatChangesBetweenTwoReturns)
{
    enableScripts();
    writeFile("a.html", "<p>needle in a");
    writeFile("b.html", "<p>needle one in b<p>needle two in b");
    writeFile("inner.html", "<iframe src=b.html></iframe>");
    const char* const removeFrame = "var frame = document.getElementsByTagName('iframe')[0];"
                                    "frame.parentNode.removeChild(frame)";
    const struct {
        const char* page;
        int returns; // Before the change, the last of them finds the first match in b.html.
        const char* change;
        std::vector<const char*> matches; // After the change.
        const char* loads = nullptr; // The document that the change loads.
    } cases[] = {
        { "<p>needle<iframe src=b.html></iframe>", 2, nullptr, { "page.html", "b.html", "b.html", "-" } },
        { "<p>needle<iframe src=b.html></iframe>", 2, removeFrame, { "page.html", "-", "page.html" } },
        { "<p>needle<iframe src=b.html></iframe>", 2, "document.getElementsByTagName('iframe')[0].style.display='none'",
            { "page.html", "-" } },
        { "<p>needle<iframe src=b.html></iframe>", 2, "frames[0].location.href='a.html'", { "a.html", "-" }, "a.html" },
        { "<p>needle<iframe src=inner.html></iframe>", 2, removeFrame, { "page.html", "-" } },
        { "<frameset cols='50%,*'><frame src=b.html><frame src=a.html></frameset>", 1, "location.href='a.html'",
            { "a.html", "-", "a.html" }, "a.html" },
    };
    for (const auto& test : cases) {
        start({ writeFile("page.html", test.page) });
        press(Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(child<QLineEdit>(window, "search"), "needle");
        const auto foundOnReturn = [&] {
            QStringList found;
            QList<MirelPart*> parts;
            addParts(part(), parts);
            std::vector<QMetaObject::Connection> connections;
            for (MirelPart* searched : parts)
                connections.push_back(
                    QObject::connect(searched, &MirelPart::selectionChanged, window, [&found, searched] {
                        if (searched->hasSelection())
                            found << searched->url().fileName();
                    }));
            press(Qt::Key_Return);
            for (const auto& connection : connections)
                QObject::disconnect(connection);
            return found;
        };
        for (int i = 1; i < test.returns; ++i)
            foundOnReturn();
        EXPECT_EQ(foundOnReturn(), QStringList { "b.html" }) << test.page;
        if (test.change)
            part()->executeScript(QString::fromLatin1(test.change));
        else
            press(Qt::Key_F, Qt::ControlModifier);
        settle();
        // A change that loads a document in the page or in a frame ends when that document is complete.
        if (test.loads) {
            EXPECT_TRUE(waitUntil([&] {
                QList<MirelPart*> parts;
                addParts(part(), parts);
                return std::ranges::any_of(parts, [&](const MirelPart* shown) {
                    return shown->url().fileName() == test.loads && shown->isComplete();
                });
            })) << test.change;
        }
        QStringList shown { "b.html" }; // The part of the last match is the only one that shows a selection.
        for (const char* match : test.matches) {
            const bool none = match == std::string_view("-");
            EXPECT_EQ(foundOnReturn(), none ? QStringList() : QStringList { match })
                << test.page << ' ' << (test.change ? test.change : "Ctrl+F") << ' ' << match;
            if (!none)
                shown = QStringList { match };
            QList<MirelPart*> parts;
            addParts(part(), parts);
            QStringList selected;
            for (const MirelPart* searched : parts) {
                if (searched->hasSelection())
                    selected << searched->url().fileName();
            }
            EXPECT_EQ(selected, shown) << test.page << ' ' << (test.change ? test.change : "Ctrl+F") << ' ' << match;
        }
    }
}

// A match in a frame far down a page, in a frame far down its own page, is brought into view in each of them.
TEST_F(Window, ShowsAMatchInAFrameBelowTheView)
{
    writeFile("a.html", "<p>needle");
    writeFile("inner.html", "<div style='height:3000px'></div><iframe src=a.html></iframe>");
    start({ writeFile("page.html", "<div style='height:3000px'></div><iframe src=inner.html></iframe>") });
    press(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(child<QLineEdit>(window, "search"), "needle");
    press(Qt::Key_Return);
    MirelPart* inner = qobject_cast<MirelPart*>(part()->frames().value(0));
    ASSERT_TRUE(inner);
    MirelPart* matched = qobject_cast<MirelPart*>(inner->frames().value(0));
    ASSERT_TRUE(matched && matched->hasSelection());
    const QWidget* shown = matched->view()->viewport();
    const QWidget* top = part()->view()->viewport();
    EXPECT_TRUE(top->rect().intersects(QRect(shown->mapTo(top, QPoint()), shown->size())))
        << part()->view()->contentsY() << ' ' << inner->view()->contentsY();
}

// Each way out ends the script at the box where the user takes it, and the close goes on.
TEST_F(Window, LetsTheUserLeaveAPageThatShowsBoxAfterBox)
{
    enableScripts();
    const QString page = writeFile("loop.html", "<script>for (;;) confirm('again')</script>");
    const struct {
        const char* way;
        bool twoViews;
        std::function<void()> leave;
        int viewsLeft; // 0 when the window has closed.
    } cases[] = {
        { "Stop", false, [&] { action(u"Stop Loading"_s)->trigger(); }, 1 },
        { "Close View of two", true, [&] { press(Qt::Key_W, Qt::ControlModifier); }, 1 },
        { "Close View of the last", false, [&] { press(Qt::Key_W, Qt::ControlModifier); }, 0 },
        { "closing the window", false, [&] { window->close(); }, 0 },
    };
    for (const auto& test : cases) {
        start();
        if (test.twoViews)
            trigger(u"Open new View"_s);
        int shown = 0;
        const VMessageBox::Responder user([&](const VMessageBox::Box&) {
            if (++shown == 3) {
                test.leave();
                for (int turn = 0; turn < 3; ++turn)
                    runEventLoopTurn();
            }
            return VMessageBox::Yes;
        });
        view()->openURL(VURL(page));
        EXPECT_TRUE(waitUntil([&] { return shown >= 3 && (!window || !view()->isStopEnabled()); })) << test.way;
        EXPECT_EQ(shown, 3) << test.way;
        EXPECT_EQ(window ? int(window->views().size()) : 0, test.viewsLeft) << test.way;
    }
}

TEST_F(Window, ShowsStatusTextWithoutMarkup)
{
    start();
    emit part()->setStatusBarText("<b>first</b> <img a>gone<img b>last");
    EXPECT_TRUE(window->statusBar()->isVisible());
    EXPECT_EQ(window->statusBar()->currentMessage(), "first last");

    auto* timer = child<QTimer>(window, "statusBarAutoHideTimer");
    EXPECT_EQ(timer->interval(), 5000);
    timer->setInterval(0);
    EXPECT_TRUE(waitUntil([&] { return !window->statusBar()->isVisible(); }));
}

TEST_F(Window, ShowsTheBeginningOfAStatusTextOfMegabytes)
{
    start();
    const QString text = u"<b>a</b>"_s + QString(2 * VMessageBox::maxTextLength, u'x');
    emit part()->setStatusBarText(text);
    EXPECT_EQ(window->statusBar()->currentMessage(), u'a' + QString(VMessageBox::maxTextLength - 1, u'x') + u'\u2026');
}

// A load names its address as it starts and again as its page begins. The bar is painted for the first only, and
// the user's place in the list stays.
TEST_F(Window, PaintsTheAddressOfALoadOnce)
{
    server.serve("/", "<a href=other>a link</a>");
    server.serve("/other", "<title>Other</title>");
    start({ server.url().url() });
    struct PaintCount : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
        int count = 0;
    } paints;
    locationBar()->lineEdit()->installEventFilter(&paints);

    open(server.url("/other"));
    EXPECT_EQ(location(), server.url("/other").url());
    EXPECT_EQ(locationBar()->currentIndex(), locationBar()->findText(location()));
    EXPECT_EQ(locationBar()->lineEdit()->cursorPosition(), 0);
    EXPECT_EQ(paints.count, 1);
}

// A load that goes on while the user types names its address when its page begins, and the bar keeps what the user
// typed there, also while its list is open. Left without a change, it shows where the view has gone.
TEST_F(Window, KeepsTheUsersTextWhileAPageBegins)
{
    server.hold("/slow");
    server.serve("/moved", "<title>Moved</title>");
    server.serve("/typed", "<title>Typed</title>");
    const struct {
        const char* keys;
        std::function<void(QComboBox*)> use; // With the text typed, before the page begins.
        bool typesText;
    } cases[] = {
        { "typing", [](QComboBox*) {}, true },
        { "F4", [](QComboBox* bar) { QTest::keyClick(bar->lineEdit(), Qt::Key_F4); }, true },
        { "Alt+Down", [](QComboBox* bar) { QTest::keyClick(bar->lineEdit(), Qt::Key_Down, Qt::AltModifier); }, true },
        { "the arrow", [](QComboBox* bar) { bar->showPopup(); }, true },
        { "F4 without typing", [](QComboBox* bar) { QTest::keyClick(bar->lineEdit(), Qt::Key_F4); }, false },
        { "typing taken back",
            [](QComboBox* bar) {
                QTest::keyClicks(bar->lineEdit(), u"x"_s);
                QTest::keyClick(bar->lineEdit(), Qt::Key_Backspace);
            },
            false },
    };
    for (const auto& test : cases) {
        start();
        const qsizetype heldBefore = server.held().size();
        const QString typed = server.url("/typed").url();
        view()->openURL(server.url("/slow"));
        QComboBox* bar = locationBar();
        QLineEdit* field = bar->lineEdit();
        field->setFocus();
        if (test.typesText) {
            field->selectAll();
            QTest::keyClicks(field, typed);
        }
        test.use(bar);
        ASSERT_TRUE(waitUntil([&] { return server.held().size() == heldBefore + 1; })) << test.keys;
        server.held().last().write(httpResponse("302 Found", { "Location: /moved" }));
        waitForCaption(u"Moved"_s);
        EXPECT_EQ(field->text(), test.typesText ? typed : server.url("/slow").url()) << test.keys;
        if (bar->view()->isVisible())
            QTest::keyClick(bar->view(), Qt::Key_Escape);
        EXPECT_FALSE(bar->view()->isVisible()) << test.keys;
        if (test.typesText) {
            EXPECT_EQ(field->text(), typed) << test.keys;
            QTest::keyClick(field, Qt::Key_Return);
            waitForCaption(u"Typed"_s);
            EXPECT_EQ(location(), typed) << test.keys;
        } else {
            part()->view()->setFocus();
            EXPECT_EQ(location(), server.url("/moved").url()) << test.keys;
        }
    }
}

// Backward, Forward, Home and Stop show where the view has gone in a bar that has the focus, and leave what the user
// typed there. A text typed and taken back is not the user's.
TEST_F(Window, ShowsWhereTheUsersMovesGoInTheFocusedBar)
{
    server.serve("/a", "<title>A</title>");
    server.serve("/b", "<title>B</title>");
    server.serve("/home", "<title>Home</title>");
    server.hold("/slow");
    const struct {
        const char* keys;
        std::function<void()> move;
        const char* shown; // The path that the bar shows after the move.
        bool loading = false; // A page is asked for as the user goes to the bar.
        bool stays = false; // The view stays where it is, and so does the user's selection in the bar.
    } cases[] = {
        { "Backward", [this] { trigger(u"Backward"_s); }, "/a" },
        { "Alt+Left", [this] { press(Qt::Key_Left, Qt::AltModifier); }, "/a" },
        { "Backward, Forward",
            [this] {
                trigger(u"Backward"_s);
                trigger(u"Forward"_s);
            },
            "/b" },
        { "Home", [this] { trigger(u"Home"_s); }, "/home" },
        { "Escape while a page is asked for", [this] { press(Qt::Key_Escape); }, "/b", true },
        { "Reload", [this] { trigger(u"Reload"_s); }, "/b", false, true },
    };
    writeFile(".vyl/share/config/wand-embedrc", "[General]\nHomeURL=" + server.url("/home").url().toUtf8() + '\n');
    VGlobal::config()->reparseConfiguration();
    const struct {
        const char* name;
        std::function<void(QLineEdit*)> edit;
        bool typed;
    } edits[] = {
        { "untouched", [](QLineEdit*) {}, false },
        { "typed", [](QLineEdit* field) { QTest::keyClicks(field, u"x"_s); }, true },
        { "typed and taken back",
            [](QLineEdit* field) {
                QTest::keyClicks(field, u"x"_s);
                QTest::keyClick(field, Qt::Key_Backspace);
            },
            false },
    };
    for (const auto& [name, edit, typed] : edits) {
        for (const auto& test : cases) {
            start({ server.url("/a").url() });
            open(server.url("/b"));
            if (test.loading)
                view()->openURL(server.url("/slow"));
            QLineEdit* field = locationBar()->lineEdit();
            field->setFocus();
            edit(field);
            field->selectAll();
            const QString before = field->text();
            test.move();
            settle();
            EXPECT_EQ(field->text(), typed ? before : server.url(test.shown).url()) << test.keys << ", " << name;
            EXPECT_EQ(field->selectedText() == field->text(), typed || test.stays) << test.keys << ", " << name;
            EXPECT_TRUE(field->hasFocus()) << test.keys;
        }
    }
}

// A pointer move over the page goes to the page, and to no widget of the window that has nothing to show for it.
TEST_F(Window, SendsAPointerMoveOverThePageToThePageAlone)
{
    server.serve("/", "<p>Some text <a href=other>a link</a>");
    start({ server.url().url() });
    struct EventCount : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            hovers += event->type() == QEvent::HoverMove && watched->isWidgetType();
            moves += event->type() == QEvent::MouseMove && watched == viewport;
            return false;
        }
        QObject* viewport = nullptr;
        int hovers = 0;
        int moves = 0;
    } events;
    QWidget* viewport = part()->view()->viewport();
    events.viewport = viewport;
    for (QWidget* widget = viewport; widget; widget = widget->parentWidget())
        widget->installEventFilter(&events);

    const QPoint origin = viewport->mapTo(window, QPoint());
    for (const QPoint at : { QPoint(12, 12), QPoint(20, 13), QPoint(300, 200), QPoint(301, 201) })
        QTest::mouseMove(window->windowHandle(), origin + at);
    EXPECT_EQ(events.moves, 4);
    EXPECT_EQ(events.hovers, 0);
}

TEST_F(Window, OffersAMenuForALink)
{
    server.serve("/", "<a href=other>a link</a>");
    start({ server.url().url() });
    for (const int entry : { 1, 0 }) {
        QTimer::singleShot(0, [entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[entry]).center());
        });
        QTest::mouseClick(part()->view()->viewport(), Qt::RightButton, {}, { 18, 16 });
        settle();
    }
    EXPECT_EQ(window->views().size(), 2);
    EXPECT_EQ(location(), server.url("/other").url());
    QMenu* bookmarks = action("Bookmarks")->menu();
    bookmarks->popup({});
    bookmarks->hide();
    EXPECT_EQ(bookmarks->actions().value(0), action(server.url("/other").url()));
}

// The window that is closed while a menu that a press opened is shown goes once the menu has returned to the press.
// The press comes through the window system, as the user's does, and so may the close.
TEST_F(Window, ClosesAfterAMenuThatAPressOpened)
{
    server.serve("/", "<a href=other>a link</a>");
    enum class Press { Right, Held, MenuButton };
    const struct {
        Press press;
        bool byWindowSystem;
    } cases[] = { { Press::Right, false }, { Press::Right, true }, { Press::Held, true }, { Press::MenuButton, true } };
    std::optional<Qt::MouseButton> held; // Its window went before the button came up.
    for (const auto& [press, byWindowSystem] : cases) {
        SCOPED_TRACE(testing::Message() << int(press) << byWindowSystem);
        start({ server.url().url() });
        if (held)
            QTest::mouseRelease(window->windowHandle(), *held, {}, QPoint(1, 1));
        std::optional<PopupHandler> holdForMenu;
        if (press == Press::Held)
            holdForMenu.emplace(qApp, "popup-handler");
        bool menuShown = false;
        QTimer closeUnderTheMenu;
        QObject::connect(&closeUnderTheMenu, &QTimer::timeout, [&, byWindowSystem = byWindowSystem] {
            if (menuShown || !qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                return;
            menuShown = true;
            if (byWindowSystem)
                window->windowHandle()->close();
            else
                window->close();
        });
        closeUnderTheMenu.start(10);
        QWidget* button = window->findChild<QToolBar*>()->widgetForAction(action("Menu"));
        const QPoint at = press == Press::MenuButton ? button->mapTo(window, button->rect().center())
                                                     : part()->view()->viewport()->mapTo(window, QPoint(18, 16));
        held = press == Press::Right ? Qt::RightButton : Qt::LeftButton;
        QCursor::setPos(window->mapToGlobal(at)); // Where a held button opens its menu.
        QTest::mousePress(window->windowHandle(), *held, {}, at);
        EXPECT_TRUE(waitUntil([&] { return !window; }));
        EXPECT_TRUE(menuShown);
    }
    EXPECT_TRUE(server.requestsFor("/other").isEmpty());
    // The button comes up at last, so that the tests after this one have no press that they did not make.
    start();
    QTest::mouseRelease(window->windowHandle(), *held, {}, QPoint(1, 1));
}

// Chosen from the main menu, the preferences and the bookmark editor run inside the menu's key press, so that a page
// that closes its window meanwhile must take the window, the menu and its actions away only once they have returned.
TEST_F(Window, ClosesOnceTheDialogThatItsMenuOpenedHasReturned)
{
    for (const char* opener : { "Preferences...", "Edit Bookmarks..." }) {
        SCOPED_TRACE(opener);
        start();
        bool chosen = false;
        bool closing = false;
        QTimer choose;
        QObject::connect(&choose, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || std::exchange(chosen, true))
                return;
            menu->setActiveAction(action(opener));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QTimer closeUnderTheDialog;
        QObject::connect(&closeUnderTheDialog, &QTimer::timeout, [&] {
            if (!qobject_cast<QDialog*>(QApplication::activeModalWidget()) || std::exchange(closing, true))
                return;
            part()->destroyWhenIdle();
        });
        choose.start(10);
        closeUnderTheDialog.start(10);
        QWidget* button = window->findChild<QToolBar*>()->widgetForAction(action("Menu"));
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, button->mapTo(window, button->rect().center()));
        EXPECT_TRUE(waitUntil([&] { return !window; }));
        EXPECT_TRUE(closing);
    }
    start();
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));
}

// The box about a malformed address runs inside the location bar's key press, and the one about bookmarks that could
// not be saved inside the main menu's: neither must outlive the window.
TEST_F(Window, ClosesOnceTheBoxThatAKeyOpenedHasReturned)
{
    const QString unwritable = homePath(u".vyl/share/apps/wand-embed/bookmarks.xml"_s);
    for (const bool fromTheMenu : { false, true }) {
        SCOPED_TRACE(fromTheMenu);
        start();
        bool windowOutlivedTheBox = false;
        const VMessageBox::Responder shown([&](const VMessageBox::Box& box) {
            const QPointer dialog
                = new QMessageBox(QMessageBox::Critical, box.caption, box.text, QMessageBox::Ok, box.parent);
            dialog->exec();
            delete dialog.data();
            windowOutlivedTheBox = window;
            return VMessageBox::No;
        });
        QTimer choose; // The box runs inside it.
        QObject::connect(&choose, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menu->setActiveAction(action("Add Bookmark"));
                QTest::keyClick(menu, Qt::Key_Return);
            }
        });
        bool closing = false;
        QTimer closeUnderTheBox;
        QObject::connect(&closeUnderTheBox, &QTimer::timeout, [&] {
            if (!qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) || std::exchange(closing, true))
                return;
            part()->destroyWhenIdle();
        });
        choose.start(10);
        closeUnderTheBox.start(10);
        if (fromTheMenu) {
            QFile::remove(unwritable);
            ASSERT_TRUE(QDir().mkpath(unwritable));
            QWidget* button = window->findChild<QToolBar*>()->widgetForAction(action("Menu"));
            QTest::mousePress(
                window->windowHandle(), Qt::LeftButton, {}, button->mapTo(window, button->rect().center()));
        } else {
            locationBar()->lineEdit()->setText(u"file:"_s);
            QTest::keyClick(locationBar()->lineEdit(), Qt::Key_Return);
        }
        EXPECT_TRUE(waitUntil([&] { return !window; }));
        EXPECT_TRUE(closing);
        EXPECT_TRUE(windowOutlivedTheBox);
    }
    QDir().rmdir(unwritable);
    start();
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));
}

// However the preferences or the bookmark editor are closed, the keys go back to the window, for its shortcuts.
TEST_F(Window, GetsTheKeysBackOnceItsDialogsClose)
{
    start();
    for (const char* opener : { "Preferences...", "Edit Bookmarks..." }) {
        for (const char* button : { "okButton", "cancelButton" }) {
            QTimer::singleShot(0, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                ASSERT_TRUE(dialog);
                EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == dialog; }));
                child<QAbstractButton>(dialog, button)->click();
            });
            trigger(opener);
            EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); })) << opener << " " << button;
        }
    }
}

class PreferencesDialog : public Browser {
protected:
    void edit(const std::function<void(QWidget*)>& use, const char* button = "okButton")
    {
        inDialog([&] { trigger("Preferences..."); }, use, button);
    }

    static QByteArray settings() { return readFile(".vyl/share/config/wand-embedrc"); }
};

TEST_F(PreferencesDialog, SavesAndAppliesItsValues)
{
    start({ writeFile("page.html", "<pre id=pre>x</pre><script>document.write('<p id=written>')</script>") });
    const auto element = [&](const QString& id) { return part()->xmlDocImpl()->getElementById(id); };
    EXPECT_FALSE(element("written"));

    edit([](QWidget* dialog) {
        EXPECT_EQ(child<QComboBox>(dialog, "standardFont")->currentText(), "helvetica");
        EXPECT_FALSE(child<QLineEdit>(dialog, "proxyServer")->isEnabled());
        child<QCheckBox>(dialog, "enableJavaScript")->click();
        child<QComboBox>(dialog, "fixedFont")->setCurrentText("DejaVu Sans Mono");
        child<QComboBox>(dialog, "cookiePolicy")->setCurrentText("Reject");
        child<QCheckBox>(dialog, "useProxy")->click();
        child<QLineEdit>(dialog, "proxyServer")->setText("http://proxy.test:8080");
        child<QAbstractButton>(dialog, "currentPage")->click();
    });
    const QByteArray saved = settings();
    for (const char* line : { "EnableJavaScript=true\n", "FixedFont=DejaVu Sans Mono\n", "CookieGlobalAdvice=Reject\n",
             "=http://proxy.test:8080\n", "/page.html\n" })
        EXPECT_TRUE(saved.contains(line)) << line << saved.toStdString();
    EXPECT_EQ(element("pre")->style()->font().family().toLower(), "dejavu sans mono");
    EXPECT_EQ(MainWindow::homeURL(), part()->url());
    trigger("Reload");
    EXPECT_TRUE(element("written"));

    const auto pressDefaults = [](QWidget* dialog) { child<QAbstractButton>(dialog, "defaultsButton")->click(); };
    edit([](QWidget*) {});
    EXPECT_EQ(settings(), saved);
    edit(pressDefaults, "cancelButton");
    EXPECT_EQ(settings(), saved);

    edit(pressDefaults);
    // An installed family of the same name in other case is the one the box shows.
    for (const char* line : { "EnableJavaScript=false\n", "FixedFont=courier\n", "CookieGlobalAdvice=Ask\n" })
        EXPECT_TRUE(settings().toLower().contains(QByteArray(line).toLower())) << line;
    EXPECT_FALSE(settings().contains("proxy.test"));
    EXPECT_EQ(MainWindow::homeURL(), MainWindow::startPageURL());
}

TEST_F(PreferencesDialog, KeepsValuesThatItDoesNotList)
{
    // Families that no font has, however long, and a home page and a proxy far wider than the dialog.
    const QByteArray tail(2000, 'w');
    const char* const fontKeys[]
        = { "StandardFont", "FixedFont", "SerifFont", "SansSerifFont", "CursiveFont", "FantasyFont" };
    QByteArray families;
    for (const char* key : fontKeys)
        families += key + "=Some Alias "_ba + key + tail + '\n';
    const QByteArray home = "http://user:secret@home.test/a%2Fb%25c.html?" + tail;
    const QByteArray proxy = "http://proxy.test:8080/" + tail;
    writeFile(".vyl/share/config/wand-embedrc",
        "[HTML Settings]\n" + families
            + "MinimumFontSize=150\n[Cookie Policy]\nCookieGlobalAdvice=aCCept\n[General]\nHomeURL=" + home
            + "\n[Network Settings]\nHTTPProxyServer=" + proxy + '\n');
    VGlobal::config()->reparseConfiguration();
    start();
    edit([](QWidget* dialog) {
        EXPECT_FALSE(child<QLineEdit>(dialog, "homePage")->text().contains("secret"));
        // A size beyond what the box offers is shown as it is used.
        EXPECT_EQ(child<QSpinBox>(dialog, "minimumFontSize")->value(), 150);
        // The buttons stay within reach.
        EXPECT_LT(dialog->width(), 1000);
    });
    for (const char* key : fontKeys)
        EXPECT_TRUE(settings().contains("\n"_ba + key + "=Some Alias " + key + tail + '\n')) << key;
    EXPECT_TRUE(settings().contains("CookieGlobalAdvice=Accept\n"));
    EXPECT_TRUE(settings().contains("\nMinimumFontSize=150\n"));
    EXPECT_TRUE(settings().contains("\nHTTPProxyServer=" + proxy + '\n'));
    // Shown without its password and with its path decoded, but kept as it was.
    EXPECT_TRUE(settings().contains("\nHomeURL=" + home + '\n')) << settings().toStdString();
}

// The proxy's password stays out of sight: a field left alone keeps it, one that the user edits holds what was typed.
TEST_F(PreferencesDialog, ShowsTheProxyWithoutItsPassword)
{
    const QString stored = u"http://puser:proxysecret@proxy.test:8080"_s;
    const struct {
        const char* name;
        QString stored;
        QString typed; // Null: the field is left alone.
        QString saved;
    } cases[] = {
        { "untouched", stored, {}, stored },
        { "blanks around", ' ' + stored + ' ', {}, stored },
        { "without a scheme", u"puser:proxysecret@proxy.test:8080"_s, {}, u"puser:proxysecret@proxy.test:8080"_s },
        { "another port", stored, u"http://puser@proxy.test:3128"_s, u"http://puser@proxy.test:3128"_s },
        { "a new password", stored, u"http://puser:other@proxy.test:8080"_s, u"http://puser:other@proxy.test:8080"_s },
    };
    start();
    for (const auto& test : cases) {
        writeFile(
            ".vyl/share/config/wand-embedrc", "[Network Settings]\nHTTPProxyServer=" + test.stored.toUtf8() + '\n');
        VGlobal::config()->reparseConfiguration();
        edit([&](QWidget* dialog) {
            auto* field = child<QLineEdit>(dialog, "proxyServer");
            EXPECT_EQ(field->text(), "http://puser@proxy.test:8080") << test.name;
            if (!test.typed.isNull())
                field->setText(test.typed);
        });
        EXPECT_TRUE(settings().contains("\nHTTPProxyServer=" + test.saved.toUtf8() + '\n'))
            << test.name << settings().toStdString();
    }
}

// A form sent by GET makes a long address. A line edit holds 32,767 characters by default; the location bar holds
// more, and one that the user makes a home page, or types there, stays whole, as does the proxy's.
TEST_F(PreferencesDialog, KeepsLongAddressesWhole)
{
    server.onOther([](const HttpExchange& exchange) { exchange.reply("x"); });
    start();
    const auto longAddress = [](const VURL& base, qsizetype length) {
        QString address = base.url();
        address += QString(length - address.size(), u'q');
        return address;
    };
    const QString page = longAddress(server.url("/long?t="), 40000);
    open(VURL(page));
    // Beyond what the field holds, an address shown as it was filled in still goes back whole.
    const QString stored = longAddress(VURL("http://home.test/a?"), MainWindow::maxLocationLength + 1000);
    const QString typed = longAddress(VURL("http://typed.test/a?"), 40000);
    const QString proxy = longAddress(VURL("http://proxy.test:8080/"), 40000);
    const struct {
        const char* name;
        std::function<void(QWidget*)> use;
        QString home;
    } cases[] = {
        { "untouched", [](QWidget*) {}, stored },
        { "current page", [](QWidget* dialog) { child<QAbstractButton>(dialog, "currentPage")->click(); }, page },
        { "typed", [&](QWidget* dialog) { child<QLineEdit>(dialog, "homePage")->setText(typed); }, typed },
    };
    for (const auto& test : cases) {
        writeFile(".vyl/share/config/wand-embedrc",
            "[General]\nHomeURL=" + stored.toUtf8() + "\n[Network Settings]\nHTTPProxyServer=" + proxy.toUtf8() + '\n');
        VGlobal::config()->reparseConfiguration();
        edit(test.use);
        EXPECT_TRUE(settings().contains("\nHomeURL=" + test.home.toUtf8() + '\n')) << test.name;
        EXPECT_TRUE(settings().contains("\nHTTPProxyServer=" + proxy.toUtf8() + '\n')) << test.name;
        EXPECT_TRUE(MainWindow::homeURL().url() == test.home) << test.name;
    }
}

// Another browser on the same home saves its choices after this one has read the settings: a value that this one's
// dialog only showed, because nothing was stored then, does not go over it.
TEST_F(PreferencesDialog, KeepsWhatAnotherBrowserSavedSinceItStarted)
{
    start();
    const QByteArray theirs = "[General]\nHomeURL=http://theirs.test/\n[HTML Settings]\nMinimumFontSize=12\n"
                              "StandardFont=DejaVu Serif\n[Java/JavaScript Settings]\nEnableJavaScript=true\n"
                              "[Network Settings]\nHTTPProxyServer=http://proxy.test:8080\n"
                              "[Cookie Policy]\nCookieGlobalAdvice=Accept\n";
    const QByteArrayList theirLines = { "HomeURL=http://theirs.test/\n", "MinimumFontSize=12\n",
        "StandardFont=DejaVu Serif\n", "EnableJavaScript=true\n", "HTTPProxyServer=http://proxy.test:8080\n" };
    const struct {
        const char* name;
        std::function<void(QWidget*)> use;
        QByteArrayList saved;
    } cases[] = {
        { "untouched", [](QWidget*) {}, theirLines + QByteArrayList { "CookieGlobalAdvice=Accept\n" } },
        { "another value changed",
            [](QWidget* dialog) { child<QComboBox>(dialog, "cookiePolicy")->setCurrentText("Reject"); },
            theirLines + QByteArrayList { "CookieGlobalAdvice=Reject\n" } },
        { "the defaults chosen", [](QWidget* dialog) { child<QAbstractButton>(dialog, "defaultsButton")->click(); },
            { "HomeURL=" + MainWindow::startPageURL().url().toUtf8() + '\n', "MinimumFontSize=7\n",
                "StandardFont=helvetica\n", "EnableJavaScript=false\n", "HTTPProxyServer=\n",
                "CookieGlobalAdvice=Ask\n" } },
    };
    for (const auto& test : cases) {
        // Nothing stored as this browser reads its settings; the other one saves before the dialog is accepted.
        writeFile(".vyl/share/config/wand-embedrc", "");
        VGlobal::config()->reparseConfiguration();
        part()->reparseConfiguration();
        writeFile(".vyl/share/config/wand-embedrc", theirs);
        edit(test.use);
        for (const QByteArray& line : test.saved)
            EXPECT_TRUE(settings().contains(line))
                << test.name << ": " << line.toStdString() << settings().toStdString();
    }
}

// A save of this browser's settings, as when the user answers a cookie question, takes in what another browser on the
// same home saved since: the dialog opened after that shows those values, and does not put the old ones back.
TEST_F(PreferencesDialog, KeepsWhatAnotherBrowserSavedBeforeThisOneSavedItsOwn)
{
    const QByteArray mine = "[HTML Settings]\nMinimumFontSize=9\nStandardFont=DejaVu Sans\nFixedFont=DejaVu Sans Mono\n"
                            "[Java/JavaScript Settings]\nEnableJavaScript=false\n";
    const QByteArrayList theirLines = { "MinimumFontSize=12\n", "StandardFont=DejaVu Serif\n", "FixedFont=Their Mono\n",
        "EnableJavaScript=true\n" };
    const struct {
        const char* name;
        std::function<void(QWidget*)> use;
        QByteArrayList saved;
    } cases[] = {
        { "untouched", [](QWidget*) {}, theirLines },
        { "another value changed",
            [](QWidget* dialog) { child<QComboBox>(dialog, "cookiePolicy")->setCurrentText("Reject"); },
            theirLines + QByteArrayList { "CookieGlobalAdvice=Reject\n" } },
        { "one of them changed", [](QWidget* dialog) { child<QSpinBox>(dialog, "minimumFontSize")->setValue(14); },
            { "MinimumFontSize=14\n", "StandardFont=DejaVu Serif\n", "FixedFont=Their Mono\n",
                "EnableJavaScript=true\n" } },
    };
    start();
    for (const auto& test : cases) {
        writeFile(".vyl/share/config/wand-embedrc", mine);
        VGlobal::config()->reparseConfiguration();
        part()->reparseConfiguration();
        QByteArray theirs = "[HTML Settings]\n";
        for (const QByteArray& line : theirLines)
            theirs += (line.startsWith("Enable") ? "[Java/JavaScript Settings]\n" : "") + line;
        writeFile(".vyl/share/config/wand-embedrc", theirs);
        ASSERT_TRUE(VGlobal::config()->sync());
        edit(test.use);
        for (const QByteArray& line : test.saved)
            EXPECT_TRUE(settings().contains(line))
                << test.name << ": " << line.toStdString() << settings().toStdString();
    }
}

// Blanks around a typed address are no part of it: the page goes through the proxy, and Home finds the page.
TEST_F(PreferencesDialog, TakesTypedAddressesWithoutBlanksAround)
{
    server.onOther([](const HttpExchange& exchange) { exchange.reply("x"); });
    start();
    const QString proxy = server.url().url();
    const struct {
        QString proxy, home, saved;
        QByteArray request;
    } cases[] = {
        { "  " + proxy + "  ", " http://home.test/a ", "http://home.test/a", "GET http://home.test:80/a" },
        { "\t" + proxy, "http://home.test/b\t", "http://home.test/b", "GET http://home.test:80/b" },
        { proxy, u"http://home.test/c\u00a0 "_s, u"http://home.test/c\u00a0"_s, "GET http://home.test:80/c%C2%A0" },
        { "   ", "  ", "", {} },
    };
    for (const auto& test : cases) {
        edit([&](QWidget* dialog) {
            auto* useProxy = child<QCheckBox>(dialog, "useProxy");
            if (!useProxy->isChecked())
                useProxy->click();
            child<QLineEdit>(dialog, "proxyServer")->setText(test.proxy);
            child<QLineEdit>(dialog, "homePage")->setText(test.home);
        });
        const QString& home = test.saved;
        EXPECT_TRUE(settings().contains("\nHomeURL=" + home.toUtf8() + '\n')) << settings().toStdString();
        EXPECT_EQ(MainWindow::homeURL(), home.isEmpty() ? MainWindow::startPageURL() : VURL(home));
        EXPECT_EQ(VProtocolManager::httpProxy(), test.proxy.trimmed());
        if (!test.request.isEmpty()) {
            trigger("Home");
            EXPECT_EQ(server.log().last(), test.request);
        }
    }
}

// A settings file edited by hand may hold blanks before the addresses: Home finds the page, through the proxy, and the
// preferences show both as they are used.
TEST_F(PreferencesDialog, TakesHandEditedAddressesWithoutBlanksAround)
{
    server.onOther([](const HttpExchange& exchange) { exchange.reply("x"); });
    const QByteArray home = server.url("/home").url().toUtf8();
    writeFile(".vyl/share/config/wand-embedrc",
        "[General]\nHomeURL= \t" + home + "\n[Network Settings]\nHTTPProxyServer= " + server.url().url().toUtf8()
            + '\n');
    VGlobal::config()->reparseConfiguration();
    start();
    trigger("Home");
    EXPECT_EQ(messages, QStringList());
    EXPECT_EQ(server.log(), QByteArrayList { "GET " + home });
    edit(
        [&](QWidget* dialog) {
            EXPECT_EQ(child<QLineEdit>(dialog, "homePage")->text().toUtf8(), home);
            EXPECT_EQ(child<QLineEdit>(dialog, "proxyServer")->text(), server.url().url());
        },
        "cancelButton");
}

// The current page goes in without its password, and with its path as the page has it.
TEST_F(PreferencesDialog, TakesTheCurrentPageWithoutItsPassword)
{
    server.onOther([](const HttpExchange& exchange) { exchange.reply("x"); });
    start();
    VURL page = server.url("/a%2Fb%25c.html?x=%23y");
    page.setUser("u");
    const QString home = page.url();
    page.setPass("secret");
    open(page);
    edit([](QWidget* dialog) {
        child<QAbstractButton>(dialog, "currentPage")->click();
        EXPECT_FALSE(child<QLineEdit>(dialog, "homePage")->text().contains("secret"));
    });
    EXPECT_TRUE(settings().contains("\nHomeURL=" + home.toUtf8() + "\n")) << settings().toStdString();
    EXPECT_EQ(MainWindow::homeURL().url(), home);
}

TEST_F(PreferencesDialog, ChangesTheCookiePolicyAtOnce)
{
    const auto cookies = startCookieService();
    const CookieUser user([](VCookieWin& dialog) { ::Test::press(dialog, "&Accept"); });
    enableScripts();
    server.serve("/", "<script>document.cookie = 'script=1'</script>", "text/html", { "Set-Cookie: header=1" });
    server.serve("/later", "later", "text/html", { "Set-Cookie: later=1" });
    start({ server.url().url() });
    const QStringList questions = user.questions;
    EXPECT_FALSE(questions.isEmpty());

    edit([](QWidget* dialog) { child<QComboBox>(dialog, "cookiePolicy")->setCurrentText("Reject"); });
    open(server.url("/later"));
    EXPECT_EQ(user.questions, questions);
    EXPECT_EQ(server.requests().last().header("Cookie"), "script=1; header=1");
    EXPECT_EQ(part()->executeScript("document.cookie"), "script=1; header=1");
}

TEST_F(PreferencesDialog, GoesWithTheWindowThatAPageCloses)
{
    start();
    QTimer::singleShot(0, [&] { part()->destroyWhenIdle(); });
    action("Preferences...")->trigger();
    EXPECT_TRUE(waitUntil([&] { return !window; }));
}

} // namespace
