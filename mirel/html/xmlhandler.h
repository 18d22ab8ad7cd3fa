// Turns the callbacks of Qt's XML reader into the nodes of a document.
#pragma once

#include "mirel/dom-core/domshared.h"

#include <QHash>
#include <QXmlDefaultHandler>

#include <functional>
#include <vector>

namespace DOM {
class DocumentImpl;
class NodeBaseImpl;
class NodeImpl;
} // namespace DOM

namespace mirel {

class XMLHandler final : public QXmlDefaultHandler {
public:
    // Attaching an element can run a script, which may call the parse off.
    XMLHandler(DOM::DocumentImpl& document, std::function<bool()> isCancelled);
    ~XMLHandler() override;

    bool startElement(const QString& namespaceURI, const QString& localName, const QString& qName,
        const QXmlAttributes& attributes) override;
    bool endElement(const QString& namespaceURI, const QString& localName, const QString& qName) override;
    bool characters(const QString& text) override;
    bool skippedEntity(const QString& name) override;
    bool startEntity(const QString& name) override;
    bool startCDATA() override;
    bool endCDATA() override;
    bool comment(const QString& text) override;
    bool processingInstruction(const QString& target, const QString& data) override;
    bool internalEntityDecl(const QString& name, const QString& value) override;
    bool notationDecl(const QString& name, const QString& publicId, const QString& systemId) override;
    bool fatalError(const QXmlParseException& exception) override;
    QString errorString() const override;

    QString errorProtocol() const { return m_errorProtocol; }
    int errorLine() const { return m_errorLine; }
    int errorColumn() const { return m_errorColumn; }

private:
    DOM::NodeBaseImpl& current() const;
    bool add(DOM::NodeImpl* node);
    bool addGatheredText();

    Ref<DOM::DocumentImpl> m_document;
    std::function<bool()> m_isCancelled;
    std::vector<Ref<DOM::NodeBaseImpl>> m_openElements;
    int m_nesting = 0; // Also counts the elements that lie too deep to be opened.
    QString m_text;
    QHash<QString, qsizetype> m_entityLengths; // Of the declared values, their references unexpanded.
    qsizetype m_entityText = 0;

    QString m_errorProtocol;
    int m_errorLine = 0;
    int m_errorColumn = 0;
};

} // namespace mirel
