// The argument list of a call, and the completion with which a host function answers.
#pragma once

#include "oxa/value.h"

#include <initializer_list>

#include <QVarLengthArray>

namespace Oxa {

// Pins its elements. Reading beyond the end gives undefined.
class List {
public:
    List() = default;
    List(std::initializer_list<OxaO> values)
        : m_values(values)
    {
    }

    static const List& empty();

    List copy() const { return *this; }
    int size() const { return int(m_values.size()); }
    bool isEmpty() const { return m_values.isEmpty(); }
    const OxaO& at(int index) const { return index >= 0 && index < size() ? m_values[index] : s_undefined; }
    const OxaO& operator[](int index) const { return at(index); }
    const OxaO* begin() const { return m_values.begin(); }
    const OxaO* end() const { return m_values.end(); }

    void append(Value value) { m_values.emplace_back(value); }
    void prepend(Value value) { m_values.insert(m_values.cbegin(), OxaO(value)); }
    void removeFirst();
    void removeLast();
    void remove(Value value);
    void clear() { m_values.clear(); }

private:
    static inline const OxaO s_undefined = Undefined();

    QVarLengthArray<OxaO, 4> m_values;
};

enum Compl { Normal, Break, Continue, ReturnValue, Throw };

class Completion {
public:
    // A Throw completion makes its value the pending exception.
    explicit Completion(Compl type = Normal, OxaO value = {});

    Compl complType() const { return m_type; }
    bool isValueCompletion() const { return !m_value.isNull(); }
    const OxaO& value() const { return m_value; }

private:
    Compl m_type;
    OxaO m_value;
};

} // namespace Oxa
