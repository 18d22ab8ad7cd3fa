// TABLE. It keeps its children in the order caption, columns, head, foot, bodies, and turns its presentational
// attributes into hints, some of which the default style sheet hands down to the cells.
#pragma once

#include "mirel/html/htmltableparts.h"

namespace DOM {

class HTMLTableElementImpl final : public HTMLElementImpl {
public:
    using Caption = HTMLTableCaptionElementImpl;
    using Section = HTMLTableSectionElementImpl;

    explicit HTMLTableElementImpl(DocumentPtr* document);

    void parseAttribute(AttrImpl* attr) override;
    NodeImpl* addChild(NodeImpl* newChild) override;
    void childrenChanged() override;
    Ref<NodeImpl> insertBefore(NodeImpl* newChild, NodeImpl* refChild, int& exceptioncode) override;
    Ref<NodeImpl> replaceChild(NodeImpl* newChild, NodeImpl* oldChild, int& exceptioncode) override;
    Ref<NodeImpl> appendChild(NodeImpl* newChild, int& exceptioncode) override;

    // Whether BORDER gives a width other than 0.
    bool hasBorder() const { return m_hasBorder; }

    // The children that the parser or the operations below have made so, for as long as they stay. A part that other
    // insertions put in, as in a copy or in a table that a script builds, becomes one while there is none of its kind.
    Caption* caption() const { return m_caption; }
    Section* tHead() const { return m_head; }
    Section* tFoot() const { return m_foot; }

    // These return the part, or null if it could not be inserted.
    Ref<Caption> setCaption(Caption* caption);
    Ref<Section> setTHead(Section* head);
    Ref<Section> setTFoot(Section* foot);
    Ref<Caption> createCaption();
    Ref<Section> createTHead();
    Ref<Section> createTFoot();
    void deleteCaption();
    void deleteTHead();
    void deleteTFoot();

    // As in DOM Level 2 HTML: the index runs over the rows of all sections, and -1 stands for the end.
    Ref<HTMLTableRowElementImpl> insertRow(int32_t index, int& exceptioncode);
    void deleteRow(int32_t index, int& exceptioncode);
    // The row that deleteRow(-1) takes out, found from the end.
    NodeImpl* lastRow() const;

private:
    template<typename Part>
    Ref<Part> place(Part*& reference, Part* part, NodeImpl* before);
    template<typename Part>
    NodeImpl* addPart(Part*& reference, NodeImpl* child, NodeImpl* before);
    void removePart(NodeImpl* part);
    void adoptParts(const std::vector<Ref<NodeImpl>>& inserted);

    void setBorder(const DOMString& width);
    void passBordersToCells();
    void setCellPadding(const DOMString& padding);

    NodeImpl* rowAt(int32_t index);
    Ref<NodeImpl> parentForLastRow();

    Caption* m_caption = nullptr;
    Section* m_head = nullptr;
    Section* m_foot = nullptr;
    Section* m_firstBody = nullptr; // The first of the bodies, where the head and the foot go.
    bool m_hasBorder = false;
};

} // namespace DOM
