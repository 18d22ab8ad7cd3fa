/*
 * Checks the settings store by the values it returns and the bytes it leaves on disk. A test
 * typically writes a file, opens a VConfig on it, changes entries, saves through sync() or
 * destruction, and compares the file. A full path names the file itself, while a bare name such as
 * "trc" is looked up under the prefixes of the current VInstance. Tests that swap the instance,
 * the umask or the file size limit put the old one back, because these belong to the whole
 * process.
 */
#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "dropin/vinstance.h"
#include "tests/support/environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using ::Test::homePath;
using ::Test::readFile;
using ::Test::writeFile;
using namespace Qt::StringLiterals;

namespace {

TEST(Config, MergesAllCopiesAndSavesToTheUsers)
{
    // The user's copy in H wins over A, and A over B, which comes last in VYLDIRS. So a=1 comes
    // from B, b=2 from A and c=3 from H.
    writeFile("B/share/config/trc", "[g]\na=1\nb=1\nc=1\n");
    writeFile("A/share/config/trc", "[g]\nb=2\nc=2\n");
    writeFile("H/share/config/trc", "top=9\n[g]\nc=3\n");
    qputenv("VYLHOME", "~/H");
    qputenv("VYLDIRS", "~/A:~/B");
    VInstance instance("t");
    // The instance has taken its prefixes by now, so the variables can go before they reach
    // another test.
    qunsetenv("VYLHOME");
    qunsetenv("VYLDIRS");
    VInstance* const original = VGlobal::instance();
    VGlobal::setInstance(&instance);

    VConfig config("trc");
    EXPECT_EQ(config.readNumEntry("top"), 9);
    config.setGroup("g");
    EXPECT_EQ(config.readEntry("a") + config.readEntry("b") + config.readEntry("c"), "123");
    config.writeEntry("d", 4);
    config.sync();
    // The save writes the merged view, including a=1, which only B held. Entries ahead of any
    // group header end up under [<default>].
    EXPECT_EQ(readFile("H/share/config/trc"), "[<default>]\ntop=9\n[g]\na=1\nb=2\nc=3\nd=4\n");
    VGlobal::setInstance(original);
}

TEST(Config, ParsesLines)
{
    // A group that appears twice is merged, and the first '=' splits a line, so "v=w" stays whole.
    // Text after the first ']' of a header is dropped, as are comments, lines without '=' and
    // groups without entries. A byte order mark is skipped at the start of the file only; further
    // down it belongs to the key and keeps "[evil]" from being a header.
    const struct {
        const char *text, *saved;
    } cases[] = {
        { "[a]\nk=1\n[b]\nk=2\n[a]\nj=3", "[a]\nj=3\nk=1\n[b]\nk=2\n" },
        { "[a]\r\n  k = v=w \r\ne=\n=x\n", "[a]\n=x\ne=\nk = v=w\n" },
        { "[a] junk]\n # c=1\nno entry\n[open=1\nk=é\n[empty]\n", "[a]\nk=é\n" },
        { "\xef\xbb\xbf[a]\nk=1\n", "[a]\nk=1\n" },
        { "[a]\n\uFEFF[evil]=1\n", "[a]\n\uFEFF[evil]=1\n" },
    };
    for (const auto& [text, saved] : cases) {
        // Nothing was changed, yet sync() rewrites the file, which shows what the parser kept.
        VConfig(writeFile("rc", text)).sync();
        EXPECT_EQ(readFile("rc"), saved) << text;
    }
}

TEST(Config, RefusesEntriesThatWouldReadBackAsSomethingElse)
{
    VConfig config(writeFile("rc", "[g]\nk=old\n"));
    config.setGroup("g");
    // Written as they are, these would break the line, and "[evil]" would come back as a group
    // header.
    for (const char* value : { "x\n[evil]\ny=1", "x\r[evil]" })
        config.writeEntry("k", value);
    // "a=b" would read back as key "a" with value "b=v", "[evil]" as a header and "#a" as a
    // comment, and " k" would lose its blank.
    for (const char* key : { "a=b", "a\nb", "[evil]", " \t[evil]", "#a", " k", "\tk" })
        config.writeEntry(key, "v");
    // A bracket inside a key, or a '[' or '#' in a value, is harmless, because those characters
    // matter only at the start of a line.
    config.writeEntry("a[0]", "[fine]=#");
    // A NUL would make the file one that the next save takes for damaged.
    config.writeEntry("k", u"x\0y"_s);
    config.writeEntry(u"a\0b"_s, "v");
    for (const QString& group : { u"evil]"_s, u"x\n[evil"_s, u"n\0ul"_s }) {
        config.setGroup(group);
        config.writeEntry("y", 1);
    }
    config.sync();
    EXPECT_EQ(readFile("rc"), "[g]\na[0]=[fine]=#\nk=old\n");
}

TEST(Config, ReadsTypedValues)
{
    // A number that does not parse or fit gives the default, 7: 4000000000 is too large for an int
    // but fits an unsigned, and 4294967296 is one too many for that. For a bool the default counts
    // only when the value is empty; other text that is neither a true word nor a nonzero int is
    // false.
    const struct {
        const char* value;
        int number;
        unsigned unsignedNumber;
        bool withDefaultFalse, withDefaultTrue;
    } cases[] = {
        { "", 7, 7, false, true },
        { "-12", -12, 7, true, true },
        { "0", 0, 0, false, false },
        { "12x", 7, 7, false, false },
        { "abc", 7, 7, false, false },
        { "4000000000", 7, 4000000000, false, false },
        { "4294967296", 7, 7, false, false },
        { "99999999999", 7, 7, false, false },
        { "ON", 7, 7, true, true },
        { "True", 7, 7, true, true },
        { "off", 7, 7, false, false },
    };
    VConfig config(QString {});
    for (const auto& [value, number, unsignedNumber, withDefaultFalse, withDefaultTrue] : cases) {
        config.writeEntry("k", value);
        EXPECT_EQ(config.readEntry("k", "default"), value);
        EXPECT_EQ(config.readNumEntry("k", 7), number) << value;
        EXPECT_EQ(config.readUnsignedNumEntry("k", 7), unsignedNumber) << value;
        EXPECT_EQ(config.readBoolEntry("k", false), withDefaultFalse) << value;
        EXPECT_EQ(config.readBoolEntry("k", true), withDefaultTrue) << value;
    }
    // The separator is not escaped and empty items are lost, so the three strings come back as
    // "a", "b" and "c".
    config.writeEntry("k", QStringList { "a;b", "", "c" }, u';');
    EXPECT_EQ(config.readListEntry("k", u';'), QStringList({ "a", "b", "c" }));
}

TEST(Config, ReadsAnImpossibleDateAsNow)
{
    VConfig config(QString {});
    const QDateTime moment(QDate(2001, 2, 3), QTime(4, 5, 6));
    config.writeEntry("k", moment);
    EXPECT_EQ(config.readEntry("k"), "2001,2,3,4,5,6");
    EXPECT_EQ(config.readDateTimeEntry("k"), moment);

    const QDateTime start = QDateTime::currentDateTime();
    // One value lacks a field, one names 30 February and one the hour 25. Each must give a time no
    // earlier than start.
    for (const char* value : { "2001,2,3,4,5", "2001,2,30,4,5,6", "2001,2,3,25,5,6" }) {
        config.writeEntry("k", value);
        EXPECT_GE(config.readDateTimeEntry("k"), start) << value;
    }
}

TEST(Config, TracksTheCurrentGroup)
{
    VConfig config(writeFile("rc", "top=1\n[g]\nk=1\n[]\nk=2\n"), true);
    config.setGroup("g");
    {
        // The saver makes "other" current and puts "g" back at the end of the scope. Having been
        // current is enough for "other" to show up in groupList() below.
        const VConfigGroupSaver saver(&config, "other");
        EXPECT_FALSE(config.hasKey("k"));
    }
    EXPECT_TRUE(config.hasKey("k"));

    // Deleting the current group leaves none current, so the following write is dropped and does
    // not bring "g" back.
    config.deleteGroup("g");
    config.writeEntry("k", 3);
    EXPECT_TRUE(config.group().isNull());
    EXPECT_FALSE(config.hasKey("k"));
    EXPECT_EQ(config.groupList(), QStringList({ "", "<default>", "other" }));

    // Reading again discards the deletion, which never reached the file, and makes the default
    // group current.
    config.reparseConfiguration();
    EXPECT_TRUE(config.hasKey("top"));
    EXPECT_TRUE(config.hasGroup("g"));
}

TEST(Config, IsWrittenOnDestructionOnlyAfterAChange)
{
    const QByteArray original = "# comment\nk=1\n";
    const QString path = writeFile("rc", original);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Writing the value already held is no change, and a store opened with true as its second
    // argument does not save its changes. So the comment in the file survives both lines.
    VConfig(path).writeEntry("k", 1);
    VConfig(path, true).writeEntry("k", 2);
    EXPECT_EQ(readFile(path), original);

    VConfig(path).writeEntry("k", 2);
    EXPECT_EQ(readFile(path), "[<default>]\nk=2\n");
    EXPECT_FALSE(QFile::permissions(path) & QFile::ReadOther);
    VConfig(path).deleteGroup("<default>");
    EXPECT_EQ(readFile(path), "");

    // Unlike the stores above, an instance's own config leaves no file behind when it is destroyed
    // with an unsaved entry.
    VInstance("app").config()->writeEntry("k", 1);
    EXPECT_FALSE(QFile::exists(homePath(".vyl/share/config/apprc")));
}

// As two browsers started on the same home do: neither loses what the other saved after it had read the file.
TEST(Config, KeepsWhatAnotherStoreSavedSinceItWasRead)
{
    const QString path = writeFile("rc", "[a]\nboth=0\nkept=0\n[gone]\nk=0\n[b]\nk=0\n");
    VConfig first(path);
    VConfig second(path);
    first.setGroup("a");
    first.writeEntry("both", 1);
    first.writeEntry("first", 1);
    first.deleteGroup("gone");
    first.setGroup("b");
    first.writeEntry("k", 1);
    ASSERT_TRUE(first.sync());

    second.setGroup("a");
    second.writeEntry("both", 2);
    second.writeEntry("kept", 0); // Unchanged, as a dialog writes back what it showed.
    second.setGroup("b");
    second.writeEntry("k", 0);
    ASSERT_TRUE(second.sync());
    // An entry that both changed takes the later save, so both=2. What second only wrote back
    // unchanged yields to first, hence k=1 in "b", and "gone" stays deleted.
    EXPECT_EQ(readFile(path), "[a]\nboth=2\nfirst=1\nkept=0\n[b]\nk=1\n");
    EXPECT_EQ(second.group(), "b");
    // The save also brings the other store's value into this one's memory.
    EXPECT_EQ(second.readNumEntry("k"), 1);
}
// A file that an editor wrote is read whole, and written over; one of other bytes is kept beside it first.
TEST(Config, KeepsACopyOfAFileThatCouldNotBeReadWhole)
{
    // Damage means bytes that are not valid UTF-8 text, or NULs; stray lines and an unfinished
    // header do not count. The explicit length keeps the NULs of the third-last case in the array.
    const struct {
        QByteArray contents;
        bool damaged;
    } cases[] = {
        { "[g]\nk=é\n# note\nno entry\n[open\nlast=1", false },
        { "\xef\xbb\xbf[g]\nk=1\r\n", false },
        { "", false },
        { QByteArray("\xff\xfe[\0g\0]\0\n\0k\0=\0\x31\0\n\0", 16), true },
        { "[g]\nk=caf\xe9\n", true },
        { "k=1\n\x8f\x01\xc3(\n", true },
    };
    for (const auto& [contents, damaged] : cases) {
        for (const QString& name : { u"trc"_s, homePath("rc") }) {
            const QString path = name.startsWith(u'/') ? name : homePath(".vyl/share/config/trc");
            writeFile(path, contents);
            for (const char* copy : { ".damaged", ".damaged2" })
                QFile::remove(path + copy);
            VConfig config(name);
            config.writeEntry("new", 1);
            ASSERT_TRUE(config.sync());
            EXPECT_EQ(QFile::exists(path + ".damaged"), damaged) << contents.toHex().constData();
            if (damaged) {
                EXPECT_EQ(readFile(path + ".damaged"), contents);
                // The first save left a sound file, so this one has nothing to keep.
                config.writeEntry("new", 2);
                ASSERT_TRUE(config.sync());
                EXPECT_FALSE(QFile::exists(path + ".damaged2")) << "one copy is enough";
            }
        }
    }
    // A save that fails after the copy was kept, as on a disk that fills up, keeps no second one, whichever store
    // of the file tries again.
    const QString damaged = writeFile(".vyl/share/config/trc", "[g]\nk=\xff\n");
    for (const char* copy : { ".damaged", ".damaged2" })
        QFile::remove(damaged + copy);
    {
        VConfig one("trc");
        VConfig other("trc");
        one.writeEntry("a", QString(100, u'x'));
        other.writeEntry("b", QString(100, u'x'));
        rlimit original;
        getrlimit(RLIMIT_FSIZE, &original);
        // The 8 bytes of the damaged file fit within 40, so its copy succeeds, while a save with a
        // value of 100 characters cannot.
        const rlimit small { 40, original.rlim_max };
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write fail with an error instead.
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        const bool saved[] = { one.sync(), one.sync(), other.sync() };
        setrlimit(RLIMIT_FSIZE, &original);
        signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved[0] || saved[1] || saved[2]);
        EXPECT_EQ(readFile(damaged + ".damaged"), "[g]\nk=\xff\n");
        EXPECT_FALSE(QFile::exists(damaged + ".damaged2"));
        // Without this the destructors would try the save again, now that the limit is lifted.
        one.markClean();
        other.markClean();
    }

