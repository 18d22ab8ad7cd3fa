// The small element tree that holds the bookmark file. An element owns its children. The root stands for the document,
// and its tag name is the document type; a node without a tag name is a text.
// Destroying, cloning and saving walk a subtree by its links rather than by recursion, so that no depth of nesting in
// a file can exhaust the stack.
#pragma once

#include <QMap>
#include <QString>

#include <memory>

class QTextStream;

class XMLElement {
public:
    using AttributeMap = QMap<QString, QString>;

    explicit XMLElement(const QString& tagName = {});
    // Does not unlink the element from its parent.
    ~XMLElement();
    Q_DISABLE_COPY_MOVE(XMLElement)

    QString tagName() const { return m_tagName; }
    void setTagName(const QString& name) { m_tagName = name; }
    QString value() const { return m_value; }
    void setValue(const QString& value) { m_value = value; }
    AttributeMap& attributes() { return m_attributes; }
    void setAttributes(const AttributeMap& attributes) { m_attributes = attributes; }

    XMLElement* parent() const { return m_parent; }
    XMLElement* firstChild() const { return m_firstChild; }
    XMLElement* nextChild() const { return m_next; } // The siblings.
    XMLElement* prevChild() const { return m_previous; }
    XMLElement* namedItem(const QString& tagName) const;

    // These take the node over, from its old parent if it has one.
    XMLElement* appendChild(XMLElement* child);
    void insertAfter(XMLElement* newChild, XMLElement* refChild);
    void insertBefore(XMLElement* newChild, XMLElement* refChild);
    // Null if the node is not a child of this one.
    std::unique_ptr<XMLElement> removeChild(XMLElement* child);

    std::unique_ptr<XMLElement> clone() const;

    void save(QTextStream& stream, unsigned indent = 0) const;
    // Also drops the characters that XML forbids.
    static QString encodeAttr(const QString& text);
    // Null if the file cannot be opened. Of a damaged file it gives what stands before the error.
    static std::unique_ptr<XMLElement> load(const QString& path, bool* damaged = nullptr);
    // The same, of a file's contents.
    static std::unique_ptr<XMLElement> parse(const QByteArray& contents, bool* damaged = nullptr);

private:
    bool isText() const { return !m_value.isEmpty() || (m_parent && m_tagName.isEmpty()); }
    void unlink();
    void linkChild(XMLElement* child, XMLElement* previous);
    void checkInsertion(const XMLElement* newChild, const XMLElement* refChild) const;
    XMLElement* shallowCopy() const;
    bool isWritten() const;
    const XMLElement* nextWrittenSibling() const;
    const XMLElement* previousWrittenSibling() const;
    // Blanks and line breaks next to a text would be read back as part of it.
    bool followsText() const;
    bool precedesText() const;
    // Writes the element up to its children, and returns the first of them that is written.
    const XMLElement* saveOpening(QTextStream& stream, unsigned indent) const;
    void saveClosing(QTextStream& stream, unsigned indent) const;
    void saveStartTag(QTextStream& stream) const;

    QString m_tagName;
    QString m_value;
    AttributeMap m_attributes;
    XMLElement* m_parent = nullptr;
    XMLElement* m_next = nullptr;
    XMLElement* m_previous = nullptr;
    XMLElement* m_firstChild = nullptr;
    XMLElement* m_lastChild = nullptr;
};
