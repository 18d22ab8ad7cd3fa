// A tokenizer's wait for one external script.
#pragma once

#include "mirel/loader/cachedobjectclient.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace DOM {
class DocumentImpl;
class DOMString;
} // namespace DOM

namespace mirel {

class CachedScript;

class ScriptRequest final : private CachedObjectClient {
public:
    // The callback tells of a script that arrives after start() has returned. It may destroy the request.
    explicit ScriptRequest(std::function<void()> onArrival);
    ~ScriptRequest();
    Q_DISABLE_COPY_MOVE(ScriptRequest)

    // Afterwards the script is loading, or has arrived already, or neither because the loader refuses it.
    void start(DOM::DocumentImpl& document, const DOM::DOMString& url, const QString& charset);
    void cancel();

    bool isLoading() const { return m_cachedScript != nullptr; }
    bool hasArrived() const { return m_source.has_value(); }
    QString takeSource() { return *std::exchange(m_source, std::nullopt); }

private:
    void notifyFinished(CachedObject* object) override;

    std::function<void()> m_onArrival;
    CachedScript* m_cachedScript = nullptr;
    std::optional<QString> m_source;
    bool m_starting = false;
};

} // namespace mirel
