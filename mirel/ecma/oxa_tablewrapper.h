// Wrappers that need no class of their own, because their table says all about them.
#pragma once

#include "mirel/ecma/oxa_binding.h"

namespace Oxa {

template<class Handle, const Interface& members>
class TableWrapper : public Wrapper<Handle> {
public:
    using Wrapper<Handle>::Wrapper;
    const Interface& interface() const override { return members; }
};

// Its items can also be read by index. `ListHandle` narrows `Handle` where that is not itself the list.
template<class Handle, const Interface& members, class ListHandle = Handle>
class ListWrapper : public TableWrapper<Handle, members> {
public:
    using TableWrapper<Handle, members>::TableWrapper;

private:
    OxaO tryGet(const Identifier& name) const override
    {
        const auto index = listIndex(name);
        return index ? toScript(ListHandle(this->handle()).item(*index)) : DOMObject::tryGet(name);
    }
};

} // namespace Oxa
