// Computes the style of a document's elements from the default, user and author sheets and the inline declarations.
#pragma once

#include "mirel/dom-core/domshared.h"

#include <memory>

class MirelSettings;

namespace DOM {
class DocumentImpl;
class DOMString;
class ElementImpl;
} // namespace DOM

namespace mirel {

class RenderStyle;

class StyleSelector {
public:
    // The bits of the `state` argument.
    enum State { None = 0, Hover = 1, Focus = 2, Active = 4 };

    virtual ~StyleSelector() = default;

    // A new style. The element's parent should have its style already.
    virtual Ref<RenderStyle> styleForElement(DOM::ElementImpl* element, int state = None) = 0;
};

// A snapshot of the sheets as they were at construction; it keeps alive whatever it uses of them.
class CSSStyleSelector final : public StyleSelector {
public:
    explicit CSSStyleSelector(DOM::DocumentImpl* document);
    ~CSSStyleSelector() override;

    Ref<RenderStyle> styleForElement(DOM::ElementImpl* element, int state = None) override;

    // The default and user sheets are process-wide. The default sheet is read once, with the link rules of the first
    // settings that it is given; a new user sheet reaches only selectors made afterwards.
    static void loadDefaultStyle(const MirelSettings* settings = nullptr);
    static void setUserStyle(const DOM::DOMString& text);
    static void clear();

private:
    class Cascade;

    std::unique_ptr<Cascade> m_cascade;
};

} // namespace mirel
