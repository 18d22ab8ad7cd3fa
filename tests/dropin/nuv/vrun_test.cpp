/*
 * Checks how a VRun finds out what a url holds: it starts a job, judges the type from the first
 * bytes, reports a type or an error, and leaves the running job to whoever then asks for the same
 * url. Some tests read real files through the scheduler; others use a scripted slave to decide
 * exactly where the data is cut and how it ends. A run deletes itself when it is done, so the
 * tests hold it in a QPointer and take null as the end.
 */
#include "dropin/gui/vmessagebox.h"
#include "dropin/nuv/job.h"
#include "dropin/nuv/vrun.h"
#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "nuv/error.h"
#include "tests/dropin/nuv/scriptedslave.h"
#include "tests/support/environment.h"
#include "tests/support/images.h"
#include "tests/support/wait.h"
#include "vylcore/datastream.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

// Brings both ways a run can end, a type found or an error, to one callback, with the text "error"
// for the latter.
struct Probe : VRun {
    Probe(const QString& url, std::function<void(const QString&)> onEnd)
        : VRun(VURL(url))
        , onEnd(std::move(onEnd))
    {
        // The member has to be named through this: the constructor's parameter of the same name is
        // already moved from, and is gone when the signal comes.
        connect(this, &VRun::error, [this] { this->onEnd(u"error"_s); });
    }
    // The callback runs while the run still has its job, which is the moment at which a caller can
    // take the job over.
    void foundMimeType(const QString& type) override { onEnd(type); }

    std::function<void(const QString&)> onEnd;
};

// Returns once the run has deleted itself, so the locals that the callback refers to outlive it.
// The callback given by the caller runs inside the report of the type or error.
QString probe(
    const QString& url, const std::function<void()>& onEnd = [] {})
{
    QString outcome;
    const QPointer<VRun> run = new Probe(url, [&](const QString& text) {
        outcome = text;
        onEnd();
    });
    EXPECT_TRUE(waitUntil([&] { return !run; }));
    return outcome;
}

TEST(Probe, TypesAFileAndHandsItsJobOverWithAllTheData)
{
    // Two bytes are not enough to tell a picture: "BMW" begins like a bitmap but is text. An empty
    // file has a type as well.
    const std::pair<QByteArray, const char*> cases[] = {
        { encodeImage(patternImage(300, 300), "bmp"), "image/*" },
        { "GIF89a", "image/*" },
        { "BMW and other words that begin a page", "text/html" },
        { "", "text/html" },
    };
    for (const auto& [contents, type] : cases) {
        const QString path = writeFile(u"file"_s, contents);
        QByteArray received;
        QPointer<Nuv::TransferJob> job;
        // Runs inside foundMimeType. As the file is already removed, get can deliver the contents
        // only by returning the job that the probe started, and that job must also repeat the
        // bytes which the probe has looked at.
        const auto takeOver = [&] {
            QFile::remove(path); // A second fetch would find nothing.
            job = Nuv::get(VURL(path));
            QObject::connect(job, &Nuv::TransferJob::data, [&](auto*, const QByteArray& data) { received += data; });
        };
        EXPECT_EQ(probe(path, takeOver), type);
        // The job deletes itself after its end, so null means that all its data has been handed
        // out.
        ASSERT_TRUE(waitUntil([&] { return !job; }));
        EXPECT_TRUE(received == contents) << type;
    }
}

TEST(Probe, AJobThatNobodyWantsIsKilled)
{
    // Large enough that the job is still under way when its type is known or its run is deleted.
    const QString path = writeFile(u"file"_s, QByteArray(10'000'000, 'x'));
    for (const bool abandon : { false, true }) {
        QPointer<Nuv::Job> job;
        bool ranToItsEnd = false;
        const QPointer<VRun> run = new Probe(path, [](const QString&) {});
        // The connection is made after the constructor has returned, so the run must start its job
        // later, from the event loop.
        QObject::connect(run, &VRun::started, [&](Nuv::Job* started) {
            job = started;
            QObject::connect(job, &Nuv::Job::result, [&] { ranToItsEnd = true; });
        });
        ASSERT_TRUE(waitUntil([&] { return job; }));
        // In one round the run goes before it has reported anything, in the other it finds the
        // type and nobody calls get. Both have to end the job without a result.
        if (abandon)
            delete run;
        ASSERT_TRUE(waitUntil([&] { return !job; }));
        EXPECT_FALSE(ranToItsEnd);
    }
}

