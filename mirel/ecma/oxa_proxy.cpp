#include "mirel/ecma/oxa_proxy.h"

#include "dropin/vlibloader.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/ecma/oxa_html.h"
#include "mirel/ecma/oxa_page.h"
#include "mirel/ecma/oxa_window.h"
#include "mirel/ecma/oxa_window_timers.h"
#include "mirel/mirel_part.h"

#include <utility>

OxaProxy* oxa_html_init(MirelPart* part)
{
    return new Oxa::ScriptProxy(part);
}

namespace Oxa {

void registerLibrary()
{
    DOM::DocumentImpl::setScriptWeigher(scriptWeightOfNode);
    VLibLoader::self()->library("oxa_html")->registerSymbol("oxa_html_init", oxa_html_init);
}

ScriptProxy::ScriptProxy(MirelPart* part)
    : m_part(part)
{
}

ScriptProxy::~ScriptProxy()
{
    if (m_inFamily)
        --*m_family;
    clear();
}

ScriptProxy& ScriptProxy::of(MirelPart* part)
{
    return static_cast<ScriptProxy&>(part->scriptProxy());
}

ScriptPage& ScriptProxy::page()
{
    if (!m_page)
        m_page = ScriptPage::create(m_part, m_windowIdentity);
    return *m_page;
}

MirelPart* ScriptProxy::opener() const
{
    return qobject_cast<MirelPart*>(m_opener);
}

void ScriptProxy::setOpener(MirelPart* opener)
{
    m_opener = opener;
    m_openedByScript = true;
}

void ScriptProxy::addToFamily(ScriptProxy& opened)
{
    if (opened.m_inFamily)
        return;
    if (!m_family)
        m_family = std::make_shared<int>(0);
    opened.m_family = m_family;
    opened.m_inFamily = true;
    ++*m_family;
}

QVariant ScriptProxy::evaluate(QStringView code, const DOM::Node& node)
{
    return page().evaluate(code, node);
}

QVariant ScriptProxy::evaluateHandler(QStringView code, const DOM::Node& node)
{
    return page().evaluate(code, node, true);
}

QVariant ScriptProxy::executeFunctionCall(OxaO& thisObject, OxaO& function, List& arguments)
{
    if (function.implementsCall())
        page().call(function, thisObject, arguments);
    return {};
}

void ScriptProxy::stop()
{
    endDialogsOver(m_part);
}

void ScriptProxy::endOwnScripts()
{
    endDialogsOfScriptsOf(m_part);
}

void ScriptProxy::dropTimers()
{
    WindowQObject::dropTimersOf(m_part);
}

bool ScriptProxy::askForRunningScript(ScriptQuestion kind, const std::function<bool()>& question)
{
    return ScriptRun::current() ? askForScript(*m_part, kind, question) : question();
}

void ScriptProxy::clear()
{
    if (const auto page = std::exchange(m_page, nullptr))
        page->clear();
}

// The frames' unload handlers may have asked for the window again since the last clear().
void ScriptProxy::partDestroyed()
{
    clear();
}

} // namespace Oxa
