#include "dropin/gui/vmessagebox.h"
#include "src/bookmarkfile.h"
#include "src/bookmarks.h"
#include "tests/src/browser.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QThread>
#include <QTreeWidget>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

const QString fileName = u".vyl/share/apps/wand-embed/bookmarks.xml"_s;

const QByteArray sample = R"(<!DOCTYPE BOOKMARKS ><xbel>
 <bookmark added="1" href="http://one/?&lt;&quot;&amp;>" >
  <title>One &amp;amp; more</title>
 </bookmark>
 <folder>
  <title>A folder with a name of 34 letters</title>
  <folder>
   <bookmark href="http://deep/" />
  </folder>
 </folder>
 <x:other xmlns:x="urn:x" />
 <bookmark href="http://two/" >
  <title>Two</title>
 </bookmark>
 <separator/>
</xbel>
)";

QStringList titles(const BookmarkFolder& folder)
{
    QStringList result;
    for (Bookmark item = folder.first(); !item.isNull(); item = folder.next(item))
        result << item.title();
    return result;
}

// Permission bits, which umask leaves at 0644 for a file that is written plainly.
mode_t modeOf(const QString& name)
{
    struct stat status {};
    return ::stat(QFile::encodeName(homePath(name)).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

QStringList savedTitles()
{
    return titles(BookmarkFile(homePath(fileName)).topFolder());
}

// Folders nested `depth` deep, each titled with its level, around one bookmark.
QByteArray nestedFolders(int depth)
{
    QByteArray text = "<xbel>";
    for (int level = 1; level <= depth; ++level)
        text += "<folder><title>" + QByteArray::number(level) + "</title>";
    text += R"(<bookmark href="http://deepest/"><title>Deepest</title></bookmark>)";
    for (int level = 1; level <= depth; ++level)
        text += "</folder>";
    return text + "</xbel>";
}

// How many folders the first items nest, and the title of the item in the innermost.
std::pair<int, QString> descend(const BookmarkFolder& top)
{
    int depth = 0;
    Bookmark item = top.first();
    for (; item.isFolder(); item = item.toFolder().first())
        ++depth;
    return { depth, item.title() };
}

// A stack far smaller than the program's, so that work that grows with depth shows at a depth that a test affords.
void onSmallStack(const std::function<void()>& work)
{
    constexpr uint stackSize = 128 * 1024;
    const std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(stackSize);
    thread->start();
    thread->wait();
}

// Opens a menu as the user does.
QList<QAction*> entriesWhenOpened(QMenu* menu)
{
    menu->popup({});
    menu->hide();
    return menu->actions();
}

TEST(BookmarkFile, WritesWhatItRead)
{
    BookmarkFile file(writeFile(fileName, sample));
    const BookmarkFolder top = file.topFolder();
    EXPECT_EQ(top.first().url(), "http://one/?<\"&>");
    EXPECT_EQ(top.first().title(), "One &amp; more");
    EXPECT_EQ(top.previous(top.next(top.first())).xmlElement(), top.first().xmlElement());
    file.setTree(file.tree().clone());
    ASSERT_TRUE(file.save());
    EXPECT_EQ(readFile(fileName), sample);
    // A bookmarked address can hold a password.
    EXPECT_EQ(modeOf(fileName), 0600u);
    EXPECT_FALSE(QFile::exists(homePath(fileName + ".damaged")));
}

TEST(BookmarkFile, ReadsBackTitlesOfAnyText)
{
    BookmarkFile file(writeFile(fileName, ""));
    for (const QString& title :
        { u""_s, u"]]>"_s, u"]]\x01>\x0b\uffff"_s, u"é日😀"_s, QString(QChar(0xd800)), u"last"_s })
        file.topFolder().appendBookmark().setTitle(title);
    ASSERT_TRUE(file.save());
    EXPECT_EQ(savedTitles(), (QStringList { "", "]]>", "]]>", "é日😀", "\ufffd", "last" }));

    writeFile(fileName, "<xbel><bookmark><title>a<![CDATA[<b>]]> <!-- c -->d</title></bookmark></xbel>");
    EXPECT_EQ(savedTitles(), QStringList { "a<b> d" });

    writeFile(fileName,
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><xbel><bookmark><title>caf\xe9</title></bookmark></xbel>");
    EXPECT_EQ(savedTitles(), QStringList { u"caf\u00e9"_s });
}

TEST(BookmarkFile, ReadsBackBreaksAndSpacesAsTheyWere)
{
    struct Case {
        QString title;
        QString url;
        QString titleRead;
    };
    const QList<Case> cases {
        { u"\u00a0"_s, u"http://tab/\tz"_s, u"\u00a0"_s },
        { u"\u2028\u0085"_s, u"http://line/\nz"_s, u"\u2028\u0085"_s },
        { u"a\rb"_s, u"http://return/\rz"_s, u"a\rb"_s },
        { u"a\r\nb"_s, u"javascript:a\r\n\tb"_s, u"a\r\nb"_s },
        { u"\r\n\t "_s, u"\t"_s, u""_s },
    };
    BookmarkFile file(writeFile(fileName, ""));
    for (const Case& test : cases) {
        const Bookmark bookmark = file.topFolder().appendBookmark();
        bookmark.setURL(test.url);
        bookmark.setTitle(test.title);
    }
    ASSERT_TRUE(file.save());
    const QByteArray saved = readFile(fileName);

    // Another browser reads them and adds one: what was there stays, once.
    BookmarkFile other(homePath(fileName));
    other.topFolder().appendBookmark().setURL(u"http://other/"_s);
    ASSERT_TRUE(other.save());
    file.topFolder().appendBookmark().setURL(u"http://here/"_s);
    ASSERT_TRUE(file.save());

    const BookmarkFile reread(homePath(fileName));
    const BookmarkFolder top = reread.topFolder();
    Bookmark item = top.first();
    for (const Case& test : cases) {
        EXPECT_EQ(item.title(), test.titleRead) << test.url;
        EXPECT_EQ(item.url(), test.url);
        item = top.next(item);
    }
    EXPECT_EQ(item.url(), "http://other/");
    EXPECT_EQ(top.next(item).url(), "http://here/");
    EXPECT_TRUE(readFile(fileName).startsWith(saved.first(saved.size() - 8))); // All but the closing of the top.
}

TEST(BookmarkFile, KeepsTextBesideElementsAsItIs)
{
    writeFile(fileName,
        "<xbel><info><metadata>a<x/>b<y>c</y>\u00a0<z/><!-- - --><w><v/></w><![CDATA[ d ]]><?p?></metadata></info>"
        "<bookmark href=\"http://one/\"><title>One</title></bookmark></xbel>");
    const auto texts = [] {
        QStringList result;
        const BookmarkFile reread(homePath(fileName));
        const XMLElement* metadata = reread.tree().firstChild()->firstChild()->firstChild();
        for (const XMLElement* child = metadata->firstChild(); child; child = child->nextChild())
            result << (child->tagName().isEmpty() ? child->value() : child->tagName());
        return result;
    };
    const QStringList read = texts();
    ASSERT_EQ(read, (QStringList { "a", "x", "b", "y", "\u00a0", "z", "w", " d " }));

    BookmarkFile file(homePath(fileName));
    BookmarkFile other(homePath(fileName));
    ASSERT_TRUE(file.save());
    const QByteArray saved = readFile(fileName);
    EXPECT_EQ(texts(), read);
    // Another browser takes the file in unchanged, and adds to it without doubling what it did not touch.
    file.setTree(file.tree().clone());
    ASSERT_TRUE(file.save());
    EXPECT_EQ(readFile(fileName), saved);
    other.topFolder().appendBookmark().setURL(u"http://two/"_s);
    ASSERT_TRUE(other.save());
    EXPECT_EQ(texts(), read);
    EXPECT_EQ(readFile(fileName).count("<info>"), 1);
    EXPECT_EQ(savedTitles(), (QStringList { "One", "" }));
}

TEST(BookmarkFile, KeepsACopyOfADamagedFile)
{
    const struct {
        QByteArray contents;
        const char* copy;
        QStringList titles;
    } cases[] = {
        { "<xbel><bookmark><title>kept</title></bookmark><<bookmark/></xbel>", ".damaged", { "kept", "new" } },
        { "<html><bookmark/></html>", ".damaged2", { "new" } },
        { "no markup", ".damaged3", { "new" } },
        // Written in another character set than UTF-8.
        { "<xbel><bookmark><title>caf\xe9</title></bookmark><bookmark><title>b</title></bookmark></xbel>", ".damaged4",
            { u"caf\ufffd"_s, "b", "new" } },
        { "<xbel><bookmark><title>\xe9t\xe9</title></bookmark><<bookmark/></xbel>", ".damaged5",
            { u"\ufffdt\ufffd"_s, "new" } },
    };
    for (const auto& [contents, copy, expected] : cases) {
        BookmarkFile file(writeFile(fileName, contents));
        file.topFolder().appendBookmark().setTitle("new");
        ASSERT_TRUE(file.save());
        EXPECT_EQ(readFile(fileName + copy), contents);
        EXPECT_EQ(modeOf(fileName + copy), 0600u);
        EXPECT_EQ(savedTitles(), expected);
        EXPECT_EQ(file.takeDamagedCopy(), homePath(fileName + copy));
        EXPECT_TRUE(file.takeDamagedCopy().isEmpty());
    }

    // A file damaged while the browser runs takes nothing away from its bookmarks.
    writeFile(fileName, "<xbel><bookmark><title>a</title></bookmark><bookmark><title>b</title></bookmark></xbel>");
    BookmarkFile running(homePath(fileName));
    writeFile(fileName, "<xbel><bookmark><title>a</title></bookmark><");
    running.topFolder().appendBookmark().setTitle("c");
    ASSERT_TRUE(running.save());
    EXPECT_EQ(savedTitles(), (QStringList { "a", "b", "c" }));
    EXPECT_EQ(readFile(running.takeDamagedCopy()), "<xbel><bookmark><title>a</title></bookmark><");

    // A browser that read the file before another mended it keeps no copy of the mended file.
    writeFile(fileName, "<xbel><");
    BookmarkFile first(homePath(fileName));
    BookmarkFile second(homePath(fileName));
    ASSERT_TRUE(first.save() && second.save());
    EXPECT_FALSE(first.takeDamagedCopy().isEmpty());
    EXPECT_TRUE(second.takeDamagedCopy().isEmpty());
}

Bookmark bookmarkTitled(const BookmarkFile& file, const QString& title)
{
    const BookmarkFolder top = file.topFolder();
    Bookmark item = top.first();
    while (!item.isNull() && item.title() != title)
        item = top.next(item);
    return item;
}

// What is no file holds no bookmarks. A pipe is not opened, which would wait for a writer, and the save replaces it.
TEST(BookmarkFile, TakesAPipeForNoFile)
{
    writeFile(fileName, "");
    QFile::remove(homePath(fileName));
    ASSERT_EQ(::mkfifo(QFile::encodeName(homePath(fileName)).constData(), 0600), 0);
    BookmarkFile file(homePath(fileName));
    EXPECT_EQ(titles(file.topFolder()), QStringList());
    file.topFolder().appendBookmark().setTitle("new");
    ASSERT_TRUE(file.save());
    EXPECT_TRUE(file.takeDamagedCopy().isEmpty());
    EXPECT_EQ(savedTitles(), QStringList { "new" });
}

// Two browsers of one user, each with the file as it was when it started, save one after the other.
TEST(BookmarkFile, TakesInWhatAnotherBrowserSaved)
{
    using Change = std::function<void(BookmarkFile&)>;
    const auto add = [](const char* title) {
        return [=](BookmarkFile& file) { file.topFolder().appendBookmark().setTitle(title); };
    };
    const auto remove = [](const char* title) {
        return [=](BookmarkFile& file) {
            XMLElement* element = bookmarkTitled(file, title).xmlElement();
            element->parent()->removeChild(element);
        };
    };
    const auto rename = [](const char* title, const char* newTitle) {
        return [=](BookmarkFile& file) { bookmarkTitled(file, title).setTitle(newTitle); };
    };
    const auto moveFirst = [](const char* title) {
        return [=](BookmarkFile& file) {
            XMLElement* top = file.topFolder().xmlElement();
            top->insertBefore(bookmarkTitled(file, title).xmlElement(), top->firstChild());
        };
    };
    const struct {
        Change first, second;
        QStringList savedFirstToLast, savedLastToFirst;
    } cases[] = {
        { add("x"), add("y"), { "a", "b", "c", "x", "y" }, { "a", "b", "c", "y", "x" } },
        { remove("b"), add("y"), { "a", "c", "y" }, { "a", "c", "y" } },
        { remove("a"), remove("a"), { "b", "c" }, { "b", "c" } },
        { remove("c"), remove("a"), { "b" }, { "b" } },
        { rename("b", "B"), add("y"), { "a", "B", "c", "y" }, { "a", "B", "c", "y" } },
        { rename("b", "B"), remove("b"), { "a", "B", "c" }, { "a", "B", "c" } },
        { moveFirst("c"), add("y"), { "c", "a", "b", "y" }, { "c", "a", "b", "y" } },
        { moveFirst("c"), remove("c"), { "a", "b" }, { "a", "b" } },
        { add("a"), remove("a"), { "b", "c", "a" }, { "b", "c", "a" } },
    };
    for (const auto& [first, second, savedFirstToLast, savedLastToFirst] : cases) {
        for (const bool firstSavesFirst : { true, false }) {
            writeFile(fileName, R"(<xbel><bookmark><title>a</title></bookmark><bookmark><title>b</title></bookmark>
                <bookmark><title>c</title></bookmark></xbel>)");
            BookmarkFile one(homePath(fileName));
            BookmarkFile other(homePath(fileName));
            first(one);
            second(other);
            BookmarkFile* const order[] = { &one, &other };
            ASSERT_TRUE(order[firstSavesFirst ? 0 : 1]->save());
            ASSERT_TRUE(order[firstSavesFirst ? 1 : 0]->save());
            EXPECT_EQ(savedTitles(), firstSavesFirst ? savedFirstToLast : savedLastToFirst);

            // Each takes in the other's changes, and the first to save has no more to add.
            for (BookmarkFile* file : order) {
                file->reload();
                EXPECT_EQ(titles(file->topFolder()), savedTitles());
            }
            const QByteArray saved = readFile(fileName);
            ASSERT_TRUE(one.save() && other.save());
            EXPECT_EQ(readFile(fileName), saved);
        }
    }
}

// The editor gives each separator that it lists an empty address, which is no change of the separator.
TEST(BookmarkFile, KeepsWhatAnotherBrowserDidToASeparatorThatTheEditorListed)
{
    using Change = std::function<void(XMLElement * top, XMLElement * separator)>;
    const struct {
        Change change;
        QByteArray saved;
    } cases[] = {
        { [](XMLElement* top, XMLElement* separator) { top->removeChild(separator); },
            "<!DOCTYPE BOOKMARKS ><xbel>\n <bookmark href=\"a\" />\n <bookmark href=\"b\" />\n</xbel>\n" },
        { [](XMLElement* top, XMLElement* separator) { top->appendChild(separator); },
            "<!DOCTYPE BOOKMARKS ><xbel>\n <bookmark href=\"a\" />\n <bookmark href=\"b\" />\n "
            "<separator/>\n</xbel>\n" },
    };
    for (const auto& [change, saved] : cases) {
        writeFile(fileName, R"(<xbel><bookmark href="a"/><separator/><bookmark href="b"/></xbel>)");
        BookmarkFile one(homePath(fileName));
        BookmarkFile other(homePath(fileName));
        const BookmarkFolder top = one.topFolder();
        change(top.xmlElement(), top.next(top.first()).xmlElement());
        ASSERT_TRUE(one.save());
        EXPECT_TRUE(Bookmark(other.topFolder().next(other.topFolder().first())).url().isEmpty());
        ASSERT_TRUE(other.save());
        EXPECT_EQ(readFile(fileName), saved);
    }
}

// The menu gives each bookmark without an address that it lists an empty one, at any level, which is no change.
TEST(BookmarkFile, KeepsWhatAnotherBrowserDidToABookmarkWithoutAddressThatTheMenuListed)
{
    const struct {
        QByteArray items, saved;
    } cases[] = {
        { "<bookmark><title>a</title></bookmark><bookmark><title>b</title></bookmark>",
            " <bookmark>\n  <title>a</title>\n </bookmark>\n" },
        { "<folder><title>f</title><bookmark><title>a</title></bookmark><bookmark><title>b</title></bookmark></folder>",
            " <folder>\n  <title>f</title>\n  <bookmark>\n   <title>a</title>\n  </bookmark>\n </folder>\n" },
    };
    for (const auto& [items, saved] : cases) {
        writeFile(fileName, "<xbel>" + items + "</xbel>");
        BookmarkFile one(homePath(fileName));
        BookmarkFile other(homePath(fileName));
        const Bookmark first = one.topFolder().first();
        const BookmarkFolder folder = first.isFolder() ? first.toFolder() : one.topFolder();
        folder.xmlElement()->removeChild(folder.next(folder.first()).xmlElement());
        ASSERT_TRUE(one.save());
        {
            BookmarkMenu menu(other.topFolder());
            const QList<QAction*> entries = entriesWhenOpened(&menu);
            if (entries.first()->menu())
                entriesWhenOpened(entries.first()->menu());
        }
        other.topFolder().appendBookmark().setTitle("c");
        ASSERT_TRUE(other.save());
        EXPECT_EQ(readFile(fileName),
            "<!DOCTYPE BOOKMARKS ><xbel>\n" + saved + " <bookmark>\n  <title>c</title>\n </bookmark>\n</xbel>\n");
    }
}

TEST(BookmarkFile, KeepsEveryLevelOfDeepFolders)
{
    constexpr int depth = 3000;
    writeFile(fileName, nestedFolders(depth));
    const std::pair whole(depth, u"Deepest"_s);
    onSmallStack([&] {
        BookmarkFile file(homePath(fileName));
        EXPECT_EQ(descend(file.topFolder()), whole);
        file.setTree(file.tree().clone());
        ASSERT_TRUE(file.save());
        const QByteArray saved = readFile(fileName);
        EXPECT_LT(saved.size(), 10 * nestedFolders(depth).size()); // Deep down, the indentation stops growing.
        BookmarkFile reread(homePath(fileName));
        EXPECT_EQ(descend(reread.topFolder()), whole);
        ASSERT_TRUE(reread.save());
        EXPECT_EQ(readFile(fileName), saved);
    });
    EXPECT_FALSE(QFile::exists(homePath(fileName + ".damaged")));
}

TEST(BookmarkMenu, ShowsFoldersAndReportsAChoiceOnce)
{
    const BookmarkFile file(writeFile(fileName, sample));
    BookmarkMenu menu(file.topFolder());
    menu.refill(file.topFolder());
    const QList<QAction*> entries = entriesWhenOpened(&menu);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0]->text(), "One &&amp; more");
    EXPECT_EQ(entries[1]->text(), "A folder with a name of 34 lette...");
    EXPECT_TRUE(entries[3]->isSeparator());

    QStringList chosen;
    QObject::connect(&menu, &BookmarkMenu::activatedBookmark, [&](const QString& url) { chosen << url; });
    entriesWhenOpened(entriesWhenOpened(entries[1]->menu()).first()->menu()).first()->trigger();
    EXPECT_EQ(chosen, QStringList { "http://deep/" });
}

TEST(BookmarkMenu, ShowsEverySeparatorWhereItStands)
{
    const BookmarkFile file(writeFile(fileName, R"(<xbel><separator/><bookmark href="http://one/" />
        <separator/><separator/><bookmark href="http://two/" /><separator/></xbel>)"));
    BookmarkMenu menu(file.topFolder());
    const QList<QAction*> entries = entriesWhenOpened(&menu);
    ASSERT_EQ(entries.size(), 6);
    for (QAction* entry : entries)
        EXPECT_FALSE(menu.actionGeometry(entry).isEmpty()) << entries.indexOf(entry);
}

TEST(BookmarkMenu, ShowsTitlesAsPlainText)
{
    const QString cut(31, u'x');
    const QList<std::pair<QString, QString>> cases {
        { u"a\tb"_s, u"a b"_s }, // not a shortcut
        { u"long\u009cshort"_s, u"long short"_s }, // not two texts of which the menu shows one
        { u"x\u2028y\u2029z\nw\rv"_s, u"x y z w v"_s },
        { u"\u0001\u0085\u007f&"_s, u"   &&"_s },
        { u"\u00a0\u200f\u05e9"_s, u"\u00a0\u200f\u05e9"_s },
        { cut + u"\U0001F600y"_s, cut + u"..."_s }, // no half of a character
        { cut + u"y\U0001F600"_s, cut + u"y..."_s },
        { cut + u"&&"_s, cut + u"&&..."_s },
    };
    BookmarkFile file(writeFile(fileName, ""));
    for (const auto& [title, text] : cases)
        file.topFolder().appendBookmark().setTitle(title);
    BookmarkMenu menu(file.topFolder());
    const QList<QAction*> entries = entriesWhenOpened(&menu);
    ASSERT_EQ(entries.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(entries[i]->text(), cases[i].second);
}

TEST(BookmarkMenu, OpensDeepFoldersLevelByLevel)
{
    const BookmarkFile file(writeFile(fileName, nestedFolders(20000)));
    BookmarkMenu menu(file.topFolder());
    QMenu* level = &menu;
    for (const char* title : { "1", "2", "3" }) {
        const QList<QAction*> entries = entriesWhenOpened(level);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0]->text(), title);
        level = entries[0]->menu();
    }
    EXPECT_EQ(entriesWhenOpened(level).size(), 1);
    EXPECT_EQ(entriesWhenOpened(level).size(), 1); // Opening it again adds nothing.

    menu.refill(file.topFolder());
    EXPECT_EQ(entriesWhenOpened(entriesWhenOpened(&menu).first()->menu()).first()->text(), "2");
}

// The window waits for nothing that is not shown, and opening a folder costs work that grows with its entries, not
// with their square: the entries that the toolkit looks through to add one are counted.
TEST(BookmarkMenu, IsFilledWhenOpenedInWorkLinearInItsEntries)
{
    const auto fill = [](int count) {
        const BookmarkFile file(writeFile(fileName, ""));
        for (int i = 0; i < count; ++i)
            file.topFolder().appendBookmark().setURL(u"http://a/%1"_s.arg(i));
        BookmarkMenu menu(file.topFolder());
        EXPECT_TRUE(menu.actions().isEmpty());
        const uint64_t before = BookmarkMenu::entriesPassed();
        QStringList urls;
        for (QMenu* level = &menu; level;) {
            const QList<QAction*> entries = entriesWhenOpened(level);
            level = nullptr;
            for (QAction* entry : entries) {
                if (entry->menu()) {
                    EXPECT_EQ(entry, entries.last());
                    EXPECT_EQ(entry->text(), "More");
                    EXPECT_EQ(entries.size(), BookmarkMenu::maxEntries + 1);
                    level = entry->menu();
                } else {
                    urls << entry->statusTip();
                }
            }
        }
        EXPECT_EQ(urls.size(), count);
        EXPECT_EQ(urls.value(count - 1), u"http://a/%1"_s.arg(count - 1));

        menu.refill(file.topFolder());
        EXPECT_TRUE(menu.actions().isEmpty());
        EXPECT_EQ(entriesWhenOpened(&menu).size(), std::min(count, BookmarkMenu::maxEntries + 1));
        return BookmarkMenu::entriesPassed() - before;
    };
    const uint64_t workAt1000 = fill(1000);
    const uint64_t workAt8000 = fill(8000);
    EXPECT_LT(workAt8000, 12 * workAt1000);
}

TEST(BookmarkMenu, AnEntryShowsTheBeginningOfAnAddressOfMegabytesAndOpensItWhole)
{
    const QString url = u"http://a/"_s + QString(2 * VMessageBox::maxTextLength, u'x');
    BookmarkAction entry(u"a"_s, url, nullptr);
    EXPECT_EQ(entry.statusTip(), url.first(VMessageBox::maxTextLength) + u'\u2026');
    QString opened;
    QObject::connect(&entry, &BookmarkAction::activated, [&](const QString& chosen) { opened = chosen; });
    entry.trigger();
    EXPECT_EQ(opened, url);
}

class Bookmarks : public Browser {
protected:
    void edit(const std::function<void(QWidget*)>& use, const char* button = "okButton")
    {
        inDialog([&] { trigger("Edit Bookmarks..."); }, use, button);
    }

    static void push(QWidget* dialog, const char* button) { child<QAbstractButton>(dialog, button)->click(); }

    static void selectRow(QWidget* editor, int row)
    {
        auto* list = child<QTreeWidget>(editor, "view");
        list->setCurrentItem(list->topLevelItem(row));
    }

    static void fillIn(QWidget* editor, const char* button, const char* field, const QString& text)
    {
        inDialog([&] { push(editor, button); }, [&](QWidget* form) { child<QLineEdit>(form, field)->setText(text); });
    }
};

TEST_F(Bookmarks, SurviveARestart)
{
    start({ writeFile("page.html", "<title>A &amp; &lt;B> ]]> &eacute;</title>") });
    press(Qt::Key_B, Qt::ControlModifier);
    edit([](QWidget* editor) {
        fillIn(editor, "newBookmarkButton", "location", "http://untitled/");
        EXPECT_FALSE(child<QWidget>(editor, "moveDownButton")->isEnabled());
        push(editor, "moveUpButton");
        EXPECT_FALSE(child<QWidget>(editor, "moveUpButton")->isEnabled());
    });
    QByteArray saved = readFile(fileName);

    start();
    const QList<QAction*> entries = entriesWhenOpened(action("Bookmarks")->menu());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->statusTip(), "http://untitled/");
    entries[1]->trigger();
    waitForCaption("A & <B> ]]> é");
    EXPECT_EQ(savedTitles(), (QStringList { "", "A & <B> ]]> é" }));

    edit([](QWidget*) {});
    EXPECT_EQ(readFile(fileName), saved.replace("BOOKMARKS>", "BOOKMARKS >"));
}

