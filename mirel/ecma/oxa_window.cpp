#include "mirel/ecma/oxa_window.h"

#include "dropin/vdebug.h"
#include "mirel/dom-core/eventid.h"
#include "mirel/ecma/oxa_dom.h"
#include "mirel/ecma/oxa_events.h"
#include "mirel/ecma/oxa_html.h"
#include "mirel/ecma/oxa_location.h"
#include "mirel/ecma/oxa_navigator.h"
#include "mirel/ecma/oxa_proxy.h"
#include "mirel/ecma/oxa_range.h"
#include "mirel/ecma/oxa_traversal.h"
#include "mirel/ecma/oxa_window_companions.h"
#include "mirel/ecma/oxa_window_timers.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_view.h"
#include "oxa/global.h"

#include <QPointer>
#include <QTimer>

using namespace std::chrono_literals;

namespace Oxa {

namespace {

constexpr int debugArea = 6070;
constexpr auto closeRetryDelay = 50ms;

const Identifier closedName = "closed";
const Identifier onloadName = "onload";

// The getters are called only while the window has its part. A setter's argument may have run script since.

template<auto getter>
auto ofPart(const Window& window)
{
    return (window.part()->*getter)();
}

// The scroll position and the room beside the scroll bars follow the size of the contents, and a frame's view sits
// where the page around it put it, which a pending layout may still change, so that is done first, as for the
// geometry of a node.
QPointer<MirelView> laidOutView(const Window& window)
{
    const QPointer view = window.part()->view();
    if (view)
        view->layoutForMeasure();
    return view;
}

template<auto getter>
int ofView(const Window& window)
{
    const QPointer view = laidOutView(window);
    return view ? (view.data()->*getter)() : 0;
}

template<auto getter>
OxaO ifSafe(const Window& window)
{
    return window.isSafeScript() ? OxaO(std::invoke(getter, window)) : OxaO(Undefined());
}

template<auto setter>
void setStatusText(const Window& window, const QString& text)
{
    if (window.part())
        (window.part()->*setter)(text);
}

template<OxaO (*getObject)()>
OxaO constants(const Window&)
{
    return getObject();
}

template<int (QRect::*extent)() const>
int outerSize(const Window& window)
{
    const QWidget* widget = window.part()->widget();
    return widget ? (widget->window()->geometry().*extent)() : 0;
}

template<int (QPoint::*coordinate)() const>
int screenPosition(const Window& window)
{
    const QPointer view = laidOutView(window);
    return view ? (view->mapToGlobal(QPoint()).*coordinate)() : 0;
}

void nothing(const Window&) {}

OxaO document(const Window& window)
{
    return getDOMNode(window.part()->document());
}

template<OxaO (*getConstructor)(const DOM::Document&)>
OxaO constructor(const Window& window)
{
    return getConstructor(window.part()->document());
}

int length(const Window& window)
{
    return int(window.part()->frames().size());
}

void setLocation(const Window& window, const QString& url)
{
    moveTo(window.part(), resolveForScript(url));
}

QString windowName(const Window& window)
{
    return framePartOf(*window.part()).objectName();
}

void setName(const Window& window, const QString& name)
{
    if (window.isSafeScript())
        framePartOf(*window.part()).setObjectName(name);
}

Imp* navigator(const Window& window)
{
    return new Navigator(window.part());
}

OxaO opener(const Window& window)
{
    MirelPart* part = ScriptProxy::of(window.part()).opener();
    return part ? OxaO(Window::retrieve(part)) : OxaO(Null());
}

Imp* self(const Window& window)
{
    return Window::retrieve(window.part());
}

Imp* parent(const Window& window)
{
    return Window::retrieve(parentOrSelf(window.part()));
}

Imp* top(const Window& window)
{
    return Window::retrieve(topPart(window.part()));
}

// A dialog's event loop delivers the timer under the script that is waiting for it.
void closeAfterScripts(MirelPart* part, std::chrono::milliseconds delay)
{
    QTimer::singleShot(delay, part, [part] {
        if (ScriptPage::active())
            return closeAfterScripts(part, closeRetryDelay);
        vdDebug(debugArea) << "WindowQObject::timeoutClose -> closing window\n";
        part->destroyWhenIdle();
    });
}

} // namespace

const Interface Window::members("Window", &windowFunctions,
    {
        property<nothing>("crypto"),
        property<nothing>("personalbar"),
        property<nothing>("scrollbars"),
        constant<true>("offscreenBuffering"),
        property<ofPart<&MirelPart::jsDefaultStatusBarText>, setStatusText<&MirelPart::setJSDefaultStatusBarText>>(
            "defaultStatus"),
        property<ofPart<&MirelPart::jsDefaultStatusBarText>, setStatusText<&MirelPart::setJSDefaultStatusBarText>>(
            "defaultstatus"),
        property<ofPart<&MirelPart::jsStatusBarText>, setStatusText<&MirelPart::setJSStatusBarText>>("status"),
        property<windowName, setName>("name"),

        property<ifSafe<document>>("document"),
        property<ifSafe<&Window::location>, setLocation>("location"),
        property<ifSafe<constructor<getImageConstructor>>>("Image"),
        property<ifSafe<constructor<getOptionConstructor>>>("Option"),
        property<&Window::frames>("frames"),
        property<&Window::history>("history"),
        property<&Window::screen>("screen"),
        property<navigator>("navigator"),

        property<constants<getNodePrototype>>("Node"),
        property<constants<getRangePrototype>>("Range"),
        property<constants<getNodeFilterPrototype>>("NodeFilter"),
        property<constants<getDOMExceptionPrototype>>("DOMException"),

        property<ofView<&MirelView::visibleHeight>>("innerHeight"),
        property<ofView<&MirelView::visibleWidth>>("innerWidth"),
        property<ofView<&MirelView::contentsX>>("pageXOffset"),
        property<ofView<&MirelView::contentsY>>("pageYOffset"),
        property<outerSize<&QRect::height>>("outerHeight"),
        property<outerSize<&QRect::width>>("outerWidth"),
        property<screenPosition<&QPoint::x>>("screenX"),
        property<screenPosition<&QPoint::y>>("screenY"),

        property<length>("length"),
        property<opener>("opener"),
        property<parent>("parent"),
        property<self>("self"),
        property<self>("window"),
        property<top>("top"),
    });

// Captures "load" at the document, and so needs no body yet. The window and its body share one handler: setting
// the window's takes the body's away, so a body that has one when the page is loaded was given it later.
class Window::LoadHandler final : public DOM::EventListener {
public:
    void handleEvent(DOM::Event& event) override
    {
        // Only the window's own event has no target.
        const DOM::Ref listener = function;
        if (!listener || !event.target().isNull())
            return;
        const auto* document = dynamic_cast<DOM::HTMLDocumentImpl*>(event.currentTarget().handle());
        const DOM::HTMLElementImpl* body = document ? document->body() : nullptr;
        if (!body || body->getAttribute(DOM::AttrId::OnLoad).isNull())
            listener->handleEvent(event);
    }

