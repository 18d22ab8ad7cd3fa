// Tests selectors against the document tree.
#pragma once

#include "mirel/css/cssscanner.h"
#include "mirel/css/cssselector.h"

#include "mirel/dom-core/domstring.h"

#include <QSet>
#include <QStringView>

#include <algorithm>
#include <optional>

namespace DOM {
class ElementImpl;
}

namespace mirel {

// The words of one element's CLASS attribute, for asking of it class after class. A pass over the list is quick for a
// short one; an element of many thousand classes, which as many rules may each ask for, has them taken apart once.
class ClassWords {
public:
    ClassWords(const DOM::ElementImpl& element, Qt::CaseSensitivity sensitivity);
    const DOM::ElementImpl& element() const { return m_element; }
    bool contains(QStringView wanted);

private:
    const DOM::ElementImpl& m_element;
    const DOM::DOMString m_list;
    const Qt::CaseSensitivity m_sensitivity;
    std::optional<QSet<QString>> m_words;
};

// Whether the tree fits the selector. Hover, focus and active conditions and pseudo-elements count as met: they do not
// depend on the tree, and RuleSet decides them. Attribute values are compared with the given sensitivity. The classes
// of the element, when given, answer its class conditions.
bool checkSelector(const DOM::CSSSelector& selector, const DOM::ElementImpl& element, Qt::CaseSensitivity sensitivity,
    ClassWords* classes = nullptr);

// Whether a list of words separated by white space, such as a CLASS attribute, holds the word.
bool containsWord(QStringView list, QStringView wanted, Qt::CaseSensitivity sensitivity);

// Takes the first word off a list of words, such as a CLASS attribute; empty when there is none left.
inline QStringView takeWord(QStringView& list)
{
    list = skipSpace(list);
    const QStringView word(list.begin(), std::find_if(list.begin(), list.end(), isCSSSpace));
    list = list.sliced(word.size());
    return word;
}

} // namespace mirel
