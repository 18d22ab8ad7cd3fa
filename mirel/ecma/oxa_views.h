// The wrapper of a document's default view.
#pragma once

#include "mirel/dom-api/abstractview.h"
#include "mirel/ecma/oxa_binding.h"

namespace Oxa {

OxaO getDOMAbstractView(const DOM::AbstractView& view);

template<>
struct Family<DOM::AbstractViewImpl> : FamilyOf<DOM::AbstractView, getDOMAbstractView> {
};

// Null unless the value wraps a view.
inline DOM::AbstractView toAbstractView(const OxaO& value)
{
    return fromScript<DOM::AbstractView>(value);
}

class DOMAbstractView final : public Wrapper<DOM::AbstractView> {
public:
    using Wrapper::Wrapper;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

} // namespace Oxa
