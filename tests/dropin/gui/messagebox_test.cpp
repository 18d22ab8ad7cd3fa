/*
 * Opens message boxes and input dialogs, answers them and checks what they show and return.
 * Showing a box blocks in a nested event loop, so whatever answers it is set up beforehand: a
 * timer that finds the visible window from inside that loop, or a Responder that gets the box's
 * description and returns a button. Other tests follow the keyboard focus, which must go back to
 * the right window when a box ends, and the end of a box whose parent or closesWith object is
 * destroyed. The queue needs no blocking call and shows its boxes as the event loop turns.
 */
#include "dropin/gui/vmessagebox.h"

#include "dropin/gui/messageboxqueuer.h"
#include "tests/support/environment.h"
#include "tests/support/wait.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

QList<QMessageBox*> openBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The list of top-level widgets also holds hidden ones, such as a box that was answered
        // but not yet deleted.
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

// Acts on whichever real box is open.
class User {
public:
    explicit User(const std::function<void(QMessageBox&)>& act)
    {
        // The function is copied, since the reference may be to a temporary that is gone after the
        // constructor.
        m_timer.callOnTimeout([act] {
            if (const QList<QMessageBox*> boxes = openBoxes(); !boxes.isEmpty())
                act(*boxes.first());
        });
        // An interval of 0 fires on every turn of the event loop, also in the nested loop of a
        // box. One User can thus answer several boxes in a row, until its scope ends and the timer
        // stops.
        m_timer.start(0);
    }

private:
    QTimer m_timer;
};

TEST(MessageBox, OnlyTheYesButtonGivesYes)
{
    // Closing the box, or deleting the parent and the box with it while it waits, counts as No, so
    // a box that vanishes is not taken for consent.
    const struct {
        void (*act)(QMessageBox&);
        VMessageBox::ButtonCode result;
    } cases[] = {
        { [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, VMessageBox::Yes },
        { [](QMessageBox& box) { box.button(QMessageBox::No)->click(); }, VMessageBox::No },
        { [](QMessageBox& box) { box.close(); }, VMessageBox::No },
        { [](QMessageBox& box) { delete box.parentWidget(); }, VMessageBox::No },
    };
    for (const auto& [act, result] : cases) {
        const QPointer parent = new QWidget;
        const User user(act);
        EXPECT_EQ(VMessageBox::warningContinueCancel(parent, "Go on?"), result);
        // Null after the case that deletes the parent itself, and deleting null does nothing.
        delete parent.data();
    }
}

TEST(MessageBox, ShowsItsTextLiterallyWithTheGivenLabels)
{
    QStringList seen;
    const User user([&](QMessageBox& box) {
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        seen << box.windowTitle() << box.text();
        // The ampersands that mark keyboard shortcuts in labels are removed, so that the labels
        // compare as the user reads them.
        for (const QAbstractButton* button : box.buttons())
            seen << button->text().remove(u'&');
        box.buttons().first()->click();
    });
    VMessageBox::warningYesNo(nullptr, "<b>x</b>", "Ask", "Send");
    // The only button here is OK, and clicking it still gives No.
    EXPECT_EQ(VMessageBox::error(nullptr, "Failed", "Tell"), VMessageBox::No);
    EXPECT_EQ(seen.join(u'|'), "Ask|<b>x</b>|Send|No|Tell|Failed|OK");
}

TEST(MessageBox, ShowsTheBeginningOfAPlainTextOfMegabytes)
{
    const QString fits(VMessageBox::maxTextLength, u'x');
    const QString big = fits + fits;
    const QString cut = fits + u'\u2026';
    const QString pair = u"\U0001F600"_s;
    // A text of exactly maxTextLength stays whole, and a longer one gets an ellipsis after the
    // cut. In the third case the surrogate pair would straddle the limit, so the cut comes one
    // place earlier and drops the whole pair.
    const struct {
        QString text;
        Qt::TextFormat format;
        QString shown;
    } cases[] = {
        { fits, Qt::PlainText, fits }, { big, Qt::PlainText, cut },
        { fits.first(VMessageBox::maxTextLength - 1) + pair, Qt::PlainText,
            fits.first(VMessageBox::maxTextLength - 1) + u'\u2026' },
        { big, Qt::RichText, big }, // Its writer shortens what it inserts, and keeps the rest.
    };
    for (const auto& [text, format, shown] : cases) {
        QString seen;
        // Sees the box as it would be shown, after any shortening, without a window having to lay
        // out the text.
        const VMessageBox::Responder user([&](const VMessageBox::Box& box) {
            seen = box.text;
            return VMessageBox::No;
        });
        VMessageBox::Box box;
        box.text = text;
        box.format = format;
        VMessageBox::show(box);
        EXPECT_EQ(seen, shown) << text.size() << " " << format;
    }

    QString label;
    // Says Yes without typing anything, so getText gives back the text that it offered.
    const VMessageBox::Responder user([&](const VMessageBox::Box& box) {
        label = box.text;
        return VMessageBox::Yes;
    });
    EXPECT_EQ(VMessageBox::getText(nullptr, big, "Ask", big), big); // The user's own text stays whole.
    EXPECT_EQ(label, cut);
}

// A page may offer a long text in its prompt for the user to copy or to confirm: it comes back as it was given.
TEST(MessageBox, GivesBackAnOfferedTextOfAnyLength)
{
    QTimer user;
    // An input dialog is not a QMessageBox, so a User would not find it.
    user.callOnTimeout([] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QInputDialog*>(widget); dialog && dialog->isVisible())
                dialog->accept();
        }
    });
    user.start(0);
    const QString pair = u"\U0001F600"_s;
    // Around the length at which a line edit stops by default, with a four-byte letter across it.
    for (const qsizetype length : { 32766, 32767, 32768, 40000 }) {
        // The pair takes two places, so the text has length + 1 of them. For 32767 a limit of that
        // length would keep the first half of the pair and cut off the second.
        const QString offered = QString(length - 1, u'x') + pair;
        const std::optional<QString> given = VMessageBox::getText(nullptr, "Copy", "Ask", offered);
        EXPECT_TRUE(given == offered) << length << " gave " << (given ? given->size() : -1);
    }
}

