#include "src/xmltree.h"

#include <QFile>
#include <QTextStream>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Deeper levels line up with this one, so that the blanks of a file nested thousands deep do not grow with the
// square of its depth.
constexpr unsigned maxIndent = 64;

QString indentation(unsigned indent)
{
    return QString(std::min(indent, maxIndent), u' ');
}

// XML 1.0, 2.2.
bool isXmlCharacter(char32_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || (c >= u' ' && c != 0xFFFE && c != 0xFFFF);
}

// Whether a text holds nothing but the blanks of XML 1.0, 2.3, once what it cannot hold is left out. Other white
// space, such as a no-break space, is text.
bool isBlank(const QString& text)
{
    return std::ranges::all_of(text.toUcs4(),
        [](char32_t c) { return !isXmlCharacter(c) || c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; });
}

// Builds a tree from a reader's tokens.
class Handler {
public:
    explicit Handler(XMLElement* root)
        : m_current(root)
    {
    }

    void parse(QXmlStreamReader& reader)
    {
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isCharacters())
                m_text += reader.text();
            else if (reader.isStartElement())
                startElement(reader);
            else if (reader.isEndElement())
                endElement();
        }
        finishText();
    }

private:
    void startElement(const QXmlStreamReader& reader)
    {
        finishText();
        m_current = m_current->appendChild(new XMLElement(reader.qualifiedName().toString()));
        for (const QXmlStreamAttribute& attribute : reader.attributes())
            m_current->attributes().insert(attribute.qualifiedName().toString(), attribute.value().toString());
    }

    void endElement()
    {
        finishText();
        m_current = m_current->parent();
    }

    void finishText()
    {
        if (const QString text = std::exchange(m_text, {}); !isBlank(text))
            m_current->appendChild(new XMLElement)->setValue(text);
    }

    XMLElement* m_current;
    QString m_text;
};

} // namespace

XMLElement::XMLElement(const QString& tagName)
    : m_tagName(tagName)
{
}

XMLElement::~XMLElement()
{
    while (XMLElement* child = m_firstChild) {
        if (child->m_firstChild) {
            // The grandchildren move to the end of this element's children, and the child goes without any.
            m_lastChild->m_next = child->m_firstChild;
            child->m_firstChild->m_previous = m_lastChild;
            m_lastChild = std::exchange(child->m_lastChild, nullptr);
            child->m_firstChild = nullptr;
        }
        m_firstChild = child->m_next;
        delete child;
    }
}

XMLElement* XMLElement::namedItem(const QString& tagName) const
{
    XMLElement* child = m_firstChild;
    while (child && child->m_tagName != tagName)
        child = child->m_next;
    return child;
}

void XMLElement::unlink()
{
    if (!m_parent)
        return;
    (m_previous ? m_previous->m_next : m_parent->m_firstChild) = m_next;
    (m_next ? m_next->m_previous : m_parent->m_lastChild) = m_previous;
    m_parent = m_next = m_previous = nullptr;
}

void XMLElement::linkChild(XMLElement* child, XMLElement* previous)
{
    child->m_parent = this;
    child->m_previous = previous;
    child->m_next = std::exchange(previous ? previous->m_next : m_firstChild, child);
    (child->m_next ? child->m_next->m_previous : m_lastChild) = child;
}

void XMLElement::checkInsertion(const XMLElement* newChild, const XMLElement* refChild) const
{
    if (!refChild || refChild->m_parent != this || newChild == refChild)
        qFatal("XMLElement: the reference is not another child of this element");
}

XMLElement* XMLElement::appendChild(XMLElement* child)
{
    child->unlink();
    linkChild(child, m_lastChild);
    return child;
}

void XMLElement::insertAfter(XMLElement* newChild, XMLElement* refChild)
{
    checkInsertion(newChild, refChild);
    newChild->unlink();
    linkChild(newChild, refChild);
}

void XMLElement::insertBefore(XMLElement* newChild, XMLElement* refChild)
{
    checkInsertion(newChild, refChild);
    newChild->unlink();
    linkChild(newChild, refChild->m_previous);
}

std::unique_ptr<XMLElement> XMLElement::removeChild(XMLElement* child)
{
    if (child->m_parent != this)
        return nullptr;
    child->unlink();
    return std::unique_ptr<XMLElement>(child);
}

XMLElement* XMLElement::shallowCopy() const
{
    auto* copy = new XMLElement(m_tagName);
    copy->m_value = m_value;
    copy->m_attributes = m_attributes;
    return copy;
}

std::unique_ptr<XMLElement> XMLElement::clone() const
{
    std::unique_ptr<XMLElement> root(shallowCopy());
    const XMLElement* source = this;
    XMLElement* copy = root.get();
    for (;;) {
        if (source->m_firstChild) {
            source = source->m_firstChild;
            copy = copy->appendChild(source->shallowCopy());
            continue;
        }
        while (source != this && !source->m_next) {
            source = source->m_parent;
            copy = copy->m_parent;
        }
        if (source == this)
            return root;
        source = source->m_next;
        copy = copy->m_parent->appendChild(source->shallowCopy());
    }
}

