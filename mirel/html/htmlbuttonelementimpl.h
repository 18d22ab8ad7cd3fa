// The BUTTON element. It has no widget: its content is laid out like any other.
#pragma once

#include "mirel/html/htmlgenericformelementimpl.h"

#include <cstdint>

namespace DOM {

class HTMLButtonElementImpl final : public HTMLGenericFormElementImpl {
public:
    enum class Action : uint8_t { Submit, Reset, None };

    HTMLButtonElementImpl(DocumentPtr* document, HTMLFormElementImpl* form);

    // The attribute as written.
    DOMString type() const override { return getAttribute(AttrId::Type); }
    // Holds until a TYPE says otherwise.
    void setAction(Action action) { m_action = action; }
    Action action() const { return m_action; }

    void parseAttribute(AttrImpl* attr) override;
    void defaultEventHandler(EventImpl* event) override;
    void encoding(FormDataList& list) override;

protected:
    mirel::RenderObject* createRenderer() override;

private:
    Action m_action = Action::Submit;
};

} // namespace DOM
