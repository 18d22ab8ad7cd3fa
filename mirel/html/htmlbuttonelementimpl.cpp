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
    for (const auto& [keyword, action] : actions) {
        if (attr->value().equalsIgnoringCase(keyword))
            m_action = action;
    }
}

mirel::RenderObject* HTMLButtonElementImpl::createRenderer()
{
    if (!isInline())
        return HTMLGenericFormElementImpl::createRenderer();
    auto* box = new mirel::RenderInlineBlock;
    box->setStyle(style());
    return box;
}

void HTMLButtonElementImpl::defaultEventHandler(EventImpl* event)
{
    // A button that is clicked has the focus, as one with a widget takes it: the Tab key goes on from there.
    const bool clicked = event->id() == EventId::ViewClick || event->id() == EventId::ViewDoubleClick;
    if (clicked && !disabled() && document() && document()->focusNode() != this) {
        const Ref self(this); // Moving the focus runs handlers.
        document()->setFocusNode(this);
    }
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