TEST_F(Bookmarks, TheMenuShowsWhatAnotherBrowserSavedOnceOpenedAgain)
{
    start({ writeFile("page.html", "<title>Here</title>") });
    trigger("Add Bookmark");
    const auto bookmarkTitles = [&] {
        entriesWhenOpened(action("Menu")->menu());
        QStringList result;
        for (const QAction* entry : entriesWhenOpened(action("Bookmarks")->menu()))
            result << entry->text();
        return result;
    };
    EXPECT_EQ(bookmarkTitles(), QStringList { "Here" });

    BookmarkFile other(homePath(fileName));
    other.topFolder().appendBookmark().setTitle("There");
    ASSERT_TRUE(other.save());
    EXPECT_EQ(bookmarkTitles(), (QStringList { "Here", "There" }));
    edit([](QWidget* editor) {
        EXPECT_EQ(child<QTreeWidget>(editor, "view")->topLevelItemCount(), 2);
        selectRow(editor, 0);
        push(editor, "deleteBookmarkButton");
    });
    EXPECT_EQ(savedTitles(), QStringList { "There" });
}

TEST_F(Bookmarks, AreAddedOnlyForAViewWithAnAddress)
{
    start({ writeFile("page.html", "<title>Here</title>") });
    trigger("Add Bookmark");
    trigger("Open new View");
    trigger("Add Bookmark");
    EXPECT_EQ(savedTitles(), QStringList { "Here" });
    EXPECT_EQ(entriesWhenOpened(action("Bookmarks")->menu()).size(), 1);
}

