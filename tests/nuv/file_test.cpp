#include "nuv/file.h"
#include "nuv/metadata.h"
#include "nuv/slaveprotocol.h"
#include "tests/dropin/pipes.h"
#include "tests/support/environment.h"
#include "vylcore/datastream.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Test;

TEST(FileHandler, AnUnreadableDirectoryIsAnError)
{
    const QByteArray path = QByteArray("/tmp/wand-unreadable-") + QByteArray::number(getpid());
    ASSERT_EQ(mkdir(path.constData(), 0), 0);
    Pipes pipes;
    Nuv::File handler;
    handler.setConnection(std::move(pipes.slave));

    // Root may read anything; for other users these two calls do nothing.
    constexpr uid_t nobody = 65534;
    setfsuid(nobody);
    handler.get(VURL(path.constData()));
    setfsuid(geteuid());
    rmdir(path.constData());

    const auto frames = pipes.gui->readRemaining();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, pack(Nuv::ErrCannotEnterDirectory, QString(path)));
}

// Markup stays markup; any other text is plain text to the browser, which shows it as it is.
TEST(FileHandler, TellsTheTypeOfAFileByItsNameAndOtherwiseByItsBytes)
{
    const struct {
        const char* name;
        QByteArray contents;
        const char* type;
    } cases[] = {
        { "notes.txt", "a <b>", "text/plain" },
        { "README", "Read me", "text/plain" },
        { "main.c", "int main;", "text/plain" },
        { "run.sh", "#!/bin/sh\necho\n", "text/plain" },
        { "noname", "plain words\n", "text/plain" },
        { "page.html", "plain words", "text/html" },
        { "page.html.en", "<!DOCTYPE html><p>", "text/html" },
        { "page.html.en", "<p>Hello", "text/html" },
        { "page.shtml", "<p>Hello", "text/html" },
        { "page.htm", "Hello", "text/html" },
        { "saved", "\xEF\xBB\xBF\n <p>Hello", "text/html" },
        { "index.php", "<?php echo 1; ?><p>", "text/html" },
        { "source.txt", "<p>Hello", "text/plain" },
        { "less.c", "a < b", "text/plain" },
        { "page.xhtml", "<?xml version='1.0'?><html xmlns='http://www.w3.org/1999/xhtml'/>", "application/xhtml+xml" },
        { "dot.png", "\x89PNG\r\n\x1a\n", "image/png" },
    };
    for (const auto& [name, contents, type] : cases) {
        Pipes pipes;
        Nuv::File handler;
        handler.setConnection(std::move(pipes.slave));
        handler.get(VURL(writeFile(QString::fromLatin1(name), contents)));

        Nuv::MetaData metaData;
        for (const Nuv::Task& frame : pipes.gui->readRemaining()) {
            if (frame.command == int(Nuv::SlaveMessage::MetaData))
                unpack(frame.data, metaData);
        }
        EXPECT_EQ(metaData.value("content-type"), type) << name;
    }
}

// The name on disk is no UTF-8, so the path that the URL decodes to names no file: the bytes are those of the file
// that the name's bytes open.
TEST(FileHandler, TellsTheTypeOfAFileNamedInNoUtf8ByItsBytes)
{
    const QByteArray directory = QFile::encodeName(homePath(u"bytes"_s));
    ASSERT_EQ(mkdir(directory.constData(), 0700), 0);
    const struct {
        const char* name;
        QByteArray contents;
        const char* type;
    } cases[] = {
        { "\xFC"
          "ber",
            "<p>Hello", "text/html" },
        { "\xFC"
          "ber.txt",
            "<p>Hello", "text/plain" },
        { "\xFC"
          "ber.html",
            "plain words", "text/html" },
        { "d\xE9", "\x89PNG\r\n\x1a\n", "image/png" },
    };
    for (const auto& [name, contents, type] : cases) {
        const QByteArray path = directory + '/' + name;
        const int descriptor = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_EQ(write(descriptor, contents.constData(), contents.size()), contents.size());
        close(descriptor);

        Pipes pipes;
        Nuv::File handler;
        handler.setConnection(std::move(pipes.slave));
        handler.get(VURL(u"file:"_s + QString::fromLatin1(directory + '/' + QByteArray(name).toPercentEncoding())));
        unlink(path.constData());

        Nuv::MetaData metaData;
        QByteArray body;
        for (const Nuv::Task& frame : pipes.gui->readRemaining()) {
            if (frame.command == int(Nuv::SlaveMessage::MetaData))
                unpack(frame.data, metaData);
            else if (frame.command == int(Nuv::SlaveMessage::Data))
                body += frame.data;
        }
        EXPECT_EQ(metaData.value("content-type"), type) << name;
        EXPECT_EQ(body, contents) << name;
    }
    rmdir(directory.constData());
}

// A pipe that takes the file's name after the handler has looked at it is not waited on, nor served as an empty file.
// The other thread swaps the two under the name while the handler serves it, and lets a reader that waits on the pipe
// go by opening it for writing.
TEST(FileHandler, DoesNotServeAPipeThatTakesTheNameOfAFile)
{
    const QByteArray name = QFile::encodeName(homePath(u"swapped"_s));
    const QByteArray file = name + ".file", pipe = name + ".pipe";
    std::atomic<bool> done = false;
    std::thread swapper([&] {
        while (!done) {
            const int descriptor = open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            EXPECT_EQ(write(descriptor, "hello", 5), 5);
            close(descriptor);
            mkfifo(pipe.constData(), 0600);
            rename(file.constData(), name.constData());
            rename(pipe.constData(), name.constData());
            for (int attempt = 0; attempt < 50; ++attempt) {
                if (const int writer = open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
                    close(writer);
            }
        }
    });
    int emptyFiles = 0;
    for (int request = 0; request < 3000; ++request) {
        Pipes pipes;
        const int slaveInput = pipes.slave->fd_from();
        {
            Nuv::File handler;
            handler.setConnection(std::move(pipes.slave));
            handler.get(VURL(QString::fromLatin1(name)));
        }
        bool finished = false;
        QByteArray body;
        for (const Nuv::Task& frame : pipes.gui->readRemaining()) {
            finished |= frame.command == int(Nuv::SlaveMessage::Finished);
            if (frame.command == int(Nuv::SlaveMessage::Data))
                body += frame.data;
        }
        emptyFiles += finished && body.isEmpty();
        // Pipes leave their input descriptors open, and so many requests would run out of them under a usual limit.
        close(slaveInput);
        close(pipes.gui->fd_from());
    }
    done = true;
    swapper.join();
    EXPECT_EQ(emptyFiles, 0);
}
