#include "mirel/html/htmltextareaelementimpl.h"

#include "mirel/dom-core/documentimpl.h"
#include "mirel/html/childtext.h"
#include "mirel/html/formencoding.h"
#include "mirel/rendering/rendertextarea.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

using Wrap = HTMLTextAreaElementImpl::Wrap;

constexpr std::pair<QLatin1StringView, Wrap> wrapModes[] = {
    { "virtual"_L1, Wrap::Soft },
    { "soft"_L1, Wrap::Soft },
    { "physical"_L1, Wrap::Hard },
    { "hard"_L1, Wrap::Hard },
    { "on"_L1, Wrap::Hard },
    { "off"_L1, Wrap::Off },
};

} // namespace

HTMLTextAreaElementImpl::HTMLTextAreaElementImpl(DocumentPtr* document, HTMLFormElementImpl* form)
    : HTMLGenericFormElementImpl(document, TagId::TextArea, form)
{
}

void HTMLTextAreaElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString value = attr->value();
    const auto count = [&value](int absent) {
        return value.isNull() ? absent : std::clamp(parseInteger(value).value_or(0), 0, maxSize);
    };
    switch (attr->attrId()) {
    case AttrId::Rows:
        m_rows = count(defaultRows);
        return;
    case AttrId::Cols:
        m_cols = count(defaultCols);
        return;
    case AttrId::Wrap:
        for (const auto& [keyword, mode] : wrapModes) {
            if (value.equalsIgnoringCase(keyword))
                m_wrap = mode;
        }
        return;
    default:
        return HTMLGenericFormElementImpl::parseAttribute(attr);
    }
}

void HTMLTextAreaElementImpl::attach()
{
    HTMLGenericFormElementImpl::attach();
    restoreState(registerForState());
}

void HTMLTextAreaElementImpl::detach()
{
    // The lines the user saw last, also those of an editor shown anew, unless no layout has given it any. Breaking
    // every line of a long text costs, and a page that goes away sends nothing more. Lines kept from before an edit
    // are not those of the text.
    if (m_wrap == Wrap::Hard && (m_edited || (m_typed && renderer() && editor()->hasLines()))
        && !(document() && document()->tearingDown()))
        m_shown = value().string();
    else if (m_edited)
        m_shown.reset();
    if (std::exchange(m_edited, false)) {
        m_value = editor()->unwrappedText();
        m_typed = true;
    }
    HTMLGenericFormElementImpl::detach();
}

mirel::RenderObject* HTMLTextAreaElementImpl::createRenderer()
{
    if (!view())
        return nullptr;
    auto* renderer = new mirel::RenderTextArea(this);
    renderer->setStyle(style());
    return renderer;
}

mirel::RenderTextArea* HTMLTextAreaElementImpl::editor() const
{
    return static_cast<mirel::RenderTextArea*>(renderer());
}

DOMString HTMLTextAreaElementImpl::value() const
{
    if (m_edited)
        return editor()->text();
    // Until a layout gives a new editor its lines, those the last one showed stand.
    if (m_typed && m_wrap == Wrap::Hard && renderer() && (editor()->hasLines() || !m_shown))
        return editor()->shownText();
    if (m_typed && m_wrap == Wrap::Hard && m_shown)
        return *m_shown;
    return DOMString(QStringView(unwrappedValue()));
}

QString HTMLTextAreaElementImpl::unwrappedValue() const
{
    if (m_edited)
        return editor()->unwrappedText();
    return m_value ? *m_value : defaultValue().string();
}

DOMString HTMLTextAreaElementImpl::defaultValue() const
{
    return childText(*this);
}

void HTMLTextAreaElementImpl::setValue(const DOMString& value)
{
    // Giving back the text the user wrote, as it was read, leaves it as it is: a hard-wrapped text read with its
    // breaks would otherwise keep them as line breaks of its own and gain one more at its end at every edit.
    if ((m_edited || m_typed) && value.string() == HTMLTextAreaElementImpl::value().string())
        return;
    replaceValue(value.string());
}

void HTMLTextAreaElementImpl::replaceValue(const std::optional<QString>& value)
{
    m_value = value;
    m_edited = false;
    m_typed = false;
    m_shown.reset();
    if (renderer())
        editor()->setValueChanged();
}

void HTMLTextAreaElementImpl::childrenChanged()
{
    if (!m_value && !m_edited && renderer())
        editor()->setValueChanged();
}

void HTMLTextAreaElementImpl::setDefaultValue(const DOMString& value)
{
    const Ref self(this);
    setChildText(*this, value);
    setValue(value);
}

void HTMLTextAreaElementImpl::select()
{
    if (renderer())
        editor()->select();
    onSelect();
}

void HTMLTextAreaElementImpl::encoding(FormDataList& list)
{
    if (!name().isEmpty())
        list.append(name().string(), value().string());
}

// The last character, which also keeps an empty text from being no state, tells whose text it is.
QString HTMLTextAreaElementImpl::savedValue()
{
    return unwrappedValue() + (m_edited || m_typed ? u',' : u'.');
}

void HTMLTextAreaElementImpl::restoreValue(const QString& value)
{
    replaceValue(value.left(value.size() - 1));
    m_typed = value.endsWith(u',');
}

} // namespace DOM
