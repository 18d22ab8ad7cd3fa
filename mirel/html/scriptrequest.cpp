/*
 * Registers as a client of a cached script and, on its arrival, copies the source, lets go of the
 * script and, unless start() is still running, calls back.
 */
#include "mirel/html/scriptrequest.h"

#include "mirel/dom-core/documentimpl.h"
#include "mirel/loader/cachedtext.h"
#include "mirel/loader/docloader.h"

#include <QScopedValueRollback>

namespace mirel {

ScriptRequest::ScriptRequest(std::function<void()> onArrival)
    : m_onArrival(std::move(onArrival))
{
}

ScriptRequest::~ScriptRequest()
{
    cancel();
}

void ScriptRequest::start(DOM::DocumentImpl& document, const DOM::DOMString& url, const QString& charset)
{
    const QScopedValueRollback starting(m_starting, true);
    const Ref script(document.docLoader()->requestScript(url, document.baseURL(), charset));
    // Set before ref(), which may report a script at once: notifyFinished() ignores any object but
    // this one.
    m_cachedScript = script;
    if (script)
        script->ref(this);
}

void ScriptRequest::cancel()
{
    m_source.reset();
    if (CachedScript* script = std::exchange(m_cachedScript, nullptr))
        script->deref(this);
}

void ScriptRequest::notifyFinished(CachedObject* object)
{
    if (object != m_cachedScript)
        return;
    const QString source = m_cachedScript->script().string();
    // Also clears m_source, so the new source is stored only afterwards.
    cancel();
    m_source = source;
    if (m_starting)
        return;
    const std::function<void()> onArrival = m_onArrival; // The call may destroy the member.
    onArrival();
}

} // namespace mirel
