// A processing instruction. One with the target "xml-stylesheet" loads a style sheet for its document.
#pragma once

#include "mirel/dom-core/nodeimpl.h"
#include "mirel/loader/cachedobjectclient.h"

class QXmlStreamAttributes;

namespace mirel {
class CachedCSSStyleSheet;
}

namespace DOM {

class CSSStyleSheetImpl;

// Reads an instruction's data as the attributes of a tag.
class XMLAttributeReader {
public:
    explicit XMLAttributeReader(const QString& data)
        : m_data(data)
    {
    }

    // `ok` tells whether the data is well-formed.
    QXmlStreamAttributes readAttrs(bool& ok) const;

private:
    QString m_data;
};

class ProcessingInstructionImpl final : public NodeBaseImpl, private mirel::CachedObjectClient {
public:
    ProcessingInstructionImpl(DocumentPtr* document, const DOMString& target, const DOMString& data);
    ~ProcessingInstructionImpl() override;

    DOMString target() const { return m_target; }
    DOMString data() const { return m_data; }
    // The style sheet is not looked at again.
    void setData(const DOMString& data) { m_data = data; }

    // Requests the sheet that the instruction names, if it names one.
    void checkStyleSheet();
    // Null until the sheet has arrived.
    StyleSheetImpl* sheet() const override;
    void sheetLoaded() override;

    DOMString nodeName() const override { return m_target; }
    DOMString nodeValue() const override { return m_data; }
    void setNodeValue(const DOMString& value, int& exceptioncode) override;
    Ref<NodeImpl> cloneNode(bool deep, int& exceptioncode) override;

private:
    void setStyleSheet(const DOMString& url, const DOMString& text) override;
    void cancelRequest();

    DOMString m_target;
    DOMString m_data;
    mirel::CachedCSSStyleSheet* m_cachedSheet = nullptr;
    Ref<CSSStyleSheetImpl> m_sheet;
};

} // namespace DOM
