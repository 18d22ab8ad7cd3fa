#include "mirel/ecma/oxa_page.h"

#include "mirel/ecma/oxa_dom.h"
#include "mirel/ecma/oxa_proxy.h"
#include "mirel/ecma/oxa_window.h"
#include "mirel/ecma/oxa_window_timers.h"
#include "mirel/mirel_part.h"
#include "oxa/oxa.h"

#include <QThread>

namespace Oxa {

namespace {

QVariant toVariant(Value value)
{
    if (value.isBoolean())
        return value.asBoolean();
    if (value.isNumber())
        return value.asNumber();
    if (value.isString())
        return value.asString().qstring();
    return {};
}

} // namespace

bool originCheck(const VURL& first, const VURL& second)
{
    return first.protocol() == second.protocol() && first.host() == second.host() && first.port() == second.port()
        && first.user() == second.user() && first.pass() == second.pass();
}

namespace {

quint64 s_lastRun = 0;
quint64 s_currentRun = 0;
quint64 s_currentOrigin = 0;
int s_currentLoopLevel = 0;
bool s_currentRunInClose = false;
quint64 s_stoppedOrigin = 0;

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// A run that starts in an event loop that the current run waits in, as a box's, is not the current run's doing.
quint64 originOf(quint64 run)
{
    return s_currentRun != 0 && loopLevel() == s_currentLoopLevel ? s_currentOrigin : run;
}

} // namespace

// Holds the page and its interpreter while one of its scripts runs.
class ScriptPage::Run {
public:
    explicit Run(ScriptPage& page)
        : m_page(page.shared_from_this())
        , m_serial(++s_lastRun)
        , m_origin(originOf(m_serial))
        , m_outerOrigin(std::exchange(s_currentOrigin, m_origin))
        , m_outerLoopLevel(std::exchange(s_currentLoopLevel, loopLevel()))
        , m_outerRun(std::exchange(s_currentRun, m_serial))
        , m_outerInClose(std::exchange(s_currentRunInClose, page.part() && page.part()->isClosing()))
    {
        ++m_page->m_runs;
    }
    ~Run()
    {
        s_currentRun = m_outerRun;
        s_currentOrigin = m_outerOrigin;
        s_currentLoopLevel = m_outerLoopLevel;
        s_currentRunInClose = m_outerInClose;
        // The stop ends the run that set off this one as well.
        if (s_stoppedOrigin == m_origin && m_origin != m_serial)
            Runtime::abort("The script's page was stopped");
        else if (s_stoppedOrigin == m_serial)
            s_stoppedOrigin = 0;
        --m_page->m_runs;
        m_page->releaseIfIdle();
    }
    Q_DISABLE_COPY_MOVE(Run)

    // A script stopped for running too long leaves nothing to run after it.
    void finish(const OxaScript& interpreter) const
    {
        if (interpreter.ranOutOfTime())
            WindowQObject::dropTimersOfRun(m_serial, m_origin);
    }

private:
    std::shared_ptr<ScriptPage> m_page;
    quint64 m_serial;
    quint64 m_origin;
    quint64 m_outerOrigin;
    int m_outerLoopLevel;
    quint64 m_outerRun;
    bool m_outerInClose;
};

ScriptPage::ScriptPage(MirelPart* part)
    : m_part(part)
    , m_origin(part->originURL())
    , m_interpreter(std::make_unique<OxaScript>())
{
}

ScriptPage::~ScriptPage() = default;

std::shared_ptr<ScriptPage> ScriptPage::create(MirelPart* part)
{
    const std::shared_ptr<ScriptPage> page(new ScriptPage(part));
    page->interpreter().enableDebug();

    const Entry entry(page->interpreter());
    Window* window = page->m_window = new Window(page);
    GlobalImp& global = *page->globalObject();
    global.setPrototype(window);
    global.setExtra(page.get());
    global.setAccessTest([window] { return window->allowsAccess(); });
    return page;
}

ScriptPage& ScriptPage::of(MirelPart* part)
{
    return ScriptProxy::of(part).page();
}

ScriptPage* ScriptPage::active()
{
    const GlobalImp* global = Context::current() ? Runtime::global() : nullptr;
    return global ? static_cast<ScriptPage*>(global->extra()) : nullptr;
}

MirelPart* ScriptPage::part() const
{
    return static_cast<MirelPart*>(m_part.data());
}

GlobalImp* ScriptPage::globalObject() const
{
    return m_interpreter ? m_interpreter->globalObject() : nullptr;
}

bool ScriptPage::sharesOriginWith(const ScriptPage& other) const
{
    return this == &other || (m_origin.isValid() && other.m_origin.isValid() && originCheck(m_origin, other.m_origin));
}

QVariant ScriptPage::evaluate(QStringView code, const DOM::Node& node)
{
    const Run run(*this);
    OxaO thisObject = globalObject();
    if (!node.isNull()) {
        const Entry entry(interpreter());
        thisObject = getDOMNode(node);
    }
    const bool succeeded = interpreter().evaluate(thisObject, code.data(), unsigned(code.size()));
    run.finish(interpreter());

    // A handler declares its variables in its node's wrapper.
    if (!node.isNull() && !thisObject.imp()->properties().entries().empty())
        keep(thisObject.imp());
    return succeeded ? toVariant(interpreter().returnValue()) : QVariant();
}

void ScriptPage::call(const OxaO& function, const OxaO& thisValue, const List& args)
{
    const Run run(*this);
    interpreter().callFunction(function, thisValue, args);
    run.finish(interpreter());
}

quint64 ScriptPage::currentRun()
{
    return s_currentRun;
}

quint64 ScriptPage::currentRunOrigin()
{
    return s_currentOrigin;
}

void ScriptPage::stopCurrentRun()
{
    s_stoppedOrigin = s_currentOrigin;
    Runtime::abort("The script's page was stopped");
}

bool ScriptPage::currentRunIsInClose()
{
    return s_currentRunInClose;
}

quint64 ScriptPage::lastRun()
{
    return s_lastRun;
}

void ScriptPage::keep(const Imp* object)
{
    if (m_isShown)
        m_kept.try_emplace(object, object);
}

void ScriptPage::clear()
{
    const Run run(*this);
    m_isShown = false;
    m_kept.clear();
    Q_EMIT cleared();
}

void ScriptPage::releaseIfIdle()
{
    if (!m_isShown && m_runs == 0)
        m_interpreter.reset();
}

PageValue::PageValue(Value value)
{
    ScriptPage* page = ScriptPage::active();
    if (!page || !page->isShown())
        return;
    m_value = value;
    m_page = page->shared_from_this();
    m_connection = QObject::connect(page, &ScriptPage::cleared, [this] {
        m_value = {};
        m_page.reset();
    });
}

PageValue::~PageValue()
{
    QObject::disconnect(m_connection);
}

} // namespace Oxa
