#include "dropin/gui/vmessagebox.h"
#include "mirel/dom-api/htmlformelements.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/rendering/controlwidgets.h"
#include "mirel/rendering/rendertextarea.h"
#include "tests/mirel/forms/formpage.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>

using namespace DOM;
using namespace Test;
using namespace Qt::StringLiterals;

namespace {

void activateWindow(FormPage& page)
{
    page.view()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
}

} // namespace

TEST(Input, TheFirstTypeIsFinal)
{
    FormPage page("<input id=a><input id=b type=password>");
    page.input("a")->setAttribute(AttrId::Type, "checkbox");
    EXPECT_NE(page.widget<QCheckBox>("a"), nullptr);

    page.input("b")->setAttribute(AttrId::Type, "file");
    EXPECT_EQ(textOf(page.input("b")->getAttribute(AttrId::Type)), "password");
    page.input("b")->removeAttribute(AttrId::Type);
    EXPECT_EQ(page.widget<QLineEdit>("b")->echoMode(), QLineEdit::Password);
}

// Chosen or cancelled, the dialog gives the keys back to the page's window, so that its keys and shortcuts work.
TEST(Input, TheFileDialogGivesTheKeysBack)
{
    FormPage page("<input id=u type=file>");
    activateWindow(page);
    for (const bool accept : { true, false }) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == dialog; }));
            if (accept)
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(writeFile("chosen", "x"));
            accept ? static_cast<QDialog*>(dialog)->accept() : dialog->reject();
        });
        page.widget("u")->findChild<QPushButton*>()->click();
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == page.view()->window(); })) << accept;
    }
}

TEST(Input, TheFileDialogFillsTheFieldAndEndsWithItsPage)
{
    FormPage page("<input id=u type=file>");
    const QString path = writeFile("chosen", "x");
    const auto browse = [&](const std::function<void(QFileDialog&)>& answer) {
        QTimer::singleShot(0, [&] { answer(*qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); });
        page.widget("u")->findChild<QPushButton*>()->click();
    };
    const auto choose = [&](QFileDialog& dialog) {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(path);
        static_cast<QDialog&>(dialog).accept();
    };
    browse(choose);
    browse([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(page.widget("u")->findChild<QLineEdit*>()->text(), path);

    // The dialog ends when the field leaves the page, by itself or with the page, and a name chosen in it afterwards
    // goes nowhere. A field that is shown anew, hidden or moved keeps its dialog.
    int ignored = 0;
    const struct {
        const char* name;
        std::function<void()> depart;
        bool stays;
    } departures[] = {
        { "removed", [&] { page.remove("u"); }, false },
        { "its parent removed", [&] { page.remove("d"); }, false },
        { "another page", [&] { page.load("another page"); }, false },
        { "shown anew", [&] { page.input("u")->setAttribute(AttrId::Style, "display: block"); }, true },
        { "hidden", [&] { page.input("u")->setAttribute(AttrId::Style, "display: none"); }, true },
        { "moved", [&] { page.element("p")->appendChild(page.element("u"), ignored); }, true },
        { "moved, then removed",
            [&] {
                page.element("p")->appendChild(page.element("u"), ignored);
                page.document()->updateLayout();
                ::Test::runEventLoopTurn();
                page.remove("u");
            },
            false },
        { "another field moved", [&] { page.element("p")->appendChild(page.element("v"), ignored); }, true },
    };
    for (const auto& departure : departures) {
        page.load("<div id=d><input id=u type=file></div><p id=p></p><input id=v type=file>");
        const Ref field(page.input("u"));
        bool leftOpen = false;
        browse([&](QFileDialog& dialog) {
            departure.depart();
            page.document()->updateLayout();
            ::Test::runEventLoopTurn();
            leftOpen = dialog.isVisible();
            choose(dialog);
        });
        EXPECT_EQ(leftOpen, departure.stays) << departure.name;
        EXPECT_EQ(textOf(field->filename()), departure.stays ? path.toStdString() : "") << departure.name;
    }

    // Nor does a field that is hidden and then taken out take the name.
    page.load("<input id=u type=file>");
    const Ref field(page.input("u"));
    browse([&](QFileDialog& dialog) {
        field->setAttribute(AttrId::Style, "display: none");
        page.document()->updateLayout();
        page.remove("u");
        choose(dialog);
    });
    EXPECT_EQ(textOf(field->filename()), "");
}

TEST(Select, ListsItsOptionsAndGroups)
{
    FormPage page("<select id=s><option>a<optgroup id=g label=G><option>b<option id=c>c</optgroup><optgroup></optgroup>"
                  "<option>d</select>");
    HTMLSelectElementImpl* select = page.select("s");
    EXPECT_EQ(select->listItems().size(), 5u);
    EXPECT_EQ(select->optionToListIndex(1), 2);
    EXPECT_EQ(select->listToOptionIndex(1), -1);
    EXPECT_EQ(select->options()[2]->index(), 2);
    EXPECT_EQ(textOf(select->value()), "a");
    EXPECT_EQ(page.widget<QComboBox>("s")->itemText(2), "    b");

    QTest::keyClick(page.widget("s"), Qt::Key_Down); // The group stands for its first option.
    EXPECT_EQ(textOf(select->value()), "b");
    EXPECT_EQ(page.widget<QComboBox>("s")->currentIndex(), 2);

    select->remove(2);
    EXPECT_EQ(page.element("c"), nullptr);
    page.element("g")->removeChildren();
    EXPECT_EQ(page.widget<QComboBox>("s")->count(), 2);
    select->removeChildren();
    EXPECT_EQ(select->selectedIndex(), -1);
}

// An option shows, and its value is, its text as a line of the page shows it.
TEST(Select, ShowsItsOptionsAsALineOfThePage)
{
    FormPage page("<select id=s size=2><option id=o selected>\n  two\n  words\t</option><option>b</select>");
    EXPECT_EQ(page.widget<QListWidget>("s")->item(0)->text(), "two words");
    int ignored = 0;
    page.element("o")->firstChild()->setNodeValue(" one\n\tmore  ", ignored);
    EXPECT_EQ(page.widget<QListWidget>("s")->item(0)->text(), "one more");
    EXPECT_EQ(textOf(page.select("s")->value()), "one more");
}

// Sizing or drawing a row lays its text out whole, with each click and key in a list box.
TEST(Select, ShowsTheBeginningOfATextOfMegabytesAndSendsItWhole)
{
    const QString text(2 * VMessageBox::maxTextLength, u'x');
    for (const char* size : { "1", "3" }) {
        FormPage page(u"<form id=f><select id=s name=s size=%1><option selected>%2<optgroup label=%2><option label=%2>b"
                      u"</select></form>"_s.arg(size, text));
        const QString shown = VMessageBox::shortened(text);
        const QStringList rows { shown, shown, u"    "_s + shown };
        if (auto* list = page.widget<QListWidget>("s")) {
            for (int row = 0; row < rows.size(); ++row)
                EXPECT_EQ(list->item(row)->text(), rows[row]);
        } else {
            for (int row = 0; row < rows.size(); ++row)
                EXPECT_EQ(page.widget<QComboBox>("s")->itemText(row), rows[row]);
        }
        EXPECT_EQ(page.select("s")->value().string(), text);
        EXPECT_EQ(page.form()->formData(), "s=" + text.toLatin1());
    }
}

// A closed box shows the option that is sent: the selected one, or else the first; never a group's label.
TEST(Select, AClosedBoxNeverShowsAGroupsLabel)
{
    const struct {
        const char *options, *shown, *sent;
    } cases[] = {
        { "<optgroup label=G1><option>a<option>b</optgroup><optgroup label=G2><option>c</optgroup>", "    a", "s=a" },
        { "<optgroup label=G1><option>a<option>b<optgroup label=G2><option selected>c", "    c", "s=c" },
        { "<optgroup label=G1><option value=x>a</optgroup><option>b", "    a", "s=x" },
        { "<option>a<optgroup label=G1><option>b", "a", "s=a" },
    };
    FormPage page("");
    for (const auto& [options, shown, sent] : cases) {
        SCOPED_TRACE(options);
        page.load(QString("<form id=f><select id=s name=s>") + options + "</select></form>");
        auto* combo = page.widget<QComboBox>("s");
        EXPECT_EQ(combo->currentText(), shown);
        EXPECT_EQ(page.form()->formData(), sent);
    }

    // Choosing a label chooses its first option, also when that one is chosen already.
    page.load("<form id=f><select id=s name=s><optgroup label=G1><option>a<option>b</optgroup>"
              "<optgroup label=G2><option>c</optgroup></select></form>");
    auto* combo = page.widget<QComboBox>("s");
    for (const int label : { 3, 3, 0 }) {
        combo->setCurrentIndex(label);
        Q_EMIT combo->activated(label);
        page.document()->updateLayout();
        EXPECT_EQ(combo->currentText(), label ? "    c" : "    a");
    }
    page.select("s")->setSelectedIndex(-1);
    page.document()->updateLayout();
    EXPECT_EQ(combo->currentText(), "    a");
}

// The keys pass over a group's label both ways, to the option beyond it.
TEST(Select, TheKeysMovePastAGroupsLabel)
{
    FormPage page("<form id=f><select id=s name=s><option>a<optgroup label=G><option>b<option>c</optgroup>"
                  "<optgroup label=H><option>d</optgroup></select></form>");
    auto* combo = page.widget<QComboBox>("s");
    const struct {
        Qt::Key key;
        const char* sent;
    } steps[] = {
        { Qt::Key_Down, "s=b" },
        { Qt::Key_Down, "s=c" },
        { Qt::Key_Down, "s=d" },
        { Qt::Key_Up, "s=c" },
        { Qt::Key_Up, "s=b" },
        { Qt::Key_Up, "s=a" },
        { Qt::Key_End, "s=d" },
        { Qt::Key_PageUp, "s=c" },
        { Qt::Key_Home, "s=a" },
    };
    for (const auto& [key, sent] : steps) {
        QTest::keyClick(combo, key);
        page.document()->updateLayout();
        EXPECT_EQ(page.form()->formData(), sent) << key;
        EXPECT_EQ(combo->currentIndex(), page.select("s")->optionToListIndex(page.select("s")->selectedIndex()));
    }
}

// Typing finds the options of a group, whose shown text is indented, in a closed box and in a list.
TEST(Select, TypingFindsTheOptionsOfAGroup)
{
    FormPage page("<form id=f><select id=s name=s><option>a<optgroup label=G><option>b<option>Bc</optgroup>"
                  "<optgroup label=H><option>d</optgroup></select>"
                  "<select id=l name=l size=6><option>a<optgroup label=G><option>b<option>Bc</optgroup>"
                  "<optgroup label=H><option>d</optgroup></select></form>");
    // Each key starts a new text.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(0);
    for (const char* id : { "s", "l" }) {
        QWidget* widget = page.widget(id);
        if (auto* list = qobject_cast<QListWidget*>(widget))
            list->setCurrentRow(0);
        for (const auto& [key, chosen] : { std::pair('d', "d"), std::pair('b', "b"), std::pair('b', "Bc") }) {
            QTest::keyClick(widget, key);
            EXPECT_EQ(page.select(id)->value().string(), chosen) << id << ' ' << key;
        }
    }
    // The closed box searched without making its list.
    auto* combo = page.widget<QComboBox>("s");
    EXPECT_TRUE(combo->findChildren<QListView*>().isEmpty());
    // And in the open list of the closed box, where Return chooses the row found.
    activateWindow(page);
    QTest::keyClick(combo, Qt::Key_Return);
    ASSERT_TRUE(combo->view()->isVisible());
    ASSERT_EQ(combo->currentText(), "    Bc");
    for (const char key : { 'd', 'b' })
        QTest::keyClick(combo->view(), key);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_EQ(page.select("s")->value().string(), "b");
    QApplication::setKeyboardInputInterval(interval);
}

// In a list box too, and in one of several choices the keys move the selection with them.
TEST(Select, TheKeysPassOverAGroupsLabelInAList)
{
    for (const char* multiple : { "", " multiple" }) {
        FormPage page(QString("<form id=f><select id=s name=s size=6") + multiple
            + "><optgroup label=F><option>a</optgroup><optgroup label=G><option>b<option>c</optgroup>"
              "<optgroup label=H><option>d</optgroup></select></form>");
        auto* list = page.widget<QListWidget>("s");
        const struct {
            Qt::Key key;
            const char* sent;
        } steps[] = {
            { Qt::Key_Home, "s=a" },
            { Qt::Key_Down, "s=b" },
            { Qt::Key_Down, "s=c" },
            { Qt::Key_Down, "s=d" },
            { Qt::Key_Down, "s=d" },
            { Qt::Key_Up, "s=c" },
            { Qt::Key_Up, "s=b" },
            { Qt::Key_Up, "s=a" },
            { Qt::Key_Up, "s=a" },
            { Qt::Key_End, "s=d" },
        };
        for (const auto& [key, sent] : steps) {
            QTest::keyClick(list, key);
            EXPECT_EQ(page.form()->formData(), sent) << multiple << ' ' << key;
        }
        // Nor does a click on a label take the selection away.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        EXPECT_EQ(page.form()->formData(), "s=d") << multiple;

        // Typing a label's name chooses its first option, with one "change".
        int changes = 0;
        page.listen("s", EventId::Change, [&changes](Event&) { ++changes; });
        list->keyboardSearch("G");
        EXPECT_EQ(page.form()->formData(), "s=b") << multiple;
        EXPECT_EQ(changes, 1) << multiple;
    }
}

// A disabled option, or one in a disabled group, is passed over by the keys, by typing and by the mouse, in a closed
// box and in a list; an option that the page chose stays chosen.
TEST(Select, ADisabledOptionCannotBeChosen)
{
    const char* options = "<option>a<option disabled>b<optgroup label=G disabled><option>c</optgroup>"
                          "<optgroup label=H><option disabled>e</optgroup><option>d";
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(0);
    FormPage page(QString("<form id=f><select id=s name=s>") + options + "</select></form>");
    auto* combo = page.widget<QComboBox>("s");
    const struct {
        Qt::Key key;
        const char* sent;
    } steps[] = {
        { Qt::Key_Down, "s=d" },
        { Qt::Key_Up, "s=a" },
        { Qt::Key_B, "s=a" },
        { Qt::Key_C, "s=a" },
        { Qt::Key_End, "s=d" },
        { Qt::Key_Home, "s=a" },
    };
    for (const auto& [key, sent] : steps) {
        QTest::keyClick(combo, key);
        page.document()->updateLayout();
        EXPECT_EQ(page.form()->formData(), sent) << key;
    }
    // Choosing the label of a group whose options are all disabled chooses the next option that can be chosen.
    Q_EMIT combo->activated(4);
    page.document()->updateLayout();
    EXPECT_EQ(page.form()->formData(), "s=d");

    for (const char* multiple : { "", " multiple" }) {
        page.load(QString("<form id=f><select id=s name=s size=8") + multiple + "><option selected disabled>x" + options
            + "</select></form>");
        auto* list = page.widget<QListWidget>("s");
        const auto click = [list](int row, Qt::KeyboardModifiers modifiers) {
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
        };
        const char* kept = *multiple ? "s=x&" : "";
        click(1, {});
        EXPECT_EQ(page.form()->formData(), QByteArray(kept) + "s=a") << multiple;
        click(2, {});
        click(4, {});
        EXPECT_EQ(page.form()->formData(), QByteArray(kept) + "s=a") << multiple;
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(page.form()->formData(), QByteArray(kept) + "s=d") << multiple;
        QTest::keyClick(list, Qt::Key_Up);
        EXPECT_EQ(page.form()->formData(), QByteArray(kept) + "s=a") << multiple;
        QTest::keyClick(list, Qt::Key_C);
        EXPECT_EQ(page.form()->formData(), QByteArray(kept) + "s=a") << multiple;
        if (*multiple) {
            click(7, Qt::ShiftModifier);
            EXPECT_EQ(page.form()->formData(), "s=x&s=a&s=d");
        }
        // The widget shows what the user chose, and no disabled option within the range.
        page.document()->updateLayout();
        for (int row = 1; row < list->count(); ++row)
            EXPECT_EQ(list->item(row)->isSelected(), row == 1 || (*multiple && row == 7)) << row;
    }
    QApplication::setKeyboardInputInterval(interval);
}

// A disabled option that the page or a script chose shows chosen in a list, also after the user's click cleared the
// others, for it is still sent.
TEST(Select, AChosenDisabledOptionShowsChosenInAList)
{
    for (const char* multiple : { "", " multiple" }) {
        SCOPED_TRACE(multiple);
        FormPage page(QString("<form id=f><select id=s name=s size=4") + multiple
            + "><option>a<option selected disabled>x<option disabled>y<option>b</select></form>");
        auto* list = page.widget<QListWidget>("s");
        // A row shows chosen when the list selects it, or when it is painted in the colour of a disabled choice.
        const QColor chosen = list->palette().color(QPalette::Disabled, QPalette::Highlight);
        ASSERT_NE(chosen, list->palette().color(QPalette::Disabled, QPalette::Base));
        const auto shown = [&] {
            page.document()->updateLayout();
            const QImage painted = list->viewport()->grab().toImage();
            QString rows;
            for (int row = 0; row < list->count(); ++row) {
                const QRect rect = list->visualItemRect(list->item(row));
                const bool paintedChosen = painted.pixelColor(rect.right() - 2, rect.center().y()) == chosen;
                rows += list->item(row)->isSelected() || paintedChosen ? 'X' : '.';
            }
            return rows;
        };
        EXPECT_EQ(shown(), ".X..");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        EXPECT_EQ(shown(), ".X..");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
        EXPECT_EQ(page.form()->formData(), *multiple ? "s=x&s=b" : "s=b");
        EXPECT_EQ(shown(), *multiple ? ".X.X" : "...X");
        page.select("s")->setSelectedIndex(2);
        EXPECT_EQ(shown(), "..X.");
        EXPECT_EQ(page.form()->formData(), "s=y");
    }
}

// A click on a label chooses nothing. With Control held, like one on an option, it keeps what Shift took, and the next
// Shift click adds to it; with Shift held, it leaves the row where the range began, from which the next one reaches.
TEST(Select, AClickOnALabelWithShiftOrControlKeepsTheRange)
{
    const struct {
        int first, last, label;
        Qt::KeyboardModifiers held;
        int shifted;
        const char* sent;
    } cases[] = {
        { 1, 4, 3, Qt::ControlModifier, 6, "s=a&s=b&s=c&s=d&s=e" },
        { 5, 6, 0, Qt::ControlModifier, 2, "s=a&s=b&s=d&s=e" },
        { 1, 2, 3, Qt::ShiftModifier, 6, "s=a&s=b&s=c&s=d&s=e" },
        { 5, 5, 0, Qt::ShiftModifier, 2, "s=b&s=c&s=d" },
    };
    for (const auto& [first, last, label, held, shifted, sent] : cases) {
        SCOPED_TRACE(std::to_string(label) + (held == Qt::ShiftModifier ? " Shift" : " Control"));
        FormPage page("<form id=f><select id=s name=s size=8 multiple><optgroup label=F><option>a<option>b</optgroup>"
                      "<optgroup label=G><option>c<option>d</optgroup><option>e</select></form>");
        auto* list = page.widget<QListWidget>("s");
        int changes = 0;
        page.listen("s", EventId::Change, [&changes](Event&) { ++changes; });
        const auto click = [list](int row, Qt::KeyboardModifiers modifiers) {
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
        };
        click(first, {});
        click(last, Qt::ShiftModifier);
        const int before = changes;
        const QByteArray taken = page.form()->formData();
        click(label, held);
        EXPECT_EQ(page.form()->formData(), taken);
        EXPECT_EQ(changes, before);
        click(shifted, Qt::ShiftModifier);
        EXPECT_EQ(page.form()->formData(), sent);
    }
}

TEST(Select, ItsListFollowsChangesBetweenReads)
{
    FormPage page("<select id=s><option selected>a</select>"
                  "<select><option id=b>b<option id=c selected>c<option id=d>d<option id=e>e</select>");
    HTMLSelectElementImpl* select = page.select("s");
    const auto listed = [select] {
        QString texts;
        for (const HTMLOptionElementImpl* option : select->options())
            texts += option->text().string() + (option->selected() ? "*" : "");
        return texts;
    };
    EXPECT_EQ(listed(), "a*");
    select->add(page.element("b"), nullptr);
    EXPECT_EQ(listed(), "a*b");
    select->add(page.element("c"), nullptr);
    EXPECT_EQ(listed(), "a*bc");
    select->add(page.element("d"), page.element("c"));
    EXPECT_EQ(listed(), "a*bdc");
    select->add(page.element("b"), nullptr);
    select->add(page.element("e"), nullptr);
    EXPECT_EQ(listed(), "a*dcbe");
    EXPECT_EQ(page.widget<QComboBox>("s")->count(), 5);
    page.element("e")->setAttribute(AttrId::Label, "f");
    EXPECT_EQ(page.widget<QComboBox>("s")->itemText(4), "f");
}

TEST(Select, AListBoxFollowsTheElementAndTheUser)
{
    FormPage page("<form id=f><select id=s name=s><option>a<option selected>b<option>c</select></form>");
    int changes = 0;
    page.listen("s", EventId::Change, [&](Event&) { ++changes; });
    page.select("s")->setAttribute(AttrId::Multiple, "");
    auto* list = page.widget<QListWidget>("s");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->item(1)->isSelected());
    EXPECT_EQ(changes, 0);

    const QRect last = list->visualItemRect(list->item(2));
    EXPECT_TRUE(list->viewport()->rect().contains(last));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, last.center());
    EXPECT_EQ(page.form()->formData(), "s=b&s=c");
    EXPECT_EQ(changes, 1);
}

