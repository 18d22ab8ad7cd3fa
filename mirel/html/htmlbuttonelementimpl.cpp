/*
 * Lets a BUTTON act on its form. The TYPE attribute selects one action, and when a click leads to
 * an activation of this very button, the default event handler submits or resets the form
 * accordingly. When the form's data is gathered, the button adds its own name and value only if it
 * is the one that caused the submission.
 */
#include "mirel/html/htmlbuttonelementimpl.h"

#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/html/formencoding.h"
#include "mirel/html/htmlformelementimpl.h"
#include "mirel/rendering/renderinlineblock.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

using Action = HTMLButtonElementImpl::Action;

constexpr std::pair<QLatin1StringView, Action> actions[] = {
    { "submit"_L1, Action::Submit },
    { "reset"_L1, Action::Reset },
    { "button"_L1, Action::None },
};

} // namespace

HTMLButtonElementImpl::HTMLButtonElementImpl(DocumentPtr* document, HTMLFormElementImpl* form)
    : HTMLGenericFormElementImpl(document, TagId::Button, form)
{
}

void HTMLButtonElementImpl::parseAttribute(AttrImpl* attr)
{
    if (attr->attrId() != AttrId::Type)
        return HTMLGenericFormElementImpl::parseAttribute(attr);
    // A value that matches no keyword leaves the action as it was, be it the initial Submit or one
    // given through setAction().
    for (const auto& [keyword, action] : actions) {
        if (attr->value().equalsIgnoringCase(keyword))
            m_action = action;
    }
}

mirel::RenderObject* HTMLButtonElementImpl::createRenderer()
{
    // Inline buttons need a box that sits in the line yet lays out its content as a block;
    // otherwise the base class chooses the renderer.
    if (!isInline())
        return HTMLGenericFormElementImpl::createRenderer();
    auto* box = new mirel::RenderInlineBlock;
    box->setStyle(style());
    return box;
}

void HTMLButtonElementImpl::defaultEventHandler(EventImpl* event)
{
    // A button that is pressed takes the focus, as one with a widget does: the Tab key goes on from there, and the
    // handlers of the click that follows may still put it elsewhere.
    if (event->id() == EventId::MouseDown && !disabled() && inDocument() && document()->focusNode() != this)
        document()->setFocusNode(this);
    // Each event passes through here first, but only an activation of this button goes further.
    // Without a form there is nothing to act on, and Action::None falls through both tests below.
    activateOnClick(*event);
    if (!isOwnActivation(*event) || !form())
        return;
    if (m_action == Action::Submit)
        submitAsActiveButton();
    else if (m_action == Action::Reset)
        form()->reset();
}

void HTMLButtonElementImpl::encoding(FormDataList& list)
{
    if (isActiveSubmit() && !name().isEmpty())
        list.append(name().string(), getAttribute(AttrId::Value).string());
}

} // namespace DOM
