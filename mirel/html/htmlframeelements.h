// FRAMESET, FRAME and IFRAME: they keep the frame attributes and ask the part for the child frames.
#pragma once

#include "mirel/html/htmlelementimpl.h"
#include "mirel/rendering/length.h"

#include <optional>
#include <vector>

class MirelPart;

namespace mirel {
class RenderFrameSet;
class RenderPart;
class RenderPartObject;
} // namespace mirel

namespace DOM {

class HTMLFrameSetElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLFrameSetElementImpl(DocumentPtr* document);

    // Makes the grid from ROWS, COLS and the children. True if children needed lengths that the page did not give.
    bool verifyLayout();
    // As of the last verifyLayout(), after which neither list is empty.
    const std::vector<mirel::Length>& rows() const { return m_rows; }
    const std::vector<mirel::Length>& cols() const { return m_cols; }
    int totalRows() const { return int(m_rows.size()); }
    int totalCols() const { return int(m_cols.size()); }
    int border() const;
    // These two are inherited from the framesets around.
    bool frameBorder() const;
    bool noResize() const;

    void parseAttribute(AttrImpl* attr) override;
    void detach() override;
    bool prepareMouseEvent(int x, int y, int tx, int ty, MouseEvent* event) override;
    QRect measureHitBounds(int tx, int ty, uint32_t generation) override;
    SelectionPoint findSelectionNode(int x, int y, int tx, int ty, Ref<NodeImpl>& node, int& offset) override;
    void defaultEventHandler(EventImpl* event) override;

    // The document does this for the outermost frameset.
    void notifyIfNested(EventId event);

private:
    mirel::RenderObject* createRenderer() override;
    mirel::RenderFrameSet* frameSetRenderer() const;

    std::vector<mirel::Length> m_givenRows;
    std::vector<mirel::Length> m_givenCols;
    std::vector<mirel::Length> m_rows;
    std::vector<mirel::Length> m_cols;
    std::optional<int> m_border;
    std::optional<bool> m_frameBorder;
    bool m_noResize = false;
    bool m_listSetAfterParsing = false; // A script gave ROWS or COLS after the page was parsed.
};

class HTMLFrameElementImpl : public HTMLElementImpl {
public:
    static constexpr int noMargin = -1;

    explicit HTMLFrameElementImpl(DocumentPtr* document, TagId id = TagId::Frame);

    QString url() const { return m_url; }
    // The name that the part knows the frame by: one is made up at attach if need be.
    QString frameName() const { return m_name; }
    bool frameBorder() const;
    bool noResize() const;
    int marginWidth() const { return m_marginWidth.value_or(isIFrame() ? 0 : noMargin); }
    int marginHeight() const { return m_marginHeight.value_or(isIFrame() ? 0 : noMargin); }
    Qt::ScrollBarPolicy scrollingMode() const { return m_scrolling; }
    bool isIFrame() const { return id() == TagId::IFrame; }

    void parseAttribute(AttrImpl* attr) override;
    void attach() override;
    void detach() override;
    // The box went while the element stayed in the document, as when a change of style rebuilds or hides it.
    bool lostBoxInPlace() const { return m_lostBoxInPlace; }
    bool isSelectable() const override { return showsBox(); }
    void setFocus(bool focused) override;

protected:
    mirel::RenderObject* createRenderer() override;
    virtual void requestFrame(MirelPart& part);

    QString m_name;

private:
    QString m_url;
    std::optional<bool> m_frameBorder;
    std::optional<int> m_marginWidth;
    std::optional<int> m_marginHeight;
    Qt::ScrollBarPolicy m_scrolling = Qt::ScrollBarAsNeeded;
    bool m_noResize = false;
    bool m_lostBoxInPlace = false;
};

class HTMLIFrameElementImpl final : public HTMLFrameElementImpl {
public:
    explicit HTMLIFrameElementImpl(DocumentPtr* document);
    ~HTMLIFrameElementImpl() override;

    void parseAttribute(AttrImpl* attr) override;
    void detach() override;
    void applyChanges(bool top, bool force) override;

private:
    mirel::RenderObject* createRenderer() override;
    void requestFrame(MirelPart& part) override;
    void takeOwnName(MirelPart& part);
    mirel::RenderPartObject* partRenderer() const;
    void dropHiddenRenderer();

    mirel::RenderPartObject* m_hiddenRenderer = nullptr; // Outside the render tree: a hidden frame still loads.
    bool m_needsWidgetUpdate = false;
};

} // namespace DOM