TEST(Select, ReturnOrSpaceOpensTheListAndTabLeavesIt)
{
    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Space }) {
        FormPage page("<select id=s><option>a<option>b</select><input id=t>");
        activateWindow(page);
        auto* combo = page.widget<QComboBox>("s");
        combo->setFocus();
        QTest::keyClick(combo, key);
        ASSERT_TRUE(combo->view()->isVisible()) << key;
        QTest::keyClick(combo->view(), Qt::Key_Tab);
        EXPECT_FALSE(combo->view()->isVisible());
        EXPECT_EQ(page.document()->focusNode(), page.element("t"));
    }
}

// A page that changes the options while the list is open, as on a timer, leaves the user on the option gone to with
// the keys, wherever its row now is, and Return chooses it; when that option goes, on its row.
TEST(Select, AnOpenListKeepsTheRowOfTheKeysWhenThePageChangesIt)
{
    const struct {
        const char* name;
        std::function<void(FormPage&)> change;
        int row;
        const char* chosen;
    } cases[] = {
        { "text",
            [](FormPage& page) {
                int ignored = 0;
                page.element("a")->firstChild()->setNodeValue("a 1", ignored);
            },
            2, "s=c" },
        { "label", [](FormPage& page) { page.element("a")->setAttribute(AttrId::Label, "first"); }, 2, "s=c" },
        { "disabled", [](FormPage& page) { page.element("a")->setAttribute(AttrId::Disabled, ""); }, 2, "s=c" },
        { "added", [](FormPage& page) { page.select("s")->add(page.document()->createElement("option"), nullptr); }, 2,
            "s=c" },
        { "added before",
            [](FormPage& page) { page.select("s")->add(page.document()->createElement("option"), page.element("a")); },
            3, "s=c" },
        { "removed before", [](FormPage& page) { page.select("s")->remove(0); }, 1, "s=c" },
        { "removed itself", [](FormPage& page) { page.select("s")->remove(2); }, 2, "s=d" },
    };
    for (const auto& [name, change, row, chosen] : cases) {
        SCOPED_TRACE(name);
        FormPage page("<form id=f><select id=s name=s><option id=a>a<option>b<option>c<option>d</select></form>");
        activateWindow(page);
        auto* combo = page.widget<QComboBox>("s");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Return);
        ASSERT_TRUE(combo->view()->isVisible());
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Down);
        change(page);
        ASSERT_EQ(page.widget<QComboBox>("s"), combo);
        EXPECT_TRUE(combo->view()->isVisible());
        EXPECT_EQ(combo->view()->currentIndex().row(), row);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        EXPECT_EQ(page.form()->formData(), chosen);
    }
}

// A page that turns a box into a list, or back, while the user is on it leaves the keys with the new widget, and
// takes them from nothing else.
TEST(Select, TheKeysGoOnWithTheWidgetThatReplacesTheBox)
{
    const struct {
        const char* attributes;
        AttrId attribute;
        const char* value;
    } cases[] = {
        { "", AttrId::Size, "4" },
        { "", AttrId::Multiple, "" },
        { "size=4", AttrId::Size, "1" },
        { "multiple", AttrId::Multiple, nullptr },
    };
    for (const auto& [attributes, attribute, value] : cases) {
        SCOPED_TRACE(std::string(attributes) + " then " + (value ? value : "none"));
        for (const char* focused : { "s", "t" }) {
            SCOPED_TRACE(focused);
            FormPage page(QString("<form id=f><select id=s name=s %1><option selected>a<option>b<option>c</select>"
                                  "<input id=t></form>")
                              .arg(attributes));
            activateWindow(page);
            page.widget(focused)->setFocus(Qt::MouseFocusReason);
            ASSERT_EQ(page.document()->focusNode(), page.element(focused));
            QWidget* old = page.widget("s");
            if (value)
                page.element("s")->setAttribute(attribute, value);
            else
                page.element("s")->removeAttribute(attribute);
            ASSERT_NE(page.widget("s"), old);
            ::Test::runEventLoopTurn();
            EXPECT_EQ(QApplication::focusWidget(), page.widget(focused));
            EXPECT_EQ(page.document()->focusNode(), page.element(focused));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            EXPECT_EQ(page.form()->formData(), QString(focused) == "s" ? "s=b" : "s=a");
        }
    }
}

