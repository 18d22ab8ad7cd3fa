/*
 * Gathers the style rules of a list of sheets into one Selection per distinct selector, and finds
 * those that fit an element. The constructor goes through sheets, imports, rules and selectors,
 * gives each declaration entry a rank, and files each Selection under one bucket key. collect()
 * works out the keys an element can answer to, opens just those buckets, drops selectors whose
 * ancestor keys are absent, and leaves the rest to checkSelector(). Both sides must compute keys
 * with the same bucketOf() functions, or matching rules would be missed.
 */
#include "mirel/css/ruleset.h"

#include "mirel/css/cssimportruleimpl.h"
#include "mirel/css/cssstyleselector.h"
#include "mirel/css/selectormatcher.h"
#include "mirel/dom-core/elementimpl.h"

#include <QVarLengthArray>

#include <algorithm>

using namespace DOM;

namespace mirel {

namespace {

using Pseudo = SimpleSelector::Pseudo;

// Other properties are computed from these, so they go first whatever their source.
bool isEarly(CSSProperty id)
{
    return id == CSSProperty::BackgroundImage || id == CSSProperty::Color || id == CSSProperty::FontSize
        || id == CSSProperty::Font;
}

// Buckets only narrow the search, so their keys may collide, and they ignore letter case in every mode.
size_t bucketOf(TagId tag)
{
    return size_t(tag);
}

// Folded by code point, as the comparisons that ignore case fold them.
size_t bucketOf(AttrId attribute, QStringView name)
{
    // Starting from the attribute keeps the id `x` and the class `x` apart. For the name `Ab` and
    // an attribute numbered n the result is (n * 31 + 97) * 31 + 98, the same as for `ab`.
    // Overflow wraps, which does no harm to a hash.
    size_t hash = size_t(attribute);
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t point = name[i].unicode();
        if (point < 0x80) {
            if (point >= U'A' && point <= U'Z')
                point |= 0x20;
        } else {
            // A surrogate pair is folded as one code point, and the increment skips its second
            // half. A lone surrogate goes in as it is.
            if (QChar::isHighSurrogate(point) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
                point = QChar::surrogateToUcs4(char16_t(point), name[++i].unicode());
            point = QChar::toCaseFolded(point);
        }
        hash = hash * 31 + point;
    }
    return hash;
}

// The simple selectors that apply to the styled element itself.
std::span<const SimpleSelector> subjectOf(const CSSSelector& selector)
{
    // The chain starts at the styled element, and a relation tells how the next simple selector is
    // reached. For `.a > .b.c` the subject is the part with b and c. The loop relies on a chain
    // that is not empty and in which the last relation is not Self.
    size_t last = 0;
    while (selector.chain[last].relation == SimpleSelector::Self)
        ++last;
    return { selector.chain.data(), last + 1 };
}

// An id is preferred to a class and a class to a tag, as the rarer key leaves fewer selectors to
// test. One key per selector is enough, because a matching element must have it. Without id, class
// or tag the selector goes under TagId::None.
size_t bucketOf(const CSSSelector& selector)
{
    const std::span<const SimpleSelector> subject = subjectOf(selector);
    for (const auto isKey : { &SimpleSelector::isIdCondition, &SimpleSelector::isClassCondition }) {
        if (const auto key = std::ranges::find_if(subject, isKey); key != subject.end())
            return bucketOf(key->attr, key->value);
    }
    return bucketOf(subject.front().tag.value_or(TagId::None));
}

QVarLengthArray<size_t, 16> bucketsOf(const ElementImpl& element)
{
    // TagId::None is among the keys of every element, so selectors filed under no particular tag
    // are tried too.
    QVarLengthArray<size_t, 16> buckets { bucketOf(TagId::None), bucketOf(element.id()) };
    if (const DOMString id = element.getAttribute(AttrId::Id); !id.isNull())
        buckets.append(bucketOf(AttrId::Id, id.view()));
    const DOMString classAttribute = element.getAttribute(AttrId::Class);
    QStringView classes = classAttribute.view();
    for (QStringView name = takeWord(classes); !name.isEmpty(); name = takeWord(classes))
        buckets.append(bucketOf(AttrId::Class, name));
    // A class named twice, or two names with one key, would open a bucket twice and collect its
    // selections twice. With class="a a A" the three words leave a single key.
    std::sort(buckets.begin(), buckets.end());
    buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
    return buckets;
}

const ElementImpl* parentElement(const ElementImpl& element)
{
    const NodeImpl* parent = element.parentNode();
    return parent && parent->isElementNode() ? static_cast<const ElementImpl*>(parent) : nullptr;
}

// The keys of the compounds that stand for an ancestor: those entered through a descendant or child relation. A
// sibling's ancestors are the element's own, but an ancestor's sibling is none of them.
AncestorKeys::Wanted ancestorKeysOf(const CSSSelector& selector)
{
    AncestorKeys::Wanted wanted;
    bool onAncestor = false;
    for (const SimpleSelector& simple : selector.chain) {
        if (onAncestor) {
            // An unknown tag gives no key to look for; the full test refuses it anyway.
            if (simple.tag && !simple.unknownTag)
                wanted.tags.push_back(bucketOf(*simple.tag));
            if (simple.isIdCondition() || simple.isClassCondition())
                wanted.words.push_back(bucketOf(simple.attr, simple.value));
        }
        // Read after the keys, since the relation leads to the next simple selector. In `div + .a
        // .b` the walk meets b, then a as an ancestor, whose key is kept, then div as that
        // ancestor's sibling, whose key is not. Self leaves the flag alone, so a whole compound is
        // treated alike.
        if (simple.relation == SimpleSelector::Ancestor || simple.relation == SimpleSelector::Parent)
            onAncestor = true;
        else if (simple.relation == SimpleSelector::Preceding)
            onAncestor = false;
    }
    for (std::vector<size_t>* keys : { &wanted.tags, &wanted.words }) {
        std::ranges::sort(*keys);
        keys->erase(std::unique(keys->begin(), keys->end()), keys->end());
    }
    return wanted;
}

// Wherever in the chain they stand, they are asked of the styled element.
int statesOf(const CSSSelector& selector)
{
    // Conditions add up: `a:hover b:focus` asks for both bits.
    int states = StyleSelector::None;
    for (const SimpleSelector& simple : selector.chain) {
        if (simple.pseudo == Pseudo::Hover)
            states |= StyleSelector::Hover;
        else if (simple.pseudo == Pseudo::Focus)
            states |= StyleSelector::Focus;
        else if (simple.pseudo == Pseudo::Active)
            states |= StyleSelector::Active;
    }
    return states;
}

PseudoId pseudoElementOf(const SimpleSelector& simple)
{
    if (simple.pseudo == Pseudo::FirstLine)
        return PseudoId::FIRST_LINE;
    return simple.pseudo == Pseudo::FirstLetter ? PseudoId::FIRST_LETTER : PseudoId::NOPSEUDO;
}

// A pseudo-element must be the very last thing in the selector's text.
bool hasMisplacedPseudoElement(const CSSSelector& selector)
{
    const SimpleSelector* last = &subjectOf(selector).back();
    // Compared by address, so that an equal simple selector elsewhere in the chain still counts as
    // misplaced. In `p:first-line b` the last one of the subject is b, and the p before it makes
    // the selector unusable.
    return std::ranges::any_of(selector.chain, [last](const SimpleSelector& simple) {
        return &simple != last && pseudoElementOf(simple) != PseudoId::NOPSEUDO;
    });
}

// How many elements back through "+" combinators one element's conditions can be tested from an element styled by
// the selector: a change to an element's attributes can change the style of that many of its next siblings.
size_t siblingReachOf(const CSSSelector& selector)
{
    size_t longest = 0;
    size_t run = 0;
    for (const SimpleSelector& simple : selector.chain) {
        // A step within a compound neither lengthens nor ends a run, so `a + b.x + c` still
        // reaches 2.
        if (simple.relation == SimpleSelector::Self)
            continue;
        run = simple.relation == SimpleSelector::Preceding ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

// Packs the cascade into one number, most significant first: bit 62 is set for properties that are
// not early, then come the source, 24 bits of specificity and 32 bits of position. An Author entry
// (3) of an ordinary property with specificity 1 at position 5 gets 0x4300000100000005.
CSSOrderedProperty::CSSOrderedProperty(
    const CSSPropertyEntry& entry, Source regular, Source important, uint32_t specificity, uint32_t position)
    : id(entry.id)
    , value(entry.value)
{
    // A hint stays a hint even if the entry is marked important.
    const Source source = entry.nonCSSHint ? Source::Hint : entry.important ? important : regular;
    // The cap keeps a huge specificity from spilling into the bits of the source.
    const uint32_t priority = uint32_t(!isEarly(id)) << 30 | uint32_t(source) << 24 | std::min(specificity, 0xffffffu);
    rank = uint64_t(priority) << 32 | position;
}

RuleSet::RuleSet(std::span<const Ref<StyleSheetImpl>> sheets, Source regular, Source important)
    : m_regular(regular)
    , m_important(important)
{
    // The order of the sheets counts: entries appended later get higher positions and win when all
    // else is equal.
    for (const StyleSheetImpl* sheet : sheets)
        appendSheet(*sheet);
}

size_t AncestorKeys::bitOf(size_t key)
{
    static_assert(sizeof(size_t) == 8);
    // The top 10 bits of the product give 0 to 1023, the size of Bits, so the two must change
    // together. Key 1 lands on bit 632. The shift takes size_t to have 64 bits, hence the
    // assertion.
    return (key * 0x9e3779b97f4a7c15u) >> (64 - 10);
}

bool AncestorKeys::hasAll(const Bits& bits, std::span<const size_t> keys)
{
    return std::ranges::all_of(keys, [&bits](size_t key) { return bits.test(bitOf(key)); });
}

// Nothing is read yet. What mayHave() reads later is kept, so the object serves one element while
// the tree above it stays unchanged.
AncestorKeys::AncestorKeys(const ElementImpl& element)
    : m_parent(parentElement(element))
{
}

// False is certain, true means only that the full test is worth its cost. Tags are asked first
// because they need no attribute lookups.
bool AncestorKeys::mayHave(const Wanted& wanted)
{
    if (!wanted.tags.empty()) {
        // The exchange sets the flag and returns its old value, so the walk to the root happens
        // once even if it finds no ancestor.
        if (!std::exchange(m_tagsRead, true)) {
            for (const ElementImpl* ancestor = m_parent; ancestor; ancestor = parentElement(*ancestor))
                m_tags.set(bitOf(bucketOf(ancestor->id())));
        }
        if (!hasAll(m_tags, wanted.tags))
            return false;
    }
    if (wanted.words.empty())
        return true;
    if (!std::exchange(m_wordsRead, true)) {
        for (const ElementImpl* ancestor = m_parent; ancestor; ancestor = parentElement(*ancestor)) {
            if (const DOMString id = ancestor->getAttribute(AttrId::Id); !id.isNull())
                m_words.set(bitOf(bucketOf(AttrId::Id, id.view())));
            const DOMString classAttribute = ancestor->getAttribute(AttrId::Class);
            QStringView classes = classAttribute.view();
            for (QStringView name = takeWord(classes); !name.isEmpty(); name = takeWord(classes))
                m_words.set(bitOf(bucketOf(AttrId::Class, name)));
        }
    }
    return hasAll(m_words, wanted.words);
}

void RuleSet::collect(const ElementImpl& element, Qt::CaseSensitivity sensitivity, AncestorKeys& ancestors,
    std::vector<const Selection*>& selections) const
{
    if (m_buckets.isEmpty())
        return;
    // Shared by all selectors tried in this call, so a long class list is split once and not per
    // selector.
    ClassWords classes(sensitivity);
    for (const size_t key : bucketsOf(element)) {
        const auto bucket = m_buckets.constFind(key);
        if (bucket == m_buckets.cend())
            continue;
        for (const Selection* selection : *bucket) {
            // The bit test comes first, as it can spare the walk through the tree. The selections
            // come out in bucket order; the cascade is in the ranks of their entries.
            if (ancestors.mayHave(selection->ofAncestors)
                && checkSelector(*selection->selector, element, sensitivity, &classes))
                selections.push_back(selection);
        }
    }
}

void RuleSet::appendSheet(const StyleSheetImpl& sheet)
{
    for (StyleBaseImpl* rule : sheet.children()) {
        if (rule->isStyleRule()) {
            appendRule(*static_cast<CSSStyleRuleImpl*>(rule));
        } else if (rule->isImportRule()) {
            // An imported sheet is appended where its rule stands, so its entries get lower
            // positions than those of the rules after it. Without a sheet the rule adds nothing.
            if (const StyleSheetImpl* imported = static_cast<CSSImportRuleImpl*>(rule)->styleSheet())
                appendSheet(*imported);
        }
    }
}

void RuleSet::appendRule(CSSStyleRuleImpl& rule)
{
    // Holding the rule keeps its selectors alive, to which the map and the selections point.
    m_rules.emplace_back(&rule);
    for (const CSSSelector& selector : rule.selector()) {
        // Only this selector is dropped; the others in the rule's list still apply.
        if (hasMisplacedPseudoElement(selector))
            continue;
        Selection& selection = selectionFor(selector);
        m_siblingReach = std::max(m_siblingReach, siblingReachOf(selector));
        const uint32_t specificity = selector.specificity();
        // Each selector gets its own copy of the entries: two selectors with three entries use up
        // six positions.
        for (const CSSPropertyEntry& entry : rule.style()->values())
            selection.entries.emplace_back(entry, m_regular, m_important, specificity, m_entryCount++);
    }
}

RuleSet::Selection& RuleSet::selectionFor(const CSSSelector& selector)
{
    // The map compares selectors by content, so equal ones from different rules share a Selection.
    // A new entry shows by its null selector.
    Selection& selection = m_selections[&selector];
    if (!selection.selector) {
        selection = { &selector, statesOf(selector), pseudoElementOf(subjectOf(selector).back()), {},
            ancestorKeysOf(selector) };
        // The pointer stays valid as the map grows, because std::unordered_map does not move its
        // elements when it rehashes.
        m_buckets[bucketOf(selector)].push_back(&selection);
    }
    return selection;
}

} // namespace mirel
