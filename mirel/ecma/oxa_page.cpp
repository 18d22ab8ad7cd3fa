#include "mirel/ecma/oxa_page.h"

#include "mirel/ecma/oxa_dom.h"
#include "mirel/ecma/oxa_proxy.h"
#include "mirel/ecma/oxa_window.h"
#include "mirel/ecma/oxa_window_timers.h"
#include "mirel/mirel_part.h"
#include "oxa/oxa.h"

#include <QThread>
#include <QTimer>

#include <unordered_map>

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

void showStatusLine(MirelPart& part, const QString& text, bool loadIsDue)
{
    if (part.isComplete() && !loadIsDue)
        return emit part.setStatusBarText(text);
    auto* const waiting = new QObject(&part);
    const auto show = [waiting, &part, text] {
        waiting->deleteLater();
        QTimer::singleShot(0, &part, [&part, text] { emit part.setStatusBarText(text); });
    };
    QObject::connect(&part, qOverload<>(&MirelPart::completed), waiting, show, Qt::SingleShotConnection);
    QObject::connect(&part, qOverload<bool>(&MirelPart::completed), waiting, show, Qt::SingleShotConnection);
}

bool originCheck(const VURL& first, const VURL& second)
{
    return first.protocol() == second.protocol() && first.host() == second.host() && first.port() == second.port()
        && first.user() == second.user() && first.pass() == second.pass();
}

namespace {

ScriptRun* s_currentRun = nullptr;
quint64 s_lastRun = 0;

// Every page that lives, for the collector's marking of what they keep.
std::unordered_set<ScriptPage*>& livingPages()
{
    static auto* const pages = new std::unordered_set<ScriptPage*>;
    return *pages;
}

// In a collection, the kept wrappers that the DOM does not hold, by what holds them; they live if scripts reach that.
std::unordered_multimap<const void*, const DOMObject*>& keptByHolder()
{
    static auto* const kept = new std::unordered_multimap<const void*, const DOMObject*>;
    return *kept;
}

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

} // namespace

// A run that starts in an event loop that the current run waits in, as a box's, is not the current run's doing.
ScriptRun::ScriptRun(ScriptPage& page)
    : m_page(page.shared_from_this())
    , m_outer(std::exchange(s_currentRun, this))
    , m_origin(m_outer && loopLevel() == m_outer->m_loopLevel ? m_outer->m_origin : this)
    , m_serial(++s_lastRun)
    , m_loopLevel(loopLevel())
    , m_inClose(page.part() && page.part()->isClosing())
{
    ++m_page->m_runs;
}

ScriptRun::~ScriptRun()
{
    s_currentRun = m_outer;
    // The stop ends the run that set off this one as well.
    if (m_origin != this && m_origin->m_stopped)
        Runtime::abort("The script's page was stopped");
    --m_page->m_runs;
    m_page->releaseIfIdle();
}

ScriptRun* ScriptRun::current()
{
    return s_currentRun;
}

quint64 ScriptRun::lastSerial()
{
    return s_lastRun;
}

void ScriptRun::stopCurrent()
{
    if (s_currentRun)
        s_currentRun->m_origin->m_stopped = true;
    Runtime::abort("The script's page was stopped");
}

MirelPart* ScriptRun::lastWindowOpened() const
{
    return static_cast<MirelPart*>(m_origin->m_lastWindowOpened.data());
}

void ScriptRun::addWindowOpened(MirelPart* part, bool loads)
{
    ++m_origin->m_windowsOpened;
    m_origin->m_lastWindowOpened = part;
    m_origin->m_lastWindowLoads = loads;
}

void ScriptRun::finish(const OxaScript& interpreter) const
{
    if (interpreter.ranOutOfTime())
        WindowQObject::dropTimersOfRun(m_serial, m_origin->m_serial);
}