// Qt hands the focus to the open list of a box; the page sees the box keep it until the user leaves the box.
TEST(Select, AnOpenListKeepsTheFocusInTheBox)
{
    struct Case {
        const char* name;
        std::function<void(QComboBox&)> open;
        std::function<void(QComboBox&)> close;
        const char* log;
    };
    const auto press = [](Qt::Key key) { return [key](QComboBox& box) { QTest::keyClick(box.view(), key); }; };
    const Case cases[] = {
        { "click, Escape",
            [](QComboBox& box) {
                QTest::mouseClick(&box, Qt::LeftButton, {}, { 6, 6 });
            },
            press(Qt::Key_Escape), "+a-a+s-s+c" },
        { "Return, choose", [](QComboBox& box) { QTest::keyClick(&box, Qt::Key_Return); },
            [](QComboBox& box) {
                QTest::keyClick(box.view(), Qt::Key_Down);
                QTest::keyClick(box.view(), Qt::Key_Return);
            },
            "+a-a+s=s-s+c" },
        { "Tab out of the list", [](QComboBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, press(Qt::Key_Tab),
            "+a-a+s-s+c" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FormPage page("<input id=a><select id=s><option>x<option>y</select><input id=c>");
        activateWindow(page);
        QString log;
        for (const char* id : { "a", "s", "c" }) {
            page.listen(id, EventId::Focus, [&log, id](Event&) { log += QString("+") + id; });
            page.listen(id, EventId::Blur, [&log, id](Event&) { log += QString("-") + id; });
        }
        page.listen("s", EventId::Change, [&log](Event&) { log += "=s"; });
        page.clickWidget("a");
        auto* box = page.widget<QComboBox>("s");
        box->setFocus(Qt::MouseFocusReason);
        test.open(*box);
        ASSERT_TRUE(box->view()->isVisible());
        test.close(*box);
        EXPECT_FALSE(box->view()->isVisible());
        if (!page.widget("c")->hasFocus())
            page.clickWidget("c");
        EXPECT_EQ(log, QString(test.log));
    }
}

// The open list keeps the focus for the box, and the box loses it when the focus goes on from the list.
TEST(Select, TheFocusLeavesTheBoxFromItsOpenList)
{
    const struct {
        const char *name, *focused, *log;
    } cases[] = {
        { "another field focused", "c", "+a-a+s-s+c" },
        { "the box blurred", nullptr, "+a-a+s-s" },
    };
    for (const auto& [name, focused, log] : cases) {
        SCOPED_TRACE(name);
        FormPage page("<input id=a><select id=s><option>x<option>y</select><input id=c>");
        activateWindow(page);
        QString events;
        for (const char* id : { "a", "s", "c" }) {
            page.listen(id, EventId::Focus, [&events, id](Event&) { events += QString("+") + id; });
            page.listen(id, EventId::Blur, [&events, id](Event&) { events += QString("-") + id; });
        }
        page.clickWidget("a");
        auto* box = page.widget<QComboBox>("s");
        QTest::mouseClick(box, Qt::LeftButton, {}, { 6, 6 });
        ASSERT_TRUE(box->view()->hasFocus());
        page.document()->setFocusNode(focused ? page.element(focused) : nullptr);
        EXPECT_EQ(events, QString(log));
        EXPECT_EQ(page.document()->focusNode(), focused ? page.element(focused) : nullptr);
    }
}

// The box takes the size that Qt gives a combo box sized to its contents, through every change of items and font,
// and makes no popup list until it opens.
TEST(Select, TheBoxIsSizedToItsItemsAsQtWouldWithoutMakingItsList)
{
    const QStringList itemSets[] = {
        {},
        { u"a"_s },
        { u""_s, u"    b"_s, u"trailing   "_s },
        { u"A rather long option that is wider than the rest"_s, u"short"_s },
        { u"\u0627\u0644\u0639\u0631\u0628\u064a\u0629"_s, u"\u6f22\u5b57\u304b\u306a"_s, u"fj ffi WWW"_s },
    };
    QFont italic(u"DejaVu Serif"_s, 20);
    italic.setItalic(true);
    QFont small(u"DejaVu Sans Mono"_s);
    small.setPixelSize(9);
    small.setBold(true);
    const QFont fonts[] = { QApplication::font(), italic, small };

    QWidget parent;
    mirel::ComboBoxWidget box(&parent);
    QComboBox qt(&parent);
    qt.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const auto expectAlike = [&](const std::string& what) { EXPECT_EQ(box.sizeHint(), qt.sizeHint()) << what; };
    for (const QFont& font : fonts) {
        box.setFont(font);
        qt.setFont(font);
        for (const QStringList& items : itemSets) {
            const std::string what = font.toString().toStdString() + " with " + items.join('|').toStdString();
            box.clear();
            qt.clear();
            box.addItems(items);
            qt.addItems(items);
            expectAlike(what);
            box.addItem(u"one more, and the longest of all of them here"_s);
            qt.addItem(u"one more, and the longest of all of them here"_s);
            expectAlike(what + ", one added");
            box.removeItem(box.count() - 1);
            qt.removeItem(qt.count() - 1);
            expectAlike(what + ", the added one removed");
            if (!items.isEmpty()) {
                box.setItemText(0, u"now the widest item of the box by far"_s);
                qt.setItemText(0, u"now the widest item of the box by far"_s);
                expectAlike(what + ", the first changed");
            }
        }
    }
    // A new font alone changes the size too, and a new style; only the style makes Qt build the list.
    box.setFont(italic);
    qt.setFont(italic);
    expectAlike("the font alone changed");
    EXPECT_TRUE(box.findChildren<QListView*>().isEmpty());
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(u"Windows"_s));
    box.setStyle(windows.get());
    qt.setStyle(windows.get());
    expectAlike("the style alone changed");
    box.setStyle(nullptr);
    qt.setStyle(nullptr);
    box.setFont(small);

    // Made at the first opening, the list has the box's font, then and after a change.
    parent.show();
    box.showPopup();
    EXPECT_EQ(box.view()->font(), small);
    box.hidePopup();
    box.setFont(italic);
    EXPECT_EQ(box.view()->font(), italic);
}

// A list is as wide as Qt's measure of its column, and its rows are as tall as the tallest item, or else a line.
TEST(Select, AListBoxIsSizedToItsItemsAsQtMeasuresThem)
{
    const struct {
        const char* html;
        int rows;
    } cases[] = {
        { "<select id=s multiple size=4><option>a<option>bbbbbbbbbbbbbbbb<option><option>cc</select>", 4 },
        { "<select id=s size=5><optgroup label='Group one'><option>in<option>in, two</optgroup><option>out, "
          "longer</select>",
            5 },
        { "<select id=s multiple size=3 style='font-size: 30px'><option>big<option>bigger text</select>", 3 },
        { "<select id=s multiple size=2 style='font: bold 9px monospace'><option>mono<option>mono, wider</select>", 2 },
        { "<select id=s multiple size=3><option>fj ffi WWW<option>\u0627\u0644\u0639\u0631\u0628\u064a\u0629"
          "<option>\u6f22\u5b57</select>",
            3 },
        { "<select id=s multiple size=3></select>", 3 },
    };
    for (const auto& [html, rows] : cases) {
        FormPage page(QString::fromUtf8(html));
        page.document()->updateLayout();
        const auto* list = page.widget<QListWidget>("s");
        int height = list->count() > 0 ? 0 : list->fontMetrics().height();
        for (int row = 0; row < list->count(); ++row)
            height = std::max(height, list->sizeHintForRow(row));
        const int frame = 2 * list->frameWidth();
        const QSize expected(
            list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width() + frame, rows * height + frame);
        EXPECT_EQ(list->size(), expected) << html;
    }
}

TEST(Select, KeepsTheSpaceAfterIt)
{
    FormPage page("<select id=s><option>a</select> <input id=t>");
    EXPECT_EQ(page.box("t").left() - page.box("s").right(), 11);
}

TEST(Select, AChangeHandlerMayRemoveIt)
{
    for (const char* size : { "1", "3" }) {
        FormPage page(QString("<select id=s size=%1><option selected>a<option>b</select>").arg(size));
        page.listen("s", EventId::Change, [&](Event&) {
            page.remove("s");
            runEventLoopTurn();
        });
        const QPointer widget(page.widget("s"));
        for (int press = 0; press < 2 && page.element("s"); ++press)
            QTest::keyClick(widget, Qt::Key_Down);
        EXPECT_TRUE(waitUntil([&] { return !widget; }));
    }
}

// A button made of the page's own boxes looks disabled as the controls with widgets do, as long as it is.
TEST(Buttons, ADisabledButtonWithoutAWidgetLooksDisabled)
{
    FormPage page("<form><button id=a disabled>a</button><button id=b type=button>b</button>"
                  "<button id=c disabled style='color: red'>c</button></form>");
    const auto colour = [&](const char* id) {
        page.document()->updateLayout();
        return page.element(id)->style()->color();
    };
    const QColor enabled = colour("b");
    EXPECT_NE(colour("a"), enabled);
    EXPECT_EQ(colour("c"), QColor(Qt::red));
    page.element("a")->removeAttribute(AttrId::Disabled);
    page.element("b")->setAttribute(AttrId::Disabled, "");
    EXPECT_EQ(colour("a"), enabled);
    EXPECT_NE(colour("b"), enabled);
}

TEST(Buttons, RadioGroupsAndCheckBoxesFollowClicks)
{
    FormPage page("<form id=f><input type=radio name=a value=1 checked><input id=a type=radio name=a value=2>"
                  "<input id=b type=radio name=b value=1 checked><input id=c type=checkbox name=c></form>");
    page.input("c")->setChecked(true);
    page.clickWidget("a");
    page.clickWidget("b");
    EXPECT_EQ(page.form()->formData(), "a=2&b=1&c=on");
    page.clickWidget("c");
    EXPECT_EQ(page.form()->formData(), "a=2&b=1");

    page.document()->updateLayout();
    QString shown;
    for (const QAbstractButton* button : page.view()->viewport()->findChildren<QAbstractButton*>())
        shown += button->isChecked() ? u'X' : u'.';
    EXPECT_EQ(shown, ".XX.");
}

// The arrows check the next or previous button of the group, round its ends, and skip disabled, hidden ones and those
// of other groups; a click handler can refuse the step as it refuses the space bar.
TEST(Buttons, ArrowsMoveTheCheckThroughARadioGroup)
{
    FormPage page(
        "<form id=f><input id=a type=radio name=g value=1 checked><input id=x type=radio name=h value=x>"
        "<input id=b type=radio name=g value=2 disabled><input id=c type=radio name=g value=3>"
        "<input id=v type=radio name=g value=4 style='visibility: hidden'><input id=k type=checkbox name=k></form>");
    activateWindow(page);
    const struct {
        const char* from;
        Qt::Key key;
        const char* sent;
        const char* focused;
    } steps[] = {
        { "a", Qt::Key_Right, "g=3", "c" },
        { "c", Qt::Key_Down, "g=1", "a" },
        { "a", Qt::Key_Up, "g=3", "c" },
        { "c", Qt::Key_Left, "g=1", "a" },
    };
    for (const auto& [from, key, sent, focused] : steps) {
        page.widget(from)->setFocus();
        QTest::keyClick(page.widget(from), key);
        EXPECT_EQ(page.form()->formData(), sent) << from << ' ' << key;
        EXPECT_EQ(QApplication::focusWidget(), page.widget(focused)) << from << ' ' << key;
    }
    EXPECT_TRUE(page.widget<QAbstractButton>("a")->isChecked());
    EXPECT_FALSE(page.widget<QAbstractButton>("c")->isChecked());

    // Alone in its group, a button leaves the arrow to the page.
    page.widget("x")->setFocus();
    QTest::keyClick(page.widget("x"), Qt::Key_Right);
    EXPECT_EQ(page.form()->formData(), "g=1");

    page.listen("f", EventId::Click, [](Event& event) { event.preventDefault(); });
    page.widget("a")->setFocus();
    QTest::keyClick(page.widget("a"), Qt::Key_Right);
    EXPECT_EQ(page.form()->formData(), "g=1");

    // A button that its focus handler takes away is not checked.
    page.listen("c", EventId::Focus, [&page](Event&) { page.remove("c"); });
    page.widget("a")->setFocus();
    QTest::keyClick(page.widget("a"), Qt::Key_Right);
    EXPECT_EQ(page.element("c"), nullptr);
    EXPECT_EQ(page.form()->formData(), "g=1");

    // Where the text runs from right to left, so do the left and right arrows; up and down stay.
    page.load("<form id=f dir=rtl><input id=a type=radio name=g value=1 checked><input id=b type=radio name=g value=2>"
              "<input id=c type=radio name=g value=3></form>");
    activateWindow(page);
    const struct {
        const char* from;
        Qt::Key key;
        const char* sent;
    } rightToLeft[] = {
        { "a", Qt::Key_Left, "g=2" },
        { "b", Qt::Key_Right, "g=1" },
        { "a", Qt::Key_Right, "g=3" },
        { "c", Qt::Key_Down, "g=1" },
    };
    for (const auto& [from, key, sent] : rightToLeft) {
        page.widget(from)->setFocus();
        QTest::keyClick(page.widget(from), key);
        EXPECT_EQ(page.form()->formData(), sent) << "rtl " << from << ' ' << key;
    }

    // The pressed button's direction counts, wherever it comes from, and as it is at the time of the key.
    const struct {
        const char* html;
        const char* changedDir;
        const char* sent;
    } directions[] = {
        { "<body dir=rtl><form id=f>%1</form>", nullptr, "g=2" },
        { "<html dir=rtl><style>input { direction: ltr }</style><form id=f>%1</form>", nullptr, "g=3" },
        { "<style>#a { direction: rtl }</style><form id=f>%1</form>", nullptr, "g=2" },
        { "<form id=f dir=rtl>%1</form>", "ltr", "g=3" },
        { "<form id=f>%1</form>", "rtl", "g=2" },
    };
    for (const auto& [html, changedDir, sent] : directions) {
        page.load(QString::fromLatin1(html).arg(
            "<input id=a type=radio name=g value=1 checked><input id=b type=radio name=g value=2>"
            "<input id=c type=radio name=g value=3>"));
        activateWindow(page);
        if (changedDir)
            page.form()->setAttribute(AttrId::Dir, changedDir);
        page.widget("a")->setFocus();
        QTest::keyClick(page.widget("a"), Qt::Key_Left);
        EXPECT_EQ(page.form()->formData(), sent) << html << ' ' << (changedDir ? changedDir : "");
    }
}

// A button has no use for the arrows: they scroll the page as they do from anywhere else in it, also on a radio button
// alone in its group, and the focus stays where it is.
TEST(Buttons, ArrowsOnAButtonScrollThePage)
{
    FormPage page("<div style='width: 3000px; height: 3000px; padding: 200px'><form id=f><input id=k type=checkbox>"
                  "<input id=r type=radio name=g><input id=s type=submit><input id=e type=reset>"
                  "<input id=b type=button value=B><input id=u type=file></form></div>");
    activateWindow(page);
    const struct {
        Qt::Key key;
        QPoint position;
    } keys[] = {
        { Qt::Key_Down, { 100, 110 } },
        { Qt::Key_Up, { 100, 90 } },
        { Qt::Key_Right, { 110, 100 } },
        { Qt::Key_Left, { 90, 100 } },
    };
    for (const char* id : { "k", "r", "s", "e", "b", "u" }) {
        QWidget* button = page.widget(id);
        if (auto* browse = button->findChild<QPushButton*>())
            button = browse;
        for (const auto& [key, position] : keys) {
            page.view()->setContentsPos(100, 100);
            button->setFocus();
            QTest::keyClick(button, key);
            EXPECT_EQ(page.view()->viewportToContents({}), position) << id << ' ' << key;
            EXPECT_EQ(QApplication::focusWidget(), button) << id << ' ' << key;
        }
    }
    EXPECT_EQ(page.form()->formData(), "");
}

// Each case changes a radio button's group before checking others, and then shows which of the inputs a to e are
// checked; '-' stands for none.
TEST(Buttons, RadioGroupsFollowTheirMembers)
{
    const auto move = [](FormPage& page, const char* id, const char* parent) {
        int ignored = 0;
        page.element(parent)->appendChild(page.element(id), ignored);
    };
    const auto check = [](FormPage& page, const char* id) { page.input(id)->setChecked(true); };
    const struct {
        const char* html;
        std::function<void(FormPage&)> change;
        const char* checked; // For a to e: '#' checked, '.' not, '-' no such input.
    } cases[] = {
        { "<form id=f><input id=a type=radio name=g checked><input id=b type=radio name=g>"
          "<input id=c type=radio name=g></form>",
            [&](FormPage& page) {
                page.remove("a");
                check(page, "b");
                check(page, "c");
            },
            "-.#--" },
        { "<form id=f><input id=a type=radio name=g checked><input id=b type=radio name=g></form><div id=d></div>",
            [&](FormPage& page) {
                move(page, "a", "d");
                check(page, "b");
            },
            "##---" },
        { "<form id=f><input id=a type=radio name=g checked><input id=b type=radio name=h checked>"
          "<input id=c type=radio name=g></form>",
            [&](FormPage& page) {
                page.element("b")->setAttribute(AttrId::Name, "g");
                check(page, "c");
            },
            "..#--" },
        { "<form id=f><input id=a type=radio name=g checked><input id=b type=radio name=g></form>",
            [&](FormPage& page) {
                page.element("a")->setAttribute(AttrId::Name, "h");
                check(page, "b");
            },
            "##---" },
        { "<form id=f><input id=a type=radio checked><input id=b type=radio></form>"
          "<form id=f2><input id=c type=radio checked><input id=d type=radio></form>",
            [&](FormPage& page) {
                move(page, "a", "f2");
                check(page, "b");
                check(page, "d");
            },
            ".#.#-" },
        // Outside a form there is no group, and joining one unchecks nobody: all three stay checked.
        { "<input id=a type=radio name=g checked><input id=b type=radio name=g>"
          "<form id=f><input id=c type=radio name=g checked></form>",
            [&](FormPage& page) {
                check(page, "b");
                move(page, "a", "f");
            },
            "###--" },
        { "<form id=f><input id=a type=radio name=g checked><input id=b type=radio name=g>"
          "<input id=c type=radio name=g checked></form>",
            [&](FormPage& page) {
                check(page, "b");
                page.form()->reset();
            },
            "..#--" },
        { "<form id=f><input id=a><input id=b type=radio></form>",
            [&](FormPage& page) {
                check(page, "a");
                page.element("a")->setAttribute(AttrId::Type, "radio");
                check(page, "b");
            },
            ".#---" },
    };
    for (const auto& [html, change, checked] : cases) {
        FormPage page(html);
        change(page);
        std::string shown;
        for (const char* id : { "a", "b", "c", "d", "e" }) {
            const HTMLInputElementImpl* input = page.input(id);
            shown += !input ? '-' : input->checked() ? '#' : '.';
        }
        EXPECT_EQ(shown, checked) << html;
    }
}

TEST(Buttons, ACancelledClickDoesNothing)
{
    for (EventId cancelled : { EventId::Click, EventId::ViewClick }) {
        FormPage page("<form id=f><input name=a><input id=c type=checkbox name=c><input id=s type=submit>"
                      "<input id=i type=image style='width:20px;height:20px'></form>");
        page.listen("f", cancelled, [](Event& event) { event.preventDefault(); });
        page.clickWidget("c");
        page.clickWidget("s");
        page.click(page.box("i").center());
        EXPECT_FALSE(page.input("c")->checked());
        EXPECT_EQ(page.takeQueries(), "");

        // The keys give the same click, and it is cancelled as well.
        for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return }) {
            QTest::keyClick(page.widget("s"), key);
            EXPECT_EQ(page.takeQueries(), "") << key;
        }
    }
}

