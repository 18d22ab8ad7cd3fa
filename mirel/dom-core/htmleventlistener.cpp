/*
 * Hands a handler's script to the part that shows its document, and lets the script's result
 * prevent the event's default action.
 */
#include "mirel/dom-core/htmleventlistener.h"

#include "mirel/dom-api/event.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/mirel_part.h"

#include <QVariant>

namespace DOM {

HTMLEventListener::HTMLEventListener(DocumentImpl* document, const QString& script, bool useCurrentTarget)
    : m_document(document)
    , m_script(script)
    , m_useCurrentTarget(useCurrentTarget)
{
}

HTMLEventListener::~HTMLEventListener() = default;

void HTMLEventListener::handleEvent(Event& event)
{
    MirelPart* part = m_document ? m_document->part() : nullptr;
    if (!part || part->xmlDocImpl() != m_document.get())
        return;
    const QVariant result = part->executeHandler(m_useCurrentTarget ? event.currentTarget() : event.target(), m_script);
    // Only a boolean false counts: a result of another type, such as the number 0, leaves the
    // default action alone.
    if (result.typeId() == QMetaType::Bool && !result.toBool())
        event.preventDefault();
}

DOMString HTMLEventListener::eventListenerType() const
{
    return typeName;
}

} // namespace DOM
