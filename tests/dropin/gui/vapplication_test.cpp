/*
 * Exercises the application object, its default fonts and settings, and the configuration and
 * debug output classes beside it. The tests work on process-wide objects and on files under the
 * test home, so the one that alters the global palette puts it back before it ends.
 */
#include "dropin/gui/vapplication.h"
#include "dropin/gui/vglobalsettings.h"
#include "dropin/vconfig.h"
#include "dropin/vdebug.h"
#include "tests/support/environment.h"
#include "tests/support/wait.h"
#include "vylcore/vstandarddirs.h"

#include <QPalette>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Application, NamesItsFilesAfterTheInstance)
{
    EXPECT_EQ(VGlobal::instance(), VApplication::self());
    EXPECT_EQ(locateLocal("appdata", "cookies"), ::Test::homePath(".vyl/share/apps/wand-embed/cookies"));
    VGlobal::config()->writeEntry("k", true);
    // The check below reads the disk, so the entry has to be synced first. Written with no group
    // chosen, it lands under [<default>].
    VGlobal::config()->sync();
    EXPECT_EQ(::Test::readFile(".vyl/share/config/wand-embedrc"), "[<default>]\nk=true\n");
}

TEST(Application, AnnouncesPaletteChanges)
{
    const QSignalSpy changes(VApplication::self(), &VApplication::vdisplayPaletteChanged);
    const QPalette original = QApplication::palette();
    QApplication::setPalette(QPalette(Qt::red));
    EXPECT_TRUE(::Test::waitUntil([&] { return !changes.isEmpty(); }));
    QApplication::setPalette(original);
}

TEST(Application, DefaultFontsAreTwelvePixelsHigh)
{
    EXPECT_EQ(VGlobalSettings::menuFont().pixelSize(), 12);
    EXPECT_TRUE(QFontInfo(VGlobalSettings::fixedFont()).fixedPitch());
}

TEST(Config, ReadsOnlyValidHexadecimalColours)
{
    VConfig config(::Test::writeFile("rc", "good=#00ff00\nbad=#zz\nnamed=red\n"));
    EXPECT_EQ(config.readColorEntry("good", Qt::blue), Qt::green);
    // "red" is a colour name that QColor itself would accept, yet here it counts as invalid, like
    // a missing key.
    for (const char* key : { "bad", "named", "missing" })
        EXPECT_EQ(config.readColorEntry(key, Qt::blue), Qt::blue) << key;
}

TEST(Debug, DescribesWidgets)
{
    QWidget widget;
    widget.setObjectName("w");
    widget.setGeometry(1, 2, 30, 40);
    testing::internal::CaptureStderr();
    vdDebug() << &widget << widget.parentWidget() << "\n";
    // Size comes before position: setGeometry(1, 2, 30, 40) reads 30x40+1+2.
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStderr()),
        QString::asprintf("debug: [QWidget pointer (%p) to widget w, geometry=30x40+1+2][Null pointer]\n",
            static_cast<void*>(&widget)));
}

} // namespace
