/*
 * Edits argument lists and turns a thrown completion into the pending exception.
 */
#include "oxa/list.h"

#include "oxa/runtime.h"

#include <algorithm>

namespace Oxa {

const List& List::empty()
{
    static const List list;
    return list;
}

void List::removeFirst()
{
    if (!isEmpty())
        m_values.remove(0);
}

void List::removeLast()
{
    if (!isEmpty())
        m_values.removeLast();
}

void List::remove(Value value)
{
    const auto found = std::find_if(begin(), end(), [value](Value element) { return element.isSame(value); });
    if (found != end())
        m_values.erase(found);
}

Completion::Completion(Compl type, OxaO value)
    : m_type(type)
    , m_value(std::move(value))
{
    // A Throw without a value throws undefined. When the value is already the pending exception,
    // the record is left alone, since setting it again would replace what was stored with it.
    const Value thrown = m_value.isNull() ? Value(Undefined()) : m_value;
    if (type == Throw && !thrown.isSame(Runtime::exception().value))
        Runtime::setException({ thrown });
}

} // namespace Oxa
