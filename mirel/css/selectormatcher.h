// Tests selectors against the document tree.
#pragma once

#include "mirel/css/cssscanner.h"
#include "mirel/css/cssselector.h"

#include <QSet>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace DOM {
class ElementImpl;
}

namespace mirel {

// The words of the CLASS attributes that one element's selectors ask about, its own and its ancestors', for asking of
// them class after class. A pass over a list is quick for a short one; an element of many thousand classes, which as
// many rules may each ask for, has them taken apart once.
class ClassWords {
public:
    explicit ClassWords(Qt::CaseSensitivity sensitivity);
    bool contains(const DOM::ElementImpl& element, QStringView wanted);

private:
    struct Words {
        const DOM::ElementImpl* element;
        QSet<QString> words;
    };
    QString keyOf(QStringView word) const;

    const Qt::CaseSensitivity m_sensitivity;
    std::vector<Words> m_longLists; // Few: an element and some of its ancestors.
};

// Whether the tree fits the selector. Hover, focus and active conditions and pseudo-elements count as met: they do not
// depend on the tree, and RuleSet decides them. Attribute values are compared with the given sensitivity. The class
// words, when given, answer the class conditions; they are to be made with the same sensitivity.
bool checkSelector(const DOM::CSSSelector& selector, const DOM::ElementImpl& element, Qt::CaseSensitivity sensitivity,
    ClassWords* classes = nullptr);

// How many characters of CLASS attributes class conditions have read so far, short lists passed over and long ones
// taken apart alike: what matching an element of many classes costs, for tests that check it grows with the length of
// the lists and not with that times the number of rules.
uint64_t classCharactersRead();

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
