// The listener behind an event-handler attribute such as onclick.
#pragma once

#include "mirel/dom-api/eventlistener.h"
#include "mirel/dom-core/weakptr.h"

#include <QString>

namespace DOM {

class DocumentImpl;

// Runs its script in the part that shows the document, and not at all once that part has moved on.
class HTMLEventListener : public EventListener {
public:
    static constexpr char typeName[] = "HTMLEventListener";

    // The script's `this` is the event's current target or, without `useCurrentTarget`, its target.
    HTMLEventListener(DocumentImpl* document, const QString& script, bool useCurrentTarget);
    ~HTMLEventListener() override;

    void handleEvent(Event& event) override;
    DOMString eventListenerType() const override;

private:
    WeakPtr<DocumentImpl> m_document;
    QString m_script;
    bool m_useCurrentTarget;
};

} // namespace DOM
