#include "mirel/dom-core/textimpl.h"

#include "mirel/dom-api/domexception.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/limits.h"
#include "mirel/rendering/rendertext.h"

#include <QStringView>

#include <algorithm>
#include <utility>

using mirel::RenderObject;
using mirel::RenderText;

namespace DOM {

namespace {

Ref<DOMStringImpl> bufferOf(const DOMString& text)
{
    return text.isNull() ? new DOMStringImpl : text.implementation();
}

RenderText* textRenderer(const NodeImpl& node)
{
    return static_cast<RenderText*>(node.renderer());
}

bool isBlank(QStringView text)
{
    return std::ranges::all_of(text, [](QChar c) { return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r'; });
}

// Siblings without a box in the flow that the search for the box before a text passes. Past them the text counts as
// the first, so that a long run of comments or hidden elements costs no more than this for each text after it.
constexpr int maxSiblingsPassed = 64;

// The box before the node's own in the flow of its parent's lines: floats and positioned boxes stand outside it.
const RenderObject* previousInFlow(const NodeImpl& node)
{
    int passed = 0;
    for (const NodeImpl* sibling = node.previousSibling(); sibling && passed < maxSiblingsPassed;
         sibling = sibling->previousSibling(), ++passed) {
        const RenderObject* renderer = sibling->renderer();
        if (renderer && renderer->parent() && !renderer->isFloating() && !renderer->isPositioned())
            return renderer;
    }
    return nullptr;
}

// By the style, which later content cannot change: an inline element that comes to hold a block is still one.
bool isInlineLevel(const RenderObject& renderer)
{
    const mirel::EDisplay display = renderer.style()->display();
    return renderer.isText() || display == mirel::EDisplay::Inline || display == mirel::EDisplay::InlineTable;
}

bool hasDataListener(const NodeImpl& node)
{
    return node.document() && node.document()->hasListenerType(DocumentImpl::ListenerType::CharacterDataModified);
}

} // namespace

CharacterDataImpl::CharacterDataImpl(DocumentPtr* document, NodeType type, TagId id, const DOMString& text)
    : NodeWParentImpl(document, type, id)
    , m_str(bufferOf(text))
{
}

void CharacterDataImpl::setData(const DOMString& data)
{
    if (data.implementation() != m_str)
        reportChange(std::exchange(m_str, bufferOf(data)));
}

DOMString CharacterDataImpl::substringData(uint32_t offset, uint32_t count, int& exceptioncode) const
{
    return checkOffset(offset, exceptioncode) ? DOMString() : m_str->substring(offset, count);
}

void CharacterDataImpl::appendData(const DOMString& text)
{
    // The buffer may grow in place when nobody can ask for what it held.
    if (m_str->hasOneRef() && !renderer() && !hasDataListener(*this)) {
        m_str->append(text.implementation());
        reportChange({});
        return;
    }
    setData(data() + text);
}

void CharacterDataImpl::insertData(uint32_t offset, const DOMString& text, int& exceptioncode)
{
    replaceData(offset, 0, text, exceptioncode);
}

void CharacterDataImpl::deleteData(uint32_t offset, uint32_t count, int& exceptioncode)
{
    replaceData(offset, count, {}, exceptioncode);
}

void CharacterDataImpl::replaceData(uint32_t offset, uint32_t count, const DOMString& text, int& exceptioncode)
{
    if (checkOffset(offset, exceptioncode))
        return;
    DOMString edited = m_str->copy();
    edited.remove(offset, count);
    edited.insert(text, offset);
    setData(edited);
}

void CharacterDataImpl::setNodeValue(const DOMString& value, int& exceptioncode)
{
    exceptioncode = 0;
    setData(value);
}

// Returns true, with the code set, when the offset is past the end.
bool CharacterDataImpl::checkOffset(uint32_t offset, int& exceptioncode) const
{
    exceptioncode = offset > length() ? DOMException::INDEX_SIZE_ERR : 0;
    return exceptioncode != 0;
}

void CharacterDataImpl::reportChange(const DOMString& prevValue)
{
    const Ref self(this);
    if (renderer())
        textRenderer(*this)->setText(m_str);
    setChanged(true);
    if (NodeImpl* parent = parentNode()) {
        parent->childrenChanged();
        parent->setChanged(true);
    }
    dispatchModifiedEvent(prevValue);
}

void CharacterDataImpl::dispatchModifiedEvent(const DOMString& prevValue)
{
    if (hasDataListener(*this)) {
        int ignored = 0;
        dispatchEvent(makeRef<MutationEventImpl>(
                          EventId::DOMCharacterDataModified, true, false, Node(), prevValue, m_str->copy()),
            ignored);
    }
    dispatchSubtreeModifiedEvent();
}

TextImpl::TextImpl(DocumentPtr* document, const DOMString& text)
    : TextImpl(document, NodeType::Text, text)
{
}

TextImpl::TextImpl(DocumentPtr* document, NodeType type, const DOMString& text)
    : CharacterDataImpl(document, type, TagId::Text, text)
{
}

Ref<TextImpl> TextImpl::splitText(uint32_t offset, int& exceptioncode)
{
    if (checkOffset(offset, exceptioncode))
        return nullptr;

    const Ref self(this);
    const DOMString whole = data();
    const Ref<TextImpl> tail = createNew(string()->substring(offset, length()));
    // The tail of a node that its page's scripts count, or of one in the page, which a script may have grown, is
    // counted as a node of its own that holds what it takes over, so that taking either node out gives back what it
    // holds, as deleting the text would. Marked before it goes in, for the listeners that see it.
    countTail(*tail, scriptCounted() || inDocument());
    setData(string()->substring(0, offset));
    if (const Ref<NodeImpl> parent = parentNode())
        parent->insertBefore(tail, nextSibling(), exceptioncode);
    if (!exceptioncode)
        return tail;
    countTail(*tail, false);
    setData(whole);
    return nullptr;
}

void TextImpl::countTail(TextImpl& tail, bool counted)
{
    DocumentImpl* document = this->document();
    if (!document || tail.scriptCounted() == counted)
        return;
    tail.setScriptCounted(counted);
    const qsizetype change = counted ? mirel::scriptNodeWeight : -mirel::scriptNodeWeight;
    document->setScriptText(std::max<qsizetype>(0, document->scriptText() + change));
}

Ref<NodeImpl> TextImpl::cloneNode(bool, int&)
{
    return createNew(data());
}

Ref<TextImpl> TextImpl::createNew(const DOMString& text) const
{
    return makeRef<TextImpl>(docPtr(), text);
}

mirel::RenderStyle* TextImpl::style() const
{
    return parentNode() ? parentNode()->style() : nullptr;
}

// White space that would collapse away makes no box (CSS 2.1, 9.2.2.1): at the start of a block, after a block or a
// line break, and between the parts of a table (17.2.1).
bool TextImpl::rendererIsNeeded() const
{
    const RenderObject* container = parentNode()->renderer();
    if (!isBlank(string()->view()))
        return true;
    if (container->isTable() || container->isTableSection() || container->isTableRow())
        return false;
    if (style()->whiteSpace() == mirel::EWhiteSpace::Pre)
        return true;
    const RenderObject* previous = previousInFlow(*this);
    if (previous && previous->isBR())
        return false;
    if (isInlineLevel(*container) && !container->isReplaced())
        return !previous || isInlineLevel(*previous);
    return previous && isInlineLevel(*previous);
}

void TextImpl::attach()
{
    if (!renderer() && style() && parentNode()->renderer() && rendererIsNeeded()) {
        setRenderer(new RenderText(string()));
        renderer()->setStyle(style());
        parentNode()->renderer()->addChild(renderer(), nextRenderer());
    }
    setChanged(false);
    CharacterDataImpl::attach();
}

void TextImpl::detach()
{
    CharacterDataImpl::detach();
    if (mirel::RenderObject* old = renderer()) {
        setRenderer(nullptr);
        old->setLeavingWithTree(document() && document()->tearingDown());
        old->detach();
    }
}

// What the neighbours and the style are now may call for a box where there was none, or the other way round.
void TextImpl::recalcStyle()
{
    if (!attached() || !style() || !parentNode()->renderer())
        return;
    if (rendererIsNeeded() != bool(renderer())) {
        detach();
        attach();
    } else if (renderer()) {
        renderer()->setStyle(style());
    }
}

void TextImpl::applyChanges(bool top, bool force)
{
    // Below the top, the parent's recalcStyle() has been here already.
    if (top && (force || changed()))
        recalcStyle();
    setChanged(false);
}

bool TextImpl::prepareMouseEvent(int x, int y, int tx, int ty, MouseEvent* event)
{
    if (!renderer() || !renderer()->parent() || renderer()->style()->visiblity() != mirel::EVisiblity::Visible)
        return false;
    const QPoint origin = positionOf(renderer()->parent(), { tx, ty });
    return textRenderer(*this)->checkPoint(x, y, origin.x(), origin.y()) && event->acceptHit(this, tx, ty);
}

QRect TextImpl::measureHitBounds(int tx, int ty, uint32_t generation)
{
    WalkCounter::step();
    if (!renderer() || !renderer()->parent() || renderer()->style()->visiblity() != mirel::EVisiblity::Visible)
        return storeHitBounds({}, { tx, ty }, generation);
    const QPoint origin = positionOf(renderer()->parent(), { tx, ty });
    return storeHitBounds(textRenderer(*this)->checkPointBounds(origin.x(), origin.y()), { tx, ty }, generation,
        HitTestIndex::farFromTheEdges(origin) && isPlacedFromParent(renderer()->parent()));
}

SelectionPoint TextImpl::findSelectionNode(int x, int y, int tx, int ty, Ref<NodeImpl>& node, int& offset)
{
    if (!renderer())
        return SelectionPoint::Before;
    const QPoint origin = positionOf(renderer()->parent(), { tx, ty });
    node = this;
    return textRenderer(*this)->checkSelectionPoint(x, y, origin.x(), origin.y(), offset);
}

CDATASectionImpl::CDATASectionImpl(DocumentPtr* document, const DOMString& text)
    : TextImpl(document, NodeType::CDATASection, text)
{
}

Ref<TextImpl> CDATASectionImpl::createNew(const DOMString& text) const
{
    return makeRef<CDATASectionImpl>(docPtr(), text);
}

CommentImpl::CommentImpl(DocumentPtr* document, const DOMString& text)
    : CharacterDataImpl(document, NodeType::Comment, TagId::Comment, text)
{
}

Ref<NodeImpl> CommentImpl::cloneNode(bool, int&)
{
    return makeRef<CommentImpl>(docPtr(), data());
}

} // namespace DOM
