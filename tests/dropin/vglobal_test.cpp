/*
 * Checks the contracts of the process-wide helpers: interned strings, translation, the background
 * service and the library loader. The tests go through static functions or a shared instance, so
 * what one registers stays in place for code that runs after it in the same process.
 */
#include "dropin/backgroundservice.h"
#include "dropin/vglobal.h"
#include "dropin/vlibloader.h"
#include "dropin/vlocale.h"
#include "tests/support/environment.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>

namespace {

TEST(Global, InternedStringsNeverMove)
{
    // The byte e9 is é in Latin-1. The lookup below passes the same text as a QString and must
    // arrive at this same address.
    const QString* first = &VGlobal::staticQString("caf\xe9");
    // A thousand more strings make the container grow, which would move its elements if it stored
    // them in a block that it reallocates.
    for (int i = 0; i < 1000; ++i)
        VGlobal::staticQString(QString::number(i));
    EXPECT_EQ(&VGlobal::staticQString(QString("café")), first);
    EXPECT_TRUE(VGlobal::staticQString(QString()).isNull());
}

TEST(Global, TextsGoThroughTheInstalledTranslator)
{
    struct Translator : QTranslator {
        // A QTranslator that has loaded no file reports itself empty unless this is overridden.
        bool isEmpty() const override { return false; }
        QString translate(const char* context, const char* text, const char*, int) const override
        {
            // A null string means that there is no translation, so "No" comes through as it was
            // written and the sum is "JaNo".
            return QByteArray(context) == "QObject" && QByteArray(text) == "Yes" ? "Ja" : QString();
        }
    } translator;
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(i18n("Yes") + i18n("No"), "JaNo");
}

TEST(Service, RunsInAChildWithoutTheParentsDescriptors)
{
    // Static, so that the lambda can use it without a capture and stay convertible to a plain
    // function pointer.
    static const int inherited = open("/dev/null", O_RDONLY);
    // Registering "cleaner" next replaces this one, which is why starting "replaced" must fail.
    BackgroundService::setService("replaced", [](int, char**) { return 0; });
    BackgroundService::setService("cleaner", [](int, char**) {
        ::Test::writeFile("result", fcntl(inherited, F_GETFD) == -1 ? "closed" : "open");
        return 3;
    });
    EXPECT_FALSE(BackgroundService::startServiceByDesktopPath("replaced"));
    EXPECT_FALSE(BackgroundService::startServiceByDesktopPath("Cleaner"));
    ASSERT_TRUE(BackgroundService::startServiceByDesktopPath("cleaner"));

    // If wait fails, the -1 stays and the test fails. The service's 3 is not expected to show up
    // as the exit status.
    int status = -1;
    wait(&status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(::Test::readFile("result"), "closed");
}

VLibFactory* createFactory()
{
    struct Factory : VLibFactory {
        QObject* createObject(QObject* parent, const char*, const char*, const QStringList&) override
        {
            return new QObject(parent);
        }
    };
    return new Factory;
}

TEST(LibLoader, MakesALibrarysFactoryOnce)
{
    VLibLoader* loader = VLibLoader::self();
    loader->library("lib")->registerSymbol("init_lib", loader);
    // The second registration of a name must win: the first gave an object's address, which
    // factory() could not call.
    loader->library("lib")->registerSymbol("init_lib", &createFactory);
    VLibFactory* factory = loader->factory("lib");
    EXPECT_EQ(loader->factory("lib"), factory);

    QObject parent;
    EXPECT_EQ(factory->create(&parent)->parent(), &parent);
    // EXPECT_DEATH runs the statement in a child process, so this process and its loader go on.
    EXPECT_DEATH(loader->library("Lib")->symbol("init_lib"), "\"res\"");
}

} // namespace
