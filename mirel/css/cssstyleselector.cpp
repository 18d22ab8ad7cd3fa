/*
 * Computes an element's style from the default, user and author rules and its inline block.
 * styleForElement() passes the element to a Cascade, which selects the matching rules, sorts their
 * settings by rank and applies them to a style that starts from the parent's. The default and user
 * rules are shared by all selectors through two globals, while the author sheets are listed in
 * each selector. buildLists() takes a snapshot of them, so a change to the sheets or the globals
 * has no effect on a selector until it runs again.
 */
#include "mirel/css/cssstyleselector.h"

#include "mirel/css/applyrule.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/css/ruleset.h"
#include "mirel/css/stylecache.h"
#include "mirel/css/stylesheetlistimpl.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_settings.h"
#include "mirel/rendering/renderstyle.h"
#include "vylcore/vstandarddirs.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <vector>

using namespace DOM;
using namespace Qt::StringLiterals;

namespace mirel {

namespace {

using Selections = std::vector<const RuleSet::Selection*>;
using RuleSets = std::array<std::shared_ptr<const RuleSet>, 3>; // Default, user and author; any may be null.
// The place of the default style in RuleSets, for which selectRules() makes an exception.
constexpr size_t defaultOrigin = 0;

// These are shared pointers because a Cascade goes on using the sets it was built with, and its
// selections point into them, even after clear() or setUserStyle() has replaced them here.
std::shared_ptr<const RuleSet> defaultStyle;
std::shared_ptr<const RuleSet> userStyle;

std::shared_ptr<const RuleSet> parseRules(const DOMString& text, Source regular, Source important)
{
    const auto sheet = makeRef<CSSStyleSheetImpl>();
    sheet->parseString(text, true);
    const Ref<StyleSheetImpl> sheets[] = { sheet };
    return std::make_shared<RuleSet>(sheets, regular, important);
}

QString readDefaultSheet()
{
    QFile file(locate("data", u"mirel/css/html4.css"_s));
    // A sheet that is missing or cannot be opened counts as empty, so loading the default style
    // goes on without it.
    return file.exists() && file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

void applyInOrder(const Selections& selections, const CSSStyleDeclarationImpl* inlineStyle, const StyleContext& context)
{
    std::vector<CSSOrderedProperty> inlineEntries;
    if (inlineStyle) {
        // The list is completed before pointers into it are taken, since growing would move its
        // elements. Its size numbers the entries 0, 1, 2 in the order of the block.
        for (const CSSPropertyEntry& entry : inlineStyle->values())
            inlineEntries.emplace_back(entry, Source::Inline, Source::InlineImportant, 0, inlineEntries.size());
    }

    std::vector<const CSSOrderedProperty*> entries;
    const auto append = [&entries](const std::vector<CSSOrderedProperty>& more) {
        for (const CSSOrderedProperty& entry : more)
            entries.push_back(&entry);
    };
    for (const RuleSet::Selection* selection : selections)
        append(selection->entries);
    append(inlineEntries);

    // The lowest rank comes first, so that a later setting overrides an earlier one. This sort
    // does not preserve the order of equal elements, so an order that matters must be part of the
    // rank.
    std::ranges::sort(entries, {}, &CSSOrderedProperty::rank);
    // Ends up as the line height with the highest rank, because each later one overwrites it.
    const CSSOrderedProperty* lineHeight = nullptr;
    for (const CSSOrderedProperty* entry : entries) {
        applyRule(context, entry->id, *entry->value);
        if (entry->id == CSSProperty::LineHeight)
            lineHeight = entry;
    }
    // A line height of ems or a percentage is measured against the font size that wins, whichever came first.
    if (lineHeight)
        applyRule(context, lineHeight->id, *lineHeight->value);
}

Ref<RenderStyle> inheritedStyle(const RenderStyle* parent)
{
    const auto style = makeRef<RenderStyle>();
    if (parent)
        style->inheritFrom(parent);
    return style;
}

void markDependentStates(RenderStyle& style, int states)
{
    if (states & StyleSelector::Hover)
        style.setHasHover();
    if (states & StyleSelector::Focus)
        style.setHasFocus();
    if (states & StyleSelector::Active)
        style.setHasActive();
}

} // namespace

// Works on a fixed choice of rule sets and reuses its lists from element to element. selectRules()
// must run first, since computeStyle() and addPseudoStyles() read the selections that it leaves
// for the same element.
class CSSStyleSelector::Cascade {
public:
    Cascade(const RuleSets& ruleSets, bool strict);

