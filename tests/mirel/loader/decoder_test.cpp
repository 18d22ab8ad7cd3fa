#include "mirel/dom-core/walkcounter.h"
#include "mirel/loader/decoder.h"
#include "tests/support/environment.h"

#include <QTextCodec>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mirel::Decoder;

namespace {

QString decodeInPieces(Decoder& decoder, const QByteArray& bytes, qsizetype pieceLength)
{
    QString text;
    for (qsizetype at = 0; at < bytes.size(); at += pieceLength)
        text += decoder.decode(bytes.mid(at, pieceLength));
    return text + decoder.flush();
}

TEST(Decoder, FindsTheEncodingHoweverTheBytesAreCut)
{
    const struct {
        QByteArray bytes;
        QString ending;
    } cases[] = {
        { "plain \xB1", u"plain ±"_s },
        { "<html><head><base href=x><title>\xB1</title><META content='text/html; charset=ISO-8859-2'>",
            u"ą</title><META content='text/html; charset=ISO-8859-2'>"_s },
        { "<meta charset=foo><meta charset=\"utf-8\"><p>\xC4\x85", u"<p>ą"_s },
        { "<meta content='charset=foo; charset=iso8859-2'>\xB1", u"ą"_s },
        { "<meta charset=utf-16><p>ab", u"<p>ab"_s },
        { "</head><meta charset=iso-8859-2>\xB1", u"±"_s },
        { "<meta content='<b>'><meta charset=iso-8859-2>\xB1", u"±"_s },
        { "<script>a<b </script><meta charset=iso-8859-2>\xB1", u"±"_s },
        { "\xFF\xFE"
          "a\0\x05\x01"_ba,
            u"aą"_s },
        { "\xFE\xFF\0a\x01\x05"_ba, u"aą"_s },
        { "<title>\xFF\xFE", u"<title>ÿþ"_s },
        { "<p>a\0b"_ba, u"a b"_s },
        // In ISO-2022-JP, the double-byte letters 受信 and the katakana ｼ hold a '<' and a letter that are no tag.
        { "<title>\x1b$B<u?.\x1b(I<A\x1b(B</title><meta charset=iso-2022-jp><p>\x1b$B<u\x1b(B", u"<p>受"_s },
        { "<title>\x1b$(D\x1b$B<u?.\x1b(J</title><meta charset=iso-2022-jp>\x1b$B<u\x1b(B", u"受"_s },
        { "\x1b$)C<p><meta charset=iso-2022-jp>\x1b$B<u\x1b(B", u"\x1b$B<u\x1b(B"_s },
        { "<title>\x1b$B?.\x1b$)C<u\x1b(B</title><meta charset=iso-2022-jp>\x1b$B<u\x1b(B", u"受"_s },
        // In ISO-2022-KR between SO and SI, and in HZ between "~{" and "~}", the letters 셸 and 夹 are "<P".
        { "\x1b$)C<title>\x0e<P\x0f</title><meta charset=iso-2022-kr><p>\x0e<P\x0f", u"<p>셸"_s },
        { "<title>~{<P~}</title><meta charset=hz-gb-2312><p>~{<P~}", u"<p>夹"_s },
        // The second halves of 文件 and 政 are '~', just before "~}"; in the Korean run "~}" is two halves of letters.
        { "<title>~{ND<~~}</title><meta charset=hz-gb-2312><p>~{<P~}", u"<p>夹"_s },
        { "<title>~{U~~}</title><meta charset=hz-gb-2312><p>~{<P~}", u"<p>夹"_s },
        { "\x1b$)C<title>\x0e\x30~}\x21<P\x0f</title><meta charset=iso-2022-kr><p>\x0e<P\x0f", u"<p>셸"_s },
        { "<title>~~{</title><meta charset=iso-8859-2>\xB1", u"ą"_s },
        { "<title>a ~{ b</title><meta charset=iso-8859-2>\xB1", u"ą"_s },
        { "<script>a = b~{c\n</script><meta charset=iso-8859-2>\xB1", u"ą"_s },
        // A shift that its line never takes back is no run of letters: the tags after it count. A run after it on
        // the same line is looked at afresh.
        { "<title>a~{ b~{<P~}</title><meta charset=iso-8859-2>\xB1", u"ą"_s },
        { "<link href=\"/~{x}.css\"><meta charset=iso-8859-2>\xB1", u"ą"_s },
        { "<title>a\x0e"
          "b</title><meta charset=iso-8859-2>\xB1",
            u"ą"_s },
    };
    for (const auto& [bytes, ending] : cases) {
        for (const qsizetype pieceLength : { 1, 7, 1000 }) {
            Decoder decoder;
            const QString text = decodeInPieces(decoder, bytes, pieceLength);
            EXPECT_EQ(text.right(ending.size()), ending) << bytes.data() << " in pieces of " << pieceLength;
        }
    }
}

// A shift that is never taken back looks for the end of its run. Neither each of a line of such shifts nor each
// piece that comes after one may look over the same bytes again: a head eight times as long is looked over at most
// about eight times as much.
TEST(Decoder, LooksOverTheBytesAfterShiftsThatAreNeverTakenBackOnce)
{
    const struct {
        QByteArray run;
        qsizetype pieceLength;
    } cases[] = {
        { "~{"_ba, 1 << 20 },
        { "~{"_ba, 64 },
        { "~{"_ba, 1 },
        { "a~{"_ba, 1 << 20 },
        { "~{a"_ba, 64 },
        { "\x0e"_ba, 64 },
    };
    for (const auto& row : cases) {
        const auto lookedAheadAt = [&row](int count) {
            const uint64_t before = DOM::WalkCounter::lookedAhead();
            const QByteArray head = "<title>" + row.run.repeated(count) + "\n</title><meta charset=iso-8859-2>\xB1";
            Decoder decoder;
            EXPECT_EQ(decodeInPieces(decoder, head, row.pieceLength).right(1), u"ą"_s)
                << row.run.data() << row.pieceLength;
            return DOM::WalkCounter::lookedAhead() - before;
        };
        EXPECT_LE(lookedAheadAt(8192), 9 * lookedAheadAt(1024))
            << row.run.data() << " in pieces of " << row.pieceLength;
    }
    // Bytes that come in many pieces after a stray SO are looked over as they come, not again with each piece.
    const uint64_t before = DOM::WalkCounter::lookedAhead();
    const QByteArray head = "<title>\x0e" + "a"_ba.repeated(1 << 16) + "\n</title><meta charset=iso-8859-2>\xB1";
    Decoder decoder;
    EXPECT_EQ(decodeInPieces(decoder, head, 64).right(1), u"ą"_s);
    EXPECT_LE(DOM::WalkCounter::lookedAhead() - before, uint64_t(2 * head.size()));
}

TEST(Decoder, TakesTheUtf8MarkForTheEncodingAndLeavesItOutOfTheText)
{
    const struct {
        QByteArray bytes;
        QByteArray forced;
        QString text;
    } cases[] = {
        { "\xEF\xBB\xBFh\xC3\xA9 <meta charset=iso-8859-2><p>\xC4\x85", {}, u"hé <meta charset=iso-8859-2><p>ą"_s },
        { "\xEF\xBB\xBF", {}, u""_s },
        { "\xEF\xBB\xBF\xEF\xBB\xBFx", {}, u"\uFEFFx"_s },
        { "\xEF\xBB\xBF\xC3\xA9", "utf-8", u"é"_s },
        { "<p>\xEF\xBB\xBF", {}, u"<p>ï»¿"_s },
        { "\xEF\xBB<p>", {}, u"ï»<p>"_s },
    };
    for (const auto& [bytes, forced, text] : cases) {
        for (const qsizetype pieceLength : { 1, 2, 1000 }) {
            Decoder decoder;
            if (!forced.isEmpty())
                decoder.setEncoding(forced, true);
            EXPECT_EQ(decodeInPieces(decoder, bytes, pieceLength), text)
                << bytes.data() << " in pieces of " << pieceLength;
            EXPECT_EQ(decoder.codec()->mibEnum(), forced.isEmpty() && !bytes.startsWith("\xEF\xBB\xBF") ? 4 : 106);
        }
    }
}

TEST(Decoder, TakesAMarkOverTheDeclaredEncodingButNoMetaTag)
{
    const struct {
        QByteArray bytes;
        QString text;
        int mib;
    } cases[] = {
        { "\xEF\xBB\xBFh\xC3\xA9", u"hé"_s, 106 },
        { "\xFF\xFE"
          "a\0\x05\x01"_ba,
            u"aą"_s, 1015 },
        { "\xFE\xFF\0a\x01\x05"_ba, u"aą"_s, 1015 },
        { "<meta charset=iso-8859-2>\xB1", u"<meta charset=iso-8859-2>±"_s, 4 },
        { "\xEF\xBBx", u"ï»x"_s, 4 },
        { "\xFE", u"þ"_s, 4 },
        { "\xFFx\xEF\xBB\xBF", u"ÿxï»¿"_s, 4 },
    };
    for (const auto& [bytes, text, mib] : cases) {
        for (const qsizetype pieceLength : { 1, 2, 1000 }) {
            Decoder decoder;
            EXPECT_TRUE(decoder.setDeclaredEncoding("iso-8859-1"));
            EXPECT_EQ(decodeInPieces(decoder, bytes, pieceLength), text)
                << bytes.data() << " in pieces of " << pieceLength;
            EXPECT_EQ(decoder.codec()->mibEnum(), mib) << bytes.data();
        }
    }
    Decoder declared;
    declared.setDeclaredEncoding("iso-8859-1");
    EXPECT_EQ(declared.decode("abc"), "abc"); // Nothing is held back once a mark could have been read.
    EXPECT_EQ(declared.decode("\xFE\xFF"), "þÿ");

    Decoder forced; // The user's choice wins over a mark.
    forced.setEncoding("iso-8859-1", true);
    EXPECT_EQ(decodeInPieces(forced, "\xEF\xBB\xBFx", 1), "ï»¿x");
}

TEST(Decoder, ReadsPlainTextWithoutLookingForMetaTags)
{
    const struct {
        QByteArray bytes;
        QString text;
        int mib;
    } cases[] = {
        { "<meta charset=iso-8859-2>\xB1", u"<meta charset=iso-8859-2>±"_s, 4 },
        { "\xEF\xBB\xBF<meta charset=iso-8859-2>\xC4\x85", u"<meta charset=iso-8859-2>ą"_s, 106 },
        { "\xB1", u"±"_s, 4 },
    };
    for (const auto& [bytes, text, mib] : cases) {
        for (const qsizetype pieceLength : { 1, 1000 }) {
            Decoder decoder;
            decoder.setPlainText();
            EXPECT_EQ(decodeInPieces(decoder, bytes, pieceLength), text)
                << bytes.data() << " in pieces of " << pieceLength;
            EXPECT_EQ(decoder.codec()->mibEnum(), mib);
        }
    }
    Decoder decoder;
    decoder.setPlainText();
    EXPECT_EQ(decoder.decode("abc"), "abc"); // Nothing is held back once a mark could have been read.
    EXPECT_EQ(decoder.decode("\xEF\xBB\xBF"), "ï»¿");
}

TEST(Decoder, ReadsAnXmlPageInTheEncodingOfItsDeclarationElseInUtf8)
{
    const struct {
        QByteArray bytes;
        QString text;
        int mib;
    } cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p>\xC3\xA9", u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><p>é"_s,
            106 },
        { "<?xml version='1.0' encoding = 'iso-8859-2' ?>\n<html><meta charset=utf-8><p>\xB1",
            u"<?xml version='1.0' encoding = 'iso-8859-2' ?>\n<html><meta charset=utf-8><p>ą"_s, 5 },
        // Unknown, wide or not at the start, a declaration names nothing: a META tag still may, and else the page is
        // in UTF-8, as is one with no declaration at all.
        { "<?xml version=\"1.0\" encoding=\"x-none\"?><meta charset=iso-8859-2><p>\xB1",
            u"<?xml version=\"1.0\" encoding=\"x-none\"?><meta charset=iso-8859-2><p>ą"_s, 5 },
        { "<?xml version=\"1.0\" encoding=\"UTF-16\"?><p>\xC3\xA9",
            u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><p>é"_s, 106 },
        { " <?xml version=\"1.0\" encoding=\"iso-8859-2\"?><p>\xC3\xA9",
            u" <?xml version=\"1.0\" encoding=\"iso-8859-2\"?><p>é"_s, 106 },
        { "<?xml version=\"1.0\"?><p encoding='iso-8859-2'>\xC3\xA9",
            u"<?xml version=\"1.0\"?><p encoding='iso-8859-2'>é"_s, 106 },
        { "<html><p>\xC3\xA9", u"<html><p>é"_s, 106 },
        { "<?xml-stylesheet href='s.css' encoding='iso-8859-2'?><p>\xC3\xA9",
            u"<?xml-stylesheet href='s.css' encoding='iso-8859-2'?><p>é"_s, 106 },
        { "<?xml\tencoding='iso-8859-2'?><p>\xB1", u"<?xml\tencoding='iso-8859-2'?><p>ą"_s, 5 },
        { "<?xml\nencoding='iso-8859-2'?><p>\xB1", u"<?xml\nencoding='iso-8859-2'?><p>ą"_s, 5 },
        { "<?xml?><?xml encoding='iso-8859-2'?><p>\xC3\xA9", u"<?xml?><?xml encoding='iso-8859-2'?><p>é"_s, 106 },
        { "<?XML encoding='iso-8859-2'?><p>\xC3\xA9", u"<?XML encoding='iso-8859-2'?><p>é"_s, 106 },
        { QByteArray("<?xml\0encoding='iso-8859-2'?><p>\xC3\xA9", 34), u"<?xml encoding='iso-8859-2'?><p>é"_s, 106 },
        { "<?xml-stylesheet href='s.css'?><meta charset=iso-8859-2><p>\xB1",
            u"<?xml-stylesheet href='s.css'?><meta charset=iso-8859-2><p>ą"_s, 5 },
        { "<html><head><meta charset=iso-8859-2></head><p>\xB1", u"<html><head><meta charset=iso-8859-2></head><p>ą"_s,
            5 },
    };
    for (const auto& [bytes, text, mib] : cases) {
        for (const qsizetype pieceLength : { 1, 4, 5, 6, 7, 1000 }) {
            Decoder decoder;
            decoder.setXml();
            decoder.setEncoding("iso-8859-1");
            EXPECT_EQ(decodeInPieces(decoder, bytes, pieceLength), text)
                << bytes.data() << " in pieces of " << pieceLength;
            EXPECT_EQ(decoder.codec()->mibEnum(), mib) << bytes.data();
            EXPECT_EQ(decoder.xmlEncoding(), decoder.codec()->mibEnum() == 106 ? "utf-8" : decoder.encoding());
        }
    }
    Decoder marked;
    marked.setXml();
    EXPECT_EQ(decodeInPieces(marked, "\xEF\xBB\xBF<?xml-stylesheet encoding='iso-8859-2'?>\xC3\xA9", 5),
        "<?xml-stylesheet encoding='iso-8859-2'?>é");
    // The response's own encoding wins, and an HTML page has no such declaration.
    Decoder declared;
    declared.setXml();
    declared.setDeclaredEncoding("iso-8859-1");
    EXPECT_EQ(decodeInPieces(declared, "<?xml encoding='utf-8'?>\xC3\xA9", 1000), "<?xml encoding='utf-8'?>Ã©");
    Decoder html;
    html.setEncoding("iso-8859-1");
    EXPECT_EQ(decodeInPieces(html, "<?xml encoding='utf-8'?>\xC3\xA9", 1000), "<?xml encoding='utf-8'?>Ã©");
}

