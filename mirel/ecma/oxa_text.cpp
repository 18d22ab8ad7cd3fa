#include "mirel/ecma/oxa_text.h"

#include "mirel/dom-api/text.h"

#include "mirel/dom-core/textimpl.h"
#include "mirel/ecma/oxa_html.h"

#include <algorithm>

namespace Oxa {

using DOM::CharacterData;
using DOM::DOMString;

namespace {

// Text that a script gives a node counts against its page's allowance.
void changeText(const CharacterData& node, qsizetype growth, const std::function<void()>& change)
{
    countScriptChange(node.handle(), std::max<qsizetype>(0, growth), change);
}

void setData(const CharacterData& node, const DOMString& text)
{
    changeText(node, qsizetype(text.length()) - qsizetype(node.length()), [&] { node.setData(text); });
}

void appendData(const CharacterData& node, const DOMString& text)
{
    changeText(node, text.length(), [&] { node.appendData(text); });
}

void insertData(const CharacterData& node, uint32_t offset, const DOMString& text)
{
    changeText(node, text.length(), [&] { node.insertData(offset, text); });
}

void deleteData(const CharacterData& node, uint32_t offset, uint32_t count)
{
    changeText(node, 0, [&] { node.deleteData(offset, count); });
}

void replaceData(const CharacterData& node, uint32_t offset, uint32_t count, const DOMString& text)
{
    changeText(node, text.length(), [&] { node.replaceData(offset, count, text); });
}

} // namespace

const Interface DOMCharacterData::members("CharacterImp", &DOMNode::members,
    {
        textProperty<&CharacterData::data, setData>("data"),
        property<&CharacterData::length>("length"),
        method<&CharacterData::substringData>("substringData"),
        method<appendData>("appendData"),
        method<insertData>("insertData"),
        method<deleteData>("deleteData"),
        method<replaceData>("replaceData"),
    });

const Interface DOMText::members("Text", &DOMCharacterData::members,
    {
        method<&DOM::Text::splitText>("splitText"),
    });

OxaO DOMText::tryGet(const Identifier& name) const
{
    return name.ustring().isEmpty() ? OxaO(Undefined()) : DOMCharacterData::tryGet(name);
}

} // namespace Oxa
