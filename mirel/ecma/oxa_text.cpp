#include "mirel/ecma/oxa_text.h"

#include "mirel/dom-api/text.h"

namespace Oxa {

using DOM::CharacterData;

const Interface DOMCharacterData::members("CharacterImp", &DOMNode::members,
    {
        textProperty<&CharacterData::data, &CharacterData::setData>("data"),
        property<&CharacterData::length>("length"),
        method<&CharacterData::substringData>("substringData"),
        method<&CharacterData::appendData>("appendData"),
        method<&CharacterData::insertData>("insertData"),
        method<&CharacterData::deleteData>("deleteData"),
        method<&CharacterData::replaceData>("replaceData"),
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