    DOM::Ref<JSEventListener> function;
};

bool isSafeScriptFor(MirelPart* part)
{
    const ScriptPage* active = ScriptPage::active();
    return active && part && active->sharesOriginWith(ScriptPage::of(part));
}

Window::Window(std::shared_ptr<ScriptPage> page)
    : m_page(std::move(page))
{
}

Window::~Window() = default;

Imp* Window::retrieve(MirelPart* part)
{
    return ScriptPage::of(part).globalObject();
}

Window* Window::retrieveWindow(MirelPart* part)
{
    return ScriptPage::of(part).window();
}

Window* Window::retrieveActive()
{
    const ScriptPage* page = ScriptPage::active();
    return page ? page->window() : nullptr;
}

bool Window::allowsAccess() const
{
    const ScriptPage* active = ScriptPage::active();
    return active == m_page.get() || (active && m_page->isShown() && active->sharesOriginWith(*m_page));
}

bool Window::forwards() const
{
    return !m_page->isShown() && ScriptPage::active() != m_page.get();
}

template<class Companion>
Imp* Window::companion(Imp*& kept) const
{
    if (!allowsAccess())
        return new Companion(part());
    if (!kept)
        kept = new Companion(part());
    return kept;
}

Imp* Window::location() const
{
    return companion<Location>(m_location);
}

Imp* Window::history() const
{
    return companion<History>(m_history);
}

Imp* Window::frames() const
{
    return companion<FrameArray>(m_frames);
}

Imp* Window::screen() const
{
    return companion<Screen>(m_screen);
}

void Window::mark() const
{
    DOMObject::mark();
    for (const Imp* kept : { m_location, m_history, m_frames, m_screen })
        Collector::mark(kept);
    if (m_loadHandler && m_loadHandler->function)
        m_loadHandler->function->mark();
}

int Window::installTimeout(const UString& code, int milliseconds, bool singleShot)
{
    if (!m_timers)
        m_timers = new WindowQObject(page());
    return m_timers->installTimeout(code.qstring(), milliseconds, singleShot);
}

void Window::clearTimeout(int id)
{
    if (m_timers)
        m_timers->clearTimeout(id);
}

void Window::scheduleClose() const
{
    if (!part())
        return;
    part()->setCloseRequested();
    closeAfterScripts(part(), 0ms);
}

OxaO Window::tryGet(const Identifier& name) const
{
    if (name == closedName)
        return Boolean(!part());
    if (!part())
        return Undefined();
    if (forwards())
        return OxaO(retrieve(part())).get(name);
    if (allowsAccess() && Imp::hasProperty(name))
        return Imp::get(name);
    if (const Member* member = members.find(name))
        return getMember(*member);
    if (MirelPart* frame = frameWindowPart(*part(), name.ustring().qstring()))
        return retrieve(frame);
    return namedElement(name);
}

OxaO Window::namedElement(const Identifier& name) const
{
    const DOM::Node element = isSafeScript() ? findNamedElement(part()->document(), name) : DOM::Node();
    return element.isNull() ? OxaO(Undefined()) : getDOMNode(element);
}

void Window::tryPut(const Identifier& name, const OxaO& value)
{
    if (!part())
        return;
    if (forwards())
        OxaO(retrieve(part())).put(name, value);
    else if (name == onloadName)
        setLoadHandler(value);
    else if (!putMember(name, value) && allowsAccess())
        store(name, value);
}

// A function that can be called by its name becomes the body's attribute. Any other is kept in the attribute's place.
void Window::setLoadHandler(const OxaO& value)
{
    const auto* function = dynamic_cast<const DeclaredFunctionImp*>(value.imp());
    const DOM::Ref document = part()->docImpl();
    if (!function || !document || !m_page->isShown() || !allowsAccess())
        return;

    if (!m_loadHandler) {
        m_loadHandler = DOM::makeRef<LoadHandler>();
        document->addEventListener(DOM::EventId::Load, m_loadHandler, true);
    }
    const DOM::Ref body = document->body();
    const UString& name = function->name();
    if (body && !name.isEmpty() && m_page->globalObject()->get(name).imp() == function) {
        m_loadHandler->function = nullptr;
        body->setAttribute(DOM::AttrId::OnLoad, toDOMString(name + "()"));
    } else {
        if (body)
            body->removeAttribute(DOM::AttrId::OnLoad);
        m_loadHandler->function = getJSEventListener(value);
    }
}

} // namespace Oxa
