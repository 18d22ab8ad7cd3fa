/*
 * Gathers the whole text of an XML document and parses it in one go when finish() is called. A
 * well-formed document then has its SCRIPT elements collected and run one after another, while a
 * broken one is replaced by a page that shows the error. The run pauses while an external script
 * loads, and the next call of executeScripts() takes it up again. When no script is left,
 * finishedParsing() is emitted.
 */
#include "mirel/html/xmltokenizer.h"

#include "dropin/vdebug.h"
#include "dropin/vlocale.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/textimpl.h"
#include "mirel/html/childtext.h"
#include "mirel/html/htmlelementfactory.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/html/xmlhandler.h"
#include "mirel/mirel_part.h"
#include "mirel/rendering/renderobject.h"

#include <QXmlSimpleReader>

#include <algorithm>

using namespace DOM;
using namespace Qt::StringLiterals;

namespace mirel {

namespace {

// Lines are counted from 1.
QString sourceLine(const QString& source, int number)
{
    const qsizetype index = std::max(number - 1, 0);
    QString line = source.section(u'\n', index, index);
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

NodeImpl& addElement(NodeImpl& parent, TagId tag)
{
    // addChild() gives null for a child that the parent refuses, so the parent must be one that
    // takes this tag.
    return *parent.addChild(createHTMLElement(parent.docPtr(), tag));
}

void addText(NodeImpl& parent, const QString& text)
{
    parent.addChild(makeRef<TextImpl>(parent.docPtr(), text));
}

} // namespace

XMLTokenizer::XMLTokenizer(DocumentPtr* document)
    : m_document(document)
{
}

XMLTokenizer::~XMLTokenizer() = default;

void XMLTokenizer::write(const QString& text, bool)
{
    // The input has ended by the time the collected scripts run, so text that they write here is
    // dropped.
    if (!m_inputEnded)
        m_source += text;
}

void XMLTokenizer::end()
{
    const CallScope scope(*this);
    emit finishedParsing();
}

void XMLTokenizer::finish()
{
    if (std::exchange(m_inputEnded, true))
        return;

    const CallScope scope(*this);
    XMLHandler handler(*m_document->document(), [this] { return isStopped(); });
    const bool wellFormed = parse(handler);
    // A parse that was called off also returns false, and must not bring up the error page.
    if (isStopped())
        return;

    if (wellFormed)
        collectScripts();
    else
        showErrorPage(handler);
    // Cleared only now, because the error page quotes a line of the source.
    m_source.clear();
    executeScripts();
}

void XMLTokenizer::stop()
{
    // A script that arrives later must not call back into a stopped tokenizer.
    m_externalScript.cancel();
}

bool XMLTokenizer::parse(XMLHandler& handler)
{
    QXmlInputSource input;
    input.setData(m_source);
    QXmlSimpleReader reader;
    reader.setContentHandler(&handler);
    reader.setLexicalHandler(&handler);
    reader.setErrorHandler(&handler);
    reader.setDeclHandler(&handler);
    reader.setDTDHandler(&handler);
    // So that the handler hears of each entity reference before its text is expanded.
    reader.setFeature(u"http://trolltech.com/xml/features/report-start-end-entity"_s, true);
    return reader.parse(&input);
}

void XMLTokenizer::showErrorPage(const XMLHandler& handler)
{
    vdDebug() << "Error during XML parsing: " << handler.errorProtocol();
    DocumentImpl& document = *m_document->document();
    document.removeChildren();

    NodeImpl& html = addElement(document, TagId::Html);
    NodeImpl& body = addElement(html, TagId::Body);
    NodeImpl& heading = addElement(body, TagId::H1);
    addText(heading, i18n("XML parsing error"));
    addText(body, handler.errorProtocol());
    addElement(body, TagId::Hr);
    NodeImpl& excerpt = addElement(body, TagId::Pre);
    addText(excerpt, sourceLine(m_source, handler.errorLine()) + u'\n');
    // Puts the caret under the reported column: for column 5, four spaces come before it.
    addText(excerpt, QString(std::max(handler.errorColumn() - 1, 0), u' ') + u'^');

    document.createSelector(); // Forgets the sheets of the broken document.
    if (document.attached())
        html.attach();
    // In a parsed document the handler's endElement() closes the renderers; this page has no such
    // callbacks, so it is done here, the body after its children.
    for (const NodeImpl* element : { &heading, &excerpt, &body }) {
        if (RenderObject* renderer = element->renderer())
            renderer->close();
    }
    document.updateRendering();
}

void XMLTokenizer::collectScripts()
{
    // The queue is filled once, before it is run, so SCRIPT elements that its scripts add are not
    // in it.
    for (NodeImpl* node = m_document->document(); node; node = node->traverseNextNode()) {
        if (node->hasTag(TagId::Script))
            m_scripts.emplace_back(static_cast<ElementImpl*>(node));
    }
}

void XMLTokenizer::executeScripts()
{
    const CallScope scope(*this);
    const Ref document(m_document->document());
    // Each turn runs an arrived source, ends the document or starts the next script. One that the
    // loader refuses is neither loading nor arrived, so the loop passes on to the next.
    // isStopped() is asked every time because a script may dispose of the tokenizer.
    while (!isStopped() && !m_externalScript.isLoading()) {
        if (m_externalScript.hasArrived()) {
            runScript(m_externalScript.takeSource());
        } else if (m_scripts.empty()) {
            return end();
        } else {
            const Ref script = m_scripts.front();
            m_scripts.pop_front();
            startScript(*script);
        }
    }
}

void XMLTokenizer::startScript(ElementImpl& script)
{
    DocumentImpl& document = *m_document->document();
    const DOMString url = script.getAttribute(AttrId::Src);
    // Without a part, or with scripting off in it, an external script is not even requested.
    if (url.isEmpty())
        runScript(childText(script).string());
    else if (const MirelPart* part = document.part(); part && part->jScriptEnabled())
        m_externalScript.start(document, url, script.getAttribute(AttrId::Charset).string());
}

void XMLTokenizer::runScript(const QString& code)
{
    if (MirelPart* part = m_document->document()->part())
        part->executeScript(code);
}

} // namespace mirel