TEST_F(Bookmarks, TheEditorListsATitleOfMegabytesByItsBeginningAndKeepsItWhole)
{
    // Longer than a line edit holds by default.
    const QByteArray title(4 * VMessageBox::maxTextLength, 'x');
    start({ writeFile("page.html", "<title>" + title + "</title>") });
    trigger("Add Bookmark");
    edit([&](QWidget* editor) {
        EXPECT_EQ(child<QTreeWidget>(editor, "view")->topLevelItem(0)->text(0),
            QString::fromLatin1(title.first(VMessageBox::maxTextLength)) + u'\u2026');
        selectRow(editor, 0);
        inDialog([&] { push(editor, "editBookmarkButton"); }, [](QWidget*) {});
    });
    EXPECT_EQ(savedTitles(), QStringList { QString::fromLatin1(title) });
}

TEST_F(Bookmarks, TheBookmarkDialogGivesBackWhatItCouldNotShowUntilTheUserChangesIt)
{
    constexpr qsizetype lineEditLength = 32767; // What a line edit holds unless told otherwise.
    enum class Change { None, Restored, Deleted, Replaced };
    const auto change = [](QLineEdit* field, Change kind) {
        field->end(false);
        const QString last = field->text().right(1);
        if (kind == Change::Restored || kind == Change::Deleted)
            field->backspace();
        if (kind == Change::Restored)
            field->insert(last);
        if (kind == Change::Replaced) {
            field->selectAll();
            field->insert(u"typed"_s);
        }
    };
    // The location field holds as much of an address as the location bar.
    const auto expected = [&](const QString& text, Change kind, qsizetype limit) {
        if (kind == Change::Deleted)
            return text.first(std::min(text.size(), limit) - 1);
        return kind == Change::Replaced ? u"typed"_s : text;
    };
    struct Case {
        QString title, url;
        Change kind;
    };
    std::vector<Case> cases;
    QByteArray file = "<xbel>";
    for (const qsizetype length : { lineEditLength, lineEditLength + 1, 4 * VMessageBox::maxTextLength,
             qsizetype(MainWindow::maxLocationLength) + 1 }) {
        for (const Change kind : { Change::None, Change::Restored, Change::Deleted, Change::Replaced }) {
            const QString title = QString(length - 1, u'x') + QString::number(cases.size() % 10);
            const QString url = u"data:,"_s + QString(length - 7, u'y') + QString::number(cases.size() % 10);
            cases.push_back({ title, url, kind });
            file += "<bookmark href=\"" + url.toLatin1() + "\"><title>" + title.toLatin1() + "</title></bookmark>";
        }
    }
    writeFile(fileName, file + "</xbel>");
    start();
    edit([&](QWidget* editor) {
        for (int row = 0; row < int(cases.size()); ++row) {
            selectRow(editor, row);
            inDialog([&] { push(editor, "editBookmarkButton"); },
                [&](QWidget* form) {
                    change(child<QLineEdit>(form, "title"), cases[row].kind);
                    change(child<QLineEdit>(form, "location"), cases[row].kind);
                });
        }
    });
    const BookmarkFile saved(homePath(fileName));
    Bookmark item = saved.topFolder().first();
    for (const auto& [title, url, kind] : cases) {
        ASSERT_FALSE(item.isNull());
        // Compared whole, and reported by length.
        EXPECT_TRUE(item.title() == expected(title, kind, lineEditLength))
            << "title of " << title.size() << ", change " << int(kind) << ": " << item.title().size();
        EXPECT_TRUE(item.url() == expected(url, kind, MainWindow::maxLocationLength))
            << "address of " << url.size() << ", change " << int(kind) << ": " << item.url().size();
        item = saved.topFolder().next(item);
    }
}