    writeFile(".vyl/share/config/trc", "[g]\nk=\xff\n");
    QFile::remove(homePath(".vyl/share/config/trc.damaged"));
    VConfig("trc", true).sync();
    EXPECT_FALSE(QFile::exists(homePath(".vyl/share/config/trc.damaged"))) << "nothing is written over";

    // A store that read the file before another mended it keeps no copy of the mended file.
    VConfig first("trc");
    VConfig second("trc");
    first.writeEntry("a", 1);
    ASSERT_TRUE(first.sync());
    // This store read the damaged bytes, but the file it now replaces is the sound one first
    // wrote. The decision must rest on the file as it is at the time of saving.
    second.writeEntry("b", 1);
    ASSERT_TRUE(second.sync());
    EXPECT_TRUE(QFile::exists(homePath(".vyl/share/config/trc.damaged")));
    EXPECT_FALSE(QFile::exists(homePath(".vyl/share/config/trc.damaged2")));
}

// A proxy's password is among the settings.
TEST(Config, IsReadableByItsOwnerAlone)
{
    // Qt reports the rights of the current user apart from those of the owner, and here they are
    // the same person, so an exact comparison needs both pairs.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    const auto loose = ownerOnly | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther;
    // A file created with mode 0666 would come out as 0644 or 0664 under these masks, so the umask
    // alone would not keep others out.
    for (const mode_t mask : { 022, 002 }) {
        const mode_t original = umask(mask);
        for (const QString& name : { u"trc"_s, homePath("rc") }) {
            const QString path = name.startsWith(u'/') ? name : homePath(".vyl/share/config/trc");
            for (const bool exists : { false, true }) {
                QFile::remove(path);
                // A file that is already there with wider rights must be narrowed by the save,
                // too.
                if (exists)
                    QFile::setPermissions(writeFile(path, "k=1\n"), loose);
                VConfig config(name);
                config.writeEntry("k", 2);
                EXPECT_TRUE(config.sync());
                EXPECT_EQ(QFile::permissions(path), ownerOnly)
                    << path << (exists ? " written again" : " made") << " at umask " << QString::number(mask, 8);
            }
        }
        umask(original);
    }
}

