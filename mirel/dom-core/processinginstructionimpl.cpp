#include "mirel/dom-core/processinginstructionimpl.h"

#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/loader/cachedtext.h"
#include "mirel/loader/docloader.h"

#include <QXmlStreamReader>

#include <utility>

using namespace Qt::StringLiterals;

namespace DOM {

QXmlStreamAttributes XMLAttributeReader::readAttrs(bool& ok) const
{
    QXmlStreamReader reader("<?xml version=\"1.0\"?><attrs %1 />"_L1.arg(m_data));
    reader.readNextStartElement();
    const QXmlStreamAttributes attributes = reader.attributes();
    // Data that closes the tag early, such as "/><b", shows its error only after the first
    // element, so the reader goes on to the end.
    while (!reader.atEnd())
        reader.readNext();
    ok = !reader.hasError();
    return attributes;
}

ProcessingInstructionImpl::ProcessingInstructionImpl(
    DocumentPtr* document, const DOMString& target, const DOMString& data)
    : NodeBaseImpl(document, NodeType::ProcessingInstruction)
    , m_target(target)
    , m_data(data)
{
}

ProcessingInstructionImpl::~ProcessingInstructionImpl()
{
    cancelRequest();
}

void ProcessingInstructionImpl::checkStyleSheet()
{
    if (m_target != "xml-stylesheet" || !document())
        return;
    bool ok = false;
    const QXmlStreamAttributes attributes = XMLAttributeReader(m_data.string()).readAttrs(ok);
    const DOMString href(attributes.value("href"_L1));
    if (!ok || attributes.value("type"_L1) != "text/css"_L1 || href.isEmpty())
        return;

    // An earlier registration has to end before its pointer is overwritten, or nothing could
    // release it any more.
    cancelRequest();
    m_cachedSheet = document()->docLoader()->requestStyleSheet(href, document()->baseURL());
    if (m_cachedSheet)
        m_cachedSheet->ref(this);
}

StyleSheetImpl* ProcessingInstructionImpl::sheet() const
{
    return m_sheet;
}

void ProcessingInstructionImpl::sheetLoaded()
{
    if (document())
        document()->createSelector();
}

void ProcessingInstructionImpl::setNodeValue(const DOMString& value, int& exceptioncode)
{
    exceptioncode = 0;
    setData(value);
}

Ref<NodeImpl> ProcessingInstructionImpl::cloneNode(bool, int&)
{
    return makeRef<ProcessingInstructionImpl>(docPtr(), m_target, m_data);
}

void ProcessingInstructionImpl::setStyleSheet(const DOMString& url, const DOMString& text)
{
    m_sheet = makeRef<CSSStyleSheetImpl>(this, url);
    // The encoding comes from the cached sheet, so it is read before cancelRequest() clears that
    // pointer.
    m_sheet->setEncoding(m_cachedSheet ? m_cachedSheet->encoding() : QString());
    m_sheet->parseString(text, true);
    cancelRequest();
    sheetLoaded();
}

void ProcessingInstructionImpl::cancelRequest()
{
    // The member is cleared before the release, so a repeated call, as from the destructor, does
    // nothing.
    if (m_cachedSheet)
        std::exchange(m_cachedSheet, nullptr)->deref(this);
}

} // namespace DOM
