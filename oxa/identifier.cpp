/*
 * Interns names: each text has one counted Atom, found through a table, so that equal names share
 * a pointer. The constructors look a text up and add it when it is new, and the last Identifier to
 * go calls destroy(), which takes it out again. Whether the text is an array index is worked out
 * once, on creation.
 */
#include "oxa/identifier.h"

#include <unordered_map>

namespace Oxa {

namespace {

constexpr uint32_t noIndex = Identifier::maxArrayIndex + 1;

uint32_t indexOf(std::u16string_view text)
{
    // Only canonical numbers count, so "0" is an index and "07" is not. Ten digits cannot overflow
    // the 64-bit sum, and "4294967295" is just out of range.
    if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1))
        return noIndex;
    uint64_t index = 0;
    for (const UChar unit : text) {
        if (unit < '0' || unit > '9')
            return noIndex;
        index = index * 10 + (unit - '0');
    }
    return index < noIndex ? uint32_t(index) : noIndex;
}

} // namespace

struct Identifier::Table : std::unordered_map<std::u16string_view, Atom*> {
    // Never destroyed, as names in static variables outlive everything else.
    static Table& instance()
    {
        static Table* const table = new Table;
        return *table;
    }
};

Identifier::Identifier(const UString& text)
    : Identifier(text.view())
{
}

Identifier::Identifier(const char* latin1)
    : Identifier(UString(latin1))
{
}

Identifier::Identifier(std::u16string_view text)
{
    Table& table = Table::instance();
    if (const auto found = table.find(text); found != table.end()) {
        m_atom = found->second;
        ++m_atom->refCount;
        return;
    }
    UString copy(text);
    if (copy.isNull()) { // Out of memory.
        *this = "";
        return;
    }
    m_atom = new Atom { std::move(copy), 1, indexOf(text) };
    // The key must view the atom's own copy, as the caller's text may not last.
    table.emplace(m_atom->text.view(), m_atom);
}

void Identifier::destroy(Atom* atom)
{
    // The entry goes first, since its key points into the atom's text.
    Table::instance().erase(atom->text.view());
    delete atom;
}

} // namespace Oxa