TEST(Config, AFailedSaveKeepsTheFileAndIsRetriedOnDestruction)
{
    // A short file fails as its buffer is flushed; a long one is written past the buffer, and falls short.
    const struct {
        qsizetype valueSize;
        rlim_t fileSizeLimit;
    } cases[] = { { 200, 100 }, { 100000, 40960 } };
    for (const auto& [valueSize, fileSizeLimit] : cases) {
        const QString path = writeFile("rc", "k=old\n");
        const QByteArray value(valueSize, 'x');
        {
            // The scope ends after the limit is restored, so the destructor's retry of the unsaved
            // change can succeed.
            VConfig config(path);
            config.writeEntry("k", value.constData());

            rlimit original;
            getrlimit(RLIMIT_FSIZE, &original);
            const rlimit small { fileSizeLimit, original.rlim_max };
            const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &small);
            const bool saved = config.sync();
            setrlimit(RLIMIT_FSIZE, &original);
            signal(SIGXFSZ, oldHandler);

            EXPECT_FALSE(saved) << valueSize;
            // Comparing inside EXPECT_TRUE keeps a value of up to 100000 bytes out of a failure
            // message.
            EXPECT_TRUE(readFile(path) == "k=old\n") << valueSize;
        }
        EXPECT_TRUE(readFile(path) == "[<default>]\nk=" + value + '\n') << valueSize;
    }
}