ScriptPage::ScriptPage(MirelPart* part)
    : m_part(part)
    , m_origin(part->originURL())
    , m_interpreter(std::make_unique<OxaScript>())
{
    [[maybe_unused]] static const bool marksKept = (Collector::addRootMarker(markKept), true);
    livingPages().insert(this);
}

ScriptPage::~ScriptPage()
{
    livingPages().erase(this);
}

std::shared_ptr<ScriptPage> ScriptPage::create(MirelPart* part, std::shared_ptr<const void> windowIdentity)
{
    const std::shared_ptr<ScriptPage> page(new ScriptPage(part));
    page->interpreter().enableDebug();

    const Entry entry(page->interpreter());
    Window* window = page->m_window = new Window(page);
    GlobalImp& global = *page->globalObject();
    global.setPrototype(window);
    global.setExtra(page.get());
    global.setAccessTest([window] { return window->allowsAccess(); });
    global.setIdentity(std::move(windowIdentity));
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

QVariant ScriptPage::evaluate(QStringView code, const DOM::Node& node, bool returnedOnly)
{
    const ScriptRun run(*this);
    OxaO thisObject = globalObject();
    if (!node.isNull()) {
        const Entry entry(interpreter());
        thisObject = getDOMNode(node);
    }
    const bool succeeded = interpreter().evaluate(thisObject, code.data(), unsigned(code.size()));
    run.finish(interpreter());

    // A handler declares its variables in its node's wrapper.
    if (!node.isNull() && !thisObject.imp()->properties().entries().empty())
        keep(static_cast<DOMObject*>(thisObject.imp()));
    if (!succeeded || (returnedOnly && !interpreter().returned()))
        return {};
    return toVariant(interpreter().returnValue());
}

void ScriptPage::call(const OxaO& function, const OxaO& thisValue, const List& args)
{
    const ScriptRun run(*this);
    interpreter().callFunction(function, thisValue, args);
    run.finish(interpreter());
}

void ScriptPage::keep(DOMObject* wrapper)
{
    if (!m_isShown)
        return;
    m_kept.insert(wrapper);
    wrapper->setKept();
}

void ScriptPage::forget(const DOMObject* wrapper)
{
    // Freed in a sweep: the marking, and with it the use of the list, is over.
    if (!keptByHolder().empty())
        keptByHolder().clear();
    for (ScriptPage* page : livingPages())
        page->m_kept.erase(wrapper);
}

void ScriptPage::markKept()
{
    keptByHolder().clear();
    for (const ScriptPage* page : livingPages()) {
        for (const DOMObject* wrapper : page->m_kept) {
            if (wrapper->isHeldByTheDom())
                Collector::mark(wrapper);
            else if (const void* holder = wrapper->holder())
                keptByHolder().emplace(holder, wrapper);
        }
    }
}

void ScriptPage::markKeptWith(const DOMObject& reached)
{
    if (keptByHolder().empty())
        return;
    const void* holder = reached.holder();
    const auto [first, last] = keptByHolder().equal_range(holder);
    if (first == last)
        return;
    Collector::mark(DOMObject::findCached(holder));
    for (auto found = first; found != last; ++found)
        Collector::mark(found->second);
    keptByHolder().erase(first, last);
}

void ScriptPage::clear()
{
    const ScriptRun run(*this);
    m_isShown = false;
    m_kept.clear();
    Q_EMIT cleared();
}

void ScriptPage::releaseIfIdle()
{
    if (m_isShown || m_runs != 0 || !m_interpreter)
        return;
    // No script reads the variables of a page that is gone again: the scripts of other pages that hold its window, and
    // its own functions that they call, find those of the part's current page. Held, the variables would keep what
    // they refer to, and through the windows of other pages that they hold, all the pages before those.
    if (GlobalImp* global = globalObject()) {
        if (global->prototype() == m_window)
            m_window->properties() = {};
        global->properties() = {};
    }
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

void PageValue::mark() const
{
    Collector::mark(m_value);
}

} // namespace Oxa
