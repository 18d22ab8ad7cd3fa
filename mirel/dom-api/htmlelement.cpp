#include "mirel/dom-api/htmlelement.h"

#include "mirel/dom-core/documentimpl.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/html/htmlgenericformelementimpl.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/renderobject.h"

#include <QApplication>

namespace DOM {

namespace {

// In a frame, the box shows only when the pages around the frame show that place of it too.
void bringIntoView(MirelView& view, const QRect& box)
{
    view.ensureVisible(box.right(), box.bottom());
    view.ensureVisible(box.left(), box.top());
    QPoint shown = view.contentsToViewport(box.topLeft());
    const MirelView* inner = &view;
    for (const MirelPart* part = view.part(); part && part->parentPart(); part = part->parentPart()) {
        MirelView* outer = part->parentPart()->view();
        if (!outer || !outer->viewport()->isAncestorOf(inner->viewport()))
            break;
        shown = outer->viewportToContents(inner->viewport()->mapTo(outer->viewport(), shown));
        outer->ensureVisible(shown.x(), shown.y());
        shown = outer->contentsToViewport(shown);
        inner = outer;
    }
}

// The view of the frame, or of the page, that a widget lies in.
const MirelView* viewHolding(const QWidget* widget)
{
    while (widget && !qobject_cast<const MirelView*>(widget))
        widget = widget->parentWidget();
    return static_cast<const MirelView*>(widget);
}

// What has no widget of its own, as a link, takes the keys through the view of its page, as it does when Tab reaches
// it: Return and Tab then go on from it, and not from what another frame of the page had. A bar beside the page
// keeps what the user types there.
void giveKeysToView(MirelView& view)
{
    const MirelPart* top = view.part();
    while (top && top->parentPart())
        top = top->parentPart();
    const QWidget* page = top ? top->view() : nullptr;
    const QWidget* keys = QApplication::focusWidget();
    if (page && keys && viewHolding(keys) != &view && (keys == page || page->isAncestorOf(keys)))
        view.setFocus(Qt::OtherFocusReason);
}

} // namespace

DOMString HTMLElement::innerHTML() const
{
    return isNull() ? DOMString() : handle()->innerHTML();
}

void HTMLElement::setInnerHTML(const DOMString& html) const
{
    if (isNull() || !handle()->setInnerHTML(html))
        throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
}

DOMString HTMLElement::innerText() const
{
    return isNull() ? DOMString() : handle()->innerText();
}

void HTMLElement::setInnerText(const DOMString& text) const
{
    if (isNull() || !handle()->setInnerText(text))
        throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR);
}

void HTMLElement::addCSSProperty(const DOMString& property, const DOMString& value) const
{
    if (isNull())
        return;
    handle()->addCSSProperty(property, value, /*nonCSSHint=*/true);
    handle()->setChanged();
}

void HTMLElement::removeCSSProperty(const DOMString& property) const
{
    if (isNull())
        return;
    handle()->removeCSSProperty(property);
    handle()->setChanged();
}

DOMString HTMLElement::textAttribute(AttrId attribute) const
{
    return isNull() ? DOMString() : handle()->getAttribute(attribute);
}

void HTMLElement::setTextAttribute(AttrId attribute, const DOMString& text) const
{
    if (!isNull())
        handle()->setAttribute(attribute, text);
}

int32_t HTMLElement::storedTabIndex() const
{
    return isNull() ? 0 : handle()->tabIndex();
}

void HTMLElement::storeTabIndex(int32_t index) const
{
    if (!isNull())
        handle()->setTabIndex(static_cast<int16_t>(index));
}

void HTMLElement::takeFocus() const
{
    // The focus handlers may replace the page.
    const Ref<DocumentImpl> document = isNull() ? nullptr : handle()->document();
    if (!document)
        return;
    auto* control = dynamic_cast<HTMLGenericFormElementImpl*>(handle());
    // A disabled control takes no keys, and neither Tab nor the mouse gives it the focus.
    if (control && (control->isLosingToATakeBack() || control->disabled()))
        return;
    bool hadFocus = document->focusNode() == handle();
    if (control && control->mayTakeFocusBack()) {
        control->takeFocusBack();
    } else {
        // Focused afresh: the page has had its "blur" already, and the widget has to get the keyboard back. Whether
        // it shows is for the page as the script has left it: one that is hidden now takes nothing.
        if (hadFocus && control) {
            document->updateLayout();
            if (control->hasLostKeyboardToPage()) {
                document->setFocusNode(nullptr);
                hadFocus = false;
            }
        }
        if (!hadFocus)
            document->setFocusNode(handle());
    }
    // What the keys now go to is brought into view, as Tab would bring it, unless it does not show there.
    if (hadFocus || document->focusNode() != handle())
        return;
    document->updateLayout();
    const mirel::RenderObject* shown = handle()->renderer();
    MirelView* view = document->view();
    if (!view || !shown || !shown->isVisible())
        return;
    bringIntoView(*view, handle()->getRect());
    if (!shown->isFormElement())
        giveKeysToView(*view);
}

void HTMLElement::dropFocus() const
{
    const Ref<DocumentImpl> document = isNull() ? nullptr : handle()->document();
    if (document && document->focusNode() == handle())
        document->setFocusNode(nullptr);
}

} // namespace DOM