TEST(BookmarkAddress, IsShownWithoutItsPasswordAndKeepsItForTheSameLogin)
{
    const std::pair<const char*, const char*> shown[] = {
        { "http://us:pw@127.0.0.1:12775/", "http://us@127.0.0.1:12775/" },
        { "http://us@h/", "http://us@h/" },
        { "http://us:@h/", "http://us:@h/" },
        { "http://u%40s:p%40w%3Ax@h/", "http://u%40s@h/" },
        { "http://us:pw@[::1]:12775/a", "http://us@[::1]:12775/a" },
        { "ftp://us:pw@h/pub/", "ftp://us@h/pub/" },
        { "HTTP://US:PW@H.COM/", "HTTP://US@H.COM/" },
        { "http://us:pw@h/a%20b?q=a:b@c#f:g@h", "http://us@h/a%20b?q=a:b@c#f:g@h" },
        { "http://us:pw@h/\u00e9 b", "http://us@h/\u00e9 b" },
        { "javascript:alert('a:b@c')", "javascript:alert('a:b@c')" },
        { "file:/tmp/a:b@c", "file:/tmp/a:b@c" },
        { "us:pw@host", "us:pw@host" },
    };
    for (const auto& [stored, expected] : shown)
        EXPECT_EQ(addressWithoutPassword(QString::fromUtf8(stored)), QString::fromUtf8(expected)) << stored;

    // What the user typed over "http://us@h:81/a", shown for the stored address below.
    const QString stored = u"http://us:p%40w@h:81/a"_s;
    const std::pair<const char*, const char*> typed[] = {
        { "http://us@h:81/b", "http://us:p%40w@h:81/b" },
        { "http://us@h:81/a?x=1#y", "http://us:p%40w@h:81/a?x=1#y" },
        { "http://them@h:81/b", "http://them@h:81/b" },
        { "http://us@other:81/b", "http://us@other:81/b" },
        { "http://us@h:82/b", "http://us@h:82/b" },
        { "ftp://us@h:81/b", "ftp://us@h:81/b" },
        { "http://h:81/b", "http://h:81/b" },
        { "http://us:@h:81/b", "http://us:@h:81/b" },
        { "http://us:x@h:81/b", "http://us:x@h:81/b" },
        { "not an address", "not an address" },
    };
    for (const auto& [text, expected] : typed)
        EXPECT_EQ(addressWithPasswordOf(QString::fromUtf8(text), stored), QString::fromUtf8(expected)) << text;
    EXPECT_EQ(addressWithPasswordOf(u"http://us@h:81/b"_s, u"http://us@h:81/a"_s), "http://us@h:81/b");
}

