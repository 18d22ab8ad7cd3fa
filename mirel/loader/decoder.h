// Turns the bytes of one document into text as they arrive. Unless the encoding is fixed, it holds the bytes back
// while it looks for a byte-order mark or a META charset in the head.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QTextCodec;
class QTextDecoder;

namespace mirel {

class Decoder {
public:
    Decoder();
    ~Decoder();

    // False, and the codec stays, when the name is empty or unknown. A forced encoding ends the search.
    bool setEncoding(const QByteArray& name, bool force = false);
    // The encoding that the response declares: no META tag changes it, but a byte-order mark still does.
    bool setDeclaredEncoding(const QByteArray& name);
    // The bytes are plain text, not HTML: a byte-order mark can still name their encoding, but no META tag.
    void setPlainText() { m_plainText = true; }
    // The bytes are XML: the declaration at their start may name their encoding, as a META tag does in HTML. When
    // neither names one, they are in UTF-8.
    void setXml() { m_xml = m_xmlPage = true; }

    // Null while bytes are held back.
    QString decode(QByteArrayView bytes);
    // What is still held back when the document ends.
    QString flush();

    QByteArray encoding() const { return m_encoding; } // The name that chose the codec in use.
    QByteArray xmlEncoding() const { return m_xmlEncoding; } // The one that an XML page's own bytes chose, if any.
    QTextCodec* codec() const { return m_codec; }
    bool visuallyOrdered() const { return m_visuallyOrdered; }

private:
    void setCodec(QTextCodec* codec);
    bool isDecided() const { return m_fixed || m_bodyBegun; }
    void readByteOrderMark();
    void readXmlDeclaration();
    void readAsUtf8();
    void scanHead();
    bool findTagStart();
    bool scanTag();
    void readMetaCharset(const QByteArray& attributes);
    QString convertHeldBack(bool atEnd);
    QString convert(QByteArray bytes);

    QTextCodec* m_codec = nullptr;
    std::unique_ptr<QTextDecoder> m_decoder;
    bool m_decoderStarted = false; // It has been given bytes, or text has been converted before it.
    QByteArray m_encoding;
    QByteArray m_xmlEncoding;
    QByteArray m_heldBack;
    QByteArray m_unfinished; // The start of a UTF-8 sequence cut at the end of the last bytes.
    qsizetype m_scanned = 0; // The scan resumes here, at an incomplete tag or the end.
    qsizetype m_searchedForTagEnd = 0;
    qsizetype m_lastMetaEnd = 0;
    bool m_inIso2022Letters = false; // At the scan position, in ISO-2022-JP bytes that stand for no ASCII.
    enum class ShiftedRun { None, Iso2022Kr, Hz };
    ShiftedRun m_shiftedRun = ShiftedRun::None; // At the scan position, in a run of double-byte letters.
    // How far the look for the end of a shifted run has gone, so that shifts within the same bytes, or the same bytes
    // given more after them, are not looked over again. HZ letters are pairs: one look for each alignment.
    struct LookAhead {
        qsizetype from = -1;
        qsizetype at = 0; // Where it stopped, or where it goes on when more bytes come.
        std::optional<bool> takenBack;
    };
    LookAhead m_hzLookAhead[2];
    LookAhead m_krLookAhead;
    static std::optional<bool> isTakenBack(const QByteArray& bytes, qsizetype from, bool hz, LookAhead& seen);
    bool m_bodyBegun = false;
    bool m_fixed = false;
    bool m_visuallyOrdered = false;
    bool m_plainText = false;
    bool m_xml = false; // Until the declaration has been read, or its place has passed.
    bool m_xmlPage = false;
    bool m_markMayFollow = false; // The encoding is fixed, but not against a byte-order mark.
};

} // namespace mirel