// Each case clicks one control and shows its state as "mouseup", "click", the view's click (which ONCLICK hears, with
// what the form would send from there) and DOMActivate saw it, then what the form sends and the widgets show.
TEST(Buttons, CheckBoxesAndRadioButtonsChangeBetweenMouseUpAndClick)
{
    const struct {
        const char* id;
        EventId cancelOn, removeOn;
        const char* seen;
        const char* after;
    } cases[] = {
        { "c", EventId::Unknown, EventId::Unknown, "0 1 1:c=on&k=on&r=1 1", "c=on&k=on&r=1 ###." },
        { "k", EventId::Unknown, EventId::Unknown, "1 0 0:r=1 0", "r=1 ..#." },
        { "r2", EventId::Unknown, EventId::Unknown, "0 1 1:k=on&r=2 1", "k=on&r=2 .#.#" },
        { "r1", EventId::Unknown, EventId::Unknown, "1 1 1:k=on&r=1 1", "k=on&r=1 .##." },
        { "c", EventId::Click, EventId::Unknown, "0 1 1:c=on&k=on&r=1", "k=on&r=1 .##." },
        { "r2", EventId::Click, EventId::Unknown, "0 1 1:k=on&r=2", "k=on&r=1 .##." },
        { "r2", EventId::ViewClick, EventId::Unknown, "0 1 1:k=on&r=2", "k=on&r=1 .##." },
        { "c", EventId::Unknown, EventId::Click, "0 1 1:k=on&r=1", "k=on&r=1 -##." },
        { "r2", EventId::Unknown, EventId::Click, "0 1 1:k=on", "k=on .#.-" },
        { "c", EventId::Unknown, EventId::MouseUp, "0 0 0:k=on&r=1", "k=on&r=1 -##." },
    };
    for (const auto& [id, cancelOn, removeOn, seen, after] : cases) {
        FormPage page("<form id=f><input id=c type=checkbox name=c><input id=k type=checkbox name=k checked>"
                      "<input id=r1 type=radio name=r value=1 checked><input id=r2 type=radio name=r value=2></form>");
        const Ref input(page.input(id));
        QStringList log;
        for (EventId event : { EventId::MouseUp, EventId::Click, EventId::ViewClick, EventId::DOMActivate }) {
            page.listen(id, event, [&, event](Event&) {
                log << QString::number(input->checked())
                        + (event == EventId::ViewClick ? u':' + QString::fromLatin1(page.form()->formData())
                                                       : QString());
            });
        }
        page.listen(id, removeOn, [&page, control = id](Event&) { page.remove(control); });
        page.listen("f", cancelOn, [](Event& event) { event.preventDefault(); });
        page.clickWidget(id);
        EXPECT_EQ(log.join(u' '), seen) << id;

        QString shown = QString::fromLatin1(page.form()->formData()) + u' ';
        for (const char* control : { "c", "k", "r1", "r2" })
            shown += !page.element(control) ? u'-' : page.widget<QAbstractButton>(control)->isChecked() ? u'#' : u'.';
        EXPECT_EQ(shown, after) << id;
    }
}

TEST(Buttons, AClickSurvivesAHandlerThatTakesTheFocus)
{
    FormPage page("<form><input id=t name=a><input id=s type=submit value=' A &amp; B '></form>");
    activateWindow(page);
    EXPECT_EQ(page.widget<QPushButton>("s")->text(), "A && B");
    page.listen("s", EventId::ViewClick, [&](Event&) { page.widget("t")->setFocus(); });
    page.clickWidget("s");
    EXPECT_EQ(page.takeQueries(), "?a=");
}

// Sizing or drawing a push button lays its label out whole, with each layout, hover, click and key.
TEST(Buttons, ShowTheBeginningOfAValueOfMegabytesAndSendItWhole)
{
    const QString tail(2 * VMessageBox::maxTextLength, u'x');
    const QString value = u"a&"_s + tail;
    // Cut before the ampersands are doubled, so the cut keeps as many characters as any other.
    const QString shown = u"a&&"_s + tail.first(VMessageBox::maxTextLength - 2) + u'\u2026';
    FormPage page(u"<form><input id=s type=submit name=s value='%1'><input id=r type=reset value='%1'>"
                  "<input id=b type=button value='%1'><input id=later type=submit value=short></form>"_s.arg(
                      value.toHtmlEscaped()));
    for (const char* id : { "s", "r", "b" })
        EXPECT_EQ(page.widget<QPushButton>(id)->text(), shown) << id;
    EXPECT_EQ(page.widget<QPushButton>("later")->text(), "short");
    page.input("later")->setValue(value);
    page.document()->updateLayout();
    EXPECT_EQ(page.widget<QPushButton>("later")->text(), shown);

    page.clickWidget("s");
    EXPECT_EQ(page.takeQueries(), u"?s=a%26"_s + tail);
}

TEST(Controls, SendEachMouseEventOnce)
{
    FormPage page(
        "<div id=d><input id=t><input id=c type=checkbox><input id=x disabled><textarea id=a></textarea></div>");
    QStringList log;
    const std::pair<EventId, const char*> names[] = { { EventId::MouseDown, "down" }, { EventId::MouseUp, "up" },
        { EventId::Click, "click" }, { EventId::DOMActivate, "activate" }, { EventId::ViewClick, "single" } };
    for (const auto& entry : names)
        page.listen("d", entry.first, [&](Event&) { log << entry.second; });
    const auto click = [&](QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, { 6, 6 });
        return std::exchange(log, {}).join(u' ');
    };
    EXPECT_EQ(click(page.widget("t")), "down up click activate single");
    EXPECT_EQ(click(page.widget<QPlainTextEdit>("a")->viewport()), "down up click activate single");
    EXPECT_EQ(click(page.widget("c")), "down up click single activate");
    EXPECT_EQ(click(page.widget("x")), "");
}

// A move onto a control leaves the link beside it, which gets its "mouseout" and goes off the status bar; the
// control's title is then the tip.
TEST(Controls, AMoveOntoAControlLeavesTheNodeThatThePointerWasOver)
{
    FormPage page("<div style='margin:0'><a id=l href=next>link</a><input id=t title=tt>"
                  "<input id=b type=button value=B title=tb><select id=s title=ts><option>one</select>"
                  "<textarea id=a title=ta></textarea></div>");
    QStringList log;
    for (const char* id : { "l", "t", "b", "s", "a" }) {
        for (const auto& entry : { std::pair(EventId::MouseOver, "over"), std::pair(EventId::MouseOut, "out"),
                 std::pair(EventId::MouseMove, "move") }) {
            const char* name = entry.second;
            page.listen(
                id, entry.first, [&log, id, name](Event&) { log << QLatin1String(name) + u'@' + QLatin1String(id); });
        }
    }
    QStringList reported;
    QObject::connect(page.part(), &MirelPart::onURL, [&](const QString& url) { reported << url; });
    const QPoint onLink = page.element("l")->getRect().center();

    for (const char* id : { "t", "b", "s", "a" }) {
        page.moveMouse(onLink);
        log.clear();
        reported.clear();
        QWidget* widget = page.widget(id);
        if (auto* area = qobject_cast<QPlainTextEdit*>(widget))
            widget = area->viewport();
        QMouseEvent event(QEvent::MouseMove, { 3, 3 }, widget->mapToGlobal(QPoint(3, 3)), Qt::NoButton, {}, {});
        QApplication::sendEvent(widget, &event);
        EXPECT_EQ(log.join(u' '), u"out@l over@%1 move@%1"_s.arg(QLatin1String(id)));
        EXPECT_EQ(reported, QStringList({ QString() })) << id;
        QHelpEvent help(QEvent::ToolTip, { 3, 3 }, widget->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(widget, &help);
        EXPECT_EQ(QToolTip::text(), u"t"_s + QLatin1String(id));
    }
}

// The parts of a control that report no press to the page, and a disabled control, still take the pointer from the
// link that it was over; only the enabled control hears the move.
TEST(Controls, AMoveOverAPartOfAControlOrADisabledOneLeavesTheLink)
{
    FormPage page("<div style='margin:0'><a id=l href=next>link</a><input id=f type=file title=tf>"
                  "<select id=s size=2 title=ts><option>1<option>2<option>3<option>4</select>"
                  "<textarea id=a rows=2 title=ta>1\n2\n3\n4\n5</textarea><input id=x disabled title=tx>"
                  "<input id=y type=button disabled value=Y title=ty></div>");
    QStringList log;
    for (const char* id : { "l", "f", "s", "a", "x", "y" }) {
        for (const auto& entry : { std::pair(EventId::MouseOver, "over"), std::pair(EventId::MouseOut, "out"),
                 std::pair(EventId::MouseMove, "move") }) {
            const char* name = entry.second;
            page.listen(
                id, entry.first, [&log, id, name](Event&) { log << QLatin1String(name) + u'@' + QLatin1String(id); });
        }
    }
    QStringList reported;
    QObject::connect(page.part(), &MirelPart::onURL, [&](const QString& url) { reported << url; });
    const auto bar = [&](const char* id) {
        return static_cast<QWidget*>(qobject_cast<QAbstractScrollArea*>(page.widget(id))->verticalScrollBar());
    };
    const struct {
        const char* name;
        QWidget* part;
        const char* events;
        const char* tip;
    } cases[] = {
        { "browse button", page.widget("f")->findChild<QPushButton*>(), "out@l over@f move@f move@f", "tf" },
        { "list's scroll bar", bar("s"), "out@l over@s move@s move@s", "ts" },
        { "text area's scroll bar", bar("a"), "out@l over@a move@a move@a", "ta" },
        { "disabled field", page.widget("x"), "out@l", nullptr },
        { "disabled button", page.widget("y"), "out@l", nullptr },
    };
    const QPoint onLink = page.element("l")->getRect().center();
    for (const auto& row : cases) {
        ASSERT_TRUE(row.part) << row.name;
        page.moveMouse(onLink);
        log.clear();
        reported.clear();
        for (const QPoint& at : { QPoint(3, 3), QPoint(4, 4) }) {
            QMouseEvent event(QEvent::MouseMove, at, row.part->mapToGlobal(at), Qt::NoButton, {}, {});
            QApplication::sendEvent(row.part, &event);
        }
        EXPECT_EQ(log.join(u' '), row.events) << row.name;
        EXPECT_EQ(reported, QStringList({ QString() })) << row.name;
        if (row.tip) {
            QHelpEvent help(QEvent::ToolTip, { 4, 4 }, row.part->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(row.part, &help);
            EXPECT_EQ(QToolTip::text(), row.tip) << row.name;
        }
    }
}

// The listener of the move that the page takes over a control may remove the control, from any part of it.
TEST(Controls, AControlRemovedByTheMoveOverItTakesNoMoreOfIt)
{
    for (const char* event : { "over", "out" }) {
        FormPage page("<div><a id=l href=next>link</a><textarea id=a rows=2>1\n2\n3\n4</textarea>"
                      "<input id=x disabled></div>");
        const bool over = event == std::string("over");
        page.listen(over ? "a" : "l", over ? EventId::MouseOver : EventId::MouseOut, [&](Event&) {
            page.remove("a");
            page.remove("x");
        });
        page.moveMouse(page.element("l")->getRect().center());
        QWidget* part
            = over ? qobject_cast<QAbstractScrollArea*>(page.widget("a"))->verticalScrollBar() : page.widget("x");
        const QPointer<QWidget> alive(part);
        QMouseEvent move(QEvent::MouseMove, { 3, 3 }, part->mapToGlobal(QPoint(3, 3)), Qt::NoButton, {}, {});
        QApplication::sendEvent(part, &move);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive) << event;
        EXPECT_FALSE(page.element("a")) << event;
    }
}

// The page hears every move over a text area; the editor itself takes only the moves that drag a selection.
TEST(Controls, ATextAreaPassesMovesToThePageAndDragsASelection)
{
    FormPage page("<textarea id=a cols=20 rows=4>first line\nsecond line</textarea>");
    int moves = 0;
    page.listen("a", EventId::MouseMove, [&](Event&) { ++moves; });
    auto* area = page.widget<QPlainTextEdit>("a");
    QWidget* viewport = area->viewport();
    const auto move = [&](QPoint to, Qt::MouseButtons buttons) {
        QMouseEvent event(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, buttons, {});
        QApplication::sendEvent(viewport, &event);
    };
    for (int x = 2; x < 40; x += 4)
        move({ x, 5 }, Qt::NoButton);
    EXPECT_EQ(moves, 10);
    EXPECT_FALSE(area->textCursor().hasSelection());

    QTest::mousePress(viewport, Qt::LeftButton, {}, { 2, 5 });
    move({ 60, 5 }, Qt::LeftButton);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, { 60, 5 });
    EXPECT_EQ(moves, 11);
    EXPECT_TRUE(area->textCursor().hasSelection());
    EXPECT_TRUE(QString("first line").startsWith(area->textCursor().selectedText()));
}

TEST(Controls, TabEntersFieldSetsAndLayoutRunsNoBlurHandler)
{
    FormPage page("<input id=a><fieldset><legend>l</legend><input id=b></fieldset><input id=c>");
    activateWindow(page);
    QString log;
    for (const char* id : { "a", "b", "c" }) {
        page.listen(id, EventId::Focus, [&log, id](Event&) { log += QString("+") + id; });
        page.listen(id, EventId::Blur, [&log, id](Event&) { log += QString("-") + id; });
    }
    page.clickWidget("a");
    QTest::keyClick(page.widget("a"), Qt::Key_Tab);
    EXPECT_TRUE(page.widget("b")->hasFocus());

    page.input("b")->setAttribute(AttrId::Disabled, "");
    EXPECT_FALSE(page.widget("b")->isEnabled());
    EXPECT_EQ(log, "+a-a+b");
    EXPECT_TRUE(waitUntil([&] { return log == "+a-a+b-b"; }));
}

// Tab and Shift+Tab select what a one-line field holds, for the user to type over, as a click does not; a text area
// keeps its caret.
TEST(Controls, TabSelectsTheTextOfAFieldToTypeOver)
{
    FormPage page("<input id=a value=first><input id=p type=password value=secret><textarea id=t>area</textarea>"
                  "<input id=f type=file><input id=b value=second>");
    activateWindow(page);
    const auto selected = [&page](const char* id) {
        auto* field = page.widget<QLineEdit>(id);
        return field ? field->selectedText() : page.widget(id)->findChild<QLineEdit*>()->selectedText();
    };
    page.clickWidget("a");
    EXPECT_EQ(selected("a"), "");
    QTest::keyClick(page.widget("a"), Qt::Key_Tab);
    EXPECT_EQ(page.widget<QLineEdit>("p")->selectionLength(), 6);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(page.widget<QPlainTextEdit>("t")->hasFocus());
    EXPECT_FALSE(page.widget<QPlainTextEdit>("t")->textCursor().hasSelection());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "/tmp/name");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(selected("b"), "second");
    QTest::keyClicks(QApplication::focusWidget(), "new");
    EXPECT_EQ(page.input("b")->value(), "new");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(selected("f"), "/tmp/name");
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(page.document()->focusNode(), page.element("a"));
    EXPECT_EQ(selected("a"), "first");
}

// A "blur" handler that finds a field filled in wrong sends the user back to it with its text selected, to type over.
TEST(Controls, ABlurHandlerSelectsTheTextOfTheFieldItGoesBackTo)
{
    FormPage page("<input id=a value=x><input id=b>");
    activateWindow(page);
    page.listen("a", EventId::Blur, [&page](Event&) {
        const DOM::HTMLInputElement field = DOM::Node(page.element("a"));
        field.focus();
        field.select();
    });
    page.clickWidget("a");
    QTest::keyClick(page.widget("a"), Qt::Key_End);
    for (const bool byTab : { true, false }) {
        if (byTab)
            QTest::keyClick(page.widget("a"), Qt::Key_Tab);
        else
            page.clickWidget("b");
        ::Test::runEventLoopTurn();
        EXPECT_TRUE(page.widget("a")->hasFocus()) << byTab;
        EXPECT_EQ(page.widget<QLineEdit>("a")->selectedText(), "x") << byTab;
    }
    QTest::keyClicks(page.widget("a"), "yz");
    EXPECT_EQ(page.input("a")->value(), "yz");
}

// A "blur" handler that sends the user to another field, as a page that checks what was typed does, has the last word:
// Tab does not step on past the field it chose.
TEST(Controls, ABlurHandlerThatFocusesAnotherFieldKeepsTheFocusThere)
{
    const struct {
        const char *from, *to;
        Qt::Key key;
    } cases[] = {
        { "a", "c", Qt::Key_Tab },
        { "c", "a", Qt::Key_Backtab },
        { "b", "a", Qt::Key_Tab },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.from) + " " + test.to);
        FormPage page("<input id=a value=A><input id=b value=B><input id=c value=C><a href=x>x</a>");
        activateWindow(page);
        page.listen(test.from, EventId::Blur,
            [&page, &test](Event&) { DOM::HTMLInputElement(DOM::Node(page.element(test.to))).focus(); });
        page.clickWidget(test.from);
        QTest::keyClick(page.widget(test.from), test.key);
        ::Test::runEventLoopTurn();
        EXPECT_EQ(page.document()->focusNode(), page.element(test.to));
        EXPECT_TRUE(page.widget(test.to)->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), "typed");
        EXPECT_TRUE(page.input(test.to)->value().string().contains("typed"));
    }
}

