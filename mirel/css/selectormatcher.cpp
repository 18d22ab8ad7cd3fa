/*
 * Decides whether an element fits a selector by walking the chain of simple selectors from the
 * styled element outwards. checkSelector() starts checkChain(), which tests one simple selector,
 * moves to the element that its relation names and calls itself for the rest. Class conditions go
 * through ClassWords if the caller supplies one, which remembers long lists between selectors.
 * Both ways of reading a class list add to one shared counter.
 */
#include "mirel/css/selectormatcher.h"

#include "mirel/dom-core/elementimpl.h"

#include <span>

using namespace DOM;

namespace mirel {

namespace {

using Chain = std::span<const SimpleSelector>;
using Pseudo = SimpleSelector::Pseudo;

enum class Outcome {
    Matches,
    // This starting point fails, but a farther ancestor may still fit.
    FailsHere,
    // The walk reached the root, so starting from a farther ancestor cannot help. Without this, backtracking would
    // take exponential time.
    FailsEverywhere,
};

const ElementImpl* parentElement(const ElementImpl& element)
{
    const NodeImpl* parent = element.parentNode();
    return parent && parent->isElementNode() ? static_cast<const ElementImpl*>(parent) : nullptr;
}

// Text and other nodes in between are skipped; null if no element comes before.
const ElementImpl* previousElement(const ElementImpl& element)
{
    const NodeImpl* sibling = element.previousSibling();
    while (sibling && !sibling->isElementNode())
        sibling = sibling->previousSibling();
    return static_cast<const ElementImpl*>(sibling);
}

// Shared by the whole process and not reset, so a measurement is the difference of two readings.
uint64_t classCharactersReadSoFar = 0;

// A CLASS attribute read word by word, for a class condition.
QStringView readClassList(const DOMString& list)
{
    // The full length counts, even if the search stops at an early word.
    classCharactersReadSoFar += uint64_t(list.length());
    return list.view();
}

bool isEqual(QStringView a, QStringView b, Qt::CaseSensitivity sensitivity)
{
    // Comparing the sizes first turns most words away without a call to compare.
    return a.size() == b.size() && a.compare(b, sensitivity) == 0;
}

// How a selector is checked: the sensitivity of attribute values, and the styled element's classes when known.
struct Check {
    Qt::CaseSensitivity sensitivity;
    // Null if the caller gave none; the attribute is then read for each class condition.
    ClassWords* classes;
};

bool checkAttribute(const SimpleSelector& simple, const ElementImpl& element, const Check& check)
{
    if (check.classes && simple.isClassCondition())
        return check.classes->contains(element, simple.value);
    const Qt::CaseSensitivity sensitivity = check.sensitivity;
    // An attribute without a number of its own is looked up by name.
    const DOMString attribute
        = simple.attr == AttrId::None ? element.getAttribute(simple.attrName) : element.getAttribute(simple.attr);
    // An absent attribute fails every kind of match, while an empty one goes on to the comparison.
    if (attribute.isNull())
        return false;
    const QStringView text = simple.isClassCondition() ? readClassList(attribute) : attribute.view();
    switch (simple.match) {
    case SimpleSelector::MatchExact:
        return isEqual(text, simple.value, sensitivity);
    case SimpleSelector::MatchWord:
        return containsWord(text, simple.value, sensitivity);
    // `en` fits "en" and "en-GB" but not "english", where the character after the prefix is no
    // hyphen. The sizes are compared before that character is read, so the index stays within the
    // text.
    case SimpleSelector::MatchHyphen:
        return text.startsWith(simple.value, sensitivity)
            && (text.size() == simple.value.size() || text[simple.value.size()] == u'-');
    // The attribute merely has to be there, as in `[href]`.
    default:
        return true;
    }
}

bool checkPseudo(Pseudo pseudo, const ElementImpl& element)
{
    switch (pseudo) {
    case Pseudo::FirstChild:
        // Any kind of parent node will do, so a root element directly under the document counts,
        // but a detached element does not.
        return element.parentNode() && !previousElement(element);
    case Pseudo::Link:
    case Pseudo::Active:
        return element.id() == TagId::A && element.hasAttribute(AttrId::Href);
    case Pseudo::Visited: // No history of visits is kept.
    case Pseudo::Unknown:
        return false;
    // Conditions that do not depend on the tree, such as hover or first-line, count as met here.
    default:
        return true;
    }
}

bool checkOneSelector(const SimpleSelector& simple, const ElementImpl& element, const Check& check)
{
    if (simple.unknownTag || (simple.tag && *simple.tag != element.id()))
        return false;
    if (simple.match == SimpleSelector::MatchNone)
        return true;
    if (simple.match == SimpleSelector::MatchPseudo)
        return checkPseudo(simple.pseudo, element);
    return checkAttribute(simple, element, check);
}

// Tests the front of the chain on this element and the rest on the element its relation leads to.
// The chain must not be empty.
Outcome checkChain(Chain chain, const ElementImpl& element, const Check& check)
{
    if (!checkOneSelector(chain.front(), element, check))
        return Outcome::FailsHere;
    const Chain rest = chain.subspan(1);
    if (rest.empty())
        return Outcome::Matches;

    const SimpleSelector::Relation relation = chain.front().relation;
    if (relation == SimpleSelector::Self)
        return checkChain(rest, element, check);
    if (relation == SimpleSelector::Preceding) {
        const ElementImpl* sibling = previousElement(element);
        // Only the nearest sibling is tried. Its absence is a local failure, as an ancestor
        // farther out may have a sibling that fits.
        return sibling ? checkChain(rest, *sibling, check) : Outcome::FailsHere;
    }
    for (const ElementImpl* ancestor = parentElement(element); ancestor; ancestor = parentElement(*ancestor)) {
        const Outcome outcome = checkChain(rest, *ancestor, check);
        // A child relation allows one step, so the parent's outcome is final. For a descendant
        // relation the loop goes on after FailsHere, and stops at a match or at a failure that
        // holds everywhere.
        if (outcome != Outcome::FailsHere || relation == SimpleSelector::Parent)
            return outcome;
    }
    // For `.a .b .c`, if no a stands above the nearest b, a higher b has even fewer ancestors and
    // need not be tried.
    return Outcome::FailsEverywhere;
}

} // namespace

// One pass over the list that compares only the words as long as the wanted one. A selector may ask this of every
// ancestor of every element, so it neither splits the list nor calls out for each word.
bool containsWord(QStringView list, QStringView wanted, Qt::CaseSensitivity sensitivity)
{
    const qsizetype size = wanted.size();
    // An empty word is in no list, and a list shorter than the word cannot hold it.
    if (size == 0 || list.size() < size)
        return false;
    // No word of a list holds white space.
    const auto holds = [&](QStringView word) {
        // White space is checked too, or the wanted text `a b` would equal the whole list "a b" in
        // the shortcut below.
        return isEqual(word, wanted, sensitivity) && std::ranges::none_of(word, isCSSSpace)
            && std::ranges::none_of(wanted, isCSSSpace);
    };
    if (list.size() == size)
        return holds(list);
    const QChar* const end = list.end();
    for (const QChar* at = list.begin(); at != end;) {
        if (isCSSSpace(*at)) {
            ++at;
            continue;
        }
        const QChar* const start = at;
        while (at != end && !isCSSSpace(*at))
            ++at;
        if (at - start == size && holds({ start, size }))
            return true;
    }
    return false;
}

ClassWords::ClassWords(Qt::CaseSensitivity sensitivity)
    : m_sensitivity(sensitivity)
{
}

QString ClassWords::keyOf(QStringView word) const
{
    // The set finds exact matches only, so ignoring case means folding both the stored words and
    // the wanted one.
    return m_sensitivity == Qt::CaseSensitive ? word.toString() : word.toString().toCaseFolded();
}

// Lists of up to 256 characters are scanned each time; longer ones are split on first use and kept
// by the element's address. The class attributes must therefore not change while this object is in
// use.
bool ClassWords::contains(const ElementImpl& element, QStringView wanted)
{
    constexpr qsizetype longList = 256;
    const DOMString list = element.getAttribute(AttrId::Class);
    if (list.length() <= longList)
        return containsWord(readClassList(list), wanted, m_sensitivity);
    auto known = std::ranges::find(m_longLists, &element, &Words::element);
    if (known == m_longLists.end()) {
        // Inserting may move the vector's storage, so the iterator is replaced by the one
        // returned.
        known = m_longLists.insert(known, { &element, {} });
        QStringView words = readClassList(list);
        for (QStringView word = takeWord(words); !word.isEmpty(); word = takeWord(words))
            known->words.insert(keyOf(word));
    }
    return known->words.contains(keyOf(wanted));
}

uint64_t classCharactersRead()
{
    return classCharactersReadSoFar;
}

bool checkSelector(
    const CSSSelector& selector, const ElementImpl& element, Qt::CaseSensitivity sensitivity, ClassWords* classes)
{
    // The two kinds of failure matter only inside the walk; to the caller both are false.
    return checkChain(selector.chain, element, { sensitivity, classes }) == Outcome::Matches;
}

} // namespace mirel