    Ref<RenderStyle> styleFor(const ElementImpl& element, int state);

private:
    int selectRules(const ElementImpl& element, int state);
    Ref<RenderStyle> computeStyle(const ElementImpl& element, const RenderStyle* parent, const MirelSettings& settings);
    void addPseudoStyles(RenderStyle& style, const ElementImpl& element, const MirelSettings& settings);
    Selections& selectionsFor(PseudoId id) { return m_selections[size_t(id)]; }

    const RuleSets m_ruleSets;
    const Qt::CaseSensitivity m_sensitivity;
    StyleCache m_cache;
    FontFamilies m_families;

    // Those of the element at hand; kept only to save allocations.
    Selections m_candidates;
    // One list for each PseudoId in use. The id serves as the index, so it must be below 3.
    std::array<Selections, 3> m_selections;
};

CSSStyleSelector::Cascade::Cascade(const RuleSets& ruleSets, bool strict)
    : m_ruleSets(ruleSets)
    , m_sensitivity(strict ? Qt::CaseSensitive : Qt::CaseInsensitive)
{
}

// Without a part the style is only inherited, but the states are marked all the same. Pseudo
// styles and state marks are added after computeStyle(), even to a style that the cache supplied.
Ref<RenderStyle> CSSStyleSelector::Cascade::styleFor(const ElementImpl& element, int state)
{
    const RenderStyle* parent = element.parentNode() ? element.parentNode()->style() : nullptr;
    const MirelPart* part = element.document() ? element.document()->part() : nullptr;
    const int usedStates = selectRules(element, state);

    // Rules are applied only in a document that is shown.
    const Ref<RenderStyle> style = part ? computeStyle(element, parent, *part->settings()) : inheritedStyle(parent);
    if (part)
        addPseudoStyles(*style, element, *part->settings());
    markDependentStates(*style, usedStates);
    return style;
}

// Gives the states that would make a difference to the selection.
int CSSStyleSelector::Cascade::selectRules(const ElementImpl& element, int state)
{
    m_candidates.clear();
    AncestorKeys ancestors(element);
    for (size_t origin = 0; origin < m_ruleSets.size(); ++origin) {
        // The default style tests only HTML's own attributes, such as ALIGN and DIR, whose values ignore case in
        // every mode: a strict page's ALIGN=CENTER centres its table too.
        const Qt::CaseSensitivity sensitivity = origin == defaultOrigin ? Qt::CaseInsensitive : m_sensitivity;
        if (m_ruleSets[origin])
            m_ruleSets[origin]->collect(element, sensitivity, ancestors, m_candidates);
    }

    for (Selections& selections : m_selections)
        selections.clear();
    int usedStates = None;
    // A candidate is selected only if all the states it needs hold. One that needs Hover and
    // Active is left out while only Hover is set, yet both are returned, so that the style is
    // marked as depending on them.
    for (const RuleSet::Selection* candidate : m_candidates) {
        usedStates |= candidate->states;
        if (!(candidate->states & ~state))
            selectionsFor(candidate->pseudoId).push_back(candidate);
    }
    return usedStates;
}

Ref<RenderStyle> CSSStyleSelector::Cascade::computeStyle(
    const ElementImpl& element, const RenderStyle* parent, const MirelSettings& settings)
{
    const Selections& selections = selectionsFor(PseudoId::NOPSEUDO);
    // The parent is part of what a style is looked up by, along with the selections and the inline
    // block, so an element without a styled parent bypasses the cache.
    if (Ref<RenderStyle> known = parent ? m_cache.find(*parent, selections, element.inlineStyle()) : nullptr)
        return known;
    const Ref<RenderStyle> style = inheritedStyle(parent);
    applyInOrder(selections, element.inlineStyle(), { *style, parent, element, settings, m_families });
    // store() is given neither the selections nor the inline block. The cache has met them only in
    // the find() above, so the two calls must stay paired.
    if (parent)
        m_cache.store(*parent, *style);
    return style;
}

void CSSStyleSelector::Cascade::addPseudoStyles(
    RenderStyle& style, const ElementImpl& element, const MirelSettings& settings)
{
    // A pseudo style takes the element's own style as its parent, so that style must be complete
    // by now. The inline block is passed as null, since its settings reach the pseudo style only
    // by inheritance.
    for (const PseudoId id : { PseudoId::FIRST_LINE, PseudoId::FIRST_LETTER }) {
        if (!selectionsFor(id).empty())
            applyInOrder(
                selectionsFor(id), nullptr, { *style.addPseudoStyle(id), &style, element, settings, m_families });
    }
}

CSSStyleSelector::CSSStyleSelector(DocumentImpl* document)
    : m_authorSheets(document->styleSheets()->styleSheets)
    , m_strict(document->inStrictMode())
{
    // Must come before buildLists(), which copies the pointer to the default style.
    loadDefaultStyle(document->part() ? document->part()->settings() : nullptr);
    buildLists();
}

CSSStyleSelector::CSSStyleSelector(StyleSheetImpl* sheet)
{
    loadDefaultStyle();
    addSheet(sheet);
    // Provides a Cascade without rules, so that styleForElement() has one to call. The sheet added
    // above counts only after buildLists().
    clearLists();
}

// Defined where Cascade is a complete type, which the unique_ptr needs in order to delete it.
CSSStyleSelector::~CSSStyleSelector() = default;

void CSSStyleSelector::addSheet(StyleSheetImpl* sheet)
{
    if (sheet)
        m_authorSheets.emplace_back(sheet);
}

void CSSStyleSelector::buildLists()
{
    const auto authorStyle = std::make_shared<RuleSet>(m_authorSheets, Source::Author, Source::AuthorImportant);
    const RuleSets ruleSets { defaultStyle, userStyle, authorStyle };
    // Starts again from 0, so that sheets no longer in use do not count. The largest reach wins:
    // 0, 2 and 1 give 2.
    m_siblingReach = 0;
    for (const std::shared_ptr<const RuleSet>& ruleSet : ruleSets) {
        if (ruleSet)
            m_siblingReach = std::max(m_siblingReach, ruleSet->siblingReach());
    }
    // The new Cascade brings a new cache, so styles computed from the old rules are not found
    // again.
    m_cascade = std::make_unique<Cascade>(ruleSets, m_strict);
}

void CSSStyleSelector::clearLists()
{
    m_siblingReach = 0;
    m_cascade = std::make_unique<Cascade>(RuleSets {}, m_strict);
}

Ref<RenderStyle> CSSStyleSelector::styleForElement(ElementImpl* element, int state)
{
    return m_cascade->styleFor(*element, state);
}

// Loads once for all selectors. Later calls return at once, so the settings given to the first
// call hold until clear().
void CSSStyleSelector::loadDefaultStyle(const MirelSettings* settings)
{
    if (defaultStyle)
        return;
    QString text = readDefaultSheet();
    // The settings follow the sheet's own rules, so that they win at equal specificity.
    if (settings)
        text += settings->settingsToCSS();
    // Both priorities get the same source, so !important does not lift a default setting to
    // another one.
    defaultStyle = parseRules(text, Source::Default, Source::Default);
}

// A selector that already exists keeps the old user rules until its next buildLists().
void CSSStyleSelector::setUserStyle(const DOMString& text)
{
    userStyle = parseRules(text, Source::User, Source::UserImportant);
}

// The next loadDefaultStyle() reads the sheet afresh. A Cascade built earlier still holds its own
// references to the old sets.
void CSSStyleSelector::clear()
{
    defaultStyle = nullptr;
    userStyle = nullptr;
}

} // namespace mirel
