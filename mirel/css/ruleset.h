// The style rules of the sheets of one origin, flattened and indexed so that styling an element tests few selectors.
#pragma once

#include "mirel/css/cssstyleruleimpl.h"
#include "mirel/rendering/styletypes.h"

#include <QHash>

#include <bitset>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace DOM {
class ElementImpl;
class StyleSheetImpl;
} // namespace DOM

namespace mirel {

// Where an entry comes from, in the order of the cascade.
enum class Source : uint8_t { Default, User, Hint, Author, Inline, AuthorImportant, InlineImportant, UserImportant };

// One declaration entry and its place in the cascade. Entries of a higher rank are applied later, and so win.
struct CSSOrderedProperty {
    CSSOrderedProperty(
        const DOM::CSSPropertyEntry& entry, Source regular, Source important, uint32_t specificity, uint32_t position);

    uint64_t rank;
    DOM::CSSProperty id;
    Ref<DOM::CSSValueImpl> value;
};

// The tags, ids and classes of an element's ancestors, read at most once for all the selectors tried on the element,
// and only when one asks for them. A selector that asks an ancestor for one of them that none has cannot match, and is
// not walked. Keys may collide, which only lets a selector through to the full test.
class AncestorKeys {
public:
    // What a selector asks of the ancestors.
    struct Wanted {
        std::vector<size_t> tags;
        std::vector<size_t> words; // ids and classes
    };

    explicit AncestorKeys(const DOM::ElementImpl& element);

    bool mayHave(const Wanted& wanted);

private:
    using Bits = std::bitset<1024>;

    static size_t bitOf(size_t key);
    static bool hasAll(const Bits& bits, std::span<const size_t> keys);

    const DOM::ElementImpl* const m_parent;
    bool m_tagsRead = false;
    bool m_wordsRead = false;
    Bits m_tags;
    Bits m_words;
};

class RuleSet {
public:
    // A distinct selector, with the entries of all the rules that have it.
    struct Selection {
        const DOM::CSSSelector* selector = nullptr;
        int states = 0; // The StyleSelector::State bits that the element must have.
        PseudoId pseudoId = PseudoId::NOPSEUDO;
        std::vector<CSSOrderedProperty> entries;
        AncestorKeys::Wanted ofAncestors;
    };

    RuleSet(std::span<const Ref<DOM::StyleSheetImpl>> sheets, Source regular, Source important);

    // Appends the selections that fit the element, whatever states they ask for.
    void collect(const DOM::ElementImpl& element, Qt::CaseSensitivity sensitivity, AncestorKeys& ancestors,
        std::vector<const Selection*>& selections) const;
    // The longest run of "+" combinators in any selector.
    size_t siblingReach() const { return m_siblingReach; }

private:
    struct SelectorHash {
        size_t operator()(const DOM::CSSSelector* selector) const { return qHash(*selector); }
    };
    struct SelectorEquality {
        bool operator()(const DOM::CSSSelector* a, const DOM::CSSSelector* b) const { return *a == *b; }
    };

    void appendSheet(const DOM::StyleSheetImpl& sheet);
    void appendRule(DOM::CSSStyleRuleImpl& rule);
    Selection& selectionFor(const DOM::CSSSelector& selector);

    const Source m_regular;
    const Source m_important;
    uint32_t m_entryCount = 0;
    size_t m_siblingReach = 0;
    std::vector<Ref<DOM::CSSStyleRuleImpl>> m_rules; // They own the selectors.
    std::unordered_map<const DOM::CSSSelector*, Selection, SelectorHash, SelectorEquality> m_selections;
    // By the hash of the id, else a class, else the tag that the styled element must have.
    QHash<size_t, std::vector<const Selection*>> m_buckets;
};

} // namespace mirel
