// The wrapper of an HTML document.
#include "mirel/ecma/oxa_html.h"

#include "dropin/vlocale.h"
#include "mirel/css/cssprimitivevalueimpl.h"
#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/dom-api/htmldocument.h"
#include "mirel/dom-core/attrimpl.h"
#include "mirel/ecma/oxa_location.h"
#include "mirel/ecma/oxa_page.h"
#include "mirel/ecma/oxa_window.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/html/htmlgenericformelementimpl.h"
#include "mirel/html/htmlinputelementimpl.h"
#include "mirel/html/htmllinkelementimpl.h"
#include "mirel/html/htmlstyleelementimpl.h"
#include "mirel/html/htmltextareaelementimpl.h"
#include "mirel/html/namedelementindex.h"
#include "mirel/limits.h"
#include "mirel/mirel_part.h"
#include "oxa/collector.h"
#include "oxa/runtime.h"

#include <QCoreApplication>
#include <QDialog>
#include <QScopeGuard>

#include <optional>

namespace Oxa {

namespace {

using DOM::DOMString;
using DOM::TagId;
using CollectionKind = DOM::HTMLCollection::Kind;
using NameScope = DOM::NamedElementIndex::Scope;

// A collection of the document, which scripts may also call with an index or a name.
class CallableCollection final : public DOMFunction {
public:
    explicit CallableCollection(const DOM::HTMLCollection& collection)
        : m_items(*new HTMLCollection(collection))
    {
    }

    using Imp::put;
    void put(const Identifier& name, const OxaO& value) override { m_items.put(name, value); }
    bool hasProperty(const Identifier& name, bool recursive) const override
    {
        return m_items.hasProperty(name, recursive);
    }
    void mark() const override
    {
        DOMFunction::mark();
        Collector::mark(&m_items);
    }

private:
    OxaO tryGet(const Identifier& name) const override { return m_items.get(name); }
    OxaO tryExecute(const List& args) override { return getDOMNode(m_items.find(args[0].toString())); }

    HTMLCollection& m_items;
};

DOM::Node findNamed(const DOM::Node& document, const Identifier& name, NameScope scope)
{
    DOM::NamedElementIndex* index = document.isNull() ? nullptr : DOM::NamedElementIndex::of(*document.handle());
    return index ? index->find(name.ustring().qstring(), scope) : nullptr;
}

void setBody(const DOM::HTMLDocument& document, const OxaO& value)
{
    const DOM::HTMLElement body = toNode(value);
    if (value.isA(NullType) || body.tagId() == TagId::Body || body.tagId() == TagId::FrameSet)
        document.setBody(body);
}

OxaO location(const DOM::HTMLDocument& document)
{
    MirelPart* part = partShowing(document);
    return part ? OxaO(Window::retrieveWindow(part)->location()) : OxaO(Undefined());
}

void setLocation(const DOM::HTMLDocument& document, const QString& url)
{
    if (MirelPart* part = partShowing(document))
        moveTo(part, resolveAgainst(*part, url));
}

OxaO cookie(const DOM::HTMLDocument& document)
{
    return partShowing(document) ? toScript(document.cookie().string()) : OxaO(Undefined());
}

// The cookie service may ask the user about the cookie before it returns. From the moment that its dialog shows, the
// time is the user's, not the script's. The clock goes on when the call returns, not when the dialog closes: a box
// that another page's script opens meanwhile stops the clock too, and may close after the dialog.
class CookieQuestionWait final : public QObject {
public:
    CookieQuestionWait() { QCoreApplication::instance()->installEventFilter(this); }
    Q_DISABLE_COPY_MOVE(CookieQuestionWait)

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto* dialog = event->type() == QEvent::Show ? qobject_cast<QDialog*>(watched) : nullptr;
        if (dialog && dialog->isModal() && !event->spontaneous() && !m_pause) {
            m_pause.emplace();
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return false;
    }

