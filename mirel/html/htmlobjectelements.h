// OBJECT, EMBED, APPLET and PARAM: the elements that describe a component for the part to embed.
#pragma once

#include "mirel/html/htmlelementimpl.h"

#include <QStringList>

namespace DOM {

class HTMLEmbedElementImpl;
class HTMLFormElementImpl;

// What the part is asked to embed. Parameters are written name="value".
struct EmbedRequest {
    bool operator==(const EmbedRequest&) const = default;

    QString url;
    QString serviceType;
    QStringList params;
    QString fallbackType; // To try when the request fails.
};

// With plug-ins off, its content is shown instead.
class HTMLObjectElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLObjectElementImpl(DocumentPtr* document);

    HTMLFormElementImpl* form() const; // The one that it lies in.
    // The last EMBED child, which then says what to load.
    HTMLEmbedElementImpl* embedChild() const;
    EmbedRequest embedRequest() const;

    void parseAttribute(AttrImpl* attr) override;
    void attach() override;
    void detach() override;
    void applyChanges(bool top, bool force) override;

private:
    mirel::RenderObject* createRenderer() override;
    EmbedRequest ownRequest() const;

    bool m_needsWidgetUpdate = false;
    bool m_askAgain = false; // Changed after it was attached, when its page may have gone elsewhere.
};

class HTMLEmbedElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLEmbedElementImpl(DocumentPtr* document);

    EmbedRequest embedRequest() const;
    QString pluginPage() const;

    void parseAttribute(AttrImpl* attr) override;
    void attach() override;
    void recalcStyle() override;

private:
    mirel::RenderObject* createRenderer() override;
    bool isInsideObject() const;
    void lendStyleToObject();

    QString m_url;
    QStringList m_params; // One for each time that an attribute was set.
};

class HTMLAppletElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLAppletElementImpl(DocumentPtr* document);

    void parseAttribute(AttrImpl* attr) override;

private:
    mirel::RenderObject* createRenderer() override;
};

class HTMLParamElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLParamElementImpl(DocumentPtr* document);

    QString name() const { return getAttribute(AttrId::Name).string(); }
    QString value() const { return getAttribute(AttrId::Value).string(); }

    // The PARAM children of a node, in order.
    static std::vector<const HTMLParamElementImpl*> childrenOf(const NodeImpl& parent);

    // Not even ID, CLASS or STYLE mean anything on a PARAM.
    void parseAttribute(AttrImpl*) override {}
};

} // namespace DOM