void XMLElement::save(QTextStream& stream, unsigned indent) const
{
    const XMLElement* element = this;
    for (;;) {
        if (const XMLElement* child = element->saveOpening(stream, indent)) {
            indent = element->m_parent ? indent + 1 : indent;
            element = child;
            continue;
        }
        for (;;) {
            if (element == this)
                return;
            if (const XMLElement* sibling = element->nextWrittenSibling()) {
                element = sibling;
                break;
            }
            element = element->m_parent;
            indent = element->m_parent ? indent - 1 : indent;
            element->saveClosing(stream, indent);
        }
    }
}

// A text that would not be read back must not shape the file either.
bool XMLElement::isWritten() const
{
    return !isText() || !isBlank(m_value);
}

const XMLElement* XMLElement::nextWrittenSibling() const
{
    const XMLElement* sibling = m_next;
    while (sibling && !sibling->isWritten())
        sibling = sibling->m_next;
    return sibling;
}

const XMLElement* XMLElement::previousWrittenSibling() const
{
    const XMLElement* sibling = m_previous;
    while (sibling && !sibling->isWritten())
        sibling = sibling->m_previous;
    return sibling;
}

bool XMLElement::followsText() const
{
    const XMLElement* sibling = previousWrittenSibling();
    return sibling && sibling->isText();
}

bool XMLElement::precedesText() const
{
    const XMLElement* sibling = nextWrittenSibling();
    return sibling && sibling->isText();
}

const XMLElement* XMLElement::saveOpening(QTextStream& stream, unsigned indent) const
{
    if (isText()) {
        stream << encodeAttr(m_value);
        return nullptr;
    }
    if (!followsText())
        stream << indentation(indent);
    saveStartTag(stream);
    const XMLElement* first
        = m_firstChild && !m_firstChild->isWritten() ? m_firstChild->nextWrittenSibling() : m_firstChild;
    if (!first) {
        stream << (precedesText() ? "/>" : "/>\n");
        return nullptr;
    }
    stream << (m_parent && !first->isText() ? ">\n" : ">");
    return first;
}

void XMLElement::saveClosing(QTextStream& stream, unsigned indent) const
{
    if (!m_parent)
        return;
    const XMLElement* last = m_lastChild;
    while (!last->isWritten())
        last = last->m_previous;
    stream << (last->isText() ? QString() : indentation(indent)) << "</" << m_tagName << (precedesText() ? ">" : ">\n");
}

void XMLElement::saveStartTag(QTextStream& stream) const
{
    stream << '<' << m_tagName;
    if (!m_attributes.isEmpty())
        stream << ' ';
    // A reader turns the blanks of a value into spaces, unless they are written as references.
    for (auto attribute = m_attributes.begin(); attribute != m_attributes.end(); ++attribute) {
        stream << attribute.key() << "=\""
               << encodeAttr(attribute.value()).replace(u'\t', "&#9;"_L1).replace(u'\n', "&#10;"_L1) << "\" ";
    }
}

QString XMLElement::encodeAttr(const QString& text)
{
    QString encoded;
    for (const char32_t c : text.toUcs4()) { // A lone surrogate becomes U+FFFD.
        if (c == u'<')
            encoded += "&lt;"_L1;
        else if (c == u'"')
            encoded += "&quot;"_L1;
        else if (c == u'&')
            encoded += "&amp;"_L1;
        else if (c == u'\r') // A reader takes a carriage return for a line break.
            encoded += "&#13;"_L1;
        else if (c == u'>' && encoded.endsWith(u"]]"))
            encoded += "&gt;"_L1;
        else if (isXmlCharacter(c))
            encoded += QChar::fromUcs4(c);
    }
    return encoded;
}

std::unique_ptr<XMLElement> XMLElement::load(const QString& path, bool* damaged)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return parse(file.readAll(), damaged);
}

namespace {

template<typename Text>
std::unique_ptr<XMLElement> parseText(const Text& text, bool* failed)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    auto root = std::make_unique<XMLElement>();
    Handler(root.get()).parse(reader);
    *failed = reader.hasError();
    return root;
}

} // namespace

std::unique_ptr<XMLElement> XMLElement::parse(const QByteArray& contents, bool* damaged)
{
    bool failed = false;
    std::unique_ptr<XMLElement> root = parseText(contents, &failed);
    // The reader decodes the whole text before it reports anything, so that one byte that is not UTF-8 (in a file
    // written in another character set) would leave nothing of the file. Such a byte is read as U+FFFD instead, as a
    // text stream reads it; the file still counts as damaged, so that it is kept before it is rewritten.
    if (failed && !root->firstChild() && !QByteArrayView(contents).isValidUtf8()) {
        bool ignored = false;
        root = parseText(QString::fromUtf8(contents), &ignored);
    }
    if (damaged)
        *damaged = failed && !contents.trimmed().isEmpty();
    return root;
}