TEST_F(Bookmarks, ShowAnAddressWithoutItsPasswordAndKeepIt)
{
    writeFile(fileName,
        "<xbel><bookmark href=\"http://us:pw@127.0.0.1/a\"><title>A</title></bookmark>"
        "<bookmark href=\"http://us:pw@127.0.0.1/b\"><title>B</title></bookmark>"
        "<bookmark href=\"data:,me:you@there\"><title>C</title></bookmark>"
        "<bookmark href=\"http://us:pw@127.0.0.1/d\"><title>D</title></bookmark></xbel>");
    start();
    const QList<QAction*> entries = entriesWhenOpened(action("Bookmarks")->menu());
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0]->statusTip(), "http://us@127.0.0.1/a");
    EXPECT_EQ(entries[2]->statusTip(), "data:,me:you@there");
    edit([](QWidget* editor) {
        auto* list = child<QTreeWidget>(editor, "view");
        EXPECT_EQ(list->topLevelItem(0)->text(1), "http://us@127.0.0.1/a");
        EXPECT_EQ(list->topLevelItem(2)->text(1), "data:,me:you@there");
        for (int row = 0; row < 2; ++row) {
            selectRow(editor, row);
            inDialog([&] { push(editor, "editBookmarkButton"); },
                [&](QWidget* form) {
                    auto* location = child<QLineEdit>(form, "location");
                    EXPECT_EQ(location->text(), row ? "http://us@127.0.0.1/b" : "http://us@127.0.0.1/a");
                    if (row)
                        location->setText(u"http://us:new@127.0.0.1/c"_s);
                    else
                        child<QLineEdit>(form, "title")->setText(u"Renamed"_s);
                });
        }
        EXPECT_EQ(list->topLevelItem(1)->text(1), "http://us@127.0.0.1/c");
        selectRow(editor, 3);
        inDialog([&] { push(editor, "editBookmarkButton"); },
            [&](QWidget* form) { child<QLineEdit>(form, "location")->setText(u"http://us@127.0.0.1/e"_s); });
        EXPECT_EQ(list->topLevelItem(3)->text(1), "http://us@127.0.0.1/e");
    });
    const BookmarkFile saved(homePath(fileName));
    const Bookmark first = saved.topFolder().first();
    EXPECT_EQ(first.title(), "Renamed");
    EXPECT_EQ(first.url(), "http://us:pw@127.0.0.1/a");
    EXPECT_EQ(saved.topFolder().next(first).url(), "http://us:new@127.0.0.1/c");
    // Only the path was changed: the login goes on working.
    EXPECT_EQ(saved.topFolder().next(saved.topFolder().next(saved.topFolder().next(first))).url(),
        "http://us:pw@127.0.0.1/e");
}

TEST_F(Bookmarks, TheEditorWorksAroundFoldersAndOnACopy)
{
    writeFile(fileName, sample);
    start();
    const auto change = [](QWidget* editor) {
        EXPECT_FALSE(child<QWidget>(editor, "deleteBookmarkButton")->isEnabled());
        selectRow(editor, 0);
        push(editor, "moveDownButton");
        fillIn(editor, "editBookmarkButton", "title", "Renamed");
        selectRow(editor, 2);
        push(editor, "deleteBookmarkButton");
    };
    edit(change, "cancelButton");
    EXPECT_EQ(readFile(fileName), sample);
    edit(change);
    EXPECT_EQ(savedTitles(), (QStringList { "A folder with a name of 34 letters", "Two", "Renamed" }));
    EXPECT_TRUE(readFile(fileName).contains("http://deep/"));
}

} // namespace
