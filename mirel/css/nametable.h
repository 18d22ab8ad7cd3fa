// Maps between a list of literal names and the enumeration that numbers them from 1.
#pragma once

#include "mirel/dom-core/domstring.h"

#include <QHash>
#include <QStringView>

#include <initializer_list>
#include <vector>

namespace mirel {

template<typename Id>
class NameTable {
public:
    NameTable(std::initializer_list<QStringView> names)
        : m_names(names)
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            m_ids.insert(m_names[i], Id(i + 1));
    }

    Id find(QStringView name) const { return m_ids.value(name, Id::Invalid); }

    DOM::DOMString name(Id id) const
    {
        if (id == Id::Invalid || size_t(id) > m_names.size())
            return {};
        return m_names[size_t(id) - 1].toString();
    }

private:
    std::vector<QStringView> m_names;
    QHash<QStringView, Id> m_ids;
};

} // namespace mirel
