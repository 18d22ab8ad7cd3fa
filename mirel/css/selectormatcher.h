// Tests selectors against the document tree.
#pragma once

#include "mirel/css/cssscanner.h"
#include "mirel/css/cssselector.h"

#include <QStringView>

#include <algorithm>

namespace DOM {
class ElementImpl;
}

namespace mirel {

// Whether the tree fits the selector. Hover, focus and active conditions and pseudo-elements count as met: they do not
// depend on the tree, and RuleSet decides them. Attribute values are compared with the given sensitivity.
bool checkSelector(const DOM::CSSSelector& selector, const DOM::ElementImpl& element, Qt::CaseSensitivity sensitivity);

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
