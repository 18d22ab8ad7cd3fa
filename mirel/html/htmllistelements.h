// Lists and their items. TYPE becomes a hint; START and VALUE go to the item's renderer, which does the counting.
#pragma once

#include "mirel/html/htmlelementimpl.h"

#include <optional>

namespace DOM {

class HTMLUListElementImpl : public HTMLElementImpl {
public:
    explicit HTMLUListElementImpl(DocumentPtr* document)
        : HTMLElementImpl(document, TagId::Ul)
    {
    }

    void parseAttribute(AttrImpl* attr) override;
    virtual int start() const { return 1; }

protected:
    using HTMLElementImpl::HTMLElementImpl;
};

class HTMLOListElementImpl final : public HTMLUListElementImpl {
public:
    explicit HTMLOListElementImpl(DocumentPtr* document)
        : HTMLUListElementImpl(document, TagId::Ol)
    {
    }

    void parseAttribute(AttrImpl* attr) override;
    // Read when an item is attached, or becomes the first element of the list: the first item shown counts from it.
    int start() const override { return m_start; }

private:
    void childrenChanged() override;
    void childWillBeRemoved(NodeImpl* child) override;

    int m_start = 1;
    // The first element child, the last child and the number of children when the children last changed; all of
    // them are children of the list while they are set.
    NodeImpl* m_firstElement = nullptr;
    NodeImpl* m_lastChild = nullptr;
    uint32_t m_childCount = 0;
    // The item that was numbered from START, while it is the list's first element.
    NodeImpl* m_firstItem = nullptr;
};

class HTMLLIElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLLIElementImpl(DocumentPtr* document)
        : HTMLElementImpl(document, TagId::Li)
    {
    }

    void parseAttribute(AttrImpl* attr) override;
    // For an item that has become, or is no longer, the first element of its list.
    void renumber() const { passNumberTo(renderer()); }
    // For an item made only to hold what its list cannot: it shows no marker, and its descendants take their list
    // style from the list, as they would without the item.
    void setUnmarked() { m_unmarked = true; }

private:
    mirel::RenderObject* createRenderer() override;

    std::optional<int> givenNumber() const;
    void passNumberTo(mirel::RenderObject* renderer) const;

    std::optional<int> m_value;
    bool m_unmarked = false;
};

class HTMLDirectoryElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLDirectoryElementImpl(DocumentPtr* document)
        : HTMLElementImpl(document, TagId::Dir)
    {
    }
};

class HTMLMenuElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLMenuElementImpl(DocumentPtr* document)
        : HTMLElementImpl(document, TagId::Menu)
    {
    }
};

class HTMLDListElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLDListElementImpl(DocumentPtr* document)
        : HTMLElementImpl(document, TagId::Dl)
    {
    }
};

} // namespace DOM