TEST(Probe, AFailureIsShownOnceAndTheProbeMayDieMeanwhile)
{
    QStringList shown;
    QPointer<VRun> victim;
    const VMessageBox::Responder responder([&](const auto& box) {
        shown << box.text;
        // In the first probe this is null and deletes nothing. In the second it deletes the run
        // while its own error box is open, so the run must notice that before it goes on.
        delete victim;
        return VMessageBox::No;
    });
    EXPECT_EQ(probe(u"ftp://h/"_s), "error");
    // The callback fails the test, because a run deleted during its box has nobody left to report
    // to.
    victim = new Probe(homePath(u"missing"_s), [](const QString&) { ADD_FAILURE(); });
    ASSERT_TRUE(waitUntil([&] { return !victim; }));
    EXPECT_EQ(shown.size(), 2);
}

// A probe whose job runs on a scripted slave instead of one from the scheduler. It keeps a
// reference, so the slave has to outlive it.
struct Scripted : Probe {
    Scripted(ScriptedSlave& slave, std::function<void(const QString&)> onEnd)
        : Probe(u"http://h/"_s, std::move(onEnd))
        , slave(slave)
    {
    }
    // Takes effect only because the job is created after construction; a call from the base
    // constructor would not reach this override. Hence the tests wait for job() before they send
    // anything.
    Nuv::TransferJob* createJob() override { return slave.run(VRun::createJob()); }
    ScriptedSlave& slave;
};

TEST(Probe, EndsWithErrorButNoBoxWhenItsJobEndsWithoutData)
{
    ScriptedSlave slave;
    int boxes = 0;
    const VMessageBox::Responder responder([&](const auto&) {
        ++boxes;
        return VMessageBox::No;
    });
    QString outcome;
    const QPointer<VRun> run = new Scripted(slave, [&](const QString& text) { outcome = text; });
    ASSERT_TRUE(waitUntil([&] { return run->job(); }));
    // This goes through the pipe and is read by the event loop, unlike deliver, which acts at
    // once. The job itself succeeds, so the missing data is an error of the run with nothing to
    // show the user.
    slave.say(Nuv::SlaveMessage::Finished);
    ASSERT_TRUE(waitUntil([&] { return !run; }));
    EXPECT_EQ(outcome, "error");
    EXPECT_EQ(boxes, 0);
}

// A server may send the start of a page and take long over the rest; only bytes that may begin an image are waited on.
TEST(Probe, TypesAShortFirstBlockAtOnceUnlessItMayBeginAnImage)
{
    // The flag tells whether the block could still grow into a picture. "GIF" may go on as
    // "GIF89a", but "GIF is" cannot; an open comment may precede an X bitmap, but one that is
    // closed and followed by a tag does not.
    const std::pair<QByteArray, bool> cases[] = {
        { "<p>Working", false },
        { "hi", false },
        { " <p>", false },
        { "\xEF\xBB\xBF<p>", false },
        { "GIF is", false },
        { "GIF", true },
        { "\x89PN", true },
        { "BM", true },
        { "\n#def", true },
        { "/* drawn by", true },
        { "/**/\n<p>", false },
    };
    for (const auto& [block, waits] : cases) {
        ScriptedSlave slave;
        QString outcome;
        const QPointer<VRun> run = new Scripted(slave, [&](const QString& text) { outcome = text; });
        ASSERT_TRUE(waitUntil([&] { return run && run->job(); }));
        slave.deliver(Nuv::SlaveMessage::Data, block);
        // deliver is synchronous, so a run that has decided is already gone here, without a turn
        // of the event loop.
        EXPECT_EQ(bool(run), waits) << block.constData();
        // An empty block marks the end. A run that was still waiting must now decide on what it
        // has, and none of these beginnings is a whole picture.
        if (run)
            slave.deliver(Nuv::SlaveMessage::Data); // The end of the data.
        ASSERT_TRUE(waitUntil([&] { return !run; }));
        EXPECT_EQ(outcome, "text/html") << block.constData();
    }
}

