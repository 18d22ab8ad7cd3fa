/*
 * Answers a name from a hash index that the first find() fills, walking from the table to its
 * bases.
 */
#include "mirel/ecma/oxa_interface.h"

namespace Oxa {

Interface::Interface(const char* name, const Interface* base, std::initializer_list<Member> members)
    : m_typeInfo { name, HostType, base ? &base->m_typeInfo : nullptr }
    , m_base(base)
    , m_members(members)
{
}

const Member* Interface::find(const Identifier& name) const
{
    // The entries point into the tables' row vectors, which must therefore stay unchanged from
    // here on.
    if (m_index.empty()) {
        for (const Interface* level = this; level; level = level->m_base) {
            for (const Member& member : level->m_members)
                m_index.try_emplace(member.name, &member);
        }
    }
    const auto found = m_index.find(name);
    return found == m_index.end() ? nullptr : found->second;
}

} // namespace Oxa
