#include "mirel/html/xmlhandler.h"

#include "dropin/vlocale.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/documenttypeimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/entityimpl.h"
#include "mirel/dom-core/processinginstructionimpl.h"
#include "mirel/dom-core/textimpl.h"
#include "mirel/html/markupcharacters.h"
#include "mirel/limits.h"
#include "mirel/rendering/renderobject.h"
#include "vylcore/entities.h"

#include <algorithm>
#include <utility>

using namespace DOM;
using namespace Qt::StringLiterals;

namespace mirel {

namespace {

// The reader recurses for each level, so a document that is nested deeper than this is an error.
constexpr int maxNesting = 8 * maxTreeDepth;

} // namespace

XMLHandler::XMLHandler(DocumentImpl& document, std::function<bool()> isCancelled)
    : m_document(&document)
    , m_isCancelled(std::move(isCancelled))
{
}

XMLHandler::~XMLHandler() = default;

bool XMLHandler::startElement(
    const QString& namespaceURI, const QString&, const QString& qName, const QXmlAttributes& attributes)
{
    if (!addGatheredText() || ++m_nesting > maxNesting)
        return false;

    const Ref element
        = namespaceURI.isEmpty() ? m_document->createElement(qName) : m_document->createElementNS(namespaceURI, qName);
    if (!element)
        return false;
    for (int i = 0; i < attributes.count(); ++i)
        element->setAttribute(attributes.localName(i), DOMString(QStringView(attributes.value(i))));

    if (!add(element))
        return false;
    if (m_nesting <= maxTreeDepth)
        m_openElements.emplace_back(element);
    return true;
}

bool XMLHandler::endElement(const QString&, const QString&, const QString&)
{
    if (!addGatheredText())
        return false;
    if (m_nesting-- > maxTreeDepth)
        return true;

    if (RenderObject* renderer = current().renderer())
        renderer->close();
    m_openElements.pop_back();
    return true;
}

bool XMLHandler::characters(const QString& text)
{
    m_text += text;
    return true;
}

// The reader loads no DTD, and so does not know the entities of XHTML.
bool XMLHandler::skippedEntity(const QString& name)
{
    const QByteArray key = name.toLatin1();
    if (const ::Entity* entity = findEntity(key.constData(), unsigned(key.size())))
        m_text += QChar(entity->code);
    return true;
}

// The reader reports each reference to an entity, also one inside another entity's value or in an attribute value,
// before it expands it. Its declared length, the references in it counted as written, bounds what it adds.
bool XMLHandler::startEntity(const QString& name)
{
    m_entityText += m_entityLengths.value(name);
    return m_entityText <= maxEntityText;
}

bool XMLHandler::startCDATA()
{
    return addGatheredText();
}

bool XMLHandler::endCDATA()
{
    return add(m_document->createCDATASection(std::exchange(m_text, {})));
}

bool XMLHandler::comment(const QString& text)
{
    return addGatheredText() && add(m_document->createComment(text));
}

bool XMLHandler::processingInstruction(const QString& target, const QString& data)
{
    // The reader reports the XML declaration as an instruction named "xml", the one name that it refuses to any
    // other. The declaration is no node of the document.
    if (target == u"xml"_s)
        return true;
    const Ref instruction = m_document->createProcessingInstruction(target, data);
    if (!addGatheredText() || !add(instruction))
        return false;
    instruction->checkStyleSheet();
    return true;
}

bool XMLHandler::internalEntityDecl(const QString& name, const QString& value)
{
    // The first declaration of a name is the one that counts; the longer one is as good a bound. The reader names
    // a parameter entity with its percent sign here but without it where it is referenced.
    qsizetype& length = m_entityLengths[name.startsWith(u'%') ? name.mid(1) : name];
    length = std::max(length, value.size());
    const Ref entity = makeRef<EntityImpl>(m_document->docPtr(), name);
    entity->addChild(m_document->createTextNode(value));
    m_document->doctype()->entities()->addNode(entity);
    return true;
}

bool XMLHandler::notationDecl(const QString& name, const QString& publicId, const QString& systemId)
{
    m_document->doctype()->notations()->addNode(makeRef<NotationImpl>(m_document->docPtr(), name, publicId, systemId));
    return true;
}

bool XMLHandler::fatalError(const QXmlParseException& exception)
{
    m_errorLine = exception.lineNumber();
    m_errorColumn = exception.columnNumber();
    m_errorProtocol += u"fatal parsing error: %1 in line %2, column %3\n"_s.arg(
        exception.message(), QString::number(m_errorLine), QString::number(m_errorColumn));
    return false;
}

QString XMLHandler::errorString() const
{
    return i18n("the document is not in the correct file format");
}

NodeBaseImpl& XMLHandler::current() const
{
    if (m_openElements.empty())
        return *m_document;
    return *m_openElements.back();
}

// Well-formed markup is taken as it is, also where HTML's content model would refuse it.
bool XMLHandler::add(NodeImpl* node)
{
    if (m_isCancelled())
        return false;
    if (!current().addChild(node))
        current().addChildUnchecked(node);
    if (current().attached() && !node->attached())
        node->attach();
    return true;
}

bool XMLHandler::addGatheredText()
{
    const QString text = std::exchange(m_text, {});
    // White space stays in the tree as the document holds it; the renderer decides where it shows.
    if (text.isEmpty() || m_openElements.empty())
        return true;
    return add(m_document->createTextNode(text));
}

} // namespace mirel