// A line edit lays its whole text out whenever it paints: the field holds the beginning of a text of megabytes, never
// within a surrogate pair, and gives back the whole of it unless the user changes it.
TEST(MessageBox, ShowsTheBeginningOfAnOfferedTextOfMegabytes)
{
    const qsizetype most = VMessageBox::maxFieldLength;
    const QString pair = u"\U0001F600"_s;
    const QString rest = QString(4 * 1024 * 1024, u'y');
    const QString big = QString(most - 1, u'x') + pair + rest;
    const QString plain = QString(most, u'x') + rest;
    // Left alone, the field stands for the whole offered text. Once edited, what it holds is the
    // answer and the hidden rest is gone: z typed after most - 1 letters gives a text of length
    // most, with nothing of the rest.
    const struct {
        const QString& offered;
        const char* edit; // Typed at the end of the field, if anything.
        qsizetype shown;
        QString given;
    } cases[] = { { big, nullptr, most - 1, big }, { big, "z", most - 1, QString(most - 1, u'x') + u'z' },
        { plain, "z", most, QString(most, u'x') + u'z' } };
    for (const auto& step : cases) {
        const char* edit = step.edit;
        // Stays -1 if no dialog was ever visible.
        qsizetype shown = -1;
        QTimer user;
        user.callOnTimeout([&shown, edit] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QInputDialog*>(widget); dialog && dialog->isVisible()) {
                    // Measured before the edit, which would add to it.
                    shown = dialog->textValue().size();
                    if (auto* field = dialog->findChild<QLineEdit*>(); edit) {
                        field->end(false); // It opens with its text selected.
                        field->insert(QString::fromLatin1(edit));
                    }
                    dialog->accept();
                }
            }
        });
        user.start(0);
        const std::optional<QString> answer = VMessageBox::getText(nullptr, "Copy", "Ask", step.offered);
        EXPECT_EQ(shown, step.shown) << edit;
        EXPECT_TRUE(answer == step.given) << edit << " gave " << (answer ? answer->size() : -1);
    }
}

