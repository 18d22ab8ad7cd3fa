/*
 * Weighs, prints and hashes a selector by walking its chain.
 */
#include "mirel/css/cssselector.h"

#include "dropin/vdebug.h"
#include "mirel/css/csshelper.h"

#include <QHashFunctions>

namespace DOM {

// An unknown element name still counts as a name. "a#top.x" is one simple selector worth 0x10001
// and one worth 0x100, together 0x10101.
uint32_t CSSSelector::specificity() const
{
    if (nonCSSHint)
        return 0;
    uint32_t sum = 0;
    for (const SimpleSelector& simple : chain) {
        if (simple.tag || simple.unknownTag)
            sum += 1;
        if (simple.match != SimpleSelector::MatchNone)
            sum += simple.isIdCondition() ? 0x10000 : 0x100;
    }
    return sum;
}

void CSSSelector::print() const
{
    for (const SimpleSelector& simple : chain) {
        vdDebug(mirel::cssDebugArea) << "[Selector: tag = " << (simple.tag ? int(*simple.tag) : -1) << ", attr = \""
                                     << int(simple.attr) << "\", value = \"" << simple.value
                                     << "\" relation = " << int(simple.relation) << "\n";
    }
}

// Leaves out pseudo, unknownTag and nonCSSHint, so selectors that differ only there collide and
// operator== tells them apart. Whatever is hashed here must be compared there too.
size_t qHash(const CSSSelector& selector, size_t seed)
{
    for (const SimpleSelector& simple : selector.chain) {
        seed = qHashMulti(seed, int(simple.tag.value_or(TagId::None)), int(simple.attr), int(simple.relation),
            int(simple.match), simple.attrName, simple.value);
    }
    return seed;
}

} // namespace DOM
