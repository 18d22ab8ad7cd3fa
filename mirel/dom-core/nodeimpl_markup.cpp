// A subtree as text: markup, and the dump for debugging.
#include "dropin/vdebug.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/nodeimpl.h"

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

enum class Escape { Nothing, Text, AttributeValue };

void writeEscaped(QString& out, const DOMString& text, Escape escape)
{
    if (escape == Escape::Nothing) {
        out += text.view();
        return;
    }
    for (const QChar character : text.view()) {
        if (character == u'&')
            out += "&amp;"_L1;
        else if (character == u'<' && escape == Escape::Text)
            out += "&lt;"_L1;
        else if (character == u'>' && escape == Escape::Text)
            out += "&gt;"_L1;
        else if (character == u'"' && escape == Escape::AttributeValue)
            out += "&quot;"_L1;
        else
            out += character;
    }
}

// The start tag without its closing bracket.
void openTag(QString& out, const NodeImpl& node, QStringView name, Escape escape)
{
    out += u'<';
    out += name;
    const NamedAttrMapImpl* map = node.isElementNode() ? static_cast<const ElementImpl&>(node).attributeMap() : nullptr;
    if (!map)
        return;
    for (const Ref<AttrImpl>& attr : *map) {
        out += u' ';
        out += attr->name().view();
        out += "=\""_L1;
        writeEscaped(out, attr->value(), escape);
        out += u'"';
    }
}

QString endTagLine(QStringView name)
{
    return "</%1>\n"_L1.arg(name);
}

// The parser's block round content misplaced in a table has a tag that reads back as text. A DIV is the block that
// keeps that content apart from the text around it, as it was shown.
QString markupName(const NodeImpl& node)
{
    return node.hasTag(TagId::WandBlock) ? u"DIV"_s : node.nodeName().view().toString();
}

bool isMarkup(const NodeImpl* node)
{
    return node && node->nodeType() != NodeType::Text;
}

void writeChildren(QString& out, const NodeImpl& parent);

// The parser drops one line break right after the start tag of a TEXTAREA, so such text needs one more to come back.
bool startsWithLineBreak(const NodeImpl& node)
{
    const NodeImpl* first = node.firstChild();
    if (!node.hasTag(TagId::TextArea) || !first || first->nodeType() != NodeType::Text)
        return false;
    const QStringView text = first->nodeValue().view();
    return text.startsWith(u'\n') || text.startsWith(u'\r');
}

// The markup holds no white space that the tree does not, since read back it would be text of its own.
void writeTag(QString& out, const NodeImpl& node)
{
    const QString name = markupName(node);
    openTag(out, node, name, Escape::AttributeValue);
    const bool needsEndTag = node.isHTMLElement() && endTagKind(node.id()) != TagKind::Forbidden;
    if (!node.hasChildNodes() && !needsEndTag) {
        // In HTML a slash there would be read as an attribute named "/".
        out += node.isHTMLElement() ? ">"_L1 : " />"_L1;
        return;
    }
    out += startsWithLineBreak(node) ? ">\n"_L1 : ">"_L1;
    const qsizetype contentStart = out.size();
    writeChildren(out, node);
    // The parser drops one line break right before the end tag of the elements whose text it takes as it stands,
    // except a TEXTAREA's. A copy of the last character keeps a lone CR from joining an added LF into one break.
    const bool losesLastBreak = node.hasTag(TagId::Script) || node.hasTag(TagId::Style) || node.hasTag(TagId::Listing);
    if (losesLastBreak && out.size() > contentStart && (out.back() == u'\n' || out.back() == u'\r'))
        out += out.back();
    out += "</%1>"_L1.arg(name);
}

// The parser takes the text of these as it stands, entities included, so escaping it would change it; their content
// set as a whole is read the same way.
Escape textEscapeIn(const NodeImpl& parent)
{
    const bool isRaw = parent.hasTag(TagId::Script) || parent.hasTag(TagId::Style) || parent.hasTag(TagId::Listing);
    return isRaw ? Escape::Nothing : Escape::Text;
}

void writeChildren(QString& out, const NodeImpl& parent)
{
    const Escape textEscape = textEscapeIn(parent);
    for (const NodeImpl* child = parent.firstChild(); child; child = child->nextSibling()) {
        if (!isMarkup(child)) {
            writeEscaped(out, child->nodeValue(), textEscape);
            continue;
        }
        if (child->nodeType() == NodeType::Comment)
            out += "<!--%1-->"_L1.arg(child->nodeValue().view());
        else if (child->nodeType() == NodeType::CDATASection)
            out += "<![CDATA[%1]]>"_L1.arg(child->nodeValue().view());
        else
            writeTag(out, *child);
    }
}

} // namespace

QString NodeImpl::toHTML() const
{
    QString markup = u""_s;
    writeChildren(markup, *this);
    return markup;
}

void NodeImpl::printTree(int indent)
{
    const QString indentation(indent, u' ');
    QString line = indentation;
    if (isElementNode()) {
        openTag(line, *this, nodeName().view(), Escape::Nothing);
        line += hasChildNodes() ? ">\n"_L1 : " />\n"_L1;
    } else {
        line += "'%1'\n"_L1.arg(nodeValue().view());
    }
    vdDebug() << line;

    for (NodeImpl* child = firstChild(); child; child = child->nextSibling())
        child->printTree(indent + 2);
    if (isElementNode() && hasChildNodes())
        vdDebug() << indentation << endTagLine(nodeName().view());
}

} // namespace DOM
