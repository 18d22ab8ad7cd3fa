// The base handle of the HTML elements, and the pattern of the specific ones: a class names its tags and expands its
// rows of htmlproperties.h into accessors.
#pragma once

#include "mirel/dom-api/element.h"
#include "mirel/dom-api/htmlproperties.h"
#include "mirel/html/attrid.h"
#include "mirel/html/tagid.h"

#include <array>
#include <cstdint>
#include <type_traits>

// clang-format off
#define MIREL_ACCESSORS(kind, ...) MIREL_ACCESSORS_##kind(__VA_ARGS__)

#define MIREL_ACCESSORS_Text(getter, setter, attribute) \
    DOMString getter() const { return textAttribute(AttrId::attribute); } \
    void setter(const DOMString& text) const { setTextAttribute(AttrId::attribute, text); }
#define MIREL_ACCESSORS_Boolean(getter, setter, attribute) \
    bool getter() const { return !textAttribute(AttrId::attribute).isNull(); } \
    void setter(bool present) const { setTextAttribute(AttrId::attribute, present ? "" : nullptr); }
#define MIREL_ACCESSORS_Integer(getter, setter, attribute) \
    int32_t getter() const { return textAttribute(AttrId::attribute).toInt(); } \
    void setter(int32_t number) const { setTextAttribute(AttrId::attribute, QString::number(number)); }
#define MIREL_ACCESSORS_TabIndex(getter, setter) \
    int32_t getter() const { return storedTabIndex(); } \
    void setter(int32_t number) const { storeTabIndex(number); }
#define MIREL_ACCESSORS_Inert(getter, setter) \
    DOMString getter() const { return {}; } \
    void setter(const DOMString&) const {}
#define MIREL_ACCESSORS_State(getter, setter, Type) \
    Type getter() const; \
    void setter(Argument<Type>) const;
#define MIREL_ACCESSORS_Query(getter, Type) \
    Type getter() const;
#define MIREL_ACCESSORS_ReadOnly(getter, setter, Type) \
    Type getter() const; \
    void setter(Argument<Type>) const { throw DOMException(DOMException::NO_MODIFICATION_ALLOWED_ERR); }
// clang-format on

namespace DOM {

class HTMLElementImpl;

// setInnerHTML() and setInnerText() throw NO_MODIFICATION_ALLOWED_ERR if the element cannot have such content, and on a
// null handle.
class HTMLElement : public TypedHandle<HTMLElement, Element, HTMLElementImpl> {
public:
    template<class T>
    using Argument = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

    using TypedHandle::TypedHandle;
    static bool accepts(const Element& element) { return element.isHTMLElement(); }

    MIREL_COMMON_PROPERTIES(MIREL_ACCESSORS)

    TagId tagId() const { return static_cast<TagId>(elementId()); }

    // The value ranks as a presentational hint.
    void addCSSProperty(const DOMString& property, const DOMString& value) const;
    void removeCSSProperty(const DOMString& property) const;

protected:
    DOMString textAttribute(AttrId attribute) const;
    void setTextAttribute(AttrId attribute, const DOMString& text) const;
    int32_t storedTabIndex() const;
    void storeTabIndex(int32_t index) const;

    void takeFocus() const;
    // Does nothing while another element has the focus.
    void dropFocus() const;
};

// A handle `Self` that accepts the HTML elements of the given tags.
template<class Self, class Impl, TagId... Tags>
class HTMLElementHandle : public TypedHandle<Self, HTMLElement, Impl> {
public:
    static constexpr std::array acceptedTags { Tags... };

    using TypedHandle<Self, HTMLElement, Impl>::TypedHandle;
    static bool accepts(const HTMLElement& element) { return ((element.tagId() == Tags) || ...); }
};

} // namespace DOM