// A file that is there but could not be read holds settings still: what a save writes would lack them.
TEST(Config, DoesNotWriteOverAFileThatCouldNotBeRead)
{
    const QString path = writeFile("rc", "[g]\nold=1\n");
    VConfig config(path);
    ::Test::withoutFreeDescriptors([&] { config.reparseConfiguration(); });
    config.setGroup("g");
    EXPECT_FALSE(config.hasKey("old"));
    config.writeEntry("new", 2);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(config.sync());
    EXPECT_TRUE(testing::internal::GetCapturedStderr().starts_with("debug: WARNING: not saving "));
    EXPECT_FALSE(config.saveError().isEmpty());
    EXPECT_EQ(readFile(path), "[g]\nold=1\n");

    // A successful read lifts the refusal to save. It also discards the unsaved entry, which is
    // why "new" is written once more.
    config.reparseConfiguration();
    config.setGroup("g");
    config.writeEntry("new", 2);
    EXPECT_TRUE(config.sync());
    EXPECT_EQ(readFile(path), "[g]\nnew=2\nold=1\n");
}

// What is no file holds no settings. A pipe is not opened, which would wait for a writer, and the save replaces it.
TEST(Config, TakesAPipeForNoFile)
{
    const QString path = homePath("rc");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    VConfig config(path);
    config.setGroup("g");
    EXPECT_FALSE(config.hasKey("k"));
    config.writeEntry("k", 1);
    EXPECT_TRUE(config.sync());
    EXPECT_EQ(readFile(path), "[g]\nk=1\n");
}