    std::optional<RunLimitPause> m_pause;
};

void setCookie(const DOM::HTMLDocument& document, const DOMString& text)
{
    if (partShowing(document)) {
        const CookieQuestionWait wait;
        document.setCookie(text);
    }
}

// Scripts can write only while the page is being parsed, so there is nothing for them to open or close.
void ignore(const DOM::HTMLDocument&) {}

template<void (DOM::HTMLDocument::*write)(const DOMString&) const>
void writeArguments(const DOM::HTMLDocument& document, const List& args)
{
    UString text = args[0].toString();
    for (int index = 1; index < args.size() && !hadException(); ++index)
        text += args[index].toString();
    const DOMString written = hadException() ? DOMString() : toDOMString(text);
    // Once the page has been parsed, what is written goes nowhere, so it takes none of the page's share either.
    const bool parsing = !document.isNull() && document.handle()->tokenizer();
    if (!hadException() && parsing && admitScriptText(*document.handle(), scriptWeight(written.string())))
        (document.*write)(written);
}

// What a script stores under one of these names hides it.
const Interface replaceableMethods("HTMLDocument", nullptr,
    {
        method<ignore>("open"),
        method<ignore>("close"),
        method<writeArguments<&DOM::HTMLDocument::write>>("write"),
        method<writeArguments<&DOM::HTMLDocument::writeln>>("writeln"),
        method<&DOM::HTMLDocument::getElementById>("getElementById"),
        method<&DOM::HTMLDocument::getElementsByName>("getElementsByName"),
    });

uint64_t countedChanges = 0;

} // namespace

uint64_t scriptTextChanges()
{
    return countedChanges;
}

bool admitScriptText(DOM::DocumentImpl& document, qsizetype added, qsizetype replaced)
{
    ++countedChanges;
    // A document that its part no longer shows is a page of its own.
    const MirelPart* part = document.part();
    const qsizetype others
        = part && part->xmlDocImpl() == &document ? part->scriptTextOfPage() - document.scriptText() : 0;
    if (document.admitScriptText(added, replaced, others)) {
        // What scripts build and drop is given back only as the collector frees it, so what they put in counts towards
        // the next collection as their own memory does: markup taken from a string that they keep makes no garbage.
        Collector::admit(size_t(std::max<qsizetype>(0, added)) * sizeof(QChar));
        return true;
    }
    Runtime::abort("The page's scripts have put too much text into it");
    if (MirelPart* part = ScriptPage::active() ? ScriptPage::active()->part() : nullptr)
        showStatusLine(*part, i18n("A script was stopped: it put too much text into its page."));
    return false;
}

namespace {

// A text field or text area holds the value that it is given apart from its attribute or its text.
qsizetype heldValueWeight(const DOM::HTMLGenericFormElementImpl& control)
{
    if (const auto* input = dynamic_cast<const DOM::HTMLInputElementImpl*>(&control)) {
        const DOMString value = input->value();
        return value != control.getAttribute(DOM::AttrId::Value) ? value.length() : 0;
    }
    if (const auto* area = dynamic_cast<const DOM::HTMLTextAreaElementImpl*>(&control)) {
        const DOMString value = area->value();
        return value != area->defaultValue() ? value.length() : 0;
    }
    return 0;
}

// Takes the held value of a control that is counted, or in its document's tree, as it is now.
void countHeldValue(DOM::NodeImpl* node)
{
    if (DOM::HTMLGenericFormElementImpl* control = DOM::HTMLGenericFormElementImpl::from(node))
        control->setCountedValueWeight(heldValueWeight(*control));
}

// What a value holds beyond its fixed size: its strings, and a list's members.
qsizetype heldTextWeight(const DOM::CSSValueImpl* value)
{
    if (!value)
        return 0;
    if (value->isValueList()) {
        qsizetype weight = 0;
        for (const auto& member : static_cast<const DOM::CSSValueListImpl*>(value)->values())
            weight += 1 + heldTextWeight(member.get());
        return weight;
    }
    if (!value->isPrimitiveValue())
        return 0;
    const auto* primitive = static_cast<const DOM::CSSPrimitiveValueImpl*>(value);
    qsizetype weight = primitive->getStringValue().length();
    if (const DOM::CounterImpl* counter = primitive->getCounterValue())
        weight += counter->identifier().length() + counter->listStyle().length() + counter->separator().length();
    return weight;
}

// The strings that an element's own style holds beyond the text of its STYLE attribute, which counts already and
// holds those that it gives: scripts can set them apart from it. Hints hold no more than the attributes that give them.
qsizetype inlineStyleWeight(const DOM::ElementImpl& element)
{
    const DOM::CSSStyleDeclarationImpl* style = element.inlineStyle();
    if (!style)
        return 0;
    qsizetype weight = 0;
    for (const DOM::CSSPropertyEntry& entry : style->values()) {
        if (!entry.nonCSSHint)
            weight += heldTextWeight(entry.value.get());
    }
    return std::max<qsizetype>(0, weight - element.getAttribute(DOM::AttrId::Style).length());
}

// The sheet that a node owns, whose inserted rules weigh on it, whether or not it applies to the current medium.
const DOM::CSSStyleSheetImpl* ownedSheet(const DOM::NodeImpl& node)
{
    if (const auto* style
        = node.id() == DOM::TagId::Style ? dynamic_cast<const DOM::HTMLStyleElementImpl*>(&node) : nullptr)
        return style->ownSheet();
    if (const auto* link
        = node.id() == DOM::TagId::Link ? dynamic_cast<const DOM::HTMLLinkElementImpl*>(&node) : nullptr)
        return link->ownSheet();
    const DOM::StyleSheetImpl* sheet = node.sheet();
    return sheet && sheet->isCSSStyleSheet() ? static_cast<const DOM::CSSStyleSheetImpl*>(sheet) : nullptr;
}

} // namespace

qsizetype scriptWeightOfNode(const DOM::NodeImpl* node)
{
    if (!node)
        return 0;
    qsizetype weight = mirel::scriptNodeWeight + node->nodeValue().length();
    if (const DOM::CSSStyleSheetImpl* sheet = ownedSheet(*node))
        weight += sheet->scriptWeight();
    if (!node->isElementNode())
        return weight;
    const auto& element = static_cast<const DOM::ElementImpl&>(*node);
    for (uint32_t index = 0, count = element.getAttributeCount(); index < count; ++index)
        weight += const_cast<DOM::ElementImpl&>(element).attributes()->item(index)->value().length();
    weight += inlineStyleWeight(element);
    if (const auto* control = DOM::HTMLGenericFormElementImpl::from(const_cast<DOM::NodeImpl*>(node))) {
        const bool taken = node->scriptCounted() || node->inDocument();
        weight += taken ? control->countedValueWeight() : heldValueWeight(*control);
    }
    return weight;
}

qsizetype scriptWeightOfSubtree(const DOM::NodeImpl* node, bool counted)
{
    qsizetype weight = 0;
    for (const DOM::NodeImpl* inner = node; inner; inner = inner->traverseNextNode(node)) {
        if (inner->scriptCounted() == counted && inner->nodeType() != DOM::NodeType::DocumentFragment)
            weight += scriptWeightOfNode(inner);
    }
    return weight;
}

std::vector<DOM::Ref<DOM::NodeImpl>> markScriptCounted(DOM::NodeImpl* node, bool counted)
{
    std::vector<DOM::Ref<DOM::NodeImpl>> changed;
    for (DOM::NodeImpl* inner = node; inner; inner = inner->traverseNextNode(node)) {
        if (inner->scriptCounted() != counted && inner->nodeType() != DOM::NodeType::DocumentFragment) {
            inner->setScriptCounted(counted);
            if (counted)
                countHeldValue(inner);
            changed.emplace_back(inner);
        }
    }
    return changed;
}

void countScriptChange(DOM::NodeImpl* node, qsizetype growth, const std::function<void()>& change)
{
    // An attribute's value weighs on its element; one that has none counts as it is given to one.
    if (node && node->isAttributeNode())
        node = static_cast<DOM::AttrImpl*>(node)->ownerElement();
    DOM::DocumentImpl* document = node ? node->document() : nullptr;
    if (!document)
        return change();
    // Built apart, it would otherwise be counted again as it is put in.
    const bool whole = !node->scriptCounted() && !node->inDocument();
    const qsizetype old = whole ? 0 : scriptWeightOfNode(node);
    const qsizetype admitted = growth + (whole ? scriptWeightOfNode(node) : 0);
    if (!admitScriptText(*document, admitted))
        return;
    node->setScriptCounted(node->scriptCounted() || whole);
    // Against the count as the change's listeners leave it, who count what they change themselves: what the node lost
    // while they counted may be what they took from it and gave back already.
    const uint64_t changes = scriptTextChanges();
    const auto count = qScopeGuard([&] {
        if (node->scriptCounted() || node->inDocument())
            countHeldValue(node);
        const qsizetype grown = scriptWeightOfNode(node) - old;
        const bool listenersCounted = scriptTextChanges() != changes;
        document->setScriptText(std::max<qsizetype>(
            0, document->scriptText() - admitted + (listenersCounted ? std::max<qsizetype>(0, grown) : grown)));
    });
    change();
}

void putCounted(DOM::DocumentImpl* document, DOM::NodeImpl* node, const std::function<void()>& put)
{
    if (!document || !node || (node->document() == document && node->inDocument()))
        return put();
    if (!admitScriptText(*document, scriptWeightOfSubtree(node, false)))
        return;
    markScriptCounted(node, true);
    put();
}

void removeCounted(const DOM::Node& node, const std::function<void()>& remove)
{
    DOM::NodeImpl* removed = node.handle();
    DOM::DocumentImpl* document = removed && removed->parentNode() ? removed->document() : nullptr;
    remove();
    if (document && !removed->parentNode()) {
        admitScriptText(*document, 0, scriptWeightOfSubtree(removed, true));
        markScriptCounted(removed, false);
    }
}

qsizetype scriptWeight(QStringView markup)
{
    qsizetype tags = 0;
    for (qsizetype index = markup.indexOf(u'<'); index >= 0 && index + 1 < markup.size();
         index = markup.indexOf(u'<', index + 1))
        tags += (markup[index + 1].unicode() | 0x20) >= 'a' && (markup[index + 1].unicode() | 0x20) <= 'z' ? 1 : 0;
    return markup.size() + tags * mirel::scriptNodeWeight;
}

template<CollectionKind kind>
OxaO HTMLDocument::collection()
{
    // Or else each garbage collection would take this object, and have the collections counted anew.
    if (MirelPart* part = m_collections.empty() ? partShowing(handle()) : nullptr)
        ScriptPage::of(part).keep(this);
    return new CallableCollection(m_collections.try_emplace(kind, handle().handle(), kind).first->second);
}

const Interface HTMLDocument::members("HTMLDocument", &DOMDocument::members,
    {
        property<&DOM::HTMLDocument::title, &DOM::HTMLDocument::setTitle>("title"),
        textProperty<&DOM::HTMLDocument::referrer>("referrer"),
        textProperty<&DOM::HTMLDocument::domain>("domain"),
        property<&DOM::HTMLDocument::URL>("URL"),
        property<&DOM::HTMLDocument::body, setBody>("body"),
        property<location, setLocation>("location"),
        property<cookie, setCookie>("cookie"),
        property<&HTMLDocument::collection<CollectionKind::Images>>("images"),
        property<&HTMLDocument::collection<CollectionKind::Applets>>("applets"),
        property<&HTMLDocument::collection<CollectionKind::Links>>("links"),
        property<&HTMLDocument::collection<CollectionKind::Forms>>("forms"),
        property<&HTMLDocument::collection<CollectionKind::Anchors>>("anchors"),
        property<&HTMLDocument::collection<CollectionKind::All>>("all"),
    });

OxaO HTMLDocument::tryGet(const Identifier& name) const
{
    if (const DOM::Node formOrImage = findNamed(handle(), name, NameScope::FormsAndImages); !formOrImage.isNull())
        return getDOMNode(formOrImage);
    if (DOMDocument::tryHasProperty(name, /*recursive=*/true))
        return DOMDocument::tryGet(name);
    if (const Member* member = replaceableMethods.find(name))
        return getMember(*member);
    const DOM::Node element = findNamedElement(handle(), name);
    return element.isNull() ? OxaO(Undefined()) : getDOMNode(element);
}

bool HTMLDocument::tryHasProperty(const Identifier& name, bool recursive) const
{
    return DOMDocument::tryHasProperty(name, recursive) || replaceableMethods.find(name)
        || !findNamedElement(handle(), name).isNull();
}

DOM::Node findNamedElement(const DOM::Node& document, const Identifier& name)
{
    return findNamed(document, name, NameScope::AllElements);
}

} // namespace Oxa
