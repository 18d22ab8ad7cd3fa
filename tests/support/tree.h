// Documents without a view, and trees written as one line of text.
#pragma once

#include "mirel/dom-core/elementimpl.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/tokenizer.h"

#include <QStringList>

#include <string>

namespace Test {

// A node as in `P(id=a "text" BR())`, attributes first.
inline std::string treeOf(const DOM::NodeImpl* node);

// The children of the node, separated by spaces.
inline std::string contentOf(const DOM::NodeImpl* parent)
{
    std::string text;
    for (const DOM::NodeImpl* child = parent->firstChild(); child; child = child->nextSibling())
        text += (text.empty() ? "" : " ") + treeOf(child);
    return text;
}

inline std::string treeOf(const DOM::NodeImpl* node)
{
    if (!node)
        return "null";
    const std::string name = node->nodeName().string().toStdString();
    if (!node->isElementNode()) {
        const bool isText = node->nodeType() == DOM::NodeType::Text;
        return (isText ? "" : name) + '"' + node->nodeValue().string().toStdString() + '"';
    }

    QStringList parts;
    if (const DOM::NamedAttrMapImpl* attributes = static_cast<const DOM::ElementImpl*>(node)->attributeMap()) {
        for (const DOM::Ref<DOM::AttrImpl>& attr : *attributes)
            parts << attr->name().string().toLower() + u'=' + attr->value().string();
    }
    if (node->hasChildNodes())
        parts << QString::fromStdString(contentOf(node));
    return name + '(' + parts.join(u' ').toStdString() + ')';
}

// The pieces arrive one after the other, as from the network.
template<typename Document = DOM::HTMLDocumentImpl>
DOM::Ref<Document> parsePieces(const QStringList& pieces)
{
    const DOM::Ref document = DOM::makeRef<Document>();
    document->setParseMode(Document::ParseMode::Compat);
    document->open();
    for (const QString& piece : pieces)
        document->tokenizer()->write(piece, true);
    document->finishParsing();
    document->close();
    return document;
}

template<typename Document = DOM::HTMLDocumentImpl>
DOM::Ref<Document> parse(const QString& source)
{
    return parsePieces<Document>({ source });
}

} // namespace Test