// The user can still reach the rest of the program, and close the window behind the box, also by its shortcut.
TEST(MessageBox, ModalToAWidgetHoldsBackTheInputOfThatWidgetAlone)
{
    QWidget window;
    auto* page = new QLineEdit(&window);
    auto* bar = new QLineEdit(&window);
    QAction close(&window);
    close.setShortcut(Qt::CTRL | Qt::Key_W);
    // With this context the shortcut works from any window of the program, also while the box has
    // the keys.
    close.setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(&close);
    window.show();
    auto waiting = std::make_unique<QObject>();
    QObject::connect(&close, &QAction::triggered, [&] { waiting.reset(); });
    const User user([&](QMessageBox& box) {
        // The timer may fire again between the shortcut and the end of the box, and the keys must
        // be typed only once.
        if (!waiting)
            return;
        // A modal window in Qt's sense would hold back bar as well, so the box must not be one.
        EXPECT_FALSE(QGuiApplication::modalWindow());
        QTest::keyClicks(page, "a");
        QTest::keyClicks(bar, "b");
        // Goes to the box, not to the window behind. The shortcut destroys the waiting object,
        // which ends the box by closesWith with No.
        QTest::keyClick(box.windowHandle(), Qt::Key_W, Qt::ControlModifier);
    });
    VMessageBox::Box box;
    box.parent = page;
    box.text = u"Wait"_s;
    box.modalTo = page;
    box.closesWith = waiting.get();
    EXPECT_EQ(VMessageBox::show(box), VMessageBox::No);
    // The a typed into page was held back, and the b reached bar.
    EXPECT_EQ(page->text() + bar->text(), u"b");
    EXPECT_TRUE(openBoxes().isEmpty());
}

// Types into the box of that caption once it has the keys. A box that never gets them is cancelled, with all others.
void answerWithKeys(const QString& caption, const QString& text)
{
    // The caption tells which box is active, and the focus window is needed as the target of the
    // keys. The two are awaited together, since one may be set before the other.
    const bool active = waitUntil([&] {
        const QWidget* window = QApplication::activeWindow();
        return window && window->windowTitle() == caption && QGuiApplication::focusWindow();
    });
    EXPECT_TRUE(active) << caption.toStdString();
    if (!active) {
        // Ends the nested loops of all open dialogs, so that a lost focus fails the test instead
        // of hanging it.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        return;
    }
    QWindow* focus = QGuiApplication::focusWindow();
    for (const QChar c : text)
        QTest::keyClick(focus, c.toLatin1());
    // Return presses the default button or accepts the typed text.
    QTest::keyClick(focus, Qt::Key_Return);
}

// A page's timer can open a box over the page's own open box. Answering it gives the keys back to the one beneath.
TEST(MessageBox, AnAnsweredBoxGivesTheKeysBackToTheBoxBeneath)
{
    // The inputs are what was typed into the box beneath and into the inner one, joined by a bar.
    // A box that asks for no text leaves its side empty.
    const struct {
        bool beneathAsksForText;
        bool innerAsksForText;
        const char* inputs;
    } cases[] = { { false, false, "|" }, { true, false, "ok|" }, { false, true, "|in" } };
    for (const auto& stacking : cases) {
        const bool beneathAsksForText = stacking.beneathAsksForText;
        const bool innerAsksForText = stacking.innerAsksForText;
        QWidget window;
        auto* page = new QLineEdit(&window);
        window.show();
        const auto boxOverPage = [&](const QString& caption, QString* input) {
            VMessageBox::Box box;
            box.parent = page;
            box.caption = caption;
            box.modalTo = page;
            // A null pointer means a box without an input field.
            box.input = input;
            return box;
        };
        QString innerInput;
        // Runs inside the loop of the box beneath, which is opened further down and blocks there.
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(waitUntil([] {
                const QWidget* active = QApplication::activeWindow();
                return active && active->windowTitle() == u"beneath"_s;
            }));
            // Must be scheduled before the inner box is shown, as that call returns only once the
            // box is answered.
            QTimer::singleShot(0, [&] { answerWithKeys(u"inner"_s, innerAsksForText ? u"in"_s : QString()); });
            VMessageBox::show(boxOverPage(u"inner"_s, innerAsksForText ? &innerInput : nullptr));
            // Nothing here activates the box beneath. If it does not get the keys back by itself,
            // it is cancelled and the answer below is not Yes.
            answerWithKeys(u"beneath"_s, beneathAsksForText ? u"ok"_s : QString());
        });
        QString input;
        const VMessageBox::ButtonCode answer
            = VMessageBox::show(boxOverPage(u"beneath"_s, beneathAsksForText ? &input : nullptr));
        EXPECT_EQ(answer, VMessageBox::Yes);
        EXPECT_EQ(input + u'|' + innerInput, QLatin1StringView(stacking.inputs));
    }
}