TEST(Decoder, KeepsWhatFollowsABrokenUtf8SequenceHoweverTheBytesAreCut)
{
    // Broken sequences that the next one breaks off, the first of them before the character that a mark stands for.
    const QByteArray body
        = "\xC3\xEF\xBB\xBF<p>a\xC3z\xE2\x82y\xF0\x9F\x98x\xED\xA0\x80w\xC0\xAFv\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\xA9"
          "\xC3\xE4\xB8\xA2\xE4\xB8\xC3\xA9\xC3\xC3<\xF0\x9F";
    // The encoding forced, given by a mark, and found in the head after the first bytes.
    for (const QByteArray& head :
        { QByteArray(), QByteArray("\xEF\xBB\xBF"), QByteArray("<title>t</title><meta charset=utf-8>") }) {
        const QByteArray bytes = head + body;
        const auto decoder = [&head] {
            auto decoder = std::make_unique<Decoder>();
            decoder->setEncoding(head.isEmpty() ? "utf-8" : "iso-8859-1", head.isEmpty());
            return decoder;
        };
        const QString text = decodeInPieces(*decoder(), bytes, bytes.size());
        EXPECT_EQ(QString(text).remove(u'\uFFFD'),
            QString::fromLatin1(head.startsWith('<') ? head : "") + u"\uFEFF<p>azyxwv€😀é丢é<"_s)
            << head.data();
        EXPECT_TRUE(text.endsWith(u'\uFFFD')) << head.data(); // The cut sequence at the end shows as broken.
        for (const qsizetype pieceLength : { 1, 2, 3 })
            EXPECT_EQ(decodeInPieces(*decoder(), bytes, pieceLength), text)
                << head.data() << " in pieces of " << pieceLength;
    }
}

