#include "mirel/ecma/oxa_window.h"

#include "mirel/dom-api/document.h"
#include "mirel/ecma/oxa_dom.h"
#include "mirel/mirel_part.h"
#include "oxa/global.h"

namespace Oxa {

namespace {

const Identifier closedName = "closed";

OxaO document(const Window& window)
{
    return window.isSafeScript() ? getDOMNode(window.part()->document()) : OxaO(Undefined());
}

Imp* self(const Window& window)
{
    return Window::retrieve(window.part());
}

Imp* parent(const Window& window)
{
    MirelPart* outer = window.part()->parentPart();
    return Window::retrieve(outer ? outer : window.part());
}

Imp* top(const Window& window)
{
    MirelPart* part = window.part();
    while (part->parentPart())
        part = part->parentPart();
    return Window::retrieve(part);
}

template<OxaO (*getObject)()>
OxaO constants(const Window&)
{
    return getObject();
}

} // namespace

const Interface Window::members("Window", nullptr,
    {
        property<document>("document"),
        property<constants<getNodePrototype>>("Node"),
        property<constants<getDOMExceptionPrototype>>("DOMException"),
        property<parent>("parent"),
        property<self>("self"),
        property<self>("window"),
        property<top>("top"),
    });

Window::Window(std::shared_ptr<ScriptPage> page)
    : m_page(std::move(page))
{
}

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

bool Window::isSafeScript() const
{
    const ScriptPage* active = ScriptPage::active();
    return active && part() && active->sharesOriginWith(ScriptPage::of(part()));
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
    if (MirelPart* frame = part()->findFrame(name.ustring().qstring()))
        return retrieve(frame);
    return Undefined();
}

void Window::tryPut(const Identifier& name, const OxaO& value)
{
    if (!part())
        return;
    if (forwards())
        OxaO(retrieve(part())).put(name, value);
    else if (!putMember(name, value) && allowsAccess())
        store(name, value);
}

} // namespace Oxa