// The user has gone to another program, a window that is none of the program's, when the page closes its box.
TEST(MessageBox, ABoxClosedWhileTheUserWorksElsewhereTakesNoKeys)
{
    QWidget window;
    auto* page = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
    // A bare QWindow belongs to no widget, so QApplication has no active window while it holds the
    // focus, just as when another program is in front.
    QWindow elsewhere;
    auto closer = std::make_unique<QObject>();
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(waitUntil([] {
            const QWidget* active = QApplication::activeWindow();
            return active && active->windowTitle() == u"box"_s;
        }));
        elsewhere.show();
        elsewhere.requestActivate();
        EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &elsewhere; }));
        // Closes the box only after the focus has left it. Any earlier, and giving the keys back
        // to the window would be right.
        closer.reset();
    });
    VMessageBox::Box box;
    box.parent = page;
    box.caption = u"box"_s;
    box.modalTo = page;
    box.closesWith = closer.get();
    EXPECT_EQ(VMessageBox::show(box), VMessageBox::No);
    // Gives an activation that was put off until after the box closed the chance to show itself
    // before the check.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::focusWindow(), &elsewhere);
}

TEST(MessageBox, TheInnermostResponderAnswersInPlaceOfTheUser)
{
    // Responders nest by scope: the inner one answers while it lives, and its end puts this one
    // back in charge.
    const VMessageBox::Responder outer(
        [](const VMessageBox::Box& box) { return box.text == "Sure?" ? VMessageBox::Yes : VMessageBox::No; });
    {
        const VMessageBox::Responder inner([](const VMessageBox::Box&) { return VMessageBox::No; });
        EXPECT_EQ(VMessageBox::questionYesNo(nullptr, "Sure?"), VMessageBox::No);
    }
    EXPECT_EQ(VMessageBox::questionYesNo(nullptr, "Sure?"), VMessageBox::Yes);
    // The responder says Yes to this text, but an information box still gives No.
    EXPECT_EQ(VMessageBox::information(nullptr, "Sure?"), VMessageBox::No);
}

TEST(MessageBoxQueue, ShowsBoxesInOrderOneAtATimeAndSkipsOrphans)
{
    QWidget parent;
    auto doomed = std::make_unique<QWidget>();
    MessageBoxQueuer::queue(&parent, MessageBoxQueuer::Information, "first");
    MessageBoxQueuer::queue(doomed.get(), MessageBoxQueuer::Error, "orphaned");
    MessageBoxQueuer::queue(nullptr, MessageBoxQueuer::Error, "parentless");
    MessageBoxQueuer::queue(&parent, MessageBoxQueuer::WarningContinueCancel, "unsupported");
    MessageBoxQueuer::queue(&parent, MessageBoxQueuer::QuestionYesNo, "second");
    // The pointer turns null when the queue is destroyed, which the test takes as the sign that
    // all boxes are done.
    const QPointer queue = MessageBoxQueuer::self();

    QStringList seen;
    const User user([&](QMessageBox& box) {
        // Runs once, while the first box is open. It takes the parent from a box that is already
        // queued and adds another at the end. The extra turn of the event loop would let a second
        // box open too early, which the count below would catch.
        if (doomed) {
            doomed.reset();
            MessageBoxQueuer::queue(&parent, MessageBoxQueuer::Sorry, "third");
            runEventLoopTurn();
        }
        EXPECT_EQ(openBoxes().size(), 1);
        seen << box.text();
        box.close();
    });
    ASSERT_TRUE(waitUntil([&] { return queue.isNull(); }));
    // Of the six boxes queued at first and later, three are left out: one lost its parent, one
    // never had any, and one is of a kind that the queue does not show.
    EXPECT_EQ(seen.join(u' '), "first second third");
}

} // namespace
