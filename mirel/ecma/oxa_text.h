// The wrappers of comments and text nodes.
#pragma once

#include "mirel/ecma/oxa_dom.h"

namespace Oxa {

class DOMCharacterData : public DOMNode {
public:
    using DOMNode::DOMNode;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

class DOMText final : public DOMCharacterData {
public:
    using DOMCharacterData::DOMCharacterData;
    static const Interface members;
    const Interface& interface() const override { return members; }

private:
    OxaO tryGet(const Identifier& name) const override;
};

} // namespace Oxa