TEST(Decoder, HoldsTheHeadBackUnlessTheEncodingIsForced)
{
    Decoder searching;
    EXPECT_TRUE(searching.decode("<title>t</title>").isNull());
    EXPECT_EQ(searching.decode("<p>"), "<title>t</title><p>");

    Decoder forced;
    EXPECT_FALSE(forced.setEncoding("no-such", true));
    EXPECT_TRUE(forced.setEncoding("UTF-8", true));
    EXPECT_EQ(forced.decode("<meta charset=iso-8859-2>\xC4\x85").back(), u'ą');
    EXPECT_EQ(forced.encoding(), "utf-8");
}

// A form without ACCEPT-CHARSET is sent in the encoding that this names.
TEST(Decoder, NamesTheEncodingItReadsIn)
{
    const struct {
        QByteArray bytes;
        QByteArray encoding;
    } cases[] = {
        { "<meta charset=foo><p>\x93\xfa", "shift_jis" },
        { "<meta charset=foo><meta charset=EUC-JP><p>\xc6\xfc", "euc-jp" },
        { "<meta charset=VISUAL><p>\xe0", "iso8859-8" },
        { "\xEF\xBB\xBF<meta charset=foo><p>\xe6\x97\xa5", "utf-8" },
    };
    for (const auto& [bytes, encoding] : cases) {
        Decoder decoder;
        EXPECT_FALSE(decoder.setDeclaredEncoding("no-such"));
        EXPECT_TRUE(decoder.setEncoding("Shift_JIS"));
        const QString text = decodeInPieces(decoder, bytes, 1);
        EXPECT_EQ(decoder.encoding(), encoding) << bytes.data();
        EXPECT_TRUE(text.endsWith(u"日"_s) || text.endsWith(u"א"_s)) << bytes.data();
    }
}

