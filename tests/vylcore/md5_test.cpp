/*
 * Computes MD5 digests from pieces, whole texts and files. Pieces go in through update(), and
 * finalize() must come before the digest is read, while the constructors that take data finish by
 * themselves. Calls in the wrong order set an error that stays with the object.
 */
#include "vylcore/vmd5.h"

#include "tests/support/environment.h"

#include <QFile>

#include <cstdio>

#include <fcntl.h>
#include <gtest/gtest.h>

using namespace Test;

namespace {

constexpr char abcDigest[] = "900150983cd24fb0d6963f7d28e17f72";

TEST(Md5, DigestsPiecesAndStartsAfreshAfterReset)
{
    VMD5 md5;
    md5.update("a");
    md5.update(QByteArray("b"));
    md5.update(QString("c"));
    md5.finalize();
    EXPECT_EQ(md5.hexDigest(), abcDigest);
    EXPECT_TRUE(md5.verify(QByteArray::fromHex(abcDigest).constData(), VMD5::DigestType::Raw));
    // Hexadecimal digests are compared exactly, so capital letters don't match.
    EXPECT_FALSE(md5.verify(QByteArray(abcDigest).toUpper().constData(), VMD5::DigestType::Hex));

    // This form digests the given data from the start. The result is that of one zero byte, with
    // nothing left of the "abc" from before.
    EXPECT_TRUE(md5.verify(QByteArray(1, '\0'), "93b885adfe0da089cdf634904fd59f71", VMD5::DigestType::Hex));
}

TEST(Md5, MisuseIsAnErrorThatStays)
{
    // Room for 32 digits and the final zero.
    char buffer[33] = "untouched";
    VMD5 unfinished;
    unfinished.hexDigest(buffer);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(unfinished.error(), VMD5::Error::NotFinalized);

    VMD5 finished("abc");
    finished.update("d");
    EXPECT_TRUE(finished.rawDigest().isNull());
    // The digest would match, but the late update() has set the error, and verify() refuses from
    // then on.
    EXPECT_FALSE(finished.verify(abcDigest, VMD5::DigestType::Hex));
    finished.hexDigest(buffer);
    EXPECT_STREQ(buffer, abcDigest);
}

TEST(Md5, ReadsAFileAndClosesItEvenAfterAnError)
{
    const QByteArray contents(3000, 'x');
    const QByteArray path = QFile::encodeName(writeFile("data", contents));
    EXPECT_EQ(VMD5(std::fopen(path, "r")).hexDigest(), VMD5(contents).hexDigest());

    FILE* unreadable = std::fopen(path, "w");
    // Taken beforehand, because the stream may not be touched once VMD5 has closed it. On a closed
    // descriptor fcntl() returns -1.
    const int descriptor = fileno(unreadable);
    EXPECT_EQ(VMD5(unreadable).error(), VMD5::Error::CannotReadFile);
    EXPECT_EQ(fcntl(descriptor, F_GETFD), -1);
}

} // namespace