// A BUTTON has no widget: the view gives it the focus, shows it, and presses it for Space and Return as a click does.
TEST(Controls, AButtonIsFocusedAndPressedFromTheKeyboard)
{
    FormPage page("<form id=f action=find><input id=t name=t value=x><button id=b type=submit name=b value=pressed>"
                  "Send</button><button id=off disabled>off</button><button id=r type=reset>Reset</button>"
                  "<button id=n type=button>n</button><a id=a href=next>a</a></form>");
    activateWindow(page);
    QString clicks;
    for (const char* id : { "b", "r", "n" })
        page.listen(id, EventId::Click, [&clicks, id](Event&) { clicks += id; });
    page.clickWidget("t");
    QTest::keyClick(page.widget("t"), Qt::Key_Tab);
    EXPECT_EQ(page.document()->focusNode(), page.element("b"));
    EXPECT_GT(page.element("b")->renderer()->style()->outlineWidth(), 0);
    EXPECT_EQ(page.element("t")->renderer()->style()->outlineWidth(), 0);
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter }) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(page.takeQueries(), "?t=x&b=pressed") << key;
    }
    EXPECT_EQ(clicks, "bbb");
    EXPECT_EQ(page.view()->contentsY(), 0);

    // Past the disabled one, to the reset button, which resets, and to the plain one, which runs its handler.
    page.input("t")->setValue("changed");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(page.document()->focusNode(), page.element("r"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(page.input("t")->value(), "x");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(clicks, "bbbrn");
    EXPECT_EQ(page.takeQueries(), "");

    // Shift+Tab comes back; a handler that cancels the click keeps the form.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(page.document()->focusNode(), page.element("b"));
    page.listen("b", EventId::Click, [](Event& event) { event.preventDefault(); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(page.takeQueries(), "");
}

// A button has no widget to take the focus when it is pressed: it takes it itself, and the Tab key goes on from it.
TEST(Controls, AClickedButtonHasTheFocusForTheTabKey)
{
    FormPage page("<a id=first href=x>first</a> <button id=b type=button><b style='display: inline-block; "
                  "padding: 4px'>button</b></button> <button id=off disabled>off</button> <a id=next href=y>next</a> "
                  "<input id=t>");
    activateWindow(page);
    // On its content and on its own edge.
    for (const QPoint point : { page.box("b").center(), page.box("b").topLeft() + QPoint(1, 1) }) {
        page.document()->setFocusNode(nullptr);
        page.click(point);
        EXPECT_EQ(page.document()->focusNode(), page.element("b")) << point.x() << ',' << point.y();
        EXPECT_GT(page.element("b")->renderer()->style()->outlineWidth(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(page.document()->focusNode(), page.element("next"));
    }
    page.click(page.box("off").center());
    EXPECT_EQ(page.document()->focusNode(), page.element("next"));

    // A handler of the click may still put the focus elsewhere, as it may for a button with a widget.
    page.listen("b", EventId::Click, [&page](Event&) { page.document()->setFocusNode(page.element("t")); });
    page.click(page.box("b").center());
    EXPECT_EQ(page.document()->focusNode(), page.element("t"));
}

// An image button has no widget either: it shows its focus, and Space and Return press it, at no chosen point, as a
// click at its corner.
TEST(Controls, AnImageButtonIsPressedFromTheKeyboard)
{
    FormPage page("<form action=find><input id=t name=t value=x><input type=hidden name=h value=y>"
                  "<input id=off type=image name=off disabled style='width:20px;height:20px'>"
                  "<input id=i type=image name=i style='width:20px;height:20px'>"
                  "<input id=n TYPE=Image style='width:20px;height:20px;border:2px solid;padding:3px'></form>");
    activateWindow(page);
    page.clickWidget("t");
    QTest::keyClick(page.widget("t"), Qt::Key_Tab);
    EXPECT_EQ(page.document()->focusNode(), page.element("i"));
    EXPECT_GT(page.element("i")->renderer()->style()->outlineWidth(), 0);
    EXPECT_EQ(page.element("n")->renderer()->style()->outlineWidth(), 0);
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter }) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(page.takeQueries(), "?t=x&h=y&i.x=0&i.y=0") << key;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(page.document()->focusNode(), page.element("n"));
    EXPECT_GT(page.element("n")->renderer()->style()->outlineWidth(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(page.takeQueries(), "?t=x&h=y&x=0&y=0");

    // Shift+Space scrolls as it does anywhere; a handler that cancels the click keeps the form.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(page.takeQueries(), "");
    page.listen("n", EventId::Click, [](Event& event) { event.preventDefault(); });
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return }) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(page.takeQueries(), "") << key;
    }

    // A click with the mouse still sends where it fell.
    page.click(page.box("i").topLeft() + QPoint(5, 7));
    EXPECT_EQ(page.takeQueries(), "?t=x&h=y&i.x=5&i.y=7");
}

// Return and keypad Enter press a focused push button as Space does, also with Control; Shift leaves it to the view.
// The file field's button opens its dialog.
TEST(Controls, APushButtonIsPressedFromTheKeyboard)
{
    const struct {
        const char* id;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* result;
    } cases[] = {
        { "s", Qt::Key_Space, {}, "?t=changed&s=Go" },
        { "s", Qt::Key_Return, {}, "?t=changed&s=Go" },
        { "s", Qt::Key_Enter, Qt::KeypadModifier, "?t=changed&s=Go" },
        { "s", Qt::Key_Return, Qt::ControlModifier, "?t=changed&s=Go" },
        { "s", Qt::Key_Return, Qt::ShiftModifier, "" },
        { "n", Qt::Key_Return, {}, "?t=changed&n=Submit" },
        { "r", Qt::Key_Return, {}, "reset" },
        { "r", Qt::Key_Enter, Qt::KeypadModifier, "reset" },
        { "b", Qt::Key_Return, {}, "clicked" },
        { "b", Qt::Key_Return, Qt::ShiftModifier, "" },
        { "u", Qt::Key_Return, {}, "browsed" },
        { "u", Qt::Key_Return, Qt::ShiftModifier, "" },
    };
    for (const auto& [id, key, modifiers, result] : cases) {
        FormPage page("<form id=f action=find><input id=t name=t value=x><input id=s type=submit name=s value=Go>"
                      "<input id=n type=submit name=n><input id=r type=reset><input id=b type=button value=B>"
                      "<input id=u type=file></form>");
        activateWindow(page);
        QString seen;
        page.listen("b", EventId::DOMActivate, [&seen](Event&) { seen = "clicked"; });
        page.input("t")->setValue("changed");
        auto* button
            = std::string(id) == "u" ? page.widget(id)->findChild<QPushButton*>() : page.widget<QPushButton>(id);
        button->setFocus();
        if (std::string(id) == "u") {
            QTimer::singleShot(0, [&seen] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    seen = "browsed";
                    dialog->reject();
                }
            });
        }
        QTest::keyClick(button, key, modifiers);
        const QString queries = page.takeQueries();
        if (!queries.isEmpty())
            seen = queries;
        else if (page.input("t")->value() == "x")
            seen = "reset";
        EXPECT_EQ(seen, QString::fromUtf8(result)) << id << ' ' << key << ' ' << modifiers.toInt();
    }

    // Holding the key presses once; a handler may take the button away or disable it while it is pressed, and then
    // nothing is sent.
    for (const char* change : { "", "remove", "disable" }) {
        FormPage page("<form id=f action=find><input id=s type=submit name=s value=Go><input id=t></form>");
        activateWindow(page);
        int presses = 0;
        page.listen("s", EventId::DOMActivate, [&page, &presses, change](Event&) {
            ++presses;
            if (std::string(change) == "remove")
                page.remove("s");
            else if (std::string(change) == "disable")
                page.input("s")->setAttribute(AttrId::Disabled, "");
        });
        const QPointer<QPushButton> button = page.widget<QPushButton>("s");
        button->setFocus();
        for (const bool repeated : { false, true, true }) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, {}, {}, repeated);
            if (button)
                QApplication::sendEvent(button, &press);
        }
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(presses, 1) << change;
        EXPECT_EQ(page.takeQueries(), *change ? "" : "?s=Go") << change;
    }
}

