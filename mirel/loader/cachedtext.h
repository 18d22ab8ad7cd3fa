// Cached style sheets and scripts: decoded once, when all their bytes are there. A failed load gives an empty text.
#pragma once

#include "mirel/loader/cachedobject.h"

class QTextCodec;

namespace mirel {

class CachedText : public CachedObject {
public:
    void data(const QByteArray& allBytesSoFar, bool eof) override;
    void error(int code, const QString& text) override;

protected:
    CachedText(const DOM::DOMString& url, Type type, bool reload, int expireDate, const QString& charset);

    const DOM::DOMString& text() const { return m_text; }
    virtual void deliverTo(CachedObjectClient* client) = 0;

private:
    void clientAdded(CachedObjectClient* client) override;
    void complete();

    DOM::DOMString m_text;
    QTextCodec* m_codec;
    bool m_loading = true;
};

class CachedCSSStyleSheet final : public CachedText {
public:
    static constexpr Type staticType = StyleSheet;
    CachedCSSStyleSheet(const DOM::DOMString& url, bool reload, int expireDate, const QString& charset);
    const DOM::DOMString& sheet() const { return text(); }

private:
    void deliverTo(CachedObjectClient* client) override { client->setStyleSheet(url(), text()); }
};

class CachedScript final : public CachedText {
public:
    static constexpr Type staticType = Script;
    CachedScript(const DOM::DOMString& url, bool reload, int expireDate, const QString& charset);
    const DOM::DOMString& script() const { return text(); }

private:
    void deliverTo(CachedObjectClient* client) override { client->notifyFinished(this); }
};

} // namespace mirel
