/*
 * Drives actions, icons, dialogs and window information through real widgets, and judges each by
 * an effect that can be seen: a label's text, a null icon, a dialog's result or a rectangle. No
 * dialog is executed; clicking its buttons directly is enough to set the result.
 */
#include "dropin/gui/vaction.h"
#include "dropin/gui/vbuttonbox.h"
#include "dropin/gui/vdialogbase.h"
#include "dropin/gui/viconloader.h"
#include "dropin/gui/vwin.h"
#include "tests/support/environment.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(Actions, AreFoundByNameAndReachTheirSlot)
{
    QLabel label("text");
    VActionCollection collection;
    new VActionCollection(&collection, "no action");
    const VAction* find = VStdAction::find(&label, &QLabel::clear, &collection);
    // The explicit name replaces the standard one, so "selectall" finds nothing below.
    const VAction* named = VStdAction::selectAll(&label, &QLabel::clear, &collection, "all");
    new VSelectAction("Encoding", {}, &label, &QLabel::clear, &collection, "encoding");

    EXPECT_EQ(collection.action("find"), find);
    EXPECT_EQ(collection.action("all"), named);
    // Lookup is case-sensitive, and a nested collection is not returned as an action.
    for (const char* name : { "Find", "selectall", "no action" })
        EXPECT_EQ(collection.action(name), nullptr) << name;

    collection.action("encoding")->trigger();
    // Triggering the select action itself leaves its slot uncalled, so the text survives until
    // "find" clears it.
    EXPECT_EQ(label.text(), "text");
    collection.action("find")->trigger();
    EXPECT_EQ(label.text(), "");
}

TEST(Icons, AreKnownOnlyByTheNamesGivenToThem)
{
    QPixmap pixmap(3, 3);
    pixmap.fill();
    VIconLoader::self()->registerIcon("lock", pixmap);
    EXPECT_TRUE(VIconLoader::self()->loadIcon("unlock").isNull());

    VAction action("Security", {}, nullptr);
    action.assignIconSet("lock", VIconLoader::self()->loadIcon("lock", 1, 32, 2));
    action.setIcon("lock");
    EXPECT_FALSE(action.icon().isNull());
    // An unknown name clears the icon rather than keeping the last one.
    action.setIcon("unlock");
    EXPECT_TRUE(action.icon().isNull());
}

TEST(Dialogs, ButtonsEndADialogWithTheirCodes)
{
    VDialogBase dialog({}, 0, VDialogBase::Yes, VDialogBase::No, nullptr, nullptr, true, false, {}, "Reject");
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text() + buttons[1]->text(), "YesReject");
    buttons[0]->click();
    EXPECT_EQ(dialog.result(), 256);
    buttons[1]->click();
    EXPECT_EQ(dialog.result(), 128);

    auto* box = new VButtonBox(&dialog);
    dialog.setMainWidget(box);
    // The result is 128 by now, so 256 can only come from this click.
    box->addButton("Accept", &dialog, &VDialogBase::slotOk)->click();
    EXPECT_EQ(dialog.result(), 256);
}

TEST(Windows, HaveAGeometryWhileTheyExist)
{
    WId id = 0;
    {
        QWidget window;
        window.setGeometry(10, 20, 30, 40);
        // winId() makes Qt create the native window; the id is kept to ask again after its
        // destruction.
        id = window.winId();
        EXPECT_EQ(VWin::info(id).geometry, QRect(10, 20, 30, 40));
    }
    EXPECT_TRUE(VWin::info(id).geometry.isNull());
}

} // namespace