// However the server cuts an X bitmap or a portable map whose size comes after comments, it is typed as a picture; text
// is typed as soon as it shows itself, and a comment that goes on is not waited on past the length readers look at.
TEST(Probe, TypesAPictureWithCommentsTheSameInPiecesOfEverySize)
{
    const QByteArray bitmap = "/* a box */\n\n" + encodeImage(patternImage(9, 3), "xbm");
    const QByteArray longComment = "/* " + QByteArray(5000, 'x');
    // Puts a comment between the format's mark, which is three bytes with its line break, and the
    // size: "P4", the comment, then "9 3".
    const auto commented = [](const char* format) {
        const QByteArray map = encodeImage(patternImage(9, 3), format);
        return map.left(3) + "# drawn by a program that names itself at length\n" + map.mid(3);
    };
    const QByteArray pbm = commented("pbm"), pgm = commented("pgm"), ppm = commented("ppm");
    const QByteArray plainGreys
        = "P2\n# a grey map written by hand\n3 # wide\n2 # high\n# brightest:\n9\n0 3 6\n9 6 3\n";
    const struct {
        QByteArray contents;
        const char* type;
        // The comment case gives 14: twelve bytes of comment, the line break and the "<" that
        // shows it to be text. A grey or colour map is known only after its highest value, a black
        // and white one after its size. The endless comments are given up at 4096 bytes.
        qsizetype handedOverBy; // How many bytes the probe has seen at most when it decides.
    } cases[] = {
        { bitmap, "image/*", bitmap.indexOf("_bits") },
        { "/* a note */\n<p>A page that begins with a comment</p>", "text/html", 14 },
        { "\n \n<p>A page after blank lines</p>", "text/html", 4 },
        { longComment, "text/html", 4096 },
        { pbm, "image/*", pbm.indexOf("9 3\n") + 4 },
        { pgm, "image/*", pgm.indexOf("255\n") + 4 },
        { ppm, "image/*", ppm.indexOf("255\n") + 4 },
        { plainGreys, "image/*", plainGreys.indexOf("9\n0") + 2 },
        { "P3\n# the colours that this list of words names\nred green blue\n", "text/html", 48 },
        { "P6\n# " + QByteArray(5000, 'x'), "text/html", 4096 },
    };
    for (const auto& c : cases) {
        // From single bytes, where each state between two bytes is met, to the whole contents in
        // one block.
        for (const qsizetype piece : { qsizetype(1), qsizetype(2), qsizetype(5), qsizetype(64), c.contents.size() }) {
            ScriptedSlave slave;
            QString outcome;
            const QPointer<VRun> run = new Scripted(slave, [&](const QString& text) { outcome = text; });
            ASSERT_TRUE(waitUntil([&] { return run && run->job(); }));
            qsizetype seen = 0;
            while (run && seen < c.contents.size()) {
                slave.deliver(Nuv::SlaveMessage::Data, c.contents.mid(seen, piece));
                // Counts the bytes really sent, as the last piece may be shorter. The loop stops
                // as soon as the run has decided, so seen is what it needed.
                seen += std::min(piece, c.contents.size() - seen);
            }
            if (run)
                slave.deliver(Nuv::SlaveMessage::Data); // The end of the data.
            ASSERT_TRUE(waitUntil([&] { return !run; }));
            EXPECT_EQ(outcome, c.type) << c.contents.left(20).constData() << " in pieces of " << piece;
            // The run can decide only at the end of a block and so may see up to one piece more
            // than it needs: with pieces of 5, the limit of 14 is reached at 15.
            EXPECT_LE(seen, std::max(c.handedOverBy + piece, piece))
                << c.contents.left(20).constData() << " in pieces of " << piece;
        }
    }
}

// What came before the connection broke is shown, and the failure once, by whoever took the job over.
TEST(Probe, HandsOverAShortBodyWhoseConnectionThenBreaks)
{
    ScriptedSlave slave;
    int boxes = 0;
    const VMessageBox::Responder responder([&](const auto&) {
        ++boxes;
        return VMessageBox::No;
    });
    QByteArray received;
    int failure = 0;
    QPointer<Nuv::TransferJob> job;
    const QPointer<VRun> run = new Scripted(slave, [&](const QString& type) {
        EXPECT_EQ(type, "text/html");
        // Asked for inside the callback, this is the job that the probe started, so the later
        // failure goes to these connections.
        job = Nuv::get(VURL(u"http://h/"_s));
        QObject::connect(job, &Nuv::TransferJob::data, [&](auto*, const QByteArray& data) { received += data; });
        QObject::connect(job, &Nuv::Job::result, [&](Nuv::Job* ended) { failure = ended->error(); });
    });
    ASSERT_TRUE(waitUntil([&] { return run && run->job(); }));
    slave.deliver(Nuv::SlaveMessage::Data, "hi");
    // Waits for the data too: the new owner gets the bytes that the probe has read only after the
    // callback has returned.
    ASSERT_TRUE(waitUntil([&] { return !run && !received.isEmpty(); }));
    // The code is packed as a qint32 because the reader expects that exact width in the stream.
    slave.deliver(Nuv::SlaveMessage::Error, pack(qint32 { Nuv::ErrConnectionBroken }, u"h"_s));
    ASSERT_TRUE(waitUntil([&] { return !job; }));
    EXPECT_EQ(received, "hi");
    EXPECT_EQ(failure, Nuv::ErrConnectionBroken);
    // The run has ended by then, so the failure belongs to the new owner alone and the run shows
    // no box for it.
    EXPECT_EQ(boxes, 0);
}

