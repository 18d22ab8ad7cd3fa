// What all style sheets have in common, whatever their language: an owner, a location and a list of rules.
#pragma once

#include "mirel/css/stylebaseimpl.h"

namespace DOM {

class MediaListImpl;
class NodeImpl;

class StyleSheetImpl : public StyleListImpl {
public:
    StyleSheetImpl(NodeImpl* ownerNode, const DOMString& href);
    StyleSheetImpl(StyleBaseImpl* parent, const DOMString& href);
    ~StyleSheetImpl() override;

    virtual DOMString type() const { return {}; }

    // Null for an imported sheet, and once the owner has died or let go of the sheet.
    NodeImpl* ownerNode() const;
    void clearOwnerNode();
    StyleSheetImpl* parentStyleSheet() const;

    DOMString href() const { return m_href; }
    DOMString title() const { return {}; }
    MediaListImpl* media() const { return nullptr; }

    // Stored for scripts; a disabled sheet still applies.
    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled) { m_disabled = disabled; }

    bool isStyleSheet() const override { return true; }

private:
    WeakPtr<NodeImpl> m_ownerNode;
    DOMString m_href;
    bool m_disabled = false;
};

} // namespace DOM