TEST(Decoder, TellsVisualFromLogicalHebrewByName)
{
    for (const auto& [name, visual] : { std::pair("visual", true), { "ISO-8859-8", true }, { "iso-8859-8-i", false },
             { "csISO88598I", false }, { "logical", false }, { "csiso88598e", true } }) {
        Decoder decoder;
        decoder.setEncoding(name, true);
        EXPECT_EQ(decoder.decode("\xE0"), u"א"_s) << name;
        EXPECT_EQ(decoder.visuallyOrdered(), visual) << name;
    }
    // Unicode is in logical order, whatever the reply says.
    for (const QByteArray& marked : { "\xEF\xBB\xBF\xD7\x90"_ba, "\xFF\xFE\xD0\x05"_ba, "\xE0"_ba }) {
        Decoder decoder;
        decoder.setDeclaredEncoding("iso-8859-8");
        EXPECT_EQ(decodeInPieces(decoder, marked, 1), u"א"_s) << marked.toHex().data();
        EXPECT_EQ(decoder.visuallyOrdered(), marked.size() == 1) << marked.toHex().data();
    }
    // Nor does the default decide once the page names its encoding.
    const struct {
        QByteArray bytes;
        bool visual;
    } pages[] = {
        { "<meta charset=utf-8><p>\xD7\x90", false },
        { "<meta charset=windows-1255><p>\xE0", false },
        { "<meta charset=iso-8859-8><p>\xE0", true },
        { "<meta charset=no-such><p>\xE0", true },
    };
    for (const auto& [bytes, visual] : pages) {
        Decoder decoder;
        decoder.setEncoding("iso-8859-8");
        EXPECT_TRUE(decodeInPieces(decoder, bytes, 1).endsWith(u"א"_s)) << bytes.data();
        EXPECT_EQ(decoder.visuallyOrdered(), visual) << bytes.data();
    }
    Decoder xml;
    xml.setXml();
    xml.setEncoding("iso-8859-8");
    EXPECT_EQ(xml.decode("<p>\xD7\x90</p>"), u"<p>א</p>"_s);
    EXPECT_FALSE(xml.visuallyOrdered());
}

} // namespace