// However its server cuts a file into blocks, the type is that of the whole start of the file.
TEST(Probe, TypesAFileAlikeWhereverItsBlocksSplitIt)
{
    const QImage image = patternImage(5, 4);
    // The texts at the end open with all or part of a picture's mark and then leave it. The last
    // has a whole PNG mark after a space, which does not count, since the mark must be at the very
    // start.
    const std::pair<QByteArray, const char*> cases[] = {
        { encodeImage(image, "png"), "image/*" },
        { encodeImage(image, "jpeg"), "image/*" },
        { "GIF87a" + QByteArray(30, '\0'), "image/*" },
        { "GIF89a" + QByteArray(30, '\0'), "image/*" },
        { encodeImage(image, "xpm"), "image/*" },
        { encodeImage(image, "bmp"), "image/*" },
        { "P1\n2 2\n1 0 0 1\n", "image/*" },
        { "P2\n1 1\n255\n7\n", "image/*" },
        { "P3\n1 1\n255\n1 2 3\n", "image/*" },
        { encodeImage(image.convertToFormat(QImage::Format_Mono), "pbm"), "image/*" },
        { encodeImage(image.convertToFormat(QImage::Format_Grayscale8), "pgm"), "image/*" },
        { encodeImage(image, "ppm"), "image/*" },
        { "BMW and other words that begin a page", "text/html" },
        { "GIF images are shown inline by most browsers", "text/html" },
        { "P1 is the first of the points to make here", "text/html" },
        { "#defined terms come first in this short page", "text/html" },
        { "\xEF\xBB\xBF<p>A page that begins with a mark", "text/html" },
        { " \x89PNG\r\n\x1A\n and some more text after it", "text/html" },
    };
    for (const auto& [contents, type] : cases) {
        // Cut once at every place, and into single bytes.
        for (qsizetype cut = 1; cut <= contents.size(); ++cut) {
            ScriptedSlave slave;
            QString outcome;
            const QPointer<VRun> run = new Scripted(slave, [&](const QString& text) { outcome = text; });
            ASSERT_TRUE(waitUntil([&] { return run && run->job(); }));
            // Blocks are cut bytes long: 15 bytes with a cut of 6 arrive as 6, 6 and 3. In the
            // last round the cut equals the length, and single bytes are sent instead of one whole
            // block.
            const bool bytewise = cut == contents.size();
            for (qsizetype at = 0; run && at < contents.size(); at += bytewise ? 1 : cut)
                slave.deliver(Nuv::SlaveMessage::Data, contents.mid(at, bytewise ? 1 : cut));
            if (run)
                slave.deliver(Nuv::SlaveMessage::Data); // The end of the data.
            ASSERT_TRUE(waitUntil([&] { return !run; }));
            EXPECT_EQ(outcome, type) << contents.left(8).toHex().constData() << " cut " << cut;
        }
    }
}

TEST(Probe, AnExternalHandlerGetsTheUrlAsOneArgumentAndDefaultSignalSettings)
{
    VGlobal::config()->setGroup(u"External Protocols"_s);
    // The handler writes the signal mask first and the argument last, so a complete "out" means
    // that "ignored" is complete too.
    VGlobal::config()->writeEntry(
        u"mailto"_s, "grep ^SigIgn: /proc/self/status >\"$HOME/ignored\"; printf '[%s]' >\"$HOME/out\"");
    // An ignored signal stays ignored across exec, so the handler inherits this unless it is reset
    // before the start.
    std::signal(SIGPIPE, SIG_IGN);
    // The quote, the semicolon and the substitutions would all act if the url were pasted into the
    // command line; they must arrive as plain characters. The run reports "error" because an
    // external handler yields no type.
    EXPECT_EQ(probe(u"mailto:a';touch${IFS}x;$(id)"_s), "error");
    // The handler is a process of its own and may still be writing when the run has ended; the
    // closing bracket is its last byte.
    ASSERT_TRUE(waitUntil([] { return readFile(u"out"_s).endsWith(']'); }));
    EXPECT_EQ(readFile(u"out"_s), '[' + VURL("mailto:a';touch${IFS}x;$(id)").url().toLatin1() + ']');
    // The C library keeps two signals of its own ignored, and installs their handlers where it needs them.
    constexpr quint64 librarySignals = 3ULL << 31;
    // The mask is hexadecimal, with signal n at bit n - 1. SIGPIPE, number 13, would show as 1000
    // had it stayed ignored; the two bits taken out are signals 32 and 33.
    EXPECT_EQ(readFile(u"ignored"_s).split('\t').last().toULongLong(nullptr, 16) & ~librarySignals, 0u);
}

} // namespace