// As when another program has saved it since, and the reading fails now: what this store holds is kept too.
TEST(Config, KeepsItsEntriesWhenAFileSavedSinceCouldNotBeRead)
{
    const QString path = writeFile("rc", "[g]\nold=1\n");
    VConfig config(path);
    {
        VConfig other(path);
        other.setGroup("g");
        other.writeEntry("other", 1);
        ASSERT_TRUE(other.sync());
    }
    config.setGroup("g");
    config.writeEntry("new", 2);
    testing::internal::CaptureStderr();
    ::Test::withoutFreeDescriptors([&] { EXPECT_FALSE(config.sync()); });
    testing::internal::GetCapturedStderr();
    // The failed save leaves memory as it was: "old" and "new" are there, but not the "other" that
    // could not be read.
    EXPECT_EQ(config.entryMap("g"), (QMap<QString, QString> { { "new", "2" }, { "old", "1" } }));
    EXPECT_EQ(readFile(path), "[g]\nold=1\nother=1\n");
}

// Only the user's copy is written: one under another prefix that could not be read, or is gone since, stops nothing.
TEST(Config, SavesWhateverOtherCopiesCouldNotBeRead)
{
    writeFile("B/share/config/trc", "[g]\nold=1\n");
    qputenv("VYLHOME", "~/H");
    qputenv("VYLDIRS", "~/B");
    VInstance instance("t");
    qunsetenv("VYLHOME");
    qunsetenv("VYLDIRS");
    VInstance* const original = VGlobal::instance();
    VGlobal::setInstance(&instance);

    VConfig config("trc");
    // The first round leaves B's copy unreadable and the second removes it. Either way "old" is
    // unknown to the store, so the user's file holds just "new".
    for (const bool removed : { false, true }) {
        ::Test::withoutFreeDescriptors([&] { config.reparseConfiguration(); });
        if (removed)
            QFile::remove(homePath("B/share/config/trc"));
        config.setGroup("g");
        config.writeEntry("new", 2);
        EXPECT_TRUE(config.sync()) << removed;
        EXPECT_EQ(readFile("H/share/config/trc"), "[g]\nnew=2\n") << removed;
        // Removed so that the second round also starts without a user's copy.
        QFile::remove(homePath("H/share/config/trc"));
    }
    VGlobal::setInstance(original);
}

TEST(Config, WarnsWhenItCannotSave)
{
    testing::internal::CaptureStderr();
    // The directory does not exist and is not made for a full path, so even this save without
    // changes fails and warns.
    VConfig(homePath("missing/rc")).sync();
    EXPECT_TRUE(testing::internal::GetCapturedStderr().starts_with("debug: WARNING: could not save "));
}

} // namespace
