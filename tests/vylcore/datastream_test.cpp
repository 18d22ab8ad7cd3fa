/*
 * Packs values and compares the result byte by byte, so that the layout itself is fixed and not
 * just the round trip. Values follow one another without type marks, so unpack() has to be given
 * the types in the order in which they were packed.
 */
#include "tests/support/environment.h"
#include "vylcore/datastream.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

TEST(DataStream, WritesTheWireForms)
{
    // The count of a CString includes its final zero, so "ab" has 3 where a QByteArray has 2. Map
    // entries are written in key order.
    const struct {
        QByteArray bytes;
        const char* hex;
    } cases[] = {
        { pack(CString { "ab" }), "00000003616200" },
        { pack(CString { "" }), "0000000100" },
        { pack(CString {}), "00000000" },
        { pack(QByteArray("ab"), QByteArray()), "00000002616200000000" },
        { pack(QString("a"), QString()), "000000020061ffffffff" },
        { pack(qint32(-2), true), "fffffffe01" },
        { pack(QMap<QString, QString> { { "b", "" }, { "a", "" } }),
            "000000020000000200610000000000000002006200000000" },
    };
    for (const auto& [bytes, hex] : cases)
        EXPECT_EQ(bytes.toHex(), hex);
}

TEST(DataStream, ReadsTextBackAndNoticesTruncation)
{
    const QByteArray bytes = pack(CString { "ab" }, CString { "" }, CString {});
    CString text, empty, null;
    ASSERT_TRUE(unpack(bytes, text, empty, null));
    EXPECT_EQ(text.text, "ab");
    EXPECT_TRUE(empty.text.isEmpty() && !empty.text.isNull());
    EXPECT_TRUE(null.text.isNull());
    // Six bytes hold the count of 3 and just two of the bytes it promises, so reading must fail.
    EXPECT_FALSE(unpack(bytes.first(6), text));
}

} // namespace
