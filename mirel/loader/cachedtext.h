// Cached style sheets and scripts: decoded once, when all their bytes are there. A failed load gives an empty text.
//
// The encoding is the first of: a byte-order mark, the reply's charset, for a sheet the `@charset` rule that begins
// its bytes, the hint of the request (the element's charset, or the encoding of the document or sheet that asked),
// the locale's. A name that the charset service does not know counts as none.
#pragma once

#include "mirel/loader/cachedobject.h"

class QTextCodec;

namespace mirel {

class CachedText : public CachedObject {
public:
    void data(const QByteArray& allBytesSoFar, bool eof) override;
    void error(int code, const QString& text, const QByteArray& bytesSoFar) override;
    void setResponseCharset(const QString& charset) override { m_responseCharset = charset; }

    // The name of the encoding that the text was read with; empty until the text is there.
    QString encoding() const;
    // Whether a request with this hint may share the object: the text does not, or will not, depend on the hint.
    bool servesHint(const QString& hint) const;

protected:
    CachedText(const DOM::DOMString& url, Type type, bool reload, int expireDate, const QString& hint);

    const DOM::DOMString& text() const { return m_text; }
    virtual void deliverTo(CachedObjectClient* client) = 0;

private:
    void clientAdded(CachedObjectClient* client) override;
    void complete();
    // Also gives the size of the byte-order mark to skip.
    QTextCodec* chooseCodec(const QByteArray& bytes, qsizetype& markSize);

    DOM::DOMString m_text;
    QString m_responseCharset;
    QTextCodec* m_hintCodec;
    QTextCodec* m_codec = nullptr; // The one that read the text.
    bool m_hintUsed = false;
    bool m_loading = true;
};

class CachedCSSStyleSheet final : public CachedText {
public:
    static constexpr Type staticType = StyleSheet;
    CachedCSSStyleSheet(const DOM::DOMString& url, bool reload, int expireDate, const QString& hint);
    const DOM::DOMString& sheet() const { return text(); }

private:
    void deliverTo(CachedObjectClient* client) override { client->setStyleSheet(url(), text()); }
};

class CachedScript final : public CachedText {
public:
    static constexpr Type staticType = Script;
    CachedScript(const DOM::DOMString& url, bool reload, int expireDate, const QString& hint);
    const DOM::DOMString& script() const { return text(); }

private:
    void deliverTo(CachedObjectClient* client) override { client->notifyFinished(this); }
};

} // namespace mirel
