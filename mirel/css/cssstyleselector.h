// Computes the style of a document's elements from the default, user and author sheets and the inline declarations.
#pragma once

#include "mirel/dom-core/domshared.h"

#include <memory>
#include <vector>

class MirelSettings;

namespace DOM {
class DocumentImpl;
class DOMString;
class ElementImpl;
class StyleSheetImpl;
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

// A snapshot of the sheets as they were when its lists were built; it keeps alive whatever it uses of them.
class CSSStyleSelector final : public StyleSelector {
public:
    explicit CSSStyleSelector(DOM::DocumentImpl* document);
    // This one has no rules until buildLists() is called.
    explicit CSSStyleSelector(DOM::StyleSheetImpl* sheet);
    ~CSSStyleSelector() override;

    // A further author sheet, which takes effect with the next buildLists().
    void addSheet(DOM::StyleSheetImpl* sheet);
    void buildLists();
    void clearLists();

    Ref<RenderStyle> styleForElement(DOM::ElementImpl* element, int state = None) override;
    // How many of an element's next siblings a change to the element can restyle.
    size_t siblingReach() const { return m_siblingReach; }

    // The default and user sheets are process-wide. The default sheet is read once, with the link rules of the first
    // settings that it is given; a new user sheet reaches only selectors made afterwards.
    static void loadDefaultStyle(const MirelSettings* settings = nullptr);
    static void setUserStyle(const DOM::DOMString& text);
    static void clear();

private:
    class Cascade;

    std::vector<Ref<DOM::StyleSheetImpl>> m_authorSheets;
    bool m_strict = false;
    size_t m_siblingReach = 0;
    std::unique_ptr<Cascade> m_cascade;
};

} // namespace mirel
