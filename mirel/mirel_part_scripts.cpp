// Running scripts through the bindings' proxy, and the hooks for applets.

#include "mirel/mirel_part_p.h"

#include "dropin/vlibloader.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_view.h"
#include "mirel/oxaproxy.h"
#include "mirel/vjavaappletcontext.h"

// Without the bindings the part shows its pages as they are, without scripts.
OxaProxy* MirelPart::jScript()
{
    if (!jScriptEnabled())
        return nullptr;
    // The library is asked only while there is no proxy. scriptProxy calls the symbol untested, so
    // this check has to come before its first call.
    if (!d->m_script && !VLibLoader::self()->library("oxa_html")->findSymbol("oxa_html_init"))
        return nullptr;
    return &scriptProxy();
}

OxaProxy& MirelPart::scriptProxy()
{
    if (!d->m_script) {
        void* entry = VLibLoader::self()->library("oxa_html")->symbol("oxa_html_init");
        d->m_script.reset(reinterpret_cast<OxaProxy::InitFunction>(entry)(this));
        ++oxa_lib_count;
    }
    return *d->m_script;
}

QVariant MirelPart::executeScript(const QString& script)
{
    return executeScript(DOM::Node(), script);
}

QVariant MirelPart::executeScript(const DOM::Node& thisNode, const QString& script)
{
    return executeScript(thisNode, script, false);
}

QVariant MirelPart::executeHandler(const DOM::Node& thisNode, const QString& script)
{
    return executeScript(thisNode, script, true);
}

QVariant MirelPart::executeScript(const DOM::Node& thisNode, const QString& script, bool isHandler)
{
    if (!jScript())
        return {};
    // The script can take the part with it, so the part is tested before its document is touched.
    const QPointer self(this);
    const BusyScope busy(this);
    // This copy keeps the proxy alive until the evaluation returns, even if the part lets go of
    // its own meanwhile.
    const auto proxy = std::shared_ptr(d->m_script);
    const QVariant result = isHandler ? proxy->evaluateHandler(script, thisNode) : proxy->evaluate(script, thisNode);
    // The document is asked for only now, since the script may have replaced the one that was
    // there before it ran.
    if (const DOM::Ref document = self ? xmlDocImpl() : nullptr)
        document->updateRendering();
    return result;
}

QVariant MirelPart::executeOxaFunctionCall(Oxa::OxaO& thisObject, Oxa::OxaO& function, Oxa::List& arguments)
{
    if (!jScript())
        return {};
    const BusyScope busy(this);
    // The temporary copy holds the proxy until the call has returned. Unlike executeScript, this
    // leaves the rendering as it is.
    return std::shared_ptr(d->m_script)->executeFunctionCall(thisObject, function, arguments);
}

// Works down through the child frames that are MirelParts themselves; children shown by other
// parts are passed over.
void MirelPart::endWaitingScripts()
{
    if (const auto script = d->m_script)
        script->stop();
    d->m_boxCloser.reset();
    for (const mirel::ChildFrame* child : allChildren()) {
        if (auto* frame = qobject_cast<MirelPart*>(child->m_part))
            frame->endWaitingScripts();
    }
}

// Walks the frames as endWaitingScripts does and closes the same boxes, but asks each proxy for
// endOwnScripts instead of stop.
void MirelPart::endScriptsOfPage()
{
    if (const auto script = d->m_script)
        script->endOwnScripts();
    d->m_boxCloser.reset();
    for (const mirel::ChildFrame* child : allChildren()) {
        if (auto* frame = qobject_cast<MirelPart*>(child->m_part))
            frame->endScriptsOfPage();
    }
}

void MirelPart::stopScripts()
{
    const BusyScope busy(this);
    // This covers all the frames below before any request or timer is dropped. The recursion
    // further down repeats it: a frame two levels down is reached three times, from here, from its
    // parent and from itself.
    endWaitingScripts();
    d->m_extension->dropDelayedOpenURLRequest();
    d->m_linkToTop = {};
    d->m_stoppedRedirection.reset();
    if (const auto script = d->m_script)
        script->dropTimers();
    for (const mirel::ChildFrame* child : allChildren()) {
        if (auto* frame = qobject_cast<MirelPart*>(child->m_part))
            frame->stopScripts();
    }
}

// Made on demand and owned by the part. A reset closes the boxes tied to it, and the next call
// makes a new one, so the pointer should not be kept.
QObject* MirelPart::boxCloser()
{
    if (!d->m_boxCloser)
        d->m_boxCloser = std::make_unique<QObject>();
    return d->m_boxCloser.get();
}

// There is one slot: a second script scheduled before the first has run replaces it, along with
// its node.
bool MirelPart::scheduleScript(const DOM::Node& thisNode, const QString& script)
{
    d->m_scheduledScript = script;
    d->m_scheduledScriptNode = thisNode;
    return true;
}

QVariant MirelPart::executeScheduledScript()
{
    if (d->m_scheduledScript.isEmpty())
        return {};
    // Both slots are emptied before the script runs, so one that it schedules itself is kept for
    // the next call.
    return executeScript(std::exchange(d->m_scheduledScriptNode, {}), std::exchange(d->m_scheduledScript, {}));
}

QString MirelPart::jsStatusBarText() const
{
    return d->m_scriptStatusBarText;
}

void MirelPart::setJSStatusBarText(const QString& text)
{
    d->m_scriptStatusBarText = text;
    emit setStatusBarText(text);
}

QString MirelPart::jsDefaultStatusBarText() const
{
    return d->m_scriptDefaultStatusBarText;
}

void MirelPart::setJSDefaultStatusBarText(const QString& text)
{
    d->m_scriptDefaultStatusBarText = text;
    emit setStatusBarText(text);
}

VJavaAppletContext* MirelPart::javaContext() const
{
    return d->m_javaContext;
}

VJavaAppletContext* MirelPart::createJavaContext()
{
    // The pointer becomes null when the context is destroyed elsewhere, and the next call then
    // makes and connects another.
    if (!d->m_javaContext) {
        d->m_javaContext = new VJavaAppletContext;
        connect(d->m_javaContext, &VJavaAppletContext::showStatus, this, &MirelPart::setStatusBarText);
        connect(d->m_javaContext, &VJavaAppletContext::showDocument, this, &MirelPart::slotShowDocument);
    }
    return d->m_javaContext;
}

void MirelPart::slotShowDocument(const QString& url, const QString& target)
{
    const QString name = target.toLower();
    // A script URL runs here unless its target leads out of the part: with "_self" it is executed,
    // with "_TOP" it goes to requestForTarget like an ordinary address. An ordinary address with
    // no target does nothing.
    const bool leavesPart = name == u"_top" || name == u"_blank" || name == u"_parent";
    if (const QString script = mirel::scriptOfUrl(url); !script.isNull() && !leavesPart) {
        executeScript(script);
    } else if (!target.isEmpty()) {
        Segmal::URLArgs args;
        args.frameName = target;
        requestForTarget(VURL(url), args);
    }
}