// A control far out of view is left hidden until it is scrolled to or given the focus.
TEST(Controls, AreShownWhenScrolledToOrFocused)
{
    FormPage page("<body style='margin:0'><input id=a><div style='height:5000px'></div>"
                  "<input id=b style='background:red;font-size:30px'><div style='height:5000px'></div>"
                  "<input id=c><div id=end style='height:5000px'></div>");
    activateWindow(page);
    const auto shownInPlace = [&](const char* id) {
        const QWidget* widget = page.widget(id);
        return widget->isVisible() && widget->geometry() == page.box(id).translated(0, -page.view()->contentsY());
    };
    EXPECT_TRUE(shownInPlace("a"));
    EXPECT_TRUE(page.widget("b")->isHidden());

    page.view()->setContentsPos(0, 4800);
    EXPECT_TRUE(shownInPlace("b"));
    EXPECT_TRUE(page.widget("c")->isHidden());
    EXPECT_EQ(page.widget("b")->palette().color(QPalette::Base), Qt::red);
    EXPECT_EQ(page.widget("b")->font(), page.element("b")->renderer()->style()->font());

    // Focused, it keeps the focus when it scrolls away.
    page.clickWidget("b");
    EXPECT_EQ(page.document()->focusNode(), page.element("b"));
    page.view()->setContentsPos(0, 0);
    EXPECT_TRUE(page.widget("b")->isVisible());
    EXPECT_TRUE(page.widget("b")->hasFocus());

    // What a script focuses is shown at once, even before it is laid out.
    page.document()->setFocusNode(page.element("c"));
    EXPECT_TRUE(shownInPlace("c"));
    EXPECT_TRUE(page.widget("c")->hasFocus());
    int exceptioncode = 0;
    const Ref<ElementImpl> added = page.document()->createElement("input");
    added->setAttribute(AttrId::Id, "d");
    page.element("end")->appendChild(added.get(), exceptioncode);
    page.document()->setFocusNode(added.get());
    EXPECT_TRUE(shownInPlace("d"));
    EXPECT_TRUE(page.widget("d")->hasFocus());

    // Tab walks down to a control out of view.
    page.clickWidget("a");
    for (int step = 0; step < 20 && !page.widget("b")->hasFocus(); ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(shownInPlace("b"));
    EXPECT_TRUE(page.widget("b")->hasFocus());
}

// A script that gives a focused control another kind of box (which makes it a new widget) leaves the user typing in
// it where the caret was; one that hides it sends the keys to the page.
TEST(Controls, KeepTheKeyboardWhenRestyledIntoANewBox)
{
    const char* const controls[]
        = { "<input id=a>", "<input id=a type=password>", "<textarea id=a></textarea>", "<input id=a type=file>" };
    const char* const styles[] = { "position:absolute;left:300px", "float:right", "display:block", "display:none" };
    for (const char* control : controls) {
        for (const char* style : styles) {
            SCOPED_TRACE(std::string(control) + " " + style);
            FormPage page(u"<form><p>"_s + QString::fromLatin1(control) + u"<input id=b></form>"_s);
            activateWindow(page);
            int focusEvents = 0;
            for (const EventId event : { EventId::Focus, EventId::Blur })
                page.listen("a", event, [&](Event&) { ++focusEvents; });
            page.clickWidget("a");
            ASSERT_EQ(page.document()->focusNode(), page.element("a"));
            QTest::keyClicks(QApplication::focusWidget(), "ab");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
            const QWidget* before = page.widget("a");
            page.element("a")->setAttribute(AttrId::Style, style);
            page.document()->updateLayout();
            QTest::keyClicks(QApplication::focusWidget(), "cd");
            const QString value = page.textArea("a") ? page.textArea("a")->value().string()
                : page.input("a")->type() == "file"  ? page.input("a")->filename().string()
                                                     : page.input("a")->value().string();
            if (QByteArray(style) == "display:none") {
                EXPECT_EQ(page.element("a")->renderer(), nullptr);
                EXPECT_EQ(value, "ab");
                EXPECT_EQ(QApplication::focusWidget(), page.view());
                continue;
            }
            EXPECT_NE(page.widget("a"), before);
            EXPECT_EQ(value, "acdb");
            EXPECT_TRUE(page.widget("a")->isAncestorOf(QApplication::focusWidget()));
            EXPECT_EQ(page.document()->focusNode(), page.element("a"));
            EXPECT_EQ(focusEvents, 1);

            // Restyled after the keyboard went to another control, it leaves the keyboard there.
            page.clickWidget("b");
            page.element("a")->setAttribute(AttrId::Style, "");
            page.document()->updateLayout();
            EXPECT_EQ(QApplication::focusWidget(), page.widget("b"));
        }
    }

    // A control without a caret takes the keyboard back all the same.
    FormPage page("<select id=a><option>x<option>y</select>");
    activateWindow(page);
    page.widget("a")->setFocus();
    page.element("a")->setAttribute(AttrId::Style, "float:right");
    page.document()->updateLayout();
    EXPECT_TRUE(page.widget("a")->hasFocus());
}

// The new widget of a restyled control keeps the selection being made in it, in the direction it was made.
TEST(Controls, KeepTheSelectionWhenRestyledIntoANewBox)
{
    const char* const controls[] = { "<input id=a>", "<input id=a type=password>", "<textarea id=a></textarea>" };
    const char* const styles[] = { "position:absolute;left:300px", "float:right", "display:block" };
    for (const char* control : controls) {
        for (const char* style : styles) {
            SCOPED_TRACE(std::string(control) + " " + style);
            FormPage page(u"<form><p>"_s + QString::fromLatin1(control) + u"</form>"_s);
            activateWindow(page);
            page.clickWidget("a");
            QTest::keyClicks(QApplication::focusWidget(), "abc");
            for (const Qt::Key key : { Qt::Key_Left, Qt::Key_Left })
                QTest::keyClick(QApplication::focusWidget(), key);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
            const QWidget* before = page.widget("a");
            page.element("a")->setAttribute(AttrId::Style, style);
            page.document()->updateLayout();
            ASSERT_NE(page.widget("a"), before);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClicks(QApplication::focusWidget(), "X");
            const QString value
                = page.textArea("a") ? page.textArea("a")->value().string() : page.input("a")->value().string();
            EXPECT_EQ(value, "aX");
        }
    }
}

// The keyboard comes back only to the control that had it: not when it has gone outside the page meanwhile (to the
// address bar), while the control is still the page's focus; and the caret stays within a value that a script
// shortened.
TEST(Controls, KeepTheKeyboardOnlyWhereItWas)
{
    for (const bool hiddenFirst : { false, true }) {
        SCOPED_TRACE(hiddenFirst ? "hidden, then left" : "left, then restyled");
        FormPage page("<input id=a>");
        activateWindow(page);
        page.clickWidget("a");
        if (hiddenFirst) {
            page.element("a")->setAttribute(AttrId::Style, "display:none");
            page.document()->updateLayout();
        }
        QLineEdit outside(page.view());
        outside.show();
        outside.setFocus();
        page.element("a")->setAttribute(AttrId::Style, "float:right");
        page.document()->updateLayout();
        EXPECT_EQ(page.document()->focusNode(), page.element("a"));
        EXPECT_TRUE(outside.hasFocus());
    }

    for (const char* control : { "<input id=a>", "<textarea id=a></textarea>" }) {
        SCOPED_TRACE(control);
        FormPage page(QString::fromLatin1(control));
        activateWindow(page);
        page.clickWidget("a");
        QTest::keyClicks(QApplication::focusWidget(), "abcdef");
        HTMLTextAreaElementImpl* textArea = page.textArea("a");
        textArea ? textArea->setValue("xy") : page.input("a")->setValue("xy");
        page.element("a")->setAttribute(AttrId::Style, "display:block");
        page.document()->updateLayout();
        QTest::keyClicks(QApplication::focusWidget(), "z");
        EXPECT_EQ(textArea ? textArea->value().string() : page.input("a")->value().string(), "xyz");
    }
}

// Qt would give the keyboard to the view, the nearest of the bar's parents that a click can focus.
TEST(Controls, KeepTheKeyboardWhileABarScrollsThePageOrAFrame)
{
    const auto clickBar = [](QScrollBar* bar) {
        ASSERT_TRUE(waitUntil([bar] { return bar->isVisible(); }));
        QTest::mouseClick(bar, Qt::LeftButton, {}, { bar->width() - 5, bar->height() - 5 });
        EXPECT_GT(bar->value(), 0);
    };
    for (const char* control : { "<input id=a>", "<textarea id=a></textarea>", "<select id=a><option>o</select>" }) {
        SCOPED_TRACE(control);
        FormPage page(QString::fromLatin1(control) + "<div style='width:3000px;height:3000px'></div>");
        QScrollBar* bars[] = { page.view()->verticalScrollBar(), page.view()->horizontalScrollBar() };
        for (QScrollBar* bar : bars)
            bar->setStyleSheet({});
        page.view()->resize(801, 601);
        activateWindow(page);
        page.widget("a")->setFocus(Qt::MouseFocusReason);
        for (QScrollBar* bar : bars) {
            clickBar(bar);
            EXPECT_TRUE(page.widget("a")->hasFocus());
        }
        EXPECT_EQ(page.document()->focusNode(), page.element("a"));
    }

    ::Test::writeFile("long.html", "<div style='height:2000px'></div>");
    ::Test::Page page("<input id=a><iframe name=f src=long.html></iframe><div style='height:3000px'></div>");
    page.view()->verticalScrollBar()->setStyleSheet({});
    page.view()->resize(800, 601);
    page.view()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
    MirelView* frame = page.part()->findFrame("f")->view();
    QWidget* field = static_cast<mirel::RenderWidget*>(page.element("a")->renderer())->widget();
    QLineEdit outside(page.view());
    outside.show();
    for (QWidget* focused : { field, static_cast<QWidget*>(&outside) }) {
        focused->setFocus(Qt::MouseFocusReason);
        clickBar(frame->verticalScrollBar());
        clickBar(page.view()->verticalScrollBar());
        EXPECT_TRUE(focused->hasFocus());
        frame->setContentsPos(0, 0);
        page.view()->setContentsPos(0, 0);
    }

    // A view goes away, with its frame, while a field in it has the keyboard.
    ::Test::writeFile("field.html", "<input id=b><div style='height:2000px'></div>");
    page.load("<iframe id=f name=f src=field.html></iframe><div style='height:3000px'></div>");
    MirelPart* framePart = page.part()->findFrame("f");
    QWidget* inner
        = static_cast<mirel::RenderWidget*>(framePart->xmlDocImpl()->getElementById("b")->renderer())->widget();
    inner->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(inner->hasFocus());
    int exception = 0;
    page.element("f")->parentNode()->removeChild(page.element("f"), exception);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    page.load("<input id=a><div style='height:3000px'></div>");
    static_cast<mirel::RenderWidget*>(page.element("a")->renderer())->widget()->setFocus(Qt::MouseFocusReason);
    clickBar(page.view()->verticalScrollBar());
    EXPECT_TRUE(static_cast<mirel::RenderWidget*>(page.element("a")->renderer())->widget()->hasFocus());
}

TEST(Controls, TakeTheirSizeFromAttributesAndStyle)
{
    FormPage page("<body style='margin:0'><input id=a size=10><input id=h size=10 style='height:50px;padding:2px'>"
                  "<input id=p style='width:50%;height:50%'><input id=n style='display:none'>"
                  "<table cellpadding=0 cellspacing=0 width=200><tr><td><input id=c style='width:100%'></table>");
    const QSize natural = page.box("a").size();
    EXPECT_EQ(natural.width(), 10 * page.widget("a")->fontMetrics().horizontalAdvance(u'x') + 8);
    EXPECT_EQ(page.widget("h")->geometry(), page.box("h").adjusted(2, 2, -2, -2));
    EXPECT_EQ(page.widget("h")->size(), QSize(natural.width(), 50));
    EXPECT_EQ(page.box("p").size(), QSize(400, natural.height()));
    EXPECT_EQ(page.element("n")->renderer(), nullptr);
    EXPECT_EQ(page.box("c").width(), 200);

    page.load("<textarea id=t rows=2000000000 cols=2000000000></textarea>");
    EXPECT_LT(page.box("t").height(), 1000000);

    // Qt's styles paint some widgets through a pixmap of their whole size.
    page.load("<select id=s style='width:16000000px;height:16000000px'><option>a</select>");
    EXPECT_EQ(page.widget("s")->size(), QSize(2000, 3072));
}

TEST(Controls, LeaveTheWheelToThePage)
{
    FormPage page("<select id=s><option>a<option>b</select><div style='height:2000px'></div>");
    QWheelEvent wheel({ 5, 5 }, page.widget("s")->mapToGlobal(QPointF(5, 5)), {}, { 0, -120 }, Qt::NoButton, {},
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(page.widget("s"), &wheel);
    EXPECT_GT(page.view()->contentsY(), 0);
    EXPECT_EQ(page.select("s")->selectedIndex(), 0);
}

// A control keeps a wheel turned the way it can scroll itself, and leaves any other to the page.
TEST(Controls, TheWheelTurnsAControlOnlyTheWayItScrolls)
{
    const QString wideText(200, u'a');
    const QString longText = u"a\n"_s.repeated(20);
    const struct {
        QString markup;
        QPoint delta;
        bool control;
    } cases[] = {
        { u"<textarea id=s wrap=off cols=10 rows=2>%1</textarea>"_s.arg(wideText), { -120, 0 }, true },
        { u"<textarea id=s wrap=off cols=10 rows=2>%1</textarea>"_s.arg(wideText), { 0, -120 }, false },
        { u"<textarea id=s cols=10 rows=2>%1</textarea>"_s.arg(longText), { -120, 0 }, false },
        { u"<textarea id=s cols=10 rows=2>%1</textarea>"_s.arg(longText), { 0, -120 }, true },
        { u"<textarea id=s cols=10 rows=2>%1</textarea>"_s.arg(longText), { -120, -120 }, true },
        { u"<select id=s size=2><option>a<option>b<option>c<option>d</select>"_s, { -120, 0 }, false },
    };
    for (const auto& [markup, delta, control] : cases) {
        SCOPED_TRACE(markup.left(40).toStdString() + " " + std::to_string(delta.x()) + "," + std::to_string(delta.y()));
        FormPage page(markup + "<div style='width:3000px;height:2000px'></div>");
        auto* area = qobject_cast<QAbstractScrollArea*>(page.widget("s"));
        ASSERT_NE(area, nullptr);
        QWheelEvent wheel({ 5, 5 }, area->viewport()->mapToGlobal(QPointF(5, 5)), {}, delta, Qt::NoButton, {},
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &wheel);
        const bool sideways = delta.x() && !delta.y();
        const QScrollBar* bar = sideways ? area->horizontalScrollBar() : area->verticalScrollBar();
        EXPECT_EQ(bar->value() > 0, control);
        EXPECT_EQ((sideways ? page.view()->contentsX() : page.view()->contentsY()) > 0, !control);
    }
}

// The keys that move in a control stay with it at its ends, and the page stays where it is.
TEST(Controls, KeysThatMoveInAControlDoNotScrollThePageAtItsEnds)
{
    const char* const controls[] = {
        "<textarea id=s rows=2>a\nb\nc\nd</textarea>",
        "<select id=s size=2><option>a<option>b<option>c<option>d</select>",
        "<select id=s><option>a<option>b<option>c<option>d</select>",
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        { Qt::Key_Down, {} },
        { Qt::Key_PageDown, {} },
        { Qt::Key_End, {} },
        { Qt::Key_End, Qt::ControlModifier },
        { Qt::Key_Up, {} },
        { Qt::Key_PageUp, {} },
        { Qt::Key_Home, {} },
    };
    for (const char* control : controls) {
        FormPage page(QString::fromLatin1(control) + u"<div style='width:3000px;height:3000px'></div>"_s);
        activateWindow(page);
        page.view()->setContentsPos(0, 0);
        page.clickWidget("s");
        page.widget("s")->setFocus();
        for (const auto& [key, modifiers] : keys) {
            SCOPED_TRACE(std::string(control) + " " + QKeySequence(key | modifiers).toString().toStdString());
            const bool down = key == Qt::Key_Down || key == Qt::Key_PageDown || key == Qt::Key_End;
            // To the end that the key goes to, then once more.
            for (int press = 0; press < 5; ++press)
                QTest::keyClick(QApplication::focusWidget(), down ? Qt::Key_Down : Qt::Key_Up, modifiers);
            // A little down, so that keys that go up would show too.
            page.view()->setContentsPos(0, 5);
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            EXPECT_EQ(page.view()->contentsY(), 5);
        }
    }
}

// Left and Right, pressed in a list box, stay in it: the page does not scroll sideways away from it, and the chosen
// row stays. A row wider than the list is scrolled into view.
TEST(Controls, SidewaysArrowsInAListBoxDoNotScrollThePage)
{
    const char* const lists[] = {
        "<select id=s size=3><option>a<option selected>b<option>c</select>",
        "<select id=s multiple><option>a<option selected>b<option>c</select>",
        ("<select id=s size=3 style='width:60px'><option>a<option selected>b b b b b b b b b b b b b b b b b b b"
         "<option>c</select>"),
    };
    for (const char* list : lists) {
        FormPage page(QString::fromLatin1(list) + u"<div style='width:3000px;height:3000px'></div>"_s);
        activateWindow(page);
        page.clickWidget("s");
        auto* box = qobject_cast<QListWidget*>(page.widget("s"));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->setCurrentRow(1);
        const bool wide = box->horizontalScrollBar()->maximum() > 0;
        EXPECT_EQ(wide, QString::fromLatin1(list).contains(u"width"_s));
        for (const Qt::Key key : { Qt::Key_Right, Qt::Key_Left }) {
            SCOPED_TRACE(std::string(list) + " " + QKeySequence(key).toString().toStdString());
            page.view()->setContentsPos(5, 5);
            QTest::keyClick(box, key);
            EXPECT_EQ(page.view()->contentsX(), 5);
            EXPECT_EQ(page.view()->contentsY(), 5);
            EXPECT_EQ(box->currentRow(), 1);
            EXPECT_EQ(box->horizontalScrollBar()->value() > 0, wide && key == Qt::Key_Right);
        }
    }
}

// Left and Right, pressed in a closed drop-down, stay in it as in a list box: the page does not scroll sideways, and
// the choice stays.
TEST(Controls, SidewaysArrowsInADropDownDoNotScrollThePage)
{
    FormPage page(u"<select id=s><option>a<option selected>b<option>c</select>"
                  "<div style='width:3000px;height:3000px'></div>"_s);
    activateWindow(page);
    auto* box = qobject_cast<QComboBox*>(page.widget("s"));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    for (const Qt::Key key : { Qt::Key_Right, Qt::Key_Left }) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        page.view()->setContentsPos(5, 5);
        QTest::keyClick(box, key);
        EXPECT_EQ(page.view()->contentsX(), 5);
        EXPECT_EQ(page.view()->contentsY(), 5);
        EXPECT_EQ(box->currentIndex(), 1);
        EXPECT_FALSE(box->view()->isVisible());
    }
}

// A text field keeps the keys it has no use for: Up, Down and the page keys, and in text that may not be written in the
// letters and the space bar as well. The page stays where it is, with the field in view.
TEST(Controls, KeysThatATextFieldLeavesDoNotScrollThePage)
{
    const char* const fields[] = {
        "<input id=s value=abc>",
        "<input id=s readonly value=abc>",
        "<input id=s type=password value=abc>",
        "<input id=s type=file>",
        "<textarea id=s readonly rows=2>a</textarea>",
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        { Qt::Key_Down, {} },
        { Qt::Key_Up, {} },
        { Qt::Key_PageDown, {} },
        { Qt::Key_PageUp, {} },
        { Qt::Key_Down, Qt::ControlModifier },
        { Qt::Key_Space, {} },
        { Qt::Key_Space, Qt::ShiftModifier },
        { Qt::Key_J, {} },
        { Qt::Key_K, {} },
        { Qt::Key_L, {} },
    };
    for (const char* field : fields) {
        FormPage page(QString::fromLatin1(field) + u"<div style='width:3000px;height:3000px'></div>"_s);
        activateWindow(page);
        page.clickWidget("s");
        QWidget* widget = page.widget("s")->focusProxy() ? page.widget("s")->focusProxy() : page.widget("s");
        widget->setFocus();
        for (const auto& [key, modifiers] : keys) {
            SCOPED_TRACE(std::string(field) + " " + QKeySequence(key | modifiers).toString().toStdString());
            page.view()->setContentsPos(5, 5);
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            EXPECT_EQ(page.view()->contentsY(), 5);
            EXPECT_EQ(page.view()->contentsX(), 5);
        }
    }
    // Alt goes on to the page, as it does from every control.
    FormPage page(u"<input id=s><div style='width:3000px;height:3000px'></div>"_s);
    activateWindow(page);
    page.clickWidget("s");
    page.widget("s")->setFocus();
    page.view()->setContentsPos(0, 5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_GT(page.view()->contentsY(), 5);
}

TEST(Controls, ARestyleKeepsTheSelection)
{
    FormPage page("<input id=t maxlength=3>");
    page.input("t")->setValue("abcdef");
    page.input("t")->select();
    page.input("t")->setAttribute(AttrId::Style, "background:red");
    EXPECT_EQ(page.widget<QLineEdit>("t")->selectedText(), "abc");
    EXPECT_EQ(page.widget("t")->palette().color(QPalette::Base), Qt::red);
}

// Control with Home or End goes to the start or end of the one line, with Shift selecting up to there, in a field that
// may be written in as in one that may not, a password field and the name field of a file input.
TEST(Input, ControlHomeAndEndGoToTheEndsOfTheLine)
{
    FormPage page("<input id=a value='hello world'><input id=r readonly value='hello world'>"
                  "<input id=p type=password value='hello world'><input id=f type=file>");
    page.widget("f")->findChild<QLineEdit*>()->setText("hello world");
    for (const char* id : { "a", "r", "p", "f" }) {
        SCOPED_TRACE(id);
        auto* edit = page.widget<QLineEdit>(id) ? page.widget<QLineEdit>(id) : page.widget(id)->findChild<QLineEdit*>();
        edit->setCursorPosition(5);
        QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(edit->cursorPosition(), 0);
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(edit->selectedText(), "hello world");
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(edit->selectedText(), "hello world");
        EXPECT_EQ(edit->cursorPosition(), 0);
    }
    QTest::keyClick(page.widget("a"), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(page.widget("a"), "!");
    EXPECT_EQ(page.input("a")->value().string(), "hello world!");
}

// A field shows no more than its limit allows, and the page reads and sends what it shows.
TEST(Input, ALimitedFieldSendsWhatItShows)
{
    const struct {
        const char *markup, *scriptValue, *scriptLimit, *shown;
    } cases[] = {
        { "<input id=t name=t maxlength=3 value=abcdef>", nullptr, nullptr, "abc" },
        { "<input id=t name=t maxlength=3>", "abcdef", nullptr, "abc" },
        { "<input id=t name=t value=abcdef>", nullptr, "2", "ab" },
        { "<input id=t name=t value=abcdef>", "abcdefgh", nullptr, "abcdefgh" },
        { "<input id=t name=t maxlength=0 value=abcdef>", nullptr, nullptr, "abcdef" },
        { "<input id=t name=t maxlength=3 value=ab>", nullptr, nullptr, "ab" },
        { "<input id=t type=password name=t maxlength=3 value=abcdef>", nullptr, nullptr, "abc" },
        { "<input id=t name=t maxlength=3 value=ab\xF0\x9F\x98\x80z>", nullptr, nullptr, "ab" },
        { "<input id=t name=t value=ab\xF0\x9F\x98\x80>", nullptr, "3", "ab" },
    };
    FormPage page("");
    for (const auto& [markup, scriptValue, scriptLimit, shown] : cases) {
        SCOPED_TRACE(markup);
        page.load(QString("<form id=f>") + markup + "</form>");
        int changes = 0;
        page.listen("t", EventId::Change, [&changes](Event&) { ++changes; });
        page.widget("t");
        if (scriptValue)
            page.input("t")->setValue(scriptValue);
        if (scriptLimit)
            page.input("t")->setAttribute(AttrId::MaxLength, scriptLimit);
        EXPECT_EQ(page.widget<QLineEdit>("t")->text(), QString(shown));
        EXPECT_EQ(page.input("t")->value().string(), QString(shown));
        EXPECT_EQ(page.form()->formData(), "t=" + QByteArray(shown));
        EXPECT_EQ(changes, 0);
    }
}

// What is typed, pasted or composed into a field with a limit is cut to whole characters: a character outside the
// basic plane takes two units of the limit, and one that does not fit is left out instead of being sent half,
// wherever the caret or the selection is. What the page writes stays as it is, in the field and in the page.
TEST(Input, ALimitedFieldTakesOnlyWholeCharacters)
{
    enum class Entry { Typed, Pasted, Composed, Written };
    const QString grin = u"\U0001F600"_s;
    const struct {
        const char* markup;
        Entry entry;
        int from, selected; // The caret, or the selection; -1 for the end.
        QString entered, shown;
    } cases[] = {
        { "maxlength=1", Entry::Typed, -1, 0, grin, "" },
        { "maxlength=3 value=ab", Entry::Typed, -1, 0, grin, "ab" },
        { "type=password maxlength=3 value=ab", Entry::Typed, -1, 0, grin, "ab" },
        { "maxlength=4 value=ab", Entry::Typed, -1, 0, grin, "ab" + grin },
        { "maxlength=4 value=abc", Entry::Typed, 1, 0, grin, "abc" },
        { "maxlength=4 value=abcd", Entry::Pasted, 3, 1, grin, "abc" },
        { "maxlength=4 value=abcd", Entry::Pasted, 1, 2, grin, "a" + grin + "d" },
        { "maxlength=4", Entry::Pasted, -1, 0, "abc" + grin, "abc" },
        { "maxlength=4", Entry::Pasted, -1, 0, "ab" + grin, "ab" + grin },
        { "maxlength=5", Entry::Pasted, -1, 0, "a" + grin + "b" + grin, "a" + grin + "b" },
        { "value=ab", Entry::Pasted, -1, 0, grin + grin, "ab" + grin + grin },
        { "maxlength=3 value=ab", Entry::Composed, -1, 0, grin, "ab" },
        { "maxlength=3 value=a", Entry::Composed, -1, 0, grin, "a" + grin },
        { "maxlength=3", Entry::Written, -1, 0, u"ab"_s + QChar(0xD83D), u"ab"_s + QChar(0xD83D) },
    };
    FormPage page("");
    for (const auto& [markup, entry, from, selected, entered, shown] : cases) {
        SCOPED_TRACE(markup);
        page.load(QString("<form id=f><input id=t name=t ") + markup + "></form>");
        auto* edit = page.widget<QLineEdit>("t");
        edit->setCursorPosition(from < 0 ? edit->text().size() : from);
        if (selected)
            edit->setSelection(from, selected);
        if (entry == Entry::Typed) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, entered);
            QApplication::sendEvent(edit, &key);
        } else if (entry == Entry::Pasted) {
            edit->insert(entered);
        } else if (entry == Entry::Composed) {
            QInputMethodEvent composing(entered, {});
            QApplication::sendEvent(edit, &composing);
            QInputMethodEvent commit;
            commit.setCommitString(entered);
            QApplication::sendEvent(edit, &commit);
        } else {
            page.input("t")->setValue(entered);
        }
        EXPECT_EQ(page.widget<QLineEdit>("t")->text(), shown);
        EXPECT_EQ(page.input("t")->value().string(), shown);
    }
}

// A field of one line takes a text pasted or dropped into it without its line breaks, and its limit counts only what
// it keeps, however the text comes in. A read-only field takes nothing.
TEST(Input, AFieldTakesAPastedTextWithoutItsLineBreaks)
{
    enum class Entry { Keys, Menu, Drop };
    const struct {
        const char* markup;
        Entry entry;
        QString pasted, shown;
    } cases[] = {
        { "maxlength=4", Entry::Keys, "12\n34\n5678", "1234" },
        { "maxlength=4", Entry::Menu, "12\r\n34\r\n5678", "1234" },
        { "maxlength=4", Entry::Drop, "12\n34\n5678", "1234" },
        { "value=ab", Entry::Keys, "c\nd\n", "abcd" },
        { "type=password maxlength=3 value=a", Entry::Keys, "\nbcd", "abc" },
        { "type=file maxlength=6", Entry::Keys, "/tmp/a\n", "/tmp/a" },
        { "maxlength=4", Entry::Keys, "12 34", "12 3" },
        { "readonly value=ab", Entry::Keys, "c\nd", "ab" },
        { "readonly value=ab", Entry::Menu, "c\nd", "ab" },
    };
    FormPage page("");
    for (const auto& [markup, entry, pasted, shown] : cases) {
        SCOPED_TRACE(markup);
        page.load(QString("<form id=f><input id=t name=t ") + markup + "></form>");
        auto* edit = page.widget("t")->findChild<QLineEdit*>();
        if (!edit)
            edit = page.widget<QLineEdit>("t");
        edit->setFocus();
        edit->end(false);
        QApplication::clipboard()->setText(pasted);
        if (entry == Entry::Keys) {
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        } else if (entry == Entry::Menu) {
            QContextMenuEvent click(QContextMenuEvent::Mouse, { 1, 1 }, edit->mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(edit, &click);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            for (QAction* action : menu->actions()) {
                if (action->text().startsWith("&Paste"))
                    action->trigger();
            }
            menu->close();
        } else {
            QMimeData data;
            data.setText(pasted);
            const QPoint end(edit->width() - 2, 2);
            QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &drop);
        }
        EXPECT_EQ(edit->text(), shown);
        EXPECT_EQ(
            QString(markup).contains("file") ? page.input("t")->filename().string() : page.input("t")->value().string(),
            shown);
        page.document()->updateLayout();
        EXPECT_EQ(edit->text(), shown);
    }
}

// As the toolkit's own paste of one line, a pasted text of several lines is undone apart from what was typed before
// and after it, also where it took the place of a selection.
TEST(Input, APastedTextIsUndoneApartFromTheTyping)
{
    for (const bool selected : { false, true }) {
        SCOPED_TRACE(selected);
        FormPage page("<form id=f><input id=t name=t></form>");
        auto* edit = page.widget<QLineEdit>("t");
        edit->setFocus();
        QTest::keyClicks(edit, "ab");
        if (selected)
            QTest::keyClick(edit, Qt::Key_Left, Qt::ShiftModifier);
        QApplication::clipboard()->setText("c\nd");
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClicks(edit, "e");
        const QString pasted = selected ? "acd" : "abcd";
        EXPECT_EQ(edit->text(), pasted + "e");
        for (const QString& undone : { pasted, QString("ab") }) {
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(edit->text(), undone);
            EXPECT_EQ(page.input("t")->value().string(), undone);
        }
    }
}

// One line break right after the start tag is the markup's, and the rest is the text, its last line break included:
// from the page, from inner HTML, and back through the markup that inner HTML gives.
TEST(TextArea, SubmitsTheTextThatItWasWrittenWith)
{
    const struct {
        const char *written, *text, *query;
    } cases[] = {
        { "\nA\n", "A\n", "t=A%0D%0A" },
        { "A\n", "A\n", "t=A%0D%0A" },
        { "A", "A", "t=A" },
        { "\n\nA", "\nA", "t=%0D%0AA" },
        { "\r\nA\r\n", "A\n", "t=A%0D%0A" },
        { "\nline1\nline2\n", "line1\nline2\n", "t=line1%0D%0Aline2%0D%0A" },
    };
    FormPage page("");
    for (const auto& [written, text, query] : cases) {
        SCOPED_TRACE(written);
        const QString control = QString("<textarea id=a name=t>") + written + "</textarea>";
        const auto expectText = [&, text = text, query = query](const char* how) {
            EXPECT_EQ(page.textArea("a")->defaultValue().string(), text) << how;
            EXPECT_EQ(page.textArea("a")->value().string(), text) << how;
            EXPECT_EQ(page.widget<QPlainTextEdit>("a")->toPlainText(), text) << how;
            EXPECT_EQ(page.form()->formData(), query) << how;
        };
        page.load("<form id=f><div id=d>" + control + "</div></form>");
        expectText("page");
        HTMLElementImpl* holder = static_cast<HTMLElementImpl*>(page.element("d"));
        holder->setInnerHTML(control);
        expectText("inner HTML");
        holder->setInnerHTML(holder->innerHTML());
        expectText("its own inner HTML");
        page.textArea("a")->setDefaultValue(text);
        holder->setInnerHTML(holder->innerHTML());
        expectText("a default value");
    }
}

// A tab goes on to the next stop of eight spaces, as in preformatted text, in the text area's font as the page gives
// it and as a script changes it. Where the letters are as wide as a space, that is the next eighth column.
TEST(TextArea, PutsTabStopsEightSpacesApart)
{
    const auto leftOfX = [](QPlainTextEdit* editor, int block) {
        QTextCursor cursor(editor->document()->findBlockByNumber(block));
        cursor.setPosition(cursor.block().position() + int(cursor.block().text().indexOf(u'x')));
        return editor->cursorRect(cursor).left();
    };
    const struct {
        const char *style, *restyled;
        int blocks;
    } cases[] = {
        { "", "font-size:23px", 6 },
        { "font-size:31px", "font-family:monospace; font-size:9px", 6 },
        { "font-family:serif; font-size:9px", "font-family:sans-serif; font-size:27px", 2 },
    };
    for (const auto& [style, restyled, blocks] : cases) {
        SCOPED_TRACE(style);
        FormPage page(QString("<textarea id=a cols=40 wrap=off style='%1'>\tx\n        x\nabc\tx\nabc     x\n"
                              "abcdefgh\tx\nabcdefgh        x</textarea>")
                          .arg(style));
        for (const char* restyle : { "", restyled }) {
            SCOPED_TRACE(restyle);
            if (*restyle)
                page.element("a")->setAttribute(DOM::AttrId::Style, restyle);
            auto* editor = page.widget<QPlainTextEdit>("a");
            for (int block = 0; block < blocks; block += 2)
                EXPECT_NEAR(leftOfX(editor, block), leftOfX(editor, block + 1), 1) << block;
        }
    }
}

TEST(TextArea, HardWrapsAreSubmittedButNeverStored)
{
    FormPage page("<textarea id=a wrap=hard cols=7>xxxx xxxx&nbsp;x\n\nx</textarea>");
    QTest::keyClicks(page.widget("a"), "x");
    const QString typed = u"xxxxx xxxx\u00a0x\n\nx"_qs;
    const QString wrapped = u"xxxxx \nxxxx\u00a0x\n\nx\n"_qs;
    EXPECT_EQ(page.textArea("a")->value().string(), wrapped);

    for (const char* style : { "color:red", "display:none", "display:block" }) {
        page.textArea("a")->setAttribute(AttrId::Style, style);
        page.document()->updateLayout();
    }
    EXPECT_EQ(page.widget<QPlainTextEdit>("a")->document()->toRawText().replace(u'\u2029', u'\n'), typed);

    page.textArea("a")->setDefaultValue("new");
    EXPECT_EQ(page.widget<QPlainTextEdit>("a")->toPlainText(), "new");
}

// What the user wrote in a hard-wrapped text area keeps being sent with the breaks that the user sees, also while the
// area is hidden, once it has been shown anew and after a return to the page, where it may lie out of view; a text
// that the page wrote is sent as it was written. Before a layout has placed the new editor, the lines of the one
// before stand; after a return, no line ends anywhere.
TEST(TextArea, HardWrapsOfTheUsersTextOutliveItsEditor)
{
    const QByteArray wrapped = "t=xxxx+%0D%0Axxxx%0D%0A";
    for (const char* way : { "shown anew", "returned to", "returned to twice", "returned to out of view" }) {
        SCOPED_TRACE(way);
        const bool outOfView = QString(way).endsWith("out of view");
        const QString html = QString("<form id=f>") + (outOfView ? "<div style='height:9000px'></div>" : "")
            + "<textarea id=a name=t wrap=hard cols=7>xxxx</textarea></form>";
        FormPage page(html);
        if (outOfView)
            page.view()->setContentsPos(0, 9000);
        page.widget<QPlainTextEdit>("a")->moveCursor(QTextCursor::End);
        QTest::keyClicks(page.widget("a"), " xxxx");
        ASSERT_EQ(page.form()->formData(), wrapped);
        if (QString(way) == "shown anew") {
            page.textArea("a")->setAttribute(AttrId::Style, "display:none");
            page.document()->updateLayout();
            ASSERT_EQ(page.textArea("a")->renderer(), nullptr);
            EXPECT_EQ(page.form()->formData(), wrapped);
            page.textArea("a")->setAttribute(AttrId::Style, "display:block");
            page.document()->updateRendering();
            ASSERT_NE(page.textArea("a")->renderer(), nullptr);
            EXPECT_EQ(page.textArea("a")->value().string(), QString("xxxx \nxxxx\n"));
            EXPECT_EQ(page.form()->formData(), wrapped);
            page.document()->updateLayout();
        } else {
            page.returnTo(html);
            if (QString(way).endsWith("twice"))
                page.returnTo(html);
        }
        EXPECT_EQ(page.widget<QPlainTextEdit>("a")->toPlainText(), "xxxx xxxx");
        EXPECT_EQ(page.textArea("a")->value().string(), QString("xxxx \nxxxx\n"));
        EXPECT_EQ(page.form()->formData(), wrapped);
        page.textArea("a")->setValue("yyyy yyyy");
        EXPECT_EQ(page.form()->formData(), "t=yyyy+yyyy");
        page.textArea("a")->reset();
        EXPECT_EQ(page.form()->formData(), "t=xxxx");
    }

    // Back on the page, an editor that no layout has placed yet gives the text as written.
    FormPage page("<form id=f><textarea id=a name=t wrap=hard cols=7>xxxx</textarea></form>");
    page.widget<QPlainTextEdit>("a")->moveCursor(QTextCursor::End);
    QTest::keyClicks(page.widget("a"), " xxxx");
    page.returnTo("<form id=f><textarea id=a name=t wrap=hard cols=7 style=display:none>xxxx</textarea></form>");
    page.textArea("a")->setAttribute(AttrId::Style, "");
    page.document()->updateRendering();
    ASSERT_NE(page.textArea("a")->renderer(), nullptr);
    EXPECT_EQ(page.textArea("a")->value().string(), QString("xxxx xxxx"));
    page.document()->updateLayout();
    EXPECT_EQ(page.form()->formData(), wrapped);
}

// Hidden again, a hard-wrapped text area sends the lines that the user saw last: those of its editor shown anew at
// another width, or the earlier ones when it went again before a layout gave it any.
TEST(TextArea, HiddenAgainItSendsTheLinesShownLast)
{
    const struct {
        const char* way;
        const char* cols;
        const char* form;
        bool laidOut;
        QByteArray sent;
    } cases[] = {
        { "wider columns", "20", "", true, "t=xxxx+xxxx%0D%0A" },
        { "wider by the sheet", "7", "w", true, "t=xxxx+xxxx%0D%0A" },
        { "no layout", "20", "", false, "t=xxxx+%0D%0Axxxx%0D%0A" },
    };
    for (const auto& [way, cols, form, laidOut, sent] : cases) {
        SCOPED_TRACE(way);
        FormPage page("<style>.w textarea { width: 30em }</style>"
                      "<form id=f><textarea id=a name=t wrap=hard cols=7>xxxx</textarea></form>");
        page.widget<QPlainTextEdit>("a")->moveCursor(QTextCursor::End);
        QTest::keyClicks(page.widget("a"), " xxxx");
        DOM::HTMLTextAreaElementImpl* area = page.textArea("a");
        area->setAttribute(AttrId::Style, "display:none");
        page.document()->updateLayout();
        ASSERT_EQ(page.form()->formData(), "t=xxxx+%0D%0Axxxx%0D%0A");
        area->setAttribute(AttrId::Cols, cols);
        page.form()->setAttribute(AttrId::Class, form);
        area->setAttribute(AttrId::Style, "");
        if (laidOut) {
            page.document()->updateLayout();
            ASSERT_EQ(page.form()->formData(), sent);
        } else {
            page.document()->updateRendering();
            ASSERT_NE(area->renderer(), nullptr);
        }
        area->setAttribute(AttrId::Style, "display:none");
        page.document()->updateLayout();
        EXPECT_EQ(page.form()->formData(), sent);
        EXPECT_EQ(area->unwrappedValue(), "xxxx xxxx");
    }
}

// Lines kept from a hidden hard-wrapped text area never stand for a text that the user has changed since.
TEST(TextArea, ItsKeptLinesGoWithAnEdit)
{
    FormPage page("<form id=f><textarea id=a name=t wrap=hard cols=7>xxxx</textarea></form>");
    DOM::HTMLTextAreaElementImpl* area = page.textArea("a");
    const auto typeAndHide = [&page, area](const char* typed) {
        page.widget<QPlainTextEdit>("a")->moveCursor(QTextCursor::End);
        QTest::keyClicks(page.widget("a"), typed);
        area->setAttribute(AttrId::Style, "display:none");
        page.document()->updateLayout();
    };
    typeAndHide(" xxxx");
    ASSERT_EQ(page.form()->formData(), "t=xxxx+%0D%0Axxxx%0D%0A");
    area->setAttribute(AttrId::Style, "");
    area->setAttribute(AttrId::Wrap, "soft");
    typeAndHide("yy");
    area->setAttribute(AttrId::Wrap, "hard");
    EXPECT_EQ(page.form()->formData(), "t=xxxx+xxxxyy");
}

// A hard-wrapped text ends each of its lines with a line break, but one left empty stays empty; the other modes send
// what was typed. Backspace is typed as \b, Return as \n.
TEST(TextArea, HardWrapsEndEveryLineButLeaveAnEmptyTextEmpty)
{
    const struct {
        const char* typed;
        QString hard;
        QByteArray hardQuery;
        QByteArray query;
    } cases[] = {
        { "x\b", "", "t=", "t=" },
        { "abc", "abc\n", "t=abc%0D%0A", "t=abc" },
        { "abc\n", "abc\n\n", "t=abc%0D%0A%0D%0A", "t=abc%0D%0A" },
        { "  ", "  \n", "t=++%0D%0A", "t=++" },
        { "\n", "\n\n", "t=%0D%0A%0D%0A", "t=%0D%0A" },
    };
    FormPage page("");
    for (const char* wrap : { "hard", "soft", "off" }) {
        for (const auto& [typed, hard, hardQuery, query] : cases) {
            SCOPED_TRACE(wrap + (u' ' + QString(typed).replace(u'\n', "\\n").replace(u'\b', "\\b")).toStdString());
            page.load(QString("<form id=f><textarea id=a name=t cols=20 wrap=%1></textarea></form>").arg(wrap));
            for (const char* key = typed; *key; ++key) {
                if (*key == '\n' || *key == '\b')
                    QTest::keyClick(page.widget("a"), *key == '\n' ? Qt::Key_Return : Qt::Key_Backspace);
                else
                    QTest::keyClick(page.widget("a"), *key);
            }
            const bool hardWraps = QString(wrap) == "hard";
            EXPECT_EQ(page.textArea("a")->value().string(), hardWraps ? hard : QString(typed).remove("x\b"));
            EXPECT_EQ(page.form()->formData(), hardWraps ? hardQuery : query);
        }
    }
}

// A script that gives a text area back the value it read changes nothing, however often the user types between:
// neither the breaks of hard wrapping nor one more line break at the end become part of the text.
TEST(TextArea, TakesBackTheValueItGaveUnchanged)
{
    for (const char* wrap : { "hard", "soft", "off" }) {
        SCOPED_TRACE(wrap);
        FormPage page(
            QString("<form id=f><textarea id=a name=t wrap=%1 cols=7>xxxx xxxx xxxx\n</textarea></form>").arg(wrap));
        QString typed = "xxxx xxxx xxxx\n";
        for (const char* key : { "a", "b", "c" }) {
            QTest::keyClicks(page.widget("a"), key);
            typed.insert(page.widget<QPlainTextEdit>("a")->textCursor().position() - 1, key);
            const QString read = page.textArea("a")->value().string();
            page.textArea("a")->setValue(read);
            page.textArea("a")->setValue(page.textArea("a")->value());
            EXPECT_EQ(page.textArea("a")->value().string(), read) << key;
            EXPECT_EQ(page.widget<QPlainTextEdit>("a")->toPlainText(), typed) << key;
        }
        EXPECT_EQ(page.form()->formData(),
            QString(wrap) == "hard" ? "t=abcxxxx+%0D%0Axxxx+%0D%0Axxxx%0D%0A%0D%0A" : "t=abcxxxx+xxxx+xxxx%0D%0A");
    }
}

// Short words keep whole on their lines even when the long words of the text let the editor break anywhere.
TEST(TextArea, HardWrapsCutOnlyTheWordsLongerThanALine)
{
    const QString words = "alpha beta gamma delta epsilon ";
    const QString longWord(3000, u'q');
    for (const QString& typed :
        { words.repeated(4) + u'\n' + longWord, words + longWord + u' ' + words, longWord + u' ' + words }) {
        SCOPED_TRACE(typed.size());
        FormPage page("<textarea id=a wrap=hard cols=20></textarea>");
        page.textArea("a")->setValue(typed);
        ASSERT_EQ(page.widget<QPlainTextEdit>("a")->wordWrapMode(), QTextOption::WrapAnywhere);
        page.textArea("a")->setEdited();
        const QStringList lines = page.textArea("a")->value().string().split(u'\n');
        EXPECT_GT(lines.size(), 10);
        QString joined;
        for (const QString& line : lines) {
            for (const QString& word : line.split(u' ', Qt::SkipEmptyParts))
                EXPECT_TRUE(words.split(u' ').contains(word) || word.count(u'q') == word.size()) << line.toStdString();
            joined += line;
        }
        EXPECT_EQ(joined, QString(typed).remove(u'\n'));
    }
}

// The editor's line breaking costs the square of the length of a word that spans many lines, unless it may break
// anywhere; and the editor is given the text only when the value changes, not at each measurement.
TEST(TextArea, BreaksATextOfLongWordsAnywhereAndIsGivenItOnce)
{
    const QString word(200000, u'a');
    const QString prose
        = (QString("Some words and a link, ").repeated(20) + "http://host/" + QString(300, u'x')).repeated(4);
    FormPage page("<textarea id=a>" + word + "</textarea>");
    const uint64_t textsBefore = mirel::RenderTextArea::textsSet();
    for (const char* style : { "color:red", "width:50px", "width:300px;height:20px", "font-size:20px" }) {
        page.textArea("a")->setAttribute(AttrId::Style, style);
        page.document()->updateLayout();
    }
    EXPECT_EQ(mirel::RenderTextArea::textsSet(), textsBefore);
    EXPECT_EQ(page.widget<QPlainTextEdit>("a")->wordWrapMode(), QTextOption::WrapAnywhere);

    const struct {
        QString value;
        QTextOption::WrapMode mode;
    } cases[] = {
        { prose, QTextOption::WrapAtWordBoundaryOrAnywhere },
        { word + u' ' + word, QTextOption::WrapAnywhere },
        { prose + word, QTextOption::WrapAnywhere },
        { QString(), QTextOption::WrapAtWordBoundaryOrAnywhere },
    };
    for (const auto& [value, mode] : cases) {
        page.textArea("a")->setValue(value);
        EXPECT_EQ(page.widget<QPlainTextEdit>("a")->wordWrapMode(), mode) << value.size();
        EXPECT_EQ(page.widget<QPlainTextEdit>("a")->toPlainText(), value);
    }
    EXPECT_EQ(mirel::RenderTextArea::textsSet(), textsBefore + std::size(cases));

    // What the user pastes, and takes away.
    auto* editor = page.widget<QPlainTextEdit>("a");
    editor->insertPlainText(word);
    EXPECT_EQ(editor->wordWrapMode(), QTextOption::WrapAnywhere);
    editor->selectAll();
    editor->insertPlainText(prose);
    EXPECT_EQ(editor->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_EQ(page.textArea("a")->value().string(), prose);
}

// The button may come up while a listener of the press holds the program in a dialog. The press ends there, and the
// button is not left drawn pressed, waiting for a release.
TEST(Controls, ButtonsEndAPressWhoseButtonCameUpInAListener)
{
    for (const char* type : { "button", "submit", "checkbox", "radio" }) {
        FormPage page(QString::fromLatin1("<form id=f><input id=c type=%1 value=b></form>").arg(QLatin1String(type)));
        auto* button = page.widget<QAbstractButton>("c");
        QWindow* window = button->window()->windowHandle();
        const QPoint point = button->mapTo(button->window(), QPoint(6, 6));
        page.listen(
            "c", DOM::EventId::MouseDown, [&](DOM::Event&) { QTest::mouseRelease(window, Qt::LeftButton, {}, point); });

        QTest::mousePress(window, Qt::LeftButton, {}, point);
        EXPECT_FALSE(button->isDown()) << type;
    }
}

namespace {

// Whether the widget of `high` is what the mouse finds where the two boxes overlap.
::testing::AssertionResult liesAbove(FormPage& page, const char* high, const char* low)
{
    page.waitUntilSettled();
    const QRect overlap = page.box(high) & page.box(low);
    if (overlap.isEmpty())
        return ::testing::AssertionFailure() << "the boxes do not overlap";
    QWidget* top = page.view()->viewport()->childAt(page.view()->contentsToViewport(overlap.center()));
    QWidget* expected = page.widget(high);
    if (top && (top == expected || expected->isAncestorOf(top)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "found " << (top ? top->metaObject()->className() : "nothing");
}

} // namespace

// The widgets lie in the order in which their boxes are painted: after the normal flow the floats and positioned
// boxes of each block, by z-index, and by document order among equals.
TEST(Controls, WidgetsStackAsTheirBoxesArePainted)
{
    const struct {
        const char* html;
        const char* high;
        const char* low;
    } cases[] = {
        { "<input id=s type=submit value=Go style='position:absolute;left:20px;top:14px'>"
          "<input id=t size=30>",
            "s", "t" },
        { "<select id=a style='position:absolute;left:10px;top:10px;z-index:2'><option>aaaaaaaa</select>"
          "<select id=b style='position:absolute;left:20px;top:15px;z-index:1'><option>bbbbbbbb</select>",
            "a", "b" },
        { "<textarea id=a style='position:absolute;left:10px;top:10px'></textarea>"
          "<input id=b type=checkbox style='position:absolute;left:20px;top:15px;z-index:-1'>",
            "a", "b" },
        { "<input id=a type=file style='position:absolute;left:10px;top:10px;z-index:1'>"
          "<input id=b type=button value=Hello style='position:absolute;left:20px;top:15px;z-index:1'>",
            "b", "a" },
        { "<div style='position:fixed;left:10px;top:10px'><input id=r type=radio><input id=p type=password></div>"
          "<select id=l size=3 style='margin-left:20px'><option>a<option>b</select>",
            "p", "l" },
        // Painted with the block that holds it, before the field below that block.
        { "<div style='position:relative'><input id=s type=reset style='position:absolute;left:10px;top:4px'></div>"
          "<input id=t size=30>",
            "t", "s" },
        // A float that hangs out of its block is painted by the block's parent, after what follows its block.
        { "<div style='height:0'><div style='float:left;width:150px'><input id=f size=10></div></div>"
          "<input id=t size=30 style='margin-left:-140px'>",
            "f", "t" },
        { "<table><tr><td><input id=f size=10 style='float:left;margin-right:-100px'><input id=t size=10></table>", "f",
            "t" },
        // A z-index orders the boxes of one block only.
        { "<div style='position:absolute;z-index:1;left:0;top:0'>"
          "<input id=i style='position:absolute;z-index:-5;left:10px;top:10px'></div>"
          "<input id=o style='position:absolute;left:20px;top:15px'>",
            "i", "o" },
    };
    for (const auto& test : cases) {
        FormPage page(QString::fromLatin1(test.html));
        EXPECT_TRUE(liesAbove(page, test.high, test.low)) << test.html;
    }

    // Raised by a style change after the page is shown.
    FormPage page(QString::fromLatin1(
        "<select id=a style='position:absolute;left:10px;top:10px;z-index:1'><option>aaaaaaaa</select>"
        "<select id=b style='position:absolute;left:20px;top:15px;z-index:2'><option>bbbbbbbb</select>"));
    EXPECT_TRUE(liesAbove(page, "b", "a"));
    page.element("a")->setAttribute(AttrId::Style, "position:absolute;left:10px;top:10px;z-index:3");
    EXPECT_TRUE(liesAbove(page, "a", "b"));
}

namespace {

// Counts the widgets moved up or down among their siblings.
class RestackCounter : public QObject {
public:
    RestackCounter() { qApp->installEventFilter(this); }
    ~RestackCounter() override { qApp->removeEventFilter(this); }
    int moves = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++moves;
        return false;
    }
};

} // namespace

// Mending the order moves the widgets that lie out of it, not every widget painted after them.
TEST(Controls, WidgetsThatChangePlacesMoveNoOthers)
{
    QString html = u"<div style='position:relative;height:60px'>"
                   "<select id=a style='position:absolute;left:10px;top:10px;z-index:1'><option>aaaaaaaa</select>"
                   "<select id=b style='position:absolute;left:20px;top:15px;z-index:2'><option>bbbbbbbb</select>"
                   "</div>"_s;
    for (int i = 0; i < 300; ++i)
        html += u"<input size=4>"_s;
    FormPage page(html);
    EXPECT_TRUE(liesAbove(page, "b", "a"));

    RestackCounter counter;
    page.element("a")->setAttribute(AttrId::Style, "position:absolute;left:10px;top:10px;z-index:3");
    EXPECT_TRUE(liesAbove(page, "a", "b"));
    EXPECT_GE(counter.moves, 1);
    EXPECT_LE(counter.moves, 2);
}
